#include "app/ui/Form_Tarvolinex.h"

#include "app/core/DesktopSession.h"
#include "app/ui/Form_AboutBox.h"
#include "app/ui/Form_Help.h"
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/HelpTopics.h"
#include "app/ui/SessionTrendControl.h"
#include "base/AppPaths.h"
#include "base/Version.h"
#include "files/ParamFile.h"
#include "files/ui/Form_ParamSave.h"
#include "line/LineBusy.h"
#include "line/ui/Form_ParamDlRo.h"
#include "line/ui/Form_Readout.h"
#include "link/PortThread.h"
#include "link/qt/QtMainThreadGate.h"
#include "logs/LogFile.h"
#include "model/ui/Form_Entries.h"
#include "params/ui/Form_ParamMemory.h"
#include "params/ui/Form_ParamModify.h"
#include "params/ui/Form_ParamOpen.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "reports/ui/Form_ParamExport.h"
#include "reports/ui/Form_ParamPrint.h"
#include "session/Session.h"
#include "terminal/ui/Form_Terminal.h"
#include "trend/ui/Form_Trend.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace tvx {

namespace {

std::int16_t ToField(int value) {
    return static_cast<std::int16_t>(std::clamp(value, int(std::numeric_limits<std::int16_t>::min()),
                                                int(std::numeric_limits<std::int16_t>::max())));
}

// A file's window in the area, as the document list brings it forward.
class TMdiDocument final : public IDocumentWindow {
public:
    TMdiDocument(QMdiArea& area, QMdiSubWindow& window) : area_(area), window_(&window) {}
    void BringForward() override {
        if (!window_) return;
        window_->showNormal();
        area_.setActiveSubWindow(window_);
        window_->raise();
    }
    QMdiSubWindow* Window() const { return window_; }

private:
    QMdiArea& area_;
    QPointer<QMdiSubWindow> window_;
};

} // namespace

TForm_Tarvolinex::TForm_Tarvolinex(std::string settingsPath, QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form_Tarvolinex");
    setWindowTitle("Tarvolinex V" TVX_VERSION);
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName("MdiArea");
    setCentralWidget(mdiArea_);
    CreateMenus();
    CreateStatusBar();
    messageDialog_ = new TForm_MessageDialog(this);
    aboutBox_ = new TForm_AboutBox(this);
    // F1 anywhere in the program, modal dialogs included, opens that window's page.
    qApp->installEventFilter(new THelpKeyFilter([this](const QString& page) { ShowHelp(page); }, this));
    timer_ = new QTimer(this);
    timer_->setInterval(kTimerIntervalMs);
    connect(timer_, &QTimer::timeout, this, &TForm_Tarvolinex::TimerOnTimer);
    gate_ = std::make_unique<TQtMainThreadGate>();
    // Link preset 0, the receive callback, the identify request and the start
    // holdoff are set up by the session; the settings and the memory file are read.
    desktop_ = std::make_unique<TDesktopSession>(std::move(settingsPath), *messageDialog_, *gate_, *this,
                                                 AppPaths().DataFolder(), TPortMenu::TListPorts{},
                                                 [] { QApplication::processEvents(); });
    FormCreate();
    CreateWindows();
}

TForm_Tarvolinex::~TForm_Tarvolinex() {
    timer_->stop();
    // The windows that draw the session's state go before the session; the session's
    // port thread stops before anything it reports to goes away.
    TSession& session = Session();
    session.Unsubscribe(*this);
    session.SetPacing(nullptr);
    session.Documents().SetMenus(nullptr);
    session.SetReadoutView(nullptr);
    session.SetTransferView(nullptr);
    session.Journal().SetView(nullptr);
    delete trendWindow_;
    delete paramMemoryWindow_;
    delete terminalWindow_;
    delete parametersWindow_;
    delete entriesWindow_;
    delete readoutWindow_;
    delete transferWindow_;
    transferWindow_ = nullptr;
    terminalWindow_ = nullptr;
    parametersWindow_ = nullptr;
    entriesWindow_ = nullptr;
    readoutWindow_ = nullptr;
    desktop_.reset();
}

TSession& TForm_Tarvolinex::Session() {
    return desktop_->Session();
}
TSettings& TForm_Tarvolinex::Settings() {
    return desktop_->Settings();
}
const std::string& TForm_Tarvolinex::SettingsPath() const {
    return desktop_->SettingsPath();
}
const TRawLog& TForm_Tarvolinex::LogStore() const {
    return desktop_->LogStore();
}
TPortThread& TForm_Tarvolinex::PortThread() {
    return Session().Port();
}

QAction* TForm_Tarvolinex::AddItem(QMenu* menu, const char* name, const char* caption, bool enabled) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    action->setEnabled(enabled);
    return action;
}

