// The print options dialog offscreen: its layout, the margin boxes' filter and the
// page picture, print runs into a PDF file through a replaced print dialog,
// "Mégse", and the failures it tells the user about.
#include "reports/ui/Form_ParamPrint.h"
#include "base/FileWrite.h"
#include "reports/print/PageRenderer.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace tvx {
namespace {

enum { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };

int PdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return static_cast<int>(QString::fromLatin1(file.readAll()).count(page));
}

std::unique_ptr<QPrinter> PdfPrinter(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setOutputFileName(path);
    return printer;
}

class ParamPrintWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        dialog_.SetPrintedModel(model_);
        dialog_.SetPrinterCheck([] { return true; });
        dialog_.SetPrintDialogRunner([this](QWidget*) -> std::unique_ptr<QPrinter> {
            ++printDialogs_;
            if (pdf_.isEmpty()) return nullptr; // the user cancels
            return PdfPrinter(pdf_);
        });
    }
    void Type(int side, const QString& keys) { QTest::keyClicks(dialog_.Edit(side), keys); }
    void Clear(int side) {
        dialog_.Edit(side)->selectAll();
        QTest::keyClick(dialog_.Edit(side), Qt::Key_Backspace);
    }
    // The pages the same choices make on the printer the run gets.
    std::size_t ExpectedPages(const TPrintSettings& options) {
        auto printer = PdfPrinter(QString());
        const TPageFrame frame = ComputePageFrame(PrintDeviceOf(*printer), MarginsOf(options));
        const bool never = false;
        return LayOutPrint(model_, frame, options, never).Pages.size();
    }

    testsupport::TDecimalSeparatorScope comma_{","};
    test::TTempFolder folder_;
    TScriptedMessageDialog messages_;
    TFrequencyConverter model_;
    TForm_ParamPrint dialog_{messages_};
    QString pdf_;
    int printDialogs_ = 0;
};

