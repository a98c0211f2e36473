/*
 * Sets up the parameter file dialogs and runs a save with a small always-on-top progress window.
 * StartSave gets a name from an injected source or the file dialog, checking the replacing
 * callback before and after. It then hands the path to SaveTo, which shows the window and writes
 * the file with the window itself as progress sink. SaveTo then schedules the window to hide.
 * WriteParamFile calls SetRange once, then Advance after each write.
 */
#include "files/ui/Form_ParamSave.h"

#include "line/LineBusy.h"

#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace tvx {

void ConfigureParamSaveDialog(QFileDialog& dialog) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QString::fromUtf8("Paraméter fájlok (*.par)"), QString::fromUtf8("Minden fájl (*)")});
    // Preselects the first filter, the .par files.
    dialog.selectNameFilter(dialog.nameFilters().front());
    dialog.setDefaultSuffix(QStringLiteral("par"));
    // Overwriting an existing file is confirmed by the dialog.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
}

void ConfigureParamOpenDialog(QFileDialog& dialog) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QString::fromUtf8("Paraméter fájlok (*.par)"), QString::fromUtf8("Minden fájl (*)")});
    dialog.selectNameFilter(dialog.nameFilters().front());
    dialog.setDefaultSuffix(QStringLiteral("par"));
}

TForm_ParamSave::TForm_ParamSave(IMessageDialog& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      messages_(messages) {
    setObjectName(QStringLiteral("Form_ParamSave"));
    setWindowTitle(QString::fromUtf8("Paraméterkészlet mentése"));
    setFixedSize(kClientWidth, kClientHeight);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_->setGeometry(10, 10, 271, 61);

    label_ = new QLabel(panel_);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setGeometry(10, 10, 251, 17);

    progressBar_ = new QProgressBar(panel_);
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar_->setGeometry(10, 32, 251, 17);
    progressBar_->setTextVisible(false);
    // A range of 0 to 0 shows a busy bar until SetRange gives the real maximum.
    progressBar_->setRange(0, 0);
}

std::optional<QString> TForm_ParamSave::AskFileName() {
    std::optional<QString> chosen;
    // An injected source replaces the dialog entirely and gets no start folder.
    if (fileNameSource_) {
        chosen = fileNameSource_();
    } else {
        QFileDialog dialog(parentWidget());
        ConfigureParamSaveDialog(dialog);
        if (const auto folder = folders_ ? folders_->StartFolder(folderkind::Param) : std::string();
            !folder.empty())
            dialog.setDirectory(QString::fromStdString(folder));
        // Cancelling, or accepting with no file, returns nothing and leaves the remembered folder
        // as it was.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        chosen = dialog.selectedFiles().front();
    }
    if (chosen && folders_) folders_->Remember(folderkind::Param, chosen->toStdString());
    return chosen;
}

void TForm_ParamSave::StartSave(const TFrequencyConverter& model, const TReplacing& replacing) {
    const auto refused = [&] {
        // Refuses only when a callback is given and it reports a readout in progress; the busy
        // message is then shown.
        if (!replacing || !replacing()) return false;
        ShowLineBusy(messages_);
        return true;
    };
    if (refused()) return;
    // The file dialog lets the line's events run: a readout may begin meanwhile. The
    // file is built from the set at once, so a check before it is enough.
    if (const auto path = AskFileName(); path && !refused()) {
        SaveTo(*path, model);
        return; // SaveTo closes the window
    }
    // Reached after a cancelled dialog or a refusal once the dialog closed.
    CloseLater();
}

bool TForm_ParamSave::SaveTo(const QString& path, const TFrequencyConverter& model) {
    ShowCentred();
    const bool ok = WriteParamFile(path.toStdString(), model, messages_, this);
    CloseLater();
    return ok;
}

void TForm_ParamSave::SetRange(std::size_t maximum) {
    // Clamped to int's maximum because QProgressBar takes an int; written_ restarts at zero.
    maximum_ = std::min<std::size_t>(maximum, static_cast<std::size_t>(std::numeric_limits<int>::max()));
    written_ = 0;
    progressBar_->setRange(0, static_cast<int>(maximum_));
    progressBar_->setValue(0);
}

void TForm_ParamSave::Advance(std::size_t words) {
    const int before = progressBar_->value();
    // The range leaves out the file check word; the bar stops at full.
    written_ = std::min(written_ + words, maximum_);
    progressBar_->setValue(static_cast<int>(written_));
    // Repaint when the bar visibly moved, not after every small write.
    if (maximum_ > 0 && (static_cast<std::size_t>(before) * 100 / maximum_) != written_ * 100 / maximum_)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm_ParamSave::ShowCentred() {
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->frameGeometry();
        // Centres on the owner's top-level frame; without an owner, the window stays where Qt puts
        // it.
        move(frame.center() - rect().center());
    }
    show();
    raise();
}

// The timer is tied to this window, so it does nothing if the window is destroyed first.
void TForm_ParamSave::CloseLater() {
    // The finished bar stays in view for a moment; the program does not wait for it.
    QTimer::singleShot(kCloseDelayMs, this, &QWidget::hide);
}

} // namespace tvx
