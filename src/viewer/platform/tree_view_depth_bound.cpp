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
#include <cstdint>
#include <memory>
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

// What expanding node (the top level for kNoNode) and its descendants of levels below untilLevel
// comes to, with level the level of node's children: which items are shown and which expanded,
// found in one pass over the items in item order (a parent comes before its children), without
// a walk of the tree.
class Expansion {
public:
    // Throws EOutOfMemory when the room for the pass cannot be had.
    Expansion(const TTreeNodesModel& items, qel::TTreeNode node, int level, int untilLevel)
        : first_(node == qel::kNoNode ? 0 : std::size_t{node} + 1), lowestLevel_(level) {
        const qel::TTreeNodes& nodes = items.Items();
        const std::size_t count = nodes.Count();
        qel::TranslateAllocationFailure([&] {
            marks_ = std::make_unique_for_overwrite<std::uint16_t[]>(count - first_);
            longest_.assign(static_cast<std::size_t>(std::max(level, untilLevel) - level) + 1, 0);
        });
        if (node != qel::kNoNode)
            ++expandedItems_;
        nodes.ForEachItem(static_cast<qel::TTreeNode>(first_), [&](qel::TTreeNode current) {
            const std::size_t item = current;
            const qel::TTreeNode parent = nodes.Parent(current);
            int itemLevel = level;
            if (parent != node) {
                // Beyond node's children, only the children of an item expanded here are shown.
                if (parent == qel::kNoNode || parent < first_ || !IsExpanded(parent)) {
                    marks_[item - first_] = kNotShown;
                    return;
                }
                itemLevel = (marks_[parent - first_] & kLevelMask) + 1;
            }
            ++rows_;
            std::size_t& longest = longest_[static_cast<std::size_t>(itemLevel - level)];
            longest = std::max(longest, items.CaptionLength(current) + 1);
            auto mark = static_cast<std::uint16_t>(itemLevel);
            if (nodes.ChildCount(current) != 0) {
                if (itemLevel < untilLevel) {
                    mark |= kExpanded;
                    ++expandedItems_;
                } else if (itemLevel >= TTreeView::kMaxExpandedLevel) {
                    reachedBound_ = true;
                }
            }
            marks_[item - first_] = mark;
        });
    }

    // The rows shown below node, and the items expanded, node included.
    [[nodiscard]] std::size_t Rows() const noexcept { return rows_; }
    [[nodiscard]] std::size_t ExpandedItems() const noexcept { return expandedItems_; }
    // Whether an item at kMaxExpandedLevel with children is shown.
    [[nodiscard]] bool ReachedBound() const noexcept { return reachedBound_; }

    // Calls fn(item) for each item below node that is expanded, in item order.
    template <typename Fn> void ForEachExpanded(std::size_t count, Fn&& fn) const {
        for (std::size_t item = first_; item < count; ++item) {
            if (IsExpanded(static_cast<qel::TTreeNode>(item)))
                fn(static_cast<qel::TTreeNode>(item));
        }
    }

    // Calls fn(captionLength, level) with the longest caption shown at each level that shows any.
    template <typename Fn> void ForEachLongest(Fn&& fn) const {
        for (std::size_t step = 0; step < longest_.size(); ++step) {
            if (longest_[step] != 0)
                fn(longest_[step] - 1, lowestLevel_ + static_cast<int>(step));
        }
    }

private:
    static constexpr std::uint16_t kNotShown = 0xFFFF;
    static constexpr std::uint16_t kExpanded = 0x8000;
    static constexpr std::uint16_t kLevelMask = 0x7FFF;
    // Shown levels go up to the bound, and one beyond for an item at the bound that was asked to
    // expand (which has no children then).
    static_assert(TTreeView::kMaxExpandedLevel + 1 < kLevelMask);

    [[nodiscard]] bool IsExpanded(qel::TTreeNode item) const noexcept {
        const std::uint16_t mark = marks_[item - first_];
        return mark != kNotShown && (mark & kExpanded) != 0;
    }

    std::size_t first_;
    int lowestLevel_;
    // For each item from first_ on: kNotShown, or its level, with kExpanded when it is expanded.
    std::unique_ptr<std::uint16_t[]> marks_;
    // One more than the length of the longest caption shown at each level from lowestLevel_ on;
    // 0 for a level that shows none.
    std::vector<std::size_t> longest_;
    std::size_t rows_ = 0;
    std::size_t expandedItems_ = 0;
    bool reachedBound_ = false;
};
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
    const Expansion expansion(*items_, node, level, untilLevel);
    EnsureLayoutMemory(expansion.Rows(), expansion.ExpandedItems());
    // Expansions are only recorded here; the layout runs once, afterwards.
    scheduleDelayedItemsLayout();
    int widest = contentWidth_;
    expansion.ForEachLongest([&](std::size_t captionLength, int captionLevel) {
        // ItemRight grows with the caption's length, so the longest caption of a level is its
        // widest item.
        widest = std::max(widest, ItemRight(captionLength, captionLevel));
    });
    {
        const QScopedValueRollback<bool> expanding(expandingSubtree_, true);
        if (node != qel::kNoNode)
            QTreeView::expand(items_->IndexOf(node));
        expansion.ForEachExpanded(nodes.Count(), [this](qel::TTreeNode expanded) {
            QTreeView::expand(items_->IndexOf(expanded));
        });
    }
    contentWidth_ = widest;
    executeDelayedItemsLayout();
    return expansion.ReachedBound();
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
            std::max(widest, ItemRight(items_->CaptionLength(nodes.Child(node, row)), level + 1));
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