void TForm_Tarvolinex::CreateMenus() {
    // Items whose windows are not part of the program yet stay disabled.
    QMenu* file = menuBar()->addMenu("Fájl");
    file->setObjectName("Menu_File");
    QMenu* open = file->addMenu("Megnyitás");
    open->setObjectName("Menu_Open");
    QAction* openParam = AddItem(open, "Menu_OpenParameter", "Paraméter fájl");
    connect(openParam, &QAction::triggered, this, &TForm_Tarvolinex::Menu_OpenParameterFileClick);
    QAction* openLog = AddItem(open, "Menu_OpenLog", "Napló fájl");
    connect(openLog, &QAction::triggered, this, &TForm_Tarvolinex::Menu_OpenLogFileClick);
    file->addSeparator();
    QAction* exit = AddItem(file, "Menu_Exit", "Kilépés");
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(exit, &QAction::triggered, this, &TForm_Tarvolinex::Menu_ExitClick);

    QMenu* terminal = menuBar()->addMenu("Terminál");
    terminal->setObjectName("Menu_Terminal");
    menuShowTerminal_ = AddItem(terminal, "Menu_ShowTerminal", "Terminál mutatása");
    menuHideTerminal_ = AddItem(terminal, "Menu_HideTerminal", "Terminál elrejtése");
    connect(menuShowTerminal_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_ShowTerminalClick);
    connect(menuHideTerminal_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_HideTerminalClick);
    terminal->addSeparator();
    auto* sizeGroup = new QActionGroup(this);
    menuTerminalSizeBig_ = AddItem(terminal, "Menu_TerminalSizeBig", "Nagy méret");
    menuTerminalSizeSmall_ = AddItem(terminal, "Menu_TerminalSizeSmall", "Kis méret");
    for (QAction* a : {menuTerminalSizeBig_, menuTerminalSizeSmall_}) {
        a->setCheckable(true);
        sizeGroup->addAction(a);
    }
    menuTerminalSizeSmall_->setChecked(true);
    terminal->addSeparator();
    QMenu* memory = terminal->addMenu("Memória");
    memory->setObjectName("Menu_Memory");
    menuMemoryLoad_ = AddItem(memory, "Menu_MemoryLoad", "Betöltés fájlból");
    menuMemorySave_ = AddItem(memory, "Menu_MemorySave", "Mentés fájlba", false);
    menuMemoryClear_ = AddItem(memory, "Menu_MemoryClear", "Törlés");

    QMenu* params = menuBar()->addMenu("Paraméterek");
    params->setObjectName("Menu_Parameters");
    paramsMenu_ = params;
    // The entries of opened parameter files show their full path as the hint.
    params->setToolTipsVisible(true);
    menuShowParameters_ = AddItem(params, "Menu_ShowParameters", "Paraméterek mutatása");
    menuHideParameters_ = AddItem(params, "Menu_HideParameters", "Paraméterek elrejtése");
    connect(menuShowParameters_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_ShowParametersClick);
    connect(menuHideParameters_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_HideParametersClick);
    params->addSeparator();
    menuShowParamMemory_ =
        AddItem(params, "Menu_ShowParamMemory", "Memóriában tárolt paraméterek mutatása", false);
    menuHideParamMemory_ =
        AddItem(params, "Menu_HideParamMemory", "Memóriában tárolt paraméterek elrejtése", false);
    connect(menuShowParamMemory_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_ShowParamMemoryClick);
    connect(menuHideParamMemory_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_HideParamMemoryClick);
    params->addSeparator();
    menuOpenParameterFile_ = AddItem(params, "Menu_OpenParameterFile", "Paraméter fájl megnyitása...");
    connect(menuOpenParameterFile_, &QAction::triggered, this,
            &TForm_Tarvolinex::Menu_OpenParameterFileClick);
    params->addSeparator();

    QMenu* logs = menuBar()->addMenu("Naplók");
    logs->setObjectName("Menu_Logs");
    logsMenu_ = logs;
    // The entries of opened log files show their full path as the hint.
    logs->setToolTipsVisible(true);
    menuShowEventLog_ = AddItem(logs, "Menu_ShowEventLog", "Eseménynapló mutatása", false);
    menuHideEventLog_ = AddItem(logs, "Menu_HideEventLog", "Eseménynapló elrejtése", false);
    logs->addSeparator();
    menuShowErrorLog_ = AddItem(logs, "Menu_ShowErrorLog", "Hibanapló mutatása", false);
    menuHideErrorLog_ = AddItem(logs, "Menu_HideErrorLog", "Hibanapló elrejtése", false);
    logs->addSeparator();
    QAction* openLogFile = AddItem(logs, "Menu_OpenLogFile", "Napló fájl megnyitása...");
    logs->addSeparator();
    connect(menuShowEventLog_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_ShowEventLogClick);
    connect(menuHideEventLog_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_HideEventLogClick);
    connect(menuShowErrorLog_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_ShowErrorLogClick);
    connect(menuHideErrorLog_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_HideErrorLogClick);
    connect(openLogFile, &QAction::triggered, this, &TForm_Tarvolinex::Menu_OpenLogFileClick);

    QMenu* more = menuBar()->addMenu("További ablakok");
    more->setObjectName("Menu_MoreWindows");
    QMenu* entries = more->addMenu("Üzenetek");
    entries->setObjectName("Menu_Entries");
    menuShowEntries_ = AddItem(entries, "Menu_ShowEntries", "Üzenetek ablak mutatása");
    menuHideEntries_ = AddItem(entries, "Menu_HideEntries", "Üzenetek ablak elrejtése");
    connect(menuShowEntries_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_ShowEntriesClick);
    connect(menuHideEntries_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_HideEntriesClick);
    QMenu* trend = more->addMenu("Trend");
    trend->setObjectName("Menu_Trend");
    menuShowTrend_ = AddItem(trend, "Menu_ShowTrend", "Trend ablak mutatása");
    menuHideTrend_ = AddItem(trend, "Menu_HideTrend", "Trend ablak elrejtése", false);
    connect(menuShowTrend_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_ShowTrendClick);
    connect(menuHideTrend_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_HideTrendClick);

    QMenu* settings = menuBar()->addMenu("Beállítások");
    settings->setObjectName("Menu_Settings");
    portMenu_ = settings->addMenu("Port kezelés");
    portMenu_->setObjectName("Menu_PortHandling");
    menuFindAvailablePorts_ = AddItem(portMenu_, "Menu_FindAvailablePorts", "Elérhető portok keresése");
    menuFindFrequencyConverter_ =
        AddItem(portMenu_, "Menu_FindFrequencyConverter", "Frekvenciaváltó keresése");
    menuFindFrequencyConverter_->setCheckable(true);
    connect(menuFindAvailablePorts_, &QAction::triggered, this,
            &TForm_Tarvolinex::Menu_FindAvailablePortsClick);
    connect(menuFindFrequencyConverter_, &QAction::triggered, this,
            &TForm_Tarvolinex::Menu_FindFrequencyConverterClick);
    portMenu_->addSeparator();
    portGroup_ = new QActionGroup(this);
    settings->addSeparator();
    AddItem(settings, "Menu_ProgramSettings", "Program beállítások...", false);

    QMenu* help = menuBar()->addMenu("Súgó");
    help->setObjectName("Menu_Help");
    QAction* topics = AddItem(help, "Menu_OpenHelp", "Témakörök");
    topics->setShortcut(QKeySequence(Qt::Key_F1));
    connect(topics, &QAction::triggered, this, &TForm_Tarvolinex::Menu_OpenHelpClick);
    help->addSeparator();
    QAction* about = AddItem(help, "Menu_About", "Névjegy");
    connect(about, &QAction::triggered, this, &TForm_Tarvolinex::Menu_AboutClick);
}

