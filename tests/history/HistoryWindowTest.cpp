// The history window offscreen over a real history file and the sample
// converter's tables: the converters and the timeline in the converter's words,
// one parameter's story, and what a kept set can be made into (a comparison, a
// parameter file, a load into the converter's working set, an export).
#include "files/ParamFile.h"
#include "history/HistoryRecorder.h"
#include "history/ui/Form_History.h"
#include "params/ParamCompare.h"
#include "protocol/TextCodec.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tvx {
namespace {

using test::TTempFolder;

// Answers the window's questions about the main program from three fields the tests flip. Every
// command reports enabled and does nothing. reading, busy and tablesIn are what the history window
// reads back: busy makes the load refuse, and clearing tablesIn takes the converter out of the
// compare choices.
struct TCommands final : IMainCommands {
    bool CommandEnabled(TMainCommand) const override { return true; }
    void RunCommand(TMainCommand) override {}
    bool TablesReading() const override { return reading; }
    bool LineBusy() const override { return busy; }
    bool TablesIn() const override { return tablesIn; }
    void SetSendHoldoff(int) override {}
    void StartTransfer(TSelectionCode, bool, std::uint16_t) override {}
    void ShowExport(TFrequencyConverter&) override {}
    void ShowPrint(TFrequencyConverter&) override {}
    // The defaults describe an idle line with the converter's tables read in, so a compare offers
    // the converter's set unless a test clears tablesIn.
    bool reading = false, busy = false, tablesIn = true;
};

// The program around the window: a real store and a converter model; the
// comparison is computed as the comparison window would and kept for the test.
struct THost final : IHistoryHost {
    THistoryStore* Store() override { return store; }
    TCacheFolders Folders() const override { return folders; }
    TFrequencyConverter& Converter() override { return *converter; }
    IMainCommands& Commands() override { return commands; }
    // Opens no window. It records the two names and whether the converter took part, then runs
    // CompareSets: pairing by file load against the converter, or by menu number between two kept
    // sets. The tests inspect comparison.Rows afterwards.
    void ShowCompare(TFrequencyConverter& set, const std::string& name, TFrequencyConverter& other,
                     const std::string& otherName, bool withConverter) override {
        compared = {name, otherName};
        comparedWithConverter = withConverter;
        comparison = CompareSets(set, other, withConverter ? TComparePairing::FileLoad : TComparePairing::MenuNumber);
    }
    // Counts the window's reports of a load into the working set. The tests expect 0 after every
    // refusal and 1 after the accepted load.
    void WorkingSetLoaded() override { ++loads; }

