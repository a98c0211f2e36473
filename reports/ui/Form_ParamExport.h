#pragma once
// "Paraméterkészlet exportálása": the export options of a parameter set (which
// rows, which value columns, with or without the menu rows), the export file
// dialog and the progress of the export job. Created once and reused; the
// windows hand it the model to export before each showing. It also runs the
// file dialog and the job of a log window's export.
#include "base/MessageDialog.h"
#include "base/Settings.h"
#include "logs/LogStore.h"
#include "model/FrequencyConverter.h"
#include "reports/Export.h"
#include "reports/ExportJob.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tvx {

class TForm_ParamExport : public QDialog, private IExportProgress {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 390;
    static constexpr int kClientHeight = 314;
    // How long the finished progress stays visible before the dialog closes.
    static constexpr int kCloseDelayMs = 250;

    explicit TForm_ParamExport(IMessageDialog& messages, QWidget* parent = nullptr);
    ~TForm_ParamExport() override;

    // Whether the set handed over is being replaced now (a readout of the converter's
    // tables runs); empty for a set that never is (a file's, a memory's).
    using TReplacing = std::function<bool()>;
    // The model the next showing exports (the dialog keeps an empty one until then).
    // While `replacing` holds, "Exportálás" is refused with "Kiolvasás folyamatban!",
    // and an export it catches running stops without writing its file.
    void SetExportedModel(TFrequencyConverter& model, TReplacing replacing = {}) {
        model_ = &model;
        replacing_ = std::move(replacing);
    }
    void ApplySettings(const TExportSettings& settings);
    const TExportSettings& CurrentSettings() const { return settings_; }
    // The program's one export state: its previous-row flags carry over between exports.
    TExportState& State() { return state_; }

    // Shows the dialog modally for the model handed over last.
    int RunModal();
    // A log window's export: asks for the file and writes the log's rows; false
    // when nothing was written (cancelled dialog or a failure, which was shown).
    bool ExportLog(const TLogExport& log);

    // Where the export file name and format come from; the default shows the
    // export file dialog. Tests answer it without a modal loop.
    struct TTarget {
        QString path;
        TExportFormat format = TExportFormat::Html;
    };
    using TTargetSource = std::function<std::optional<TTarget>(const QString& proposed)>;
    void SetTargetSource(TTargetSource source) { targetSource_ = std::move(source); }
    // The settings' last folders: the first export of a run proposes the exports'
    // folder, and every chosen file updates it.
    void SetFolders(TFolderSettings* folders) { folders_ = folders; }
    // Runs inside the export between rows, as the event loop would (tests press "Mégse" here).
    void SetBetweenRows(std::function<void()> hook) { betweenRows_ = std::move(hook); }

    QRadioButton* Radio(const char* name) const;
    QCheckBox* Check(const char* name) const;
    QPushButton* ExportButton() const { return exportButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QLabel* ProgressLabel() const { return progressLabel_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    TExportResult LastResult() const { return lastResult_; }

    // ---- event handlers ----
    void Bt_ExportClick();
    void Bt_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetRange(std::size_t maximum) override;
    void SetPosition(std::size_t position, const std::string& label) override;
    void ProcessEvents() override;
    bool SetBeingReplaced() override;

    void ShowSettings();
    TExportSettings Choices() const;
    std::optional<TTarget> AskTarget();
    void SetRunning(bool running);

    IMessageDialog& messages_;
    TFrequencyConverter emptyModel_;
    TFrequencyConverter* model_ = &emptyModel_;
    TReplacing replacing_;
    TExportSettings settings_;
    TExportState state_;
    TTargetSource targetSource_;
    TFolderSettings* folders_ = nullptr;
    std::function<void()> betweenRows_;
    QString lastPath_;
    bool running_ = false;
    TExportResult lastResult_ = TExportResult::Done;

    QRadioButton* radioFull_ = nullptr;
    QRadioButton* radioMacro_ = nullptr;
    QRadioButton* radioCurrent_ = nullptr;
    QRadioButton* radioAll_ = nullptr;
    QRadioButton* radioChanged_ = nullptr;
    QCheckBox* checkValue_ = nullptr;
    QCheckBox* checkDefault_ = nullptr;
    QRadioButton* radioMenuPoints_ = nullptr;
    QRadioButton* radioParamsOnly_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// The export file dialog's filters in the order of TExportFormat, and the format
// of a chosen filter.
QStringList ExportNameFilters();
std::optional<TExportFormat> ExportFormatOfFilter(const QString& filter);

} // namespace tvx
