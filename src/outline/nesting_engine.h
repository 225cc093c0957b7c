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
        outermostHasItem_ = outermostHasItem_ || index == 0;
        secondUnderRoot_ = index == 1 && !same ? !outermostHasItem_ : secondUnderRoot_;
        return DepthOf(index);
    }

    // Whether a key line ended the outline.
    [[nodiscard]] bool Ended() const noexcept { return ended_; }

private:
    // The root, or the end of the outline when every level has closed.
    std::size_t First();
    // Room for one more open level.
    void Grow();

    // The depth of the items of open level index. Each level's items lie one deeper than those
    // of the level it opened in, except that a level opened in the outermost one before that had
    // an item lies under the root too, as deep as the outermost level's items.
    [[nodiscard]] std::size_t DepthOf(std::size_t index) const noexcept {
        return index == 0 ? 1 : (secondUnderRoot_ ? index : index + 1);
    }

    bool rootTaken_ = false;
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
