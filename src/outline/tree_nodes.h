// The outline store: the items of an outline, each with a caption (a view into the shared content
// of the file it came from) and an ordered list of children. Items are numbered in the order they
// were added; a compact record per item keeps millions of them cheap.
#pragma once

#include "content.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace qel {

using TTreeNode = std::uint32_t;
inline constexpr TTreeNode kNoNode = std::numeric_limits<TTreeNode>::max();

class TTreeNodes {
public:
    // The number of items, all depths together.
    [[nodiscard]] std::size_t Count() const noexcept { return count_; }

    // Removes every item and lets go of the content.
    void Clear() noexcept;

    // Keeps content alive for the captions of the items that follow; they must be views into it.
    // Only an empty outline can take new content.
    void ShareContent(std::shared_ptr<const Content> content);

    // Appends a top-level item after any existing ones and returns it.
    TTreeNode Add(std::string_view caption);
    // Appends an item as the last child of parent and returns it.
    TTreeNode AddChild(TTreeNode parent, std::string_view caption);

    [[nodiscard]] std::string_view Caption(TTreeNode node) const noexcept;
    // kNoNode for a top-level item.
    [[nodiscard]] TTreeNode Parent(TTreeNode node) const noexcept { return At(node).parent; }
    // The position among the children of its parent (or among the top-level items).
    [[nodiscard]] std::size_t Row(TTreeNode node) const noexcept { return At(node).row; }
    // The length of Caption(node), without making the view.
    [[nodiscard]] std::size_t CaptionLength(TTreeNode node) const noexcept {
        return At(node).captionLength;
    }
    // Pass kNoNode for the number of top-level items.
    [[nodiscard]] std::size_t ChildCount(TTreeNode parent) const noexcept {
        return parent == kNoNode ? topLevelCount_ : At(parent).childCount;
    }
    // The child at row of parent (kNoNode for the top level). O(1), except that the first call
    // after items were added indexes every item once (O(Count())); a build followed by reads
    // pays that once.
    [[nodiscard]] TTreeNode Child(TTreeNode parent, std::size_t row) const noexcept {
        if (indexedCount_ != count_)
            IndexSlots();
        const std::size_t first = parent == kNoNode ? 0 : At(parent).firstChildSlot;
        return slots_[first + row];
    }

    // Calls visit(node) for each item from first on, in item order: a parent comes before its
    // children. When Child() has items to index, that is done in the same pass, so that a pass over
    // every item and the lookups after it read the items once. visit must not add items or call
    // Child().
    template <typename Visit> void ForEachItem(TTreeNode first, Visit&& visit) const {
        if (indexedCount_ == count_) {
            for (std::size_t node = first; node < count_; ++node)
                visit(static_cast<TTreeNode>(node));
            return;
        }
        std::size_t nextSlot = topLevelCount_;
        for (std::size_t node = 0; node < count_; ++node) {
            IndexSlot(node, nextSlot);
            if (node >= first)
                visit(static_cast<TTreeNode>(node));
        }
        indexedCount_ = count_;
    }

private:
    struct Item {
        std::uint32_t captionOffset;
        std::uint32_t captionLength;
        TTreeNode parent;
        std::uint32_t row;
        std::uint32_t childCount;
        std::uint32_t firstChildSlot; // into slots_, valid once the slots are indexed
    };
    // Six 32-bit fields, and one slot per item: 28 bytes an item.
    static_assert(sizeof(Item) == 6 * sizeof(std::uint32_t));

    // Items live in fixed blocks, so that growth never copies them and never needs twice their
    // memory at once; blocks of 4096 items (96 KiB) keep a small outline small.
    static constexpr std::size_t kBlockBits = 12;
    static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;

    [[nodiscard]] Item& At(TTreeNode node) noexcept {
        return blocks_[node >> kBlockBits][node & (kBlockSize - 1)];
    }
    [[nodiscard]] const Item& At(TTreeNode node) const noexcept {
        return blocks_[node >> kBlockBits][node & (kBlockSize - 1)];
    }
    TTreeNode Append(TTreeNode parent, std::string_view caption);
    // Room for one more item and its slot, when a block or the slots are full.
    void MakeRoom();
    void IndexSlots() const noexcept;
    // One step of the indexing pass in ForEachItem, in item order (a parent comes before its
    // children): gives node its group of slots from nextSlot on and takes its place in its
    // parent's group, whose place an earlier step gave.
    void IndexSlot(std::size_t node, std::size_t& nextSlot) const noexcept {
        // The items live on the heap, outside this object's constness: only the slot index,
        // derived data, is written here.
        Item& item = blocks_[node >> kBlockBits][node & (kBlockSize - 1)];
        item.firstChildSlot = static_cast<std::uint32_t>(nextSlot);
        nextSlot += item.childCount;
        const std::size_t first = item.parent == kNoNode ? 0 : At(item.parent).firstChildSlot;
        slots_[first + item.row] = static_cast<TTreeNode>(node);
    }

    std::shared_ptr<const Content> content_;
    std::vector<std::unique_ptr<Item[]>> blocks_;
    std::size_t count_ = 0;
    std::uint32_t topLevelCount_ = 0;
    // The children of every item side by side, grouped by parent in item order, each group in row
    // order; the top-level items first. Rebuilt on demand after items were added, into room for
    // at least Count() slots made beforehand, so that the rebuild cannot fail.
    mutable std::unique_ptr<TTreeNode[]> slots_;
    std::size_t slotCapacity_ = 0;
    mutable std::size_t indexedCount_ = 0;
};

} // namespace qel