TEST_F(ParamPrintWindow, LayoutAndTheOptionsOfTheSettings) {
    TPrintSettings settings;
    settings.MarginLeft = 5;
    settings.MarginBottom = 50;
    settings.SelectAll = false;
    settings.MenuPoints = false;
    dialog_.ApplySettings(settings);
    dialog_.show();
    EXPECT_EQ(dialog_.windowTitle(), QString::fromUtf8("Paraméterkészlet nyomtatása"));
    // As drawn, widened only as far as the texts need in the test's font.
    EXPECT_EQ(dialog_.height(), 397);
    EXPECT_GE(dialog_.width(), 390);
    EXPECT_EQ(dialog_.BtPrint()->geometry().top(), 365);
    EXPECT_EQ(dialog_.BtCancel()->geometry().topLeft(), dialog_.BtPrint()->geometry().topLeft());
    EXPECT_TRUE(dialog_.BtPrint()->isVisible());
    EXPECT_FALSE(dialog_.BtCancel()->isVisible());
    EXPECT_EQ(dialog_.BtPreview()->text(), QString::fromUtf8("Nyomtatási kép"));
    EXPECT_FALSE(dialog_.Label()->isEnabled());
    EXPECT_EQ(dialog_.Label()->text(), QString::fromUtf8("Nyomtatás"));
    EXPECT_EQ(dialog_.ProgressBar()->value(), 0);
    for (QCheckBox* box : {dialog_.CheckValue(), dialog_.CheckDefault()}) {
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_FALSE(dialog_.RadioMacro()->isEnabled());
    EXPECT_FALSE(dialog_.RadioMenu()->isEnabled());
    EXPECT_TRUE(dialog_.RadioFull()->isChecked());
    EXPECT_TRUE(dialog_.RadioChanged()->isChecked());
    EXPECT_TRUE(dialog_.RadioParamsOnly()->isChecked());
    EXPECT_EQ(dialog_.Edit(kLeft)->text(), "5");
    EXPECT_EQ(dialog_.Edit(kBottom)->text(), "50");
    EXPECT_EQ(dialog_.Edit(kTop)->text(), "20");
    EXPECT_EQ(dialog_.Preview()->geometry(), QRect(295, 13, 40, 55));
    EXPECT_EQ(dialog_.Shadow()->geometry(), QRect(297, 15, 40, 55));

    // The picture: a white sheet with a grey outline over its grey shadow.
    const QImage shot = dialog_.grab().toImage();
    EXPECT_EQ(shot.pixel(295, 13) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(shot.pixel(297, 20) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shot.pixel(336, 40) & 0xFFFFFF, 0x808080u); // shadow right of the sheet
    EXPECT_EQ(shot.pixel(315, 69) & 0xFFFFFF, 0x808080u); // and below it
    if (qEnvironmentVariableIsSet("TVX_TEST_IMAGES"))
        shot.save(qEnvironmentVariable("TVX_TEST_IMAGES") + QStringLiteral("/print-dialog.png"));
}

TEST_F(ParamPrintWindow, MarginBoxesTakeNumbersFromZeroToFifty) {
    struct Case {
        int side;
        bool clearFirst;
        const char* keys;
        const char* text;  // in the box afterwards
        int margin;        // what the box counts for
        int caret;         // -1: not checked
    };
    const Case cases[] = {
        {kLeft, false, "5", "20", 20, 2},    // 205 refused: the text returns, the caret one left
        {kRight, true, "60", "6", 6, 1},     // 6 taken, 60 refused
        {kTop, true, "12,5", "12,5", 0, -1}, // a fraction stays in the box but counts 0
        {kTop, true, "7.5", "7.5", 0, -1},
        {kBottom, true, "x", "", 0, -1},     // nothing accepted before: the box empties
        {kBottom, true, "", "", 0, -1},      // empty is accepted and counts 0
        {kLeft, true, "50", "50", 50, -1},
        {kLeft, true, "0", "0", 0, -1},
        {kRight, true, "-3", "3", 3, -1},    // "-" alone is no number: the box empties
        {kRight, true, "3-", "3", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        dialog_.ApplySettings({});
        if (c.clearFirst) Clear(c.side);
        dialog_.Edit(c.side)->end(false);
        Type(c.side, QString::fromUtf8(c.keys));
        EXPECT_EQ(dialog_.Edit(c.side)->text(), QString::fromUtf8(c.text));
        if (c.caret >= 0) {
            EXPECT_EQ(dialog_.Edit(c.side)->cursorPosition(), c.caret);
        }
        const TPrintSettings working = dialog_.WorkingOptions();
        const int margins[] = {working.MarginLeft, working.MarginRight, working.MarginTop, working.MarginBottom};
        EXPECT_EQ(margins[c.side], c.margin);
    }
    // Typed margins stay out of the settings until a print run.
    EXPECT_EQ(dialog_.CurrentSettings(), TPrintSettings{});
}

TEST_F(ParamPrintWindow, ThePagePictureDrawsTheMarginsAsADottedFrame) {
    dialog_.show();
    struct Case {
        const char* left, *top, *right, *bottom;
        QRect frame; // the pixels of the dotted line
    };
    // From (40 × left / 210, 55 × top / 297) to (40 − 40 × right / 210, 55 − 55 × bottom / 297), exclusive.
    const Case cases[] = {
        {"21", "27", "42", "27", QRect(QPoint(4, 5), QPoint(31, 49))},
        {"20", "20", "20", "20", QRect(QPoint(3, 3), QPoint(36, 51))},
        {"0", "0", "0", "0", QRect(QPoint(0, 0), QPoint(39, 54))},
        {"50", "50", "50", "50", QRect(QPoint(9, 9), QPoint(30, 45))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        const char* texts[] = {c.left, c.right, c.top, c.bottom};
        for (int side = 0; side < 4; ++side) {
            Clear(side);
            Type(side, texts[side]);
        }
        TPagePreview* preview = dialog_.Preview();
        EXPECT_EQ(preview->DottedFrame(), c.frame);
        const QImage image = preview->grab().toImage();
        const QRect& f = c.frame;
        // Along the top and the left edge of the frame every other pixel is a dot
        // (over the sheet's grey outline where the margins are 0).
        auto dot = [&](int x, int y) { return qGray(image.pixel(x, y)) < 0x40; };
        auto dotsAcross = [&](int y) {
            int dots = 0;
            for (int x = f.left(); x <= f.right(); ++x) dots += dot(x, y);
            return dots;
        };
        auto dotsDown = [&](int x) {
            int dots = 0;
            for (int y = f.top(); y <= f.bottom(); ++y) dots += dot(x, y);
            return dots;
        };
        EXPECT_NEAR(dotsAcross(f.top()), f.width() / 2, 1);
        EXPECT_NEAR(dotsAcross(f.bottom()), f.width() / 2, 1);
        EXPECT_NEAR(dotsDown(f.left()), f.height() / 2, 1);
        EXPECT_NEAR(dotsDown(f.right()), f.height() / 2, 1);
        // Nothing dotted just inside the frame.
        EXPECT_EQ(dotsAcross(f.top() + 1) - dot(f.left(), f.top() + 1) - dot(f.right(), f.top() + 1), 0);
        // Inside the frame the sheet is white.
        if (f.width() > 4) {
            EXPECT_EQ(image.pixel(f.left() + 2, f.top() + 2) & 0xFFFFFF, 0xFFFFFFu);
            EXPECT_EQ(image.pixel(f.right() - 2, f.bottom() - 2) & 0xFFFFFF, 0xFFFFFFu);
        }
        // Outside it too, where the margins leave room.
        if (f.left() > 2 && f.top() > 2) {
            EXPECT_EQ(image.pixel(f.left() - 1, f.top() - 1) & 0xFFFFFF, 0xFFFFFFu);
        }
    }
}

TEST_F(ParamPrintWindow, APrintRunWritesThePagesAndThenTheSettings) {
    pdf_ = QString::fromStdString((folder_ / "set.pdf").string());
    dialog_.show();
    Clear(kLeft);
    Type(kLeft, "10");
    Clear(kTop);
    Type(kTop, "35");
    dialog_.RadioParamsOnly()->setChecked(true);
    const TPrintSettings options = dialog_.WorkingOptions();
    EXPECT_EQ(options.MarginLeft, 10);
    EXPECT_EQ(options.MarginTop, 35);
    EXPECT_FALSE(options.MenuPoints);

    QTest::mouseClick(dialog_.BtPrint(), Qt::LeftButton);
    EXPECT_EQ(printDialogs_, 1);
    EXPECT_TRUE(messages_.Shown().empty());
    const std::size_t pages = ExpectedPages(options);
    EXPECT_GT(pages, 1u);
    EXPECT_EQ(PdfPages(pdf_), static_cast<int>(pages));
    EXPECT_EQ(dialog_.Label()->text(), QString::fromUtf8("100,0% kész"));
    EXPECT_EQ(dialog_.ProgressBar()->value(), dialog_.ProgressBar()->maximum());
    EXPECT_EQ(dialog_.CurrentSettings(), options);
    EXPECT_TRUE(dialog_.BtPrint()->isVisible());
    EXPECT_FALSE(dialog_.BtCancel()->isVisible());
    // The finished run stays in view for a moment, then the dialog closes.
    EXPECT_TRUE(dialog_.isVisible());
    ASSERT_TRUE(test::WaitFor([&] { return !dialog_.isVisible(); }, 2000));
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);

    // The next showing takes its radios from the settings the run stored.
    dialog_.RadioWithMenus()->setChecked(true);
    dialog_.show();
    EXPECT_TRUE(dialog_.RadioParamsOnly()->isChecked());
}

TEST_F(ParamPrintWindow, CancellingThePrintDialogPrintsNothingAndKeepsTheDialogOpen) {
    dialog_.show();
    Clear(kLeft);
    Type(kLeft, "33");
    QTest::mouseClick(dialog_.BtPrint(), Qt::LeftButton);
    EXPECT_EQ(printDialogs_, 1);
    QTest::qWait(TForm_ParamPrint::kCloseDelayMs + 50);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(dialog_.CurrentSettings(), TPrintSettings{});
    EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(ParamPrintWindow, CancelStopsBeforeTheNextRowAndKeepsThePagesPrinted) {
    pdf_ = QString::fromStdString((folder_ / "cancelled.pdf").string());
    dialog_.show();
    bool cancelShown = false;
    bool printHidden = false;
    // "Mégse" is pressed while the first row waits for its turn.
    QTimer::singleShot(0, &dialog_, [&] {
        cancelShown = dialog_.BtCancel()->isVisible();
        printHidden = !dialog_.BtPrint()->isVisible();
        QTest::mouseClick(dialog_.BtCancel(), Qt::LeftButton);
    });
    QTest::mouseClick(dialog_.BtPrint(), Qt::LeftButton);
    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(printHidden);
    ASSERT_EQ(messages_.Shown().size(), 1u);
    const TShownMessage& shown = messages_.Shown()[0];
    EXPECT_EQ(shown.icon, TIconKind::Information);
    EXPECT_EQ(shown.caption, "Információ");
    EXPECT_EQ(shown.title, "Nyomtatás megszakítva!");
    EXPECT_EQ(shown.flags, btn::Ok);
    EXPECT_EQ(PdfPages(pdf_), 1);
    EXPECT_EQ(dialog_.ProgressBar()->value(), 0); // the first line's row was the last printed
    EXPECT_TRUE(dialog_.BtPrint()->isVisible());
    ASSERT_TRUE(test::WaitFor([&] { return !dialog_.isVisible(); }, 2000));
}

TEST_F(ParamPrintWindow, NoPrinterAndAPrintThatCannotStartAreTold) {
    dialog_.SetPrinterCheck([] { return false; });
    dialog_.show();
    QTest::mouseClick(dialog_.BtPrint(), Qt::LeftButton);
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].icon, TIconKind::Error);
    EXPECT_EQ(messages_.Shown()[0].caption, "Hiba!");
    EXPECT_EQ(messages_.Shown()[0].title, "Nincs telepített nyomtató!");
    EXPECT_EQ(printDialogs_, 1); // a PDF file can still be chosen there
    EXPECT_TRUE(dialog_.isVisible());

    messages_.Clear();
    dialog_.SetPrinterCheck([] { return true; });
    pdf_ = QString::fromStdString((folder_ / "missing" / "set.pdf").string());
    QTest::mouseClick(dialog_.BtPrint(), Qt::LeftButton);
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].caption, "Hiba!");
    EXPECT_EQ(messages_.Shown()[0].title, "A nyomtatás nem indítható!");
    EXPECT_EQ(messages_.Shown()[0].lines, (std::vector<std::string>{pdf_.toStdString()}));
    EXPECT_EQ(dialog_.CurrentSettings(), TPrintSettings{});
    EXPECT_TRUE(dialog_.BtPrint()->isVisible());
    QTest::qWait(TForm_ParamPrint::kCloseDelayMs + 50);
    EXPECT_TRUE(dialog_.isVisible());
}

