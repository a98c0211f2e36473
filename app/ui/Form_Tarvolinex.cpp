#include "Form_Tarvolinex.h"

#include "app/ui/Form_AboutBox.h"
#include "app/ui/Form_Help.h"
#include "app/ui/Form_MessageDialog.h"
#include "link/PortThread.h"
#include "link/qt/QtMainThreadGate.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QStatusBar>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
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
    FormCreate();
}

TForm_Tarvolinex::~TForm_Tarvolinex() = default;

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
    AddItem(open, "Menu_OpenParameter", "Paraméter fájl", false);
    AddItem(open, "Menu_OpenLog", "Napló fájl", false);
    file->addSeparator();
    QAction* exit = AddItem(file, "Menu_Exit", "Kilépés");
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(exit, &QAction::triggered, this, &TForm_Tarvolinex::Menu_ExitClick);

    QMenu* terminal = menuBar()->addMenu("Terminál");
    terminal->setObjectName("Menu_Terminal");
    menuShowTerminal_ = AddItem(terminal, "Menu_ShowTerminal", "Terminál mutatása");
    menuHideTerminal_ = AddItem(terminal, "Menu_HideTerminal", "Terminál elrejtése");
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
    menuMemoryLoad_ = AddItem(memory, "Menu_MemoryLoad", "Betöltés fájlból", false);
    menuMemorySave_ = AddItem(memory, "Menu_MemorySave", "Mentés fájlba", false);
    menuMemoryClear_ = AddItem(memory, "Menu_MemoryClear", "Törlés");

    QMenu* params = menuBar()->addMenu("Paraméterek");
    params->setObjectName("Menu_Parameters");
    AddItem(params, "Menu_ShowParameters", "Paraméterek mutatása", false);
    AddItem(params, "Menu_HideParameters", "Paraméterek elrejtése", false);
    params->addSeparator();
    AddItem(params, "Menu_ShowParamMemory", "Memóriában tárolt paraméterek mutatása", false);
    AddItem(params, "Menu_HideParamMemory", "Memóriában tárolt paraméterek elrejtése", false);
    params->addSeparator();
    AddItem(params, "Menu_OpenParameterFile", "Paraméter fájl megnyitása...", false);
    params->addSeparator();

    QMenu* logs = menuBar()->addMenu("Naplók");
    logs->setObjectName("Menu_Logs");
    AddItem(logs, "Menu_ShowEventLog", "Eseménynapló mutatása", false);
    AddItem(logs, "Menu_HideEventLog", "Eseménynapló elrejtése", false);
    logs->addSeparator();
    AddItem(logs, "Menu_ShowErrorLog", "Hibanapló mutatása", false);
    AddItem(logs, "Menu_HideErrorLog", "Hibanapló elrejtése", false);
    logs->addSeparator();
    AddItem(logs, "Menu_OpenLogFile", "Napló fájl megnyitása...", false);
    logs->addSeparator();

    QMenu* more = menuBar()->addMenu("További ablakok");
    more->setObjectName("Menu_MoreWindows");
    QMenu* entries = more->addMenu("Üzenetek");
    entries->setObjectName("Menu_Entries");
    menuShowEntries_ = AddItem(entries, "Menu_ShowEntries", "Üzenetek ablak mutatása");
    menuHideEntries_ = AddItem(entries, "Menu_HideEntries", "Üzenetek ablak elrejtése");

    QMenu* settings = menuBar()->addMenu("Beállítások");
    settings->setObjectName("Menu_Settings");
    portMenu_ = settings->addMenu("Port kezelés");
    portMenu_->setObjectName("Menu_PortHandling");
    menuFindAvailablePorts_ = AddItem(portMenu_, "Menu_FindAvailablePorts", "Elérhető portok keresése");
    menuFindFrequencyConverter_ = AddItem(portMenu_, "Menu_FindFrequencyConverter", "Frekvenciaváltó keresése");
    menuFindFrequencyConverter_->setCheckable(true);
    portMenu_->addSeparator();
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
        panel->setFixedWidth(kWidths[i]);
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
    if (!helpWindow_) helpWindow_ = new TForm_Help(this);
    helpWindow_->show();
    helpWindow_->raise();
}

void TForm_Tarvolinex::FormCreate() {
    settings_ = LoadSettings(settingsPath_);
    currentPort_ = settings_.Tarvolinex.Port;
    WirePortThread();
    const char* panels[] = {"", "Nincs kapcsolat", "Frekvenciaváltó: -", "-", "-"};
    for (int i = 0; i < 5; ++i) SetPanel(i, panels[i]);
    ApplySettings();
}

void TForm_Tarvolinex::WirePortThread() {
    gate_ = std::make_unique<TQtMainThreadGate>();
    portThread_ = std::make_unique<TPortThread>(*messageDialog_, *gate_);
    portThread_->ApplyLinkPreset(0, 19200, currentPort_);
    portThread_->SetReceiveCallback([this](const TBytes& chunk) { OnChunk(chunk); });
    // The port is reopened once the event loop runs, so that an open error is
    // shown over the visible main window.
    if (!currentPort_.empty()) QTimer::singleShot(0, this, &TForm_Tarvolinex::ReopenRememberedPort);
}

void TForm_Tarvolinex::ReopenRememberedPort() {
    if (closing_) return;
    portThread_->SetReportOpenErrors(true);
    portThread_->Open();
}

void TForm_Tarvolinex::OnChunk(const TBytes& chunk) {
    // Until the receive dispatcher takes this place, the frame window only counts.
    receivedBytes_ += chunk.size();
}

void TForm_Tarvolinex::ClosePort() {
    if (portThread_ && portThread_->IsOpen()) portThread_->Close();
}

QSize TForm_Tarvolinex::ClientSize() const { return {width(), height() - menuBar()->sizeHint().height()}; }

void TForm_Tarvolinex::SetClientSize(int width, int height) { resize(width, height + menuBar()->sizeHint().height()); }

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
}

void TForm_Tarvolinex::FormClose() {
    RefreshSettings();
    SaveSettings(settingsPath_, settings_, CurrentPortName(), *messageDialog_);
    ClosePort();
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

void TForm_Tarvolinex::Menu_ExitClick() { close(); }

void TForm_Tarvolinex::Menu_AboutClick() { aboutBox_->ShowModalCentred(); }

} // namespace tvx
