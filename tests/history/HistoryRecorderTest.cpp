// What a session keeps, over the emulated converter on the simulated line: the set
// read, a download's writes with their endings and the set after it, and what
// changed at the converter since, leaving out what this program wrote and the
// running values of main menu 1.
#include "history/HistoryRecorder.h"
#include "base/TextTrim.h"
#include "line/Transfer.h"
#include "tests/line/LineHarness.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tvx {
namespace {

using linetest::MenuOf;
using linetest::PlainParameters;
using linetest::THarnessOptions;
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
    EXPECT_EQ(change.ValueNow, Trim(c.ValueText(change.MenuLine, TValueSlot::Value, true)));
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

} // namespace
} // namespace tvx