    // SetUp points this at the fixture's store; a test sets it back to null to show the window
    // with no history.
    THistoryStore* store = nullptr;
    TCacheFolders folders;
    TFrequencyConverter* converter = nullptr;
    TCommands commands;
    std::pair<std::string, std::string> compared;
    bool comparedWithConverter = false;
    TCompareResult comparison;
    int loads = 0;
};

// Builds a history with two kept sets, two outside changes between them and one refused write,
// then opens the window on it. The chooser and the file dialog are lambdas that record what they
// are offered and answer what the test set.
class HistoryWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testing::WriteSampleCache(dir_.Path()), "");
        ASSERT_EQ(testing::BuildSampleModel(converter_), "");
        ASSERT_TRUE(store_.Open(folders_.data / historytext::FileName));
        // Settings a user changes: plain numbers outside main menu 1 that a file may load.
        for (std::size_t m = 0; m < converter_.LineCount() && changed_.size() < 2; ++m) {
            const TMenuEntry& e = converter_.MenuTable[m];
            if (e.Has(TMenuFlag::Heading) || !e.Has(TMenuFlag::Transferable) ||
                !e.HasAccess(TAccessFlag::LoadSameType) || testing::Trimmed(converter_.MenuNumberText(m, true)).rfind("1-", 0) == 0)
                continue;
            const TParamEntry& p = converter_.ParamTable[e.ParamIndex()];
            // Only lines with format at most 2, Max above Min and no lock while running are taken.
            // Flipping such a value between Min and Max always changes it. The loop stops at two
            // lines, and the assertion after it fails the setup if the sample model offers fewer.
            if (p.Format() > 2 || p.Max <= p.Min || p.LockedWhileRunning()) continue;
            changed_.push_back(m);
        }
        ASSERT_EQ(changed_.size(), 2u);

        THistoryRecorder recorder(store_);
        // The first read of a converter keeps a set with no changes. The store then knows the
        // unit, and its last snapshot is the older set the tests later select.
        ASSERT_TRUE(recorder.SetRead(converter_).Empty());
        unit_ = store_.ConverterSeen(converter_.Identity).value();
        older_ = store_.LastSnapshot(unit_).value().Id;
        // Changed at the keypad since, then read again: two changes and a newer set.
        for (const std::size_t m : changed_) {
            TParamEntry& p = converter_.ParamTable[converter_.MenuTable[m].ParamIndex()];
            before_.push_back(p.Value);
            // Sets the value to the other end of its range and keeps the old one in before_. The
            // second read therefore finds exactly two changes, and the older set still holds the
            // before_ values.
            p.Value = p.Value == p.Max ? p.Min : p.Max;
        }
        ASSERT_EQ(recorder.SetRead(converter_).Changes.size(), 2u);
        // And a write the converter refused.
        THistoryWriteIntent intent{testing::Trimmed(converter_.MenuNumberText(changed_[0], true)),
                                   converter_.MenuTable[changed_[0]].ParamIndex(), before_[0], before_[0],
                                   {before_[0]}};
        const std::int64_t write = store_.WriteQueued(unit_, 0, intent).value();
        ASSERT_TRUE(store_.WriteEnded(write, TWriteEnding::Refused, 3));

        // The window takes ownership of the host, so host_ keeps a raw pointer. Through it the
        // tests change the store and commands and read back what was compared or loaded.
        auto host = std::make_unique<THost>();
        host_ = host.get();
        host_->store = &store_;
        host_->folders = folders_;
        host_->converter = &converter_;
        window_ = std::make_unique<TForm_History>(std::move(host), messages_);
        // Records the offered choices and answers the index in choose_, which is 0 unless a test
        // changes it.
        window_->SetChooser([this](const std::vector<QString>& choices) {
            choices_ = choices;
            return choose_;
        });
        // Records the proposed name and answers a fixed path in the temp folder: kept.par for a
        // parameter file, timeline.csv otherwise. When answerFile_ is false it answers nothing.
        window_->SetFileAsker([this](bool parameterFile, const QString& proposed) -> std::optional<QString> {
            proposed_ = proposed.toStdString();
            if (!answerFile_) return std::nullopt;
            return QString::fromStdString((dir_.Path() / (parameterFile ? "kept.par" : "timeline.csv")).string());
        });
    }
    // The indices of the shown events of one kind, in the window's newest-first order, so tests
    // find rows without fixed positions.
    std::vector<int> RowsOf(THistoryEventKind kind) const {
        std::vector<int> rows;
        for (std::size_t r = 0; r < window_->Browse()->Events().size(); ++r)
            if (window_->Browse()->Events()[r].Kind == kind) rows.push_back(static_cast<int>(r));
        return rows;
    }
    QString CellText(int row, int column) const {
        return window_->Timeline()->model()->index(row, column).data().toString();
    }
    // With two snapshot rows, the second is the set read before the keypad changes, whose values
    // are before_.
    void SelectOlderSet() {
        const auto sets = RowsOf(THistoryEventKind::Snapshot);
        ASSERT_EQ(sets.size(), 2u);
        window_->SelectRow(sets[1]); // newest first
    }
    std::uint16_t ValueOf(std::size_t line) const {
        return converter_.ParamTable[converter_.MenuTable[line].ParamIndex()].Value;
    }

    TTempFolder dir_;
    TCacheFolders folders_ = TCacheFolders::Under(dir_.Path());
    TFrequencyConverter converter_;
    // The store's clock starts here and each call adds 60000 before returning. Every record thus
    // gets a distinct, later time, which fixes the newest-first order.
    std::int64_t now_ = 1'765'000'000'000;
    THistoryStore store_{{"tarvolinex", "1.0"}, [this] { return now_ += 60000; }};
    std::vector<std::size_t> changed_;
    std::vector<std::uint16_t> before_;
    std::int64_t unit_ = 0;
    std::int64_t older_ = 0;
    // Records every message the window shows and gives back scripted answers, such as the No to
    // the question about another unit.
    TScriptedMessageDialog messages_;
    THost* host_ = nullptr;
    std::unique_ptr<TForm_History> window_;
    std::vector<QString> choices_;
    int choose_ = 0;
    bool answerFile_ = true;
    std::string proposed_;
};

