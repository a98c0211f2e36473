#include "params/ui/SetStatusBar.h"

#include <QLabel>

namespace tvx {

TSetStatusBar::TSetStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName("StatusBar");
    setSizeGripEnabled(false);
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setMinimumWidth(kPanelWidths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i < 3) panel->setAlignment(Qt::AlignCenter);
        addWidget(panel);
        panels_[i] = panel;
    }
}

void TSetStatusBar::Fill(const TFrequencyConverter& model) {
    std::array<std::string, 3> texts;
    try {
        texts = {"Frekvenciaváltó: " + model.TypeText(), model.ManufacturerNumberText(),
                 model.SoftwareVersionText(true)};
    } catch (const TRangeError&) {
        texts = {"Frekvenciaváltó: -", "-", "-"}; // no identification block
    }
    for (std::size_t i = 0; i < texts.size(); ++i) panels_[i]->setText(QString::fromStdString(texts[i]));
}

std::string TSetStatusBar::PanelText(int panel) const {
    if (panel < 0 || panel >= static_cast<int>(panels_.size())) return {};
    return panels_[static_cast<std::size_t>(panel)]->text().toStdString();
}

} // namespace tvx
