/*
 * Checks TOutlineDiff, which lays an old and a new outline side by side as one pre-order list of
 * items, each marked same, removed, added or changed. Every test turns settings text into an
 * outline through OutlineOf and builds the diff from the two outlines. It then checks the diff in
 * one of three ways: by the merged text from Render, by the counts, difference starts and
 * NextDifference steps, or by ExpectConsistent, which checks the records against each other and
 * each side against its own outline. The cases cover pairings worked out by hand, renamed sections
 * judged by how many children they keep, chains 120,000 levels deep, the limit on how far a rename
 * is looked for, and long unrelated or reordered lists.
 */
#include "chain_text.h"
#include "outline_builder.h"
#include "outline_diff.h"
#include "outline_diff_views.h"
#include "outline_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace {

using qel::DiffState;
using qel::kNoDiffItem;
using qel::TDiffItem;
using qel::TOutlineDiff;
using qel::test::SettingsFromPicture;

// Splits the settings text into lines and builds the outline of those lines into a fresh node set.
qel::TTreeNodes OutlineOf(const std::string& settings) {
    qel::TStringList lines;
    lines.SetText(settings);
    qel::TTreeNodes nodes;
    qel::BuildOutline(lines, nodes);
    return nodes;
}

// The merged outline one item a line: its mark (' ' same, '-' removed, '+' added, '~' changed),
// two blanks per depth, the caption, and for a changed item " <- " and the old caption.
std::string Render(const TOutlineDiff& diff) {
    std::string text;
    for (std::size_t i = 0; i < diff.Count(); ++i) {
        const auto index = static_cast<TDiffItem>(i);
        const TOutlineDiff::Item& item = diff.At(index);
        // The table is indexed by the state's integer value, so it holds only while Same, Removed,
        // Added and Changed are 0 to 3 in that order.
        constexpr char kMarks[] = {' ', '-', '+', '~'};
        text += kMarks[static_cast<int>(item.state)];
        // For example, a changed item at depth 1 renders as the mark, two blanks and the caption,
        // as in "~  Weighing <- Scale".
        text.append(2 * item.depth, ' ');
        // For a changed item this is the new caption; the old one follows the arrow.
        text += diff.Caption(index);
        if (item.state == DiffState::Changed)
            text.append(" <- ").append(diff.OldCaption(index));
        text += '\n';
    }
    return text;
}

// The records agree with each other: parents, rows, depths, child lookups, subtree ends and the
// change marks; and each side of the merged outline is that side's outline.
void ExpectConsistent(const TOutlineDiff& diff, const qel::TTreeNodes& oldOutline,
                      const qel::TTreeNodes& newOutline) {
    std::size_t topLevel = 0;
    for (std::size_t i = 0; i < diff.Count(); ++i) {
        const auto index = static_cast<TDiffItem>(i);
        const TOutlineDiff::Item& item = diff.At(index);
        // Looking an item up by its parent and row must give the same item back; top-level items
        // have kNoDiffItem as parent.
        ASSERT_EQ(diff.Child(item.parent, item.row), index) << i;
        if (item.parent == kNoDiffItem) {
            ++topLevel;
            ASSERT_EQ(item.depth, 0u);
        } else {
            // Parents come before their children, so the list is in pre-order and the depth rises
            // by exactly one per level.
            ASSERT_LT(item.parent, index);
            ASSERT_EQ(item.depth, diff.At(item.parent).depth + 1);
            // end is one past the item's last descendant, as the scan below uses it, so a subtree
            // never ends after its parent's.
            ASSERT_LE(item.end, diff.At(item.parent).end);
        }
        // holdsChanges covers only the items strictly below; a changed item whose children are all
        // the same has it false.
        bool below = false;
        for (std::size_t k = i + 1; k < item.end; ++k)
            below = below || diff.At(static_cast<TDiffItem>(k)).state != DiffState::Same;
        ASSERT_EQ(item.holdsChanges, below) << i;
        // An item has an old node unless it was added and a new node unless it was removed; same
        // and changed items have both.
        ASSERT_EQ(item.oldNode == qel::kNoNode, item.state == DiffState::Added);
        ASSERT_EQ(item.newNode == qel::kNoNode, item.state == DiffState::Removed);
    }
    ASSERT_EQ(diff.ChildCount(kNoDiffItem), topLevel);
    // Each side read back from the merged list must equal that side's own outline, entry for
    // entry.
    EXPECT_EQ(qel::test::DiffSide(diff, false), qel::test::OutlineEntries(oldOutline));
    EXPECT_EQ(qel::test::DiffSide(diff, true), qel::test::OutlineEntries(newOutline));
}

