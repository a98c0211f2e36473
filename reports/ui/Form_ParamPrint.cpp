/*
 * Runs the print options dialog with its miniature page picture, the print run and the print
 * preview. Each margin edit is checked as it is typed against accepted_, the last accepted texts,
 * and each accepted change redraws TPagePreview through DrawPage. Bt_PrintClick reads the options
 * with WorkingOptions and gets a printer from the system dialog or printDialogRunner_. It draws
 * through PrintPages either on the printer or, for a PDF file, on a QPdfWriter into memory, and
 * the finish step writes that buffer to disk. Bt_PreviewClick opens a print preview whose repaints
 * go through PaintPreview. running_ and cancel_ tie the run to "Mégse", Escape and the close box.
 */
#include "reports/ui/Form_ParamPrint.h"

#include "base/ui/FitText.h"

#include "base/AppPaths.h"
#include "base/FileWrite.h"
#include "line/LineBusy.h"
#include "reports/print/PageRenderer.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string_view>

namespace tvx {

namespace {

const QColor kGrey(0x80, 0x80, 0x80);

QString Utf8(const char* text) { return QString::fromUtf8(text); }

QRadioButton* Radio(QWidget* parent, const char* name, const char* text, int left, int top, int width) {
    auto* radio = new QRadioButton(Utf8(text), parent);
    radio->setObjectName(name);
    radio->setGeometry(left, top, width, 17);
    return radio;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* caption, const QRect& geometry) {
    auto* group = new QGroupBox(Utf8(caption), parent);
    group->setObjectName(name);
    group->setGeometry(geometry);
    return group;
}

} // namespace

// ---------------------------------------------------------------- page picture

TPagePreview::TPagePreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image_Page"));
    setFixedSize(kWidth, kHeight);
}

void TPagePreview::SetMargins(const TPrintMargins& margins) {
    margins_ = margins;
    update();
}

