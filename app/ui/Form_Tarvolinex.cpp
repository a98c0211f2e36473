/*
 * Builds and runs the program's main frame window. The constructor works in a fixed order: the MDI
 * area, the menus, the status bar and the message dialog come first, then the desktop session over
 * the settings path, then the poll timer, the document windows and the command handler, which all
 * reach the session through it. The destructor undoes this in reverse: it stops polling, detaches
 * the session's views, deletes the child windows and only then drops the session. Menu items
 * mostly forward to TWindowCommands, TDocumentWindows or the session's port menu. closeEvent saves
 * the settings once, guarded by closing_.
 */
#include "app/ui/Form_Tarvolinex.h"

#include "app/core/DesktopSession.h"
#include "app/ui/Form_AboutBox.h"
#include "app/ui/Form_Help.h"
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/FrameSettings.h"
#include "app/ui/HelpTopics.h"
#include "app/ui/PollTimer.h"
#include "app/ui/SessionViews.h"
#include "app/ui/WindowCommands.h"
#include "base/AppPaths.h"
#include "base/Version.h"
#include "files/ui/Form_ParamSave.h"
#include "line/ui/Form_ParamDlRo.h"
#include "line/ui/Form_Readout.h"
#include "link/PortThread.h"
#include "link/qt/QtMainThreadGate.h"
#include "model/ui/Form_Entries.h"
#include "params/ui/Form_ParamModify.h"
#include "params/ui/Form_ParamOpen.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "reports/ui/Form_ParamExport.h"
#include "reports/ui/Form_ParamPrint.h"
#include "session/Session.h"
#include "terminal/ui/Form_Terminal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace tvx {

// Every step below reads what an earlier one made, so the order is fixed: Session() and Settings()
// dereference desktop_, which exists only from the TDesktopSession line on.
TForm_Tarvolinex::TForm_Tarvolinex(std::string settingsPath, QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form_Tarvolinex");
    setWindowTitle("Tarvolinex V" TVX_VERSION);
    windows_.area = new QMdiArea(this);
    windows_.area->setObjectName("MdiArea");
    setCentralWidget(windows_.area);
    menus_ = BuildMainMenus(*menuBar(), *this);
    CreateStatusBar();
    // The message dialog must exist before desktop_, which is handed a reference to it; the other
    // dialogs made in CreateWindows share the same instance.
    windows_.messages = new TForm_MessageDialog(this);
    aboutBox_ = new TForm_AboutBox(this);
    // F1 anywhere in the program, modal dialogs included, opens that window's page.
    qApp->installEventFilter(new THelpKeyFilter([this](const QString& page) { ShowHelp(page); }, this));
    // Made before desktop_, which takes a reference to it; being declared before desktop_, it is
    // also destroyed after it.
    gate_ = std::make_unique<TQtMainThreadGate>();
    // Link preset 0, the receive callback, the identify request and the start
    // holdoff are set up by the session; the settings and the memory file are read.
    desktop_ = std::make_unique<TDesktopSession>(std::move(settingsPath), *windows_.messages, *gate_, *this,
                                                 AppPaths().DataFolder(), TPortMenu::TListPorts{},
                                                 [] { QApplication::processEvents(); });
    // The timer paces the session's engine; the destructor clears this pacing before the session
    // goes.
    poll_ = new TPollTimer(Session().Engine(), this);
    Session().SetPacing(poll_);
    // Uses the params and logs menus, so BuildMainMenus must already have run.
    documents_ = new TDocumentWindows(Session(), windows_, desktop_->LogStore(), Settings().Folders, *menus_.params,
                                      *menus_.logs, this);
    // The command handler takes documents_, so it comes after it and is then handed back to
    // documents_ to close the loop.
    commands_ = new TWindowCommands(*desktop_, windows_, menus_, *documents_, *menuBar(), this);
    documents_->SetCommands(commands_, commands_);
    portItems_ = new TPortItems(*menus_.port, Session().Ports(), this);
    // The menus are wired before Start and CreateWindows, which set check states and connect
    // further items; views_ comes last because it needs the windows CreateWindows makes.
    WireMenus();
    Start();
    CreateWindows();
    views_ = std::make_unique<TSessionViews>(Session(), windows_, menus_, *documents_);
}