// One hand-worked case: the two outline pictures and the expected Render output of their diff.
struct DiffCase {
    const char* name;
    const char* oldPicture; // nullptr: a file without a key line
    const char* newPicture;
    const char* merged;
};

// The cases pin down these rules. A leaf is never renamed. A section counts as renamed only when
// at least half of its children, taken as a multiset, reappear under the new caption. Roots always
// pair. Siblings are aligned in order, so a moved or reordered item shows as removed in one place
// and added in another.
TEST(OutlineDiffTest, PairsAndMarksItemsAsWorkedOutByHand) {
    // In the multiset case a, b and c all reappear, so S pairs with T as a rename. Inside it the
    // children are still aligned in order: only c lines up, and a and b are removed and added.
    const DiffCase cases[] = {
        {"equal files", "Root\n  A\n    x\n  B\n", "Root\n  A\n    x\n  B\n",
         " Root\n   A\n     x\n   B\n"},
        {"changed leaf: removed, then added", "Root\n  A\n  B\n", "Root\n  A\n  C\n",
         " Root\n   A\n-  B\n+  C\n"},
        {"renamed section, its children kept", "Root\n  Scale\n    Capacity\n    Units\n  Serial\n",
         "Root\n  Weighing\n    Capacity\n    Units\n  Serial\n",
         " Root\n~  Weighing <- Scale\n     Capacity\n     Units\n   Serial\n"},
        {"renamed section, half of its children kept", "Root\n  Scale\n    Capacity\n    Units\n",
         "Root\n  Weighing\n    Capacity\n    Mode\n",
         " Root\n~  Weighing <- Scale\n     Capacity\n-    Units\n+    Mode\n"},
        {"less than half kept: removed and added whole",
         "Root\n  Scale\n    Capacity\n    Units\n    Zero\n",
         "Root\n  Weighing\n    Capacity\n    Mode\n    Span\n",
         " Root\n-  Scale\n-    Capacity\n-    Units\n-    Zero\n"
         "+  Weighing\n+    Capacity\n+    Mode\n+    Span\n"},
        {"children matched as a multiset, in any order", "Root\n  S\n    a\n    b\n    c\n",
         "Root\n  T\n    c\n    b\n    a\n",
         " Root\n~  T <- S\n-    a\n-    b\n     c\n+    b\n+    a\n"},
        {"two renamed sections in one run pair in order", "Root\n  P\n    a\n  Q\n    a\n",
         "Root\n  R\n    a\n  U\n    a\n", " Root\n~  R <- P\n     a\n~  U <- Q\n     a\n"},
        {"a leaf is never renamed, even with a renamed section beside it",
         "Root\n  Name\n  S\n    a\n", "Root\n  Label\n  T\n    a\n",
         " Root\n-  Name\n+  Label\n~  T <- S\n     a\n"},
        {"moved item: removed where it was, added where it went", "Root\n  A\n    x\n  B\n  C\n",
         "Root\n  B\n  C\n  A\n    x\n", " Root\n-  A\n-    x\n   B\n   C\n+  A\n+    x\n"},
        {"reordered siblings", "Root\n  X\n  Y\n", "Root\n  Y\n  X\n", " Root\n-  X\n   Y\n+  X\n"},
        {"an added level above two items", "Root\n  A\n  B\n", "Root\n  Group\n    A\n    B\n",
         " Root\n-  A\n-  B\n+  Group\n+    A\n+    B\n"},
        {"an added level below a leaf", "Root\n  A\n  B\n", "Root\n  A\n    x\n  B\n",
         " Root\n   A\n+    x\n   B\n"},
        {"different roots always pair", "Device 1\n  A\n", "Device 2\n  A\n",
         "~Device 2 <- Device 1\n   A\n"},
        {"different roots without children", "Old\n", "New\n", "~New <- Old\n"},
        {"the same captions under a changed parent", "Root\n  S\n    a\n", "Root2\n  S\n    b\n",
         "~Root2 <- Root\n   S\n-    a\n+    b\n"},
        {"old file without an outline", nullptr, "Root\n  A\n", "+Root\n+  A\n"},
        {"new file without an outline", "Root\n  A\n", nullptr, "-Root\n-  A\n"},
        {"two files without an outline", nullptr, nullptr, ""},
        {"a caption differing in one byte's case", "Root\n  baud\n", "Root\n  Baud\n",
         " Root\n-  baud\n+  Baud\n"},
        {"repeated captions keep their places", "Root\n  a\n  a\n  b\n", "Root\n  a\n  b\n  a\n",
         " Root\n   a\n-  a\n   b\n+  a\n"},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a picture, the old side gets text with no key line and the new side gets empty
        // text; both give an empty outline, as the "without an outline" cases expect.
        const qel::TTreeNodes oldOutline = OutlineOf(
            c.oldPicture != nullptr ? SettingsFromPicture(c.oldPicture) : "Comment: none\n");
        const qel::TTreeNodes newOutline =
            OutlineOf(c.newPicture != nullptr ? SettingsFromPicture(c.newPicture) : "");
        const TOutlineDiff diff(oldOutline, newOutline);
        EXPECT_EQ(Render(diff), c.merged);
        ExpectConsistent(diff, oldOutline, newOutline);
    }
}

