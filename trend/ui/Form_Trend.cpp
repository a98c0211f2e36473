#include "trend/ui/Form_Trend.h"

#include "base/FileWrite.h"
#include "model/ConverterFileName.h"
#include "trend/TrendCsv.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QPainter>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tvx {

namespace {

// One colour per series, told apart on a white plot.
const QColor kColours[kMaxTrendSeries] = {
    QColor(0, 90, 200),  QColor(210, 40, 30), QColor(0, 150, 60),  QColor(150, 60, 180),
    QColor(230, 130, 0), QColor(0, 160, 170), QColor(120, 80, 40), QColor(90, 90, 90),
};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The plot with the mouse: the wheel zooms the time axis around the pointer, a
// drag pans it, a click puts the cursor there.
class TTrendChartView final : public QChartView {
public:
    TTrendChartView(QChart* chart, TForm_Trend& window) : QChartView(chart), window_(window) {
        setObjectName("Chart_Trend");
        setMouseTracking(false);
    }
    // The record's time under the pixel column `x` of the view.
    std::int64_t TimeAt(int x) const {
        const QRectF plot = chart()->plotArea();
        const QPointF at = chart()->mapFromScene(mapToScene(QPoint(x, 0)));
        const auto [from, to] = window_.TimeRange();
        const double share = plot.width() > 0 ? (at.x() - plot.left()) / plot.width() : 0.0;
        return from + static_cast<std::int64_t>(std::llround(share * static_cast<double>(to - from)));
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        const double steps = event->angleDelta().y() / 120.0;
        if (steps == 0) return;
        window_.ZoomTime(std::pow(0.8, steps), TimeAt(static_cast<int>(event->position().x())));
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QChartView::mousePressEvent(event);
        pressX_ = lastX_ = static_cast<int>(event->position().x());
        dragged_ = false;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return QChartView::mouseMoveEvent(event);
        const int x = static_cast<int>(event->position().x());
        if (!dragged_ && std::abs(x - pressX_) < 4) return;
        dragged_ = true;
        window_.PanTime(TimeAt(lastX_) - TimeAt(x));
        lastX_ = x;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QChartView::mouseReleaseEvent(event);
        if (!dragged_) window_.SetCursor(TimeAt(static_cast<int>(event->position().x())));
        event->accept();
    }

private:
    TForm_Trend& window_;
    int pressX_ = 0;
    int lastX_ = 0;
    bool dragged_ = false;
};

TForm_Trend::TForm_Trend(std::unique_ptr<ITrendControl> control, IMessageDialog& dialog, QMdiArea* area)
    : QMdiSubWindow(nullptr), control_(std::move(control)), dialog_(dialog) {
    setObjectName("Form_Trend");
    setWindowTitle(trendui::Title);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* buttons = new QHBoxLayout();
    const auto addButton = [&](const char* name, const char* caption, void (TForm_Trend::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), client);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    pause_ = addButton("Bt_Pause", trendui::Pause, &TForm_Trend::Bt_PauseClick);
    normalised_ = new QCheckBox(QString::fromUtf8(trendui::Normalised), client);
    normalised_->setObjectName("Cb_Normalised");
    connect(normalised_, &QCheckBox::toggled, this, [this] { Refresh(); });
    buttons->addWidget(normalised_);
    buttons->addStretch();
    addButton("Bt_Save", trendui::Save, &TForm_Trend::Bt_SaveClick);
    addButton("Bt_SaveImage", trendui::SaveImage, &TForm_Trend::Bt_SaveImageClick);
    layout->addLayout(buttons);

    status_ = new QLabel(client);
    status_->setObjectName("Lb_Status");
    layout->addWidget(status_);

    chart_ = new QChart();
    // No legend in the plot: the value axes share at most 0.4 of the chart's width
    // (Qt Charts squeezes them beyond it and cuts their labels to "..."), and a legend
    // beside or below the plot would take that room or cut the values' names. The
    // list under the plot is the legend: each value in its line's colour, whole.
    chart_->legend()->hide();
    chart_->setMargins(QMargins(4, 4, 4, 4));
    // Ticks on round seconds counted from the record's start, or on whole clock
    // times for longer spans (TimeAxisTicks): labels the axis puts where they belong.
    timeAxis_ = new QCategoryAxis(chart_);
    timeAxis_->setTitleText("s");
    timeAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    unitAxis_ = new QValueAxis(chart_);
    unitAxis_->setRange(0, 1);
    chart_->addAxis(unitAxis_, Qt::AlignLeft);
    cursorLine_ = new QLineSeries(chart_);
    cursorLine_->setPen(QPen(Qt::black, 1, Qt::DashLine));
    chart_->addSeries(cursorLine_);
    cursorLine_->attachAxis(timeAxis_);
    cursorLine_->attachAxis(unitAxis_);
    for (QLegendMarker* m : chart_->legend()->markers(cursorLine_))
        m->setVisible(false);
    view_ = new TTrendChartView(chart_, *this);
    // Every redraw moves the lines and the time axis: the whole plot is painted at
    // once rather than its items' changed regions worked out one by one.
    view_->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    view_->setOptimizationFlags(QGraphicsView::DontSavePainterState |
                                QGraphicsView::DontAdjustForAntialiasing);
    view_->setMinimumSize(400, 250);
    layout->addWidget(view_, 1);

    cursorLabel_ = new QLabel(client);
    cursorLabel_->setObjectName("Lb_Cursor");
    layout->addWidget(cursorLabel_);

    values_ = new QTreeWidget(client);
    values_->setObjectName("Lv_Values");
    values_->setRootIsDecorated(false);
    values_->setColumnCount(2);
    values_->setHeaderLabels({QString::fromUtf8("Érték"), QString::fromUtf8("A kurzornál")});
    values_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    values_->setMaximumHeight(130);
    connect(values_, &QTreeWidget::currentItemChanged, this, [this] {
        drawnRevision_ = UINT64_MAX; // the chosen value's cells are drawn anew
        Refresh();
    });
    layout->addWidget(values_);

    auto* choose = new QHBoxLayout();
    choice_ = new QComboBox(client);
    choice_->setObjectName("Cb_Value");
    choose->addWidget(choice_, 1);
    addButton("Bt_Add", trendui::Add, &TForm_Trend::Bt_AddClick);
    choose->addWidget(findChild<QPushButton*>("Bt_Add"));
    addButton("Bt_Remove", trendui::Remove, &TForm_Trend::Bt_RemoveClick);
    choose->addWidget(findChild<QPushButton*>("Bt_Remove"));
    layout->addLayout(choose);

    setWidget(client);
    resize(900, 640);
    if (area) area->addSubWindow(this);

    timer_ = new QTimer(this);
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &TForm_Trend::Refresh);
    timer_->start();
    Refresh();
}

