/*
 * Tests TTreeNodes, which numbers items in the order they are added while keeping each parent's
 * children in their own order, with captions that are views into one shared Content. Parent, Row
 * and Child look items up in both directions and must stay right when items are added after a
 * lookup or under an earlier sibling. OutlineText prints the tree in pre-order to show the order
 * that is kept. ForEachItem visits items by number from a given one. Clear drops the items and the
 * content, and Add and AddChild refuse captions from outside the content and parents that do not
 * exist.
 */
#include "outline_text.h"
#include "tree_nodes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(TreeNodesTest, ChildrenKeepTheirOrderWhateverOrderTheyWereAddedIn) {
    // Captions must lie inside the shared content, so the content is shared before any item is
    // added.
    const auto content = qel::Content::FromBytes("rootABCDxy");
    const std::string_view text = content->Bytes();
    qel::TTreeNodes nodes;
    nodes.ShareContent(content);
    // Numbers follow the adding order: root 0, A 1, B 2, C 3, D 4, x 5, y 6. The printed tree
    // still shows C and D under A before B.
    const qel::TTreeNode root = nodes.Add(text.substr(0, 4));
    const qel::TTreeNode a = nodes.AddChild(root, text.substr(4, 1));
    const qel::TTreeNode b = nodes.AddChild(root, text.substr(5, 1));
    const qel::TTreeNode c = nodes.AddChild(a, text.substr(6, 1));
    // An item added under an earlier sibling after later ones exist: not in pre-order.
    const qel::TTreeNode d = nodes.AddChild(a, text.substr(7, 1));
    const qel::TTreeNode x = nodes.AddChild(b, text.substr(8, 1));
    const qel::TTreeNode second = nodes.Add(text.substr(9, 1));

    EXPECT_EQ(nodes.Count(), 7u);
    EXPECT_EQ(qel::test::OutlineText(nodes), "root\n  A\n    C\n    D\n  B\n    x\ny\n");
    // Every item is found again through its parent and row; top-level items have kNoNode as
    // parent, so root and y are rows 0 and 1 there.
    for (const qel::TTreeNode node : {a, b, c, d, x, second}) {
        const qel::TTreeNode parent = nodes.Parent(node);
        EXPECT_EQ(nodes.Child(parent, nodes.Row(node)), node);
    }
    EXPECT_EQ(nodes.Parent(root), qel::kNoNode);
    EXPECT_EQ(nodes.ChildCount(qel::kNoNode), 2u);
    EXPECT_EQ(nodes.Row(second), 1u);

    // Adding after a lookup is seen by the next lookup.
    const qel::TTreeNode e = nodes.AddChild(b, text.substr(0, 1));
    EXPECT_EQ(nodes.Child(b, 1), e);
    EXPECT_EQ(nodes.Child(root, 1), b);
}

TEST(TreeNodesTest, ClearEmptiesAndLetsGoOfTheContent) {
    auto content = qel::Content::FromBytes("abc");
    // The weak pointer sees the content freed once Clear drops the nodes' reference, the only one
    // left after the move.
    const std::weak_ptr<const qel::Content> watch = content;
    qel::TTreeNodes nodes;
    nodes.ShareContent(std::move(content));
    nodes.Add(watch.lock()->Bytes());
    nodes.Clear();
    EXPECT_EQ(nodes.Count(), 0u);
    EXPECT_EQ(nodes.ChildCount(qel::kNoNode), 0u);
    EXPECT_TRUE(watch.expired());
}

TEST(TreeNodesTest, RejectsCaptionsOutsideTheContentAndUnknownParents) {
    const auto content = qel::Content::FromBytes("abc");
    qel::TTreeNodes nodes;
    nodes.ShareContent(content);
    const std::string elsewhere = "abc";
    // The bytes are equal but lie in another string, so they are refused: a caption is checked by
    // where it lies, not by what it holds. Parent 0 does not exist yet.
    EXPECT_THROW(nodes.Add(elsewhere), std::logic_error);
    EXPECT_THROW(nodes.AddChild(0, content->Bytes()), std::logic_error);
    EXPECT_EQ(nodes.Count(), 0u);
}

