/*
 * Tests the outline search helpers. CaptionSearch matches a caption that holds the search text
 * anywhere, with case ignored for the letter pairs of the single-byte code page, and FindAll
 * collects the matching nodes in outline order. NextMatch steps through such a found list from any
 * node, in either direction, and reports when it went round. RowPath and NodeAtRowPath name a node
 * by its rows from the top and find what sits at those rows in another outline, while LevelOf and
 * AncestorAtMost walk up from a node.
 */
#include "chain_text.h"
#include "outline_builder.h"
#include "outline_find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qel::CaptionSearch;
using qel::kNoNode;
using qel::SearchDirection;
using qel::TTreeNode;

struct MatchCase {
    const char* text;
    const char* caption;
    bool matches;
};

// The empty search text matches every caption, the empty one included. A partial match that fails
// must not hide a real one starting inside it, as with "aab" in "aaab".
TEST(CaptionSearchTest, MatchesContainedTextIgnoringCaseInTheCodePage) {
    const MatchCase cases[] = {
        {"", "anything", true},
        {"", "", true},
        {"baud", "Serial Baud rate", true},
        {"BAUD", "serial baud", true},
        {"baud", "Bau", false},
        {"aab", "aaab", true}, // a partial match just before the real one
        {"abcabd", "abcabcabd", true},
        {"x", "", false},
        {"rate", "rat", false},
        {"\xe9", "Caf\xc9", true}, // é finds É
        {"\xc9", "caf\xe9", true}, // É finds é
        {"\x9a",
         "\x8a"
         "koda",
         true},                 // š finds Š
        {"\xff", "\x9f", true}, // ÿ finds Ÿ
        {"\x9c",
         "\x8c"
         "uvre",
         true},                         // œ finds Œ
        {"\x80", "Price \x80 5", true}, // € is a character of its own
        {"\xd7", "\xf7", false},        // × and ÷ are no pair
        {"\xdf", "SS", false},          // ß has no upper case in the code page
        {"e", "\xe9", false},           // no accent folding
        {"1:", "Level 1: x", true},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(CaptionSearch(c.text).Matches(c.caption), c.matches)
            << '"' << c.text << "\" in \"" << c.caption << '"';
    }
}

TEST(CaptionSearchTest, FindAllListsMatchesInTheOrderShown) {
    qel::TStringList lines;
    lines.SetText("1:Root\n2:Alpha\n3:alpha beta\n4:Gamma\n2:Beta\n3:ALPHA\n");
    qel::TTreeNodes nodes;
    qel::BuildOutline(lines, nodes);
    // The level prefix before the colon is not part of a caption, and the matches come back in the
    // order the outline shows them.
    const std::vector<TTreeNode> found = CaptionSearch("alpha").FindAll(nodes);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(nodes.Caption(found[0]), "Alpha");
    EXPECT_EQ(nodes.Caption(found[1]), "alpha beta");
    EXPECT_EQ(nodes.Caption(found[2]), "ALPHA");
    EXPECT_TRUE(CaptionSearch("delta").FindAll(nodes).empty());
}

struct NextCase {
    const char* name;
    TTreeNode from;
    SearchDirection direction;
    bool includeFrom;
    TTreeNode node;
    bool wrapped;
};