TEST(OutlineDiffTest, CountsItemsAndFindsWhereDifferencesStart) {
    // The merged list here is 0 Root, 1 A, 2 x, 3 removed y, 4 B, 5 E renamed from C, 6 c, 7 D and
    // 8 added F, so the differences start at 3, 5 and 8.
    const qel::TTreeNodes oldOutline =
        OutlineOf(SettingsFromPicture("Root\n  A\n    x\n    y\n  B\n  C\n    c\n  D\n"));
    const qel::TTreeNodes newOutline =
        OutlineOf(SettingsFromPicture("Root\n  A\n    x\n  B\n  E\n    c\n  D\n  F\n"));
    const TOutlineDiff diff(oldOutline, newOutline);
    ASSERT_EQ(Render(diff), " Root\n   A\n     x\n-    y\n   B\n~  E <- C\n     c\n   D\n+  F\n");
    EXPECT_FALSE(diff.Equal());
    EXPECT_EQ(diff.RemovedCount(), 1u);
    EXPECT_EQ(diff.AddedCount(), 1u);
    EXPECT_EQ(diff.ChangedCount(), 1u);
    const std::vector<TDiffItem> starts(diff.Differences().begin(), diff.Differences().end());
    EXPECT_EQ(starts, (std::vector<TDiffItem>{3, 5, 8}));
    // Root and A have the removed y below them; B has no differing item below it.
    EXPECT_TRUE(diff.At(0).holdsChanges);
    EXPECT_TRUE(diff.At(1).holdsChanges);
    EXPECT_FALSE(diff.At(4).holdsChanges);
    EXPECT_FALSE(diff.At(5).holdsChanges); // changed itself, nothing below it

    // NextDifference steps strictly past the given item and does not wrap. From kNoDiffItem it
    // gives the first difference going forward and the last going back. Past either end it gives
    // kNoDiffItem, as from 8 forward or from 3 back.
    EXPECT_EQ(diff.NextDifference(kNoDiffItem, true), 3u);
    EXPECT_EQ(diff.NextDifference(kNoDiffItem, false), 8u);
    EXPECT_EQ(diff.NextDifference(0, true), 3u);
    EXPECT_EQ(diff.NextDifference(3, true), 5u);
    EXPECT_EQ(diff.NextDifference(4, true), 5u);
    EXPECT_EQ(diff.NextDifference(8, true), kNoDiffItem);
    EXPECT_EQ(diff.NextDifference(8, false), 5u);
    EXPECT_EQ(diff.NextDifference(6, false), 5u);
    EXPECT_EQ(diff.NextDifference(3, false), kNoDiffItem);
}

