/*
 * Edits one parameter's value in a fixed-size modal dialog. Each showing, FormShow builds view_
 * from the model and edit_ (handed in by SetEdit), and shows one kind of entry: a line edit for
 * numbers or text, checked keystroke by keystroke against lastAccepted_; four menu-number lists
 * that refill one another; a selector list; or nothing. OK and "Letöltés" share one handler. It
 * commits by entry kind and keeps the dialog open on an error, or closes it with kApplied, or asks
 * for a transfer and closes with kDownloaded. ModelRebuilt checks an open edit again after the
 * tables are reread: it either shows the dialog again with the typed text kept, or closes it as
 * cancelled with a warning. Every handler branches on view_.Entry.Kind, so FormShow must run
 * before them.
 */
#include "params/ui/Form_ParamModify.h"

#include "base/ui/FitText.h"

#include "base/TextTrim.h"
#include "line/LineBusy.h"

#include "params/ParamSelection.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tvx {

namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// Both the main Return key and the keypad Enter key count as Enter.
bool IsEnter(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

// Every list in the panel is made here. A non-editable list lets the user pick only the items it
// was filled with.
QComboBox* DropDownList(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setGeometry(geometry);
    combo->setEditable(false);
    return combo;
}

// An enabled list has the window colour, a disabled one the button face.
void PaintListState(QComboBox* combo, bool enabled) {
    const QPalette app = QApplication::palette();
    const QColor colour = enabled ? app.color(QPalette::Base) : app.color(QPalette::Button);
    QPalette palette = combo->palette();
    // All three colour groups get the same colour, so the shade holds whether the window is active
    // or inactive and whether the list is disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, colour);
        palette.setColor(group, QPalette::Button, colour);
    }
    combo->setPalette(palette);
    combo->setEnabled(enabled);
}

} // namespace

// The edit field, comboSelect_ and comboSelectTmp_ share the rectangle at (35,40). Everything but
// the field starts hidden, and FormShow chooses which control shows for the line being edited.
TForm_ParamModify::TForm_ParamModify(TFrequencyConverter& model, IMessageDialog& messages, QWidget* parent)
    : QDialog(parent), model_(model), messages_(messages) {
    setObjectName("Form_ParamModify");
    setWindowTitle(QString::fromUtf8("Paraméter módosítása"));
    setModal(true);
    // There is no minimise or maximise box. The close box goes through reject(), which gives
    // kCancelled.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The fixed layout is measured for a small dialog font, as the selection dialog's.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    setFixedSize(kClientWidth, kClientHeight);

    panel_ = new QFrame(this);
    panel_->setObjectName("Panel_Parameter");
    panel_->setFrameShape(QFrame::StyledPanel);
    panel_->setFrameShadow(QFrame::Sunken);
    panel_->setGeometry(10, 10, 191, 131);

    labelParameter_ = new QLabel(panel_);
    labelParameter_->setObjectName("Label_Parameter");
    QFont bold = small;
    bold.setPixelSize(kTitlePixels);
    bold.setBold(true);
    labelParameter_->setFont(bold);
    labelParameter_->setGeometry(8, 10, 177, 18);

    editParameter_ = new QLineEdit(panel_);
    editParameter_->setObjectName("Edit_Parameter");
    editParameter_->setGeometry(35, 40, 116, 21);
    // This is only a starting value: each FormShow sets the length again for the entry's format.
    editParameter_->setMaxLength(8);
    // The user's changes only: the showing sets the text and the last accepted text
    // together, and the filter's own undo needs no second look.
    connect(editParameter_, &QLineEdit::textEdited, this, &TForm_ParamModify::Edit_ParameterChange);

    // comboSelectTmp_ stays hidden here. FormShow fills it with the full option list, while
    // comboSelect_ holds only the offered options.
    comboSelect_ = DropDownList(panel_, "Combo_Select", QRect(35, 40, 116, 21));
    comboSelect_->hide();
    comboSelectTmp_ = DropDownList(panel_, "Combo_SelectTmp", QRect(35, 40, 116, 21));
    comboSelectTmp_->hide();
    // The four menu lists sit 40 px apart and are 41 px wide, at left edges 15, 55, 95 and 135. A
    // change of selection in any of them refills all four. The event filter lets Enter move focus
    // from one list to the next.
    for (int k = 0; k < 4; ++k) {
        QComboBox* combo = DropDownList(panel_, QString("Combo_Menu%1").arg(k + 1), QRect(15 + 40 * k, 40, 41, 21));
        combo->hide();
        connect(combo, &QComboBox::currentIndexChanged, this, &TForm_ParamModify::Combo_MenuChange);
        combo->installEventFilter(this);
        comboMenu_[static_cast<std::size_t>(k)] = combo;
    }
    // With these filters, Enter in the field or the selector clicks OK and Escape cancels (see
    // EditKeyPress).
    editParameter_->installEventFilter(this);
    comboSelect_->installEventFilter(this);

    labelMeasure_ = new QLabel(panel_);
    labelMeasure_->setObjectName("Label_Measure");
    labelMeasure_->setGeometry(152, 42, 36, 16);
    labelMeasure_->hide();

    // The three rows are default, minimum and maximum, 15 px apart at y 75, 90 and 105. The value
    // labels start as kNoLimitText until FormShow sets them.
    const char* captions[3] = {"Alapbeállítás:", "Minimum:", "Maximum:"};
    const char* captionNames[3] = {"Label_Default", "Label_Min", "Label_Max"};
    const char* valueNames[3] = {"Label_DefaultValue", "Label_MinValue", "Label_MaxValue"};
    std::array<QLabel*, 3> values{};
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(captions[i]), panel_);
        caption->setObjectName(captionNames[i]);
        caption->setGeometry(4, 75 + 15 * i, 76, 14);
        limitCaptions_[static_cast<std::size_t>(i)] = caption;
        auto* value = new QLabel(QString(kNoLimitText), panel_);
        value->setObjectName(valueNames[i]);
        value->setGeometry(80, 75 + 15 * i, 105, 14);
        values[static_cast<std::size_t>(i)] = value;
    }
    labelDefaultValue_ = values[0];
    labelMinValue_ = values[1];
    labelMaxValue_ = values[2];

    // OK and "Letöltés" share Bt_OKDownloadClick, which tells them apart by object name. Renaming
    // "Bt_Download" would turn a download into a plain OK.
    const auto button = [this](const char* name, const char* caption, int top) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        b->setGeometry(210, top, 75, 25);
        connect(b, &QPushButton::clicked, this, &TForm_ParamModify::Bt_OKDownloadClick);
        return b;
    };
    btOK_ = button("Bt_OK", "OK", 10);
    btDownload_ = button("Bt_Download", "Letöltés", 45);
    btCancel_ = new QPushButton(QString::fromUtf8("Mégse"), this);
    btCancel_->setObjectName("Bt_Cancel");
    btCancel_->setGeometry(210, 80, 75, 25);
    connect(btCancel_, &QPushButton::clicked, this, &TForm_ParamModify::Bt_CancelClick);
}

