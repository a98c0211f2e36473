#pragma once
// The main window's menu bar: every fixed item with the object name the tests and
// the help know it by and the enabled state it starts in, and the port items that
// follow the port menu core. The frame wires the items to the session's commands.
#include <QObject>
#include <cstddef>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace tvx {

class TPortMenu;

struct TMainMenus {
    QAction* newParam = nullptr;
    QAction* openParam = nullptr;
    QAction* openLog = nullptr;
    QAction* exit = nullptr;

    QAction* showTerminal = nullptr;
    QAction* hideTerminal = nullptr;
    QAction* terminalBig = nullptr;
    QAction* terminalSmall = nullptr;
    QAction* memoryLoad = nullptr;
    QAction* memorySave = nullptr;
    QAction* memoryClear = nullptr;

    QMenu* params = nullptr;
    QAction* showParameters = nullptr;
    QAction* hideParameters = nullptr;
    QAction* showParamMemory = nullptr;
    QAction* hideParamMemory = nullptr;
    QAction* openParameterFile = nullptr;

    QMenu* logs = nullptr;
    QAction* showEventLog = nullptr;
    QAction* hideEventLog = nullptr;
    QAction* showErrorLog = nullptr;
    QAction* hideErrorLog = nullptr;
    QAction* openLogFile = nullptr;

    QAction* showEntries = nullptr;
    QAction* hideEntries = nullptr;
    QAction* showTrend = nullptr;
    QAction* hideTrend = nullptr;
    QAction* showHistory = nullptr;
    QAction* hideHistory = nullptr;

    QMenu* port = nullptr;
    QAction* findPorts = nullptr;
    QAction* findConverter = nullptr;
    QAction* otherPort = nullptr;

    QAction* helpTopics = nullptr;
    QAction* about = nullptr;
};

// Fills `bar`; the items belong to `owner`.
TMainMenus BuildMainMenus(QMenuBar& bar, QObject& owner);

// The port menu's items after its fixed ones, one per item of the port menu core
// (separators included, so that the core's indexes are the items' places).
class TPortItems final : public QObject {
public:
    TPortItems(QMenu& menu, TPortMenu& ports, QObject* parent);
    // Made anew from the core's items.
    void Rebuild();
    // The core's checked port is the one checked.
    void Check();

private:
    QMenu& menu_;
    TPortMenu& ports_;
    QActionGroup* group_;
    std::vector<QAction*> items_;
};

} // namespace tvx