TEST(OutlineDiffTest, ARemovedSubtreeIsOneDifferenceOfManyItems) {
    // Gone and its three descendants are removed as a block: four removed items, but one
    // difference start at Gone, whose end of 5 lies one past its last descendant c at 4.
    const qel::TTreeNodes oldOutline =
        OutlineOf(SettingsFromPicture("Root\n  Gone\n    a\n      b\n    c\n  Kept\n"));
    const qel::TTreeNodes newOutline = OutlineOf(SettingsFromPicture("Root\n  Kept\n"));
    const TOutlineDiff diff(oldOutline, newOutline);
    EXPECT_EQ(diff.RemovedCount(), 4u);
    EXPECT_EQ(diff.AddedCount() + diff.ChangedCount(), 0u);
    const std::vector<TDiffItem> starts(diff.Differences().begin(), diff.Differences().end());
    EXPECT_EQ(starts, std::vector<TDiffItem>{1});
    EXPECT_EQ(diff.At(1).end, 5u);
}

TEST(OutlineDiffTest, EqualOutlinesHaveNoDifference) {
    // Each picture diffed with itself, the second one with repeated sections, gives exactly the
    // outline's items and no differences.
    for (const char* picture : {"Root\n", "Root\n  A\n    x\n  A\n    x\n"}) {
        const qel::TTreeNodes a = OutlineOf(SettingsFromPicture(picture));
        const qel::TTreeNodes b = OutlineOf(SettingsFromPicture(picture));
        const TOutlineDiff diff(a, b);
        EXPECT_TRUE(diff.Equal()) << picture;
        EXPECT_TRUE(diff.Differences().empty());
        EXPECT_EQ(diff.Count(), a.Count());
        EXPECT_FALSE(diff.At(0).holdsChanges);
    }
    // Two empty outlines give an empty diff that counts as equal and has nothing to step to.
    const TOutlineDiff empty(qel::TTreeNodes{}, qel::TTreeNodes{});
    EXPECT_TRUE(empty.Equal());
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_EQ(empty.NextDifference(kNoDiffItem, true), kNoDiffItem);
}

// A chain deeper than any call stack would take, one level per frame: compared without recursion.
TEST(OutlineDiffTest, ChainsOverAHundredThousandLevelsDeepCompare) {
    // Each chain item sits one level below the previous one, so the item at index k has depth k.
    constexpr std::size_t kDepth = 120'000;
    const std::string chain = qel::test::ChainText(kDepth);
    const qel::TTreeNodes oldOutline = OutlineOf(chain);
    {
        const qel::TTreeNodes same = OutlineOf(chain);
        const TOutlineDiff diff(oldOutline, same);
        EXPECT_TRUE(diff.Equal());
        EXPECT_EQ(diff.Count(), kDepth);
    }
    // The deepest item changed: a leaf, so removed and added at the bottom.
    std::string changed = chain;
    // Inserting before the text's last character adds an "x" to the deepest caption. A leaf has no
    // children to back a rename, so it is removed and added, giving kDepth + 1 items with the
    // added one last.
    changed.insert(changed.size() - 1, "x");
    const qel::TTreeNodes newOutline = OutlineOf(changed);
    const TOutlineDiff diff(oldOutline, newOutline);
    EXPECT_EQ(diff.RemovedCount(), 1u);
    EXPECT_EQ(diff.AddedCount(), 1u);
    ASSERT_EQ(diff.Count(), kDepth + 1);
    EXPECT_EQ(diff.At(static_cast<TDiffItem>(kDepth - 1)).depth, kDepth - 1);
    EXPECT_EQ(diff.Caption(static_cast<TDiffItem>(kDepth)),
              qel::test::ChainCaption(kDepth - 1) + "x");
    EXPECT_TRUE(diff.At(0).holdsChanges);

    // The second item renamed, its child kept: a changed item high up, the rest the same.
    std::string renamed = chain;
    // The offsets follow ChainText's layout. The renamed item keeps its only child, which is all
    // of its children, so it pairs as changed and the count stays kDepth.
    renamed.replace(7, 6, "Item 2x");
    const TOutlineDiff rename(oldOutline, OutlineOf(renamed));
    EXPECT_EQ(rename.ChangedCount(), 1u);
    EXPECT_EQ(rename.RemovedCount() + rename.AddedCount(), 0u);
    EXPECT_EQ(rename.Count(), kDepth);

    // The second and third items changed: two chains below the root, removed and added whole.
    renamed.replace(15, 6, "Item 3x");
    const qel::TTreeNodes apartOutline = OutlineOf(renamed);
    const TOutlineDiff apart(oldOutline, apartOutline);
    EXPECT_EQ(apart.RemovedCount(), kDepth - 1);
    EXPECT_EQ(apart.AddedCount(), kDepth - 1);
    EXPECT_EQ(apart.Count(), 2 * kDepth - 1);
    EXPECT_EQ(qel::test::DiffSide(apart, true), qel::test::OutlineEntries(apartOutline));
    EXPECT_EQ(qel::test::DiffSide(apart, false), qel::test::OutlineEntries(oldOutline));
}