TForm_Tarvolinex::~TForm_Tarvolinex() {
    // Stopped first, so that no tick reaches the session while its views are being taken apart.
    poll_->Stop();
    // The windows that draw the session's state go before the session; the session's
    // port thread stops before anything it reports to goes away.
    views_.reset();
    // Each view the session was given is cleared before the windows behind it are deleted.
    TSession& session = Session();
    session.SetPacing(nullptr);
    session.SetReadoutView(nullptr);
    session.SetTransferView(nullptr);
    session.Journal().SetView(nullptr);
    // Deleting null is a no-op, so the windows that open only on demand (trend, history, memory)
    // may be missing here.
    delete windows_.trend;
    delete windows_.history;
    delete windows_.memory;
    delete windows_.terminal;
    delete windows_.parameters;
    delete windows_.entries;
    delete windows_.readout;
    delete windows_.transfer;
    // Reset so that no member keeps pointing at a deleted window.
    windows_ = TChildWindows{};
    delete documents_;
    delete commands_;
    // Released explicitly, after the windows and handlers that refer to it and before gate_, which
    // member destruction removes later.
    desktop_.reset();
}

// Valid only while desktop_ exists, that is, from the constructor's TDesktopSession line until the
// end of the destructor.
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

void TForm_Tarvolinex::WireMenus() {
    // Connects a menu action's triggered signal to a parameterless slot of this window.
    const auto on = [this](QAction* item, void (TForm_Tarvolinex::*slot)()) {
        connect(item, &QAction::triggered, this, slot);
    };
    on(menus_.newParam, &TForm_Tarvolinex::Menu_NewParameterFileClick);
    on(menus_.openParam, &TForm_Tarvolinex::Menu_OpenParameterFileClick);
    on(menus_.openLog, &TForm_Tarvolinex::Menu_OpenLogFileClick);
    on(menus_.exit, &TForm_Tarvolinex::Menu_ExitClick);
    on(menus_.showTerminal, &TForm_Tarvolinex::Menu_ShowTerminalClick);
    on(menus_.hideTerminal, &TForm_Tarvolinex::Menu_HideTerminalClick);
    on(menus_.showParameters, &TForm_Tarvolinex::Menu_ShowParametersClick);
    on(menus_.hideParameters, &TForm_Tarvolinex::Menu_HideParametersClick);
    on(menus_.showParamMemory, &TForm_Tarvolinex::Menu_ShowParamMemoryClick);
    on(menus_.hideParamMemory, &TForm_Tarvolinex::Menu_HideParamMemoryClick);
    // A second menu entry that runs the same handler as openParam; likewise openLogFile and
    // openLog.
    on(menus_.openParameterFile, &TForm_Tarvolinex::Menu_OpenParameterFileClick);
    on(menus_.showEventLog, &TForm_Tarvolinex::Menu_ShowEventLogClick);
    on(menus_.hideEventLog, &TForm_Tarvolinex::Menu_HideEventLogClick);
    on(menus_.showErrorLog, &TForm_Tarvolinex::Menu_ShowErrorLogClick);
    on(menus_.hideErrorLog, &TForm_Tarvolinex::Menu_HideErrorLogClick);
    on(menus_.openLogFile, &TForm_Tarvolinex::Menu_OpenLogFileClick);
    on(menus_.showEntries, &TForm_Tarvolinex::Menu_ShowEntriesClick);
    on(menus_.hideEntries, &TForm_Tarvolinex::Menu_HideEntriesClick);
    on(menus_.showTrend, &TForm_Tarvolinex::Menu_ShowTrendClick);
    on(menus_.hideTrend, &TForm_Tarvolinex::Menu_HideTrendClick);
    on(menus_.showHistory, &TForm_Tarvolinex::Menu_ShowHistoryClick);
    on(menus_.hideHistory, &TForm_Tarvolinex::Menu_HideHistoryClick);
    on(menus_.findPorts, &TForm_Tarvolinex::Menu_FindAvailablePortsClick);
    on(menus_.findConverter, &TForm_Tarvolinex::Menu_FindFrequencyConverterClick);
    on(menus_.otherPort, &TForm_Tarvolinex::Menu_OtherPortClick);
    on(menus_.helpTopics, &TForm_Tarvolinex::Menu_OpenHelpClick);
    on(menus_.about, &TForm_Tarvolinex::Menu_AboutClick);
}

