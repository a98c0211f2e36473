/*
 * Runs the parameter-set export options, the choice of target file and the export job. The
 * constructor builds fixed-geometry widgets. ShowSettings copies settings_ into them at
 * construction, in ApplySettings and at every showing, and Choices reads them back. Bt_ExportClick
 * checks the replacing hook, gets a target from AskTarget and runs ExportParamSetToFile with the
 * dialog as its progress sink. On success it waits briefly, then stores the choices and accepts.
 * The private progress methods move the bar and label and let events run between rows; that is how
 * "Mégse" reaches state_.Cancel while the job runs. ExportLog reuses the target choice and state_
 * without the options.
 */
#include "reports/ui/Form_ParamExport.h"

#include "base/ui/FitText.h"

#include "line/LineBusy.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace tvx {

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

QRadioButton* AddRadio(QWidget* parent, const char* name, const char* caption, const QRect& geometry) {
    auto* radio = new QRadioButton(Utf8(caption), parent);
    radio->setObjectName(name);
    radio->setGeometry(geometry);
    return radio;
}

} // namespace

QStringList ExportNameFilters() {
    // The filter string holds name|pattern pairs; the dialog shows the names.
    const QStringList parts = Utf8(kExportFilter).split('|');
    QStringList filters;
    // Takes every even element. A trailing name without a pattern is dropped: "A|*.a|B" gives only
    // "A".
    for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    return filters;
}

std::optional<TExportFormat> ExportFormatOfFilter(const QString& filter) {
    const int index = static_cast<int>(ExportNameFilters().indexOf(filter));
    if (index < 0) return std::nullopt;
    // Formats are numbered from 1 in filter order, so the first filter maps to format value 1; an
    // unknown filter gives nullopt.
    return static_cast<TExportFormat>(index + 1);
}

TForm_ParamExport::TForm_ParamExport(IMessageDialog& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint), messages_(messages) {
    setObjectName("Form_ParamExport");
    setWindowTitle(Utf8("Paraméterkészlet exportálása"));
    setFixedSize(kClientWidth, kClientHeight);
    setModal(true);

    // The options stand one under the other: their Hungarian captions are long.
    auto* params = new QGroupBox(Utf8(" Paraméterek "), this);
    params->setObjectName("Group_Params");
    params->setGeometry(8, 2, 374, 128);
    radioFull_ = AddRadio(params, "Radio_Full", "Teljes paraméterkészlet", QRect(10, 18, 200, 20));
    radioMacro_ = AddRadio(params, "Radio_Macro", "Kiválasztott makró", QRect(10, 38, 200, 20));
    radioCurrent_ = AddRadio(params, "Radio_Current", "Aktuális menüpont", QRect(10, 58, 200, 20));
    // Only the whole set can be chosen; the other two selections stay disabled.
    radioMacro_->setEnabled(false);
    radioCurrent_->setEnabled(false);
    auto* selection = new QButtonGroup(this);
    // The two button groups keep each set of radio buttons mutually exclusive, though they share
    // one group box.
    for (QRadioButton* r : {radioFull_, radioMacro_, radioCurrent_}) selection->addButton(r);
    auto* line = new QFrame(params);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(10, 80, 354, 2);
    radioAll_ = AddRadio(params, "Radio_SelectAll", "Összes paraméter", QRect(10, 85, 354, 20));
    radioChanged_ = AddRadio(params, "Radio_NonDefault", "Alapbeállítástól eltérő paraméterek", QRect(10, 105, 354, 20));
    auto* narrowing = new QButtonGroup(this);
    narrowing->addButton(radioAll_);
    narrowing->addButton(radioChanged_);
    radioFull_->setChecked(true);

    auto* values = new QGroupBox(Utf8(" Paraméter értékek "), this);
    values->setObjectName("Group_Values");
    values->setGeometry(8, 132, 374, 62);
    checkValue_ = new QCheckBox(Utf8("Aktuális érték exportálása"), values);
    checkValue_->setObjectName("Check_Value");
    checkValue_->setGeometry(10, 18, 354, 20);
    checkDefault_ = new QCheckBox(Utf8("Alapbeállítás exportálása"), values);
    checkDefault_->setObjectName("Check_Default");
    checkDefault_->setGeometry(10, 38, 354, 20);
    // At least one value column is always chosen.
    connect(checkValue_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) checkDefault_->setChecked(true);
    });
    connect(checkDefault_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) checkValue_->setChecked(true);
    });

    auto* menus = new QGroupBox(Utf8(" Menüpontok "), this);
    menus->setObjectName("Group_MenuPoints");
    menus->setGeometry(8, 196, 374, 62);
    radioMenuPoints_ =
        AddRadio(menus, "Radio_MenuPoints", "Paraméterek exportálása menüpontokkal együtt", QRect(10, 18, 354, 20));
    radioParamsOnly_ = AddRadio(menus, "Radio_ParamsOnly", "Csak a paraméterek exportálása", QRect(10, 38, 354, 20));

    progressLabel_ = new QLabel(this);
    progressLabel_->setObjectName("Label_Progress");
    progressLabel_->setAlignment(Qt::AlignCenter);
    progressLabel_->setGeometry(8, 258, 374, 14);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("ProgressBar");
    progressBar_->setTextVisible(false);
    progressBar_->setGeometry(8, 272, 374, 7);

    exportButton_ = new QPushButton(Utf8("Exportálás"), this);
    exportButton_->setObjectName("Bt_Export");
    exportButton_->setGeometry(157, 280, 76, 25);
    cancelButton_ = new QPushButton(Utf8("Mégse"), this);
    cancelButton_->setObjectName("Bt_Cancel");
    // Both buttons share one geometry; SetRunning shows exactly one of them.
    cancelButton_->setGeometry(157, 280, 76, 25);
    cancelButton_->hide();
    connect(exportButton_, &QPushButton::clicked, this, &TForm_ParamExport::Bt_ExportClick);
    connect(cancelButton_, &QPushButton::clicked, this, &TForm_ParamExport::Bt_CancelClick);
    ShowSettings();
    // Called after every widget exists, so it can adjust them all.
    FitToText(this);
}

