#pragma once
// The status bar of the windows that show a whole parameter set (the memory and
// the parameter file windows): the set's converter type, manufacturer number and
// software version in three centred panels, and a fourth that stays empty.
#include "model/FrequencyConverter.h"

#include <QStatusBar>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

class QLabel;
class QMdiSubWindow;

namespace tvx {
class TMenuGrid;
}

namespace tvx {

class TSetStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 22;
    static constexpr std::array<int, 4> kPanelWidths{180, 80, 80, 50};

    explicit TSetStatusBar(QWidget* parent);

    // The identification texts of `model`; "-" where it has no identification block.
    void Fill(const TFrequencyConverter& model);
    std::string PanelText(int panel) const;

private:
    std::array<QLabel*, 4> panels_{};
};

// Places the legend labels at `left` and their `tops`, reaching to 4 pixels short of
// the client's right edge, or wider where a label's text has widened it.
void PlaceLegendLabels(std::span<QLabel* const> labels, std::span<const int> tops, int left, int clientWidth);

// A window of a menu grid, as drawn (the grid `drawnGridWidth` wide), widened where
// a text or a grid column needs it (FitToText), the child window with its client.
void FitGridWindow(QMdiSubWindow& window, QWidget& client, TMenuGrid& grid, int drawnGridWidth);

// The three legend labels beside a legend image, in the small legend font.
std::vector<QLabel*> MakeLegendLabels(std::span<const char* const> texts, QWidget* parent);
template <std::size_t N> std::array<QLabel*, N> MakeLegendLabels(const std::array<const char*, N>& texts, QWidget* parent) {
    const std::vector<QLabel*> made = MakeLegendLabels(std::span<const char* const>(texts), parent);
    std::array<QLabel*, N> labels{};
    std::copy(made.begin(), made.end(), labels.begin());
    return labels;
}

// Gives a fixed-width child window its client size at creation and a minimum
// height; the frame around the client is known only once the window is polished
// as a child of its area.
void SizeClient(QMdiSubWindow& window, QWidget& client, QSize clientSize, int minHeight);

} // namespace tvx