// The base handler runs first, then FormShow. So every exec() starts again from edit_, even though
// the dialog is reused.
void TForm_ParamModify::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// A TRangeError from ModifyViewOf leaves an empty view. After that, every control is reset to a
// neutral state before the switch picks which one to show.
void TForm_ParamModify::FormShow() {
    try {
        view_ = ModifyViewOf(model_, edit_);
    } catch (const TRangeError&) {
        // The tables changed under the row since it was drawn: nothing to enter.
        view_ = TModifyView{};
    }
    labelParameter_->setText(Text(view_.Title));
    FitTitle();

    // It is cleared here so that the menu, selector and none kinds leave no stale filter text from
    // an earlier showing.
    lastAccepted_.clear();
    editParameter_->setVisible(true);
    editParameter_->setEnabled(true);
    // A text field takes a paste whole (its filter stops typing at the format's
    // length), so that OK refuses a text too long rather than the field cutting it.
    editParameter_->setMaxLength(view_.Entry.Kind == TParamEntryKind::Text ? kTextFieldRoom : view_.Entry.MaxLength);
    // Setting text from code does not emit textEdited, so neither this clear nor the setText calls
    // below run the keystroke filter.
    editParameter_->clear();
    comboSelect_->hide();
    for (QComboBox* combo : comboMenu_) combo->hide();
    labelMeasure_->hide();

    labelDefaultValue_->setText(Text(view_.DefaultText));
    labelMinValue_->setText(Text(view_.MinText));
    labelMaxValue_->setText(Text(view_.MaxText));
    for (QLabel* label : limitCaptions_) label->setEnabled(view_.LimitsEnabled);
    for (QLabel* label : {labelDefaultValue_, labelMinValue_, labelMaxValue_}) label->setEnabled(view_.LimitsEnabled);

    switch (view_.Entry.Kind) {
    case TParamEntryKind::Number:
        labelMeasure_->setText(Text(view_.Unit));
        labelMeasure_->show();
        editParameter_->setText(Text(view_.Field));
        // The field and the last accepted text start out equal, so the first keystroke is filtered
        // against exactly what is shown.
        lastAccepted_ = view_.Field;
        break;
    case TParamEntryKind::Text:
        editParameter_->setText(Text(view_.Field));
        lastAccepted_ = view_.Field;
        break;
    case TParamEntryKind::MenuReference:
        editParameter_->hide();
        for (QComboBox* combo : comboMenu_) combo->show();
        // FillMenuLists blocks the lists' signals, so filling them does not trigger
        // Combo_MenuChange.
        FillMenuLists(view_.MenuLists);
        break;
    case TParamEntryKind::Selector:
        comboSelect_->clear();
        comboSelectTmp_->clear();
        // Every option goes into the hidden list. The visible list below gets only the offered
        // ones.
        for (const std::string& option : view_.AllOptions) comboSelectTmp_->addItem(Text(option));
        // Each item keeps its option's position: texts may repeat ("Tartalék").
        for (std::size_t k = 0; k < view_.Options.size(); ++k)
            comboSelect_->addItem(Text(view_.Options[k]), view_.OptionPositions[k]);
        // SelectedOption indexes the offered options. An index of -1 leaves the list with no
        // selection.
        comboSelect_->setCurrentIndex(view_.SelectedOption);
        editParameter_->hide();
        comboSelect_->show();
        break;
    case TParamEntryKind::None:
        // The field stays visible but disabled and empty. The limit labels still show whatever the
        // view gave.
        editParameter_->setEnabled(false);
        break;
    }
    // The captions, limits and unit of this line, in the desktop's font.
    FitToText(this);
    FocusEntry();
    const TParamEntryKind kind = view_.Entry.Kind;
    // Selecting the whole value means the first keystroke replaces it.
    if (kind == TParamEntryKind::Number || kind == TParamEntryKind::Text) editParameter_->selectAll();
}

