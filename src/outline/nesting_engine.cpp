#include "nesting_engine.h"

#include "errors.h"

namespace qel {

std::size_t NestingEngine::First() {
    if (rootTaken_) {
        ended_ = true;
        return kEnds;
    }
    // The root is taken whatever its level number; level 2 opens below it.
    TranslateAllocationFailure([&] { open_.push_back(2); });
    rootTaken_ = true;
    return 0;
}

std::size_t NestingEngine::Deeper(std::int32_t level) {
    // A deeper level opens under the last item of the current one, or, in the outermost level
    // before its first item, under the root.
    const std::size_t index = open_.size();
    TranslateAllocationFailure([&] { open_.push_back(level); });
    if (index == 1)
        secondUnderRoot_ = !outermostHasItem_;
    return DepthOf(index);
}

} // namespace qel
