#pragma once
// The owner-drawn grid of a log window: one fixed header row of 24 pixels and rows
// of 16, five columns with one-pixel lines between them, striped rows and a grey
// selected row. It shows the rows it is given; the log window fills it.
#include "logs/LogStore.h"

#include <QAbstractScrollArea>
#include <QFont>

#include <array>
#include <vector>

namespace tvx {

class TLogGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr std::array<int, kLogColumns> kColumnWidths{40, 95, 75, 65, 156};
    static constexpr int kHeaderHeight = 24;
    static constexpr int kRowHeight = 16;
    static constexpr int kLine = 1; // between columns and rows
    static constexpr int kHeaderPoints = 11;
    static constexpr int kSmallestHeaderPoints = 7;
    // The grid's outer width: the columns, their lines, the frame and the scroll bar.
    int OuterWidth() const;

    explicit TLogGrid(QWidget* parent = nullptr);

    void SetTitles(const TLogRow& titles);
    const TLogRow& Titles() const { return titles_; }
    void SetRows(std::vector<TLogRow> rows);
    const std::vector<TLogRow>& Rows() const { return rows_; }
    // Grid rows, the header included: the entries plus one.
    int RowCount() const { return static_cast<int>(rows_.size()) + 1; }

    // The selected data row (1 = the newest entry), 0 when there is none.
    int CurrentRow() const { return current_; }
    void SetCurrentRow(int row);

    int ColumnLeft(int column) const;
    // Paints the header and the rows as the screen shows them at `scrollY`.
    void PaintGrid(QPainter& painter, int scrollY, int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PaintHeader(QPainter& painter);
    void PaintRow(QPainter& painter, int row, int top);
    void UpdateScrollRange();
    int DataHeight() const;

    TLogRow titles_;
    std::vector<TLogRow> rows_;
    int current_ = 0;
    QFont font_;
    QFont headerFont_;
};

} // namespace tvx
