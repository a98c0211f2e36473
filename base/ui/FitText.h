#pragma once
// Windows keep the arrangement they were drawn with, but a text never has less room
// than it needs in the font the desktop gives: a label, button, check or option box
// that is too narrow for its text is widened, what stands to its right moves along,
// and the box or dialog around it grows to hold it.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QMdiSubWindow;
class QWidget;

namespace tvx {

// The width `widget`'s text needs in its own font, with the style's padding and
// indicator; 0 for a widget without a one-line text (a word-wrapped or empty label).
int TextWidthNeeded(const QWidget* widget);

// Widens every text widget under `container` to its text, moving the siblings on its
// right by as much and growing each enclosing box and `container` itself (a fixed
// size stays fixed, at the new width). Widgets that stood flush with a widened one
// (same left and right edges: a group box and the list beneath it) widen with it;
// a widget that was centred in its parent stays centred. Calling it again changes
// nothing. `wanted` names widths some children without a text of their own need
// (a grid's columns), and they are widened the same way.
void FitToText(QWidget* container, const std::vector<std::pair<QWidget*, int>>& wanted = {});

// A child window whose client grew is as wide as its client and its frame, no
// wider and no narrower (the child windows keep a fixed width).
void FitSubWindowWidth(QMdiSubWindow& window);

// The texts under `root` that their widget is too narrow for, as
// "objectName \"text\": needs N, has M"; empty when every text fits.
QStringList TextsCutOff(const QWidget* root);

} // namespace tvx
