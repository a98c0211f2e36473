/*
 * Draws the readout window: five read-only identity fields, a progress bar, a group of step names
 * with drawn check marks, and a bold connection-lost panel that covers the step group. OpenSteps
 * creates one label and one hidden mark per step, laid out in columns of eight, and shows the
 * window. SetStep sets each step's boldness and mark, and CloseSteps deletes the step widgets and
 * hides the window. Each setter only reflects the readout's calls; the window acts on nothing by
 * itself.
 */
#include "line/ui/Form_Readout.h"

#include "base/ui/FitText.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <QProgressBar>

namespace tvx {

namespace {

// Steps fill each column top to bottom: eight rows 15 pixels apart, with columns 175 pixels apart.
constexpr int kColumnWidth = 175;
constexpr int kRows = 8;
constexpr int kRowHeight = 15;

} // namespace

TCheckMark::TCheckMark(QWidget* parent) : QWidget(parent) { setFixedSize(10, 10); }

void TCheckMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x00, 0x80, 0x00));
    pen.setWidthF(2.0);
    painter.setPen(pen);
    // The tick runs from the left middle down to near the bottom centre and up to the top right,
    // in a green 2-pixel pen inside the 10 x 10 widget.
    const QPointF tick[] = {{1.0, 5.0}, {4.0, 8.5}, {9.0, 1.5}};
    painter.drawPolyline(tick, 3);
}

TForm_Readout::TForm_Readout(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_Readout");
    setWindowTitle(QString::fromUtf8(readouttext::Caption));
    // A title bar without the close box: CustomizeWindowHint with only WindowTitleHint added.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(390, 380);

    auto* converterGroup = new QGroupBox(QString::fromUtf8(" Frekvenciaváltó "), this);
    converterGroup->setGeometry(8, 8, 374, 150);
    static const char* const captions[] = {"Típus:", "Gyártási szám:", "Gyártási idő:", "Szoftver verzió:",
                                           "Opció:"};
    // The captions map to fields_ 0 to 4 in order, with rows 25 pixels apart.
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromUtf8(captions[i]), converterGroup);
        label->setGeometry(12, 22 + 25 * i, 110, 21);
        auto* field = new QLineEdit(converterGroup);
        field->setReadOnly(true);
        field->setGeometry(130, 22 + 25 * i, 230, 21);
        fields_[static_cast<std::size_t>(i)] = field;
    }

    auto* progressGroup = new QGroupBox(QString::fromUtf8(" Folyamat "), this);
    progressGroup->setGeometry(8, 164, 374, 50);
    progress_ = new QProgressBar(progressGroup);
    progress_->setGeometry(12, 20, 350, 18);
    progress_->setTextVisible(false);

    stepsGroup_ = new QGroupBox(QString::fromUtf8(" Adatkiolvasás "), this);
    stepsGroup_->setGeometry(8, 220, 374, 150);

    // The panel takes exactly the step group's rectangle, so when it is raised it hides the steps.
    lostPanel_ = new QLabel(QString::fromUtf8(readouttext::ConnectionLost), this);
    lostPanel_->setGeometry(8, 220, 374, 150);
    lostPanel_->setAlignment(Qt::AlignCenter);
    lostPanel_->setFrameShape(QFrame::Panel);
    lostPanel_->setAutoFillBackground(true);
    QFont bold = lostPanel_->font();
    bold.setBold(true);
    lostPanel_->setFont(bold);
    lostPanel_->hide();
    FitToText(this);
}

// CloseSteps comes first, so a second call replaces the previous list instead of adding to it. It
// also hides the window and the panel, and the show at the end shows the window again. For
// example, index 9 lands in column 1, row 1: the label at (200, 35) and the mark at (185, 37).
void TForm_Readout::OpenSteps(const std::vector<std::string>& names) {
    CloseSteps();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int column = static_cast<int>(i) / kRows;
        const int row = static_cast<int>(i) % kRows;
        auto* label = new QLabel(QString::fromStdString(names[i]), stepsGroup_);
        label->move(column * kColumnWidth + 25, row * kRowHeight + 20);
        label->resize(kColumnWidth - 30, kRowHeight);
        label->show();
        auto* mark = new TCheckMark(stepsGroup_);
        mark->move(column * kColumnWidth + 10, row * kRowHeight + 22);
        mark->hide();
        stepLabels_.push_back(label);
        checkMarks_.push_back(mark);
    }
    // The bar is reset to 0 of 1 until SetProgress supplies the real maximum.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    FitToText(this);
    show();
}

void TForm_Readout::SetIdentity(const TReadoutIdentity& fields) {
    // Fields are filled in caption order: type, serial number, production time, software version,
    // option.
    for (std::size_t i = 0; i < fields.size(); ++i) fields_[i]->setText(QString::fromStdString(fields[i]));
}

void TForm_Readout::SetStep(std::size_t step, bool bold, bool checked) {
    // An index past the list is ignored, so a call made after CloseSteps does nothing.
    if (step >= stepLabels_.size()) return;
    QFont font = stepLabels_[step]->font();
    font.setBold(bold);
    stepLabels_[step]->setFont(font);
    checkMarks_[step]->setVisible(checked);
}

void TForm_Readout::SetProgress(std::uint32_t value, std::uint32_t maximum) {
    // The maximum is clamped to 1 through 2^30 so it fits an int. A maximum of 0 gives a range of
    // 0 to 1, and 0xFFFFFFFF gives 1073741824; the value is clamped to the same top.
    const int top = static_cast<int>(std::min<std::uint32_t>(std::max<std::uint32_t>(maximum, 1), 1u << 30));
    progress_->setRange(0, top);
    progress_->setValue(static_cast<int>(std::min<std::uint32_t>(value, static_cast<std::uint32_t>(top))));
}

void TForm_Readout::SetConnectionLostPanel(bool visible) {
    lostPanel_->setVisible(visible);
    if (visible) lostPanel_->raise();
}

void TForm_Readout::CloseSteps() {
    // Deleting a widget removes it from the group box. Clearing the vectors keeps indexes matching
    // the next OpenSteps.
    for (auto* label : stepLabels_) delete label;
    for (auto* mark : checkMarks_) delete mark;
    stepLabels_.clear();
    checkMarks_.clear();
    lostPanel_->hide();
    hide();
}

} // namespace tvx
