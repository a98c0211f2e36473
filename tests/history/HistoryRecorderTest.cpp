// What a session keeps, over the emulated converter on the simulated line: the set
// read, a download's writes with their endings and the set after it, and what
// changed at the converter since, leaving out what this program wrote and the
// running values of main menu 1.
#include "history/HistoryRecorder.h"
#include "history/HistoryBrowse.h"
#include "params/ParamFileLoad.h"
#include "protocol/TextCodec.h"
#include "base/TextTrim.h"
#include "line/Transfer.h"
#include "tests/line/LineHarness.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <map>
#include <string>
#include <vector>

namespace tvx {
namespace {

using linetest::MenuOf;
using linetest::PlainParameters;
using linetest::THarnessOptions;
using linetest::TWriteLog;
using linetest::TLineHarness;
using readouttest::Sample;
using test::TTempFolder;

class HistoryRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        options_.seed = 5;
        options_.maxDelayMs = 40;
        ASSERT_TRUE(store_.Open(dir_ / historytext::FileName)) << store_.TakeProblem().value_or("");
        ASSERT_TRUE(line_.sim);
        ASSERT_TRUE(line_.ReadoutDone());
    }
    // The whole set read again, as "Kiolvasás" of every line does.
    void ReadWholeSet() {
        auto& transfer = line_.rig.transfer;
        ASSERT_TRUE(transfer.StartTransfer(TSelectionCode::FullAll, false, 0));
        ASSERT_TRUE(line_.RunUntil([&] { return transfer.Finished(); }, 600000));
        transfer.Close();
    }
    std::uint16_t OtherValue(std::uint16_t p) {
        const auto& d = Sample().params.at(p);
        return static_cast<std::uint16_t>(line_.sim->RamWord(p) == d.max ? d.min : d.max);
    }

    TTempFolder dir_;
    THarnessOptions options_;
    TLineHarness line_{Sample(), TCacheFolders::Under(dir_.Path()), options_};
    std::int64_t now_ = 1'700'000'000'000;
    THistoryStore store_{{"tarvolinex-cli", "9.1"}, [this] { return now_ += 1000; }};
    THistoryRecorder recorder_{store_};
};

