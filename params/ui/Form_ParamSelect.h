#pragma once
// The shared modal dialog that asks which parameters an operation covers. The
// caller words it (Configure, Layout), shows it with exec() and receives the
// selection code (11-16, or 2 when cancelled) as the dialog's result.
#include "params/ParamSelection.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace tvx {

class TForm_ParamSelect : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ParamSelect(IMessageDialog& messages, QWidget* parent = nullptr);

    void Configure(const std::string& caption, const std::string& verb, bool single);
    void Layout(bool withNarrowing, bool presetAll);

    const TParamSelection& Selection() const { return selection_; }

    QRadioButton* RadioSelected() const { return radioSelected_; }
    QRadioButton* RadioMacro() const { return radioMacro_; }
    QRadioButton* RadioFull() const { return radioFull_; }
    QRadioButton* RadioModified() const { return radioModified_; }
    QRadioButton* RadioAll() const { return radioAll_; }
    QGroupBox* GroupNarrow() const { return groupNarrow_; }
    QPushButton* StartButton() const { return btStart_; }
    QPushButton* CancelButton() const { return btCancel_; }

    // Escape and the close box give 2.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Radio_GroupClick();
    void Bt_StartClick();
    void ShowState();

    IMessageDialog& messages_;
    TParamSelection selection_;
    QRadioButton* radioSelected_ = nullptr;
    QRadioButton* radioMacro_ = nullptr;
    QRadioButton* radioFull_ = nullptr;
    QRadioButton* radioModified_ = nullptr;
    QRadioButton* radioAll_ = nullptr;
    QGroupBox* groupNarrow_ = nullptr;
    QPushButton* btStart_ = nullptr;
    QPushButton* btCancel_ = nullptr;
};

} // namespace tvx
