#pragma once
// The print options dialog: page margins with a small page picture, the choice of
// rows, and the print run through the system's print dialog onto any printer or a
// PDF file, with a print preview. Created once and reused; the caller hands over
// the set to print before each showing:
//
//   TForm_ParamPrint print(messages, mainWindow);
//   print.ApplySettings(settings.Print);     // once, when the program starts
//   print.SetPrintedModel(model);
//   print.exec();
//   settings.Print = print.CurrentSettings(); // changed only by a print run
#include "base/MessageDialog.h"
#include "base/Settings.h"
#include "model/FrequencyConverter.h"
#include "reports/PrintLayout.h"

#include <QDialog>
#include <QRect>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPrintPreviewDialog;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tvx {

// The 40 × 55 picture of an A4 sheet with the margins as a dotted frame.
class TPagePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 40;
    static constexpr int kHeight = 55;
    explicit TPagePreview(QWidget* parent);
    void SetMargins(const TPrintMargins& margins);
    // The pixels the dotted frame runs through.
    QRect DottedFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPrintMargins margins_;
};

class TForm_ParamPrint : public QDialog, public IExportProgress {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 390;
    static constexpr int kClientHeight = 397;
    // How long the finished run stays in view before the dialog closes.
    static constexpr int kCloseDelayMs = 250;

    explicit TForm_ParamPrint(IMessageDialog& messages, QWidget* parent = nullptr);
    ~TForm_ParamPrint() override;

    // Whether the set handed over is being replaced now (a readout of the converter's
    // tables runs); empty for a set that never is (a file's, a memory's).
    using TReplacing = std::function<bool()>;
    // The set the next showing prints; it has to outlive the showing. Before any
    // hand-over the dialog prints an empty set of its own. While `replacing` holds,
    // a print or preview is refused with "Kiolvasás folyamatban!", and a print run
    // it catches running stops.
    void SetPrintedModel(TFrequencyConverter& model, TReplacing replacing = {});

    // Section "Print" of the settings: the margins go into the boxes at once, the
    // row options into the radios at every showing.
    void ApplySettings(const TPrintSettings& settings);
    // The section as the last print run left it (margins typed but not printed
    // with are not in it).
    const TPrintSettings& CurrentSettings() const { return settings_; }

    // Runs the system print dialog: returns the configured printer, or nullptr when
    // the user cancels. Tests replace it.
    using TPrintDialogRunner = std::function<std::unique_ptr<QPrinter>(QWidget* parent)>;
    void SetPrintDialogRunner(TPrintDialogRunner runner) { printDialogRunner_ = std::move(runner); }
    // The settings' last folders: a print into a PDF file remembers its folder, and
    // the system dialog then proposes a PDF file there.
    void SetFolders(TFolderSettings* folders) { folders_ = folders; }
    // Whether a printer is installed; the default asks the system.
    void SetPrinterCheck(std::function<bool()> check) { printerCheck_ = std::move(check); }
    // Shows the print preview; the default runs it modally.
    void SetPreviewRunner(std::function<void(QPrintPreviewDialog&)> runner) { previewRunner_ = std::move(runner); }

    // The margins and row options the boxes and radios hold now.
    TPrintSettings WorkingOptions() const;
    bool Running() const { return running_; }

    // Operations of the dialog.
    void Edit_Change(int side);
    void DrawPage();
    void Bt_PrintClick();
    void Bt_CancelClick();
    void Bt_PreviewClick();
    // Draws the pages onto a preview's printer.
    void PaintPreview(QPrinter& printer);

    // Controls, by side: 0 left, 1 right, 2 top, 3 bottom.
    QLineEdit* Edit(int side) const { return edits_[side]; }
    TPagePreview* Preview() const { return preview_; }
    QLabel* Shadow() const { return shadow_; }
    QRadioButton* RadioFull() const { return radioFull_; }
    QRadioButton* RadioMacro() const { return radioMacro_; }
    QRadioButton* RadioMenu() const { return radioMenu_; }
    QRadioButton* RadioAll() const { return radioAll_; }
    QRadioButton* RadioChanged() const { return radioChanged_; }
    QRadioButton* RadioWithMenus() const { return radioWithMenus_; }
    QRadioButton* RadioParamsOnly() const { return radioParamsOnly_; }
    QCheckBox* CheckValue() const { return checkValue_; }
    QCheckBox* CheckDefault() const { return checkDefault_; }
    QLabel* Label() const { return label_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    QPushButton* BtPrint() const { return btPrint_; }
    QPushButton* BtCancel() const { return btCancel_; }
    QPushButton* BtPreview() const { return btPreview_; }

    void SetRange(std::size_t maximum) override;
    void SetPosition(std::size_t position, const std::string& label) override;
    void ProcessEvents() override;
    bool SetBeingReplaced() override;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<QPrinter> RunSystemPrintDialog();
    void ShowIdle();

    IMessageDialog& messages_;
    TFrequencyConverter ownModel_;
    TFrequencyConverter* model_ = &ownModel_;
    TReplacing replacing_;
    TPrintSettings settings_;
    std::array<QString, 4> accepted_; // each box's last accepted text
    bool created_ = false;
    bool running_ = false;
    bool cancel_ = false;

    TPrintDialogRunner printDialogRunner_;
    TFolderSettings* folders_ = nullptr;
    std::function<bool()> printerCheck_;
    std::function<void(QPrintPreviewDialog&)> previewRunner_;

    std::array<QLineEdit*, 4> edits_{};
    TPagePreview* preview_ = nullptr;
    QLabel* shadow_ = nullptr;
    QRadioButton* radioFull_ = nullptr;
    QRadioButton* radioMacro_ = nullptr;
    QRadioButton* radioMenu_ = nullptr;
    QRadioButton* radioAll_ = nullptr;
    QRadioButton* radioChanged_ = nullptr;
    QRadioButton* radioWithMenus_ = nullptr;
    QRadioButton* radioParamsOnly_ = nullptr;
    QCheckBox* checkValue_ = nullptr;
    QCheckBox* checkDefault_ = nullptr;
    QLabel* label_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* btPrint_ = nullptr;
    QPushButton* btCancel_ = nullptr;
    QPushButton* btPreview_ = nullptr;
};

namespace printmsg {
inline constexpr const char* ErrorCaption = "Hiba!";
inline constexpr const char* NoPrinter = "Nincs telepített nyomtató!";
inline constexpr const char* NoPrinterLine = "Nyomtatni csak PDF fájlba lehet.";
inline constexpr const char* CannotStart = "A nyomtatás nem indítható!";
// The pages were drawn but the PDF file could not be written (the old one stays).
inline constexpr const char* WriteFailed = "A fájl írása nem sikerült.";
// The printer did not take the end of the job.
inline constexpr const char* NotFinished = "A nyomtatás nem fejeződött be!";
inline constexpr const char* CancelledCaption = "Információ";
inline constexpr const char* CancelledTitle = "Nyomtatás megszakítva!";
} // namespace printmsg

} // namespace tvx
