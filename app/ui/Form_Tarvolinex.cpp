#include "app/ui/Form_Tarvolinex.h"

#include "files/ParamFile.h"
#include "params/ui/Form_ParamOpen.h"

#include "app/core/Session.h"
#include "app/ui/Form_AboutBox.h"
#include "app/ui/Form_Help.h"
#include "app/ui/HelpTopics.h"
#include "app/ui/Form_MessageDialog.h"
#include "link/PortThread.h"
#include "link/qt/QtMainThreadGate.h"
#include "base/AppPaths.h"
#include "files/ParamFile.h"
#include "params/ui/Form_ParamOpen.h"
#include "files/ui/Form_ParamSave.h"
#include "model/ui/Form_Entries.h"
#include "line/LineBusy.h"
#include "line/ui/Form_ParamDlRo.h"
#include "line/ui/Form_Readout.h"
#include "logs/LogFile.h"
#include "params/ui/Form_ParamMemory.h"
#include "params/ui/Form_ParamModify.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "reports/ui/Form_ParamExport.h"
#include "reports/ui/Form_ParamPrint.h"
#include "params/ui/MenuGrid.h"
#include "terminal/TerminalMemoryFile.h"
#include "terminal/ui/Form_Terminal.h"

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
#include <filesystem>
#include <limits>

namespace tvx {

namespace {

std::int16_t ToField(int value) {
    return static_cast<std::int16_t>(
        std::clamp(value, int(std::numeric_limits<std::int16_t>::min()), int(std::numeric_limits<std::int16_t>::max())));
}

} // namespace

TForm_Tarvolinex::TForm_Tarvolinex(std::string settingsPath, QWidget* parent)
    : QMainWindow(parent), settingsPath_(std::move(settingsPath)) {
    setObjectName("Form_Tarvolinex");
    setWindowTitle("Tarvolinex V9.1");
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
    FormCreate();
    CreateWindows();
}

TForm_Tarvolinex::~TForm_Tarvolinex() {
    timer_->stop();
    // The windows that draw the session's state go before the session; the session's
    // port thread stops before anything it reports to goes away.
    session_->SetEventSink(nullptr);
    session_->SetReadoutHost(nullptr);
    session_->SetReadoutView(nullptr);
    session_->SetTransferHost(nullptr);
    session_->SetTransferView(nullptr);
    session_->Journal().SetView(nullptr);
    delete paramMemoryWindow_;
    delete terminalWindow_;
    memoryFile_.reset();
    delete parametersWindow_;
    delete entriesWindow_;
    delete readoutWindow_;
    delete transferWindow_;
    transferWindow_ = nullptr;
    terminalWindow_ = nullptr;
    parametersWindow_ = nullptr;
    entriesWindow_ = nullptr;
    readoutWindow_ = nullptr;
    session_.reset();
}

TPortThread& TForm_Tarvolinex::PortThread() { return session_->Port(); }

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
    menuShowParamMemory_ = AddItem(params, "Menu_ShowParamMemory", "Memóriában tárolt paraméterek mutatása", false);
    menuHideParamMemory_ = AddItem(params, "Menu_HideParamMemory", "Memóriában tárolt paraméterek elrejtése", false);
    connect(menuShowParamMemory_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_ShowParamMemoryClick);
    connect(menuHideParamMemory_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_HideParamMemoryClick);
    params->addSeparator();
    menuOpenParameterFile_ = AddItem(params, "Menu_OpenParameterFile", "Paraméter fájl megnyitása...");
    connect(menuOpenParameterFile_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_OpenParameterFileClick);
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

