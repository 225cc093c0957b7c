// Test helpers: the core's outline as its entries or as indented text, and a line list as a vector,
// so that expectations read like the outline a user sees.
#pragma once

#include "outline_entry.h"
#include "string_list.h"
#include "tree_nodes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qel::test {

// The items of nodes in pre-order with their depths and captions' bytes; iterative, for outlines of
// any depth.
[[nodiscard]] inline std::vector<OutlineEntry> OutlineEntries(const TTreeNodes& nodes) {
    std::vector<OutlineEntry> entries;
    struct Frame {
        TTreeNode parent;
        std::size_t row;
        std::size_t depth;
    };
    std::vector<Frame> pending{{kNoNode, 0, 0}};
    while (!pending.empty()) {
        Frame& top = pending.back();
        if (top.row >= nodes.ChildCount(top.parent)) {
            pending.pop_back();
            continue;
        }
        const TTreeNode node = nodes.Child(top.parent, top.row++);
        const std::size_t depth = top.depth;
        entries.push_back({depth, std::string(nodes.Caption(node))});
        pending.push_back({node, 0, depth + 1});
    }
    return entries;
}

// One line per item, two blanks per depth, each line ended by "\n".
[[nodiscard]] inline std::string OutlineText(const TTreeNodes& nodes) {
    return IndentedText(OutlineEntries(nodes));
}

[[nodiscard]] inline std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.Count(); ++i)
        lines.emplace_back(list.Strings(i));
    return lines;
}

} // namespace qel::test
