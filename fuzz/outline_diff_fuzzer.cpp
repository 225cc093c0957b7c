// Fuzz target: two settings texts -> two outlines -> their comparison (TOutlineDiff) and
// qeloutline --diff's text and JSON output. The merged outline must stand for both outlines: its
// items without the added ones, with their old captions, are the old outline as the reference
// model builds it, and without the removed ones the new outline; a pair is same exactly when its
// captions are equal; its records agree with each other; an outline compared with itself has no
// difference; and the output forms write what the merged outline holds.
//
// The input's first byte chooses how the rest becomes two texts: even, as two lists of short key
// lines over a few captions (one line per byte, so that the two outlines share many captions and
// renames, moves and changed leaves are common); odd, as two raw texts cut at the first 0xFF byte.
#include "check.h"
#include "diff_output.h"
#include "json_reader.h"
#include "outline_builder.h"
#include "outline_diff.h"
#include "outline_diff_views.h"
#include "reference_model.h"
#include "string_list.h"
#include "tree_nodes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace ref = qel::fuzz::reference;
using qel::DiffState;
using qel::TDiffItem;
using qel::TOutlineDiff;
using qel::test::OutlineEntry;

// One key line per byte: a level from 2 to 9 and a one-letter caption; the first byte gives the
// root, "R" or "S". No bytes, no outline.
std::string KeyLines(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (i == 0) {
            text += (b & 1) != 0 ? "1:R\n" : "1:S\n";
            continue;
        }
        text += static_cast<char>('2' + ((b >> 3) & 7));
        text += ':';
        text += "abcdefgh"[b & 7];
        text += '\n';
    }
    return text;
}

struct Side {
    std::vector<OutlineEntry> expected; // from the reference model
    qel::TTreeNodes outline;
};

void Load(std::string_view text, Side& side) {
    const std::vector<std::string> lines = ref::SplitLines(text);
    side.expected = ref::PreOrder(ref::BuildOutline(lines), lines);
    qel::TStringList list;
    list.SetText(text);
    qel::BuildOutline(list, side.outline);
}

