#include "outline_view/depth_bound.h"

#include "errors.h"
#include "framework/tool_tip.h"
#include "os/memory_probe.h"
#include "outline_view/tree_nodes_model.h"

#include <QAbstractItemView>

#include <algorithm>

namespace qel::outline_view {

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
    if (bytes != 0 && !os::MemoryAvailable(bytes))
        throw qel::EOutOfMemory();
}
} // namespace

QString DepthNotice() {
    return QStringLiteral("Items nested more than %1 levels deep are not shown.")
        .arg(kMaxExpandedLevel + 1);
}

int LevelOf(const QModelIndex& index, int limit) {
    int level = 0;
    for (QModelIndex up = index.parent(); up.isValid() && level < limit; up = up.parent())
        ++level;
    return level;
}

bool AtDepthBound(const QModelIndex& index) {
    return index.isValid() && LevelOf(index, kMaxExpandedLevel) >= kMaxExpandedLevel &&
           index.model()->hasChildren(index);
}

TExpansionPlan::TExpansionPlan(const TTreeNodesModel& items, qel::TTreeNode node, int level,
                               int untilLevel)
    : first_(node == qel::kNoNode ? 0 : std::size_t{node} + 1), count_(items.Items().Count()),
      lowestLevel_(level) {
    const qel::TTreeNodes& nodes = items.Items();
    qel::TranslateAllocationFailure([&] {
        marks_ = std::make_unique_for_overwrite<std::uint16_t[]>(count_ - first_);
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
            } else if (itemLevel >= kMaxExpandedLevel) {
                reachedBound_ = true;
            }
        }
        marks_[item - first_] = mark;
    });
    EnsureLayoutMemory(rows_, expandedItems_);
}

void TDepthNotice::Show(const QModelIndex& index) {
    if (inPress_) {
        pending_ = index;
        noticePending_ = true;
        return;
    }
    QWidget* const viewport = view_.viewport();
    const QRect area = viewport->rect();
    const QRect item = index.isValid() ? view_.visualRect(index) : QRect();
    const QPoint at = item.intersects(area) ? item.bottomLeft() : area.center();
    framework::ShowFittingToolTip(viewport->mapToGlobal(at), DepthNotice(), viewport, area);
}

void TDepthNotice::ShowPending() {
    if (noticePending_)
        Show(pending_);
}

void TDepthNotice::Released() {
    if (noticePending_) {
        noticePending_ = false;
        Show(pending_);
    }
}

} // namespace qel::outline_view
