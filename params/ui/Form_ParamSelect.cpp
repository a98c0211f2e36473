/*
 * Draws a TParamSelection as a modal choice: three radios for the group (selected, macro, full),
 * two narrowing radios (modified or all), and Start and Cancel buttons. Configure and Layout pass
 * the caller's wording and arrangement to the selection, then ShowState redraws the title, texts,
 * visibility, enabling, checks and size from it. Group clicks tell the selection which group is
 * chosen, and the selection decides whether narrowing may be used. Start asks the selection for a
 * code and ends the dialog with it; Cancel, Escape and the close box end it with sel::Cancelled.
 */
#include "params/ui/Form_ParamSelect.h"

#include "base/ui/FitText.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace tvx {

namespace {

constexpr int kGroupWidth = 281;
constexpr int kRadioWidth = 262;

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// The selected-group radio and both narrowing radios are made without text; ShowState gives them
// the selection's wording.
QRadioButton* Radio(QWidget* parent, const char* name, int top, const QString& text = {}) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(name);
    radio->setGeometry(12, top, kRadioWidth, 17);
    return radio;
}

} // namespace

TForm_ParamSelect::TForm_ParamSelect(IMessageDialog& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName("Form_ParamSelect");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The fixed layout is measured for a small dialog font; larger ones cut the captions.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    auto* group = new QGroupBox(QString::fromUtf8(" Paraméter csoport kiválasztása "), this);
    group->setObjectName("Group_Select");
    group->setGeometry(10, 5, kGroupWidth, 86);
    radioSelected_ = Radio(group, "Radio_Selected", 20);
    radioMacro_ = Radio(group, "Radio_Macro", 40, QString::fromUtf8("Kiválasztott makróba tartozó paraméterek"));
    radioFull_ = Radio(group, "Radio_Full", 60, QString::fromUtf8("Teljes paraméterkészlet"));
    radioSelected_->setChecked(true);
    for (QRadioButton* radio : {radioSelected_, radioMacro_, radioFull_})
        connect(radio, &QRadioButton::clicked, this, &TForm_ParamSelect::Radio_GroupClick);

    groupNarrow_ = new QGroupBox(QString::fromUtf8(" Kiválasztott csoport szűkítése "), this);
    groupNarrow_->setObjectName("Group_Narrow");
    groupNarrow_->setGeometry(10, 95, kGroupWidth, 66);
    radioModified_ = Radio(groupNarrow_, "Radio_Modified", 20);
    radioAll_ = Radio(groupNarrow_, "Radio_All", 40);
    radioModified_->setChecked(true);
    // toggled fires on both checking and unchecking, so choosing "modified" also reaches
    // SelectAll(false) through the radios' exclusivity.
    connect(radioAll_, &QRadioButton::toggled, this, [this](bool on) { selection_.SelectAll(on); });

    btStart_ = new QPushButton(QString::fromUtf8("Indítás"), this);
    btStart_->setObjectName("Bt_Start");
    btCancel_ = new QPushButton(QString::fromUtf8("Mégse"), this);
    btCancel_->setObjectName("Bt_Cancel");
    // Enter starts the operation; a button that has the focus takes Enter for itself.
    btStart_->setDefault(true);
    connect(btStart_, &QPushButton::clicked, this, &TForm_ParamSelect::Bt_StartClick);
    connect(btCancel_, &QPushButton::clicked, this, &TForm_ParamSelect::reject);

    // Gives the dialog texts and a size before any caller has configured it: narrowing shown,
    // "all" not preset.
    Configure("", "", false);
    Layout(true, false);
}

void TForm_ParamSelect::Configure(const std::string& caption, const std::string& verb, bool single) {
    selection_.Configure(caption, verb, single);
    ShowState();
}

void TForm_ParamSelect::Layout(bool withNarrowing, bool presetAll) {
    selection_.Layout(withNarrowing, presetAll);
    ShowState();
}

void TForm_ParamSelect::ShowState() {
    setWindowTitle(Text(selection_.Caption()));
    radioSelected_->setText(Text(selection_.SelectedText()));
    radioModified_->setText(Text(selection_.ModifiedText()));
    radioAll_->setText(Text(selection_.AllText()));
    groupNarrow_->setVisible(selection_.NarrowingShown());
    (selection_.AllChecked() ? radioAll_ : radioModified_)->setChecked(true);
    radioModified_->setEnabled(selection_.NarrowingEnabled());
    radioAll_->setEnabled(selection_.NarrowingEnabled());
    // The texts change with the operation: fit them afresh from the drawn widths.
    for (QGroupBox* group : findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) group->resize(kGroupWidth, group->height());
    for (QRadioButton* radio : {radioSelected_, radioMacro_, radioFull_, radioModified_, radioAll_})
        radio->resize(kRadioWidth, radio->height());
    // The buttons' top comes from the selection because it moves up when the narrowing group is
    // hidden.
    btStart_->setGeometry(64, selection_.ButtonTop(), 76, 25);
    btCancel_->setGeometry(149, selection_.ButtonTop(), 76, 25);
    setFixedSize(TParamSelection::kClientWidth, selection_.ClientHeight());
    FitToText(this);
}

void TForm_ParamSelect::Radio_GroupClick() {
    // Full is taken when neither of the other two group radios is checked.
    if (radioSelected_->isChecked()) selection_.SelectGroup(TSelectGroup::Selected);
    else if (radioMacro_->isChecked()) selection_.SelectGroup(TSelectGroup::Macro);
    else selection_.SelectGroup(TSelectGroup::Full);
    radioModified_->setEnabled(selection_.NarrowingEnabled());
    radioAll_->setEnabled(selection_.NarrowingEnabled());
}

void TForm_ParamSelect::Bt_StartClick() {
    // When Start gives no code the dialog stays open for another choice.
    if (const auto code = selection_.Start(messages_)) done(*code);
}

// Overridden because QDialog's reject would end with 0, not sel::Cancelled.
void TForm_ParamSelect::reject() { done(sel::Cancelled); }

void TForm_ParamSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus goes to Start after showing, so Enter starts even if another control had the
    // focus.
    btStart_->setFocus(Qt::OtherFocusReason);
}

} // namespace tvx
