// Where each key line of a settings file goes in its outline. The first key line is the root
// whatever its level number; level 2 starts below it; a key line of a greater level than the one
// open nests under the last item of that level (under the root when the outermost level has none
// yet); a smaller level closes open levels until one matches or encloses it; the first later key
// line whose level number is below 2 ends the outline.
//
// This is the one statement of that rule: the line-list build (BuildOutline) and the streaming
// outline of qeloutline both feed it key lines one at a time, in file order.
#pragma once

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
        if (ended_)
            return kEnds;
        // Close the levels deeper than this line; the line belongs to an enclosing one.
        while (!open_.empty() && level < open_.back())
            open_.pop_back();
        if (open_.empty())
            return First();
        if (level == open_.back()) {
            if (open_.size() == 1)
                outermostHasItem_ = true;
            return DepthOf(open_.size() - 1);
        }
        return Deeper(level);
    }

    // Whether a key line ended the outline.
    [[nodiscard]] bool Ended() const noexcept { return ended_; }

private:
    // The root, or the end of the outline when every level has closed.
    std::size_t First();
    // A deeper level opens; the line is its first item.
    std::size_t Deeper(std::int32_t level);

    // The depth of the items of open level index. Each level's items lie one deeper than those
    // of the level it opened in, except that a level opened in the outermost one before that had
    // an item lies under the root too, as deep as the outermost level's items.
    [[nodiscard]] std::size_t DepthOf(std::size_t index) const noexcept {
        return index == 0 ? 1 : (secondUnderRoot_ ? index : index + 1);
    }

    bool rootTaken_ = false;
    bool ended_ = false;
    // The level numbers of the open levels, outermost (level 2, below the root) first: four bytes
    // a level, so that a chain a million levels deep costs 4 MB.
    std::vector<std::int32_t> open_;
    bool outermostHasItem_ = false;
    bool secondUnderRoot_ = false; // the second open level was opened under the root
};

} // namespace qel
