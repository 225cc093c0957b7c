// The comparison of two outlines (old and new) as one merged outline: each item is in both
// (same), only in the old one (removed), only in the new one (added), or a pair whose captions
// differ (changed, carrying both). How items are paired is stated in README ("How differences are
// found"): the roots pair up, children are aligned by their captions with a cost-limited
// longest-common-subsequence diff, and an unmatched removed and added item that both have children
// pair up as changed when half of their children's captions match. There is no move detection.
//
// The merged outline is compact: one record of integers per item, in pre-order, with the captions
// read from the two outlines, which must outlive it. It is built without recursion, so outlines a
// million levels deep compare as flat ones do.
#pragma once

#include "tree_nodes.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace qel {

enum class DiffState : std::uint8_t {
    Same,    // in both, with the same caption
    Removed, // only in the old outline; its whole subtree is removed
    Added,   // only in the new outline; its whole subtree is added
    Changed, // paired, the captions differ: one item carrying both
};

// An item's number in the merged outline: its place in pre-order.
using TDiffItem = std::uint32_t;
inline constexpr TDiffItem kNoDiffItem = std::numeric_limits<TDiffItem>::max();

class TOutlineDiff {
public:
    struct Item {
        TTreeNode oldNode; // kNoNode when Added
        TTreeNode newNode; // kNoNode when Removed
        TDiffItem parent;  // kNoDiffItem for a top-level item
        std::uint32_t row; // among the children of parent
        std::uint32_t childCount;
        std::uint32_t depth;          // 0 at the top level
        TDiffItem end;                // one past the last item of its subtree, in pre-order
        std::uint32_t firstChildSlot; // where its children's numbers start in the slots
        DiffState state;
        bool holdsChanges; // some item below it is not Same
    };

    TOutlineDiff() = default;

    // Compares old with new. Throws EOutOfMemory when memory runs out; both outlines stay as they
    // were. Child() is used on both, which may index them once (see TTreeNodes::Child).
    TOutlineDiff(const TTreeNodes& oldOutline, const TTreeNodes& newOutline);

    // The number of items of the merged outline; 0 only when both outlines are empty.
    [[nodiscard]] std::size_t Count() const noexcept { return items_.size(); }
    [[nodiscard]] const Item& At(TDiffItem item) const noexcept { return items_[item]; }
    // The caption shown: the new one, or the old one of a removed item.
    [[nodiscard]] std::string_view Caption(TDiffItem item) const noexcept;
    // The old caption: of a changed item (what it was changed from), and of a same or removed one;
    // empty for an added item.
    [[nodiscard]] std::string_view OldCaption(TDiffItem item) const noexcept;
    // Pass kNoDiffItem for the top level.
    [[nodiscard]] std::size_t ChildCount(TDiffItem parent) const noexcept {
        return parent == kNoDiffItem ? topLevelCount_ : items_[parent].childCount;
    }
    // O(1).
    [[nodiscard]] TDiffItem Child(TDiffItem parent, std::size_t row) const noexcept {
        const std::size_t first = parent == kNoDiffItem ? 0 : items_[parent].firstChildSlot;
        return slots_[first + row];
    }

    // Items counted one by one: a removed subtree of five items counts five.
    [[nodiscard]] std::size_t RemovedCount() const noexcept { return removed_; }
    [[nodiscard]] std::size_t AddedCount() const noexcept { return added_; }
    [[nodiscard]] std::size_t ChangedCount() const noexcept { return changed_; }
    [[nodiscard]] bool Equal() const noexcept { return removed_ + added_ + changed_ == 0; }

    // Where each difference starts, in pre-order: a changed item, or the top item of a removed or
    // an added subtree (not the items inside it). Next and previous difference are a binary search
    // in it (NextDifference).
    [[nodiscard]] std::span<const TDiffItem> Differences() const noexcept { return starts_; }
    // The first difference start after from (forward) or the last before it (backward);
    // kNoDiffItem when there is none. From kNoDiffItem, forward gives the first, backward the last.
    [[nodiscard]] TDiffItem NextDifference(TDiffItem from, bool forward) const noexcept;

private:
    friend class OutlineDiffBuilder;

    const TTreeNodes* old_ = nullptr;
    const TTreeNodes* new_ = nullptr;
    std::vector<Item> items_;
    std::vector<TDiffItem> slots_; // children of every item side by side, grouped by parent
    std::size_t topLevelCount_ = 0;
    std::vector<TDiffItem> starts_;
    std::size_t removed_ = 0;
    std::size_t added_ = 0;
    std::size_t changed_ = 0;
};

} // namespace qel
