// Where each key line of a settings file goes in its outline. The first key line is the root
// whatever its level number; level 2 starts below it; a key line of a greater level than the one
// open nests under the last item of that level (under the root when the outermost level has none
// yet); a smaller level closes open levels until one matches or encloses it; the first later key
// line whose level number is below 2 ends the outline.
//
// This is the one statement of that rule: the line-list build (BuildOutline) and the streaming
// outline of qeloutline both feed it key lines one at a time, in file order.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace qel {

class NestingEngine {
public:
    // What Place answers for a line that ends the outline, and for every line after it.
    static constexpr std::size_t kEnds = std::numeric_limits<std::size_t>::max();

    // The depth of the item that the next key line, of level number level, becomes (0 for the
    // root), or kEnds when the line ends the outline. (A plain number rather than an optional:
    // this runs once per line, and compilers pass an optional through memory.)
    // Throws EOutOfMemory when a new open level cannot be had; the line is then not placed, and
    // placing it again gives the same answer. Amortised O(1); memory O(open levels).
    std::size_t Place(std::int32_t level) {
        // While the open levels are in the set, the outline has not ended.
        if (inSet_ & (static_cast<std::uint32_t>(level) - 2u < std::uint32_t{kSetLevels - 2}))
            [[likely]]
            return PlaceInSet(level);
        if (ended_)
            return kEnds;
        return PlaceInList(level);
    }

    // Whether a key line ended the outline.
    [[nodiscard]] bool Ended() const noexcept { return ended_; }

private:
    // Open levels rise from the outermost (level 2) one, so while every level number is below
    // kSetLevels they are a set of numbers, kept as one word with a bit for each: placing a line
    // is then a few operations on that word, with no loads and stores that the next line waits
    // for. A level number outside that range moves the open levels to the list for good.
    static constexpr std::int32_t kSetLevels = 64;

    std::size_t PlaceInSet(std::int32_t level) noexcept {
        // Close the levels above this one. The deepest level left open is this one, whose items
        // the line joins, or the one under whose last item it opens a level; level 2 is always
        // open, so there is one (and bit 0 never is, so that or-ing it in changes nothing but
        // tells the compiler the word is not zero).
        const auto at = static_cast<std::size_t>(level);
        const std::uint64_t kept = openSet_ & (~std::uint64_t{0} >> (kSetLevels - 1 - level));
        const auto deepest = static_cast<std::size_t>(std::bit_width(kept | 1)) - 1;
        const bool opens = deepest != at;
        const std::size_t depth = depthsInSet_[deepest][static_cast<std::size_t>(opens)];
        depthsInSet_[at] = {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(depth + 1)};
        openSet_ = kept | (std::uint64_t{1} << level);
        return depth;
    }
    std::size_t PlaceInList(std::int32_t level) {
        if (inSet_)
            MoveSetToList();
        // Close the levels deeper than this line; the line belongs to an enclosing one. Open
        // levels rise from the outermost, so those are the last ones: up to two are counted
        // without a branch (in a typical file the level moves by a few from line to line, in
        // no predictable way), more one at a time.
        std::size_t open = openCount_;
        if (open >= 3 && level >= levels_[open - 3]) {
            open -= static_cast<std::size_t>(level < levels_[open - 1]) +
                    static_cast<std::size_t>(level < levels_[open - 2]);
        } else {
            while (open != 0 && level < levels_[open - 1])
                --open;
        }
        if (open == 0)
            return First();
        if (open == levels_.size())
            Grow();
        // The line is an item of the last open level when it has the same number; otherwise it
        // opens a deeper level under that level's last item (or, in the outermost level before
        // its first item, under the root). Both without a branch: the slot past the open levels
        // is written either way.
        const bool same = level == levels_[open - 1];
        levels_[open] = level;
        const std::size_t index = same ? open - 1 : open;
        openCount_ = index + 1;
        return Placed(index, same);
    }
    // The depth of a line placed in open level index, which it opened unless same.
    // Bitwise rather than logical operators: which level a line lands in follows no pattern a
    // processor could predict, so none of this may branch on it.
    std::size_t Placed(std::size_t index, bool same) noexcept {
        outermostHasItem_ = outermostHasItem_ | (index == 0);
        const bool opensSecond = (index == 1) & !same;
        secondUnderRoot_ = (opensSecond & !outermostHasItem_) | (!opensSecond & secondUnderRoot_);
        return DepthOf(index);
    }
    void MoveSetToList();

    // The root, or the end of the outline when every level has closed.
    std::size_t First();
    // Room for one more open level.
    void Grow();

    // The depth of the items of open level index. Each level's items lie one deeper than those
    // of the level it opened in, except that a level opened in the outermost one before that had
    // an item lies under the root too, as deep as the outermost level's items.
    [[nodiscard]] std::size_t DepthOf(std::size_t index) const noexcept {
        return index + static_cast<std::size_t>((index == 0) | !secondUnderRoot_);
    }

    bool rootTaken_ = false;
    // The open levels are in openSet_, bit n for level n; otherwise in levels_.
    bool inSet_ = false;
    std::uint64_t openSet_ = 0;
    // For each open level in openSet_, the depth of its items and the depth of the items of a
    // level opened under its last item: one deeper, but for level 2 before its first item, under
    // which a new level's items lie under the root, as deep as level 2's.
    std::array<std::array<std::uint8_t, 2>, kSetLevels> depthsInSet_{};
    bool ended_ = false;
    // The level numbers of the open levels, outermost (level 2, below the root) first, in the
    // first openCount_ slots: four bytes a level, so that a chain a million levels deep costs
    // 4 MB.
    std::vector<std::int32_t> levels_;
    std::size_t openCount_ = 0;
    bool outermostHasItem_ = false;
    bool secondUnderRoot_ = false; // the second open level was opened under the root
};

} // namespace qel
