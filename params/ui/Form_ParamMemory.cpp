/*
 * Draws and wires the stored-memories window over a TParamMemory core, which holds the decisions.
 * TMemoryTabs paints the three tabs from the core's active tab and reports left presses as x
 * positions, which the window hands back to the core. The window starts a memory readout through
 * the session's TReadout and takes the words in MemoryReadFinished. It forgets them in
 * TablesRebuilt. Until words are held, the grid is disabled and export and print are off. Button
 * states combine what the window wants with what the main commands say about the line and the
 * tables, so SetCommands and LineBusyChanged recompute them.
 */
#include "params/ui/Form_ParamMemory.h"

#include "line/LineBusy.h"
#include "line/Readout.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "params/ui/SetStatusBar.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace tvx {

namespace {

// The geometry is in client coordinates, beside the grid, which is kGridWidth wide.
struct TButtonSpec {
    const char* name;
    const char* caption;
    QRect geometry;
    const char* hint;
};

// These are indices into both kButtons and buttons_; their order must match the table below.
enum { kRead, kLoad, kExport, kPrint };
// An empty hint means the button gets no tooltip; the constructor tests its first character.
const TButtonSpec kButtons[4] = {
    {"Bt_Read", "   Kiolvasás  ", QRect(389, 5, 91, 25), ""},
    {"Bt_Load", "Betöltés a\nParaméterek\nablakba", QRect(390, 35, 91, 60),
     "A kiválasztott paraméter értékének letöltése a frekvenciaváltóba"},
    {"Bt_Export", "  Exportálás  ", QRect(390, 110, 91, 25), "A paraméterkészlet exportálása "},
    {"Bt_Print", "  Nyomtatás ", QRect(390, 140, 91, 25), "A paraméterkészlet nyomtatása"},
};

// The order matches the white, yellow and red squares DrawLegend paints, top to bottom.
constexpr std::array<const char*, 3> kLegendTexts = {
    "A paraméter értéke nem egyezik meg az alapbeállítással",
    "A paraméter értéke nem egyezik meg az aktuális értékkel",
    "A paraméter nem tölthető be.",
};

constexpr int kLegendImageLeft = 6;
constexpr int kLegendLabelLeft = 30;

} // namespace

// ---------------------------------------------------------------- tab strip

TMemoryTabs::TMemoryTabs(const TParamMemory& core, QWidget* parent) : QWidget(parent), core_(core) {
    setObjectName("Image_Tabs");
    setFixedSize(TParamMemory::kTabStripWidth, kHeight);
}

void TMemoryTabs::PaintTab(QPainter& painter, int tab, bool active) {
    // Each tab starts at a multiple of kTabWidth, and its outline spans 90 px from there.
    const int x = tab * TParamMemory::kTabWidth;
    // The active tab stands out: taller, white, and drawn over its neighbours.
    const QPoint inactive[6] = {{x, 19}, {x + 8, 5}, {x + 12, 3}, {x + 78, 3}, {x + 82, 5}, {x + 90, 19}};
    // The raised outline reaches y 1 instead of 3 and its base reaches y 20 instead of 19, so it
    // stands taller and covers its neighbours' slanted edges.
    const QPoint raised[6] = {{x, 20}, {x + 9, 3}, {x + 13, 1}, {x + 77, 1}, {x + 81, 3}, {x + 90, 20}};
    painter.setPen(ToQColor(colours::Grey));
    painter.setBrush(active ? QColor(Qt::white) : palette().color(QPalette::Button));
    painter.drawPolygon(active ? raised : inactive, 6);
    const QString label = QString::fromUtf8(memorytext::TabLabels[static_cast<std::size_t>(tab)]);
    const QFontMetrics metrics(font());
    // Centres the label on x + 45 (40 + 5). For example, a label 50 px wide on tab 1 starts at
    // kTabWidth + 20.
    const int left = x + 40 - metrics.horizontalAdvance(label) / 2 + 5;
    // The active label sits 2 px higher, following its raised outline.
    const int top = active ? 4 : 6;
    painter.setPen(active ? palette().color(QPalette::WindowText) : ToQColor(colours::Grey));
    painter.drawText(QPoint(left, top + metrics.ascent()), label);
}

