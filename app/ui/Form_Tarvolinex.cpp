#include "Form_Tarvolinex.h"

#include "app/ui/Form_AboutBox.h"
#include "app/ui/Form_MessageDialog.h"
#include "link/PortThread.h"
#include "link/qt/QtMainThreadGate.h"

#include <QAction>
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
    messageDialog_ = new TForm_MessageDialog(this);
    aboutBox_ = new TForm_AboutBox(this);
    FormCreate();
}

TForm_Tarvolinex::~TForm_Tarvolinex() = default;

void TForm_Tarvolinex::CreateMenus() {
    QMenu* file = menuBar()->addMenu("Fájl");
    file->setObjectName("Menu_File");
    QAction* exit = file->addAction("Kilépés", QKeySequence(Qt::ALT | Qt::Key_F4));
    exit->setObjectName("Menu_Exit");
    connect(exit, &QAction::triggered, this, &TForm_Tarvolinex::Menu_ExitClick);

    QMenu* help = menuBar()->addMenu("Súgó");
    help->setObjectName("Menu_Help");
    QAction* about = help->addAction("Névjegy");
    about->setObjectName("Menu_About");
    connect(about, &QAction::triggered, this, &TForm_Tarvolinex::Menu_AboutClick);
}

void TForm_Tarvolinex::FormCreate() {
    settings_ = LoadSettings(settingsPath_);
    currentPort_ = settings_.Tarvolinex.Port;
    WirePortThread();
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