    QMenu* settings = menuBar()->addMenu("Beállítások");
    settings->setObjectName("Menu_Settings");
    portMenu_ = settings->addMenu("Port kezelés");
    portMenu_->setObjectName("Menu_PortHandling");
    menuFindAvailablePorts_ = AddItem(portMenu_, "Menu_FindAvailablePorts", "Elérhető portok keresése");
    menuFindFrequencyConverter_ = AddItem(portMenu_, "Menu_FindFrequencyConverter", "Frekvenciaváltó keresése");
    menuFindFrequencyConverter_->setCheckable(true);
    connect(menuFindAvailablePorts_, &QAction::triggered, this, &TForm_Tarvolinex::Menu_FindAvailablePortsClick);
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

void TForm_Tarvolinex::Menu_OpenHelpClick() { ShowHelp(QString::fromUtf8(kHelpContentsPage)); }

TForm_Help* TForm_Tarvolinex::HelpWindow() const { return helpWindow_; }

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
    firstStart_ = !std::filesystem::exists(settingsPath_);
    settings_ = LoadSettings(settingsPath_);
    gate_ = std::make_unique<TQtMainThreadGate>();
    // Link preset 0, the receive callback, the identify request and the start
    // holdoff are set up by the session.
    session_ = std::make_unique<TSession>(*messageDialog_, *gate_, *this, AppPaths().DataFolder(),
                                          TPortMenu::TListPorts{}, [] { QApplication::processEvents(); });
    session_->SetEventSink(this);
    session_->SetReadoutHost(this);
    session_->SetTransferHost(this);
    // Beside the settings file: the program's folder, or the per-user folder when
    // that cannot be written. A damaged file is ignored without a word.
    memoryFile_ = std::make_unique<TTerminalMemoryFile>(
        session_->Terminal(), *messageDialog_, std::filesystem::path(settingsPath_).parent_path() / kDefaultMemoryFileName);
    memoryFile_->LoadMemoryFile({});
    const char* panels[] = {"", "Nincs kapcsolat", "Frekvenciaváltó: -", "-", "-"};
    for (int i = 0; i < 5; ++i) SetPanel(i, panels[i]);
    auto& ports = session_->Ports();
    ports.SetChangeHandler([this](TPortMenuChange change) {
        switch (change) {
        case TPortMenuChange::Items: RebuildPortItems(); break;
        case TPortMenuChange::Check: CheckPortItem(); break;
        case TPortMenuChange::Search:
            menuFindFrequencyConverter_->setChecked(session_->Ports().SearchEnabled());
            settings_.Tarvolinex.FindFreq = session_->Ports().SearchEnabled();
            break;
        }
    });
    ports.Rebuild();
    RebuildPortItems();
    ApplySettings();
    ports.SetSearchEnabled(settings_.Tarvolinex.FindFreq);
    menuFindFrequencyConverter_->setChecked(settings_.Tarvolinex.FindFreq);
    // A newcomer sees a live (emulated) converter at once.
    rememberedPort_ = firstStart_ ? std::string("SIM") : settings_.Tarvolinex.Port;
    if (!rememberedPort_.empty()) {
        // Chosen now, opened in a moment: a close before the open keeps it for next time.
        ports.SetCurrentPortName(rememberedPort_);
        QTimer::singleShot(0, this, &TForm_Tarvolinex::ReopenRememberedPort);
    }
    timer_->start();
}