QRect TPagePreview::DottedFrame() const {
    // An A4 sheet of 210 × 297 mm on 40 × 55 pixels, in whole pixels; the right
    // and bottom corner lie just outside the frame, as the sheet's do.
    const int left = kWidth * margins_.Left / 210;
    const int top = kHeight * margins_.Top / 297;
    const int right = kWidth - kWidth * margins_.Right / 210;
    const int bottom = kHeight - kHeight * margins_.Bottom / 297;
    // The point constructor's bottom-right corner is inclusive, so right - 1 and bottom - 1 keep
    // the edges just outside the frame.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void TPagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kGrey);
    painter.setBrush(Qt::white);
    // The sheet's border goes on the widget's last pixel row and column, since the stroked
    // rectangle covers one pixel more than its size.
    painter.drawRect(0, 0, kWidth - 1, kHeight - 1);
    // Every other pixel, as a dotted pen draws on screen.
    QPen dotted(Qt::black, 0, Qt::CustomDashLine);
    // With a zero-width pen the dash units are single pixels, so one pixel is on and one is off.
    dotted.setDashPattern({1, 1});
    painter.setPen(dotted);
    painter.setBrush(Qt::NoBrush);
    const QRect frame = DottedFrame();
    // A stroked rectangle covers one pixel more than its size.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------- dialog

TForm_ParamPrint::TForm_ParamPrint(IMessageDialog& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      messages_(messages) {
    setObjectName(QStringLiteral("Form_ParamPrint"));
    setWindowTitle(Utf8("Paraméterkészlet nyomtatása"));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    // The fixed layout is measured for a small dialog font; larger ones cut the captions.
    QFont small = font();
    // Pixel size, not points, so the font's size on screen does not depend on the screen's
    // resolution.
    small.setPixelSize(11);
    setFont(small);

    auto* margins = Group(this, "Group_Margins", " Margók (milliméter) ", QRect(8, 2, 374, 80));
    const char* labels[] = {"Bal", "Jobb", "Felső", "Alsó"};
    const char* names[] = {"Edit_Left", "Edit_Right", "Edit_Top", "Edit_Bottom"};
    for (int side = 0; side < 4; ++side) {
        // Sides 0 and 1 form the left column and sides 2 and 3 the right one; even sides sit on
        // the upper row. Bal and Felső come first, Jobb and Alsó below them.
        const int left = side < 2 ? 16 : 136;
        const int top = side % 2 == 0 ? 22 : 48;
        auto* label = new QLabel(Utf8(labels[side]), margins);
        label->setGeometry(left, top + 3, 40, 17);
        edits_[side] = new QLineEdit(margins);
        edits_[side]->setObjectName(names[side]);
        edits_[side]->setGeometry(left + 44, top, 41, 21);
        // Five characters at most per margin text.
        edits_[side]->setMaxLength(5);
        label->setBuddy(edits_[side]);
        // textEdited fires only for typing, not for setText, so the rollbacks in Edit_Change and
        // ApplySettings do not call back into it.
        connect(edits_[side], &QLineEdit::textEdited, this, [this, side] { Edit_Change(side); });
    }
    // The grey shadow lies under the sheet, 2 pixels lower and to the right.
    shadow_ = new QLabel(this);
    shadow_->setObjectName(QStringLiteral("Image_Shadow"));
    // The shadow sits 2 pixels right of and below the picture; it is created first, so the picture
    // is stacked above it.
    shadow_->setGeometry(297, 15, TPagePreview::kWidth, TPagePreview::kHeight);
    shadow_->setAutoFillBackground(true);
    QPalette grey = shadow_->palette();
    grey.setColor(QPalette::Window, kGrey);
    shadow_->setPalette(grey);
    preview_ = new TPagePreview(this);
    preview_->move(295, 13);

    auto* params = Group(this, "Group_Params", " Paraméterek ", QRect(8, 86, 374, 102));
    radioFull_ = Radio(params, "Radio_Full", "Teljes paraméterkészlet", 12, 18, 200);
    radioMacro_ = Radio(params, "Radio_Macro", "Kiválasztott makró", 12, 38, 200);
    radioMenu_ = Radio(params, "Radio_Menu", "Aktuális menüpont", 12, 58, 200);
    radioMacro_->setEnabled(false);
    radioMenu_->setEnabled(false);
    radioFull_->setChecked(true);
    radioAll_ = Radio(params, "Radio_All", "Összes paraméter", 12, 80, 120);
    radioChanged_ = Radio(params, "Radio_Changed", "Alapbeállítástól eltérő paraméterek", 136, 80, 230);
    auto* selection = new QButtonGroup(this);
    for (QRadioButton* r : {radioFull_, radioMacro_, radioMenu_}) selection->addButton(r);
    auto* narrowing = new QButtonGroup(this);
    narrowing->addButton(radioAll_);
    narrowing->addButton(radioChanged_);

    auto* values = Group(this, "Group_Values", " Paraméter értékek ", QRect(8, 192, 374, 46));
    checkValue_ = new QCheckBox(Utf8("Aktuális érték exportálása"), values);
    checkValue_->setObjectName(QStringLiteral("Check_Value"));
    checkValue_->setGeometry(12, 20, 170, 17);
    checkDefault_ = new QCheckBox(Utf8("Alapbeállítás exportálása"), values);
    checkDefault_->setObjectName(QStringLiteral("Check_Default"));
    checkDefault_->setGeometry(190, 20, 170, 17);
    // Both value columns are always printed.
    for (QCheckBox* box : {checkValue_, checkDefault_}) {
        box->setChecked(true);
        box->setEnabled(false);
    }
    connect(checkValue_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) checkDefault_->setChecked(true);
    });
    connect(checkDefault_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) checkValue_->setChecked(true);
    });

    auto* menus = Group(this, "Group_Menus", " Menüpontok ", QRect(8, 242, 374, 62));
    radioWithMenus_ = Radio(menus, "Radio_WithMenus", "Paraméterek exportálása menüpontokkal együtt", 12, 18, 350);
    radioParamsOnly_ = Radio(menus, "Radio_ParamsOnly", "Csak a paraméterek exportálása", 12, 38, 350);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_Progress"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 310, 374, 48);
    label_ = new QLabel(panel);
    label_->setObjectName(QStringLiteral("Label_Progress"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setGeometry(8, 5, 358, 17);
    progressBar_ = new QProgressBar(panel);
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progressBar_->setGeometry(8, 25, 358, 16);
    progressBar_->setTextVisible(false);

    btPrint_ = new QPushButton(Utf8("Nyomtatás"), this);
    btPrint_->setObjectName(QStringLiteral("Bt_Print"));
    btPrint_->setGeometry(157, 365, 75, 25);
    btPrint_->setDefault(true);
    btCancel_ = new QPushButton(Utf8("Mégse"), this);
    btCancel_->setObjectName(QStringLiteral("Bt_Cancel"));
    btCancel_->setGeometry(157, 365, 75, 25);
    btPreview_ = new QPushButton(Utf8("Nyomtatási kép"), this);
    btPreview_->setObjectName(QStringLiteral("Bt_Preview"));
    btPreview_->setGeometry(240, 365, 100, 25);
    connect(btPrint_, &QPushButton::clicked, this, &TForm_ParamPrint::Bt_PrintClick);
    connect(btCancel_, &QPushButton::clicked, this, &TForm_ParamPrint::Bt_CancelClick);
    connect(btPreview_, &QPushButton::clicked, this, &TForm_ParamPrint::Bt_PreviewClick);

    // Consulted in Bt_PrintClick; an empty check skips the no-printer message.
    printerCheck_ = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
    // created_ is still false, so this only fills the edits; the DrawPage after it draws the
    // picture once everything exists.
    ApplySettings(settings_);
    ShowIdle();
    FitToText(this);
    created_ = true;
    DrawPage();
}

TForm_ParamPrint::~TForm_ParamPrint() = default;

void TForm_ParamPrint::SetPrintedModel(TFrequencyConverter& model, TReplacing replacing) {
    model_ = &model;
    replacing_ = std::move(replacing);
}

void TForm_ParamPrint::ApplySettings(const TPrintSettings& settings) {
    settings_ = settings;
    const int values[] = {settings.MarginLeft, settings.MarginRight, settings.MarginTop, settings.MarginBottom};
    for (int side = 0; side < 4; ++side) {
        // Also the rollback text for Edit_Change.
        accepted_[side] = QString::number(values[side]);
        edits_[side]->setText(accepted_[side]);
    }
    if (created_) DrawPage();
}

TPrintSettings TForm_ParamPrint::WorkingOptions() const {
    auto read = [this](int side) { return MarginOfText(edits_[side]->text().toStdString()); };
    TPrintSettings s;
    s.MarginLeft = read(0);
    s.MarginRight = read(1);
    s.MarginTop = read(2);
    s.MarginBottom = read(3);
    // 0 for the whole set, 1 for the macro, 2 for the current menu item.
    s.Selection = radioMacro_->isChecked() ? 1 : radioMenu_->isChecked() ? 2 : 0;
    s.SelectAll = radioAll_->isChecked();
    s.MenuPoints = radioWithMenus_->isChecked();
    return s;
}

void TForm_ParamPrint::Edit_Change(int side) {
    QLineEdit* edit = edits_[side];
    const QString text = edit->text();
    // An empty edit is accepted as a rollback base but does not redraw the picture.
    if (text.isEmpty()) {
        accepted_[side] = text;
        return;
    }
    // An invalid edit goes back to the last accepted text with the caret one place back: typing
    // "x" after "12" gives "12x" with the caret at 3, which becomes "12" with the caret at 2. With
    // no accepted text the edit is cleared.
    if (!IsMarginText(text.toStdString())) {
        if (accepted_[side].isEmpty()) {
            edit->clear();
        } else {
            const int caret = edit->cursorPosition();
            edit->setText(accepted_[side]);
            edit->setCursorPosition(std::max(0, caret - 1));
        }
        return;
    }
    accepted_[side] = text;
    if (created_) DrawPage();
}

void TForm_ParamPrint::DrawPage() {
    // The picture always follows the edits' current texts, not settings_.
    preview_->SetMargins(MarginsOf(WorkingOptions()));
}

void TForm_ParamPrint::showEvent(QShowEvent* event) {
    // Every showing starts idle, with the options of the settings.
    ShowIdle();
    // The whole set is checked first; a stored Selection of 1 or 2 then moves the check within the
    // exclusive group, and false for an unchecked button changes nothing.
    radioFull_->setChecked(true);
    radioMacro_->setChecked(settings_.Selection == 1);
    radioMenu_->setChecked(settings_.Selection == 2);
    (settings_.SelectAll ? radioAll_ : radioChanged_)->setChecked(true);
    (settings_.MenuPoints ? radioWithMenus_ : radioParamsOnly_)->setChecked(true);
    QDialog::showEvent(event);
}

void TForm_ParamPrint::ShowIdle() {
    // A run sets its own range through SetRange, so idle returns to 0 to 100.
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    label_->setEnabled(false);
    label_->setText(Utf8("Nyomtatás"));
    btCancel_->hide();
    btPrint_->show();
    btPreview_->setEnabled(true);
}

std::unique_ptr<QPrinter> TForm_ParamPrint::RunSystemPrintDialog() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Only a print into a PDF file leaves a folder behind; the dialog then offers
    // that kind of print again, in that folder.
    if (const auto folder = folders_ ? folders_->StartFolder(folderkind::Print) : std::string();
        !folder.empty())
        printer->setOutputFileName(
            QDir(QString::fromStdString(folder)).filePath(QStringLiteral("parameterek.pdf")));
    QPrintDialog dialog(printer.get(), this);
    dialog.setWindowTitle(Utf8("Nyomtatás"));
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return printer;
}

