// The readout window offscreen: the steps where they belong, the current one bold,
// check marks, the identification fields and the panel.
#include "line/ui/Form_Readout.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace tvx {
namespace {

// The form is driven with the same calls the recording view in the support header takes: open, set
// step, identity, progress, panel, close.
TEST(ReadoutWindow, ShowsStepsMarksFieldsAndPanel) {
    TForm_Readout form;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Kiolvasás..."));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    const auto& names = ReadoutStepNames(TReadoutMode::Tables);
    form.OpenSteps(names);
    EXPECT_TRUE(form.isVisible());
    // Table mode has 13 steps. With eight to a column they fill one full column and five rows of a
    // second.
    ASSERT_EQ(form.StepLabelCount(), 13u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        // For example, step 10 is column 1, row 2. Its label sits at (200, 50) and its check mark
        // at (185, 52), two pixels lower than the label.
        const int column = static_cast<int>(i / 8), row = static_cast<int>(i % 8);
        EXPECT_EQ(form.StepLabel(i)->text(), QString::fromStdString(names[i]));
        EXPECT_EQ(form.StepLabel(i)->pos(), QPoint(column * 175 + 25, row * 15 + 20));
        EXPECT_EQ(form.CheckMark(i)->pos(), QPoint(column * 175 + 10, row * 15 + 22));
        EXPECT_EQ(form.CheckMark(i)->size(), QSize(10, 10));
        // Each mark starts hidden and each label plain until SetStep changes them.
        EXPECT_FALSE(form.CheckMark(i)->isVisible());
        EXPECT_FALSE(form.StepLabel(i)->font().bold());
        EXPECT_EQ(qobject_cast<QGroupBox*>(form.StepLabel(i)->parentWidget())->title(),
                  QString::fromUtf8(" Adatkiolvasás "));
    }

    // SetStep takes its two flags separately: step 0 gets a check mark but stays plain, and step 1
    // turns bold with no mark.
    form.SetStep(0, false, true);
    form.SetStep(1, true, false);
    EXPECT_TRUE(form.CheckMark(0)->isVisible());
    EXPECT_FALSE(form.StepLabel(0)->font().bold());
    EXPECT_TRUE(form.StepLabel(1)->font().bold());
    EXPECT_FALSE(form.CheckMark(1)->isVisible());
    form.SetStep(99, true, true); // out of range: nothing happens

    // Five fields go to the five identification line edits in order. The user can read them but
    // not edit them.
    const TReadoutIdentity fields{"ZYM-T075", "10542", "2025.03", "8.47.1 (3127)", "HU-EMC-B"};
    form.SetIdentity(fields);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(form.IdentityField(i)->text(), QString::fromStdString(fields[i]));
        EXPECT_TRUE(form.IdentityField(i)->isReadOnly());
    }

    form.SetProgress(300, 1200);
    EXPECT_EQ(form.ProgressBar()->maximum(), 1200);
    EXPECT_EQ(form.ProgressBar()->value(), 300);

    // The panel exists from the start, with its text already set, but stays hidden until it is
    // asked for.
    EXPECT_FALSE(form.ConnectionLostPanel()->isVisible());
    EXPECT_EQ(form.ConnectionLostPanel()->text(), QString::fromUtf8("Megszakadt a kapcsolat a frekvenciaváltóval..."));
    form.SetConnectionLostPanel(true);
    EXPECT_TRUE(form.ConnectionLostPanel()->isVisible());
    form.SetConnectionLostPanel(false);
    EXPECT_FALSE(form.ConnectionLostPanel()->isVisible());

    // CloseSteps removes the step labels rather than hiding them, so the count drops to zero.
    form.CloseSteps();
    EXPECT_EQ(form.StepLabelCount(), 0u);
    EXPECT_FALSE(form.isVisible());
    // A later readout of another mode gets its own steps.
    form.OpenSteps(ReadoutStepNames(TReadoutMode::Memories));
    // Memories mode has three steps, so none of the 13 table labels may remain.
    EXPECT_EQ(form.StepLabelCount(), 3u);
    EXPECT_EQ(form.StepLabel(2)->text(), QString::fromUtf8("Memória 3"));
}

// Captions are found by text anywhere in the form, not by position.
TEST(ReadoutWindow, GroupsCarryTheirCaptions) {
    TForm_Readout form;
    QStringList titles;
    for (auto* g : form.findChildren<QGroupBox*>()) titles << g->title();
    EXPECT_TRUE(titles.contains(QString::fromUtf8(" Frekvenciaváltó ")));
    EXPECT_TRUE(titles.contains(QString::fromUtf8(" Folyamat ")));
    EXPECT_TRUE(titles.contains(QString::fromUtf8(" Adatkiolvasás ")));
    QStringList captions;
    for (auto* l : form.findChildren<QLabel*>()) captions << l->text();
    // These five captions label the five fields that SetIdentity fills.
    for (const char* c : {"Típus:", "Gyártási szám:", "Gyártási idő:", "Szoftver verzió:", "Opció:"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
}

} // namespace
} // namespace tvx