void CheckRecords(const TOutlineDiff& diff) {
    std::size_t counts[4] = {};
    std::size_t topLevel = 0;
    std::vector<TDiffItem> starts;
    for (std::size_t i = 0; i < diff.Count(); ++i) {
        const auto index = static_cast<TDiffItem>(i);
        const TOutlineDiff::Item& item = diff.At(index);
        ++counts[static_cast<std::size_t>(item.state)];
        QEL_FUZZ_REQUIRE(diff.Child(item.parent, item.row) == index, "Child finds each item");
        QEL_FUZZ_REQUIRE(item.end > i && item.end <= diff.Count(), "a subtree ends after its item");
        const bool top = item.parent == qel::kNoDiffItem;
        topLevel += top ? 1 : 0;
        QEL_FUZZ_REQUIRE(top ? item.depth == 0 : diff.At(item.parent).depth + 1 == item.depth,
                         "depth is one more than the parent's");
        QEL_FUZZ_REQUIRE(top || (item.parent < index && item.end <= diff.At(item.parent).end),
                         "an item lies inside its parent's subtree, after it");
        QEL_FUZZ_REQUIRE(item.childCount == 0 || diff.Child(index, 0) == index + 1,
                         "the first child follows its parent in pre-order");
        bool below = false;
        for (std::size_t k = i + 1; k < item.end; ++k) {
            const DiffState state = diff.At(static_cast<TDiffItem>(k)).state;
            below = below || state != DiffState::Same;
            if (item.state == DiffState::Removed || item.state == DiffState::Added)
                QEL_FUZZ_REQUIRE(state == item.state, "a removed or added subtree is so whole");
        }
        QEL_FUZZ_REQUIRE(item.holdsChanges == below, "holdsChanges says whether a change is below");
        const std::string_view caption = diff.Caption(index);
        const std::string_view old = diff.OldCaption(index);
        switch (item.state) {
        case DiffState::Same:
            QEL_FUZZ_REQUIRE(caption == old, "a same pair has equal captions");
            break;
        case DiffState::Changed:
            QEL_FUZZ_REQUIRE(caption != old, "a changed pair has different captions");
            QEL_FUZZ_REQUIRE(
                top || (item.childCount != 0 && (diff.At(item.parent).state == DiffState::Same ||
                                                 diff.At(item.parent).state == DiffState::Changed)),
                "below the root, only items with children pair as changed, in a pair");
            break;
        case DiffState::Removed:
            QEL_FUZZ_REQUIRE(item.newNode == qel::kNoNode && item.oldNode != qel::kNoNode,
                             "a removed item is in the old outline only");
            break;
        case DiffState::Added:
            QEL_FUZZ_REQUIRE(item.oldNode == qel::kNoNode && item.newNode != qel::kNoNode,
                             "an added item is in the new outline only");
            QEL_FUZZ_REQUIRE(old.empty(), "an added item has no old caption");
            break;
        }
        if (item.state != DiffState::Same &&
            (top || item.state == DiffState::Changed || diff.At(item.parent).state != item.state))
            starts.push_back(index);
    }
    QEL_FUZZ_REQUIRE(diff.ChildCount(qel::kNoDiffItem) == topLevel, "the top level is counted");
    QEL_FUZZ_REQUIRE(topLevel <= 1, "the roots pair up: at most one top-level item");
    QEL_FUZZ_REQUIRE(counts[1] == diff.RemovedCount() && counts[2] == diff.AddedCount() &&
                         counts[3] == diff.ChangedCount(),
                     "the counts are the items in each state");
    QEL_FUZZ_REQUIRE(diff.Equal() == (counts[1] + counts[2] + counts[3] == 0), "Equal: no change");
    QEL_FUZZ_REQUIRE(std::vector<TDiffItem>(diff.Differences().begin(), diff.Differences().end()) ==
                         starts,
                     "the differences start at each change that its parent does not continue");
    for (std::size_t k = 0; k < starts.size(); ++k) {
        QEL_FUZZ_REQUIRE(diff.NextDifference(starts[k], true) ==
                             (k + 1 < starts.size() ? starts[k + 1] : qel::kNoDiffItem),
                         "the next difference");
        QEL_FUZZ_REQUIRE(diff.NextDifference(starts[k], false) ==
                             (k > 0 ? starts[k - 1] : qel::kNoDiffItem),
                         "the previous difference");
    }
}

template <typename Write> std::string Capture(Write&& write) {
    std::string out;
    qel::BufferedOutput buffer([&](std::string_view piece) { out.append(piece); }, 4096);
    write(buffer);
    return out;
}

// The text form: the header and one line per item that is not same, or same with a change below;
// a changed item gives two. Each line is its mark, two blanks per depth and the caption.
void CheckText(const TOutlineDiff& diff) {
    const std::string text = Capture([&](qel::BufferedOutput& out) {
        qel::WriteOutlineDiff(diff, "a", "b", qel::OutputForm::Text, out);
    });
    std::string expected;
    if (!diff.Equal()) {
        expected = "--- a\n+++ b\n";
        for (std::size_t i = 0; i < diff.Count(); ++i) {
            const auto index = static_cast<TDiffItem>(i);
            const TOutlineDiff::Item& item = diff.At(index);
            const auto line = [&](char mark, std::string_view caption) {
                expected += mark;
                expected.append(2 * item.depth, ' ');
                expected += caption;
                expected += '\n';
            };
            if (item.state == DiffState::Same && item.holdsChanges)
                line(' ', diff.Caption(index));
            else if (item.state == DiffState::Removed)
                line('-', diff.Caption(index));
            else if (item.state == DiffState::Added)
                line('+', diff.Caption(index));
            else if (item.state == DiffState::Changed) {
                line('-', diff.OldCaption(index));
                line('+', diff.Caption(index));
            }
        }
    }
    QEL_FUZZ_REQUIRE(text == expected, "the unified outline shows each change and its context");
}