TEST(NextMatchTest, GoesToTheNeighbouringMatchAndWrapsRound) {
    // The match list holds sorted node numbers. includeFrom lets the start node count when it is
    // itself a match. wrapped is set only when the step runs off one end and restarts at the
    // other, not when starting from kNoNode.
    const std::vector<TTreeNode> matches = {2, 5, 9};
    const auto forward = SearchDirection::Forward;
    const auto backward = SearchDirection::Backward;
    const NextCase cases[] = {
        {"forward from a match", 5, forward, false, 9, false},
        {"forward from a match, itself included", 5, forward, true, 5, false},
        {"forward between matches", 6, forward, false, 9, false},
        {"forward from the last wraps", 9, forward, false, 2, true},
        {"forward past the last wraps", 11, forward, true, 2, true},
        {"forward from nothing", kNoNode, forward, true, 2, false},
        {"backward from a match", 5, backward, false, 2, false},
        {"backward from a match, itself included", 5, backward, true, 5, false},
        {"backward between matches", 8, backward, false, 5, false},
        {"backward from the first wraps", 2, backward, false, 9, true},
        {"backward before the first wraps", 0, backward, true, 9, true},
        {"backward from nothing", kNoNode, backward, false, 9, false},
    };
    for (const NextCase& c : cases) {
        const qel::FoundItem found = qel::NextMatch(matches, c.from, c.direction, c.includeFrom);
        EXPECT_EQ(found.node, c.node) << c.name;
        EXPECT_EQ(found.wrapped, c.wrapped) << c.name;
    }
    const std::vector<TTreeNode> one = {4};
    // A lone match is found again from itself only by going round, so it counts as wrapped; an
    // empty list yields kNoNode.
    EXPECT_EQ(qel::NextMatch(one, 4, forward, false).node, 4u);
    EXPECT_TRUE(qel::NextMatch(one, 4, forward, false).wrapped);
    EXPECT_EQ(qel::NextMatch({}, 4, forward, true).node, kNoNode);
}

class OutlinePlacesTest : public testing::Test {
protected:
    // Clears the nodes before each rebuild so that one test can build several outlines in turn.
    void Build(const std::string& text) {
        lines_.SetText(text);
        nodes_.Clear();
        qel::BuildOutline(lines_, nodes_);
    }
    qel::TStringList lines_;
    qel::TTreeNodes nodes_;
};

TEST_F(OutlinePlacesTest, RowPathNamesTheSamePlaceInAnotherOutline) {
    Build("1:Root\n2:A\n3:A1\n2:B\n3:B1\n3:B2\n");
    const TTreeNode b2 = qel::CaptionSearch("B2").FindAll(nodes_).front();
    // B2 is reached by row 0 at the top (Root), then row 1 under Root (B), then row 1 under B.
    const std::vector<std::size_t> path = qel::RowPath(nodes_, b2);
    EXPECT_EQ(path, (std::vector<std::size_t>{0, 1, 1}));
    EXPECT_EQ(qel::NodeAtRowPath(nodes_, path), b2);

    // The path is followed by rows alone. It finds B2 when the change is in another branch, a
    // different item when the rows shift, and kNoNode once a row is past the end or the path is
    // empty.
    Build("1:Root\n2:A\n3:A1\n3:A2\n2:B\n3:B1\n3:B2\n"); // added in another branch
    EXPECT_EQ(nodes_.Caption(qel::NodeAtRowPath(nodes_, path)), "B2");
    Build("1:Root\n2:A\n3:A1\n2:B\n3:B0\n3:B1\n3:B2\n"); // the place now holds another item
    EXPECT_EQ(nodes_.Caption(qel::NodeAtRowPath(nodes_, path)), "B1");
    Build("1:Root\n2:A\n2:B\n3:B1\n"); // nothing there any more
    EXPECT_EQ(qel::NodeAtRowPath(nodes_, path), kNoNode);
    EXPECT_EQ(qel::NodeAtRowPath(nodes_, {}), kNoNode);
}

TEST_F(OutlinePlacesTest, AncestorAtMostStopsAtTheLevelGiven) {
    Build(qel::test::ChainText(50));
    const TTreeNode deepest = qel::CaptionSearch("Item 50").FindAll(nodes_).back();
    // Levels count from 0, so Item 50 of the 50-item chain is at level 49 and its ancestor at
    // level 10 is Item 11; a limit at or above the node's own level gives the node back.
    EXPECT_EQ(qel::LevelOf(nodes_, deepest), 49u);
    EXPECT_EQ(nodes_.Caption(qel::AncestorAtMost(nodes_, deepest, 10)), "Item 11");
    EXPECT_EQ(qel::AncestorAtMost(nodes_, deepest, 49), deepest);
    EXPECT_EQ(qel::AncestorAtMost(nodes_, deepest, 4000), deepest);
}

} // namespace
