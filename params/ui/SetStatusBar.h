#pragma once
// The status bar of the windows that show a whole parameter set (the memory and
// the parameter file windows): the set's converter type, manufacturer number and
// software version in three centred panels, and a fourth that stays empty.
#include "model/FrequencyConverter.h"

#include <QStatusBar>

#include <array>
#include <string>

class QLabel;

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

} // namespace tvx