// The JSON form, read back with the strict reader: every item in pre-order, with its caption, its
// state and, changed, its old caption.
void CheckJson(const TOutlineDiff& diff) {
    const std::string json = Capture([&](qel::BufferedOutput& out) {
        qel::WriteOutlineDiff(diff, "a", "b", qel::OutputForm::Json, out);
    });
    QEL_FUZZ_REQUIRE(!json.empty() && json.back() == '\n', "the JSON ends in LF");
    qel::test::JsonDocument document;
    try {
        document = qel::test::ParseJson(std::string_view(json).substr(0, json.size() - 1),
                                        qel::test::JsonOptions{true});
    } catch (const qel::test::JsonError&) {
        QEL_FUZZ_REQUIRE(false, "the JSON parses, in qeloutline's form");
    }
    const qel::test::JsonValue& top = document.Top();
    QEL_FUZZ_REQUIRE(top.kind == qel::test::JsonKind::Object && top.itemCount == 1 &&
                         document.Key(top, 0) == "diff",
                     "the JSON is {\"diff\":ITEM}");
    static constexpr std::string_view kStates[] = {"same", "removed", "added", "changed"};
    std::vector<std::pair<const qel::test::JsonValue*, std::size_t>> pending;
    if (diff.Count() == 0)
        QEL_FUZZ_REQUIRE(document.Item(top, 0).kind == qel::test::JsonKind::Null, "no items: null");
    else
        pending.emplace_back(&document.Item(top, 0), 0);
    std::size_t next = 0;
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        QEL_FUZZ_REQUIRE(next < diff.Count(), "no more items in the JSON than merged");
        const auto index = static_cast<TDiffItem>(next++);
        const TOutlineDiff::Item& item = diff.At(index);
        const bool changed = item.state == DiffState::Changed;
        QEL_FUZZ_REQUIRE(value->kind == qel::test::JsonKind::Object &&
                             value->itemCount == (changed ? 4u : 3u),
                         "an item has its members");
        QEL_FUZZ_REQUIRE(document.Key(*value, 0) == "caption" &&
                             qel::test::BytesFromWindows1252Utf8(
                                 document.Text(document.Item(*value, 0))) == diff.Caption(index),
                         "the caption, as the window shows it");
        QEL_FUZZ_REQUIRE(document.Key(*value, 1) == "state" &&
                             document.Text(document.Item(*value, 1)) ==
                                 kStates[static_cast<std::size_t>(item.state)],
                         "the state");
        QEL_FUZZ_REQUIRE(!changed || (document.Key(*value, 2) == "old" &&
                                      qel::test::BytesFromWindows1252Utf8(document.Text(
                                          document.Item(*value, 2))) == diff.OldCaption(index)),
                         "a changed item's old caption");
        const qel::test::JsonValue& children = document.Item(*value, changed ? 3 : 2);
        QEL_FUZZ_REQUIRE(document.Key(*value, changed ? 3 : 2) == "children" &&
                             children.kind == qel::test::JsonKind::Array &&
                             children.itemCount == item.childCount && depth == item.depth,
                         "the children");
        for (std::size_t k = children.itemCount; k-- > 0;)
            pending.emplace_back(&document.Item(children, k), depth + 1);
    }
    QEL_FUZZ_REQUIRE(next == diff.Count(), "every merged item is in the JSON");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = input.find('\xff');
    const std::string_view first = input.substr(0, cut);
    const std::string_view second =
        cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    const bool keyLines = (data[0] & 1) == 0;
    Side oldSide, newSide;
    Load(keyLines ? KeyLines(first) : std::string(first), oldSide);
    Load(keyLines ? KeyLines(second) : std::string(second), newSide);

    const TOutlineDiff diff(oldSide.outline, newSide.outline);
    QEL_FUZZ_REQUIRE(qel::test::DiffSide(diff, false) == oldSide.expected,
                     "without the added items, the merged outline is the old outline");
    QEL_FUZZ_REQUIRE(qel::test::DiffSide(diff, true) == newSide.expected,
                     "without the removed items, the merged outline is the new outline");
    CheckRecords(diff);
    CheckText(diff);
    CheckJson(diff);

    const TOutlineDiff same(oldSide.outline, oldSide.outline);
    QEL_FUZZ_REQUIRE(same.Equal() && same.Count() == oldSide.expected.size() &&
                         same.Differences().empty(),
                     "an outline compared with itself has no difference");
    CheckRecords(same);
    return 0;
}