void TForm_Tarvolinex::CreateWindows() {
    terminalWindow_ = new TForm_Terminal(session_->Terminal(), settings_.Terminal, mdiArea_);
    menuTerminalSizeBig_->setChecked(terminalWindow_->IsBig());
    menuTerminalSizeSmall_->setChecked(!terminalWindow_->IsBig());
    menuHideTerminal_->setEnabled(terminalWindow_->ShownSetting());
    connect(menuTerminalSizeBig_, &QAction::triggered, terminalWindow_, &TForm_Terminal::BigSizeClick);
    connect(menuTerminalSizeSmall_, &QAction::triggered, terminalWindow_, &TForm_Terminal::SmallSizeClick);
    connect(menuMemoryClear_, &QAction::triggered, terminalWindow_, &TForm_Terminal::MemoryClearClick);
    terminalWindow_->SetMemoryFile(memoryFile_.get());
    // The file dialogs start in the folder last used for their kind of file.
    terminalWindow_->SetFolders(&settings_.Folders);
    connect(menuMemoryLoad_, &QAction::triggered, terminalWindow_, &TForm_Terminal::MemoryLoadClick);
    connect(menuMemorySave_, &QAction::triggered, terminalWindow_, &TForm_Terminal::MemorySaveClick);
    menuMemorySave_->setEnabled(terminalWindow_->MemorySaveEnabled());
    connect(terminalWindow_, &TForm_Terminal::MemorySaveEnabledChanged, menuMemorySave_, &QAction::setEnabled);
    connect(terminalWindow_, &TForm_Terminal::SizeChosen, this, [this](bool big) {
        menuTerminalSizeBig_->setChecked(big);
        menuTerminalSizeSmall_->setChecked(!big);
    });
    connect(terminalWindow_, &TForm_Terminal::ClosedByUser, this, [this] { menuHideTerminal_->setEnabled(false); });

    readoutWindow_ = new TForm_Readout(this);
    session_->SetReadoutView(readoutWindow_);
    transferWindow_ = new TForm_ParamDlRo(this);
    transferWindow_->SetTransfer(&session_->Transfer());
    session_->SetTransferView(transferWindow_);
    paramSave_ = new TForm_ParamSave(*messageDialog_, this);
    paramSave_->SetFolders(&settings_.Folders);
    paramExport_ = new TForm_ParamExport(*messageDialog_, this);
    paramExport_->ApplySettings(settings_.Export);
    paramExport_->SetFolders(&settings_.Folders);
    paramPrint_ = new TForm_ParamPrint(*messageDialog_, this);
    paramPrint_->ApplySettings(settings_.Print);
    paramPrint_->SetFolders(&settings_.Folders);
    paramSelect_ = new TForm_ParamSelect(*messageDialog_, this);
    paramModify_ = new TForm_ParamModify(session_->Converter(), *messageDialog_, this);
    parametersWindow_ = new TForm_Parameters(session_->Converter(), *paramSelect_, *paramModify_, this, mdiArea_);
    parametersWindow_->ApplySettings(settings_.Parameters);
    menuHideParameters_->setEnabled(settings_.Parameters.Visible);
    connect(parametersWindow_, &TForm_Parameters::Hidden, this, [this] { menuHideParameters_->setEnabled(false); });

    entriesWindow_ = new TForm_Entries(mdiArea_);
    entriesWindow_->ApplySettings(settings_.Entries);
    menuHideEntries_->setEnabled(settings_.Entries.Visible);
    connect(entriesWindow_, &TForm_Entries::Hidden, this, [this] { menuHideEntries_->setEnabled(false); });
    auto& journal = session_->Journal();
    journal.SetView(entriesWindow_);
    WriteJournalStartLines(journal, PortThread().IsOpen(), PortThread().PortName());

    // From here on port events go to the journal.
    session_->Ports().SetJournal(&journal);
    session_->Ports().MarkStartupFinished();
}

void TForm_Tarvolinex::ReopenRememberedPort() {
    if (closing_) return;
    session_->OpenPort(rememberedPort_);
}

void TForm_Tarvolinex::RebuildPortItems() {
    const auto actions = portMenu_->actions();
    for (int i = 3; i < actions.size(); ++i) {
        portGroup_->removeAction(actions[i]);
        portMenu_->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    const auto& items = session_->Ports().Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].IsSeparator()) {
            portMenu_->addSeparator();
            continue;
        }
        QAction* action = portMenu_->addAction(QString::fromStdString(items[i].name));
        action->setObjectName(QString("Menu_Port_%1").arg(QString::fromStdString(items[i].name)));
        action->setCheckable(true);
        portGroup_->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { session_->Ports().ChoosePort(i); });
    }
    CheckPortItem();
}

void TForm_Tarvolinex::CheckPortItem() {
    const auto checked = session_->Ports().CheckedIndex();
    const auto actions = portMenu_->actions();
    for (int i = 3; i < actions.size(); ++i) {
        const bool on = checked && static_cast<int>(*checked) == i - 3;
        if (actions[i]->isCheckable()) actions[i]->setChecked(on);
    }
}

QSize TForm_Tarvolinex::ClientSize() const {
    return {width(), height() - menuBar()->sizeHint().height() - statusBar()->sizeHint().height()};
}

