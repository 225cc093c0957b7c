// Finding items by their captions: a caption matches when it contains the text searched for,
// with upper and lower case of the same letter taken as equal in the Windows-1252 characters the
// window shows. Items are searched in the order they were added, which for an outline made by
// BuildOutline is the file's order and so the order the view shows them in, top to bottom.
#pragma once

#include "tree_nodes.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

class CaptionSearch {
public:
    // text: the bytes searched for, one Windows-1252 character each.
    explicit CaptionSearch(std::string_view text);

    // Always true for an empty text.
    [[nodiscard]] bool Matches(std::string_view caption) const noexcept;
    // Every item whose caption matches, in item order. Throws EOutOfMemory when the list cannot
    // be had.
    [[nodiscard]] std::vector<TTreeNode> FindAll(const TTreeNodes& nodes) const;

private:
    std::string folded_;
    // How far the search moves on when the last byte it compared is the folded byte at the index.
    std::array<std::size_t, 256> shift_{};
};

// Which way to go from an item.
enum class SearchDirection { Forward, Backward };

struct FoundItem {
    TTreeNode node = kNoNode; // kNoNode when there are no matches
    bool wrapped = false;     // the search went round the end (or the start) to find it
};

// The match next to from in matches (item order, as FindAll gives them): the first after from
// going forward, the last before it going backward, from itself too when includeFrom holds; past
// the end the search wraps round to the other end. From kNoNode a forward search starts before
// the first item and a backward one after the last, without wrapping.
[[nodiscard]] FoundItem NextMatch(std::span<const TTreeNode> matches, TTreeNode from,
                                  SearchDirection direction, bool includeFrom) noexcept;

// The level of node: 0 for a top-level item.
[[nodiscard]] std::size_t LevelOf(const TTreeNodes& nodes, TTreeNode node) noexcept;
// node itself when its level is at most maxLevel, else its ancestor at maxLevel.
[[nodiscard]] TTreeNode AncestorAtMost(const TTreeNodes& nodes, TTreeNode node,
                                       std::size_t maxLevel) noexcept;

// The row of node and of each of its ancestors, from the top level down: where the item stands,
// which still names an item after the outline is built again from a changed file.
[[nodiscard]] std::vector<std::size_t> RowPath(const TTreeNodes& nodes, TTreeNode node);
// The item at path, or kNoNode when the outline has none there.
[[nodiscard]] TTreeNode NodeAtRowPath(const TTreeNodes& nodes,
                                      std::span<const std::size_t> path) noexcept;

} // namespace qel
