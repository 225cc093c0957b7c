/*
 * Searches an outline's captions for text regardless of letter case, and finds items by level and
 * by row path. CaptionSearch folds the searched text once through a 256-entry lowercase table and
 * builds a Horspool shift table. Matches slides a window over a caption using that table, and
 * FindAll collects the matching nodes in ascending node order. NextMatch needs that sorted order
 * for its binary searches. LevelOf, AncestorAtMost, RowPath and NodeAtRowPath only climb through
 * parents or descend through rows.
 */
#include "outline_find.h"

#include "errors.h"
#include "windows1252_table.h"

#include <algorithm>

namespace qel {

namespace {
// Built at compile time, so folding a byte is one table lookup in the search's inner loop.
constexpr std::array<unsigned char, 256> kLower = [] {
    std::array<unsigned char, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte)
        table[byte] = Windows1252Lower(static_cast<unsigned char>(byte));
    return table;
}();

unsigned char Lower(char c) noexcept {
    return kLower[static_cast<unsigned char>(c)];
}
} // namespace

CaptionSearch::CaptionSearch(std::string_view text) : folded_(text.size(), '\0') {
    std::transform(text.begin(), text.end(), folded_.begin(),
                   [](char c) { return static_cast<char>(Lower(c)); });
    // Horspool's rule: the distance from a byte's last place before the end to the end.
    shift_.fill(std::max<std::size_t>(folded_.size(), 1));
    for (std::size_t i = 0; i + 1 < folded_.size(); ++i)
        shift_[static_cast<unsigned char>(folded_[i])] = folded_.size() - 1 - i;
}

bool CaptionSearch::Matches(std::string_view caption) const noexcept {
    const std::size_t size = folded_.size();
    if (size == 0)
        return true;
    const char* const text = caption.data();
    const char last = folded_[size - 1];
    // The window's last byte is compared first; only when it equals the text's last byte are the
    // size - 1 bytes before it compared.
    for (std::size_t at = 0; at + size <= caption.size();) {
        const unsigned char end = Lower(text[at + size - 1]);
        if (static_cast<char>(end) == last) {
            std::size_t i = 0;
            while (i + 1 < size && static_cast<char>(Lower(text[at + i])) == folded_[i])
                ++i;
            if (i + 1 == size)
                return true;
        }
        // The shift is keyed by the folded byte under the window's end, as the table was built
        // from folded bytes, so the shift is never 0.
        at += shift_[end];
    }
    return false;
}

std::vector<TTreeNode> CaptionSearch::FindAll(const TTreeNodes& nodes) const {
    std::vector<TTreeNode> found;
    TranslateAllocationFailure([&] {
        for (TTreeNode node = 0; node < nodes.Count(); ++node) {
            if (Matches(nodes.Caption(node)))
                found.push_back(node);
        }
    });
    return found;
}

FoundItem NextMatch(std::span<const TTreeNode> matches, TTreeNode from, SearchDirection direction,
                    bool includeFrom) noexcept {
    if (matches.empty())
        return {};
    if (direction == SearchDirection::Forward) {
        if (from == kNoNode)
            return {matches.front(), false};
        // lower_bound keeps from itself when it is a match, and upper_bound skips it. Running off
        // the end wraps to the first match.
        const auto next = includeFrom ? std::lower_bound(matches.begin(), matches.end(), from)
                                      : std::upper_bound(matches.begin(), matches.end(), from);
        return next == matches.end() ? FoundItem{matches.front(), true} : FoundItem{*next, false};
    }
    if (from == kNoNode)
        return {matches.back(), false};
    // Backward, the answer is the match just before this bound. With matches {2,5,9} and from 5,
    // includeFrom gives 5, otherwise 2. From 1 it wraps to 9.
    const auto after = includeFrom ? std::upper_bound(matches.begin(), matches.end(), from)
                                   : std::lower_bound(matches.begin(), matches.end(), from);
    return after == matches.begin() ? FoundItem{matches.back(), true}
                                    : FoundItem{*std::prev(after), false};
}

std::size_t LevelOf(const TTreeNodes& nodes, TTreeNode node) noexcept {
    std::size_t level = 0;
    // The number of parent steps until kNoNode.
    for (TTreeNode up = nodes.Parent(node); up != kNoNode; up = nodes.Parent(up))
        ++level;
    return level;
}

TTreeNode AncestorAtMost(const TTreeNodes& nodes, TTreeNode node, std::size_t maxLevel) noexcept {
    // Climbs level - maxLevel parents, so a node already at maxLevel or above is returned
    // unchanged.
    for (std::size_t level = LevelOf(nodes, node); level > maxLevel; --level)
        node = nodes.Parent(node);
    return node;
}

std::vector<std::size_t> RowPath(const TTreeNodes& nodes, TTreeNode node) {
    std::vector<std::size_t> path;
    TranslateAllocationFailure([&] {
        // Rows are collected leaf first, then reversed to run from the top level down.
        for (; node != kNoNode; node = nodes.Parent(node))
            path.push_back(nodes.Row(node));
    });
    std::reverse(path.begin(), path.end());
    return path;
}

TTreeNode NodeAtRowPath(const TTreeNodes& nodes, std::span<const std::size_t> path) noexcept {
    TTreeNode node = kNoNode;
    for (const std::size_t row : path) {
        // A path that no longer fits, for example one taken before the outline changed, gives
        // kNoNode instead of reading past a parent's children. An empty path also gives kNoNode.
        if (row >= nodes.ChildCount(node))
            return kNoNode;
        node = nodes.Child(node, row);
    }
    return node;
}

} // namespace qel