TEST_F(HistoryRecorder, WritesAndTheirEndingsThenWhatChangedAtTheConverterSince) {
    auto& c = line_.rig.converter;
    EXPECT_TRUE(recorder_.SetRead(c).Empty()) << "nothing kept before to compare with";
    const std::int64_t unit = store_.ConverterSeen(c.Identity).value();
    ASSERT_EQ(store_.Snapshots(unit).size(), 1u);

    // A download of three values; the converter refuses one.
    const auto plain = PlainParameters(c, Sample(), 4);
    ASSERT_EQ(plain.size(), 4u);
    const std::vector<std::uint16_t> written(plain.begin(), plain.begin() + 3);
    std::map<std::uint16_t, std::uint16_t> before, wanted;
    for (const std::uint16_t p : written) {
        before[p] = line_.sim->RamWord(p);
        wanted[p] = OtherValue(p);
        c.ParamTable[p].Value = wanted[p];
        c.MenuTable[MenuOf(c, p)].Flags |= TMenuFlag::Modified;
    }
    line_.sim->Faults().refuse[written[1]] = TRefusalReason::ChangeDisabled;
    line_.rig.transfer.SetWriteRecord(&recorder_);
    ASSERT_TRUE(line_.rig.transfer.StartTransfer(TSelectionCode::FullChanged, true, 0));
    ASSERT_EQ(store_.Writes(unit).size(), 3u) << "every intent is kept before the first write goes";
    for (const THistoryWrite& w : store_.Writes(unit)) EXPECT_FALSE(w.Ending);
    ASSERT_TRUE(line_.RunUntil([&] { return line_.rig.transfer.Finished(); }, 600000));
    line_.rig.transfer.Close();
    line_.rig.transfer.SetWriteRecord(nullptr);
    recorder_.DownloadEnded(c);
    line_.sim->Faults().refuse.clear();

    std::map<std::uint16_t, THistoryWrite> byParam;
    for (const THistoryWrite& w : store_.Writes(unit)) byParam[w.Intent.Param] = w;
    ASSERT_EQ(byParam.size(), 3u);
    for (const std::uint16_t p : written) {
        SCOPED_TRACE(p);
        const THistoryWrite& w = byParam[p];
        EXPECT_EQ(w.Intent.OldValue, std::optional<std::uint16_t>(before[p]));
        EXPECT_EQ(w.Intent.NewValue, wanted[p]);
        EXPECT_EQ(w.Program, "tarvolinex-cli");
        EXPECT_EQ(w.Ending, p == written[1] ? TWriteEnding::Refused : TWriteEnding::Accepted);
        EXPECT_EQ(w.Reason, p == written[1] ? static_cast<std::uint8_t>(TRefusalReason::ChangeDisabled) : 0);
    }
    // The set after the download holds what the converter took, not the refused wish.
    const auto afterDownload = store_.LastSnapshot(unit);
    ASSERT_TRUE(afterDownload);
    EXPECT_EQ(afterDownload->Cause, TSnapshotCause::Download);
    EXPECT_EQ(afterDownload->Params[written[0]], wanted[written[0]]);
    EXPECT_EQ(afterDownload->Params[written[1]], before[written[1]]);

    // At the keypad: one value changed. Read again, only that one is reported.
    const std::uint16_t atKeypad = plain[3];
    line_.sim->ChangeParameterAtConverter(atKeypad, OtherValue(atKeypad));
    ASSERT_NO_FATAL_FAILURE(ReadWholeSet());
    const TOutsideChangeReport report = recorder_.SetRead(c);
    ASSERT_EQ(report.Changes.size(), 1u) << report.Summary();
    const TOutsideChange& change = report.Changes[0];
    EXPECT_EQ(change.Param, atKeypad);
    EXPECT_EQ(change.MenuLine, MenuOf(c, atKeypad));
    EXPECT_EQ(change.ValueNow, HistoryValueText(c, change.MenuLine));
    EXPECT_NE(change.ValueThen, change.ValueNow);
    EXPECT_EQ(report.SnapshotTaken, afterDownload->Taken);
    EXPECT_EQ(report.Summary(), "A legutóbbi kapcsolat óta 1 paraméter megváltozott a frekvenciaváltón");
    EXPECT_TRUE(recorder_.SetRead(c).Empty()) << "reported once: the set is kept";

    // Another software version: said once, no list.
    TFrequencyConverter updated = c;
    updated.Identity.Words[updated.Identity.Words.size() - kIdentificationWords] += 3;
    updated.ParamTable[plain[0]].Value = before[plain[0]];
    const TOutsideChangeReport software = recorder_.SetRead(updated);
    ASSERT_TRUE(software.Software);
    EXPECT_TRUE(software.Changes.empty());
    EXPECT_EQ(software.Summary(), historytext::SoftwareChanged(software.Software->first, software.Software->second));
    EXPECT_FALSE(store_.TakeProblem());
}

