// A stored outline (the line-list build's items and remaining lines) written in an output form,
// through the same form classes that the streaming outline drives: the tests and the fuzzer compare
// the two.
#pragma once

#include "buffered_output.h"
#include "output_forms.h"
#include "string_list.h"
#include "tree_nodes.h"

namespace qel {

// The items of nodes in pre-order, then the remaining lines, then the end, into form. Walks the
// outline without recursion (outlines may nest a million levels deep) and without memory of its
// own, climbing back through Parent and Row.
template <typename Form>
void ReplayOutline(const TTreeNodes& nodes, const TStringList& remaining, Form& form) {
    for (std::size_t top = 0; top < nodes.ChildCount(kNoNode); ++top) {
        TTreeNode node = nodes.Child(kNoNode, top);
        std::size_t depth = 0;
        form.Item(depth, nodes.Caption(node));
        for (;;) {
            if (nodes.ChildCount(node) != 0) {
                node = nodes.Child(node, 0);
                form.Item(++depth, nodes.Caption(node));
                continue;
            }
            // Climb to the nearest ancestor-or-self with a next sibling, and enter that sibling.
            while (depth != 0 && nodes.Row(node) + 1 == nodes.ChildCount(nodes.Parent(node))) {
                node = nodes.Parent(node);
                --depth;
            }
            if (depth == 0)
                break;
            node = nodes.Child(nodes.Parent(node), nodes.Row(node) + 1);
            form.Item(depth, nodes.Caption(node));
        }
    }
    if constexpr (Form::kWantsRemaining) {
        for (std::size_t i = 0; i < remaining.Count(); ++i)
            form.Remaining(remaining.Strings(i));
    }
    form.Finish();
}

// The same in the form chosen; out is flushed.
void ReplayOutline(const TTreeNodes& nodes, const TStringList& remaining, OutputForm form,
                   BufferedOutput& out);

} // namespace qel