// The loop tries 13, 12, 11 and 10 pixels and keeps the first size that fits the label's width. If
// none fits, 10 stays. For example, a title measuring 185 px at 13 is tried at 12, and kept there
// if it measures 177 or less. Each showing starts again from 13.
void TForm_ParamModify::FitTitle() {
    // Bold 13 pixels, a little smaller when a long menu text would be cut off.
    QFont title = labelParameter_->font();
    for (int pixels = kTitlePixels; pixels >= kTitlePixels - 3; --pixels) {
        title.setPixelSize(pixels);
        if (QFontMetrics(title).horizontalAdvance(labelParameter_->text()) <= labelParameter_->width()) break;
    }
    labelParameter_->setFont(title);
}

// FormShow uses this, and so does OK after a refused entry, so the user lands back on the control
// to correct.
void TForm_ParamModify::FocusEntry() {
    switch (view_.Entry.Kind) {
    case TParamEntryKind::Number:
    case TParamEntryKind::Text: editParameter_->setFocus(Qt::OtherFocusReason); break;
    case TParamEntryKind::MenuReference: comboMenu_[0]->setFocus(Qt::OtherFocusReason); break;
    case TParamEntryKind::Selector: comboSelect_->setFocus(Qt::OtherFocusReason); break;
    case TParamEntryKind::None: btCancel_->setFocus(Qt::OtherFocusReason); break;
    }
}

// This runs only on the user's own edits. The filter gets the last accepted text, the new text and
// the caret, and returns the text to accept, the field to show and the caret position. The field
// is rewritten only when the filter changed it, so an accepted keystroke leaves the caret where
// the user put it. The setText here does not emit textEdited again.
void TForm_ParamModify::Edit_ParameterChange() {
    const TParamEntryKind kind = view_.Entry.Kind;
    if (kind != TParamEntryKind::Number && kind != TParamEntryKind::Text) return;
    const QString text = editParameter_->text();
    const int caret = editParameter_->cursorPosition();
    const TKeystroke k = kind == TParamEntryKind::Number
                             ? FilterKeystroke(view_.Entry, view_.MaxValue, lastAccepted_, text.toStdString(), caret)
                             : FilterTextKeystroke(view_.Entry, lastAccepted_, text.toStdString(), caret);
    lastAccepted_ = k.Accepted;
    const QString field = Text(k.Field);
    if (field != text) {
        editParameter_->setText(field);
        editParameter_->setCursorPosition(k.Caret);
    }
}