TEST_F(HistoryWindow, ListsTheConverterAndItsTimelineInTheConvertersWordsAndOneParametersStory) {
    ASSERT_EQ(window_->ConverterList()->topLevelItemCount(), 1);
    EXPECT_EQ(window_->ConverterList()->topLevelItem(0)->text(1).toStdString(),
              testing::Trimmed(converter_.ManufacturerNumberText()));
    // Two sets, two changes and the write, newest first.
    ASSERT_EQ(window_->Timeline()->model()->rowCount(), 5);
    EXPECT_EQ(RowsOf(THistoryEventKind::Write), std::vector<int>{0});
    EXPECT_EQ(CellText(0, 6).toStdString(), "elutasítva (3)");
    EXPECT_EQ(window_->Timeline()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(200, 0, 0));
    const auto changes = RowsOf(THistoryEventKind::OutsideChange);
    ASSERT_EQ(changes.size(), 2u);
    // For each change, column 2 must name a real line, column 3 its text, and column 5 its current
    // value. Column 4, the value before, must differ from column 5.
    for (const int row : changes) {
        const std::size_t line = converter_.MenuIndexOfNumber(CellText(row, 2).toStdString());
        ASSERT_LT(line, converter_.LineCount());
        EXPECT_EQ(CellText(row, 3).toStdString(), testing::Trimmed(converter_.MenuText(line, true)));
        EXPECT_EQ(CellText(row, 5).toStdString(), HistoryValueText(converter_, line));
        EXPECT_NE(CellText(row, 4), CellText(row, 5));
    }

    // One parameter by its menu number, then by a piece of its text: its change, the
    // write and its value in both sets, now and then.
    const std::string number = testing::Trimmed(converter_.MenuNumberText(changed_[0], true));
    const std::string now = HistoryValueText(converter_, changed_[0]);
    const std::string text = testing::Trimmed(converter_.MenuText(changed_[0], true));
    // Typing the number and typing a piece of the text must both give the same menu-number filter.
    // Four rows remain: both sets, the one change of this line and the write.
    for (const std::string& typed : {number, text}) {
        SCOPED_TRACE(typed);
        window_->ApplyFilter(QString::fromStdString(typed));
        ASSERT_TRUE(window_->Browse()->Filter());
        EXPECT_EQ(window_->Browse()->Filter()->MenuNumber, number);
        ASSERT_EQ(window_->Timeline()->model()->rowCount(), 4);
        const auto sets = RowsOf(THistoryEventKind::Snapshot);
        ASSERT_EQ(sets.size(), 2u);
        EXPECT_EQ(CellText(sets[0], 5).toStdString(), now);
        // The older set's value column must equal the change's before-value column, tying the set
        // to the value before the keypad change.
        EXPECT_EQ(CellText(sets[1], 5), CellText(RowsOf(THistoryEventKind::OutsideChange).at(0), 4));
        EXPECT_TRUE(window_->StatusLabel()->text().contains(QString::fromStdString(number)));
    }
    // Text that matches no line drops the filter and restores all five rows, and the status names
    // the text as not found.
    window_->ApplyFilter("nincs ilyen szöveg");
    EXPECT_FALSE(window_->Browse()->Filter());
    EXPECT_EQ(window_->Timeline()->model()->rowCount(), 5);
    EXPECT_EQ(window_->StatusLabel()->text().toStdString(), historyui::NotFound("nincs ilyen szöveg"));

    // A new record shows on a refresh; the set chosen stays chosen.
    window_->ApplyFilter("");
    SelectOlderSet();
    const std::int64_t chosen = window_->Browse()->Events()[static_cast<std::size_t>(window_->Timeline()->currentIndex().row())].Id;
    // Queued without an ending, the new write becomes row 0 with no known result. The chosen set
    // must stay selected across Refresh even though its row index moves down by one.
    ASSERT_TRUE(store_.WriteQueued(unit_, 0, {number, converter_.MenuTable[changed_[0]].ParamIndex(), 0, 1, {1}}));
    window_->Refresh();
    EXPECT_EQ(window_->Timeline()->model()->rowCount(), 6);
    EXPECT_EQ(window_->Browse()->Events()[static_cast<std::size_t>(window_->Timeline()->currentIndex().row())].Id, chosen);
    EXPECT_EQ(CellText(0, 6).toStdString(), historytext::NoResultKnown);
}

