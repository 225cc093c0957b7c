#include "nesting_engine.h"

#include "errors.h"

namespace qel {

std::optional<std::size_t> NestingEngine::Place(std::int32_t level) {
    if (ended_)
        return std::nullopt;
    if (!rootTaken_) {
        TranslateAllocationFailure([&] { open_.push_back({2, false, 1}); });
        rootTaken_ = true;
        return 0;
    }
    // Close the levels deeper than this line; the line belongs to an enclosing one.
    while (!open_.empty() && level < open_.back().level)
        open_.pop_back();
    if (open_.empty()) {
        ended_ = true;
        return std::nullopt;
    }
    OpenLevel& current = open_.back();
    if (level == current.level) {
        current.hasItem = true;
        return current.depth;
    }
    // A deeper level opens under the last item of this one, or, in the outermost level before
    // its first item, under the root; the line is its first item.
    const std::size_t depth = current.hasItem ? current.depth + 1 : current.depth;
    TranslateAllocationFailure([&] { open_.push_back({level, true, depth}); });
    return depth;
}

} // namespace qel