void TForm_Tarvolinex::CreateStatusBar() {
    // Panels 0 to 4 are centred; panel 5 keeps the default alignment.
    static constexpr int kWidths[kStatusPanels] = {50, 120, 180, 80, 80, 50};
    for (std::size_t i = 0; i < statusPanels_.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        // The panel widths are minimums: the desktop's font is wider than the one
        // they were measured in, and a cut converter type helps nobody.
        panel->setMinimumWidth(kWidths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i < 5) panel->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(panel);
        statusPanels_[i] = panel;
    }
}

void TForm_Tarvolinex::SetPanel(int panel, const std::string& text) {
    // An out-of-range index is ignored; PanelText returns an empty string for it.
    if (panel < 0 || panel >= kStatusPanels) return;
    statusPanels_[static_cast<std::size_t>(panel)]->setText(QString::fromStdString(text));
}

std::string TForm_Tarvolinex::PanelText(int panel) const {
    if (panel < 0 || panel >= kStatusPanels) return {};
    return statusPanels_[static_cast<std::size_t>(panel)]->text().toStdString();
}

void TForm_Tarvolinex::Start() {
    // Start texts for panels 0 to 4; panel 5 stays empty.
    const char* panels[] = {"", "Nincs kapcsolat", "Frekvenciaváltó: -", "-", "-"};
    for (int i = 0; i < 5; ++i) SetPanel(i, panels[i]);
    // The port menu reports what changed: the item list is rebuilt, only the check mark moves, or
    // the search item's check follows the search state.
    Session().Ports().SetChangeHandler([this](TPortMenuChange change) {
        switch (change) {
        case TPortMenuChange::Items: portItems_->Rebuild(); break;
        case TPortMenuChange::Check: portItems_->Check(); break;
        case TPortMenuChange::Search: menus_.findConverter->setChecked(Session().Ports().SearchEnabled()); break;
        }
    });
    ApplyFrameSettings(*this, Settings().Tarvolinex);
    // Opened once the window is up, so that an open error shows over it.
    if (!desktop_->Start().empty())
        QTimer::singleShot(0, this, [this] {
            // A close requested before the loop reaches this sets closing_ and skips the open.
            if (!closing_) desktop_->OpenStartPort();
        });
    // Rebuilt here unconditionally, in case the change handler above was installed after the ports
    // were listed.
    portItems_->Rebuild();
    menus_.findConverter->setChecked(Session().Ports().SearchEnabled());
    poll_->Start();
}

