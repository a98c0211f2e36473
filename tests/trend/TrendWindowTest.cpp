// The trend window offscreen, over a record filled by hand: its series and legend
// texts, the time axis that follows the newest rows until held, the cursor's
// readout, the plot's points per pixel column and its breaks, the files it saves
// and the values it refuses; and the parameters window's request for a line's trend.
#include "trend/ui/Form_Trend.h"

#include "base/FileWrite.h"
#include "params/ui/Form_ParamModify.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "protocol/TextCodec.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"
#include "trend/TrendCsv.h"
#include "trend/TrendRecorder.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QValueAxis>

#include <QCategoryAxis>
#include <QDateTime>
#include <gtest/gtest.h>

#include <fstream>

namespace tvx {
namespace {

using test::TTempFolder;
using testing::BuildSampleModel;
using testing::LineOf;

// The window's view of a recorder the test fills.
class THandControl final : public ITrendControl {
public:
    THandControl(TFrequencyConverter& model, TTrendRecorder& recorder) : model_(model), recorder_(recorder) {}
    const TTrendRecord* Record() const override { return &recorder_.Record(); }
    std::uint64_t Revision() const override { return recorder_.Revision(); }
    bool LinePaused() const override { return recorder_.Paused(); }
    std::string Notice() const override { return notice; }
    const TFrequencyConverter& Model() const override { return model_; }
    bool TablesIn() const override { return model_.MenuCount > 0; }
    TSeriesRefusal AddSeries(std::size_t menuIndex) override {
        auto chosen = recorder_.Series();
        const auto refusal = ChooseTrendSeries(chosen, model_, menuIndex);
        if (refusal == TSeriesRefusal::None) recorder_.ChangeSeries(chosen);
        return refusal;
    }
    void RemoveSeries(std::size_t series) override {
        auto chosen = recorder_.Series();
        chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(series));
        recorder_.ChangeSeries(chosen);
    }
    std::string notice;

private:
    TFrequencyConverter& model_;
    TTrendRecorder& recorder_;
};

class TrendWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(BuildSampleModel(model), "");
        for (const char* number : {"1-1-1", "1-1-2", "2-1-1"})
            ASSERT_EQ(ChooseTrendSeries(series, model, LineOf(model, number)), TSeriesRefusal::None);
        recorder = std::make_unique<TTrendRecorder>(
            series, [] { return std::int64_t{0}; }, [this] { return wall; });
        auto hand = std::make_unique<THandControl>(model, *recorder);
        control = hand.get();
        frame.setCentralWidget(area);
        frame.resize(1000, 760);
        window = new TForm_Trend(std::move(hand), dialog, area);
        window->SetFileNameSource([this](bool image, const QString& proposed) -> std::optional<QString> {
            asked.push_back(image);
            proposals.push_back(proposed.toStdString());
            return fileName;
        });
        frame.show();
        window->showMaximized();
        QApplication::processEvents();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // Rows every 25 ms from `fromMs` to `toMs` of the engine's clock: the frequency
    // (1-1-1, one decimal) rises by 0.1 Hz a row, the current is 12.0 A, 2-1-1 stays out.
    void Fill(std::int64_t fromMs, std::int64_t toMs) {
        for (std::int64_t t = fromMs; t <= toMs; t += 25) {
            wall = 1'780'000'000'000 + t;
            const std::uint16_t params[] = {1, 2};
            const std::uint16_t words[] = {static_cast<std::uint16_t>(t / 25 % 60000), 120};
            recorder->TrendSample(static_cast<std::uint64_t>(t), params, words);
        }
    }
    QString CursorValue(int k) const { return window->ValueList()->topLevelItem(k)->text(1); }

    TFrequencyConverter model;
    std::vector<TTrendSeries> series;
    std::unique_ptr<TTrendRecorder> recorder;
    std::int64_t wall = 0;
    THandControl* control = nullptr;
    TScriptedMessageDialog dialog;
    QMainWindow frame;
    QMdiArea* area = new QMdiArea;
    TForm_Trend* window = nullptr;
    std::optional<QString> fileName;
    std::vector<bool> asked;
    std::vector<std::string> proposals;
    TTempFolder folder;
};