// A rename is looked for among the next 16 added items with children after the last pair of the
// run, so that long runs of unrelated sections stay linear: a 17th is not tried.
TEST(OutlineDiffTest, RenamesAreLookedForAmongTheNextSixteenAddedSections) {
    // With 15 sections before it, Renamed is the 16th added section with children and pairs with
    // Section as a rename. With 16, it is the 17th, so it stays added and Section stays removed.
    for (const int unrelated : {15, 16}) {
        // The number before the colon is the line's level, 1 being the top, so the lines need no
        // indentation.
        std::string newText = "1:Root\n";
        for (int i = 0; i < unrelated; ++i)
            newText += "2:New " + std::to_string(i) + "\n3:x\n";
        newText += "2:Renamed\n3:a\n3:b\n";
        const qel::TTreeNodes oldOutline = OutlineOf("1:Root\n2:Section\n3:a\n3:b\n");
        const qel::TTreeNodes newOutline = OutlineOf(newText);
        const TOutlineDiff diff(oldOutline, newOutline);
        EXPECT_EQ(diff.ChangedCount(), unrelated < 16 ? 1u : 0u) << unrelated;
        ExpectConsistent(diff, oldOutline, newOutline);
    }
}

// Long lists that have nothing in common, or the same items in another order: the cost bound
// keeps them cheap, and each side still comes out whole and in order.
TEST(OutlineDiffTest, LongListsAlignToACommonSubsequence) {
    std::string oldText = "1:Root\n";
    std::string newText = "1:Root\n";
    std::string shuffled = "1:Root\n";
    constexpr int kItems = 20'000;
    for (int i = 0; i < kItems; ++i) {
        oldText += "2:old " + std::to_string(i) + "\n";
        newText += "2:new " + std::to_string(i) + "\n";
        // The shuffled list holds old captions in another order, all kItems of them as children of
        // the one root.
        shuffled += "2:old " + std::to_string((i * 7919) % kItems) + "\n";
    }
    const qel::TTreeNodes oldOutline = OutlineOf(oldText);
    const qel::TTreeNodes newOutline = OutlineOf(newText);
    // No caption is shared, so every old child is removed and every new one is added, while the
    // roots pair as the same.
    const TOutlineDiff unrelated(oldOutline, newOutline);
    EXPECT_EQ(unrelated.RemovedCount(), static_cast<std::size_t>(kItems));
    EXPECT_EQ(unrelated.AddedCount(), static_cast<std::size_t>(kItems));
    ExpectConsistent(unrelated, oldOutline, newOutline);

    const qel::TTreeNodes shuffledOutline = OutlineOf(shuffled);
    const TOutlineDiff reordered(oldOutline, shuffledOutline);
    // Whatever was matched is counted the same on both sides.
    EXPECT_EQ(reordered.RemovedCount(), reordered.AddedCount());
    // Leaves are never renamed, so each matched pair takes one item off both sides' kItems; some
    // pairs are found, yet not all of them.
    EXPECT_GT(reordered.RemovedCount(), 0u);
    EXPECT_LT(reordered.RemovedCount(), static_cast<std::size_t>(kItems));
    ExpectConsistent(reordered, oldOutline, shuffledOutline);
}

} // namespace