void TForm_Tarvolinex::CreateStatusBar() {
    static constexpr int kWidths[kStatusPanels] = {50, 120, 180, 80, 80, 50};
    for (int i = 0; i < kStatusPanels; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        // The panel widths are minimums: the desktop's font is wider than the one
        // they were measured in, and a cut converter type helps nobody.
        panel->setMinimumWidth(kWidths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i < 5) panel->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(panel);
        statusPanels_[static_cast<std::size_t>(i)] = panel;
    }
}

void TForm_Tarvolinex::SetPanel(int panel, const std::string& text) {
    if (panel < 0 || panel >= kStatusPanels) return;
    statusPanels_[static_cast<std::size_t>(panel)]->setText(QString::fromStdString(text));
}

std::string TForm_Tarvolinex::PanelText(int panel) const {
    if (panel < 0 || panel >= kStatusPanels) return {};
    return statusPanels_[static_cast<std::size_t>(panel)]->text().toStdString();
}

void TForm_Tarvolinex::Menu_OpenHelpClick() {
    ShowHelp(QString::fromUtf8(kHelpContentsPage));
}

TForm_Help* TForm_Tarvolinex::HelpWindow() const {
    return helpWindow_;
}

void TForm_Tarvolinex::ShowHelp(const QString& page) {
    // Only a modal dialog's own children take input while it runs.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner || owner == helpWindow_) owner = this;
    if (!helpWindow_) {
        helpWindow_ = new TForm_Help(owner);
    } else if (helpWindow_->parentWidget() != owner) {
        const QRect place = helpWindow_->geometry();
        const bool shown = helpWindow_->isVisible();
        helpWindow_->setParent(owner, helpWindow_->windowFlags());
        if (shown) helpWindow_->setGeometry(place);
    }
    helpWindow_->ShowPage(page);
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
}

void TForm_Tarvolinex::FormCreate() {
    TSession& session = Session();
    session.Subscribe(*this);
    session.SetPacing(this);
    session.Documents().SetMenus(this);
    const char* panels[] = {"", "Nincs kapcsolat", "Frekvenciaváltó: -", "-", "-"};
    for (int i = 0; i < 5; ++i)
        SetPanel(i, panels[i]);
    session.Ports().SetChangeHandler([this](TPortMenuChange change) {
        switch (change) {
        case TPortMenuChange::Items:
            RebuildPortItems();
            break;
        case TPortMenuChange::Check:
            CheckPortItem();
            break;
        case TPortMenuChange::Search:
            menuFindFrequencyConverter_->setChecked(Session().Ports().SearchEnabled());
            break;
        }
    });
    ApplySettings();
    // Opened once the window is up, so that an open error shows over it.
    if (!desktop_->Start().empty())
        QTimer::singleShot(0, this, [this] {
            if (!closing_) desktop_->OpenStartPort();
        });
    RebuildPortItems();
    menuFindFrequencyConverter_->setChecked(Session().Ports().SearchEnabled());
    timer_->start();
}

