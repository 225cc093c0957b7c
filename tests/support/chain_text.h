// A settings text whose outline is one chain, for tests and benchmarks of deep nesting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qel::test {

// The caption of a chain's item at depth (0 for the root): "Item 1", "Item 2", ... Appended rather
// than written as "Item " + std::to_string(...), for which GCC 12 gives a false -Wrestrict warning
// when optimising.
[[nodiscard]] inline std::string ChainCaption(std::size_t depth) {
    std::string caption = "Item ";
    caption += std::to_string(depth + 1);
    return caption;
}

// The lines "Item 1" ... "Item items", each ended by lineBreak: key lines without a colon whose
// level number is one greater than the line before's, so that "Item 1" is the root and every
// later item nests under the one before.
[[nodiscard]] inline std::string ChainText(std::size_t items, std::string_view lineBreak = "\n") {
    std::string text;
    text.reserve(items * (12 + lineBreak.size()));
    for (std::size_t depth = 0; depth < items; ++depth)
        text.append(ChainCaption(depth)).append(lineBreak);
    return text;
}

} // namespace qel::test