TForm_ParamExport::~TForm_ParamExport() = default;

void TForm_ParamExport::ApplySettings(const TExportSettings& settings) {
    settings_ = settings;
    ShowSettings();
}

void TForm_ParamExport::ShowSettings() {
    // settings_.Selection is not restored here.
    radioFull_->setChecked(true); // every showing starts with the whole set
    (settings_.SelectAll ? radioAll_ : radioChanged_)->setChecked(true);
    // Value is also shown checked when Default is off, so settings with both flags false show
    // Value checked and Default unchecked.
    checkValue_->setChecked(settings_.Value || !settings_.Default);
    checkDefault_->setChecked(settings_.Default);
    (settings_.MenuPoints ? radioMenuPoints_ : radioParamsOnly_)->setChecked(true);
}

QRadioButton* TForm_ParamExport::Radio(const char* name) const { return findChild<QRadioButton*>(name); }
QCheckBox* TForm_ParamExport::Check(const char* name) const { return findChild<QCheckBox*>(name); }

void TForm_ParamExport::showEvent(QShowEvent* event) {
    // Each showing starts idle with the stored settings; choices left from a showing that ended
    // without an export are dropped.
    progressBar_->setValue(0);
    progressLabel_->setEnabled(false);
    progressLabel_->setText(Utf8("Exportálás"));
    SetRunning(false);
    ShowSettings();
    QDialog::showEvent(event);
}

void TForm_ParamExport::keyPressEvent(QKeyEvent* event) {
    // Escape while the job runs is "Mégse", not a close under the running export.
    if (event->key() == Qt::Key_Escape && running_) {
        Bt_CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

int TForm_ParamExport::RunModal() { return exec(); }

TExportSettings TForm_ParamExport::Choices() const {
    TExportSettings choices;
    // 0 for the whole set, 1 for the macro, 2 for the current menu item.
    choices.Selection = radioFull_->isChecked() ? 0 : radioMacro_->isChecked() ? 1 : 2;
    choices.SelectAll = radioAll_->isChecked();
    choices.Value = checkValue_->isChecked();
    choices.Default = checkDefault_->isChecked();
    choices.MenuPoints = radioMenuPoints_->isChecked();
    return choices;
}

std::optional<TForm_ParamExport::TTarget> TForm_ParamExport::AskTarget() {
    // The previous file name without its extension is proposed.
    QString proposed;
    if (!lastPath_.isEmpty()) {
        const QFileInfo previous(lastPath_);
        // completeBaseName drops only the last suffix: "dir/a.b.html" proposes "dir/a.b".
        proposed = previous.dir().filePath(previous.completeBaseName());
    }
    // The start folder is used only when there is no previous file to propose.
    const std::string folder = folders_ ? folders_->StartFolder(folderkind::Export) : std::string();
    std::optional<TTarget> target;
    if (targetSource_) {
        // An installed source replaces the dialog entirely; its answer still goes through the
        // empty-path check and the extension step below.
        target = targetSource_(proposed);
    } else {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(ExportNameFilters());
        dialog.selectNameFilter(dialog.nameFilters().front());
        // Explicitly keeps the dialog's overwrite confirmation on.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        if (!proposed.isEmpty()) dialog.selectFile(proposed);
        else if (!folder.empty())
            dialog.setDirectory(QString::fromStdString(folder));
        // The typed name gets the chosen format's extension before the overwrite question.
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            if (const auto format = ExportFormatOfFilter(filter)) dialog.setDefaultSuffix(ExportExtension(*format));
        });
        // Sets the starting suffix to the Text format's extension; selecting a filter replaces it
        // through the handler above.
        dialog.setDefaultSuffix(ExportExtension(TExportFormat::Text));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        const auto format = ExportFormatOfFilter(dialog.selectedNameFilter());
        // A filter that maps to no format falls back to Text.
        target = TTarget{dialog.selectedFiles().front(), format.value_or(TExportFormat::Text)};
    }
    if (!target || target->path.isEmpty()) return std::nullopt;
    // The chosen format's extension is applied to both kinds of answer.
    target->path = QString::fromStdString(WithExportExtension(target->path.toStdString(), target->format));
    // Every accepted path updates the remembered export folder, including answers from a target
    // source.
    if (folders_) folders_->Remember(folderkind::Export, target->path.toStdString());
    return target;
}

