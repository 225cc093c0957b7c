// An outline as a list of its items in pre-order, each with its depth: the form in which the tests
// compare outlines from the core, from qeloutline's JSON and from the fuzzers' reference model.
// Standard library only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qel::test {

// One item of an outline in pre-order; the root has depth 0.
struct OutlineEntry {
    std::size_t depth = 0;
    std::string caption;

    friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};

// One line per item, two blanks of indent per depth, each line ended by "\n": the outline as
// qeloutline's text form prints it, and as expectations in the tests are written.
[[nodiscard]] inline std::string IndentedText(const std::vector<OutlineEntry>& entries) {
    std::string text;
    for (const OutlineEntry& entry : entries) {
        text.append(2 * entry.depth, ' ');
        text += entry.caption;
        text += '\n';
    }
    return text;
}

} // namespace qel::test