TEST_F(HistoryWindow, AKeptSetIsComparedSavedAndLoadedIntoTheConvertersWorkingSet) {
    // Nothing chosen that is a set: the buttons say so.
    window_->SelectRow(0);
    EXPECT_FALSE(window_->Button("Bt_Load")->isEnabled());
    window_->Bt_LoadClick();
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].title, historyui::ChooseSet);
    messages_.Clear();

    // Compared with the converter (this one is connected) or with the newer set.
    ASSERT_NO_FATAL_FAILURE(SelectOlderSet());
    // With tables in, the chooser offers the converter first and choose_ 0 takes it. The differing
    // rows, read by their LineB, must be exactly the two changed lines.
    window_->Bt_CompareClick();
    ASSERT_EQ(choices_.size(), 2u);
    EXPECT_EQ(choices_[0].toStdString(), historyui::ConverterSet);
    EXPECT_TRUE(host_->comparedWithConverter);
    std::set<std::size_t> differing;
    for (const TCompareRow& row : host_->comparison.Rows) differing.insert(row.LineB.value_or(SIZE_MAX));
    EXPECT_EQ(differing, std::set<std::size_t>(changed_.begin(), changed_.end()));
    // Choice 1 is the newer kept set, paired by menu number, which differs from the older one in
    // the same two lines.
    choose_ = 1;
    window_->Bt_CompareClick();
    EXPECT_FALSE(host_->comparedWithConverter);
    EXPECT_EQ(host_->comparison.Rows.size(), 2u);
    // Another converter on the line: only the other set is offered.
    host_->commands.tablesIn = false;
    choose_ = 0;
    window_->Bt_CompareClick();
    ASSERT_EQ(choices_.size(), 1u);
    EXPECT_FALSE(host_->comparedWithConverter);
    host_->commands.tablesIn = true;

    // Saved under a proposed name of type, serial number and time; the file holds the set.
    window_->Bt_SaveFileClick();
    // The proposed name must carry the trimmed manufacturer number between underscores and no
    // space, parenthesis or slash, and must end in .par. The file written then holds the older
    // set's before_ values.
    EXPECT_NE(proposed_.find("_" + testing::Trimmed(converter_.ManufacturerNumberText()) + "_"), std::string::npos)
        << proposed_;
    EXPECT_EQ(proposed_.find_first_of(" ()/"), std::string::npos) << proposed_;
    EXPECT_EQ(proposed_.substr(proposed_.size() - 4), ".par");
    TFrequencyConverter file;
    ASSERT_TRUE(ReadParamFile((dir_.Path() / "kept.par").string(), file, messages_));
    for (std::size_t k = 0; k < changed_.size(); ++k)
        EXPECT_EQ(file.ParamTable[file.MenuTable[changed_[k]].ParamIndex()].Value, before_[k]);

    // Refused while the line is busy, and for another unit unless the user says yes.
    host_->commands.busy = true;
    window_->Bt_LoadClick();
    EXPECT_EQ(host_->loads, 0);
    host_->commands.busy = false;
    // A copy whose identity differs in one word is swapped in as the connected converter, so the
    // kept set belongs to another unit. Answering No to the question must leave its values and the
    // load count untouched.
    TFrequencyConverter other = converter_;
    other.Identity.Words[other.Identity.Words.size() - kIdentificationWords + 5] += 1;
    std::swap(other, converter_);
    messages_.Clear();
    messages_.ScriptAnswer(btn::No);
    window_->Bt_LoadClick();
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].icon, TIconKind::Question);
    EXPECT_EQ(host_->loads, 0);
    EXPECT_EQ(ValueOf(changed_[0]), other.ParamTable[other.MenuTable[changed_[0]].ParamIndex()].Value);
    std::swap(other, converter_);

    // Loaded: the two settings are back as they were, marked for the download.
    messages_.Clear();
    // Back on the same unit with an idle line, the load puts the two lines back to before_ and
    // marks them Modified. The last message reports two loaded.
    window_->Bt_LoadClick();
    EXPECT_EQ(host_->loads, 1);
    for (std::size_t k = 0; k < changed_.size(); ++k) {
        EXPECT_EQ(ValueOf(changed_[k]), before_[k]);
        EXPECT_TRUE(converter_.MenuTable[changed_[k]].Has(TMenuFlag::Modified));
    }
    ASSERT_FALSE(messages_.Shown().empty());
    EXPECT_EQ(messages_.Shown().back().title, historyui::Loaded(2));
}

