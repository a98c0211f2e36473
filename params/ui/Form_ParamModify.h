#pragma once
// "Paraméter módosítása": the fixed modal dialog that edits the value of one
// parameter. The parameters window hands it an edit of the model (SetEdit, from
// BeginEdit) and runs it with exec(); it returns 1 (value applied), 17 (applied and
// downloaded) or 2 (cancelled). Created once and reused: every showing starts from
// the edit it was handed. What it decides lives in params/ParamEntry.h and
// params/EntryConversion.h.
#include "base/MessageDialog.h"
#include "params/EntryConversion.h"
#include "params/MainCommands.h"
#include "params/ParamEntry.h"

#include <QDialog>

#include <array>
#include <string>

class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tvx {

// What the dialog says when a readout took the edited line from under it.
namespace modifytext {
inline constexpr const char* Caption = "Figyelem!";
inline constexpr const char* Closed = "A paraméter módosítása megszakadt: a táblák újra beolvasásra kerültek.";
inline constexpr const char* OtherConverter = "Közben egy másik frekvenciaváltó csatlakozott.";
inline std::string OtherParameter(const std::string& number) {
    return "A(z) " + number + " sor már nem ugyanaz a paraméter.";
}
} // namespace modifytext

class TForm_ParamModify : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 291;
    static constexpr int kClientHeight = 151;
    static constexpr int kApplied = 1;
    static constexpr int kDownloaded = 17;
    static constexpr int kCancelled = 2;
    static constexpr int kTitlePixels = 13;
    // What a text field holds at most: room for any paste, so none is cut.
    static constexpr int kTextFieldRoom = 32767;

    TForm_ParamModify(TFrequencyConverter& model, IMessageDialog& messages, QWidget* parent = nullptr);

    // The edit the next showing starts from, of the converter the model holds now.
    void SetEdit(const TParamEdit& edit) {
        edit_ = edit;
        editIdentity_ = model_.Identity.Words;
    }
    // Where "Letöltés" starts the transfer; may be null (then nothing is sent).
    void SetCommands(IMainCommands* commands);
    // While a readout or a transfer owns the line (the commands say so) "Letöltés" is off.
    void LineBusyChanged();
    // A set with no converter behind it (a parameter file's) has no "Letöltés".
    void SetDownloadOffered(bool offered);
    // The tables were read anew. An open dialog stays when the converter is the same
    // one and the edited line is still the same parameter (menu number and format):
    // what was typed stays, and the limits, the default and the options are the
    // converter's as they are now. Otherwise the line may be another one: the dialog
    // closes (as cancelled) rather than commit into it, and says why.
    void ModelRebuilt();

    // ---- what the showing decided ----
    const TModifyView& View() const { return view_; }
    const std::string& LastAccepted() const { return lastAccepted_; }

    // ---- controls ----
    QLabel* LabelParameter() const { return labelParameter_; }
    QLineEdit* EditParameter() const { return editParameter_; }
    QComboBox* ComboSelect() const { return comboSelect_; }
    QComboBox* ComboSelectTmp() const { return comboSelectTmp_; }
    QComboBox* ComboMenu(int k) const { return comboMenu_.at(static_cast<std::size_t>(k - 1)); } // 1-4
    QLabel* LabelMeasure() const { return labelMeasure_; }
    QLabel* LabelDefaultValue() const { return labelDefaultValue_; }
    QLabel* LabelMinValue() const { return labelMinValue_; }
    QLabel* LabelMaxValue() const { return labelMaxValue_; }
    QPushButton* ButtonOK() const { return btOK_; }
    QPushButton* ButtonDownload() const { return btDownload_; }
    QPushButton* ButtonCancel() const { return btCancel_; }

    // Escape and the close box give 2.
    void reject() override;

    // ---- event handlers ----
    void FormShow();
    void Edit_ParameterChange();
    void Combo_MenuChange();
    void Bt_OKDownloadClick(); // Bt_OK and Bt_Download, told apart by the sender's name
    void Bt_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormKeyPress(QKeyEvent* event);
    bool EditKeyPress(QKeyEvent* event);
    bool Combo_MenuKeyPress(int k, QKeyEvent* event);
    void FitTitle();
    void FillMenuLists(const TMenuNumberLists& lists);
    std::uint16_t ChosenMenuCode() const;
    void ShowError(TEntryMessage message);
    void FocusEntry();

    TFrequencyConverter& model_;
    TParamEdit edit_;
    TWords editIdentity_; // the converter's identity when the edit began
    IMessageDialog& messages_;
    bool LineBusy() const;
    IMainCommands* commands_ = nullptr;
    TModifyView view_;
    std::string lastAccepted_;

    QFrame* panel_ = nullptr;
    QLabel* labelParameter_ = nullptr;
    QLineEdit* editParameter_ = nullptr;
    QComboBox* comboSelect_ = nullptr;
    QComboBox* comboSelectTmp_ = nullptr;
    std::array<QComboBox*, 4> comboMenu_{};
    QLabel* labelMeasure_ = nullptr;
    std::array<QLabel*, 3> limitCaptions_{};
    QLabel* labelDefaultValue_ = nullptr;
    QLabel* labelMinValue_ = nullptr;
    QLabel* labelMaxValue_ = nullptr;
    QPushButton* btOK_ = nullptr;
    QPushButton* btDownload_ = nullptr;
    QPushButton* btCancel_ = nullptr;
};

} // namespace tvx