void TForm_ParamPrint::Bt_PrintClick() {
    if (running_) return;
    if (SetBeingReplaced()) {
        ShowLineBusy(messages_);
        return;
    }
    DrawPage();
    const TPrintSettings options = WorkingOptions();

    // The warning is only shown; the print dialog still opens after it.
    if (printerCheck_ && !printerCheck_()) {
        // The system dialog can still print into a PDF file; say why nothing else is offered.
        messages_.QueueLine(printmsg::NoPrinterLine);
        messages_.Show(TIconKind::Error, printmsg::ErrorCaption, printmsg::NoPrinter, btn::Ok);
    }
    // An installed runner replaces the system dialog; a null printer means the dialog was
    // cancelled.
    std::unique_ptr<QPrinter> printer = printDialogRunner_ ? printDialogRunner_(this) : RunSystemPrintDialog();
    if (!printer) return;
    // The system dialog let the line's events run; nothing has gone to the printer yet.
    if (SetBeingReplaced()) {
        ShowLineBusy(messages_);
        return;
    }
    // A print to a PDF file remembers its file's folder; any other print removes the remembered
    // print folder, so the next dialog does not preset a file.
    if (folders_) {
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
            folders_->Remember(folderkind::Print, printer->outputFileName().toStdString());
        else
            folders_->ByKind.erase(std::string(folderkind::Print));
    }

    printer->setDocName(QString::fromUtf8(kPrintDocumentTitle));
    // A PDF file is drawn in memory on the printer's page and written as every kept
    // file is, once complete: the printer's own engine would cut the old file at the
    // start and lose any failed write without a word.
    const bool toFile = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
    // The target is named in any error message: the file path for a PDF and the printer's name
    // otherwise.
    const QString target = toFile ? printer->outputFileName() : printer->printerName();
    const auto failed = [&](const char* title) {
        if (!target.isEmpty()) messages_.QueueLine(target.toStdString());
        messages_.Show(TIconKind::Error, printmsg::ErrorCaption, title, btn::Ok);
    };
    QBuffer pdf;
    std::unique_ptr<QPdfWriter> writer;
    QPagedPaintDevice* device = printer.get();
    if (toFile) {
        // The PDF is drawn into this in-memory buffer.
        pdf.open(QIODevice::WriteOnly);
        writer = std::make_unique<QPdfWriter>(&pdf);
        writer->setTitle(printer->docName());
        writer->setCreator(printer->creator());
        // The writer copies the printer's version, resolution and page layout, so the file gets
        // the pages the printer would have produced.
        writer->setPdfVersion(printer->pdfVersion());
        writer->setResolution(printer->resolution());
        writer->setPageLayout(printer->pageLayout());
        device = writer.get();
    }
    QPainter painter;
    // A folder that is not there or not writable is told before a page is drawn.
    const bool folderWritable =
        !toFile || IsWritablePath(std::filesystem::path(QFileInfo(target).absolutePath().toStdString()));
    // Any of the three failing shows "cannot start" before a page is drawn or a file touched.
    if (!printer->isValid() || !folderWritable || !painter.begin(device)) {
        failed(printmsg::CannotStart);
        return;
    }
    // The pages drawn so far go to the printer or into the file; false (told) when
    // they could not.
    const auto finish = [&] {
        // Ending the painter completes the output: the printer job, or the PDF document in the
        // buffer.
        bool ok = painter.end();
        if (ok && toFile) {
            const std::string_view pieces[] = {
                std::string_view(pdf.data().constData(), static_cast<std::size_t>(pdf.data().size()))};
            // One piece that views the whole buffer; the file is replaced only after the document
            // is complete.
            ok = WriteFileReplacing(target.toStdString(), pieces, nullptr, nullptr);
        }
        if (!ok) failed(toFile ? printmsg::WriteFailed : printmsg::NotFinished);
        return ok;
    };

    running_ = true;
    // Cleared for each run; PrintPages reads it by reference, so "Mégse" and Escape take effect
    // during the run.
    cancel_ = false;
    progressBar_->setValue(0);
    label_->setEnabled(false); // its changing text shows greyed
    btPrint_->hide();
    btCancel_->show();
    btPreview_->setEnabled(false);
    // This dialog is the progress sink: SetRange, SetPosition and ProcessEvents update the panel
    // and let clicks through between rows.
    const TPrintRun run = PrintPages(*device, painter, *model_, options, cancel_, this);
    if (run.SetChanged) {
        finish(); // the pages of the set the run began with stay, none of the new one
        ShowIdle();
        running_ = false;
        ShowLineBusy(messages_);
        return;
    }
    // A cancelled run still finishes: the pages drawn so far are kept, and the dialog closes as
    // after a full print.
    if (run.Cancelled) messages_.Show(TIconKind::Information, printmsg::CancelledCaption, printmsg::CancelledTitle, btn::Ok);
    QApplication::processEvents();
    // The pages printed so far stay; a print whose pages did not all arrive is no
    // finished print: the dialog stays open and the settings stay as they were.
    if (!finish()) {
        ShowIdle();
        running_ = false;
        return;
    }
    btCancel_->hide();
    btPrint_->show();
    // The options become the settings only once finish succeeded.
    settings_ = options;
    running_ = false;
    // The close waits kCloseDelayMs on a timer, so the full progress stays visible briefly.
    QTimer::singleShot(kCloseDelayMs, this, [this] { accept(); });
}