// A PDF file that cannot be written is a failed print, never a finished one: a
// folder that takes no file is told before a page is drawn, a disk that fails while
// the file is written after; the dialog stays open, the settings stay, and a file
// printed there before is left byte for byte.
TEST_F(ParamPrintWindow, APdfFileThatCannotBeWrittenIsAFailedPrint) {
    const std::filesystem::path locked = folder_.Path() / "csak-olvashato";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string before = "%PDF-1.4 an earlier print\n";
    struct TCase {
        const char* what;
        std::filesystem::path pdf;
        std::optional<TWriteStep> failing; // the disk fails at this step of the write
        const char* title;
    };
    const TCase cases[] = {
        {"read-only folder", locked / "set.pdf", std::nullopt, "A nyomtatás nem indítható!"},
        {"write fails", folder_.Path() / "write" / "set.pdf", TWriteStep::Write, "A fájl írása nem sikerült."},
        {"rename fails", folder_.Path() / "rename" / "set.pdf", TWriteStep::Rename, "A fájl írása nem sikerült."},
    };
    dialog_.show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.Clear();
        pdf_ = QString::fromStdString(c.pdf.string());
        if (c.failing) {
            std::filesystem::create_directory(c.pdf.parent_path());
            test::TTempFolder::Write(c.pdf, before);
        }
        const TWriteStep failing = c.failing.value_or(TWriteStep::Inspect);
        SetWriteFaultHook([&](TWriteStep step) { return c.failing && step == failing; });
        QTest::mouseClick(dialog_.BtPrint(), Qt::LeftButton);
        SetWriteFaultHook(nullptr);

        ASSERT_EQ(messages_.Shown().size(), 1u);
        EXPECT_EQ(messages_.Shown()[0].icon, TIconKind::Error);
        EXPECT_EQ(messages_.Shown()[0].caption, "Hiba!");
        EXPECT_EQ(messages_.Shown()[0].title, c.title);
        EXPECT_EQ(messages_.Shown()[0].lines, (std::vector<std::string>{c.pdf.string()}));
        if (c.failing)
            EXPECT_EQ(test::TTempFolder::Read(c.pdf), before);
        else
            EXPECT_FALSE(std::filesystem::exists(c.pdf));
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(c.pdf.parent_path()))
            files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, c.failing ? 1u : 0u) << "a file left beside the print";
        EXPECT_EQ(dialog_.CurrentSettings(), TPrintSettings{});
        EXPECT_NE(dialog_.Label()->text(), QString::fromUtf8("100,0% kész"));
        EXPECT_TRUE(dialog_.BtPrint()->isVisible());
        EXPECT_FALSE(dialog_.Running());
    }
    // No close was scheduled as after a finished print.
    QTest::qWait(TForm_ParamPrint::kCloseDelayMs + 50);
    EXPECT_TRUE(dialog_.isVisible());
}

