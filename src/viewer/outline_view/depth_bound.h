// The outline view's depth bound. QTreeView lays out expanded items recursively, one call per
// expanded level, and the cost of that layout grows with the square of the depth; a chain of some
// 26,000 expanded levels overflows an 8 MB stack. So items are expanded only down to
// kMaxExpandedLevel, and an expansion is planned in full, its memory made sure of, before the view
// is told of any of it.
#pragma once

#include "tree_nodes.h"

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QScopedValueRollback>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QAbstractItemView;

namespace qel::outline_view {

class TTreeNodesModel;

// Items of levels 0 (top level) to kMaxExpandedLevel - 1 can be expanded, so levels up to
// kMaxExpandedLevel are shown. Measured with bench/viewer on a chain of 1,000,000 levels:
// expanding and laying it out this deep takes some 45 ms. The layout's recursion needs about
// 1.3 MB of stack (some 320 bytes a level, as 26,000 levels overflow 8 MB), well within the main
// thread's 8 MB.
inline constexpr int kMaxExpandedLevel = 4000;

// What the user is told when an item at the bound is not expanded.
[[nodiscard]] QString DepthNotice();

// The level of an item (0 for a top-level item), counted up to limit at most.
[[nodiscard]] int LevelOf(const QModelIndex& index, int limit);

// Whether index is an item at the bound that has children, which stay hidden.
[[nodiscard]] bool AtDepthBound(const QModelIndex& index);

// What expanding node (the top level for kNoNode) and its descendants of levels below untilLevel
// comes to, with level the level of node's children: which items are shown and which expanded,
// found in one pass over the items in item order (a parent comes before its children), without
// a walk of the tree.
class TExpansionPlan {
public:
    // Throws EOutOfMemory when the room for the pass, or for the view's layout of the rows it
    // shows, cannot be had.
    TExpansionPlan(const TTreeNodesModel& items, qel::TTreeNode node, int level, int untilLevel);

    // Whether an item at kMaxExpandedLevel with children is shown.
    [[nodiscard]] bool ReachedBound() const noexcept { return reachedBound_; }

    // Calls fn(item) for each item below node that is expanded, in item order.
    template <typename Fn> void ForEachExpanded(Fn&& fn) const {
        for (std::size_t item = first_; item < count_; ++item) {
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
    static_assert(kMaxExpandedLevel + 1 < kLevelMask);

    [[nodiscard]] bool IsExpanded(qel::TTreeNode item) const noexcept {
        const std::uint16_t mark = marks_[item - first_];
        return mark != kNotShown && (mark & kExpanded) != 0;
    }

    std::size_t first_;
    std::size_t count_;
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

// Tells the user, in a tool tip at the item, why an item at the bound is not expanded. A tool tip
// hides when a mouse button goes up, so a notice due to a click waits for that.
class TDepthNotice {
public:
    explicit TDepthNotice(QAbstractItemView& view) : view_(view) {}

    // At the item when it is in view, else in the middle of the view (for an invalid index too);
    // shown while the pointer stays over the view.
    void Show(const QModelIndex& index);

    // Held around the view's handling of a press or double click: a notice asked for meanwhile
    // waits.
    [[nodiscard]] QScopedValueRollback<bool> DuringPress() {
        return QScopedValueRollback<bool>(inPress_, true);
    }
    // After a double click, which may come without a release: shows a waiting notice now too.
    void ShowPending();
    // After a release: shows a waiting notice, now that no button hides it.
    void Released();

private:
    QAbstractItemView& view_;
    bool inPress_ = false;
    QPersistentModelIndex pending_;
    bool noticePending_ = false;
};

} // namespace qel::outline_view
