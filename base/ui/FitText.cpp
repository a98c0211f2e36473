#include "base/ui/FitText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <vector>

namespace tvx {

namespace {

QString ShownText(QString text) {
    // A mnemonic's ampersand is not drawn; a doubled one is drawn once.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Plain widgets, frames and group boxes hold a drawn arrangement of their own;
// everything else with children (lists, edits, combo boxes) keeps its insides.
bool IsBox(const QWidget* widget) {
    const QMetaObject* meta = widget->metaObject();
    return qobject_cast<const QGroupBox*>(widget) || meta == &QWidget::staticMetaObject ||
           meta == &QFrame::staticMetaObject;
}

std::vector<QWidget*> Children(const QWidget* container) {
    std::vector<QWidget*> children;
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) children.push_back(child);
    return children;
}

// Edges this close were meant to line up.
constexpr int kFlush = 2;

bool SameRow(const QRect& a, const QRect& b) { return a.top() <= b.bottom() && b.top() <= a.bottom(); }

} // namespace

int TextWidthNeeded(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->wordWrap() || label->text().isEmpty()) return 0;
        return label->sizeHint().width();
    }
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
        const auto* button = static_cast<const QAbstractButton*>(widget);
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        // The text and the style's padding, not the style's smallest button.
        if (button->text().isEmpty()) return 0;
        const QStyle* style = button->style();
        const int padding = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                 style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        const int measured = button->fontMetrics().horizontalAdvance(ShownText(button->text())) + padding + icon;
        // Qt's own size for the button, where that is less, is what its style draws the text in.
        return std::min(measured, button->sizeHint().width());
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        if (group->title().isEmpty()) return 0;
        return group->minimumSizeHint().width();
    }
    // A bar or panel that lays out its own texts (a status bar) needs its layout's least width.
    if (widget->layout() && !IsBox(widget)) return widget->layout()->minimumSize().width();
    return 0;
}

void FitToText(QWidget* container, const std::vector<std::pair<QWidget*, int>>& wanted) {
    const std::vector<QWidget*> children = Children(container);
    if (children.empty()) return;
    const int oldWidth = container->width();

    std::map<QWidget*, QRect> old;
    int oldRight = 0; // of what stood clear of the right edge: the margin is kept
    for (QWidget* child : children) {
        old[child] = child->geometry();
        if (child->geometry().right() + 1 < oldWidth) oldRight = std::max(oldRight, child->geometry().right() + 1);
    }
    if (oldRight == 0) oldRight = oldWidth;

    // Widths first: boxes fit their insides, texts their text.
    std::map<QWidget*, int> width;
    for (QWidget* child : children) {
        if (IsBox(child)) FitToText(child);
        width[child] = std::max(child->width(), TextWidthNeeded(child));
    }
    for (const auto& [child, need] : wanted)
        if (width.count(child)) width[child] = std::max(width[child], need);
    // What stood flush with a widened widget widens with it.
    for (QWidget* a : children) {
        const int grow = width[a] - old[a].width();
        if (grow <= 0) continue;
        for (QWidget* b : children)
            if (b != a && std::abs(old[b].left() - old[a].left()) <= kFlush &&
                std::abs(old[b].right() - old[a].right()) <= kFlush)
                width[b] = std::max(width[b], old[b].width() + grow);
    }

    // Then places, left to right: a widget keeps its gap to every widget on its
    // left in the same row.
    std::vector<QWidget*> byLeft = children;
    std::stable_sort(byLeft.begin(), byLeft.end(),
                     [&](QWidget* a, QWidget* b) { return old[a].left() < old[b].left(); });
    std::map<QWidget*, int> left;
    for (QWidget* c : byLeft) {
        int place = old[c].left();
        for (QWidget* a : byLeft) {
            if (a == c || !left.count(a)) continue;
            if (old[a].right() >= old[c].left() || !SameRow(old[a], old[c])) continue;
            place = std::max(place, left[a] + width[a] + (old[c].left() - old[a].right() - 1));
        }
        left[c] = place;
    }

    // What stood clear of the right edge keeps its margin; what reached it, reaches it.
    int clearRight = 0;
    int edgeRight = 0;
    bool moved = false;
    for (QWidget* child : children) {
        const int right = left[child] + width[child];
        if (old[child].right() + 1 < oldWidth) clearRight = std::max(clearRight, right);
        else edgeRight = std::max(edgeRight, right);
        moved = moved || left[child] != old[child].left() || width[child] != old[child].width();
    }
    const int margin = std::max(0, oldWidth - oldRight);
    const int newWidth = std::max({oldWidth, clearRight + margin, edgeRight});

    // A row that stood centred and did not change stays centred in the wider box.
    if (newWidth > oldWidth) {
        std::map<std::pair<int, int>, std::vector<QWidget*>> rows; // (top, height) -> widgets
        for (QWidget* child : children) rows[{old[child].top(), old[child].height()}].push_back(child);
        for (auto& [key, row] : rows) {
            int rowLeft = oldWidth;
            int rowRight = 0;
            bool unchanged = true;
            for (QWidget* w : row) {
                rowLeft = std::min(rowLeft, old[w].left());
                rowRight = std::max(rowRight, old[w].right() + 1);
                unchanged = unchanged && left[w] == old[w].left() && width[w] == old[w].width();
            }
            if (!unchanged || std::abs((rowLeft + rowRight) - oldWidth) > 2) continue;
            const int shift = (newWidth - oldWidth) / 2;
            for (QWidget* w : row) left[w] += shift;
            moved = true;
        }
        // What reached the right edge still does.
        for (QWidget* child : children)
            if (old[child].right() + 1 >= oldWidth && old[child].left() == left[child]) {
                width[child] = std::max(width[child], old[child].width() + newWidth - oldWidth);
                moved = true;
            }
    }

    if (moved)
        for (QWidget* child : children)
            child->setGeometry(left[child], old[child].top(), width[child], old[child].height());
    if (newWidth > oldWidth) {
        if (container->minimumWidth() == container->maximumWidth()) container->setFixedWidth(newWidth);
        else container->resize(newWidth, container->height());
    }
}

void FitSubWindowWidth(QMdiSubWindow& window) {
    QWidget* client = window.widget();
    if (!client) return;
    window.ensurePolished();
    const QMargins margins = window.contentsMargins();
    const int width = client->width() + margins.left() + margins.right();
    if (window.minimumWidth() == width && window.maximumWidth() == width && window.width() == width) return;
    window.setMinimumWidth(width);
    window.setMaximumWidth(width);
    window.resize(width, window.height());
}

namespace {

// The widgets of one window: another window inside it (a child window, a dialog) is its own.
void CollectOwn(const QWidget* widget, std::vector<const QWidget*>& out) {
    out.push_back(widget);
    for (const QWidget* child : widget->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !qobject_cast<const QMdiSubWindow*>(child)) CollectOwn(child, out);
}

} // namespace

QStringList TextsCutOff(const QWidget* root) {
    QStringList cut;
    std::vector<const QWidget*> all;
    CollectOwn(root, all);
    for (const QWidget* w : all) {
        const int need = TextWidthNeeded(w);
        if (need <= w->width()) continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(w)) text = group->title();
        cut << QStringLiteral("%1 \"%2\": needs %3, has %4").arg(w->objectName(), text).arg(need).arg(w->width());
    }
    return cut;
}

} // namespace tvx