TEST_F(TrendWindow, OneLinePerValueWithItsNumberTextAndUnitInTheLegend) {
    EXPECT_EQ(window->objectName(), "Form_Trend");
    EXPECT_EQ(window->windowTitle(), "Trend");
    const std::vector<QString> expected{"1-1-1 Kimenő frekv. [Hz]", QString::fromStdString(series[1].Title()),
                                        QString::fromStdString(series[2].Title())};
    EXPECT_EQ(window->LegendTexts(), expected);
    // Only the values' first lines carry a legend text: not the cursor, not a line after a break.
    Fill(0, 1000);
    recorder->TrendGap(1100);
    Fill(1500, 2000);
    window->Refresh();
    std::vector<QString> labels;
    for (QLegendMarker* marker : window->Chart()->legend()->markers())
        if (!marker->label().isEmpty()) labels.push_back(marker->label());
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(window->Chart()->legend()->markers().size(), 3 + 2 + 1)
        << "two lines after the break, the cursor";
    // Every value's scale in sight, in its line's colour, alternately left and right.
    std::vector<Qt::Alignment> sides;
    for (QAbstractAxis* axis : window->Chart()->axes(Qt::Vertical))
        if (axis->isVisible()) sides.push_back(axis->alignment());
    EXPECT_EQ(sides, (std::vector<Qt::Alignment>{Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft}));
    // The list beside the plot names them too, and the choice offers numeric lines only.
    ASSERT_EQ(window->ValueList()->topLevelItemCount(), 3);
    EXPECT_EQ(window->ValueList()->topLevelItem(0)->text(0), expected[0]);
    EXPECT_GE(window->ValueChoice()->findText("1-1-3", Qt::MatchStartsWith), 0);
    for (int i = 0; i < window->ValueChoice()->count(); ++i)
        EXPECT_EQ(SeriesRefusalOf(model, window->ValueChoice()->itemData(i).toULongLong()),
                  TSeriesRefusal::None);
}

// Zoomed out beyond ten minutes, the axis reads the clock: each label is the
// local time at its tick, on whole minutes.
TEST_F(TrendWindow, ALongViewReadsClockTimes) {
    Fill(0, 20 * 60000);
    window->Refresh();
    window->ZoomTime(20, 20 * 60000);
    window->Refresh();
    ASSERT_GT(window->TimeRange().second - window->TimeRange().first, 10 * 60000);
    auto* time = qobject_cast<QCategoryAxis*>(window->Chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->titleText(), QString::fromUtf8("Idő"));
    const QStringList labels = time->categoriesLabels();
    ASSERT_GE(labels.size(), 4);
    const std::int64_t start = 1'780'000'000'000; // the wall clock of the record's first row
    for (const QString& label : labels) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(start + std::llround(time->endValue(label) * 1000));
        EXPECT_EQ(label, at.toString("hh:mm"));
        EXPECT_EQ(at.time().second(), 0) << label.toStdString();
        EXPECT_EQ(at.time().msec(), 0) << label.toStdString();
    }
}