TEST(TreeNodesTest, ManyChildrenAcrossBlocksStayInOrder) {
    std::string bytes(200000, 'x');
    const auto content = qel::Content::FromBytes(bytes);
    qel::TTreeNodes nodes;
    nodes.ShareContent(content);
    const qel::TTreeNode root = nodes.Add(content->Bytes().substr(0, 0));
    for (std::size_t i = 1; i < 200000; ++i)
        nodes.AddChild(root, content->Bytes().substr(i, 1));
    ASSERT_EQ(nodes.ChildCount(root), 199999u);
    for (std::size_t row = 0; row < nodes.ChildCount(root); row += 9973) {
        const qel::TTreeNode child = nodes.Child(root, row);
        // Item numbers are row + 1 because the root took 0. Each caption points into the content
        // at that offset, so the captions are not copies.
        EXPECT_EQ(child, row + 1);
        EXPECT_EQ(nodes.Caption(child).data(), content->Bytes().data() + row + 1);
    }
}

TEST(TreeNodesTest, ForEachItemVisitsFromFirstInItemOrderAndIndexesTheChildrenOnTheWay) {
    struct Case {
        const char* what;
        qel::TTreeNode first;
        bool lookedUpBefore; // a Child() call before the pass, so that the slots are indexed
    };
    const Case cases[] = {
        {"every item, nothing indexed yet", 0, false},
        {"from an item on, nothing indexed yet", 3, false},
        {"every item, already indexed", 0, true},
        {"from an item on, already indexed", 3, true},
        {"from past the last item", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto content = qel::Content::FromBytes("rootABCDxyz");
        const std::string_view text = content->Bytes();
        qel::TTreeNodes nodes;
        nodes.ShareContent(content);
        // Not in pre-order: items come after later siblings of their parents.
        const qel::TTreeNode root = nodes.Add(text.substr(0, 4));
        const qel::TTreeNode a = nodes.AddChild(root, text.substr(4, 1));
        const qel::TTreeNode b = nodes.AddChild(root, text.substr(5, 1));
        nodes.AddChild(a, text.substr(6, 1));
        nodes.AddChild(b, text.substr(7, 1));
        nodes.AddChild(a, text.substr(8, 1));
        nodes.Add(text.substr(9, 1));
        if (c.lookedUpBefore) {
            EXPECT_EQ(nodes.Child(root, 1), b);
        }

        std::vector<qel::TTreeNode> visited;
        nodes.ForEachItem(c.first, [&](qel::TTreeNode node) { visited.push_back(node); });
        std::vector<qel::TTreeNode> expected;
        // The visit goes by number from first to the last item, whether or not a lookup has
        // indexed the children yet; from 7, past the last item, nothing is visited.
        for (qel::TTreeNode node = c.first; node < nodes.Count(); ++node)
            expected.push_back(node);
        EXPECT_EQ(visited, expected);
        EXPECT_EQ(qel::test::OutlineText(nodes), "root\n  A\n    C\n    x\n  B\n    D\ny\n");
        for (qel::TTreeNode node = 0; node < nodes.Count(); ++node)
            EXPECT_EQ(nodes.Child(nodes.Parent(node), nodes.Row(node)), node);

        // An item added after the pass is visited and found by the next one.
        const qel::TTreeNode z = nodes.AddChild(b, text.substr(10, 1));
        visited.clear();
        nodes.ForEachItem(0, [&](qel::TTreeNode node) { visited.push_back(node); });
        EXPECT_EQ(visited.size(), nodes.Count());
        EXPECT_EQ(nodes.Child(b, 1), z);
    }
}

} // namespace
