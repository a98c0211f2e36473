/*
 * Builds the main window's menu bar and returns the items the frame wires up, then keeps the port
 * submenu's variable items in step with the port menu core. BuildMainMenus creates every menu and
 * item in display order, each with its object name, caption and starting enabled state. It returns
 * the pointers in TMainMenus, while items nobody acts on are left out of it. TPortItems appends
 * one action per core item after the fixed port items. Rebuild replaces them all and Check sets
 * the check marks. Both read the core's Items list, so an action's position always equals the
 * core's index.
 */
#include "app/ui/MainMenus.h"

#include "link/PortMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace tvx {

namespace {

// The object name is set apart from the caption, so lookups by name do not depend on the Hungarian
// text. Items created disabled wait for someone else to enable them. For example, the show items
// for the event log, error log and parameter memory are enabled once the session finds logs.
QAction* Item(QMenu* menu, const char* name, const char* caption, bool enabled = true) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    action->setEnabled(enabled);
    return action;
}

QMenu* Menu(QMenuBar& bar, const char* name, const char* caption) {
    QMenu* menu = bar.addMenu(QString::fromUtf8(caption));
    menu->setObjectName(name);
    return menu;
}

// Same as Menu, but nested under a parent menu instead of the bar.
QMenu* Submenu(QMenu* parent, const char* name, const char* caption) {
    QMenu* menu = parent->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(name);
    return menu;
}

} // namespace

TMainMenus BuildMainMenus(QMenuBar& bar, QObject& owner) {
    TMainMenus m;
    QMenu* file = Menu(bar, "Menu_File", "Fájl");
    QMenu* create = Submenu(file, "Menu_New", "Új");
    m.newParam = Item(create, "Menu_NewParameter", "Paraméter fájl...");
    QMenu* open = Submenu(file, "Menu_Open", "Megnyitás");
    m.openParam = Item(open, "Menu_OpenParameter", "Paraméter fájl");
    m.openLog = Item(open, "Menu_OpenLog", "Napló fájl");
    file->addSeparator();
    m.exit = Item(file, "Menu_Exit", "Kilépés");
    // Alt+F4 is set as the shortcut of Exit.
    m.exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    QMenu* terminal = Menu(bar, "Menu_Terminal", "Terminál");
    m.showTerminal = Item(terminal, "Menu_ShowTerminal", "Terminál mutatása");
    m.hideTerminal = Item(terminal, "Menu_HideTerminal", "Terminál elrejtése");
    terminal->addSeparator();
    // The group is parented on owner and lives as long as it does. Being exclusive by default,
    // checking Big unchecks Small and the other way round.
    auto* sizeGroup = new QActionGroup(&owner);
    m.terminalBig = Item(terminal, "Menu_TerminalSizeBig", "Nagy méret");
    m.terminalSmall = Item(terminal, "Menu_TerminalSizeSmall", "Kis méret");
    for (QAction* a : {m.terminalBig, m.terminalSmall}) {
        a->setCheckable(true);
        sizeGroup->addAction(a);
    }
    // Small is the starting choice; from then on the exclusive group keeps one of the two checked.
    m.terminalSmall->setChecked(true);
    terminal->addSeparator();
    QMenu* memory = Submenu(terminal, "Menu_Memory", "Memória");
    m.memoryLoad = Item(memory, "Menu_MemoryLoad", "Betöltés fájlból");
    // Saving the memory starts disabled, unlike loading and clearing.
    m.memorySave = Item(memory, "Menu_MemorySave", "Mentés fájlba", false);
    m.memoryClear = Item(memory, "Menu_MemoryClear", "Törlés");

    // The menu itself is kept in the result, not only its items, and is left ending in a
    // separator.
    m.params = Menu(bar, "Menu_Parameters", "Paraméterek");
    // The entries of opened parameter files show their full path as the hint.
    m.params->setToolTipsVisible(true);
    m.showParameters = Item(m.params, "Menu_ShowParameters", "Paraméterek mutatása");
    m.hideParameters = Item(m.params, "Menu_HideParameters", "Paraméterek elrejtése");
    m.params->addSeparator();
    m.showParamMemory = Item(m.params, "Menu_ShowParamMemory", "Memóriában tárolt paraméterek mutatása", false);
    m.hideParamMemory = Item(m.params, "Menu_HideParamMemory", "Memóriában tárolt paraméterek elrejtése", false);
    m.params->addSeparator();
    m.openParameterFile = Item(m.params, "Menu_OpenParameterFile", "Paraméter fájl megnyitása...");
    m.params->addSeparator();

    m.logs = Menu(bar, "Menu_Logs", "Naplók");
    // The entries of opened log files show their full path as the hint.
    m.logs->setToolTipsVisible(true);
    m.showEventLog = Item(m.logs, "Menu_ShowEventLog", "Eseménynapló mutatása", false);
    m.hideEventLog = Item(m.logs, "Menu_HideEventLog", "Eseménynapló elrejtése", false);
    m.logs->addSeparator();
    m.showErrorLog = Item(m.logs, "Menu_ShowErrorLog", "Hibanapló mutatása", false);
    m.hideErrorLog = Item(m.logs, "Menu_HideErrorLog", "Hibanapló elrejtése", false);
    m.logs->addSeparator();
    m.openLogFile = Item(m.logs, "Menu_OpenLogFile", "Napló fájl megnyitása...");
    m.logs->addSeparator();

    QMenu* more = Menu(bar, "Menu_MoreWindows", "További ablakok");
    QMenu* entries = Submenu(more, "Menu_Entries", "Üzenetek");
    m.showEntries = Item(entries, "Menu_ShowEntries", "Üzenetek ablak mutatása");
    m.hideEntries = Item(entries, "Menu_HideEntries", "Üzenetek ablak elrejtése");
    QMenu* trend = Submenu(more, "Menu_Trend", "Trend");
    m.showTrend = Item(trend, "Menu_ShowTrend", "Trend ablak mutatása");
    m.hideTrend = Item(trend, "Menu_HideTrend", "Trend ablak elrejtése", false);
    QMenu* history = Submenu(more, "Menu_History", "Előzmények");
    m.showHistory = Item(history, "Menu_ShowHistory", "Előzmények ablak mutatása");
    m.hideHistory = Item(history, "Menu_HideHistory", "Előzmények ablak elrejtése", false);

    QMenu* settings = Menu(bar, "Menu_Settings", "Beállítások");
    m.port = Submenu(settings, "Menu_PortHandling", "Port kezelés");
    m.findPorts = Item(m.port, "Menu_FindAvailablePorts", "Elérhető portok keresése");
    m.findConverter = Item(m.port, "Menu_FindFrequencyConverter", "Frekvenciaváltó keresése");
    // Checkable but outside any group, so it toggles on its own, independent of the port items.
    m.findConverter->setCheckable(true);
    m.otherPort = Item(m.port, "Menu_OtherPort", "Egyéb port...");
    // The separator closes the fixed port items; TPortItems appends the port entries after it.
    m.port->addSeparator();
    settings->addSeparator();
    // Not part of the program yet.
    Item(settings, "Menu_ProgramSettings", "Program beállítások...", false);

    QMenu* help = Menu(bar, "Menu_Help", "Súgó");
    m.helpTopics = Item(help, "Menu_OpenHelp", "Témakörök");
    // While the help key filter is installed, it claims unmodified F1 before any shortcut. This
    // shortcut therefore shows the key in the menu, and the filter does the opening.
    m.helpTopics->setShortcut(QKeySequence(Qt::Key_F1));
    help->addSeparator();
    m.about = Item(help, "Menu_About", "Névjegy");
    return m;
}

