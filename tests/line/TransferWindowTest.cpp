// The transfer window over a transfer against the emulated converter.
#include "line/ui/Form_ParamDlRo.h"
#include "model/FrequencyConverter.h"
#include "tests/readout/ReadoutTestSupport.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace tvx {
namespace {

using readouttest::Sample;
using readouttest::TSimLine;
using test::TTempFolder;

// Builds a temporary cache folder, a simulated line over the sample converter, and the transfer
// form. Members are initialised in declaration order, so folder must stay above line, whose
// initialiser uses its path.
struct TWindowRig {
    TTempFolder folder;
    TSimLine line{Sample(), TCacheFolders::Under(folder.Path())};
    TForm_ParamDlRo form;
    TWindowRig() {
        EXPECT_TRUE(line.ConnectAndRead());
        // The transfer gets the form as its view and the form gets the transfer. Both links are
        // made before any transfer starts, so the form sees StartTransfer.
        line.rig.transfer.SetView(&form);
        form.SetTransfer(&line.rig.transfer);
    }
    std::vector<std::pair<QString, QColor>> Lines() const {
        std::vector<std::pair<QString, QColor>> out;
        // Walks the log one text block at a time, so each entry holds one log line.
        for (QTextBlock b = form.Log()->document()->begin(); b.isValid(); b = b.next()) {
            const auto fragments = b.begin();
            // Takes the colour of a line's first fragment only. An empty line has no fragment and
            // gets an invalid QColor.
            out.push_back({b.text(), fragments.atEnd() ? QColor() : fragments.fragment().charFormat().foreground().color()});
        }
        return out;
    }
};

TEST(TransferWindow, ARefusalLeavesTheLogOpenWithOk) {
    TWindowRig w;
    auto& c = w.line.rig.converter;
    // Writing into parameter 20 also needs its menu marked Modified, because SelectedChanged
    // transfers only changed parameters of that menu.
    const std::uint16_t menu = c.ParamTable.at(20).MenuIndex;
    w.line.sim->Faults().refuse[20] = TRefusalReason::ChangeDisabled;
    c.ParamTable[20].Value = 100;
    c.MenuTable[menu].Flags |= TMenuFlag::Modified;
    ASSERT_TRUE(w.line.rig.transfer.StartTransfer(TSelectionCode::SelectedChanged, true, menu));
    EXPECT_EQ(w.form.windowTitle(), QString::fromUtf8("Paraméterek letöltése"));
    EXPECT_TRUE(w.form.CancelButton()->isVisibleTo(&w.form));
    EXPECT_FALSE(w.form.OkButton()->isVisibleTo(&w.form));
    // The buttons are checked before the run, while the transfer is still going, and again after
    // it finishes.
    ASSERT_TRUE(w.line.RunUntil([&] { return w.line.rig.transfer.Finished(); }, 60000));

    const auto lines = w.Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].first, QString::fromUtf8("Paraméterek letöltése..."));
    EXPECT_EQ(lines[0].second, QColor(0x00, 0x80, 0x00));
    EXPECT_EQ(lines[1].second, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(lines[2].second, QColor(0, 0, 0));
    EXPECT_EQ(lines[3].first, QString::fromUtf8("A változtatás engedélyezés ki van kapcsolva!"));
    EXPECT_EQ(lines[3].second, QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(lines[5].first, QString::fromUtf8("Paraméterek letöltése kész"));
    EXPECT_FALSE(w.form.CancelButton()->isVisibleTo(&w.form));
    EXPECT_TRUE(w.form.OkButton()->isVisibleTo(&w.form));
    // The progress bar ends full even though the only value was refused.
    EXPECT_EQ(w.form.ProgressBar()->value(), w.form.ProgressBar()->maximum());

    QTest::mouseClick(w.form.OkButton(), Qt::LeftButton);
    // OK closes the transfer and gives the engine back to dispatching.
    EXPECT_FALSE(w.line.rig.transfer.Open());
    EXPECT_EQ(w.line.rig.engine.BusyMode(), TBusyMode::Dispatcher);
}

TEST(TransferWindow, CancelSwapsTheButtonsAndSaysSoInRed) {
    TWindowRig w;
    ASSERT_TRUE(w.line.rig.transfer.StartTransfer(TSelectionCode::FullAll, false, 0));
    EXPECT_EQ(w.form.windowTitle(), QString::fromUtf8("Paraméterek kiolvasása"));
    // The click is handled at once, with no RunUntil: Cancelled, the button swap and the red line
    // all follow from the click alone.
    QTest::mouseClick(w.form.CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(w.line.rig.transfer.Cancelled());
    EXPECT_TRUE(w.form.OkButton()->isVisibleTo(&w.form));
    const auto lines = w.Lines();
    EXPECT_EQ(lines.back().first, QString::fromUtf8("Kiolvasás megszakítva!"));
    EXPECT_EQ(lines.back().second, QColor(0xFF, 0, 0));
    // The connection-lost panel comes and goes as the transfer says.
    w.form.SetCommErrorPanel(true);
    EXPECT_TRUE(w.form.CommErrorPanel()->isVisibleTo(&w.form));
    EXPECT_EQ(w.form.CommErrorPanel()->text(), QString::fromUtf8("Megszakadt a kapcsolat a frekvenciaváltóval..."));
    w.form.SetCommErrorPanel(false);
    EXPECT_FALSE(w.form.CommErrorPanel()->isVisibleTo(&w.form));
    w.form.show();
    QTest::keyClick(&w.form, Qt::Key_Escape); // acts as OK now
    EXPECT_FALSE(w.line.rig.transfer.Open());
}

} // namespace
} // namespace tvx
