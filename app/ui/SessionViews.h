#pragma once
// The desktop program's windows as the session's subscribers: each announcement
// redraws the windows that show it, and every state they show comes from the
// session's queries. Nothing here decides what the program may do.
#include "app/ui/ChildWindows.h"
#include "app/ui/MainMenus.h"
#include "session/SessionObserver.h"

namespace tvx {

class TDocumentWindows;
class TSession;

class TSessionViews final : public ISessionObserver {
public:
    // Subscribes at once, and leaves when it goes.
    TSessionViews(TSession& session, TChildWindows& windows, TMainMenus& menus, TDocumentWindows& documents);
    ~TSessionViews();
    TSessionViews(const TSessionViews&) = delete;
    TSessionViews& operator=(const TSessionViews&) = delete;

    void LineBusyChanged(bool busy) override;
    void TablesChanged(TTablesChange change) override;
    void ParameterChanged(std::uint16_t menuIndex) override;
    void RowsChanged(int startRow) override;
    void LogsFound() override;
    void MemoriesRead(const TWords& words) override;
    void LogRead(TReadoutMode mode, const TWords& words) override;
    void ReadoutClosed(TReadoutMode mode) override;
    void TerminalWanted() override;
    void OutsideChanges(const TOutsideChangeReport& report) override;

private:
    TSession& session_;
    TChildWindows& windows_;
    TMainMenus& menus_;
    TDocumentWindows& documents_;
};

} // namespace tvx
