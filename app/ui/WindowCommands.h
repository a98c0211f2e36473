#pragma once
// What the parameter and log windows ask of the program, answered from the
// session's queries (is the line busy, are the tables in, are they being read,
// does the converter keep logs), and the windows made on demand: the converter's
// log windows, the parameter memory window and the trend window.
#include "app/ui/ChildWindows.h"
#include "app/ui/MainMenus.h"
#include "logs/ui/Form_Log.h"
#include "model/FrequencyConverter.h"
#include "params/MainCommands.h"

#include <QObject>
#include <QRect>
#include <QSize>

class QMenuBar;

namespace tvx {

class TDesktopSession;
class TDocumentWindows;
class TSession;

class TWindowCommands final : public QObject, public IMainCommands, public ILogWindowHost {
public:
    TWindowCommands(TDesktopSession& desktop, TChildWindows& windows, TMainMenus& menus,
                    TDocumentWindows& documents, QMenuBar& menuBar, QObject* parent);

    // IMainCommands
    bool CommandEnabled(TMainCommand command) const override;
    void RunCommand(TMainCommand command) override;
    bool TablesReading() const override;
    bool LineBusy() const override;
    bool TablesIn() const override;
    void SetSendHoldoff(int frames) override;
    void StartTransfer(TSelectionCode selection, bool download, std::uint16_t menuIndex) override;
    void ShowExport(TFrequencyConverter& model) override;
    void ShowPrint(TFrequencyConverter& model) override;

    // ILogWindowHost
    bool StartLogReadout(TLogKind kind) override;
    void OpenLogFileCommand() override;
    void LogWindowClosing(TForm_Log& window) override;
    void ExportLog(const TLogExport& log) override;

    // Show-or-create of the event (2) or error (3) log window; refused while the line is busy.
    void ShowLogWindow(int tag);
    // Show-or-create of the parameter memory window (a new one reads the memories);
    // refused while the line is busy.
    void ShowParamMemory();
    // Opens the trend window (one; an open one comes forward) and returns it: where
    // the user left it last, else beside the terminal.
    TForm_Trend& ShowTrend();
    // Where a trend window of `wanted` size opens, inside the area.
    QRect TrendPlace(QSize wanted) const;
    // Opens the history window (one; an open one comes forward) and returns it.
    TForm_History& ShowHistory();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kTrendGap = 4;
    static constexpr int kTrendNarrowest = 560;
    TSession& Session() const;

    TDesktopSession& desktop_;
    TChildWindows& windows_;
    TMainMenus& menus_;
    TDocumentWindows& documents_;
    QMenuBar& menuBar_;
    // Handed to the export and print dialogs between showings, so that they never hold a freed set.
    TFrequencyConverter emptyModel_;
};

} // namespace tvx
