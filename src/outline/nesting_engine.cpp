#include "nesting_engine.h"

#include "errors.h"

#include <algorithm>
#include <bit>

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
    inSet_ = true;
    openSet_ = std::uint64_t{1} << 2;
    depthsInSet_[2] = {1, 1};
    return 0;
}

void NestingEngine::MoveSetToList() {
    openCount_ = 0;
    std::size_t secondDepth = 0;
    for (std::uint64_t rest = openSet_; rest != 0; rest &= rest - 1) {
        if (openCount_ == levels_.size())
            Grow();
        const int level = std::countr_zero(rest);
        if (openCount_ == 1)
            secondDepth = depthsInSet_[static_cast<std::size_t>(level)][0];
        levels_[openCount_++] = level;
    }
    // Level 2 has an item once a level opened under it lies deeper; the second level's items
    // lie as deep as level 2's when it opened under the root.
    outermostHasItem_ = depthsInSet_[2][1] == 2;
    secondUnderRoot_ = secondDepth == 1;
    inSet_ = false;
}

void NestingEngine::Grow() {
    TranslateAllocationFailure(
        [&] { levels_.resize(std::max<std::size_t>(16, 2 * levels_.size())); });
}

} // namespace qel