TEST_F(TrendWindow, TheTimeAxisFollowsTheNewestRowsUntilHeld) {
    Fill(0, 70000);
    window->Refresh();
    EXPECT_TRUE(window->Following());
    EXPECT_EQ(window->TimeRange(), std::make_pair(std::int64_t{10000}, std::int64_t{70000}));
    // Ticks on round seconds from the record's start: 10, 20, ... for a minute.
    auto* time = qobject_cast<QCategoryAxis*>(window->Chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->categoriesLabels(), (QStringList{"10", "20", "30", "40", "50", "60", "70"}));
    EXPECT_EQ(time->endValue("40"), 40.0);
    EXPECT_EQ(time->titleText(), "s");

    // "Szünet": the view stands while the record grows.
    window->Button("Bt_Pause")->click();
    EXPECT_EQ(window->Button("Bt_Pause")->text(), "Folytatás");
    Fill(70025, 90000);
    window->Refresh();
    EXPECT_EQ(window->TimeRange(), std::make_pair(std::int64_t{10000}, std::int64_t{70000}));
    EXPECT_TRUE(window->StatusLabel()->text().contains(QString::fromUtf8(trendui::Held)));
    EXPECT_EQ(recorder->Record().Last().TimeMs, 90000) << "recording goes on";

    // "Folytatás": live again.
    window->Button("Bt_Pause")->click();
    EXPECT_EQ(window->Button("Bt_Pause")->text(), "Szünet");
    EXPECT_EQ(window->TimeRange(), std::make_pair(std::int64_t{30000}, std::int64_t{90000}));

    // A zoom or a pan holds the view as well; the zoom keeps the time under the mouse in place.
    window->ZoomTime(0.5, 60000);
    EXPECT_FALSE(window->Following());
    EXPECT_EQ(window->TimeRange(), std::make_pair(std::int64_t{45000}, std::int64_t{75000}));
    window->PanTime(-5000);
    EXPECT_EQ(window->TimeRange(), std::make_pair(std::int64_t{40000}, std::int64_t{70000}));
    Fill(90025, 95000);
    window->Refresh();
    EXPECT_EQ(window->TimeRange(), std::make_pair(std::int64_t{40000}, std::int64_t{70000}));
    window->Bt_PauseClick();
    EXPECT_TRUE(window->Following());

    // Another job on the line is said, whatever the view does.
    recorder->TrendPaused(true);
    window->Refresh();
    EXPECT_TRUE(window->StatusLabel()->text().contains(QString::fromUtf8(trendui::LineBusy)));
    control->notice = "A táblázatok beolvasása alatt a trend áll.";
    window->Refresh();
    EXPECT_TRUE(window->StatusLabel()->text().startsWith(QString::fromStdString(control->notice)));
}

