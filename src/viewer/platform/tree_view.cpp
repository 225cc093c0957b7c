#include "tree_view.h"

#include "application.h"
#include "errors.h"
#include "tool_tip.h"
#include "tree_view_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/mman.h>
#include <vector>

namespace qel::platform {

namespace {
// Room the item delegate leaves around a caption.
constexpr int kTextMargins = 8;
// The plus/minus button.
constexpr int kButtonSize = 9;

int ClampToInt(long long value) {
    return static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max()));
}

// QTreeView lays out the shown rows in one array of a 40-byte record a row that grows by
// doubling, and keeps a persistent index for each expanded item. It does not check these
// allocations: when memory runs out in them, it crashes. So the room for them is made sure of
// before items are expanded, with some to spare.
constexpr std::size_t kLayoutBytesPerRow = 96;
constexpr std::size_t kLayoutBytesPerExpandedItem = 256;

// Throws EOutOfMemory when the layout of rows shown and expandedItems expanded could not have its
// memory. The probe maps that much address space and gives it back at once, never touching it, so
// it fails only where address space itself is refused: under a limit on the address space
// (RLIMIT_AS, as `ulimit -v` sets) or under strict overcommit (vm.overcommit_memory=2). Under
// Linux's default heuristic overcommit a mapping never touched is granted for any size short of
// the machine's RAM and swap together, so the probe then succeeds, and memory that runs out later
// is the kernel's to handle, as for any program. (An allocation that is never used, the compiler
// may leave out; a mapping it may not.)
void EnsureLayoutMemory(std::size_t rows, std::size_t expandedItems) {
    const std::size_t bytes =
        rows * kLayoutBytesPerRow + expandedItems * kLayoutBytesPerExpandedItem;
    if (bytes == 0)
        return;
    void* const room =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED)
        throw qel::EOutOfMemory();
    ::munmap(room, bytes);
}

// The rows shown and the items expanded below node (the top level for kNoNode) when it and its
// descendants of levels below untilLevel are expanded, with level the level of node's children.
struct LayoutSize {
    std::size_t rows = 0;
    std::size_t expandedItems = 0;
};

LayoutSize ExpandedSize(const qel::TTreeNodes& nodes, qel::TTreeNode node, int level,
                        int untilLevel) {
    LayoutSize size;
    struct Pending {
        qel::TTreeNode node;
        int level; // of its children
    };
    std::vector<Pending> pending{{node, level}};
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        if (current.node != qel::kNoNode)
            ++size.expandedItems;
        const std::size_t children = nodes.ChildCount(current.node);
        size.rows += children;
        if (current.level >= untilLevel)
            continue;
        for (std::size_t row = 0; row < children; ++row) {
            const qel::TTreeNode child = nodes.Child(current.node, row);
            if (nodes.ChildCount(child) != 0)
                pending.push_back({child, current.level + 1});
        }
    }
    return size;
}

// Draws captions as the style does, and gives every row the height of a row with a one-character
// caption and the width of the view's one rule, without laying out the caption's text.
class TCaptionDelegate final : public QStyledItemDelegate {
public:
    explicit TCaptionDelegate(TTreeView& view) : QStyledItemDelegate(&view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem sample = option;
        initStyleOption(&sample, index);
        sample.text = QStringLiteral("M");
        const QWidget* widget = option.widget;
        const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), widget);
        size.setWidth(view_.CaptionWidth(
            view_.Items().Items().Caption(TTreeNodesModel::NodeOf(index)).size()));
        return size;
    }

private:
    TTreeView& view_;
};
} // namespace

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

    // The selection is not shown while the view has no focus: items are then drawn with the
    // inactive colours, which are made the plain ones.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Inactive, QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Inactive, QPalette::Text));
    setPalette(colours);

    connect(this, &QTreeView::expanded, this, &TTreeView::Expanded);
    connect(items_, &QAbstractItemModel::modelReset, this, [this] { contentWidth_ = 0; });
}

QString TTreeView::DepthNotice() {
    return QStringLiteral("Items nested more than %1 levels deep are not shown.")
        .arg(kMaxExpandedLevel + 1);
}

int TTreeView::LevelOf(const QModelIndex& index, int limit) {
    int level = 0;
    for (QModelIndex up = index.parent(); up.isValid() && level < limit; up = up.parent())
        ++level;
    return level;
}

int TTreeView::CaptionWidth(std::size_t captionLength) const {
    const double length = static_cast<double>(TTreeNodesModel::ShownLength(captionLength));
    return ClampToInt(static_cast<long long>(std::ceil(length * charAdvance_)) + kTextMargins);
}