void TForm_Tarvolinex::CreateWindows() {
    QMdiArea* area = windows_.area;
    TForm_MessageDialog& messages = *windows_.messages;
    // The terminal, parameters and entries windows live in the MDI area; the readout, transfer and
    // file dialogs are parented to the frame.
    auto* terminal = new TForm_Terminal(Session().Terminal(), Settings().Terminal, area);
    windows_.terminal = terminal;
    menus_.terminalBig->setChecked(terminal->IsBig());
    menus_.terminalSmall->setChecked(!terminal->IsBig());
    // The hide item starts enabled only if the settings say the terminal is shown.
    menus_.hideTerminal->setEnabled(terminal->ShownSetting());
    connect(menus_.terminalBig, &QAction::triggered, terminal, &TForm_Terminal::BigSizeClick);
    connect(menus_.terminalSmall, &QAction::triggered, terminal, &TForm_Terminal::SmallSizeClick);
    connect(menus_.memoryClear, &QAction::triggered, terminal, &TForm_Terminal::MemoryClearClick);
    connect(menus_.memoryLoad, &QAction::triggered, terminal, &TForm_Terminal::MemoryLoadClick);
    connect(menus_.memorySave, &QAction::triggered, terminal, &TForm_Terminal::MemorySaveClick);
    terminal->SetMemoryFile(&desktop_->MemoryFile());
    // The file dialogs start in the folder last used for their kind of file.
    terminal->SetFolders(&Settings().Folders);
    menus_.memorySave->setEnabled(terminal->MemorySaveEnabled());
    connect(terminal, &TForm_Terminal::MemorySaveEnabledChanged, menus_.memorySave, &QAction::setEnabled);
    connect(terminal, &TForm_Terminal::SizeChosen, this, [this](bool big) {
        menus_.terminalBig->setChecked(big);
        menus_.terminalSmall->setChecked(!big);
    });
    connect(terminal, &TForm_Terminal::ClosedByUser, menus_.hideTerminal, [this] {
        menus_.hideTerminal->setEnabled(false);
    });

    // The session is told about the readout and transfer windows as soon as they exist; the
    // destructor clears both.
    windows_.readout = new TForm_Readout(this);
    Session().SetReadoutView(windows_.readout);
    windows_.transfer = new TForm_ParamDlRo(this);
    windows_.transfer->SetTransfer(&Session().Transfer());
    Session().SetTransferView(windows_.transfer);
    windows_.save = new TForm_ParamSave(messages, this);
    windows_.save->SetFolders(&Settings().Folders);
    windows_.exportDialog = new TForm_ParamExport(messages, this);
    windows_.exportDialog->ApplySettings(Settings().Export);
    windows_.exportDialog->SetFolders(&Settings().Folders);
    windows_.print = new TForm_ParamPrint(messages, this);
    windows_.print->ApplySettings(Settings().Print);
    windows_.print->SetFolders(&Settings().Folders);
    windows_.select = new TForm_ParamSelect(messages, this);
    windows_.modify = new TForm_ParamModify(Session().Converter(), messages, this);
    // Needs the select and modify dialogs, so those are made first.
    auto* parameters = new TForm_Parameters(Session().Converter(), *windows_.select, *windows_.modify, commands_, area);
    windows_.parameters = parameters;
    parameters->ApplySettings(Settings().Parameters);
    menus_.hideParameters->setEnabled(Settings().Parameters.Visible);
    connect(parameters, &TForm_Parameters::Hidden, this, [this] { menus_.hideParameters->setEnabled(false); });
    // The trend window is opened or brought forward before the series is added.
    connect(parameters, &TForm_Parameters::TrendRequested, this,
            [this](std::uint16_t menuIndex) { ShowTrendWindow().AddSeries(menuIndex); });

    windows_.entries = new TForm_Entries(area);
    windows_.entries->ApplySettings(Settings().Entries);
    menus_.hideEntries->setEnabled(Settings().Entries.Visible);
    connect(windows_.entries, &TForm_Entries::Hidden, this, [this] { menus_.hideEntries->setEnabled(false); });
    // Resizes of the area's viewport reach eventFilter, which calls FollowArea; the call after it
    // sets the first layout.
    windows_.area->viewport()->installEventFilter(this);
    FollowArea();
    auto& journal = Session().Journal();
    journal.SetView(windows_.entries);
    // The view is set first, so that the start lines appear in the entries window.
    WriteJournalStartLines(journal, PortThread().IsOpen(), PortThread().PortName());
    // From here on port events go to the journal.
    Session().Ports().SetJournal(&journal);
    // Marked only after the journal is attached, so that no port event from startup misses it.
    Session().Ports().MarkStartupFinished();
}

bool TForm_Tarvolinex::eventFilter(QObject* watched, QEvent* event) {
    // The event is always passed on to the base class, so the filter never consumes it.
    if (watched == windows_.area->viewport() && event->type() == QEvent::Resize) FollowArea();
    return QMainWindow::eventFilter(watched, event);
}

void TForm_Tarvolinex::FollowArea() {
    TForm_Parameters* parameters = windows_.parameters;
    TForm_Entries* entries = windows_.entries;
    // Returns while either window is missing.
    if (!parameters || !entries) return;
    // Grown by as much as the area is larger than at the main window's default size,
    // so the first start's layout stays as it is drawn.
    const TMainWindowSettings defaults;
    const QSize area = windows_.area->viewport()->size();
    // A viewport 200 pixels wider than the default size gives extraWidth 200; a smaller viewport
    // gives negative values.
    const int extraWidth = area.width() - defaults.Width;
    const int extraHeight = area.height() - defaults.Height;
    parameters->FollowArea(extraHeight);
    // The entries window widens into free room only: up to the parameters window
    // where that stands beside it, with the gap they are drawn with.
    const TParametersSettings drawnParameters;
    const TEntriesSettings drawnEntries;
    // The room between the two windows in the drawn layout: parameters' left edge minus the
    // entries' left edge, its frame and its drawn (at least minimum) width.
    const int gap = drawnParameters.Left - drawnEntries.Left - (entries->width() - entries->widget()->width()) -
                    std::max<int>(drawnEntries.Width, TForm_Entries::kMinWidth);
    // A negative gap, where the drawn windows overlap, counts as no margin.
    const int margin = std::max(0, gap);
    int rightEdge = area.width() - margin;
    const QRect beside = parameters->geometry();
    const QRect own = entries->geometry();
    // The parameters window limits the entries only when it is visible, starts at or right of the
    // entries' left edge and overlaps it vertically.
    if (parameters->isVisibleTo(windows_.area) && beside.left() >= own.left() && beside.top() <= own.bottom() &&
        own.top() <= beside.bottom())
        rightEdge = std::min(rightEdge, beside.left() - margin);
    entries->FollowArea(extraWidth, extraHeight, rightEdge);
}