TEST_F(TrendWindow, TheCursorReadsEveryValueAtItsTime) {
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    Fill(0, 10000);
    recorder->TrendGap(10100);
    Fill(250000, 251000);
    window->Refresh();
    struct Case {
        std::int64_t atMs;
        QString frequency, current, maximum;
    } cases[] = {
        // With the decimals the value's format shows, as the grid writes it.
        {1000, "4,0 Hz", "12,0 A", "-"},      // row 40: 4.0 Hz
        {1010, "4,0 Hz", "12,0 A", "-"},      // the last value at or before
        {1260, "5,0 Hz", "12,0 A", "-"},      // 1250 ms: row 50
        {2525, "10,1 Hz", "12,0 A", "-"},     // the locale's decimal separator
        {11000, "-", "-", "-"},               // after the break, before the next value
        {250000, "1000,0 Hz", "12,0 A", "-"}, // no thousands grouping
        {250030, "1000,1 Hz", "12,0 A", "-"},
        {-100, "-", "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atMs);
        window->SetCursor(c.atMs);
        EXPECT_EQ(window->Cursor(), c.atMs);
        EXPECT_EQ(CursorValue(0), c.frequency);
        EXPECT_EQ(CursorValue(1), c.current);
        EXPECT_EQ(CursorValue(2), c.maximum);
    }
    window->SetCursor(2525);
    EXPECT_TRUE(window->CursorLabel()->text().contains("2,525 s"))
        << window->CursorLabel()->text().toStdString();
    // The cursor's line stands at its time, over the whole height.
    const auto lines = window->Chart()->series();
    const auto cursor = std::find_if(lines.begin(), lines.end(), [](QAbstractSeries* s) {
        auto* l = qobject_cast<QLineSeries*>(s);
        return l && l->count() == 2 && l->at(0).x() == 2.525 && l->at(1).x() == 2.525;
    });
    EXPECT_NE(cursor, lines.end());
}

TEST_F(TrendWindow, AnHourIsDrawnWithAboutTwoPointsAColumnAndBreaksAtGaps) {
    // An hour at 40 rows a second, a break in the middle.
    Fill(0, 1800000);
    recorder->TrendGap(1800010);
    Fill(1800050, 3600000);
    ASSERT_EQ(recorder->Record().size(), 144000u);
    window->ZoomTime(3600000.0 / TForm_Trend::kLiveSpanMs, 3600000);
    ASSERT_EQ(window->TimeRange(), std::make_pair(std::int64_t{0}, std::int64_t{3600000}));
    // As many columns as the plot has room for, within what a new layout of its axes moves.
    const int columns = window->DrawnColumns();
    EXPECT_NEAR(columns, window->Chart()->plotArea().width() / TForm_Trend::kPixelsPerColumn, 0.2 * columns);
    ASSERT_GT(columns, 100);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        // Two a column (one more at the break's column), and the rows either side of the view.
        EXPECT_LE(window->DrawnPoints(k), static_cast<std::size_t>(2 * (columns + 2) + 2));
        EXPECT_GE(window->DrawnPoints(k), static_cast<std::size_t>(columns));
    }
    // The rising frequency's smallest and largest value survive each column, and
    // no line of the frequency crosses the break.
    const QColor colour = window->ValueList()->topLevelItem(0)->foreground(0).color();
    double lowest = 1e9, highest = -1e9;
    int segments = 0;
    for (QAbstractSeries* s : window->Chart()->series()) {
        auto* line = qobject_cast<QLineSeries*>(s);
        if (!line || line->pen().color() != colour || line->count() == 0) continue;
        ++segments;
        const bool before = line->at(0).x() < 1800.005;
        for (const QPointF& p : line->points()) {
            EXPECT_EQ(p.x() < 1800.005, before) << p.x();
            lowest = std::min(lowest, p.y());
            highest = std::max(highest, p.y());
        }
    }
    EXPECT_EQ(segments, 2);
    EXPECT_EQ(lowest, 0.0);
    EXPECT_DOUBLE_EQ(highest, 5999.9) << "the largest frequency word, 59999 tenths";

    // Normalised: every value between 0 and 1 on one axis.
    window->NormalisedBox()->setChecked(true);
    for (QAbstractSeries* s : window->Chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(s))
            for (const QPointF& p : line->points()) {
                EXPECT_GE(p.y(), 0.0);
                EXPECT_LE(p.y(), 1.0);
            }
}

TEST_F(TrendWindow, SaveWritesTheRecordAndTheImageAndShowsWhatFailed) {
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    Fill(0, 2000);
    fileName = QString::fromStdString((folder / "trend.csv").string());
    window->Button("Bt_Save")->click();
    EXPECT_EQ(asked, std::vector<bool>{false});
    // Offered a name of the converter's type, serial number and the time.
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_NE(proposals[0].find("_" + model.ManufacturerNumberText() + "_"), std::string::npos) << proposals[0];
    EXPECT_EQ(proposals[0].substr(proposals[0].size() - 4), ".csv");
    EXPECT_EQ(proposals[0].find_first_of(" ()/"), std::string::npos) << proposals[0];
    ASSERT_TRUE(dialog.Shown().empty());
    const std::string written = TTempFolder::Read(folder / "trend.csv");
    EXPECT_EQ(written, Utf8ToCp1250(TrendCsvText(recorder->Record(), ",")));
    const std::string header = written.substr(0, written.find("\r\n"));
    EXPECT_EQ(header,
              Utf8ToCp1250("ms;Idő;1-1-1 Kimenő frekv. [Hz];" + series[1].Title() + ";" + series[2].Title()));
    EXPECT_NE(written.find(";0,1;12"), std::string::npos) << "the locale's decimal comma";

    // A folder that is not there: the message, and nothing written.
    fileName = QString::fromStdString((folder / "missing" / "trend.csv").string());
    window->Bt_SaveClick();
    ASSERT_EQ(dialog.Shown().size(), 1u);
    EXPECT_EQ(dialog.Shown()[0].icon, TIconKind::Error);
    EXPECT_EQ(dialog.Shown()[0].title, trendmsg::CannotCreate);

    fileName = QString::fromStdString((folder / "trend.png").string());
    window->Button("Bt_SaveImage")->click();
    EXPECT_EQ(asked.back(), true);
    EXPECT_EQ(proposals.back().substr(proposals.back().size() - 4), ".png");
    // Whose trend and when: type, serial number and the clock times the plot spans.
    const QString title = window->ImageTitle();
    EXPECT_TRUE(title.startsWith(QString::fromStdString(model.TypeText()))) << title.toStdString();
    EXPECT_TRUE(title.contains(QString::fromStdString(model.ManufacturerNumberText()))) << title.toStdString();
    EXPECT_EQ(title.count(':'), 4) << title.toStdString();
    EXPECT_TRUE(window->Chart()->title().isEmpty()) << "the window itself shows no title";
    const QImage image(fileName.value());
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 300);
    // The plot has no legend of its own: the picture carries the list of the values under it.
    EXPECT_FALSE(window->Chart()->legend()->isVisible());
    EXPECT_EQ(image.height(), window->ChartView()->height() + window->ValueList()->height());
    fileName = QString::fromStdString((folder / "missing" / "trend.png").string());
    window->Bt_SaveImageClick();
    ASSERT_EQ(dialog.Shown().size(), 2u);
    EXPECT_EQ(dialog.Shown()[1].title, trendui::ImageFailed);

    // A dialog closed without a name writes nothing and says nothing.
    fileName.reset();
    window->Bt_SaveClick();
    EXPECT_EQ(dialog.Shown().size(), 2u);
}

