// TTreeView: its set-up, the font and the column, expanding within the depth bound, the keys and
// the focus, scrolling, the rows shown, the tool tip and what assistive technology is told. The
// rules it follows have files of their own: the bound (depth_bound.h), the widths of captions
// (caption_widths.h), the branches (branch_drawing.h), the accessible interface
// (tree_view_accessible.h).
#include "outline_view/tree_view.h"

#include "errors.h"
#include "framework/application.h"
#include "framework/tool_tip.h"
#include "outline_view/branch_drawing.h"
#include "outline_view/tree_view_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <limits>

namespace qel::outline_view {

TTreeView::TTreeView(QWidget* parent) : QTreeView(parent), items_(new TTreeNodesModel(this)) {
    InstallTreeViewAccessibility();
    setModel(items_);
    setItemDelegate(new TCaptionDelegate(widths_, *items_, this));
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

void TTreeView::EnsureFixedPitch() {
    if (!fixingFont_) {
        const QScopedValueRollback<bool> fixing(fixingFont_, true);
        const QFont fixed = FixedPitchFont(font());
        if (fixed != font())
            setFont(fixed);
    }
    widths_.Measure(font());
}

void TTreeView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        EnsureFixedPitch();
}

void TTreeView::updateGeometries() {
    // One column as wide as the widest visible item, so that deep items scroll into view.
    const int wanted = std::max(contentWidth_, viewport()->width());
    if (header()->sectionSize(0) != wanted)
        header()->resizeSection(0, wanted);
    QTreeView::updateGeometries();
}

std::size_t TTreeView::CaptionLength(const QModelIndex& index) const {
    return items_->CaptionLength(TTreeNodesModel::NodeOf(index));
}

void TTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    DrawBranches(*this, painter, rect, index);
}

void TTreeView::FullExpand() {
    ExpandSubtree(qel::kNoNode, 0, kMaxExpandedLevel);
}

bool TTreeView::ExpandSubtree(qel::TTreeNode node, int level, int untilLevel) {
    const qel::TTreeNodes& nodes = items_->Items();
    if (nodes.Count() == 0)
        return false;
    untilLevel = std::min(untilLevel, kMaxExpandedLevel);
    const TExpansionPlan plan(*items_, node, level, untilLevel);
    // Expansions are only recorded here; the layout runs once, afterwards.
    scheduleDelayedItemsLayout();
    int widest = contentWidth_;
    plan.ForEachLongest([&](std::size_t captionLength, int captionLevel) {
        // ItemRight grows with the caption's length, so the longest caption of a level is its
        // widest item.
        widest = std::max(widest, ItemRight(captionLength, captionLevel));
    });
    {
        const QScopedValueRollback<bool> expanding(expandingSubtree_, true);
        if (node != qel::kNoNode)
            QTreeView::expand(items_->IndexOf(node));
        plan.ForEachExpanded(
            [this](qel::TTreeNode expanded) { QTreeView::expand(items_->IndexOf(expanded)); });
    }
    contentWidth_ = widest;
    executeDelayedItemsLayout();
    return plan.ReachedBound();
}

void TTreeView::ExpandOnRequest(const QModelIndex& index, int untilLevel) {
    if (AtDepthBound(index)) {
        depthNotice_.Show(index);
        return;
    }
    const qel::TTreeNode node = index.isValid() ? TTreeNodesModel::NodeOf(index) : qel::kNoNode;
    const int level = index.isValid() ? LevelOf(index, kMaxExpandedLevel) + 1 : 0;
    bool reachedBound = false;
    // Reported as a command's error would be, not thrown through Qt's event delivery.
    framework::Application().Dispatch(
        [&] { reachedBound = ExpandSubtree(node, level, untilLevel); });
    if (reachedBound)
        depthNotice_.Show(index);
}

void TTreeView::expand(const QModelIndex& index) {
    if (AtDepthBound(index)) {
        depthNotice_.Show(index);
        return;
    }
    QTreeView::expand(index);
}

void TTreeView::expandAll() {
    ExpandOnRequest({}, kMaxExpandedLevel);
}

void TTreeView::expandToDepth(int depth) {
    // As QTreeView's: items of levels 0 to depth expanded, all others collapsed; a negative depth
    // expands everything.
    collapseAll();
    ExpandOnRequest({}, depth < 0 ? kMaxExpandedLevel : std::min(depth, kMaxExpandedLevel - 1) + 1);
}

void TTreeView::expandRecursively(const QModelIndex& index, int depth) {
    // As QTreeView's: index and its descendants down to depth levels below it; -1 for all.
    if (depth < -1)
        return;
    const long long level = index.isValid() ? LevelOf(index, kMaxExpandedLevel) : -1;
    const long long untilLevel = depth < 0 ? kMaxExpandedLevel : level + depth + 1;
    ExpandOnRequest(index, static_cast<int>(std::min<long long>(untilLevel, kMaxExpandedLevel)));
}

void TTreeView::Expanded(const QModelIndex& index) {
    if (expandingSubtree_)
        return;
    // However the expansion came, an item at the bound does not stay expanded.
    const int level = LevelOf(index, kMaxExpandedLevel);
    if (level >= kMaxExpandedLevel) {
        collapse(index);
        depthNotice_.Show(index);
        return;
    }
    const qel::TTreeNodes& nodes = items_->Items();
    const qel::TTreeNode node = TTreeNodesModel::NodeOf(index);
    int widest = contentWidth_;
    for (std::size_t row = 0, count = nodes.ChildCount(node); row < count; ++row)
        widest =
            std::max(widest, ItemRight(items_->CaptionLength(nodes.Child(node, row)), level + 1));
    if (widest != contentWidth_) {
        contentWidth_ = widest;
        updateGeometries();
    }
}

void TTreeView::mousePressEvent(QMouseEvent* event) {
    const auto pressing = depthNotice_.DuringPress();
    QTreeView::mousePressEvent(event);
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    {
        const auto pressing = depthNotice_.DuringPress();
        QTreeView::mouseDoubleClickEvent(event);
    }
    // Shown now too, should no release follow; the release shows it again.
    depthNotice_.ShowPending();
}

void TTreeView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    depthNotice_.Released();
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

void TTreeView::keyPressEvent(QKeyEvent* event) {
    // "*" expands the current item's whole subtree; QTreeView would expand it without limit.
    if (event->key() == Qt::Key_Asterisk && currentIndex().isValid()) {
        ExpandOnRequest(currentIndex(), kMaxExpandedLevel);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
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
    framework::ShowFittingToolTip(event->globalPos(), lines.join(u'\n'), viewport(), item);
}

} // namespace qel::outline_view