void TForm_ParamExport::SetRunning(bool running) {
    running_ = running;
    exportButton_->setVisible(!running);
    cancelButton_->setVisible(running);
}

void TForm_ParamExport::Bt_ExportClick() {
    // processEvents during the job can deliver another click here; the running flag turns it away.
    if (running_) return;
    if (SetBeingReplaced()) {
        ShowLineBusy(messages_);
        return;
    }
    const TExportSettings choices = Choices();
    const auto target = AskTarget();
    if (!target) return; // the options stay open
    // The file dialog let the line's events run.
    if (SetBeingReplaced()) {
        ShowLineBusy(messages_);
        return;
    }
    // Set before the job runs, so even a failed export's file name is proposed next time.
    lastPath_ = target->path;
    progressBar_->setValue(0);
    progressLabel_->setEnabled(true);
    SetRunning(true);
    // Runs synchronously with this dialog as the progress sink, returning only after the file is
    // written or the job stops.
    lastResult_ = ExportParamSetToFile(target->path.toStdString(), *model_, choices, target->format, state_, messages_,
                                       this);
    SetRunning(false);
    if (lastResult_ == TExportResult::SetChanged) ShowLineBusy(messages_);
    // After a failure or a set change the dialog stays open, idle, with the same options.
    if (lastResult_ == TExportResult::Failed || lastResult_ == TExportResult::SetChanged) {
        // Nothing was written: the user may choose another file, or try again later.
        progressLabel_->setEnabled(false);
        progressLabel_->setText(Utf8("Exportálás"));
        return;
    }
    // A local event loop holds the full progress bar on screen for kCloseDelayMs while events keep
    // being handled.
    QEventLoop pause;
    QTimer::singleShot(kCloseDelayMs, &pause, &QEventLoop::quit);
    pause.exec();
    // Reached by every result except Failed and SetChanged; only these store the chosen options.
    settings_ = choices;
    accept();
}

// Only sets the flag; the running export sees it between rows.
void TForm_ParamExport::Bt_CancelClick() { state_.Cancel = true; }

bool TForm_ParamExport::ExportLog(const TLogExport& log) {
    const auto target = AskTarget();
    if (!target) return false;
    lastPath_ = target->path;
    // A null progress sink means no bar updates and no events between rows. state_ is the same
    // object parameter exports use.
    lastResult_ = ExportLogToFile(target->path.toStdString(), log, target->format, state_, messages_, nullptr);
    // True only for Done.
    return lastResult_ == TExportResult::Done;
}

void TForm_ParamExport::SetRange(std::size_t maximum) {
    // Clamped so counts above the int range do not wrap to negative values.
    progressBar_->setRange(0, static_cast<int>(std::min<std::size_t>(maximum, 0x7FFFFFFF)));
}

void TForm_ParamExport::SetPosition(std::size_t position, const std::string& label) {
    progressBar_->setValue(static_cast<int>(std::min<std::size_t>(position, 0x7FFFFFFF)));
    progressLabel_->setText(QString::fromStdString(label));
}

void TForm_ParamExport::ProcessEvents() {
    // The hook runs before pending events are handled.
    if (betweenRows_) betweenRows_();
    QApplication::processEvents();
}

// An empty hook means the set is never being replaced.
bool TForm_ParamExport::SetBeingReplaced() { return replacing_ && replacing_(); }

} // namespace tvx