void TForm_Tarvolinex::CreateWindows() {
    terminalWindow_ = new TForm_Terminal(Session().Terminal(), Settings().Terminal, mdiArea_);
    menuTerminalSizeBig_->setChecked(terminalWindow_->IsBig());
    menuTerminalSizeSmall_->setChecked(!terminalWindow_->IsBig());
    menuHideTerminal_->setEnabled(terminalWindow_->ShownSetting());
    connect(menuTerminalSizeBig_, &QAction::triggered, terminalWindow_, &TForm_Terminal::BigSizeClick);
    connect(menuTerminalSizeSmall_, &QAction::triggered, terminalWindow_, &TForm_Terminal::SmallSizeClick);
    connect(menuMemoryClear_, &QAction::triggered, terminalWindow_, &TForm_Terminal::MemoryClearClick);
    terminalWindow_->SetMemoryFile(&desktop_->MemoryFile());
    // The file dialogs start in the folder last used for their kind of file.
    terminalWindow_->SetFolders(&Settings().Folders);
    connect(menuMemoryLoad_, &QAction::triggered, terminalWindow_, &TForm_Terminal::MemoryLoadClick);
    connect(menuMemorySave_, &QAction::triggered, terminalWindow_, &TForm_Terminal::MemorySaveClick);
    menuMemorySave_->setEnabled(terminalWindow_->MemorySaveEnabled());
    connect(terminalWindow_, &TForm_Terminal::MemorySaveEnabledChanged, menuMemorySave_,
            &QAction::setEnabled);
    connect(terminalWindow_, &TForm_Terminal::SizeChosen, this, [this](bool big) {
        menuTerminalSizeBig_->setChecked(big);
        menuTerminalSizeSmall_->setChecked(!big);
    });
    connect(terminalWindow_, &TForm_Terminal::ClosedByUser, this,
            [this] { menuHideTerminal_->setEnabled(false); });

    readoutWindow_ = new TForm_Readout(this);
    Session().SetReadoutView(readoutWindow_);
    transferWindow_ = new TForm_ParamDlRo(this);
    transferWindow_->SetTransfer(&Session().Transfer());
    Session().SetTransferView(transferWindow_);
    paramSave_ = new TForm_ParamSave(*messageDialog_, this);
    paramSave_->SetFolders(&Settings().Folders);
    paramExport_ = new TForm_ParamExport(*messageDialog_, this);
    paramExport_->ApplySettings(Settings().Export);
    paramExport_->SetFolders(&Settings().Folders);
    paramPrint_ = new TForm_ParamPrint(*messageDialog_, this);
    paramPrint_->ApplySettings(Settings().Print);
    paramPrint_->SetFolders(&Settings().Folders);
    paramSelect_ = new TForm_ParamSelect(*messageDialog_, this);
    paramModify_ = new TForm_ParamModify(Session().Converter(), *messageDialog_, this);
    parametersWindow_ =
        new TForm_Parameters(Session().Converter(), *paramSelect_, *paramModify_, this, mdiArea_);
    parametersWindow_->ApplySettings(Settings().Parameters);
    menuHideParameters_->setEnabled(Settings().Parameters.Visible);
    connect(parametersWindow_, &TForm_Parameters::Hidden, this,
            [this] { menuHideParameters_->setEnabled(false); });
    connect(parametersWindow_, &TForm_Parameters::TrendRequested, this,
            [this](std::uint16_t menuIndex) { ShowTrendWindow().AddSeries(menuIndex); });

    entriesWindow_ = new TForm_Entries(mdiArea_);
    entriesWindow_->ApplySettings(Settings().Entries);
    menuHideEntries_->setEnabled(Settings().Entries.Visible);
    connect(entriesWindow_, &TForm_Entries::Hidden, this, [this] { menuHideEntries_->setEnabled(false); });
    auto& journal = Session().Journal();
    journal.SetView(entriesWindow_);
    WriteJournalStartLines(journal, PortThread().IsOpen(), PortThread().PortName());

    // From here on port events go to the journal.
    Session().Ports().SetJournal(&journal);
    Session().Ports().MarkStartupFinished();
}

void TForm_Tarvolinex::RebuildPortItems() {
    for (QAction* action : portItems_) {
        portGroup_->removeAction(action);
        portMenu_->removeAction(action);
        action->deleteLater();
    }
    portItems_.clear();
    // One menu item per item of the port menu core, separators included, so that
    // the core's indexes are the items' places in portItems_.
    const auto& items = Session().Ports().Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].IsSeparator()) {
            portItems_.push_back(portMenu_->addSeparator());
            continue;
        }
        QAction* action = portMenu_->addAction(QString::fromStdString(items[i].name));
        action->setObjectName(QString("Menu_Port_%1").arg(QString::fromStdString(items[i].name)));
        action->setCheckable(true);
        portGroup_->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { Session().Ports().ChoosePort(i); });
        portItems_.push_back(action);
    }
    CheckPortItem();
}

void TForm_Tarvolinex::CheckPortItem() {
    const auto checked = Session().Ports().CheckedIndex();
    for (std::size_t i = 0; i < portItems_.size(); ++i)
        if (portItems_[i]->isCheckable()) portItems_[i]->setChecked(checked && *checked == i);
}

QSize TForm_Tarvolinex::ClientSize() const {
    return {width(), height() - menuBar()->sizeHint().height() - statusBar()->sizeHint().height()};
}

