/*
 * Connects a line edit to a TParamSearch and a TMenuGrid. Each edit runs the search from the
 * grid's current row, Enter asks for the next hit, and Escape empties the text and the search
 * state. Every result goes through Show. Show tints the field when nothing is found; on a hit it
 * refreshes the grid's rows, selects the hit and emits Selected. An event filter on the grid keeps
 * the field enabled exactly when the grid is.
 */
#include "params/ui/SearchField.h"

#include "params/ui/MenuGrid.h"

#include <QKeyEvent>

namespace tvx {

namespace {

const QColor kNotFoundBackground(255, 200, 200);

} // namespace

TSearchField::TSearchField(TParamGrid& core, TMenuGrid& grid, QWidget* parent)
    : QLineEdit(parent), search_(core), grid_(grid) {
    setObjectName("Edit_Search");
    setPlaceholderText(QString::fromUtf8("Keresés: menüszám vagy szöveg"));
    setToolTip(QString::fromUtf8("Menüszám (pl. 2-1-3 vagy 2-1) vagy a menüszöveg egy része; "
                                 "Enter: a következő találat, Esc: a mező törlése"));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Emptying the field resets the search before Edit is called with the empty text.
        if (text.isEmpty()) search_.Clear();
        Show(search_.Edit(text.toStdString(), static_cast<std::size_t>(grid_.CurrentRow())));
    });
    // The grid is disabled until there is a tree to search.
    setEnabled(grid_.isEnabled());
    // Without this filter the grid's EnabledChange events would never reach eventFilter, and the
    // field would keep the enabled state it had at construction.
    grid_.installEventFilter(this);
}

bool TSearchField::eventFilter(QObject* watched, QEvent* event) {
    // Only the grid's EnabledChange is acted on; every event still goes on to the base filter, so
    // nothing is swallowed here.
    if (watched == &grid_ && event->type() == QEvent::EnabledChange) setEnabled(grid_.isEnabled());
    return QLineEdit::eventFilter(watched, event);
}

void TSearchField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter searches on from the grid's current row with the text as it stands, and returns
        // before the base class sees the key.
        Show(search_.Next(text().toStdString(), static_cast<std::size_t>(grid_.CurrentRow())));
        event->accept();
        return;
    case Qt::Key_Escape:
        clear();
        search_.Clear();
        SetNotFound(false);
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TSearchField::Show(const TSearchHit& hit) {
    // The tint is set only for NotFound and removed for any other outcome, but only Found moves
    // the selection.
    SetNotFound(hit.Outcome == TSearchOutcome::NotFound);
    if (hit.Outcome != TSearchOutcome::Found) return;
    // Opened branches change the rows before the hit is selected.
    grid_.RowsChanged();
    grid_.SetCurrentRow(static_cast<int>(hit.Row));
    emit Selected(static_cast<int>(hit.Row));
}

void TSearchField::SetNotFound(bool notFound) {
    notFound_ = notFound;
    QPalette colours = palette();
    // The normal colour comes from a fresh QPalette rather than the field's previous palette, so
    // clearing the flag really removes the tint.
    colours.setColor(QPalette::Base, notFound ? kNotFoundBackground : QPalette().color(QPalette::Base));
    setPalette(colours);
}

} // namespace tvx
