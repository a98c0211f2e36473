#pragma once
// The readout window ("Kiolvasás..."): the converter's identification, the
// progress bar, the list of steps with check marks and the connection-lost panel.
// It only shows what the readout tells it.
#include "line/Readout.h"

#include <QDialog>

#include <array>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace tvx {

// The 10 x 10 check mark beside a finished step, drawn here.
class TCheckMark final : public QWidget {
public:
    explicit TCheckMark(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TForm_Readout final : public QDialog, public IReadoutView {
    Q_OBJECT
public:
    explicit TForm_Readout(QWidget* parent = nullptr);

    void OpenSteps(const std::vector<std::string>& names) override;
    void SetIdentity(const TReadoutIdentity& fields) override;
    void SetStep(std::size_t step, bool bold, bool checked) override;
    void SetProgress(std::uint32_t value, std::uint32_t maximum) override;
    void SetConnectionLostPanel(bool visible) override;
    void CloseSteps() override;

    // For the program and its tests.
    std::size_t StepLabelCount() const { return stepLabels_.size(); }
    QLabel* StepLabel(std::size_t i) const { return i < stepLabels_.size() ? stepLabels_[i] : nullptr; }
    QWidget* CheckMark(std::size_t i) const { return i < checkMarks_.size() ? checkMarks_[i] : nullptr; }
    QLineEdit* IdentityField(std::size_t i) const { return i < fields_.size() ? fields_[i] : nullptr; }
    QProgressBar* ProgressBar() const { return progress_; }
    QLabel* ConnectionLostPanel() const { return lostPanel_; }

protected:
    // No close box, and Escape does not close it either: the readout closes it.
    void reject() override {}

private:
    std::array<QLineEdit*, 5> fields_{};
    QGroupBox* stepsGroup_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* lostPanel_ = nullptr;
    std::vector<QLabel*> stepLabels_;
    std::vector<QWidget*> checkMarks_;
};

} // namespace tvx
