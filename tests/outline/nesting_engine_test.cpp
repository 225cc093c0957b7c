#include "nesting_engine.h"

#include <gtest/gtest.h>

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
        NestingCase{
            "LevelBetweenOpenOnesJoinsTheEnclosingLevel", {1, 2, 4, 3, 4}, {0, 1, 2, 2, 3}}),
    [](const testing::TestParamInfo<NestingCase>& param) { return std::string(param.param.name); });

TEST(NestingEngineDepthTest, AChainAMillionLevelsDeepNestsEachUnderThePrevious) {
    qel::NestingEngine engine;
    ASSERT_EQ(engine.Place(1), std::size_t{0});
    for (std::int32_t level = 2; level <= 1'000'001; ++level)
        ASSERT_EQ(engine.Place(level), static_cast<std::size_t>(level - 1));
    // One line of level 2 closes every deeper level at once.
    EXPECT_EQ(engine.Place(2), std::size_t{1});
}

} // namespace