TEST_F(HistoryWindow, ExportsTheShownTimelineAndRunsEmptyWithoutHistory) {
    // Filtered to the second changed line, the export must write exactly the shown rows. The file,
    // read back from CP1250, equals CsvText, and it has one more newline than there are rows.
    window_->ApplyFilter(QString::fromStdString(testing::Trimmed(converter_.MenuNumberText(changed_[1], true))));
    window_->Bt_ExportClick();
    EXPECT_EQ(proposed_.substr(proposed_.size() - 4), ".csv");
    std::ifstream in(dir_.Path() / "timeline.csv", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(Cp1250ToUtf8(bytes), window_->Browse()->CsvText());
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 1 + window_->Timeline()->model()->rowCount());
    // A folder that cannot be written: said with why, nothing else happens.
    answerFile_ = true;
    window_->SetFileAsker([this](bool, const QString&) -> std::optional<QString> {
        return QString::fromStdString((dir_.Path() / "nincs" / "timeline.csv").string());
    });
    messages_.Clear();
    window_->Bt_ExportClick();
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].title, historyview::CannotCreate);
    EXPECT_FALSE(messages_.Shown()[0].lines.empty());

    // With no store, Refresh empties both views and reports no history. Export becomes disabled,
    // and a load does nothing.
    host_->store = nullptr;
    window_->Refresh();
    EXPECT_EQ(window_->ConverterList()->topLevelItemCount(), 0);
    EXPECT_EQ(window_->Timeline()->model()->rowCount(), 0);
    EXPECT_EQ(window_->StatusLabel()->text().toStdString(), historyui::NoHistory);
    EXPECT_FALSE(window_->Button("Bt_Export")->isEnabled());
    window_->Bt_LoadClick();
    EXPECT_EQ(host_->loads, 0);
}

} // namespace
} // namespace tvx
