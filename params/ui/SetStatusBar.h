#pragma once
// The status bar of the windows that show a whole parameter set (the memory and
// the parameter file windows): the set's converter type, manufacturer number and
// software version in three centred panels, and a fourth that stays empty.
#include "model/FrequencyConverter.h"

#include <QStatusBar>

#include <array>
#include <string>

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
std::array<QLabel*, 3> MakeLegendLabels(const std::array<const char*, 3>& texts, QWidget* parent);

// Gives a fixed-width child window its client size at creation and a minimum
// height; the frame around the client is known only once the window is polished
// as a child of its area.
void SizeClient(QMdiSubWindow& window, QWidget& client, QSize clientSize, int minHeight);

} // namespace tvx