TEST_F(ParamPrintWindow, ThePreviewShowsThePagesOfThePrint) {
    dialog_.show();
    dialog_.RadioChanged()->setChecked(true);
    int previewPages = -1;
    QPrinter* previewPrinter = nullptr;
    dialog_.SetPreviewRunner([&](QPrintPreviewDialog& preview) {
        preview.show();
        QApplication::processEvents();
        if (auto* widget = preview.findChild<QPrintPreviewWidget*>()) previewPages = widget->pageCount();
        previewPrinter = preview.printer();
        if (qEnvironmentVariableIsSet("TVX_TEST_IMAGES"))
            preview.grab().save(qEnvironmentVariable("TVX_TEST_IMAGES") + QStringLiteral("/print-preview.png"));
        preview.close();
    });
    QTest::mouseClick(dialog_.BtPreview(), Qt::LeftButton);
    ASSERT_NE(previewPrinter, nullptr);
    EXPECT_EQ(previewPages, 1); // the four differing lines and their menus
    // The whole set takes more pages.
    dialog_.RadioAll()->setChecked(true);
    dialog_.SetPreviewRunner([&](QPrintPreviewDialog& preview) {
        preview.show();
        QApplication::processEvents();
        if (auto* widget = preview.findChild<QPrintPreviewWidget*>()) previewPages = widget->pageCount();
        preview.close();
    });
    QTest::mouseClick(dialog_.BtPreview(), Qt::LeftButton);
    EXPECT_GT(previewPages, 1);
    EXPECT_TRUE(dialog_.isVisible()); // the preview prints nothing and stores nothing
    EXPECT_EQ(dialog_.CurrentSettings(), TPrintSettings{});
}

