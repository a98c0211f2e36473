#pragma once
// The search field above a parameter grid: typing a menu number or a piece of a
// menu text selects the next line that answers it (opening its branch), Enter
// steps on to the next one, Escape empties the field. A search that finds nothing
// turns the field reddish and leaves the selection where it was. What is found
// is decided by TParamSearch; this class wires it to the field and the grid.
#include "params/ParamSearch.h"

#include <QLineEdit>

namespace tvx {

class TMenuGrid;

class TSearchField : public QLineEdit {
    Q_OBJECT
public:
    // Above the grid: the field's band at the top of the client, and where the grid
    // starts below it.
    static constexpr int kTop = 1;
    static constexpr int kHeight = 22;
    static constexpr int kGridTop = 25;

    TSearchField(TParamGrid& core, TMenuGrid& grid, QWidget* parent = nullptr);

    // The last search found nothing: the field shows it.
    bool NotFound() const { return notFound_; }

signals:
    // A line was found and selected; its branch may have been opened.
    void Selected(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(const TSearchHit& hit);
    void SetNotFound(bool notFound);

    TParamSearch search_;
    TMenuGrid& grid_;
    bool notFound_ = false;
};

} // namespace tvx
