// A comparison as an outline store: the merged outline's items with their captions, parents and
// numbers, and the marks read by the same numbers.
#include "comparison_outline.h"
#include "outline_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using qel::DiffState;
using qel::kNoNode;
using qel::TComparisonOutline;
using qel::TTreeNode;

std::shared_ptr<const qel::TTreeNodes> OutlineOf(const std::string& settings) {
    qel::TStringList lines;
    lines.SetText(settings);
    auto nodes = std::make_shared<qel::TTreeNodes>();
    qel::BuildOutline(lines, *nodes);
    return nodes;
}

// Each item of the store in item order: its parent's number (- for none), its caption, its mark
// (= same, - removed, + added, ~ changed, then * when it holds changes: a removed or added item
// with children holds them too), and what a changed one was changed from.
std::string Render(const TComparisonOutline& comparison) {
    const qel::TTreeNodes& nodes = *comparison.Nodes();
    std::string text;
    for (TTreeNode node = 0; node < nodes.Count(); ++node) {
        const TTreeNode parent = nodes.Parent(node);
        text += parent == kNoNode ? std::string("-") : std::to_string(parent);
        text += ' ';
        text += nodes.Caption(node);
        text += ' ';
        constexpr char kMarks[] = {'=', '-', '+', '~'};
        text += kMarks[static_cast<int>(comparison.State(node))];
        if (comparison.HoldsChanges(node))
            text += '*';
        if (!comparison.ChangedFrom(node).empty())
            text += " from " + std::string(comparison.ChangedFrom(node));
        text += '\n';
    }
    return text;
}

struct Case {
    const char* name;
    std::string oldText;
    std::string newText;
    std::string merged;
};

// A case by its name in GoogleTest's messages, which would otherwise print the bytes of the
// strings, their unused room included.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ComparisonOutlineTest : public testing::TestWithParam<Case> {};

TEST_P(ComparisonOutlineTest, MergedOutlineAsAStore) {
    const Case& c = GetParam();
    const TComparisonOutline comparison(OutlineOf(c.oldText), OutlineOf(c.newText));
    EXPECT_EQ(Render(comparison), c.merged);
    EXPECT_EQ(comparison.Nodes()->Count(), comparison.Diff().Count());
    // The store's numbers are the comparison's, so its rows and child counts agree too.
    for (TTreeNode node = 0; node < comparison.Nodes()->Count(); ++node) {
        EXPECT_EQ(comparison.Nodes()->Row(node), comparison.Diff().At(node).row);
        EXPECT_EQ(comparison.Nodes()->ChildCount(node), comparison.Diff().At(node).childCount);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComparisonOutlineTest,
    testing::Values(Case{"equal", "1:Root\n2:A\n", "1:Root\n2:A\n", "- Root =\n0 A =\n"},
                    Case{"changed_leaf", "1:Root\n2:A\n2:B\n", "1:Root\n2:A\n2:C\n",
                         "- Root =*\n0 A =\n0 B -\n0 C +\n"},
                    Case{"renamed_section", "1:R\n2:Sec\n3:x\n3:y\n", "1:R\n2:Section\n3:x\n3:z\n",
                         "- R =*\n0 Section ~* from Sec\n1 x =\n1 y -\n1 z +\n"},
                    Case{"removed_subtree_and_added_item", "1:R\n2:A\n3:a1\n2:B\n",
                         "1:R\n2:B\n2:C\n", "- R =*\n0 A -*\n1 a1 -\n0 B =\n0 C +\n"},
                    Case{"different_roots", "1:Old\n", "1:New\n", "- New ~ from Old\n"},
                    Case{"empty_old", "", "1:Root\n2:A\n", "- Root +*\n0 A +\n"},
                    Case{"both_empty", "", "", ""}),
    [](const testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

TEST(ComparisonOutline, OutlivesTheOutlinesItWasGiven) {
    std::shared_ptr<const qel::TTreeNodes> merged;
    std::unique_ptr<TComparisonOutline> comparison;
    {
        comparison = std::make_unique<TComparisonOutline>(
            OutlineOf("1:Root\n2:Old caption\n3:c\n"), OutlineOf("1:Root\n2:New caption\n3:c\n"));
    }
    merged = comparison->Nodes();
    EXPECT_EQ(comparison->ChangedFrom(1), "Old caption");
    comparison.reset();
    // The store holds its captions in content of its own.
    EXPECT_EQ(merged->Caption(1), "New caption");
    EXPECT_EQ(merged->Caption(2), "c");
}

} // namespace