// Each list k is filled from lists[k]. The blocker stops currentIndexChanged during clear, addItem
// and setCurrentIndex, which would otherwise re-enter Combo_MenuChange and refill the lists in the
// middle of filling.
void TForm_ParamModify::FillMenuLists(const TMenuNumberLists& lists) {
    for (std::size_t k = 0; k < comboMenu_.size(); ++k) {
        QComboBox* combo = comboMenu_[k];
        // Filling is no choice of the user's.
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const int number : lists[k].Numbers) combo->addItem(QString::number(number));
        combo->setCurrentIndex(lists[k].Selected);
        PaintListState(combo, lists[k].Enabled);
    }
}

// A list with nothing selected adds an empty text. AssembleMenuCode gets the four texts in list
// order.
std::uint16_t TForm_ParamModify::ChosenMenuCode() const {
    std::array<std::string, 4> texts;
    for (std::size_t k = 0; k < comboMenu_.size(); ++k)
        if (comboMenu_[k]->currentIndex() >= 0) texts[k] = comboMenu_[k]->currentText().toStdString();
    return AssembleMenuCode(texts);
}

// Any choice rebuilds all four lists from the model for the code chosen so far. Later lists
// therefore follow the earlier ones, and their enabled state can change.
void TForm_ParamModify::Combo_MenuChange() { FillMenuLists(MenuNumberListsFor(model_, ChosenMenuCode())); }

// The "Letöltés" button is updated at once, so it matches the line's state before the next
// showing.
void TForm_ParamModify::SetCommands(IMainCommands* commands) {
    commands_ = commands;
    LineBusyChanged();
}

// With no commands set, the line never counts as busy.
bool TForm_ParamModify::LineBusy() const {
    return commands_ && commands_->LineBusy();
}

void TForm_ParamModify::LineBusyChanged() {
    btDownload_->setEnabled(!LineBusy());
}

void TForm_ParamModify::SetDownloadOffered(bool offered) {
    btDownload_->setVisible(offered);
}

// This only acts while the dialog is open. The identity is checked first, then the line: it must
// still exist, hold the same menu code, not be a heading, and point to a parameter in range with
// the same format. Only then is the edit begun again, and a TRangeError there also counts as
// another parameter. On any failure the dialog closes as cancelled before the warning is shown.
void TForm_ParamModify::ModelRebuilt() {
    if (!isVisible()) return;
    const std::size_t line = edit_.EditMenuIndex;
    // The message names the line by its trimmed menu-number text.
    const std::string number = Trim(TFrequencyConverter::MenuCodeText(edit_.EditMenuEntry.Code));
    std::string why;
    if (model_.Identity.Words != editIdentity_) {
        why = modifytext::OtherConverter;
    } else if (line >= model_.LineCount() || model_.MenuTable[line].Code != edit_.EditMenuEntry.Code ||
               model_.MenuTable[line].Has(TMenuFlag::Heading) ||
               model_.MenuTable[line].ParamIndex() >= model_.ParamTable.size() ||
               model_.ParamTable[model_.MenuTable[line].ParamIndex()].Format() != edit_.EditParam.Format()) {
        why = modifytext::OtherParameter(number);
    }
    std::optional<TParamEdit> fresh;
    if (why.empty()) {
        try {
            fresh = model_.BeginEdit(line, TValueSlot::Value);
        } catch (const TRangeError&) {
            why = modifytext::OtherParameter(number);
        }
    }
    if (!fresh) {
        done(kCancelled);
        messages_.QueueLine(why);
        messages_.Show(TIconKind::Warning, modifytext::Caption, modifytext::Closed, btn::Ok);
        return;
    }
    // What the user had typed or chosen, over the converter's limits and options as they are now.
    const QString typed = editParameter_->text();
    const QVariant option = comboSelect_->currentIndex() >= 0 ? comboSelect_->currentData() : QVariant();
    edit_ = *fresh;
    FormShow();
    switch (view_.Entry.Kind) {
    case TParamEntryKind::Number:
    case TParamEntryKind::Text:
        editParameter_->setText(typed);
        // The typed text becomes the filter's base again. It is not passed through the keystroke
        // filter here, so it is checked only when OK applies it.
        lastAccepted_ = typed.toStdString();
        editParameter_->selectAll();
        break;
    case TParamEntryKind::Selector:
        // The option is matched by its position data, because option texts may repeat. If that
        // position is no longer offered, FormShow's selection stands.
        if (const int at = option.isValid() ? comboSelect_->findData(option) : -1; at >= 0)
            comboSelect_->setCurrentIndex(at);
        break;
    case TParamEntryKind::MenuReference:
    // The menu lists show the model's current choice again, and any choices not yet committed are
    // dropped.
    case TParamEntryKind::None: break;
    }
}

