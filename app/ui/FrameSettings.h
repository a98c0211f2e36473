#pragma once
// The frame's place and size as the settings remember them, and what every window
// leaves in the settings when the program closes.
#include "app/ui/ChildWindows.h"
#include "base/Settings.h"

#include <QSize>

class QMainWindow;

namespace tvx {

// The frame's client area: without its menu bar and status bar.
QSize FrameClientSize(const QMainWindow& frame);
void SetFrameClientSize(QMainWindow& frame, int width, int height);

// Maximised, or placed and sized as remembered.
void ApplyFrameSettings(QMainWindow& frame, const TMainWindowSettings& main);
// The frame's state and every window's own into `settings`. Shown or not as the user
// left each window, also while the frame itself is not (or no longer) on screen:
// only an explicit hide counts. A maximised frame keeps the normal geometry read at start.
void StoreWindowSettings(const QMainWindow& frame, const TChildWindows& windows, TSettings& settings);

} // namespace tvx
