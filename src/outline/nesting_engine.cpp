#include "nesting_engine.h"

#include "errors.h"

#include <algorithm>

namespace qel {

std::size_t NestingEngine::First() {
    if (rootTaken_) {
        ended_ = true;
        return kEnds;
    }
    // The root is taken whatever its level number; level 2 opens below it.
    if (levels_.empty())
        Grow();
    levels_[0] = 2;
    openCount_ = 1;
    rootTaken_ = true;
    return 0;
}

void NestingEngine::Grow() {
    TranslateAllocationFailure(
        [&] { levels_.resize(std::max<std::size_t>(16, 2 * levels_.size())); });
}

} // namespace qel
