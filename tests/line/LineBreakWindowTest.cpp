// The transfer and readout windows over a job that a break and another converter
// end: the connection-lost panel while the line is silent, then the failure in the
// window's own words, naming both converters, and nothing left waiting.
#include "line/ui/Form_ParamDlRo.h"
#include "line/ui/Form_Readout.h"
#include "model/FrequencyConverter.h"
#include "tests/line/LineHarness.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace tvx {
namespace {

using linetest::MenuOf;
using linetest::PlainParameters;
using linetest::THarnessOptions;
using linetest::TLineHarness;
using readouttest::Sample;
using test::TTempFolder;

// Only the seed and a 30 ms delivery ceiling are set; corrupt, drop and late stay at their 0
// defaults, so the break and the restart are the only disturbances on the line.
THarnessOptions Calm() {
    THarnessOptions o;
    o.seed = 5;
    o.maxDelayMs = 30;
    return o;
}

TEST(LineBreakWindows, TheTransferWindowNamesBothConvertersAndOffersOk) {
    TTempFolder folder;
    TLineHarness line(Sample(), TCacheFolders::Under(folder.Path()), Calm());
    ASSERT_TRUE(line.ReadoutDone());
    auto& c = line.rig.converter;
    TForm_ParamDlRo form;
    line.rig.transfer.SetView(&form);
    form.SetTransfer(&line.rig.transfer);
    const TWords first = c.Identity.Words;
    // Each chosen parameter gets its maximum and the Modified flag; without the flag a FullChanged
    // download finds nothing marked and opens no window.
    for (const auto p : PlainParameters(c, Sample(), 12)) {
        c.ParamTable[p].Value = Sample().params.at(p).max;
        c.MenuTable[MenuOf(c, p)].Flags |= TMenuFlag::Modified;
    }
    ASSERT_TRUE(line.rig.transfer.StartTransfer(TSelectionCode::FullChanged, true, 0));
    // Waiting for a progress of 4 puts the break in the middle of the download rather than before
    // its first write.
    ASSERT_TRUE(line.RunUntil([&] { return form.ProgressBar()->value() >= 4; },
                              60000));
    line.BreakFor(1200);
    EXPECT_TRUE(form.CommErrorPanel()->isVisibleTo(&form));
    EXPECT_TRUE(form.CancelButton()->isVisibleTo(&form)) << "Mégse stays while the line is silent";
    // The twin has the serial number plus one, so its identity words differ from `first` while its
    // type matches.
    line.Restart(linetest::SameTypeOtherConverter(), 3);
    // Read from the new converter's image before the cable goes back, so it names what the PC will
    // meet.
    const TWords other = line.sim->Image().identity;
    line.SetCable(true);
    ASSERT_TRUE(line.RunUntil([&] { return line.rig.transfer.Finished(); }, 60000));

    EXPECT_FALSE(form.CommErrorPanel()->isVisibleTo(&form));
    EXPECT_TRUE(form.OkButton()->isVisibleTo(&form));
    EXPECT_FALSE(form.CancelButton()->isVisibleTo(&form));
    QStringList lines;
    // Each text block is one log line; `has` then matches whole lines, not substrings.
    for (QTextBlock b = form.Log()->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
    const auto has = [&](const std::string& text) { return lines.contains(QString::fromStdString(text)); };
    EXPECT_TRUE(has(linktext::ConverterChanged)) << lines.join('|').toStdString();
    EXPECT_TRUE(has(transfertext::ChangedFrom + ConverterName(first)));
    EXPECT_TRUE(has(transfertext::ChangedTo + ConverterName(other)));
    EXPECT_TRUE(has(transfertext::DownloadCancelled));
    EXPECT_FALSE(has(transfertext::DownloadDone));
    // The status bar names the converter really on the line, the model stays the old one's.
    TFrequencyConverter onLine;
    // A fresh model holding only the new identity gives the text the status panel should show,
    // independent of the still-old model `c`.
    onLine.Identity.Store(other);
    EXPECT_EQ(line.rig.status.panels[3], onLine.ManufacturerNumberText());
    EXPECT_TRUE(c.Identity.Words == first);

    // Only after OK, and the readout that follows, does the model take the new converter's
    // identity.
    form.OkButton()->click();
    EXPECT_FALSE(line.rig.transfer.Open());
    ASSERT_TRUE(line.ReadoutDone());
    EXPECT_TRUE(c.Identity.Words == other);
}

// Same break and restart as above, during a memories readout; the readout window must close by
// itself and report through one error message.
TEST(LineBreakWindows, TheReadoutWindowClosesAndTheMessageSaysWhy) {
    TTempFolder folder;
    TLineHarness line(Sample(), TCacheFolders::Under(folder.Path()), Calm());
    ASSERT_TRUE(line.ReadoutDone());
    TForm_Readout form;
    line.rig.readout.SetView(&form);
    const TWords first = line.rig.converter.Identity.Words;
    ASSERT_TRUE(line.rig.readout.StartReadout(TReadoutMode::Memories));
    EXPECT_TRUE(form.isVisible());
    // A progress above 500 puts the break mid-readout.
    ASSERT_TRUE(line.RunUntil([&] { return form.ProgressBar()->value() > 500; }, 60000));
    line.BreakFor(1000);
    EXPECT_TRUE(form.ConnectionLostPanel()->isVisible());
    line.Restart(linetest::SameTypeOtherConverter(), 3);
    const TWords other = line.sim->Image().identity;
    line.SetCable(true);
    ASSERT_TRUE(line.RunUntil([&] { return !line.rig.readout.Running(); }, 60000));

    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(line.rig.readout.ConverterChanged());
    // Nothing read before the break is handed to the host.
    EXPECT_TRUE(line.rig.host.memories.empty());
    ASSERT_EQ(line.rig.dialog.Shown().size(), 1u);
    const TShownMessage& shown = line.rig.dialog.Shown()[0];
    EXPECT_EQ(shown.title, linktext::ConverterChanged);
    EXPECT_EQ(shown.icon, TIconKind::Error);
    // The three lines name the converter the readout started on, the one now on the line, and that
    // nothing was kept, in that order.
    EXPECT_EQ(shown.lines, (std::vector<std::string>{readouttext::ChangedStarted + ConverterName(first),
                                                     readouttext::ChangedNow + ConverterName(other),
                                                     readouttext::ChangedNothingKept}));
}

} // namespace
} // namespace tvx