// Only sets the flag; the print run notices it between rows.
void TForm_ParamPrint::Bt_CancelClick() { cancel_ = true; }

void TForm_ParamPrint::reject() {
    // Escape or the close box during a run stop it like "Mégse".
    if (running_) {
        Bt_CancelClick();
        return;
    }
    QDialog::reject();
}

void TForm_ParamPrint::Bt_PreviewClick() {
    if (running_) return;
    if (SetBeingReplaced()) {
        ShowLineBusy(messages_);
        return;
    }
    DrawPage();
    // The preview draws on its own high-resolution printer, separate from any printer chosen for
    // printing.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromUtf8(kPrintDocumentTitle));
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(Utf8("Nyomtatási kép"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PaintPreview(*p); });
    // An installed runner replaces the preview's modal loop.
    if (previewRunner_)
        previewRunner_(preview);
    else
        preview.exec();
}

void TForm_ParamPrint::PaintPreview(QPrinter& printer) {
    // The preview asks again while it is open, and a readout may have begun since.
    if (SetBeingReplaced()) return;
    QPainter painter(&printer);
    // A preview repaint cannot be cancelled and reports no progress.
    const bool never = false;
    // The options are read at each repaint, so the preview follows the dialog's current edits.
    PrintPages(printer, painter, *model_, WorkingOptions(), never);
}

void TForm_ParamPrint::SetRange(std::size_t maximum) {
    // Clamped so counts above the int range do not wrap to negative values.
    progressBar_->setRange(0, static_cast<int>(std::min<std::size_t>(maximum, std::numeric_limits<int>::max())));
}

void TForm_ParamPrint::SetPosition(std::size_t position, const std::string& label) {
    progressBar_->setValue(static_cast<int>(std::min<std::size_t>(position, std::numeric_limits<int>::max())));
    label_->setText(QString::fromStdString(label));
}

// Unlike the export dialog, there is no hook between rows; only pending events run.
void TForm_ParamPrint::ProcessEvents() { QApplication::processEvents(); }

// An empty hook means the set is never being replaced.
bool TForm_ParamPrint::SetBeingReplaced() { return replacing_ && replacing_(); }

} // namespace tvx
