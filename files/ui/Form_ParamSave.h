#pragma once
// The save of a parameter set: the save-file dialog's settings and the small
// progress window shown while the file is written.
#include "base/Settings.h"
#include "files/ParamFile.h"

#include <QDialog>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class QFileDialog;
class QFrame;
class QLabel;
class QProgressBar;

namespace tvx {

// Filters, default extension and overwrite prompt of the save-file dialog.
void ConfigureParamSaveDialog(QFileDialog& dialog);
// Filters and default extension of the open-file dialog; the file must exist.
void ConfigureParamOpenDialog(QFileDialog& dialog);

class TForm_ParamSave : public QDialog, public IParamSaveProgress {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 290;
    static constexpr int kClientHeight = 80;
    // How long the finished progress stays visible.
    static constexpr int kCloseDelayMs = 250;

    explicit TForm_ParamSave(IMessageDialog& messages, QWidget* parent = nullptr);

    // Whether the set handed over is being replaced now (a readout of the converter's
    // tables runs); empty for a set that never is.
    using TReplacing = std::function<bool()>;
    // Asks for a file name and writes `model` to it; a cancelled dialog writes nothing.
    // While `replacing` holds, before the file dialog or once it has closed, nothing
    // is written and "Kiolvasás folyamatban!" says why.
    void StartSave(const TFrequencyConverter& model, const TReplacing& replacing = {});
    // Writes `model` to `path` with the progress shown; false after a failure,
    // which has been shown through the message dialog.
    bool SaveTo(const QString& path, const TFrequencyConverter& model);

    // Where StartSave gets the file name; the default shows the configured dialog.
    using TFileNameSource = std::function<std::optional<QString>()>;
    void SetFileNameSource(TFileNameSource source) { fileNameSource_ = std::move(source); }
    // The settings' last folders: the dialog starts in the parameter files' one and
    // a chosen name updates it. Without them the dialog starts where Qt puts it.
    void SetFolders(TFolderSettings* folders) { folders_ = folders; }

    void SetRange(std::size_t maximum) override;
    void Advance(std::size_t words) override;

    QFrame* Panel() const { return panel_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    QLabel* Label() const { return label_; }

private:
    std::optional<QString> AskFileName();
    void ShowCentred();
    void CloseLater();

    IMessageDialog& messages_;
    QFrame* panel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* label_ = nullptr;
    TFileNameSource fileNameSource_;
    TFolderSettings* folders_ = nullptr;
    std::size_t written_ = 0;
    std::size_t maximum_ = 0;
};

} // namespace tvx
