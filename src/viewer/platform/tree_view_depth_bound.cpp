// TTreeView's depth bound: items are expanded down to kMaxExpandedLevel only, however the
// expansion is asked for, and only once the memory for the layout is sure to be there.
#include "tree_view.h"

#include "application.h"
#include "errors.h"
#include "memory_probe.h"
#include "tool_tip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <vector>

namespace qel::platform {

namespace {
// QTreeView lays out the shown rows in one array of a 40-byte record a row that grows by
// doubling, and keeps a persistent index for each expanded item. It does not check these
// allocations: when memory runs out in them, it crashes. So the room for them is made sure of
// before items are expanded, with some to spare.
constexpr std::size_t kLayoutBytesPerRow = 96;
constexpr std::size_t kLayoutBytesPerExpandedItem = 256;

// Throws EOutOfMemory when the layout of rows shown and expandedItems expanded could not have its
// memory. The probe (memory_probe.h) fails only where the system refuses the room itself: on Linux
// under a limit on the address space (RLIMIT_AS, as `ulimit -v` sets) or under strict overcommit
// (vm.overcommit_memory=2). Under Linux's default heuristic overcommit a mapping never touched is
// granted for any size short of the machine's RAM and swap together, so the probe then succeeds,
// and memory that runs out later is the kernel's to handle, as for any program.
void EnsureLayoutMemory(std::size_t rows, std::size_t expandedItems) {
    const std::size_t bytes =
        rows * kLayoutBytesPerRow + expandedItems * kLayoutBytesPerExpandedItem;
    if (bytes != 0 && !MemoryAvailable(bytes))
        throw qel::EOutOfMemory();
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
} // namespace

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

void TTreeView::keyPressEvent(QKeyEvent* event) {
    // "*" expands the current item's whole subtree; QTreeView would expand it without limit.
    if (event->key() == Qt::Key_Asterisk && currentIndex().isValid()) {
        ExpandOnRequest(currentIndex(), kMaxExpandedLevel);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

} // namespace qel::platform