QSize TForm_Tarvolinex::ClientSize() const {
    return FrameClientSize(*this);
}

void TForm_Tarvolinex::SetClientSize(int width, int height) {
    SetFrameClientSize(*this, width, height);
}

void TForm_Tarvolinex::closeEvent(QCloseEvent* event) {
    // Close can be asked for twice (menu, then the window system); save once.
    if (!closing_) {
        // A file window with unsaved edits may keep the program open ("Mégse").
        for (TForm_ParamOpen* window : ParamFileWindows()) {
            // One refusal keeps the program open and leaves closing_ false, so a later close asks
            // every window again.
            if (!window->MayClose()) {
                event->ignore();
                return;
            }
        }
        // Set before anything else, so the pending start-port open and a second close request skip
        // their work.
        closing_ = true;
        poll_->Stop();
        // The settings are stored while every window still exists, and before the session
        // finishes.
        StoreWindowSettings(*this, windows_, Settings());
        desktop_->Finish();
        // Runs the pending events once before the close is accepted.
        QApplication::processEvents();
    }
    // Reached on the second request too, which is accepted without saving again.
    event->accept();
}

TForm_Help* TForm_Tarvolinex::HelpWindow() const {
    return helpWindow_;
}

void TForm_Tarvolinex::ShowHelp(const QString& page) {
    // The helper receives helpWindow_ itself, so the help window is created once and reused.
    ShowHelpOver(helpWindow_, *this, page);
}

std::vector<TForm_ParamOpen*> TForm_Tarvolinex::ParamFileWindows() const {
    return documents_->ParamFileWindows();
}

std::vector<TForm_Log*> TForm_Tarvolinex::LogFileWindows() const {
    return documents_->LogFileWindows();
}

void TForm_Tarvolinex::SetLogFileNameSource(TDocumentWindows::TLogFileNameSource source) {
    documents_->SetLogFileNameSource(std::move(source));
}

void TForm_Tarvolinex::SetParamFileNameSource(TDocumentWindows::TParamFileNameSource source) {
    documents_->SetParamFileNameSource(std::move(source));
}

void TForm_Tarvolinex::SetNewSetChooser(TDocumentWindows::TNewSetChooser chooser) {
    documents_->SetNewSetChooser(std::move(chooser));
}

TForm_History& TForm_Tarvolinex::ShowHistoryWindow() {
    return commands_->ShowHistory();
}

// Shows or brings forward the history window; the returned reference is not needed here.
void TForm_Tarvolinex::Menu_ShowHistoryClick() { commands_->ShowHistory(); }
void TForm_Tarvolinex::Menu_HideHistoryClick() {
    // History, memory, trend and the log windows are closed and exist only on demand, while the
    // terminal, parameters and entries are merely hidden through HideChild.
    if (windows_.history) windows_.history->close();
}

TForm_Trend& TForm_Tarvolinex::ShowTrendWindow() {
    return commands_->ShowTrend();
}

void TForm_Tarvolinex::ShowChild(QMdiSubWindow* window, QAction* hideItem) {
    // Brings the window forward and enables its hide item.
    windows_.BringForward(window);
    hideItem->setEnabled(true);
}

void TForm_Tarvolinex::HideChild(QMdiSubWindow* window, QAction* hideItem) {
    // Hidden rather than closed, so the window and its state stay alive for the next show.
    window->hide();
    hideItem->setEnabled(false);
}

// ---------------------------------------------------------------- menu items

