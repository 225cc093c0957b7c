#include "nesting_engine.h"

#include "errors.h"

namespace qel {

std::size_t NestingEngine::First(std::int32_t level) {
    static_cast<void>(level); // the root is taken whatever its level number
    if (rootTaken_) {
        ended_ = true;
        return kEnds;
    }
    TranslateAllocationFailure([&] { open_.push_back({2, false, 1}); });
    rootTaken_ = true;
    return 0;
}

std::size_t NestingEngine::Deeper(std::int32_t level) {
    // A deeper level opens under the last item of the current one, or, in the outermost level
    // before its first item, under the root; the line is its first item.
    const OpenLevel& current = open_.back();
    const std::size_t depth = current.hasItem ? current.depth + 1 : current.depth;
    TranslateAllocationFailure([&] { open_.push_back({level, true, depth}); });
    return depth;
}

} // namespace qel