void TMemoryTabs::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const int active = core_.ActiveTab();
    // Inactive tabs are painted first and the active one last, so its outline overlaps the others.
    for (int tab = 0; tab < TParamMemory::kMemoryCount; ++tab)
        if (tab != active) PaintTab(painter, tab, false);
    PaintTab(painter, active, true);
}

void TMemoryTabs::mousePressEvent(QMouseEvent* event) {
    // Only the x coordinate is passed on; the core decides which tab, if any, it falls on.
    if (event->button() == Qt::LeftButton) emit Pressed(event->position().toPoint().x());
}

// ---------------------------------------------------------------- window

TForm_ParamMemory::TForm_ParamMemory(TFrequencyConverter& model, TReadout& readout,
                                     IMessageDialog& messages, TForm_ParamSelect& select, TForm_Parameters& parameters,
                                     QMdiArea* area)
    : core_(model), readout_(readout), messages_(messages), select_(select), parameters_(parameters) {
    setObjectName("Form_ParamMemory");
    setWindowTitle(QString::fromUtf8(memorytext::Caption));
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // By default the dialog runs modally; SetSelectionAsker can replace this.
    asker_ = [](TForm_ParamSelect& dialog) { return dialog.exec(); };

    client_ = new QWidget(this);
    client_->setObjectName("Client");
    client_->setFixedWidth(kClientWidth);

    tabs_ = new TMemoryTabs(core_, client_);
    tabs_->move(0, 5);
    connect(tabs_, &TMemoryTabs::Pressed, this, &TForm_ParamMemory::Image_TabsMouseDown);
    tabLine_ = new QWidget(client_);
    tabLine_->setObjectName("Line_Tabs");
    tabLine_->setAutoFillBackground(true);
    QPalette linePalette = tabLine_->palette();
    linePalette.setColor(QPalette::Window, ToQColor(colours::Grey));
    tabLine_->setPalette(linePalette);
    // The line runs from the end of the tab strip to the grid's right edge at y 24, one pixel
    // above the grid's top at kGridTop.
    tabLine_->setGeometry(TParamMemory::kTabStripWidth, 24, kGridWidth - TParamMemory::kTabStripWidth, 1);

    grid_ = new TMenuGrid(core_.Grid(), client_);
    grid_->setObjectName("tmpMenuGrid");
    grid_->setEnabled(false); // until the first read has finished
    connect(grid_, &TMenuGrid::RowActivated, this, &TForm_ParamMemory::tmpMenuGridActivate);
    connect(grid_, &TMenuGrid::ExpandBoxPressed, this, [this](int row) {
        // The grid is refreshed only when the core reports that the row actually toggled.
        if (core_.Grid().ToggleExpanded(static_cast<std::size_t>(row))) grid_->RowsChanged();
    });

    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QPushButton(QString::fromUtf8(kButtons[i].caption), client_);
        button->setObjectName(kButtons[i].name);
        if (*kButtons[i].hint) button->setToolTip(QString::fromUtf8(kButtons[i].hint));
        button->setGeometry(kButtons[i].geometry);
        // With TabFocus a click does not pull focus off the grid, which the handlers also hand
        // focus back to.
        button->setFocusPolicy(Qt::TabFocus);
        buttons_[i] = button;
    }
    auto* buttonLine = new QFrame(client_);
    buttonLine->setObjectName("Bevel_Buttons");
    buttonLine->setFrameShape(QFrame::HLine);
    buttonLine->setFrameShadow(QFrame::Sunken);
    buttonLine->setGeometry(390, 102, 91, 2);
    connect(buttons_[kRead], &QPushButton::clicked, this, &TForm_ParamMemory::Bt_ReadClick);
    connect(buttons_[kLoad], &QPushButton::clicked, this, &TForm_ParamMemory::Bt_LoadClick);
    // The memory's values are exported and printed, not the working set behind them;
    // but over the converter's tables, which a table readout is replacing.
    const auto handOver = [this](void (IMainCommands::*dialog)(TFrequencyConverter&)) {
        if (commands_ && commands_->TablesReading()) {
            ShowLineBusy(messages_);
        } else if (commands_ && core_.HasWords()) {
            TFrequencyConverter shown = core_.ShownSet();
            (commands_->*dialog)(shown);
        }
        grid_->setFocus(Qt::OtherFocusReason);
    };
    connect(buttons_[kExport], &QPushButton::clicked, this, [handOver] { handOver(&IMainCommands::ShowExport); });
    connect(buttons_[kPrint], &QPushButton::clicked, this, [handOver] { handOver(&IMainCommands::ShowPrint); });
    // commands_ is still null here, so load, export and print start disabled while read follows
    // only its flag. The wanted flags are kept for SetCommands to apply later.
    SetButtons(true, true);

    auto* legendLine = new QFrame(client_);
    legendLine->setObjectName("Bevel_Legend");
    legendLine->setFrameShape(QFrame::HLine);
    legendLine->setFrameShadow(QFrame::Sunken);
    legendLine_ = legendLine;
    legendImage_ = new QLabel(client_);
    legendImage_->setObjectName("Image_Legend");
    legendLabels_ = MakeLegendLabels(kLegendTexts, client_);
    DrawLegend();

    statusBar_ = new TSetStatusBar(client_);
    FillStatusBar();

    setWidget(client_);
    // The client's resizes drive LayoutClient, which keeps the grid, legend and status bar at the
    // window's height.
    client_->installEventFilter(this);
    if (area) area->addSubWindow(this);
    SizeClient(*this, *client_, QSize(kClientWidth, kClientHeight), kMinHeight);
    // Drawn widths first; FitWidths widens them where a text needs it.
    grid_->resize(kGridWidth, grid_->height());
    LayoutClient(kClientHeight);
    // Connected after the first layout, so later width requests from the grid refit the window as
    // well.
    connect(grid_, &TMenuGrid::WidthNeeded, this, &TForm_ParamMemory::FitWidths);
    FitWidths();
}

