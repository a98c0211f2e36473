/*
 * Carries out the main window's commands and the log windows' requests against the desktop's
 * session, and creates the child windows on demand. Every query (tables in, tables being read,
 * line busy, logs available) is forwarded to the session reached through the desktop. Each window
 * made here is kept in its slot of the child-window set, and its menu action to hide it is enabled
 * while it is open and disabled when it closes. The export and print dialogs hold a converter set
 * only while they run and get the empty model afterwards. The trend window's moves and resizes
 * come back through eventFilter, which stores its geometry in the settings for TrendPlace to
 * reuse.
 */
#include "app/ui/WindowCommands.h"

#include "app/core/DesktopSession.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/SessionHistoryHost.h"
#include "app/ui/SessionTrendControl.h"
#include "files/ui/Form_ParamSave.h"
#include "line/LineBusy.h"
#include "line/ui/Form_ParamDlRo.h"
#include "params/ui/Form_ParamMemory.h"
#include "params/ui/Form_Parameters.h"
#include "reports/ui/Form_ParamExport.h"
#include "reports/ui/Form_ParamPrint.h"
#include "session/Session.h"
#include "terminal/ui/Form_Terminal.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <algorithm>

namespace tvx {

TWindowCommands::TWindowCommands(TDesktopSession& desktop, TChildWindows& windows, TMainMenus& menus,
                                 TDocumentWindows& documents, QMenuBar& menuBar, QObject* parent)
    : QObject(parent), desktop_(desktop), windows_(windows), menus_(menus), documents_(documents),
      menuBar_(menuBar) {}

TSession& TWindowCommands::Session() const {
    return desktop_.Session();
}

// Saving needs the tables in; opening a parameter file is always allowed; both log commands depend
// on the converter's logs being available.
bool TWindowCommands::CommandEnabled(TMainCommand command) const {
    switch (command) {
    case TMainCommand::SaveParamFile: return Session().TablesIn();
    case TMainCommand::OpenParamFile: return true;
    case TMainCommand::ShowEventLog:
    case TMainCommand::ShowErrorLog: return Session().LogsAvailable();
    }
    // Reached only for a command value that no case above names.
    return false;
}

void TWindowCommands::RunCommand(TMainCommand command) {
    // The check is repeated here, so a command that became disabled after its menu item was
    // enabled does nothing.
    if (!CommandEnabled(command)) return;
    switch (command) {
    case TMainCommand::SaveParamFile:
        // The save window gets a callback rather than a flag, so it can ask whether the tables are
        // being read at the moment it needs to know.
        windows_.save->StartSave(Session().Converter(), [this] { return TablesReading(); });
        break;
    case TMainCommand::OpenParamFile: documents_.Open(TOpenFileKind::ParamFile); break;
    case TMainCommand::ShowEventLog: ShowLogWindow(TForm_Log::kEventTag); break;
    case TMainCommand::ShowErrorLog: ShowLogWindow(TForm_Log::kErrorTag); break;
    }
}

bool TWindowCommands::TablesReading() const {
    return Session().TablesReading();
}

bool TWindowCommands::TablesIn() const {
    return Session().TablesIn();
}

bool TWindowCommands::LineBusy() const {
    return Session().LineBusy();
}

void TWindowCommands::SetSendHoldoff(int frames) {
    // Negative frame counts become 0; counts above 65535 keep only their low 16 bits in the cast.
    Session().Engine().SetSendHoldoff(static_cast<std::uint16_t>(std::max(frames, 0)));
}

void TWindowCommands::StartTransfer(TSelectionCode selection, bool download, std::uint16_t menuIndex) {
    // Nothing to transfer opens no window; otherwise it runs until the transfer closes it.
    const TTransferStart start = Session().Transfer().StartTransfer(selection, download, menuIndex);
    // A refused start shows why, then converts to false below and opens no window.
    if (start.Kind == TTransferStart::TKind::LineBusy) ShowLineBusy(*windows_.messages);
    if (start.Kind == TTransferStart::TKind::NotIdentified) ShowNotIdentified(*windows_.messages);
    if (!start) return;
    // The menu bar stays disabled for the whole modal run, so no menu command can start while the
    // transfer runs; RunModal returning re-enables it.
    menuBar_.setEnabled(false);
    windows_.transfer->RunModal();
    menuBar_.setEnabled(true);
}

void TWindowCommands::ShowExport(TFrequencyConverter& model) {
    // Live means this is the session's own converter set, the one a readout replaces; any other
    // model gets an empty TReplacing with nothing to check.
    const bool live = Session().IsConverterSet(model);
    // A readout already under way would replace the live set while the dialog shows it, so the
    // dialog is refused with the line-busy message.
    if (live && TablesReading()) {
        ShowLineBusy(*windows_.messages);
        return;
    }
    // The dialog is modal, but the line's events run under it: a readout may begin there.
    windows_.exportDialog->SetExportedModel(
        model, live ? TForm_ParamExport::TReplacing([this] { return TablesReading(); }) : TForm_ParamExport::TReplacing());
    windows_.exportDialog->RunModal();
    // The dialog keeps no pointer to a set that may go away.
    windows_.exportDialog->SetExportedModel(emptyModel_);
}

void TWindowCommands::ShowPrint(TFrequencyConverter& model) {
    const bool live = Session().IsConverterSet(model);
    // Same check as in ShowExport: a live set that is being read is not printed.
    if (live && TablesReading()) {
        ShowLineBusy(*windows_.messages);
        return;
    }
    windows_.print->SetPrintedModel(
        model, live ? TForm_ParamPrint::TReplacing([this] { return TablesReading(); }) : TForm_ParamPrint::TReplacing());
    windows_.print->exec();
    // As with export, the dialog keeps no reference to the printed set once it closes.
    windows_.print->SetPrintedModel(emptyModel_);
}

bool TWindowCommands::StartLogReadout(TLogKind kind) {
    // Only TLogKind::Events selects the event log; any other kind reads the error log. The result
    // is whatever the readout start returns.
    return Session().Readout().StartReadout(kind == TLogKind::Events ? TReadoutMode::EventLog : TReadoutMode::ErrorLog);
}

void TWindowCommands::OpenLogFileCommand() {
    documents_.Open(TOpenFileKind::LogFile);
}

void TWindowCommands::ExportLog(const TLogExport& log) {
    windows_.exportDialog->ExportLog(log);
}

void TWindowCommands::LogWindowClosing(TForm_Log& window) {
    // The window is told apart by address: the two slots hold the converter's log windows, and a
    // window opened from a log file matches neither.
    const bool events = &window == windows_.eventLog.data();
    if (events || &window == windows_.errorLog.data()) {
        // Closed while its log is being read: the readout stops and gives the line back.
        desktop_.LogWindowClosing(events ? TReadoutMode::EventLog : TReadoutMode::ErrorLog);
        (events ? windows_.eventLog : windows_.errorLog).clear();
        (events ? menus_.hideEventLog : menus_.hideErrorLog)->setEnabled(false);
    } else if (!window.Hint().empty()) {
        // A log file window drops its entry from the session's open documents; an empty hint
        // removes nothing.
        Session().Documents().Remove(TOpenFileKind::LogFile, window.Hint());
    }
}

void TWindowCommands::ShowLogWindow(int tag) {
    // Reading a log needs the line, so a busy line refuses before any window is made.
    if (LineBusy()) {
        ShowLineBusy(*windows_.messages);
        return;
    }
    // A reference to the slot, so that the assignment below fills the right one; any tag other
    // than the event tag means the error log.
    QPointer<TForm_Log>& slot = tag == TForm_Log::kEventTag ? windows_.eventLog : windows_.errorLog;
    // The QPointer turns null once its window is destroyed, so a closed window is created anew
    // rather than brought forward.
    if (slot) {
        windows_.BringForward(slot);
        return;
    }
    auto* window =
        new TForm_Log(tag, Session().Converter(), desktop_.LogStore(), *windows_.messages, *this, windows_.area);
    window->SetSaveNameSource([this] { return documents_.AskFileName(TOpenFileKind::LogFile, true); });
    window->SetFolders(&desktop_.Settings().Folders);
    // The slot is filled before ReadLog runs, so a close during the reading is recognized by
    // LogWindowClosing.
    slot = window;
    (tag == TForm_Log::kEventTag ? menus_.hideEventLog : menus_.hideErrorLog)->setEnabled(true);
    window->show();
    windows_.area->setActiveSubWindow(window);
    // Reading starts last, once the window is shown and active.
    window->ReadLog();
}

void TWindowCommands::ShowParamMemory() {
    if (LineBusy()) {
        ShowLineBusy(*windows_.messages);
        return;
    }
    // The Closed handler nulls this slot, so the next call makes and reads a new window.
    if (!windows_.memory) {
        auto* window = new TForm_ParamMemory(Session().Converter(), Session().Readout(),
                                             *windows_.messages, *windows_.select, *windows_.parameters, windows_.area);
        windows_.memory = window;
        window->SetCommands(this);
        connect(window, &TForm_ParamMemory::Closed, this, [this] {
            windows_.memory = nullptr;
            menus_.hideParamMemory->setEnabled(false);
        });
        menus_.hideParamMemory->setEnabled(true);
        // The area's own placement looks for free space and finds it below the others, out of view.
        window->move(0, 0);
        window->show();
        // Only a new window reads the memories; an existing one is just brought forward below.
        window->Bt_ReadClick();
    }
    // Runs on both paths, for a new window and an existing one.
    windows_.BringForward(windows_.memory);
}

TForm_Trend& TWindowCommands::ShowTrend() {
    if (!windows_.trend) {
        auto* window = new TForm_Trend(MakeSessionTrendControl(Session()), *windows_.messages, windows_.area);
        windows_.trend = window;
        window->SetFolders(&desktop_.Settings().Folders);
        connect(window, &TForm_Trend::Closed, this, [this] { menus_.hideTrend->setEnabled(false); });
        menus_.hideTrend->setEnabled(true);
        // The first placement comes from TrendPlace: the kept geometry, else a place beside the
        // terminal.
        window->setGeometry(TrendPlace(window->size()));
        // Its place and size, as the user leaves them, are the next opening's.
        window->installEventFilter(this);
        window->show();
    }
    // Applies to new and existing windows alike: a minimized or maximized trend window returns to
    // its normal size before it comes forward.
    windows_.trend->showNormal();
    windows_.BringForward(windows_.trend);
    return *windows_.trend;
}

QRect TWindowCommands::TrendPlace(QSize wanted) const {
    // The viewport's size is the part of the area that can show windows.
    const QSize area = windows_.area->viewport()->size();
    const TTrendSettings& kept = desktop_.Settings().Trend;
    QRect place;
    // Kept geometry is used only when both its width and height are positive; settings with a zero
    // size fall back to the computed place.
    if (kept.Width > 0 && kept.Height > 0) {
        place = QRect(kept.Left, kept.Top, kept.Width, kept.Height);
    } else {
        // Beside the terminal, whose keys start the motor the trend is watched for.
        const int left = windows_.terminal && windows_.terminal->isVisible()
                             ? windows_.terminal->geometry().right() + 1 + kTrendGap
                             : 0;
        place = QRect(left, 0, wanted.width(), wanted.height());
        // The width is cut to end at the area's right edge: in an area 1000 wide, left 404 and
        // wanted width 800 give width 596.
        if (place.right() >= area.width()) place.setWidth(area.width() - left);
        // No room beside it: at the right edge, as wide as it must be.
        if (place.width() < kTrendNarrowest)
            place = QRect(std::max(0, area.width() - kTrendNarrowest), 0, kTrendNarrowest, wanted.height());
    }
    // The area has no scroll bars: a window larger than it, or outside it, would hide its buttons.
    place.setWidth(std::min(place.width(), area.width()));
    // Size is clamped before position, so the later clamps always have room: a kept rect at x 900
    // and width 300 in an area 1000 wide moves to x 700.
    place.setHeight(std::min(place.height(), area.height()));
    place.moveLeft(std::clamp(place.left(), 0, std::max(0, area.width() - place.width())));
    place.moveTop(std::clamp(place.top(), 0, std::max(0, area.height() - place.height())));
    return place;
}

bool TWindowCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        // A window on its way out is only a QWidget by now: the cast finds no trend window in it.
        const auto* window = qobject_cast<const TForm_Trend*>(watched);
        // Only a visible window in its normal state is recorded, so a minimized or maximized
        // geometry never replaces the one the user set.
        if (window && window->isVisible() && !window->isMinimized() && !window->isMaximized()) {
            const QRect g = window->geometry();
            TTrendSettings& kept = desktop_.Settings().Trend;
            // Values are clamped into 0..32767 before narrowing to 16 bits: a left edge of -20 is
            // stored as 0.
            const auto fit = [](int v) { return static_cast<std::int16_t>(std::clamp(v, 0, 32767)); };
            kept = {fit(g.left()), fit(g.top()), fit(g.width()), fit(g.height())};
        }
    }
    // The event is always passed on, never consumed here.
    return QObject::eventFilter(watched, event);
}

TForm_History& TWindowCommands::ShowHistory() {
    if (!windows_.history) {
        auto* window =
            new TForm_History(MakeSessionHistoryHost(Session(), *this, windows_), *windows_.messages, windows_.area);
        windows_.history = window;
        connect(window, &TForm_History::Closed, this, [this] { menus_.hideHistory->setEnabled(false); });
        menus_.hideHistory->setEnabled(true);
        const QSize area = windows_.area->viewport()->size();
        // The history window opens at the top-left corner, no larger than the viewport; no
        // geometry is kept for it between openings.
        window->setGeometry(0, 0, std::min(window->width(), area.width()), std::min(window->height(), area.height()));
        window->show();
    }
    // As with the trend window, an existing window is restored to its normal size before it comes
    // forward.
    windows_.history->showNormal();
    windows_.BringForward(windows_.history);
    return *windows_.history;
}

} // namespace tvx
