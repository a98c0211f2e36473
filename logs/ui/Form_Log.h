#pragma once
// "Eseménynapló" and "Hibanapló": a log window. Tag 2 shows the connected
// converter's event log, tag 3 its error log, both read through the readout; tag 4
// a log opened from a file, with its own converter model for the texts. What the
// window lists comes from logs/LogStore.h; this class draws it and wires the buttons.
#include "base/MessageDialog.h"
#include "base/Settings.h"
#include "logs/LogFile.h"
#include "logs/LogStore.h"

#include <QMdiSubWindow>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFileDialog;
class QFrame;
class QLabel;
class QMdiArea;
class QPushButton;

namespace tvx {

class TLogGrid;
class TForm_Log;

// Filters, default extension and the existence or overwrite rules of the log file dialogs.
void ConfigureLogFileDialog(QFileDialog& dialog, bool save);

// What a log window asks of the main window.
class ILogWindowHost {
public:
    virtual ~ILogWindowHost() = default;
    // A readout or a parameter transfer owns the line.
    virtual bool LineBusy() const = 0;
    // Starts reading the kind's log from the converter; false when it did not start.
    virtual bool StartLogReadout(TLogKind kind) = 0;
    // "Napló fájl megnyitása...".
    virtual void OpenLogFileCommand() = 0;
    // The window is closing and will be freed.
    virtual void LogWindowClosing(TForm_Log& window) = 0;
    // "Exportálás": the export file dialog and the export of these rows.
    virtual void ExportLog(const TLogExport& log) = 0;
};

class TForm_Log : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int kEventTag = 2;
    static constexpr int kErrorTag = 3;
    static constexpr int kFileTag = 4;
    static constexpr int kMinClientHeight = 224; // the status bar included
    static constexpr int kStartClientHeight = 400;
    static constexpr int kStatusHeight = 19;
    static constexpr int kButtonWidth = 91;
    static constexpr int kButtonHeight = 25;
    static constexpr std::array<int, 4> kStatusWidths{180, 80, 80, 50};

    // `converter` is the connected converter (its texts and identification for tags
    // 2 and 3), `store` the shared raw log store. Joins `area` when given; freed when closed.
    TForm_Log(int tag, const TFrequencyConverter& converter, TRawLog& store, IMessageDialog& messages,
              ILogWindowHost& host, QMdiArea* area = nullptr);
    ~TForm_Log() override;

    int Tag() const { return tag_; }
    TLogKind Kind() const { return kind_; }
    // The file a tag-4 window shows, empty otherwise.
    const std::string& Hint() const { return path_; }

    // Where the save dialog's answer comes from; the default shows the dialog.
    using TFileNameSource = std::function<std::optional<QString>()>;
    void SetSaveNameSource(TFileNameSource source) { saveName_ = std::move(source); }
    // The settings' last folders, for the window's own save dialog (used when no
    // name source is set): it starts in the log files' folder and updates it.
    void SetFolders(TFolderSettings* folders) { folders_ = folders; }

    // ---- operations ----
    // "Kiolvasás": refused with a message while the line is busy, else the buttons
    // are disabled and the readout of this window's log starts.
    void ReadLog();
    // Another job took the line or gave it back (the host says which): "Kiolvasás" follows.
    void LineBusyChanged();
    // The readout has read this window's log: `words` are the 1024 entry words and the status word.
    void TakeReadout(const TWords& words);
    // The readout window closed: this window comes forward with its buttons enabled.
    void ReadoutClosed();
    // Fills the grid and the status bar from the store.
    void DecodeLog();
    // "Mentés": asks for a file name and saves the log this window shows.
    void SaveLogClick();
    // Tag 4: reads the file; false after the failure was shown (the caller frees the window).
    bool OpenLog(const std::string& path);

    TLogGrid* Grid() const { return grid_; }
    QPushButton* Button(const char* name) const;
    QFrame* ButtonLine() const { return buttonLine_; }
    QString PanelText(int panel) const;
    // The model whose texts and identification the window shows.
    const TFrequencyConverter& Model() const;
    // The log the window lists, as it was when the grid was filled.
    const TRawLog& ShownLog() const { return shown_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetKind(TLogKind kind);
    void EnableButtons(bool enabled);
    void FillStatusBar();
    void LayoutStatusBar();
    void LayoutClient(int clientHeight);
    std::optional<QString> AskSaveName();

    int tag_;
    TLogKind kind_;
    const TFrequencyConverter& converter_;
    std::unique_ptr<TFrequencyConverter> fileModel_;
    TRawLog& store_;
    TRawLog shown_;
    IMessageDialog& messages_;
    ILogWindowHost& host_;
    std::string path_;
    TFileNameSource saveName_;
    TFolderSettings* folders_ = nullptr;

    QWidget* client_ = nullptr;
    TLogGrid* grid_ = nullptr;
    std::array<QPushButton*, 5> buttons_{};
    bool readWanted_ = true; // what the window's own state allows
    QFrame* buttonLine_ = nullptr;
    QWidget* statusBar_ = nullptr;
    std::array<QLabel*, 4> panels_{};
};

} // namespace tvx