void TForm_Tarvolinex::SetClientSize(int width, int height) {
    resize(width, height + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

void TForm_Tarvolinex::ApplySettings() {
    const auto& main = settings_.Tarvolinex;
    if (main.Size) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        SetClientSize(main.Width, main.Height);
        move(main.Left, main.Top);
    }
}

void TForm_Tarvolinex::RefreshSettings() {
    auto& main = settings_.Tarvolinex;
    main.Size = isMaximized();
    // A maximized window keeps the normal geometry read at start.
    if (!main.Size) {
        const QSize client = ClientSize();
        main.Width = ToField(client.width());
        main.Height = ToField(client.height());
        main.Left = ToField(x());
        main.Top = ToField(y());
    }
    main.FindFreq = session_->Ports().SearchEnabled();
    if (terminalWindow_) {
        terminalWindow_->StoreSettings(settings_.Terminal);
        settings_.Terminal.Visible = menuHideTerminal_->isEnabled();
    }
    if (parametersWindow_) {
        settings_.Parameters = parametersWindow_->CurrentSettings();
        settings_.Parameters.Visible = menuHideParameters_->isEnabled();
    }
    if (paramExport_) settings_.Export = paramExport_->CurrentSettings();
    if (paramPrint_) settings_.Print = paramPrint_->CurrentSettings();
    if (entriesWindow_) {
        const bool wasShown = menuHideEntries_->isEnabled();
        settings_.Entries = entriesWindow_->CurrentSettings();
        settings_.Entries.Visible = wasShown;
    }
}

void TForm_Tarvolinex::FormClose() {
    timer_->stop();
    RefreshSettings();
    SaveSettings(settingsPath_, settings_, session_->Ports().CurrentPortName(), *messageDialog_);
    memoryFile_->SaveMemoryFile({});
    if (PortThread().IsOpen()) PortThread().Close();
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

void TForm_Tarvolinex::TimerOnTimer() { session_->Engine().OnTimerTick(); }

void TForm_Tarvolinex::FocusTerminal() {
    if (terminalWindow_ && terminalWindow_->isVisible()) {
        mdiArea_->setActiveSubWindow(terminalWindow_);
        terminalWindow_->setFocus();
    }
}

void TForm_Tarvolinex::ParameterChangedInConverter(std::uint16_t) {
    if (parametersWindow_) parametersWindow_->Grid()->viewport()->update();
}

bool TForm_Tarvolinex::CommandEnabled(TMainCommand command) const {
    switch (command) {
    case TMainCommand::SaveParamFile: return session_->Converter().MenuCount > 0;
    case TMainCommand::OpenParamFile: return menuOpenParameterFile_->isEnabled();
    case TMainCommand::ShowEventLog: return menuShowEventLog_->isEnabled();
    case TMainCommand::ShowErrorLog: return menuShowErrorLog_->isEnabled();
    }
    return false;
}

void TForm_Tarvolinex::RunCommand(TMainCommand command) {
    if (!CommandEnabled(command)) return;
    switch (command) {
    case TMainCommand::SaveParamFile: paramSave_->StartSave(session_->Converter()); break;
    case TMainCommand::OpenParamFile: menuOpenParameterFile_->trigger(); break;
    case TMainCommand::ShowEventLog: menuShowEventLog_->trigger(); break;
    case TMainCommand::ShowErrorLog: menuShowErrorLog_->trigger(); break;
    }
}

void TForm_Tarvolinex::SetSendHoldoff(int frames) {
    session_->Engine().SetSendHoldoff(static_cast<std::uint16_t>(std::max(frames, 0)));
}

void TForm_Tarvolinex::StartTransfer(TSelectionCode selection, bool download, std::uint16_t menuIndex) {
    // Nothing to transfer opens no window; otherwise it runs until the transfer closes it.
    const TTransferStart start = session_->Transfer().StartTransfer(selection, download, menuIndex);
    if (start.Kind == TTransferStart::TKind::LineBusy) ShowLineBusy(*messageDialog_);
    if (start.Kind == TTransferStart::TKind::NotIdentified) ShowNotIdentified(*messageDialog_);
    if (!start) return;
    SetMenuBarEnabled(false);
    transferWindow_->RunModal();
    SetMenuBarEnabled(true);
}

void TForm_Tarvolinex::ShowExport(TFrequencyConverter& model) {
    paramExport_->SetExportedModel(model);
    paramExport_->RunModal();
    // The dialog keeps no pointer to a set that may go away.
    paramExport_->SetExportedModel(emptyModel_);
}

void TForm_Tarvolinex::ShowPrint(TFrequencyConverter& model) {
    paramPrint_->SetPrintedModel(model);
    paramPrint_->exec();
    paramPrint_->SetPrintedModel(emptyModel_);
}

void TForm_Tarvolinex::ExportLog(const TLogExport& log) { paramExport_->ExportLog(log); }

void TForm_Tarvolinex::SetMenuBarEnabled(bool enabled) {
    menuBar()->setEnabled(enabled);
    for (TForm_ParamOpen* window : ParamFileWindows()) window->FollowMenuBar();
}

void TForm_Tarvolinex::BuildRows(int startRow) { parametersWindow_->BuildRows(startRow); }

void TForm_Tarvolinex::LineBusyChanged(bool busy) {
    if (!parametersWindow_) return; // the session's jobs may end while the windows are made or gone
    parametersWindow_->SetLineBusy(busy);
    if (paramMemoryWindow_) paramMemoryWindow_->SetLineBusy(busy);
    for (TForm_Log* window : {eventLogWindow_.data(), errorLogWindow_.data()})
        if (window) window->SetLineBusy(busy);
    for (TForm_ParamOpen* window : ParamFileWindows()) window->SetLineBusy(busy);
}

void TForm_Tarvolinex::SetPollTimerRunning(bool running) {
    if (running && !closing_) timer_->start();
    else timer_->stop();
}

void TForm_Tarvolinex::ProcessPendingMessages() { QApplication::processEvents(); }

void TForm_Tarvolinex::Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void TForm_Tarvolinex::TablesFinished(const TWords& ram, bool readoutDue) {
    parametersWindow_->TablesRebuilt();
    parametersWindow_->EnableCommands(true);
    if (readoutDue) parametersWindow_->MarkConverterChanges(ram);
    parametersWindow_->BuildRows(0);
    parametersWindow_->Grid()->setEnabled(true);
    // Without a due re-read the model was built anew: the memories read before are another's.
    if (paramMemoryWindow_ && !readoutDue) paramMemoryWindow_->TablesRebuilt();
}

void TForm_Tarvolinex::TablesFailed() {
    parametersWindow_->TablesRebuilt();
    // No parameter tree could be built: nothing in the window may be acted on.
    parametersWindow_->EnableCommands(false);
    parametersWindow_->Grid()->setEnabled(false);
}

void TForm_Tarvolinex::EnableLogAndMemoryItems() {
    menuShowEventLog_->setEnabled(true);
    menuShowErrorLog_->setEnabled(true);
    menuShowParamMemory_->setEnabled(true);
}

void TForm_Tarvolinex::LogFinished(TReadoutMode mode, const TWords& words) {
    // A window closed while its log was being read takes nothing.
    if (TForm_Log* window = LogWindow(static_cast<int>(mode))) window->TakeReadout(words);
}

void TForm_Tarvolinex::MemoriesFinished(const TWords& words) {
    if (paramMemoryWindow_) paramMemoryWindow_->MemoryReadFinished(words);
}

void TForm_Tarvolinex::ReadoutClosed(TReadoutMode mode) {
    if (mode == TReadoutMode::Tables) FocusTerminal();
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
    std::vector<TForm_Log*> windows;
    for (const auto& window : logFileWindows_)
        if (window) windows.push_back(window.data());
    return windows;
}

bool TForm_Tarvolinex::LineBusy() const { return session_->Engine().BusyMode() != TBusyMode::Dispatcher; }

bool TForm_Tarvolinex::StartLogReadout(TLogKind kind) {
    return session_->Readout().StartReadout(kind == TLogKind::Events ? TReadoutMode::EventLog : TReadoutMode::ErrorLog);
}

void TForm_Tarvolinex::OpenLogFileCommand() { Menu_OpenLogFileClick(); }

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
    auto* window = new TForm_Log(tag, session_->Converter(), logStore_, *messageDialog_, *this, mdiArea_);
    window->SetSaveNameSource([this] { return AskLogFileName(true); });
    window->SetFolders(&settings_.Folders);
    slot = window;
    (tag == TForm_Log::kEventTag ? menuHideEventLog_ : menuHideErrorLog_)->setEnabled(true);
    window->show();
    mdiArea_->setActiveSubWindow(window);
    window->ReadLog();
}

void TForm_Tarvolinex::Menu_ShowEventLogClick() { ShowLogWindow(TForm_Log::kEventTag); }
void TForm_Tarvolinex::Menu_ShowErrorLogClick() { ShowLogWindow(TForm_Log::kErrorTag); }

void TForm_Tarvolinex::Menu_HideEventLogClick() {
    if (eventLogWindow_) eventLogWindow_->close();
}

void TForm_Tarvolinex::Menu_HideErrorLogClick() {
    if (errorLogWindow_) errorLogWindow_->close();
}

std::optional<QString> TForm_Tarvolinex::AskLogFileName(bool save) {
    std::optional<QString> chosen;
    if (logFileName_) {
        chosen = logFileName_(save);
    } else {
        QFileDialog dialog(this);
        ConfigureLogFileDialog(dialog, save);
        if (const auto folder = settings_.Folders.StartFolder(folderkind::Log); !folder.empty())
            dialog.setDirectory(QString::fromStdString(folder));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        chosen = dialog.selectedFiles().front();
    }
    if (chosen) settings_.Folders.Remember(folderkind::Log, chosen->toStdString());
    return chosen;
}

void TForm_Tarvolinex::Menu_OpenLogFileClick() {
    const auto chosen = AskLogFileName(false);
    if (!chosen || !QFileInfo::exists(*chosen)) return;
    const std::string path = chosen->toStdString();
    for (TForm_Log* window : LogFileWindows()) {
        if (window->Hint() != path) continue;
        mdiArea_->setActiveSubWindow(window);
        window->raise();
        return;
    }
    auto* window = new TForm_Log(TForm_Log::kFileTag, session_->Converter(), logStore_, *messageDialog_, *this, mdiArea_);
    if (!window->OpenLog(path)) {
        // The failure has been shown; a window that could not load its file never appears.
        mdiArea_->removeSubWindow(window);
        delete window;
        return;
    }
    logFileWindows_.emplace_back(window);
    QAction* item = logsMenu_->addAction(QString::fromStdString(LogFileNameOf(path)));
    item->setToolTip(*chosen);
    item->setStatusTip(*chosen);
    item->setData(*chosen);
    connect(item, &QAction::triggered, this, [this, hint = *chosen] { Menu_SwitchLogClick(hint); });
    window->show();
    mdiArea_->setActiveSubWindow(window);
}

void TForm_Tarvolinex::Menu_SwitchLogClick(const QString& hint) {
    for (TForm_Log* window : LogFileWindows()) {
        if (QString::fromStdString(window->Hint()) != hint) continue;
        window->showNormal();
        mdiArea_->setActiveSubWindow(window);
        window->raise();
        return;
    }
}

void TForm_Tarvolinex::LogWindowClosing(TForm_Log& window) {
    // Closed while its log is being read: the readout stops and gives the line back.
    const bool converterLog = &window == eventLogWindow_.data() || &window == errorLogWindow_.data();
    const TReadoutMode mode = &window == eventLogWindow_.data() ? TReadoutMode::EventLog : TReadoutMode::ErrorLog;
    if (converterLog && session_->Readout().Running() && session_->Readout().ReadoutMode == mode)
        session_->Readout().Stop();
    if (&window == eventLogWindow_.data()) {
        eventLogWindow_.clear();
        menuHideEventLog_->setEnabled(false);
    } else if (&window == errorLogWindow_.data()) {
        errorLogWindow_.clear();
        menuHideErrorLog_->setEnabled(false);
    } else if (!window.Hint().empty()) {
        const QString hint = QString::fromStdString(window.Hint());
        for (QAction* item : logsMenu_->actions()) {
            if (item->data().toString() != hint) continue;
            logsMenu_->removeAction(item);
            item->deleteLater();
            break;
        }
        std::erase_if(logFileWindows_, [&](const QPointer<TForm_Log>& w) { return !w || w.data() == &window; });
    }
}

// ---------------------------------------------------------------- parameter files

std::vector<TForm_ParamOpen*> TForm_Tarvolinex::ParamFileWindows() const {
    std::vector<TForm_ParamOpen*> windows;
    for (const auto& window : paramFileWindows_)
        if (window) windows.push_back(window.data());
    return windows;
}

std::optional<QString> TForm_Tarvolinex::AskParamFileName() {
    std::optional<QString> chosen;
    if (paramFileName_) {
        chosen = paramFileName_();
    } else {
        QFileDialog dialog(this);
        ConfigureParamOpenDialog(dialog);
        if (const auto folder = settings_.Folders.StartFolder(folderkind::Param); !folder.empty())
            dialog.setDirectory(QString::fromStdString(folder));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        chosen = dialog.selectedFiles().front();
    }
    if (chosen) settings_.Folders.Remember(folderkind::Param, chosen->toStdString());
    return chosen;
}

void TForm_Tarvolinex::Menu_OpenParameterFileClick() {
    const auto chosen = AskParamFileName();
    if (!chosen || !QFileInfo::exists(*chosen)) return;
    const std::string path = chosen->toStdString();
    for (TForm_ParamOpen* window : ParamFileWindows()) {
        if (window->Hint() != path) continue;
        window->showNormal();
        mdiArea_->setActiveSubWindow(window);
        window->raise();
        return;
    }
    auto* window = new TForm_ParamOpen(session_->Converter(), *messageDialog_, *paramSelect_, *parametersWindow_, mdiArea_);
    if (!window->Create(path)) {
        // The failure has been shown; a window that could not read its file never appears.
        mdiArea_->removeSubWindow(window);
        delete window;
        return;
    }
    window->SetMenuBar(menuBar());
    window->SetLineBusy(LineBusy());
    window->SetCommands(this);
    paramFileWindows_.emplace_back(window);
    QAction* item = paramsMenu_->addAction(QString::fromStdString(FileNameOf(path)));
    item->setToolTip(*chosen);
    item->setStatusTip(*chosen);
    item->setData(*chosen);
    connect(item, &QAction::triggered, this, [this, hint = *chosen] { Menu_SwitchParameterClick(hint); });
    connect(window, &TForm_ParamOpen::Closed, this,
            [this, window](const QString& closedPath) { ParamFileWindowClosing(window, closedPath); });
    window->show();
    // The area's own placement may put a new window below what the frame shows
    // (the area has no scroll bars): moved up and left until it is all in view.
    const QSize area = mdiArea_->viewport()->size();
    const QRect placed = window->geometry();
    window->move(std::clamp(placed.x(), 0, std::max(0, area.width() - placed.width())),
                 std::clamp(placed.y(), 0, std::max(0, area.height() - placed.height())));
    mdiArea_->setActiveSubWindow(window);
}

void TForm_Tarvolinex::Menu_SwitchParameterClick(const QString& hint) {
    for (TForm_ParamOpen* window : ParamFileWindows()) {
        if (QString::fromStdString(window->Hint()) != hint) continue;
        window->showNormal();
        mdiArea_->setActiveSubWindow(window);
        window->raise();
        return;
    }
}

void TForm_Tarvolinex::ParamFileWindowClosing(TForm_ParamOpen* window, const QString& path) {
    // Only the file entries carry a path; the fixed items before them have none.
    for (QAction* item : paramsMenu_->actions()) {
        if (item->data().toString() != path) continue;
        paramsMenu_->removeAction(item);
        item->deleteLater();
    }
    std::erase_if(paramFileWindows_, [&](const QPointer<TForm_ParamOpen>& w) { return !w || w.data() == window; });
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

TForm_ParamMemory* TForm_Tarvolinex::ParamMemoryWindow() const { return paramMemoryWindow_; }

void TForm_Tarvolinex::Menu_ShowParamMemoryClick() {
    if (RefuseWhileBusy(session_->Engine(), *messageDialog_)) return;
    if (!paramMemoryWindow_) {
        paramMemoryWindow_ = new TForm_ParamMemory(session_->Converter(), session_->Readout(), session_->Engine(),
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

void TForm_Tarvolinex::Menu_FindAvailablePortsClick() { session_->Ports().Rebuild(); }

void TForm_Tarvolinex::Menu_FindFrequencyConverterClick() { session_->Ports().ToggleSearch(); }

void TForm_Tarvolinex::Menu_ExitClick() { close(); }

void TForm_Tarvolinex::Menu_AboutClick() { aboutBox_->ShowModalCentred(); }

} // namespace tvx
