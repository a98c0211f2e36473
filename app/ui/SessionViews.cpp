#include "app/ui/SessionViews.h"

#include "app/ui/DocumentWindows.h"
#include "params/ui/Form_ParamOpen.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "session/Session.h"
#include "terminal/ui/Form_Terminal.h"

#include <QAction>

namespace tvx {

namespace {

// The log window a log readout fills.
int LogTag(TReadoutMode mode) {
    return mode == TReadoutMode::EventLog ? TForm_Log::kEventTag : TForm_Log::kErrorTag;
}

} // namespace

TSessionViews::TSessionViews(TSession& session, TChildWindows& windows, TMainMenus& menus,
                             TDocumentWindows& documents)
    : session_(session), windows_(windows), menus_(menus), documents_(documents) {
    session_.Subscribe(*this);
}

TSessionViews::~TSessionViews() {
    session_.Unsubscribe(*this);
}

void TSessionViews::LineBusyChanged(bool busy) {
    windows_.parameters->LineBusyChanged();
    // A job's end may have kept a set or writes: the history shows them.
    if (windows_.history) {
        if (busy) windows_.history->LineBusyChanged();
        else windows_.history->Refresh();
    }
    if (windows_.memory) windows_.memory->LineBusyChanged();
    for (TForm_Log* window : {windows_.eventLog.data(), windows_.errorLog.data()})
        if (window) window->LineBusyChanged();
    for (TForm_ParamOpen* window : documents_.ParamFileWindows()) window->LineBusyChanged();
}

void TSessionViews::TablesChanged(TTablesChange change) {
    if (change == TTablesChange::ReadingStarted) return;
    TForm_Parameters& parameters = *windows_.parameters;
    const bool in = session_.TablesIn();
    parameters.TablesRebuilt();
    // Without tables nothing in the window may be acted on.
    parameters.EnableCommands(in);
    if (in) parameters.BuildRows(0);
    parameters.Grid()->setEnabled(in);
    // A model built anew: the memories read before are another converter's.
    if (windows_.memory && change == TTablesChange::Built) windows_.memory->TablesRebuilt();
    // The set read with the tables is kept, and the converter may be another one.
    if (windows_.history) windows_.history->Refresh();
}

void TSessionViews::OutsideChanges(const TOutsideChangeReport&) {
    if (windows_.history) windows_.history->Refresh();
}

void TSessionViews::ParameterChanged(std::uint16_t menuIndex) {
    windows_.parameters->LineChanged(menuIndex);
}

void TSessionViews::RowsChanged(int startRow) {
    windows_.parameters->BuildRows(startRow);
}

void TSessionViews::LogsFound() {
    const bool logs = session_.LogsAvailable();
    for (QAction* item : {menus_.showEventLog, menus_.showErrorLog, menus_.showParamMemory}) item->setEnabled(logs);
}

void TSessionViews::MemoriesRead(const TWords& words) {
    if (windows_.memory) windows_.memory->MemoryReadFinished(words);
}

void TSessionViews::LogRead(TReadoutMode mode, const TWords& words) {
    // A window closed while its log was being read takes nothing.
    if (TForm_Log* window = windows_.Log(LogTag(mode))) window->TakeReadout(words);
}

void TSessionViews::ReadoutClosed(TReadoutMode mode) {
    switch (mode) {
    case TReadoutMode::Tables: TerminalWanted(); break;
    case TReadoutMode::Memories: windows_.BringForward(windows_.memory); break;
    case TReadoutMode::EventLog:
    case TReadoutMode::ErrorLog:
        if (TForm_Log* window = windows_.Log(LogTag(mode))) window->ReadoutClosed();
        break;
    }
}

void TSessionViews::TerminalWanted() {
    // A hidden terminal stays hidden: the user put it away.
    if (!windows_.terminal->isVisible()) return;
    windows_.area->setActiveSubWindow(windows_.terminal);
    windows_.terminal->setFocus();
}

} // namespace tvx