void TForm_ParamMemory::FitWidths() { FitGridWindow(*this, *client_, *grid_, kGridWidth); }

TForm_ParamMemory::~TForm_ParamMemory() = default;

void TForm_ParamMemory::DrawLegend() {
    legendImage_->setPixmap(
        LegendSquares({colours::White, colours::Yellow, colours::Red}, palette().color(QPalette::Window)));
}

void TForm_ParamMemory::LayoutClient(int clientHeight) {
    // The widths are the texts' (FitWidths); only the heights follow the window.
    const int clientWidth = client_->width();
    // The grid fills the height above the bottom band. At height 450 it runs from 25 with height
    // 349, ending at 374, where the legend line starts (450 − 76).
    grid_->setGeometry(0, kGridTop, grid_->width(), clientHeight - kGridBottomBand);
    legendLine_->setGeometry(0, clientHeight - 76, clientWidth, 2);
    legendImage_->setGeometry(kLegendImageLeft, clientHeight - 72, 16, 46);
    // The three legend labels sit 15 px apart, beside the 46 px legend image that starts at
    // clientHeight − 72.
    const int tops[3] = {clientHeight - 70, clientHeight - 55, clientHeight - 40};
    PlaceLegendLabels(legendLabels_, tops, kLegendLabelLeft, clientWidth);
    statusBar_->setGeometry(0, clientHeight - TSetStatusBar::kHeight, clientWidth, TSetStatusBar::kHeight);
}

bool TForm_ParamMemory::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on to the base class, so the resize is still handled normally.
    if (watched == client_ && event->type() == QEvent::Resize) LayoutClient(client_->height());
    return QMdiSubWindow::eventFilter(watched, event);
}

void TForm_ParamMemory::FillStatusBar() {
    statusBar_->Fill(core_.Model());
    if (widget()) FitWidths(); // a longer type name widens the window (the constructor fits at its end)
}

std::string TForm_ParamMemory::PanelText(int panel) const { return statusBar_->PanelText(panel); }

QPushButton* TForm_ParamMemory::Button(const char* name) const {
    // Looks a button up by object name; an unknown name gives nullptr.
    for (QPushButton* button : buttons_)
        if (button->objectName() == QLatin1String(name)) return button;
    return nullptr;
}

