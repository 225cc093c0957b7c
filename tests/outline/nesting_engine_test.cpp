#include "nesting_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Key lines by level number, and where each goes: its depth, or -1 when it ends the outline.
struct NestingCase {
    const char* name;
    std::vector<std::int32_t> levels;
    std::vector<int> depths;
};

void PrintTo(const NestingCase& c, std::ostream* os) {
    *os << c.name;
}

class NestingEngineTest : public testing::TestWithParam<NestingCase> {};

TEST_P(NestingEngineTest, PlacesEachKeyLine) {
    const NestingCase& c = GetParam();
    qel::NestingEngine engine;
    std::vector<int> depths;
    for (const std::int32_t level : c.levels) {
        const std::size_t depth = engine.Place(level);
        depths.push_back(depth == qel::NestingEngine::kEnds ? -1 : static_cast<int>(depth));
    }
    EXPECT_EQ(depths, c.depths);
    EXPECT_EQ(engine.Ended(), !depths.empty() && depths.back() == -1);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, NestingEngineTest,
    testing::Values(
        NestingCase{"RootWhateverItsLevel", {-7, 2, 3}, {0, 1, 2}},
        NestingCase{"RootOfLevelZeroThenLevelOne", {0, 1}, {0, -1}},
        NestingCase{"LevelTwoUnderTheRoot", {1, 2, 2, 2}, {0, 1, 1, 1}},
        NestingCase{
            "DeeperUnderTheLastItemOfASmallerLevel", {1, 2, 3, 4, 3, 2}, {0, 1, 2, 3, 2, 1}},
        NestingCase{
            "DeeperBeforeAnyLevelTwoGoesUnderTheRoot", {1, 5, 7, 5, 2, 3}, {0, 1, 2, 1, 1, 2}},
        NestingCase{"ASmallerLevelClosesDeeperOnesAndNestsUnderItsOwnParent",
                    {1, 2, 5, 3, 4, 2},
                    {0, 1, 2, 2, 3, 1}},
        NestingCase{"GapsInLevelNumbersNestOneDeeper", {1, 2, 9, 30, 10}, {0, 1, 2, 3, 3}},
        NestingCase{"BelowTwoEndsTheOutlineForGood", {1, 2, 3, 1, 2, 3}, {0, 1, 2, -1, -1, -1}},
        NestingCase{"NegativeLevelEnds", {1, 2, -2, 2}, {0, 1, -1, -1}},
        NestingCase{"LevelBetweenOpenOnesJoinsTheEnclosingLevel", {1, 2, 4, 3, 4}, {0, 1, 2, 2, 3}},
        // Level numbers up to 63 and from 64 on are kept in different ways; the rule is the same.
        NestingCase{"LevelsAcrossSixtyFour",
                    {1, 2, 63, 64, 63, 65, 2, 63, 64},
                    {0, 1, 2, 3, 2, 3, 1, 2, 3}},
        NestingCase{"HighLevelsBeforeAnyLevelTwo", {1, 63, 64, 2, 63}, {0, 1, 2, 1, 2}},
        NestingCase{"EndAfterHighLevels", {1, 2, 70, 1, 2}, {0, 1, 2, -1, -1}},
        NestingCase{"RootOfAHighLevel", {100, 2, 100}, {0, 1, 2}}),
    [](const testing::TestParamInfo<NestingCase>& param) { return std::string(param.param.name); });

// The rule told plainly: open levels on a stack, each with the depth of its items and whether it
// has one yet. The engine must place every line as this does.
class PlainNesting {
public:
    int Place(std::int32_t level) {
        if (ended_)
            return -1;
        if (open_.empty()) {
            open_.push_back({2, 1, false});
            return 0;
        }
        if (level < 2) {
            ended_ = true;
            return -1;
        }
        while (open_.back().level > level)
            open_.pop_back();
        Level& last = open_.back();
        if (last.level == level) {
            last.hasItem = true;
            return last.depth;
        }
        // Only the outermost level can be without an item: the others were opened by one.
        const int depth = last.hasItem ? last.depth + 1 : last.depth;
        open_.push_back({level, depth, true});
        return depth;
    }

private:
    struct Level {
        std::int32_t level;
        int depth;
        bool hasItem;
    };
    std::vector<Level> open_;
    bool ended_ = false;
};

TEST(NestingEngineModelTest, PlacesRandomLevelsAsThePlainRuleDoes) {
    // Walks that stay among small levels, climb past 64 and come back, and now and then jump
    // anywhere (a rare end of the outline included).
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        std::uint64_t state = seed * 0x9E3779B97F4A7C15u;
        const auto next = [&state](std::uint32_t bound) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return static_cast<std::int32_t>((state >> 11) % bound);
        };
        qel::NestingEngine engine;
        PlainNesting plain;
        std::int32_t level = 1 + next(3);
        for (int line = 0; line < 20'000; ++line) {
            const std::size_t placed = engine.Place(level);
            const int expected = plain.Place(level);
            ASSERT_EQ(placed == qel::NestingEngine::kEnds ? -1 : static_cast<int>(placed), expected)
                << "seed " << seed << ", line " << line << ", level " << level;
            const std::int32_t jump = next(30'000);
            if (jump == 0)
                level = next(2); // ends the outline
            else if (jump < 600)
                level = 2 + next(80); // anywhere, across 64
            else
                level = std::max(2, level + next(5) - 2 - (level > 66 ? 1 : 0));
        }
    }
}

TEST(NestingEngineDepthTest, AChainAMillionLevelsDeepNestsEachUnderThePrevious) {
    qel::NestingEngine engine;
    ASSERT_EQ(engine.Place(1), std::size_t{0});
    for (std::int32_t level = 2; level <= 1'000'001; ++level)
        ASSERT_EQ(engine.Place(level), static_cast<std::size_t>(level - 1));
    // One line of level 2 closes every deeper level at once.
    EXPECT_EQ(engine.Place(2), std::size_t{1});
}

} // namespace