// Enter from the key filters clicks OK, so the sender's name is "Bt_OK". "Letöltés" on a busy line
// only shows the busy message and leaves the dialog open. Any entry message keeps the dialog open
// with focus back on the entry. On success the result is kApplied, or kDownloaded after the
// transfer is asked for. With no commands set, kDownloaded is still returned but nothing is sent.
void TForm_ParamModify::Bt_OKDownloadClick() {
    const bool download = sender() && sender()->objectName() == QLatin1String("Bt_Download");
    if (download && LineBusy()) {
        ShowLineBusy(messages_);
        return;
    }
    TEntryMessage message = TEntryMessage::None;
    switch (view_.Entry.Kind) {
    case TParamEntryKind::MenuReference:
        message = CommitEntry(model_, edit_, MenuReferenceEntry(model_, ChosenMenuCode()));
        break;
    case TParamEntryKind::Selector: {
        std::optional<int> position;
        // The item's data is the option's position in the full list, not its row in the visible
        // list. No selection gives no position.
        if (comboSelect_->currentIndex() >= 0) position = comboSelect_->currentData().toInt();
        message = CommitEntry(model_, edit_, SelectorOptionEntry(edit_.EditParam, position));
        break;
    }
    case TParamEntryKind::Number:
    case TParamEntryKind::Text:
        message = ApplyEntry(model_, edit_, editParameter_->text().toStdString());
        break;
    case TParamEntryKind::None: {
        // Nothing to enter: OK and Letöltés take the value as it is.
        TEntryValue unchanged;
        unchanged.Status = TEntryStatus::NoConversion;
        message = CommitEntry(model_, edit_, unchanged);
        break;
    }
    }
    if (message != TEntryMessage::None) {
        ShowError(message);
        FocusEntry();
        return;
    }
    if (!download) {
        done(kApplied);
        return;
    }
    // The transfer is asked for while the dialog is still open. Only then does done() end exec().
    if (commands_) commands_->StartTransfer(TSelectionCode::SelectedChanged, true, edit_.EditMenuIndex);
    done(kDownloaded);
}

// The text comes from the entry message and the edited parameter's format. The parameter's title
// goes with it to the message box.
void TForm_ParamModify::ShowError(TEntryMessage message) {
    messages_.QueueLine(EntryMessageText(message, edit_.EditParam));
    messages_.Show(TIconKind::Error, "Hiba!", labelParameter_->text().toStdString(), btn::Ok);
}

void TForm_ParamModify::Bt_CancelClick() { done(kCancelled); }

// QDialog's own reject() would give 0. Here the close box and Escape give kCancelled (2), as the
// Cancel button does.
void TForm_ParamModify::reject() { done(kCancelled); }

void TForm_ParamModify::keyPressEvent(QKeyEvent* event) { FormKeyPress(event); }

// Escape closes as cancelled. Every other key gets QDialog's usual handling.
void TForm_ParamModify::FormKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        done(kCancelled);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only key presses are handled. The field and selector go to EditKeyPress, and each menu list goes
// to Combo_MenuKeyPress with its 1-based number. A true result swallows the key before the control
// sees it.
bool TForm_ParamModify::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == editParameter_ || watched == comboSelect_) return EditKeyPress(key);
        for (std::size_t k = 0; k < comboMenu_.size(); ++k)
            if (watched == comboMenu_[k]) return Combo_MenuKeyPress(static_cast<int>(k) + 1, key);
    }
    return QDialog::eventFilter(watched, event);
}

// Keys other than Enter and Escape return false, so the control handles them itself.
bool TForm_ParamModify::EditKeyPress(QKeyEvent* event) {
    if (IsEnter(event)) {
        btOK_->click();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        Bt_CancelClick();
        return true;
    }
    return false;
}

// Because k is 1-based, comboMenu_[k] is the list after this one. For example, Enter in list 2
// moves to list 3 if it is enabled. If list 3 is disabled, or the list is the fourth, OK is
// clicked, even when a later list is enabled.
bool TForm_ParamModify::Combo_MenuKeyPress(int k, QKeyEvent* event) {
    if (!IsEnter(event)) return false;
    QComboBox* next = k < 4 ? comboMenu_[static_cast<std::size_t>(k)] : nullptr;
    if (next && next->isEnabled()) next->setFocus(Qt::OtherFocusReason);
    else btOK_->click();
    return true;
}

} // namespace tvx