// While the converter's tables are read the set handed over is being replaced: a
// print or a preview is refused, before the print dialog or after it, and a run
// that is going stops before a row of the new set. The dialog stays open.
TEST_F(ParamPrintWindow, ASetBeingReplacedIsNotPrinted) {
    enum class TBegins { Before, InThePrintDialog, WhileRowsAreLaidOut };
    const struct {
        const char* what;
        TBegins begins;
        int printDialogs;
    } cases[] = {
        {"reading before the press", TBegins::Before, 0},
        {"reading begins in the print dialog", TBegins::InThePrintDialog, 1},
        {"reading begins while the rows are laid out", TBegins::WhileRowsAreLaidOut, 1},
    };
    pdf_ = QString::fromStdString((folder_ / "set.pdf").string());
    dialog_.show();
    // Every message shown: caption, title and lines.
    const auto Shown = [this] {
        std::vector<std::string> texts;
        for (const TShownMessage& m : messages_.Shown()) {
            texts.push_back(m.caption);
            texts.push_back(m.title);
            texts.insert(texts.end(), m.lines.begin(), m.lines.end());
        }
        return texts;
    };
    const std::vector<std::string> busy = {"Figyelem!", "Kiolvasás folyamatban!",
                                           "A kiválasztott feladat nem hajtható végre."};
    bool reading = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.Clear();
        printDialogs_ = 0;
        QFile::remove(pdf_);
        reading = c.begins == TBegins::Before;
        dialog_.SetPrintedModel(model_, [&] { return reading; });
        dialog_.SetPrintDialogRunner([&](QWidget*) -> std::unique_ptr<QPrinter> {
            ++printDialogs_;
            if (c.begins == TBegins::InThePrintDialog) reading = true;
            return PdfPrinter(pdf_);
        });
        // Runs in the first events the print run lets through.
        if (c.begins == TBegins::WhileRowsAreLaidOut) QTimer::singleShot(0, &dialog_, [&] { reading = true; });
        QTest::mouseClick(dialog_.BtPrint(), Qt::LeftButton);
        EXPECT_EQ(printDialogs_, c.printDialogs);
        EXPECT_EQ(Shown(), busy);
        EXPECT_EQ(QFile::exists(pdf_), c.begins == TBegins::WhileRowsAreLaidOut);
        EXPECT_TRUE(dialog_.BtPrint()->isVisible());
        EXPECT_FALSE(dialog_.Running());
        EXPECT_EQ(dialog_.CurrentSettings(), TPrintSettings{});
    }
    // Nor is a preview drawn.
    messages_.Clear();
    bool previewed = false;
    dialog_.SetPreviewRunner([&](QPrintPreviewDialog&) { previewed = true; });
    QTest::mouseClick(dialog_.BtPreview(), Qt::LeftButton);
    EXPECT_FALSE(previewed);
    EXPECT_EQ(Shown(), busy);
    QTest::qWait(TForm_ParamPrint::kCloseDelayMs + 50);
    EXPECT_TRUE(dialog_.isVisible());
}

} // namespace
} // namespace tvx