// The picture is written as every kept file is: a disk that fails at any step
// leaves the picture saved before byte for byte, and no half-written file beside it.
TEST_F(TrendWindow, AFailedImageWriteKeepsThePreviousPicture) {
    Fill(0, 2000);
    const std::filesystem::path png = folder / "trend.png";
    fileName = QString::fromStdString(png.string());
    window->Bt_SaveImageClick();
    ASSERT_TRUE(dialog.Shown().empty());
    const std::string previous = TTempFolder::Read(png);
    ASSERT_FALSE(QImage(fileName.value()).isNull());

    Fill(2025, 9000); // another picture
    window->Refresh();
    for (const TWriteStep failing : {TWriteStep::Write, TWriteStep::Sync, TWriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        dialog.Clear();
        SetWriteFaultHook([failing](TWriteStep step) { return step == failing; });
        window->Bt_SaveImageClick();
        SetWriteFaultHook(nullptr);
        ASSERT_EQ(dialog.Shown().size(), 1u);
        EXPECT_EQ(dialog.Shown()[0].icon, TIconKind::Error);
        EXPECT_EQ(dialog.Shown()[0].title, trendui::ImageFailed);
        EXPECT_EQ(dialog.Shown()[0].lines, std::vector<std::string>{png.string()});
        EXPECT_TRUE(TTempFolder::Read(png) == previous) << "the previous picture changed";
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"trend.png"});
    }

    // Without a fault the new picture takes the old one's place.
    window->Bt_SaveImageClick();
    EXPECT_EQ(dialog.Shown().size(), 1u);
    EXPECT_TRUE(TTempFolder::Read(png) != previous) << "the new picture was not written";
    EXPECT_FALSE(QImage(fileName.value()).isNull());
}