TForm_Trend::~TForm_Trend() {
    // The child widgets outlive this class's members (the trend among them): none
    // of them may call back into the window while they go.
    timer_->stop();
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

QChartView* TForm_Trend::ChartView() const {
    return view_;
}

QPushButton* TForm_Trend::Button(const char* name) const {
    return findChild<QPushButton*>(name);
}

void TForm_Trend::closeEvent(QCloseEvent* event) {
    timer_->stop();
    emit Closed();
    QMdiSubWindow::closeEvent(event);
}

std::vector<QString> TForm_Trend::LegendTexts() const {
    std::vector<QString> texts;
    for (const TDrawn& d : drawn_)
        if (!d.segments.empty()) texts.push_back(d.segments.front()->name());
    return texts;
}

std::size_t TForm_Trend::DrawnPoints(std::size_t series) const {
    if (series >= drawn_.size()) return 0;
    std::size_t n = 0;
    for (const QLineSeries* s : drawn_[series].segments)
        n += static_cast<std::size_t>(s->count());
    return n;
}

std::int64_t TForm_Trend::LastTimeMs() const {
    const TTrendRecord* record = control_->Record();
    return record && !record->empty() ? record->Last().TimeMs : 0;
}

void TForm_Trend::FillChoice() {
    const QString current = choice_->currentText();
    choice_->clear();
    const TFrequencyConverter& model = control_->Model();
    const std::size_t lines = std::min(model.LineCount(), model.MenuTable.size());
    for (std::size_t i = 0; i < lines; ++i)
        if (SeriesRefusalOf(model, i) == TSeriesRefusal::None)
            if (const auto s = MakeTrendSeries(model, i))
                choice_->addItem(Text(s->Title()), QVariant::fromValue(static_cast<qulonglong>(i)));
    const int at = choice_->findText(current);
    if (at >= 0) choice_->setCurrentIndex(at);
}

void TForm_Trend::BuildSeries() {
    for (TDrawn& d : drawn_) {
        for (QLineSeries* s : d.segments) {
            chart_->removeSeries(s);
            delete s;
        }
        if (d.axis) {
            chart_->removeAxis(d.axis);
            delete d.axis;
        }
    }
    drawn_.clear();
    const TTrendRecord* record = control_->Record();
    drawnSeries_ = record ? record->Series() : std::vector<TTrendSeries>{};
    const int selected = values_->currentIndex().isValid() ? values_->currentIndex().row() : 0;
    values_->clear();
    for (std::size_t k = 0; k < drawnSeries_.size(); ++k) {
        TDrawn d;
        d.axis = new QValueAxis();
        d.axis->setLinePenColor(kColours[k]);
        d.axis->setLabelsColor(kColours[k]);
        // Eight scales side by side share 0.4 of the plot's width: short labels
        // ("1.5", "600") a point smaller, and no title, which would take a strip of
        // its own; the unit is in the value's name in the list, in the same colour.
        d.axis->setLabelFormat("%g");
        QFont labels = d.axis->labelsFont();
        labels.setPointSizeF(std::max(6.0, labels.pointSizeF() - 1));
        d.axis->setLabelsFont(labels);
        // Every value keeps its scale in sight, in its line's colour: eight axes, four
        // a side, read better than eight strips an eighth of the plot high each.
        chart_->addAxis(d.axis, k % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
        auto* first = new QLineSeries();
        first->setName(Text(drawnSeries_[k].Title()));
        // A cosmetic pen of one pixel takes the painter's fast path for long polylines.
        QPen pen(kColours[k], 1);
        pen.setCosmetic(true);
        first->setPen(pen);
        chart_->addSeries(first);
        first->attachAxis(timeAxis_);
        d.segments.push_back(first);
        drawn_.push_back(d);
        auto* item = new QTreeWidgetItem(values_, {Text(drawnSeries_[k].Title()), QString()});
        item->setForeground(0, kColours[k]);
    }
    if (!drawnSeries_.empty())
        values_->setCurrentItem(values_->topLevelItem(std::clamp(selected, 0, int(drawnSeries_.size()) - 1)));
    drawnNormalised_ = !normalised_->isChecked(); // the axes are attached anew
    FillChoice();
}

void TForm_Trend::Refresh() {
    const TTrendRecord* record = control_->Record();
    if (record != drawnRecord_ || (record && record->Series() != drawnSeries_) ||
        (!record && !drawn_.empty())) {
        drawnRecord_ = record;
        BuildSeries();
        drawnRevision_ = UINT64_MAX;
    }
    if (choice_->count() == 0 && control_->TablesIn()) FillChoice();
    UpdateStatus();
    if (following_) {
        toMs_ = std::max(LastTimeMs(), kLiveSpanMs);
        fromMs_ = toMs_ - kLiveSpanMs;
    }
    const bool normalised = normalised_->isChecked();
    // Columns of kPixelsPerColumn pixels: every point drawn is also stroked for the
    // chart's hover shape, so fewer points cost less than a finer line shows.
    const int width = std::max(25, static_cast<int>(chart_->plotArea().width()) / kPixelsPerColumn);
    const std::uint64_t revision = control_->Revision();
    if (revision == drawnRevision_ && drawnRange_ == std::make_pair(fromMs_, toMs_) &&
        normalised == drawnNormalised_ && width == drawnWidth_)
        return;
    timeAxis_->setRange(static_cast<double>(fromMs_) / 1000.0, static_cast<double>(toMs_) / 1000.0);
    DrawTimeTicks(record);

    if (normalised != drawnNormalised_) {
        for (TDrawn& d : drawn_)
            for (QLineSeries* s : d.segments) {
                for (QAbstractAxis* a : s->attachedAxes())
                    if (a != timeAxis_) s->detachAxis(a);
                s->attachAxis(normalised ? unitAxis_ : d.axis);
            }
    }
    unitAxis_->setVisible(normalised || drawn_.empty());
    for (std::size_t k = 0; k < drawn_.size(); ++k)
        drawn_[k].axis->setVisible(!normalised);

    if (record) {
        // One row either side, so the line runs to the plot's edges.
        TTrendRange range = record->RowsBetween(fromMs_, toMs_);
        if (range.First > 0) {
            --range.First;
            ++range.Count;
        }
        if (range.First + range.Count < record->size()) ++range.Count;
        const double msPerColumn = static_cast<double>(toMs_ - fromMs_) / width;
        for (std::size_t k = 0; k < drawn_.size(); ++k) {
            TDrawn& d = drawn_[k];
            const auto minMax = record->MinMax(k, range);
            double low = minMax ? minMax->Min : 0.0;
            double high = minMax ? minMax->Max : 1.0;
            if (high - low < 1e-9) {
                low -= 1.0;
                high += 1.0;
            }
            // The scale moves only when the values leave it or fill less than half of
            // it: a new scale lays the whole chart out anew, the costliest part of a redraw.
            const double axisLow = d.axis->min(), axisHigh = d.axis->max();
            if (!d.scaled || low < axisLow || high > axisHigh || (high - low) < 0.5 * (axisHigh - axisLow)) {
                const double pad = (high - low) * 0.1;
                d.axis->setRange(low - pad, high + pad);
                // Round ticks read better; the series' own points are not moved by it.
                d.axis->applyNiceNumbers();
                d.scaled = true;
            }
            const auto y = [&](double v) { return normalised ? (v - low) / (high - low) : v; };

            // A plot with very many breaks joins the last of them rather than making ever more lines.
            constexpr std::size_t kMaxSegments = 32;
            const auto reduced = record->PlotSegments(k, range, fromMs_, msPerColumn, kMaxSegments);
            std::vector<QList<QPointF>> segments;
            for (const auto& seg : reduced) {
                QList<QPointF>& points = segments.emplace_back();
                points.reserve(static_cast<qsizetype>(seg.size()));
                for (const auto& p : seg)
                    points.append(QPointF(static_cast<double>(p.TimeMs) / 1000.0, y(p.Value)));
            }
            for (std::size_t s = 0; s < segments.size() || s < d.segments.size(); ++s) {
                if (s >= d.segments.size()) {
                    auto* extra = new QLineSeries();
                    extra->setPen(d.segments.front()->pen());
                    chart_->addSeries(extra);
                    extra->attachAxis(timeAxis_);
                    extra->attachAxis(normalised ? unitAxis_ : d.axis);
                    for (QLegendMarker* m : chart_->legend()->markers(extra))
                        m->setVisible(false);
                    d.segments.push_back(extra);
                }
                if (s < segments.size())
                    d.segments[s]->replace(segments[s]);
                else if (d.segments[s]->count() > 0)
                    d.segments[s]->clear();
            }
            // The first segment carries the legend; an axis needs a series attached to draw.
            if (d.segments.front()->attachedAxes().size() < 2)
                d.segments.front()->attachAxis(normalised ? unitAxis_ : d.axis);
        }
    }
    drawnRevision_ = revision;
    drawnRange_ = {fromMs_, toMs_};
    drawnNormalised_ = normalised;
    drawnWidth_ = width;
    if (cursorMs_) {
        const double x = static_cast<double>(*cursorMs_) / 1000.0;
        cursorLine_->replace(QList<QPointF>{{x, 0.0}, {x, 1.0}});
    }
    UpdateValueList();
}

void TForm_Trend::UpdateStatus() {
    std::string text = control_->Notice();
    const auto add = [&](const char* part) {
        if (!text.empty()) text += " ";
        text += part;
    };
    if (control_->LinePaused()) add(trendui::LineBusy);
    if (!following_) add(trendui::Held);
    status_->setText(Text(text));
    pause_->setText(QString::fromUtf8(following_ ? trendui::Pause : trendui::Continue));
}

void TForm_Trend::UpdateValueList() {
    const TTrendRecord* record = control_->Record();
    if (!record || !cursorMs_) {
        cursorLabel_->clear();
        for (int i = 0; i < values_->topLevelItemCount(); ++i)
            values_->topLevelItem(i)->setText(1, QString());
        return;
    }
    // The desktop's decimal separator, but no grouping: "1029", as the converter writes it.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString when = locale.toString(static_cast<double>(*cursorMs_) / 1000.0, 'f', 3) + " s";
    // The clock time of the nearest row at or before the cursor.
    const TTrendRange before = record->RowsBetween(INT64_MIN, *cursorMs_);
    if (before.Count > 0) {
        const TTrendRow& row = record->Row(before.First + before.Count - 1);
        const auto wall = row.WallMs + (*cursorMs_ - row.TimeMs);
        when += "  " + QDateTime::fromMSecsSinceEpoch(wall).toString("HH:mm:ss.zzz");
    }
    cursorLabel_->setText("Kurzor: " + when);
    for (int i = 0; i < values_->topLevelItemCount() && std::size_t(i) < record->Series().size(); ++i) {
        const TTrendSeries& series = record->Series()[static_cast<std::size_t>(i)];
        const auto word = record->WordAt(static_cast<std::size_t>(i), *cursorMs_);
        const auto number = word ? series.Number(*word) : std::nullopt;
        QString text;
        if (number) {
            // With the decimals the format shows ("35,0 Hz"), as the grid and the terminal do.
            text = Text(number->Text(QString(locale.decimalPoint()).toStdString()));
            if (!series.Unit.empty()) text += " " + Text(series.Unit);
        } else {
            text = "-";
        }
        values_->topLevelItem(i)->setText(1, text);
    }
}

void TForm_Trend::SetCursor(std::int64_t timeMs) {
    cursorMs_ = timeMs;
    const double x = static_cast<double>(timeMs) / 1000.0;
    cursorLine_->replace(QList<QPointF>{{x, 0.0}, {x, 1.0}});
    UpdateValueList();
}

void TForm_Trend::Hold() {
    following_ = false;
    UpdateStatus();
}

void TForm_Trend::Bt_PauseClick() {
    following_ = !following_;
    Refresh();
    UpdateStatus();
}

void TForm_Trend::ZoomTime(double factor, std::int64_t atMs) {
    Hold();
    const double span = std::clamp(static_cast<double>(toMs_ - fromMs_) * factor, 200.0, 24.0 * 3600 * 1000);
    const double share =
        toMs_ > fromMs_ ? static_cast<double>(atMs - fromMs_) / static_cast<double>(toMs_ - fromMs_) : 0.5;
    fromMs_ = atMs - static_cast<std::int64_t>(std::llround(span * std::clamp(share, 0.0, 1.0)));
    toMs_ = fromMs_ + static_cast<std::int64_t>(std::llround(span));
    Refresh();
}

void TForm_Trend::PanTime(std::int64_t byMs) {
    Hold();
    fromMs_ += byMs;
    toMs_ += byMs;
    Refresh();
}

bool TForm_Trend::AddSeries(std::size_t menuIndex) {
    const TSeriesRefusal refusal = control_->AddSeries(menuIndex);
    if (refusal != TSeriesRefusal::None) {
        // Without tables no line is any value yet: the trend's own notice says why.
        const std::string notice = control_->Notice();
        const bool waiting = refusal == TSeriesRefusal::NoLine && !notice.empty();
        dialog_.Show(TIconKind::Warning, trendui::WarningCaption,
                     waiting ? notice : SeriesRefusalText(refusal), btn::Ok);
        return false;
    }
    Refresh();
    return true;
}

void TForm_Trend::Bt_AddClick() {
    if (choice_->currentIndex() < 0) return;
    AddSeries(static_cast<std::size_t>(choice_->currentData().toULongLong()));
}

void TForm_Trend::Bt_RemoveClick() {
    const QModelIndex current = values_->currentIndex();
    if (!current.isValid()) return;
    control_->RemoveSeries(static_cast<std::size_t>(current.row()));
    Refresh();
}

QString TForm_Trend::ProposedName(bool image) const {
    const TFrequencyConverter& model = control_->Model();
    std::string type, serial;
    try {
        type = model.TypeText();
        serial = model.ManufacturerNumberText();
    } catch (const TRangeError&) {
        // No converter identified: the time alone names the file.
    }
    const auto now = QDateTime::currentMSecsSinceEpoch();
    return QString::fromStdString(ConverterFileStem(type, serial, now)) + (image ? ".png" : ".csv");
}

std::optional<QString> TForm_Trend::AskFileName(bool image) {
    const std::string folder = folders_ ? folders_->StartFolder(folderkind::Export) : std::string();
    std::optional<QString> chosen;
    const QString proposed = ProposedName(image);
    if (fileName_) {
        chosen = fileName_(image, proposed);
    } else {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(
            {image ? QString::fromUtf8("PNG kép (*.png)") : QString::fromUtf8("Pontosvesszős szöveg (*.csv)"),
             QString::fromUtf8("Minden fájl (*)")});
        dialog.setDefaultSuffix(image ? "png" : "csv");
        if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        chosen = dialog.selectedFiles().front();
    }
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    if (folders_) folders_->Remember(folderkind::Export, chosen->toStdString());
    return chosen;
}

void TForm_Trend::ShowError(const std::string& title, const std::string& line) {
    if (!line.empty()) dialog_.QueueLine(line);
    dialog_.Show(TIconKind::Error, trendui::ErrorCaption, title, btn::Ok);
}

void TForm_Trend::Bt_SaveClick() {
    const TTrendRecord* record = control_->Record();
    if (!record) return;
    const auto path = AskFileName(false);
    if (!path) return;
    const TTrendCsvResult result =
        WriteTrendCsv(*record, path->toStdString(), QString(QLocale().decimalPoint()).toStdString());
    if (!result.Ok) ShowError(result.Error, path->toStdString());
}

void TForm_Trend::DrawTimeTicks(const TTrendRecord* record) {
    // The record's start as a local clock time, for the clock ticks of a long span.
    std::int64_t startLocalMs = 0;
    if (const auto start = record ? record->StartWallMs() : std::nullopt)
        startLocalMs = *start + std::int64_t{QDateTime::fromMSecsSinceEpoch(*start).offsetFromUtc()} * 1000;
    const QString separator = QLocale().decimalPoint();
    std::vector<TTimeTick> ticks =
        TimeAxisTicks(fromMs_, toMs_, startLocalMs, separator.isEmpty() ? '.' : separator.at(0).toLatin1());
    // A live view moves with every sample, its ticks only now and then: the axis is
    // rebuilt when they change, or when the view starts before the first category
    // (whose start would then be drawn inside the plot).
    const double from = static_cast<double>(fromMs_) / 1000.0;
    if (ticks == drawnTicks_ && from >= timeAxis_->startValue()) return;
    for (const QString& label : timeAxis_->categoriesLabels()) timeAxis_->remove(label);
    timeAxis_->setStartValue(from);
    for (const TTimeTick& tick : ticks) timeAxis_->append(Text(tick.Label), tick.Seconds);
    timeAxis_->setTitleText(toMs_ - fromMs_ > kClockTicksBeyondMs ? QString::fromUtf8(trendui::ClockAxis) : "s");
    drawnTicks_ = std::move(ticks);
}

QString TForm_Trend::ImageTitle() const {
    const TFrequencyConverter& model = control_->Model();
    QString title;
    try {
        title = Text(model.TypeText()) + QString::fromUtf8(", gyári szám ") + Text(model.ManufacturerNumberText());
    } catch (const TRangeError&) {
        title = QString::fromUtf8(trendui::Title);
    }
    const TTrendRecord* record = control_->Record();
    const auto start = record ? record->StartWallMs() : std::nullopt;
    if (!start) return title;
    const auto clock = [&](std::int64_t ms) {
        return QDateTime::fromMSecsSinceEpoch(*start + ms).toString("yyyy.MM.dd hh:mm:ss");
    };
    return title + QString::fromUtf8(" — ") + clock(fromMs_) + QString::fromUtf8(" – ") +
           clock(toMs_).section(' ', 1);
}

void TForm_Trend::Bt_SaveImageClick() {
    const auto path = AskFileName(true);
    if (!path) return;
    // The picture says whose trend it is and when: the plot carries the title while it is taken.
    const QString shownTitle = chart_->title();
    chart_->setTitle(ImageTitle());
    const QPixmap plot = view_->grab();
    chart_->setTitle(shownTitle);
    // The list of the values under the plot, as in the window: it names the lines.
    const QPixmap names = values_->grab();
    QPixmap picture(std::max(plot.width(), names.width()), plot.height() + names.height());
    picture.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, plot);
        painter.drawPixmap(0, plot.height(), names);
    }
    // Encoded first, then written as every kept file is: a failed write leaves the
    // picture that was there before.
    QByteArray png;
    QBuffer buffer(&png);
    bool ok = buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG");
    if (ok) {
        const std::string_view pieces[] = {
            std::string_view(png.constData(), static_cast<std::size_t>(png.size()))};
        ok = WriteFileReplacing(path->toStdString(), pieces, nullptr, nullptr);
    }
    if (!ok) ShowError(trendui::ImageFailed, path->toStdString());
}

} // namespace tvx