int TTreeView::ItemRight(std::size_t captionLength, int level) const {
    return ClampToInt(static_cast<long long>(indentation()) * (level + 1) +
                      CaptionWidth(captionLength));
}

std::size_t TTreeView::CaptionLength(const QModelIndex& index) const {
    return items_->Items().Caption(TTreeNodesModel::NodeOf(index)).size();
}

void TTreeView::EnsureFixedPitch() {
    // Advances can be fractions of a pixel, which add up over a long caption.
    charAdvance_ = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M'));
    if (fixingFont_ || QFontInfo(font()).fixedPitch())
        return;
    const QScopedValueRollback<bool> fixing(fixingFont_, true);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const QString& family :
         {QString(), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}) {
        if (!family.isEmpty())
            fixed.setFamily(family);
        if (QFontInfo(fixed).fixedPitch())
            break;
    }
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    if (font().pointSizeF() > 0)
        fixed.setPointSizeF(font().pointSizeF());
    else
        fixed.setPixelSize(font().pixelSize());
    setFont(fixed);
    charAdvance_ = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M'));
}

void TTreeView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        EnsureFixedPitch();
}

void TTreeView::FullExpand() {
    ExpandSubtree(qel::kNoNode, 0, kMaxExpandedLevel);
}

bool TTreeView::ExpandSubtree(qel::TTreeNode node, int level, int untilLevel) {
    const qel::TTreeNodes& nodes = items_->Items();
    if (nodes.Count() == 0)
        return false;
    untilLevel = std::min(untilLevel, kMaxExpandedLevel);
    const LayoutSize most = ExpandedSize(nodes, node, level, untilLevel);
    EnsureLayoutMemory(most.rows, most.expandedItems);
    // Expansions are only recorded here; the layout runs once, afterwards.
    scheduleDelayedItemsLayout();
    struct Pending {
        qel::TTreeNode node;
        int level; // of its children
    };
    std::vector<Pending> pending{{node, level}};
    int widest = contentWidth_;
    bool reachedBound = false;
    {
        const QScopedValueRollback<bool> expanding(expandingSubtree_, true);
        while (!pending.empty()) {
            const Pending current = pending.back();
            pending.pop_back();
            if (current.node != qel::kNoNode)
                QTreeView::expand(items_->IndexOf(current.node));
            const std::size_t children = nodes.ChildCount(current.node);
            for (std::size_t row = 0; row < children; ++row) {
                const qel::TTreeNode child = nodes.Child(current.node, row);
                widest = std::max(widest, ItemRight(nodes.Caption(child).size(), current.level));
                if (nodes.ChildCount(child) == 0)
                    continue;
                if (current.level < untilLevel)
                    pending.push_back({child, current.level + 1});
                else if (current.level >= kMaxExpandedLevel)
                    reachedBound = true;
            }
        }
    }
    contentWidth_ = widest;
    executeDelayedItemsLayout();
    return reachedBound;
}

void TTreeView::ExpandOnRequest(const QModelIndex& index, int untilLevel) {
    if (index.isValid() && AtDepthBound(index)) {
        ShowDepthNotice(index);
        return;
    }
    const qel::TTreeNode node = index.isValid() ? TTreeNodesModel::NodeOf(index) : qel::kNoNode;
    const int level = index.isValid() ? LevelOf(index, kMaxExpandedLevel) + 1 : 0;
    bool reachedBound = false;
    // Reported as a command's error would be, not thrown through Qt's event delivery.
    Application().Dispatch([&] { reachedBound = ExpandSubtree(node, level, untilLevel); });
    if (reachedBound)
        ShowDepthNotice(index);
}

