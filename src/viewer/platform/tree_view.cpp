// TTreeView: its set-up, the keys and the focus, scrolling, the rows shown, the tool tip and what
// assistive technology is told. The depth bound, the captions and the branches have files of
// their own (tree_view_depth_bound.cpp, tree_view_captions.cpp, tree_view_branches.cpp).
#include "tree_view.h"

#include "tool_tip.h"
#include "tree_view_accessible.h"
#include "tree_view_captions.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStringList>
#include <QToolTip>

#include <algorithm>

namespace qel::platform {

TTreeView::TTreeView(QWidget* parent) : QTreeView(parent), items_(new TTreeNodesModel(this)) {
    InstallTreeViewAccessibility();
    setModel(items_);
    setItemDelegate(new TCaptionDelegate(*this));
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAnimated(false);
    EnsureFixedPitch();

    ShowSelectionWithoutFocus(false);

    connect(this, &QTreeView::expanded, this, &TTreeView::Expanded);
    connect(items_, &QAbstractItemModel::modelReset, this, [this] { contentWidth_ = 0; });
}

void TTreeView::ShowSelectionWithoutFocus(bool show) {
    // Without the focus, items are drawn with the inactive colours: the selection is hidden by
    // making those the plain ones, and shown by making them the active ones.
    const QPalette plain = QApplication::palette(this);
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     plain.color(show ? QPalette::Active : QPalette::Inactive,
                                 show ? QPalette::Highlight : QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     plain.color(show ? QPalette::Active : QPalette::Inactive,
                                 show ? QPalette::HighlightedText : QPalette::Text));
    setPalette(colours);
}

void TTreeView::focusInEvent(QFocusEvent* event) {
    // QAbstractItemView makes the first item current when the view gains the focus without one,
    // and draws it with the focus frame, which reads as a selection. With no item chosen, none
    // is shown as chosen; moveCursor then starts the keys from above the first item.
    const bool hadCurrent = currentIndex().isValid();
    QTreeView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid() && !selectionModel()->hasSelection())
        selectionModel()->clearCurrentIndex();
}

QModelIndex TTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if (currentIndex().isValid())
        return QTreeView::moveCursor(cursorAction, modifiers);
    // With no item chosen the keys act as in a native tree view, as if the cursor stood just
    // above the first item: End goes to the last item, Page Down a page down from the top, and
    // every other key to the first item. (QTreeView sends every key to the first item.)
    const int rows = ShownRowCount();
    if (rows == 0)
        return {};
    switch (cursorAction) {
    case MoveEnd:
        return ShownRow(rows - 1);
    case MovePageDown: {
        const int height = ShownRowHeight();
        const int page = height > 0 ? std::max(1, viewport()->height() / height) : 1;
        return ShownRow(std::min(rows, page) - 1);
    }
    default:
        return ShownRow(0);
    }
}

void TTreeView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTreeView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // QTreeView scrolls only to the column; bring the item itself, its button included, into view.
    const QRect item = visualRect(index);
    if (item.isEmpty())
        return;
    const int left = item.left() - indentation();
    const int right =
        ClampToInt(static_cast<long long>(item.left()) + CaptionWidth(CaptionLength(index)));
    const int width = viewport()->width();
    QScrollBar* bar = horizontalScrollBar();
    if (left < 0)
        bar->setValue(bar->value() + left);
    else if (right > width)
        bar->setValue(bar->value() + std::min(left, right - width));
}

int TTreeView::ShownRowHeight() const {
    // Every row has the first one's height.
    const QModelIndex first = items_->index(0, 0);
    return first.isValid() ? rowHeight(first) : 0;
}

QModelIndex TTreeView::ShownRow(int row) const {
    // Rows have one height, so a row's place follows from its number, without walking the rows.
    const int height = ShownRowHeight();
    if (row < 0 || height <= 0)
        return {};
    const long long y = static_cast<long long>(row) * height - verticalOffset();
    if (y < std::numeric_limits<int>::min() || y > std::numeric_limits<int>::max())
        return {};
    return indexAt(QPoint(columnViewportPosition(0), static_cast<int>(y)));
}

int TTreeView::ShownRowCount() const {
    if (!ShownRow(0).isValid())
        return 0;
    // The first row number with no row, found by halving: rows are numbered without gaps.
    int shown = 1; // a row known to be there, plus one
    int beyond = 1;
    while (beyond < std::numeric_limits<int>::max() / 2 && ShownRow(beyond).isValid())
        beyond *= 2;
    while (shown < beyond) {
        const int middle = shown + (beyond - shown) / 2;
        if (ShownRow(middle).isValid())
            shown = middle + 1;
        else
            beyond = middle;
    }
    return shown;
}

int TTreeView::ShownRowOf(const QModelIndex& index) const {
    const int height = ShownRowHeight();
    const QRect item = visualRect(index);
    if (height <= 0 || !item.isValid())
        return -1;
    return static_cast<int>((static_cast<long long>(item.top()) + verticalOffset()) / height);
}

void TTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // QTreeView's own version reports the new item to assistive technology by a child number that
    // counts its hidden header; this view's accessible interface has no header, so the item is
    // reported here by its own number instead.
    if (previous.isValid())
        viewport()->update(visualRect(previous));
    if (current.isValid())
        viewport()->update(visualRect(current));
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(ShownRowOf(current));
        QAccessible::updateAccessibility(&event);
    }
}

void TTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // As currentChanged: reported by the items' own numbers.
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive())
        return;
    const auto report = [this](const QItemSelection& items, QAccessible::Event type) {
        const QModelIndex first = items.indexes().value(0);
        const int row = first.isValid() ? ShownRowOf(first) : -1;
        if (row < 0)
            return;
        QAccessibleEvent event(this, type);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    };
    report(selected, QAccessible::SelectionAdd);
    report(deselected, QAccessible::SelectionRemove);
}

bool TTreeView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        ShowToolTip(static_cast<QHelpEvent*>(event));
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void TTreeView::ShowToolTip(QHelpEvent* event) {
    // The caption when it does not fit, and the depth notice at an item at the bound.
    const QModelIndex index = indexAt(event->pos());
    QStringList lines;
    QRect item;
    if (index.isValid()) {
        item = visualRect(index);
        const long long textRight =
            static_cast<long long>(item.left()) + CaptionWidth(CaptionLength(index));
        if (item.left() < 0 || textRight > viewport()->width())
            lines.push_back(index.data(Qt::DisplayRole).toString());
        if (AtDepthBound(index))
            lines.push_back(DepthNotice());
    }
    if (lines.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return;
    }
    ShowFittingToolTip(event->globalPos(), lines.join(u'\n'), viewport(), item);
}

} // namespace qel::platform