// The window's timeline in the converter's own words, one parameter's values over
// the sets kept, and a restore of the older set: loaded by the file-load rules and
// downloaded as the changed lines, it writes back exactly what changed at the keypad.
TEST_F(HistoryRecorder, ATimelineInTheConvertersWordsAndARestoreWritesBackExactlyWhatChanged) {
    auto& c = line_.rig.converter;
    ASSERT_TRUE(recorder_.SetRead(c).Empty());
    const std::int64_t unit = store_.ConverterSeen(c.Identity).value();
    const std::int64_t before = store_.LastSnapshot(unit).value().Id;

    const auto plain = PlainParameters(c, Sample(), 3);
    ASSERT_EQ(plain.size(), 3u);
    std::map<std::uint16_t, std::uint16_t> held;
    for (const std::uint16_t p : plain) {
        held[p] = line_.sim->RamWord(p);
        line_.sim->ChangeParameterAtConverter(p, OtherValue(p));
    }
    ASSERT_NO_FATAL_FAILURE(ReadWholeSet());
    const TOutsideChangeReport report = recorder_.SetRead(c);
    ASSERT_EQ(report.Changes.size(), plain.size()) << report.Summary();

    THistoryBrowse browse(store_, TCacheFolders::Under(dir_.Path()));
    browse.Reload();
    ASSERT_EQ(browse.Converters().size(), 1u);
    EXPECT_EQ(browse.ConverterCell(0, 1), Trim(c.ManufacturerNumberText()));
    ASSERT_TRUE(browse.Choose(unit));
    ASSERT_TRUE(browse.Tables()) << browse.TablesProblem();
    // Two sets kept and three changes, each change in the words the report used.
    ASSERT_EQ(browse.Events().size(), 2u + plain.size());
    std::size_t changes = 0;
    for (std::size_t row = 0; row < browse.Events().size(); ++row) {
        if (browse.Events()[row].Kind != THistoryEventKind::OutsideChange) continue;
        const auto found = std::find_if(report.Changes.begin(), report.Changes.end(), [&](const TOutsideChange& ch) {
            return ch.MenuNumber == browse.Cell(row, THistoryColumn::MenuNumber);
        });
        ASSERT_NE(found, report.Changes.end());
        EXPECT_EQ(browse.Cell(row, THistoryColumn::Text), found->Text);
        EXPECT_EQ(browse.Cell(row, THistoryColumn::Then), found->ValueThen);
        EXPECT_EQ(browse.Cell(row, THistoryColumn::Now), found->ValueNow);
        ++changes;
    }
    EXPECT_EQ(changes, plain.size());

    // One parameter: its change, and its value in each set kept, newest first.
    const TOutsideChange& first = report.Changes[0];
    ASSERT_TRUE(browse.FilterByLine(first.MenuLine));
    ASSERT_EQ(browse.Events().size(), 3u);
    std::vector<std::string> kept;
    for (std::size_t row = 0; row < browse.Events().size(); ++row)
        if (browse.Events()[row].Kind == THistoryEventKind::Snapshot) kept.push_back(browse.Cell(row, THistoryColumn::Now));
    EXPECT_EQ(kept, (std::vector<std::string>{first.ValueNow, first.ValueThen}));

    // The export holds the rows shown, in Windows-1250.
    const std::string csv = (dir_.Path() / "timeline.csv").string();
    ASSERT_EQ(browse.WriteCsv(csv), "");
    std::ifstream in(csv, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(Cp1250ToUtf8(bytes), browse.CsvText());
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 1 + 3);
    EXPECT_EQ(browse.CsvText().substr(0, browse.CsvText().find('\r')),
              "Idő;Esemény;Menüszám;Paraméter;Régi érték;Új érték;Eredmény;Program");

    // The older set back into the working set, then the changed lines downloaded.
    TFrequencyConverter set;
    ASSERT_EQ(browse.SnapshotModel(before, set), "");
    // A value the converter measures, which the sample's tables let a download
    // write, stood elsewhere when the set was kept: a restore never writes it back.
    std::optional<std::uint16_t> running;
    for (std::size_t m = 0; m < c.LineCount() && !running; ++m)
        if (!c.MenuTable[m].Has(TMenuFlag::Heading) && c.MenuTable[m].Has(TMenuFlag::Transferable) &&
            Trim(c.MenuNumberText(m, true)).rfind("1-", 0) == 0)
            running = c.MenuTable[m].ParamIndex();
    ASSERT_TRUE(running);
    set.ParamTable[*running].Value = OtherValue(*running);
    TScriptedMessageDialog messages;
    TParamFileLoad load(set, c);
    const TFileLoadSummary summary = load.LoadLines(RestoreLines(set), messages);
    EXPECT_EQ(summary.TypeRefused + summary.MenuNumberRefused + summary.Unreadable, 0u);
    TWriteLog log(*line_.sim);
    line_.rig.transfer.SetWriteRecord(&log);
    ASSERT_TRUE(line_.rig.transfer.StartTransfer(TSelectionCode::FullChanged, true, 0));
    ASSERT_TRUE(line_.RunUntil([&] { return line_.rig.transfer.Finished(); }, 600000));
    line_.rig.transfer.Close();
    line_.rig.transfer.SetWriteRecord(nullptr);
    std::set<std::uint16_t> written;
    for (const TPlannedWrite& w : log.planned) written.insert(w.Param);
    EXPECT_EQ(written, std::set<std::uint16_t>(plain.begin(), plain.end()));
    for (const std::uint16_t p : plain) EXPECT_EQ(line_.sim->RamWord(p), held[p]) << p;
}

} // namespace
} // namespace tvx