void TTreeView::expand(const QModelIndex& index) {
    if (index.isValid() && AtDepthBound(index)) {
        ShowDepthNotice(index);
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

bool TTreeView::AtDepthBound(const QModelIndex& index) const {
    return LevelOf(index, kMaxExpandedLevel) >= kMaxExpandedLevel && items_->hasChildren(index);
}

void TTreeView::mousePressEvent(QMouseEvent* event) {
    const QScopedValueRollback<bool> pressing(inMousePress_, true);
    QTreeView::mousePressEvent(event);
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    {
        const QScopedValueRollback<bool> pressing(inMousePress_, true);
        QTreeView::mouseDoubleClickEvent(event);
    }
    // Shown now too, should no release follow; the release shows it again.
    if (noticePending_)
        ShowDepthNotice(pendingNotice_);
}

void TTreeView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    if (noticePending_) {
        noticePending_ = false;
        ShowDepthNotice(pendingNotice_);
    }
}

void TTreeView::ShowDepthNotice(const QModelIndex& index) {
    if (inMousePress_) {
        pendingNotice_ = index;
        noticePending_ = true;
        return;
    }
    // At the item when it is in view, else in the middle of the view; shown while the pointer
    // stays over the view.
    const QRect area = viewport()->rect();
    const QRect item = index.isValid() ? visualRect(index) : QRect();
    const QPoint at = item.intersects(area) ? item.bottomLeft() : area.center();
    ShowFittingToolTip(viewport()->mapToGlobal(at), DepthNotice(), viewport(), area);
}

void TTreeView::Expanded(const QModelIndex& index) {
    if (expandingSubtree_)
        return;
    // However the expansion came, an item at the bound does not stay expanded.
    const int level = LevelOf(index, kMaxExpandedLevel);
    if (level >= kMaxExpandedLevel) {
        collapse(index);
        ShowDepthNotice(index);
        return;
    }
    const qel::TTreeNodes& nodes = items_->Items();
    const qel::TTreeNode node = TTreeNodesModel::NodeOf(index);
    int widest = contentWidth_;
    for (std::size_t row = 0, count = nodes.ChildCount(node); row < count; ++row)
        widest =
            std::max(widest, ItemRight(nodes.Caption(nodes.Child(node, row)).size(), level + 1));
    if (widest != contentWidth_) {
        contentWidth_ = widest;
        updateGeometries();
    }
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

void TTreeView::keyPressEvent(QKeyEvent* event) {
    // "*" expands the current item's whole subtree; QTreeView would expand it without limit.
    if (event->key() == Qt::Key_Asterisk && currentIndex().isValid()) {
        ExpandOnRequest(currentIndex(), kMaxExpandedLevel);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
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

void TTreeView::updateGeometries() {
    // One column as wide as the widest visible item, so that deep items scroll into view.
    const int wanted = std::max(contentWidth_, viewport()->width());
    if (header()->sectionSize(0) != wanted)
        header()->resizeSection(0, wanted);
    QTreeView::updateGeometries();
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

void TTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    // rect spans the indentation of the row: one column of indentation() per level, the item's
    // own level last. Each column shows a dotted line where an item at that level continues
    // below, and the item's own column its connector and, if it has children, its button.
    const int indent = indentation();
    if (indent <= 0)
        return;
    const int level = rect.width() / indent - 1;
    const int midY = rect.top() + rect.height() / 2;
    const int visibleLeft = 0;
    const int visibleRight = viewport()->width();

    QPen dots(palette().color(QPalette::Dark));
    dots.setDashPattern({1.0, 1.0});
    dots.setCosmetic(true);
    painter->save();
    painter->setPen(dots);

    // The item's own column.
    const int ownLeft = rect.left() + level * indent;
    const int midX = ownLeft + indent / 2;
    const QModelIndex parentIndex = index.parent();
    const bool hasMoreSiblings = index.row() + 1 < model()->rowCount(parentIndex);
    if (ownLeft + indent >= visibleLeft && ownLeft <= visibleRight) {
        const bool isFirstOfAll = !parentIndex.isValid() && index.row() == 0;
        if (!isFirstOfAll)
            painter->drawLine(midX, rect.top(), midX, midY);
        if (hasMoreSiblings)
            painter->drawLine(midX, midY, midX, rect.bottom());
        painter->drawLine(midX, midY, ownLeft + indent - 1, midY);
        if (model()->hasChildren(index)) {
            const QRect button(midX - kButtonSize / 2, midY - kButtonSize / 2, kButtonSize,
                               kButtonSize);
            painter->setPen(palette().color(QPalette::Dark));
            painter->setBrush(palette().color(QPalette::Base));
            painter->drawRect(button.adjusted(0, 0, -1, -1));
            painter->setPen(palette().color(QPalette::Text));
            painter->drawLine(button.left() + 2, midY, button.right() - 2, midY);
            if (!isExpanded(index))
                painter->drawLine(midX, button.top() + 2, midX, button.bottom() - 2);
            painter->setPen(dots);
        }
    }

    // The ancestors' columns, from the parent's outwards.
    QModelIndex ancestor = parentIndex;
    for (int column = level - 1; column >= 0 && ancestor.isValid(); --column) {
        const int left = rect.left() + column * indent;
        if (left > visibleRight) {
            ancestor = ancestor.parent();
            continue;
        }
        if (left + indent < visibleLeft)
            break; // this and every outer column lie left of the viewport
        if (ancestor.row() + 1 < model()->rowCount(ancestor.parent()))
            painter->drawLine(left + indent / 2, rect.top(), left + indent / 2, rect.bottom());
        ancestor = ancestor.parent();
    }
    painter->restore();
}

} // namespace qel::platform