TEST_F(TrendWindow, ValuesAreAddedAndRemovedAndANinthOrANonNumberIsRefused) {
    Fill(0, 1000);
    for (const char* number : {"1-1-3", "1-1-4", "1-1-5", "1-1-6", "1-1-7"})
        EXPECT_TRUE(window->AddSeries(LineOf(model, number))) << number;
    EXPECT_EQ(window->LegendTexts().size(), 8u);
    EXPECT_TRUE(dialog.Shown().empty());
    EXPECT_TRUE(window->AddSeries(LineOf(model, "1-1-1"))) << "a value drawn already counts as accepted";

    struct Case {
        const char* number;
        const char* message;
    } refused[] = {{"1-1-8", "Legfeljebb 8 érték rajzolható!"}};
    for (const auto& c : refused) {
        EXPECT_FALSE(window->AddSeries(LineOf(model, c.number)));
        ASSERT_FALSE(dialog.Shown().empty());
        EXPECT_EQ(dialog.Shown().back().title, c.message);
        EXPECT_EQ(dialog.Shown().back().icon, TIconKind::Warning);
    }
    EXPECT_EQ(window->LegendTexts().size(), 8u);

    // "Eltávolítás" takes the chosen one; the rows of the others stay.
    window->ValueList()->setCurrentItem(window->ValueList()->topLevelItem(1));
    window->Button("Bt_Remove")->click();
    ASSERT_EQ(window->LegendTexts().size(), 7u);
    EXPECT_EQ(window->LegendTexts()[1], QString::fromStdString(series[2].Title()));
    EXPECT_EQ(recorder->Record().size(), 41u);
    // "Hozzáadás" from the choice.
    window->ValueChoice()->setCurrentIndex(window->ValueChoice()->findText("1-1-8", Qt::MatchStartsWith));
    window->Button("Bt_Add")->click();
    EXPECT_EQ(window->LegendTexts().size(), 8u);
    EXPECT_TRUE(window->LegendTexts().back().startsWith("1-1-8"));

    // A line that is no number (a heading or a selector) is refused with its message.
    dialog.Clear();
    std::size_t selector = 0;
    for (std::size_t i = 0; i < model.LineCount(); ++i)
        if (SeriesRefusalOf(model, i) == TSeriesRefusal::Selector) selector = i;
    ASSERT_NE(selector, 0u);
    window->ValueList()->setCurrentItem(window->ValueList()->topLevelItem(0));
    window->Bt_RemoveClick();
    EXPECT_FALSE(window->AddSeries(selector));
    ASSERT_EQ(dialog.Shown().size(), 1u);
    EXPECT_EQ(dialog.Shown()[0].title, "Ez a paraméter nem számérték!");
    EXPECT_EQ(window->LegendTexts().size(), 7u);
}

// The parameters window's context menu on a line asks for that line's trend; the
// main window, which owns the trend window, hears it.
TEST(ParametersTrendRequest, TheContextMenuOnALineAsksForItsTrend) {
    TFrequencyConverter model;
    TScriptedMessageDialog dialog;
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    frame.resize(900, 800);
    auto* select = new TForm_ParamSelect(dialog, &frame);
    auto* modify = new TForm_ParamModify(model, dialog, &frame);
    auto* form = new TForm_Parameters(model, *select, *modify, nullptr, area);
    ASSERT_EQ(BuildSampleModel(model), "");
    form->EnableCommands(true);
    form->BuildRows(0);
    form->Grid()->setEnabled(true);
    frame.show();
    form->show();
    QApplication::processEvents();

    QSignalSpy requests(form, &TForm_Parameters::TrendRequested);
    int row = -1;
    for (std::size_t r = 0; r < form->Core().RowCount(); ++r)
        if (form->Core().Row(r).IsMenuRow && form->Core().Row(r).MenuIndex == LineOf(model, "1-1-1"))
            row = static_cast<int>(r);
    ASSERT_GE(row, 0) << "1-1-1 is in view";
    // The menu pops up at the line; its item is chosen as a user would.
    bool offered = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* item = menu->findChild<QAction*>("Menu_Trend");
        offered = item && item->text() == QString::fromUtf8("Trend rajzolása");
        if (item) menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The right button's context menu event, as the window system sends it to the grid's viewport.
    QWidget* viewport = form->Grid()->viewport();
    const QPoint at = form->Grid()->CellRect(row, 1).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    EXPECT_TRUE(offered);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][0].value<std::uint16_t>(), LineOf(model, "1-1-1"));
    EXPECT_EQ(form->Grid()->CurrentRow(), row) << "the line is selected";

    // A row that shows no menu line asks for nothing.
    form->TrendRowClick(-1);
    form->TrendRowClick(static_cast<int>(form->Core().RowCount()));
    EXPECT_EQ(requests.size(), 1);
}

} // namespace
} // namespace tvx