namespace tvx {
namespace {

TEST_F(ParamPrintWindow, APrintIntoAPdfFileRemembersItsFolderAndTheSystemDialogProposesIt) {
    TFolderSettings folders;
    dialog_.SetFolders(&folders);
    const auto sub = folder_.Path() / "nyomtatas";
    std::filesystem::create_directory(sub);
    pdf_ = QString::fromStdString((sub / "lista.pdf").string());
    dialog_.show();
    QTest::mouseClick(dialog_.BtPrint(), Qt::LeftButton);
    ASSERT_EQ(PdfPages(pdf_) > 0, true);
    EXPECT_EQ(folders.ByKind.at("Print"), sub.string());

    // The system's dialog then offers a PDF file in that folder; cancelled, it changes nothing.
    dialog_.SetPrintDialogRunner({});
    QString proposed;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* system = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!system || system == &dialog_) return;
        if (auto* name = system->findChild<QLineEdit*>(QStringLiteral("filename"))) proposed = name->text();
        system->reject();
    });
    watch.start();
    dialog_.show();
    QTest::mouseClick(dialog_.BtPrint(), Qt::LeftButton);
    watch.stop();
    EXPECT_EQ(proposed.toStdString(), (sub / "parameterek.pdf").string());
    EXPECT_EQ(folders.ByKind.at("Print"), sub.string());

    // A print on paper leaves no PDF folder: the next dialog starts at the printer.
    dialog_.SetPrintDialogRunner([](QWidget*) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::NativeFormat);
        return printer;
    });
    QTest::mouseClick(dialog_.BtPrint(), Qt::LeftButton);
    EXPECT_EQ(folders.ByKind.count("Print"), 0u);
}

} // namespace
} // namespace tvx