// group_ is parented on this and goes with it. menu_ and ports_ are references that must outlive
// the object.
TPortItems::TPortItems(QMenu& menu, TPortMenu& ports, QObject* parent)
    : QObject(parent), menu_(menu), ports_(ports), group_(new QActionGroup(this)) {}

void TPortItems::Rebuild() {
    // Each old action leaves the group and the menu first. deleteLater defers destruction to the
    // event loop, so an action whose triggered signal is still being handled is not destroyed
    // under it.
    for (QAction* action : items_) {
        group_->removeAction(action);
        menu_.removeAction(action);
        action->deleteLater();
    }
    items_.clear();
    const auto& items = ports_.Items();
    // Separators get an entry in items_ too, keeping items_[i] aligned with core item i. The
    // lambda captures i, so with core items port, separator, port, clicking the third action calls
    // ChoosePort(2).
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].IsSeparator()) {
            items_.push_back(menu_.addSeparator());
            continue;
        }
        QAction* action = menu_.addAction(QString::fromStdString(items[i].name));
        // The object name is the prefix plus the port's name as the core gives it.
        action->setObjectName(QString("Menu_Port_%1").arg(QString::fromStdString(items[i].name)));
        action->setCheckable(true);
        group_->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { ports_.ChoosePort(i); });
        items_.push_back(action);
    }
    // Without this, the fresh actions would all start unchecked whatever the core has chosen.
    Check();
}

void TPortItems::Check() {
    // With no checked index, every port action is given false.
    const auto checked = ports_.CheckedIndex();
    const auto& items = ports_.Items();
    // Bounded by both lists so that an index is never read past the end of either. Separator
    // positions are skipped because their actions are not checkable.
    for (std::size_t i = 0; i < items_.size() && i < items.size(); ++i)
        if (!items[i].IsSeparator()) items_[i]->setChecked(checked && *checked == i);
}

} // namespace tvx
