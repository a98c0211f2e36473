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