void TForm_Tarvolinex::Menu_ShowTerminalClick() { ShowChild(windows_.terminal, menus_.hideTerminal); }
void TForm_Tarvolinex::Menu_HideTerminalClick() { HideChild(windows_.terminal, menus_.hideTerminal); }
void TForm_Tarvolinex::Menu_ShowParametersClick() { ShowChild(windows_.parameters, menus_.hideParameters); }
void TForm_Tarvolinex::Menu_HideParametersClick() { HideChild(windows_.parameters, menus_.hideParameters); }
void TForm_Tarvolinex::Menu_ShowEntriesClick() { ShowChild(windows_.entries, menus_.hideEntries); }
void TForm_Tarvolinex::Menu_HideEntriesClick() { HideChild(windows_.entries, menus_.hideEntries); }

void TForm_Tarvolinex::Menu_ShowParamMemoryClick() { commands_->ShowParamMemory(); }
void TForm_Tarvolinex::Menu_HideParamMemoryClick() {
    if (windows_.memory) windows_.memory->close();
}
void TForm_Tarvolinex::Menu_ShowTrendClick() { commands_->ShowTrend(); }
void TForm_Tarvolinex::Menu_HideTrendClick() {
    if (windows_.trend) windows_.trend->close();
}
void TForm_Tarvolinex::Menu_ShowEventLogClick() { commands_->ShowLogWindow(TForm_Log::kEventTag); }
void TForm_Tarvolinex::Menu_ShowErrorLogClick() { commands_->ShowLogWindow(TForm_Log::kErrorTag); }
void TForm_Tarvolinex::Menu_HideEventLogClick() {
    if (windows_.eventLog) windows_.eventLog->close();
}
void TForm_Tarvolinex::Menu_HideErrorLogClick() {
    if (windows_.errorLog) windows_.errorLog->close();
}

void TForm_Tarvolinex::Menu_OpenLogFileClick() { documents_->Open(TOpenFileKind::LogFile); }
void TForm_Tarvolinex::Menu_OpenParameterFileClick() { documents_->Open(TOpenFileKind::ParamFile); }
void TForm_Tarvolinex::Menu_NewParameterFileClick() { documents_->NewParamFile(); }
void TForm_Tarvolinex::Menu_FindAvailablePortsClick() { Session().Ports().Rebuild(); }
void TForm_Tarvolinex::Menu_FindFrequencyConverterClick() { Session().Ports().ToggleSearch(); }

void TForm_Tarvolinex::Menu_OtherPortClick() {
    // The paths opened before, then the adapters the system names by their identity.
    std::vector<std::string> suggestions = Session().Ports().OtherPorts();
    // With an error code, a missing /dev/serial/by-id directory yields no entries instead of
    // throwing.
    std::error_code ec;
    std::vector<std::string> byId;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/serial/by-id", ec))
        byId.push_back(entry.path().string());
    // Sorted and appended after the remembered paths, skipping any that already appear among them.
    std::sort(byId.begin(), byId.end());
    for (std::string& path : byId)
        if (std::find(suggestions.begin(), suggestions.end(), path) == suggestions.end())
            suggestions.push_back(std::move(path));
    // A default is installed only if none was set through SetOtherPortAsker; it is kept for later
    // calls.
    if (!otherPortAsker_)
        otherPortAsker_ = [this](const std::vector<std::string>& offered) -> std::optional<std::string> {
            QStringList items;
            for (const std::string& path : offered) items << QString::fromStdString(path);
            bool ok = false;
            const QString path = QInputDialog::getItem(
                this, QString::fromUtf8("Egyéb port"),
                QString::fromUtf8("Az eszköz útvonala (például /dev/serial/by-id/... vagy egy /dev/pts/N):"), items, 0,
                true, &ok);
            // Cancel or a blank entry yields nothing; otherwise the surrounding whitespace is
            // trimmed off.
            if (!ok || path.trimmed().isEmpty()) return std::nullopt;
            return path.trimmed().toStdString();
        };
    const auto path = otherPortAsker_(suggestions);
    // A path that does not open has said why; one that opened is remembered.
    if (path) Session().Ports().OpenOtherPort(*path);
}
void TForm_Tarvolinex::Menu_OpenHelpClick() { ShowHelp(QString::fromUtf8(kHelpContentsPage)); }
void TForm_Tarvolinex::Menu_AboutClick() { aboutBox_->ShowModalCentred(); }
// Goes through closeEvent like the window's close box, so the same save-once path applies.
void TForm_Tarvolinex::Menu_ExitClick() { close(); }

} // namespace tvx
