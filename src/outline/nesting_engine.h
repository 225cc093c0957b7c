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
        while (!open_.empty() && level < open_.back().level)
            open_.pop_back();
        if (open_.empty())
            return First(level);
        OpenLevel& current = open_.back();
        if (level == current.level) {
            current.hasItem = true;
            return current.depth;
        }
        return Deeper(level);
    }

    // Whether a key line ended the outline.
    [[nodiscard]] bool Ended() const noexcept { return ended_; }

private:
    // The root, or the end of the outline when every level has closed.
    std::size_t First(std::int32_t level);
    // A deeper level opens.
    std::size_t Deeper(std::int32_t level);

    // One open level: its level number, the depth of its items, and whether it has one yet (only
    // the outermost level can lack one, as every deeper level opens with its first item).
    struct OpenLevel {
        std::int32_t level;
        bool hasItem;
        std::size_t depth;
    };

    bool rootTaken_ = false;
    bool ended_ = false;
    std::vector<OpenLevel> open_;
};

} // namespace qel