void TForm_Tarvolinex::SetClientSize(int width, int height) {
    resize(width, height + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

void TForm_Tarvolinex::ApplySettings() {
    const auto& main = Settings().Tarvolinex;
    if (main.Size) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        SetClientSize(main.Width, main.Height);
        move(main.Left, main.Top);
    }
}

void TForm_Tarvolinex::RefreshSettings() {
    auto& main = Settings().Tarvolinex;
    main.Size = isMaximized();
    // A maximized window keeps the normal geometry read at start.
    if (!main.Size) {
        const QSize client = ClientSize();
        main.Width = ToField(client.width());
        main.Height = ToField(client.height());
        main.Left = ToField(x());
        main.Top = ToField(y());
    }
    // Shown or not as the user left each window, also while the frame itself is
    // not (or no longer) on screen: only an explicit hide counts.
    if (terminalWindow_) terminalWindow_->StoreSettings(Settings().Terminal);
    if (parametersWindow_) {
        Settings().Parameters = parametersWindow_->CurrentSettings();
        Settings().Parameters.Visible = !parametersWindow_->isHidden();
    }
    if (paramExport_) Settings().Export = paramExport_->CurrentSettings();
    if (paramPrint_) Settings().Print = paramPrint_->CurrentSettings();
    if (entriesWindow_) {
        Settings().Entries = entriesWindow_->CurrentSettings();
        Settings().Entries.Visible = !entriesWindow_->isHidden();
    }
}

void TForm_Tarvolinex::FormClose() {
    timer_->stop();
    RefreshSettings();
    desktop_->Finish();
    QApplication::processEvents();
}

void TForm_Tarvolinex::closeEvent(QCloseEvent* event) {
    // Close can be asked for twice (menu, then the window system); save once.
    if (!closing_) {
        closing_ = true;
        FormClose();
    }
    event->accept();
}

void TForm_Tarvolinex::TimerOnTimer() {
    Session().Engine().OnTimerTick();
}

void TForm_Tarvolinex::TerminalWanted() {
    if (terminalWindow_ && terminalWindow_->isVisible()) {
        mdiArea_->setActiveSubWindow(terminalWindow_);
        terminalWindow_->setFocus();
    }
}

void TForm_Tarvolinex::ParameterChanged(std::uint16_t) {
    if (parametersWindow_) parametersWindow_->Grid()->viewport()->update();
}

bool TForm_Tarvolinex::CommandEnabled(TMainCommand command) const {
    switch (command) {
    case TMainCommand::SaveParamFile:
        return desktop_->Session().TablesIn();
    case TMainCommand::OpenParamFile:
        return true;
    case TMainCommand::ShowEventLog:
    case TMainCommand::ShowErrorLog:
        // Offered once a readout has found the converter's logs.
        return desktop_->Session().LogsAvailable();
    }
    return false;
}

void TForm_Tarvolinex::RunCommand(TMainCommand command) {
    if (!CommandEnabled(command)) return;
    switch (command) {
    case TMainCommand::SaveParamFile:
        paramSave_->StartSave(Session().Converter(), [this] { return TablesReading(); });
        break;
    case TMainCommand::OpenParamFile:
        OpenDocument(TOpenFileKind::ParamFile);
        break;
    case TMainCommand::ShowEventLog:
        ShowLogWindow(TForm_Log::kEventTag);
        break;
    case TMainCommand::ShowErrorLog:
        ShowLogWindow(TForm_Log::kErrorTag);
        break;
    }
}

bool TForm_Tarvolinex::TablesReading() const {
    return desktop_->Session().TablesReading();
}

void TForm_Tarvolinex::SetSendHoldoff(int frames) {
    Session().Engine().SetSendHoldoff(static_cast<std::uint16_t>(std::max(frames, 0)));
}

void TForm_Tarvolinex::StartTransfer(TSelectionCode selection, bool download, std::uint16_t menuIndex) {
    // Nothing to transfer opens no window; otherwise it runs until the transfer closes it.
    const TTransferStart start = Session().Transfer().StartTransfer(selection, download, menuIndex);
    if (start.Kind == TTransferStart::TKind::LineBusy) ShowLineBusy(*messageDialog_);
    if (start.Kind == TTransferStart::TKind::NotIdentified) ShowNotIdentified(*messageDialog_);
    if (!start) return;
    menuBar()->setEnabled(false);
    transferWindow_->RunModal();
    menuBar()->setEnabled(true);
}

void TForm_Tarvolinex::ShowExport(TFrequencyConverter& model) {
    const bool live = Session().IsConverterSet(model);
    if (live && TablesReading()) {
        ShowLineBusy(*messageDialog_);
        return;
    }
    // The dialog is modal, but the line's events run under it: a readout may begin there.
    paramExport_->SetExportedModel(model, live ? TForm_ParamExport::TReplacing([this] { return TablesReading(); })
                                               : TForm_ParamExport::TReplacing());
    paramExport_->RunModal();
    // The dialog keeps no pointer to a set that may go away.
    paramExport_->SetExportedModel(emptyModel_);
}

void TForm_Tarvolinex::ShowPrint(TFrequencyConverter& model) {
    const bool live = Session().IsConverterSet(model);
    if (live && TablesReading()) {
        ShowLineBusy(*messageDialog_);
        return;
    }
    paramPrint_->SetPrintedModel(model, live ? TForm_ParamPrint::TReplacing([this] { return TablesReading(); })
                                             : TForm_ParamPrint::TReplacing());
    paramPrint_->exec();
    paramPrint_->SetPrintedModel(emptyModel_);
}

void TForm_Tarvolinex::ExportLog(const TLogExport& log) {
    paramExport_->ExportLog(log);
}

void TForm_Tarvolinex::RowsChanged(int startRow) {
    if (parametersWindow_) parametersWindow_->BuildRows(startRow);
}

void TForm_Tarvolinex::LineBusyChanged(bool busy) {
    if (!parametersWindow_) return; // the session's jobs may end while the windows are made or gone
    parametersWindow_->SetLineBusy(busy);
    if (paramMemoryWindow_) paramMemoryWindow_->SetLineBusy(busy);
    for (TForm_Log* window : {eventLogWindow_.data(), errorLogWindow_.data()})
        if (window) window->SetLineBusy(busy);
    for (TForm_ParamOpen* window : ParamFileWindows())
        window->LineBusyChanged();
}

void TForm_Tarvolinex::SetPollTimerRunning(bool running) {
    if (running && !closing_)
        timer_->start();
    else
        timer_->stop();
}

void TForm_Tarvolinex::ProcessPendingMessages() {
    QApplication::processEvents();
}

void TForm_Tarvolinex::Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void TForm_Tarvolinex::TablesChanged(TTablesChange change) {
    if (!parametersWindow_ || change == TTablesChange::ReadingStarted) return;
    const bool in = Session().TablesIn();
    parametersWindow_->TablesRebuilt();
    // Without tables nothing in the window may be acted on.
    parametersWindow_->EnableCommands(in);
    if (in) parametersWindow_->BuildRows(0);
    parametersWindow_->Grid()->setEnabled(in);
    // A model built anew: the memories read before are another's.
    if (paramMemoryWindow_ && change == TTablesChange::Built) paramMemoryWindow_->TablesRebuilt();
}

void TForm_Tarvolinex::LogsFound() {
    menuShowEventLog_->setEnabled(Session().LogsAvailable());
    menuShowErrorLog_->setEnabled(Session().LogsAvailable());
    menuShowParamMemory_->setEnabled(Session().LogsAvailable());
}

void TForm_Tarvolinex::LogRead(TReadoutMode mode, const TWords& words) {
    // A window closed while its log was being read takes nothing.
    if (TForm_Log* window = LogWindow(static_cast<int>(mode))) window->TakeReadout(words);
}

void TForm_Tarvolinex::MemoriesRead(const TWords& words) {
    if (paramMemoryWindow_) paramMemoryWindow_->MemoryReadFinished(words);
}

void TForm_Tarvolinex::ReadoutClosed(TReadoutMode mode) {
    if (mode == TReadoutMode::Tables) TerminalWanted();
    if (mode == TReadoutMode::Memories && paramMemoryWindow_) {
        mdiArea_->setActiveSubWindow(paramMemoryWindow_);
        paramMemoryWindow_->raise();
    }
    if (mode == TReadoutMode::EventLog || mode == TReadoutMode::ErrorLog)
        if (TForm_Log* window = LogWindow(static_cast<int>(mode))) window->ReadoutClosed();
}

// ---------------------------------------------------------------- logs

TForm_Log* TForm_Tarvolinex::LogWindow(int tag) const {
    if (tag == TForm_Log::kEventTag) return eventLogWindow_.data();
    if (tag == TForm_Log::kErrorTag) return errorLogWindow_.data();
    return nullptr;
}

std::vector<TForm_Log*> TForm_Tarvolinex::LogFileWindows() const {
    return DocumentWindows<TForm_Log>(TOpenFileKind::LogFile);
}

bool TForm_Tarvolinex::LineBusy() const {
    return desktop_->Session().LineBusy();
}

bool TForm_Tarvolinex::StartLogReadout(TLogKind kind) {
    return Session().Readout().StartReadout(kind == TLogKind::Events ? TReadoutMode::EventLog
                                                                     : TReadoutMode::ErrorLog);
}

void TForm_Tarvolinex::OpenLogFileCommand() {
    Menu_OpenLogFileClick();
}

void TForm_Tarvolinex::ShowLogWindow(int tag) {
    if (LineBusy()) {
        ShowLineBusy(*messageDialog_);
        return;
    }
    QPointer<TForm_Log>& slot = tag == TForm_Log::kEventTag ? eventLogWindow_ : errorLogWindow_;
    if (slot) {
        slot->show();
        mdiArea_->setActiveSubWindow(slot);
        slot->raise();
        return;
    }
    auto* window =
        new TForm_Log(tag, Session().Converter(), desktop_->LogStore(), *messageDialog_, *this, mdiArea_);
    window->SetSaveNameSource([this] { return AskFileName(TOpenFileKind::LogFile, true); });
    window->SetFolders(&Settings().Folders);
    slot = window;
    (tag == TForm_Log::kEventTag ? menuHideEventLog_ : menuHideErrorLog_)->setEnabled(true);
    window->show();
    mdiArea_->setActiveSubWindow(window);
    window->ReadLog();
}

void TForm_Tarvolinex::Menu_ShowEventLogClick() {
    ShowLogWindow(TForm_Log::kEventTag);
}
void TForm_Tarvolinex::Menu_ShowErrorLogClick() {
    ShowLogWindow(TForm_Log::kErrorTag);
}

void TForm_Tarvolinex::Menu_HideEventLogClick() {
    if (eventLogWindow_) eventLogWindow_->close();
}

void TForm_Tarvolinex::Menu_HideErrorLogClick() {
    if (errorLogWindow_) errorLogWindow_->close();
}

void TForm_Tarvolinex::Menu_OpenLogFileClick() {
    OpenDocument(TOpenFileKind::LogFile);
}

void TForm_Tarvolinex::LogWindowClosing(TForm_Log& window) {
    if (&window == eventLogWindow_.data() || &window == errorLogWindow_.data()) {
        const bool events = &window == eventLogWindow_.data();
        // Closed while its log is being read: the readout stops and gives the line back.
        desktop_->LogWindowClosing(events ? TReadoutMode::EventLog : TReadoutMode::ErrorLog);
        (events ? eventLogWindow_ : errorLogWindow_).clear();
        (events ? menuHideEventLog_ : menuHideErrorLog_)->setEnabled(false);
    } else if (!window.Hint().empty()) {
        Session().Documents().Remove(TOpenFileKind::LogFile, window.Hint());
    }
}

// ---------------------------------------------------------------- parameter files

std::vector<TForm_ParamOpen*> TForm_Tarvolinex::ParamFileWindows() const {
    return DocumentWindows<TForm_ParamOpen>(TOpenFileKind::ParamFile);
}

void TForm_Tarvolinex::Menu_OpenParameterFileClick() {
    OpenDocument(TOpenFileKind::ParamFile);
}

// ---------------------------------------------------------------- both kinds of file

template <class TWindow> std::vector<TWindow*> TForm_Tarvolinex::DocumentWindows(TOpenFileKind kind) const {
    std::vector<TWindow*> windows;
    for (IDocumentWindow* document : desktop_->Session().Documents().Windows(kind))
        if (auto* window = qobject_cast<TWindow*>(static_cast<TMdiDocument*>(document)->Window()))
            windows.push_back(window);
    return windows;
}

std::optional<QString> TForm_Tarvolinex::AskFileName(TOpenFileKind kind, bool save) {
    const bool log = kind == TOpenFileKind::LogFile;
    const std::string_view folderKind = log ? folderkind::Log : folderkind::Param;
    std::optional<QString> chosen;
    if (log && logFileName_) {
        chosen = logFileName_(save);
    } else if (!log && paramFileName_) {
        chosen = paramFileName_();
    } else {
        QFileDialog dialog(this);
        if (log)
            ConfigureLogFileDialog(dialog, save);
        else
            ConfigureParamOpenDialog(dialog);
        if (const auto folder = Settings().Folders.StartFolder(folderKind); !folder.empty())
            dialog.setDirectory(QString::fromStdString(folder));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        chosen = dialog.selectedFiles().front();
    }
    if (chosen) Settings().Folders.Remember(folderKind, chosen->toStdString());
    return chosen;
}

void TForm_Tarvolinex::OpenDocument(TOpenFileKind kind) {
    const auto chosen = AskFileName(kind, false);
    if (!chosen || !QFileInfo::exists(*chosen)) return;
    const std::string path = chosen->toStdString();
    if (Session().Documents().BringForward(kind, path)) return;
    QMdiSubWindow* window = CreateDocumentWindow(kind, path);
    if (!window) return;
    Session().Documents().Add(kind, path, std::make_unique<TMdiDocument>(*mdiArea_, *window));
    window->show();
    // The area's own placement may put a new window below what the frame shows
    // (the area has no scroll bars): moved up and left until it is all in view.
    if (kind == TOpenFileKind::ParamFile) {
        const QSize area = mdiArea_->viewport()->size();
        const QRect placed = window->geometry();
        window->move(std::clamp(placed.x(), 0, std::max(0, area.width() - placed.width())),
                     std::clamp(placed.y(), 0, std::max(0, area.height() - placed.height())));
    }
    mdiArea_->setActiveSubWindow(window);
}

QMdiSubWindow* TForm_Tarvolinex::CreateDocumentWindow(TOpenFileKind kind, const std::string& path) {
    if (kind == TOpenFileKind::LogFile) {
        auto* window = new TForm_Log(TForm_Log::kFileTag, Session().Converter(), desktop_->LogStore(),
                                     *messageDialog_, *this, mdiArea_);
        if (window->OpenLog(path)) return window;
        // The failure has been shown; a window that could not load its file never appears.
        mdiArea_->removeSubWindow(window);
        delete window;
        return nullptr;
    }
    auto* window = new TForm_ParamOpen(Session().Converter(), *messageDialog_, *paramSelect_,
                                       *parametersWindow_, mdiArea_);
    if (!window->Create(path)) {
        mdiArea_->removeSubWindow(window);
        delete window;
        return nullptr;
    }
    window->SetLine(&Session().Engine());
    window->SetCommands(this);
    connect(window, &TForm_ParamOpen::Closed, this, [this](const QString& closed) {
        Session().Documents().Remove(TOpenFileKind::ParamFile, closed.toStdString());
    });
    return window;
}

QMenu* TForm_Tarvolinex::DocumentMenu(TOpenFileKind kind) const {
    return kind == TOpenFileKind::ParamFile ? paramsMenu_ : logsMenu_;
}

void TForm_Tarvolinex::AddEntry(TOpenFileKind kind, int entry, const std::string& name,
                                const std::string& path) {
    const QString hint = QString::fromStdString(path);
    QAction* item = DocumentMenu(kind)->addAction(QString::fromStdString(name));
    item->setToolTip(hint);
    item->setStatusTip(hint);
    // Only the file entries carry data; the fixed items before them have none.
    item->setData(hint);
    connect(item, &QAction::triggered, this, [this, entry] { Session().Documents().EntryChosen(entry); });
    documentEntries_[entry] = item;
}

void TForm_Tarvolinex::RemoveEntry(TOpenFileKind kind, int entry) {
    const auto it = documentEntries_.find(entry);
    if (it == documentEntries_.end()) return;
    if (QAction* item = it->second) {
        DocumentMenu(kind)->removeAction(item);
        item->deleteLater();
    }
    documentEntries_.erase(it);
}

void TForm_Tarvolinex::Menu_ShowParametersClick() {
    parametersWindow_->show();
    menuHideParameters_->setEnabled(true);
    mdiArea_->setActiveSubWindow(parametersWindow_);
    parametersWindow_->raise();
}

void TForm_Tarvolinex::Menu_HideParametersClick() {
    parametersWindow_->hide();
    menuHideParameters_->setEnabled(false);
}

TForm_ParamMemory* TForm_Tarvolinex::ParamMemoryWindow() const {
    return paramMemoryWindow_;
}

void TForm_Tarvolinex::Menu_ShowParamMemoryClick() {
    if (RefuseWhileBusy(Session().Engine(), *messageDialog_)) return;
    if (!paramMemoryWindow_) {
        paramMemoryWindow_ =
            new TForm_ParamMemory(Session().Converter(), Session().Readout(), Session().Engine(),
                                  *messageDialog_, *paramSelect_, *parametersWindow_, mdiArea_);
        paramMemoryWindow_->SetCommands(this);
        connect(paramMemoryWindow_, &TForm_ParamMemory::Closed, this, [this] {
            paramMemoryWindow_ = nullptr;
            menuHideParamMemory_->setEnabled(false);
        });
        menuHideParamMemory_->setEnabled(true);
        // The area's own placement looks for free space and finds it below the others, out of view.
        paramMemoryWindow_->move(0, 0);
        paramMemoryWindow_->show();
        paramMemoryWindow_->Bt_ReadClick();
    }
    mdiArea_->setActiveSubWindow(paramMemoryWindow_);
    paramMemoryWindow_->raise();
}

void TForm_Tarvolinex::Menu_HideParamMemoryClick() {
    if (paramMemoryWindow_) paramMemoryWindow_->close();
}

TForm_Trend* TForm_Tarvolinex::TrendWindow() const {
    return trendWindow_;
}

TForm_Trend& TForm_Tarvolinex::ShowTrendWindow() {
    if (!trendWindow_) {
        trendWindow_ = new TForm_Trend(MakeSessionTrendControl(Session()), *messageDialog_, mdiArea_);
        trendWindow_->SetFolders(&Settings().Folders);
        connect(trendWindow_, &TForm_Trend::Closed, this, [this] { menuHideTrend_->setEnabled(false); });
        menuHideTrend_->setEnabled(true);
        // The area has no scroll bars: a window larger than it would hide its buttons.
        const QSize area = mdiArea_->viewport()->size();
        trendWindow_->setGeometry(0, 0, std::min(trendWindow_->width(), area.width()),
                                  std::min(trendWindow_->height(), area.height()));
        trendWindow_->show();
    }
    trendWindow_->showNormal();
    mdiArea_->setActiveSubWindow(trendWindow_);
    trendWindow_->raise();
    return *trendWindow_;
}

void TForm_Tarvolinex::Menu_ShowTrendClick() {
    ShowTrendWindow();
}

void TForm_Tarvolinex::Menu_HideTrendClick() {
    if (trendWindow_) trendWindow_->close();
}

void TForm_Tarvolinex::Menu_ShowTerminalClick() {
    terminalWindow_->show();
    menuHideTerminal_->setEnabled(true);
    mdiArea_->setActiveSubWindow(terminalWindow_);
    terminalWindow_->raise();
}

void TForm_Tarvolinex::Menu_HideTerminalClick() {
    terminalWindow_->hide();
    menuHideTerminal_->setEnabled(false);
}

void TForm_Tarvolinex::Menu_ShowEntriesClick() {
    entriesWindow_->show();
    menuHideEntries_->setEnabled(true);
    mdiArea_->setActiveSubWindow(entriesWindow_);
    entriesWindow_->raise();
}

void TForm_Tarvolinex::Menu_HideEntriesClick() {
    entriesWindow_->hide();
    menuHideEntries_->setEnabled(false);
}

void TForm_Tarvolinex::Menu_FindAvailablePortsClick() {
    Session().Ports().Rebuild();
}

void TForm_Tarvolinex::Menu_FindFrequencyConverterClick() {
    Session().Ports().ToggleSearch();
}

void TForm_Tarvolinex::Menu_ExitClick() {
    close();
}

void TForm_Tarvolinex::Menu_AboutClick() {
    aboutBox_->ShowModalCentred();
}

} // namespace tvx