// The wanted flags are stored first so SetCommands and LineBusyChanged can recompute the states
// later without the caller's arguments. Export and print ignore the flags and follow only the
// commands and the held words.
void TForm_ParamMemory::SetButtons(bool read, bool load) {
    readWanted_ = read;
    loadWanted_ = load;
    buttons_[kRead]->setEnabled(read && !LineBusy());
    // A load needs the converter's tree.
    buttons_[kLoad]->setEnabled(load && commands_ && commands_->TablesIn());
    buttons_[kExport]->setEnabled(commands_ && core_.HasWords());
    buttons_[kPrint]->setEnabled(commands_ && core_.HasWords());
}

bool TForm_ParamMemory::LineBusy() const {
    return commands_ && commands_->LineBusy();
}

void TForm_ParamMemory::LineBusyChanged() {
    // Only "Kiolvasás" depends on the line; the other buttons keep their states.
    buttons_[kRead]->setEnabled(readWanted_ && !LineBusy());
}

void TForm_ParamMemory::SetCommands(IMainCommands* commands) {
    commands_ = commands;
    SetButtons(readWanted_, loadWanted_);
}

void TForm_ParamMemory::Bt_ReadClick() {
    if (LineBusy()) {
        ShowLineBusy(messages_);
        return;
    }
    SetButtons(false, false);
    // Both buttons go off while the read runs. If the readout refuses to start, read comes back
    // on, and load follows whether words are already held.
    if (!readout_.StartReadout(TReadoutMode::Memories)) SetButtons(true, core_.HasWords());
}

void TForm_ParamMemory::MemoryReadFinished(const TWords& words) {
    // When the core does not take the words, the grid is left as it was, but the buttons, the
    // status bar and the tabs are refreshed all the same.
    if (core_.TakeWords(words)) {
        grid_->RowsChanged();
        grid_->setEnabled(true);
    }
    SetButtons(true, core_.HasWords());
    FillStatusBar();
    tabs_->update();
}

void TForm_ParamMemory::TablesRebuilt() {
    core_.Forget();
    grid_->RowsChanged();
    grid_->setEnabled(false);
    // Told while the table readout finishes: no memory read can be running then.
    SetButtons(true, false);
    FillStatusBar();
}

void TForm_ParamMemory::Image_TabsMouseDown(int x) {
    // The tabs choose among memories read; before a read there is nothing to show.
    if (!core_.HasWords()) return;
    // The tabs and grid are redrawn only when the core reports that the press changed something.
    if (core_.PressTabs(x)) {
        tabs_->update();
        grid_->RowsChanged();
    }
}

void TForm_ParamMemory::tmpMenuGridActivate(int row) {
    // Only headings react: a stored value is not modified here.
    if (core_.Grid().ToggleExpanded(static_cast<std::size_t>(row))) grid_->RowsChanged();
}

void TForm_ParamMemory::Bt_LoadClick() {
    // The working set is the converter's, which a table readout is replacing.
    if (commands_ && commands_->TablesReading()) {
        ShowLineBusy(messages_);
        grid_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto row = static_cast<std::size_t>(grid_->CurrentRow());
    if (core_.LoadAllowed(row)) {
        select_.Configure(memorytext::LoadCaption, memorytext::LoadVerb, core_.SingleParameter(row));
        // The dialog opens with the parameters window's "select all" setting. StoreSelectAll
        // decides from the returned code whether the possibly changed setting is kept.
        bool all = parameters_.SelectAllLoad();
        select_.Layout(true, all);
        const int code = asker_(select_);
        if (StoreSelectAll(code, all)) parameters_.SetSelectAllLoad(all);
        // The core receives the dialog's code whatever it is and decides what that code means for
        // the load.
        core_.Load(row, code, messages_);
        // The loaded values wait in the working set for a download.
        parameters_.BuildRows(0);
        grid_->viewport()->update();
    }
    grid_->setFocus(Qt::OtherFocusReason);
}

void TForm_ParamMemory::closeEvent(QCloseEvent* event) {
    // Nobody is left to take the memories: the read ends here and the line is free.
    if (readout_.Running() && readout_.Mode() == TReadoutMode::Memories) readout_.Stop();
    // Closed is emitted before the base class handles the close; with WA_DeleteOnClose the window
    // is then deleted.
    emit Closed();
    QMdiSubWindow::closeEvent(event);
}

} // namespace tvx
