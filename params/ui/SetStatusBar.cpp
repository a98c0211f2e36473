/*
 * Builds the four-panel status bar of a parameter set window and fills its first three panels from
 * a TFrequencyConverter's identification texts, widening panels whose text needs it. If reading
 * the texts throws TRangeError, Fill shows dashes instead. The free functions create and place
 * legend labels and size the child window that holds a menu grid. SizeClient polishes the window
 * and activates its layout before reading its margins, so the frame is added to the client size.
 * It then fixes the window's width while leaving its height free above a minimum.
 */
#include "params/ui/SetStatusBar.h"

#include "base/ui/FitText.h"
#include "model/PreparedSet.h"
#include "params/ui/MenuGrid.h"

#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>

namespace tvx {

TSetStatusBar::TSetStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName("StatusBar");
    setSizeGripEnabled(false);
    // One label per slot of panels_, each starting at the minimum width from kPanelWidths at the
    // same index.
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setMinimumWidth(kPanelWidths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // The three identification panels are centred; the fourth keeps the default alignment.
        if (i < 3) panel->setAlignment(Qt::AlignCenter);
        addWidget(panel);
        panels_[i] = panel;
    }
}

void TSetStatusBar::Fill(const TFrequencyConverter& model) {
    std::array<std::string, 3> texts;
    try {
        // A set prepared without a converter names no unit.
        texts = {"Frekvenciaváltó: " + model.TypeText(),
                 IsPreparedSet(model) ? std::string(kPreparedText) : model.ManufacturerNumberText(),
                 model.SoftwareVersionText(true)};
    } catch (const TRangeError&) {
        // If any one of the three text calls throws, all three panels show dashes, even those
        // whose text could have been read.
        texts = {"Frekvenciaváltó: -", "-", "-"}; // no identification block
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // After setText, sizeHint reflects the new text. A type text needing 230 pixels in the
        // 180-wide first panel raises that panel's minimum to 230; a shorter text leaves it at
        // 180.
        panels_[i]->setText(QString::fromStdString(texts[i]));
        // A panel is as wide as drawn, or as its text where that is wider.
        panels_[i]->setMinimumWidth(std::max(kPanelWidths[i], panels_[i]->sizeHint().width()));
    }
    // The window fits its width to the bar's at once, not after the next layout pass.
    if (layout()) {
        // Invalidating and then activating makes the layout recompute now with the new minimum
        // widths.
        layout()->invalidate();
        layout()->activate();
    }
}

std::string TSetStatusBar::PanelText(int panel) const {
    // A negative index or one of 4 or more gives an empty string instead of reading outside
    // panels_.
    if (panel < 0 || panel >= static_cast<int>(panels_.size())) return {};
    return panels_[static_cast<std::size_t>(panel)]->text().toStdString();
}

// Labels and tops pair by index, and the loop stops at the shorter span. Each label is 14 pixels
// high. With left 10 and clientWidth 300, a label is at least 286 wide.
void PlaceLegendLabels(std::span<QLabel* const> labels, std::span<const int> tops, int left, int clientWidth) {
    for (std::size_t i = 0; i < labels.size() && i < tops.size(); ++i)
        labels[i]->setGeometry(left, tops[i], std::max(labels[i]->width(), clientWidth - left - 4), 14);
}

void FitGridWindow(QMdiSubWindow& window, QWidget& client, TMenuGrid& grid, int drawnGridWidth) {
    // The client is fitted first, with the grid's width taken from WidthFor, and the sub-window
    // width is fitted after that.
    FitToText(&client, {{&grid, grid.WidthFor(drawnGridWidth)}});
    FitSubWindowWidth(window);
}

std::vector<QLabel*> MakeLegendLabels(std::span<const char* const> texts, QWidget* parent) {
    QFont small = parent->font();
    // Copying the parent's font keeps its family and style and changes only the pixel size.
    small.setPixelSize(11);
    std::vector<QLabel*> labels(texts.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i] = new QLabel(QString::fromUtf8(texts[i]), parent);
        // Object names count from 1, so the first label is Label_Legend1.
        labels[i]->setObjectName(QString("Label_Legend%1").arg(i + 1));
        labels[i]->setFont(small);
    }
    return labels;
}

void SizeClient(QMdiSubWindow& window, QWidget& client, QSize clientSize, int minHeight) {
    // The margins read below are only right once the window is polished and its layout is active.
    window.ensurePolished();
    if (window.layout()) window.layout()->activate();
    const QMargins margins = window.contentsMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    // For a 400×300 client with margins 4, 24, 4, 4, the frame is 8×28 and the window becomes
    // 408×328.
    window.resize(clientSize + frame);
    client.resize(clientSize);
    // Minimum and maximum width are equal, so the width is fixed; the height can grow from
    // minHeight.
    window.setMinimumSize(clientSize.width() + frame.width(), minHeight);
    window.setMaximumWidth(clientSize.width() + frame.width());
}

} // namespace tvx
