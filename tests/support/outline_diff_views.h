// Test helpers for comparisons of outlines: settings text from an indented picture of an outline,
// and the two outlines a merged outline stands for, for the suites and the fuzzer.
#pragma once

#include "outline_diff.h"
#include "outline_entry.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qel::test {

// Settings text whose outline is the picture: one item a line, two blanks of indent per depth
// ("Root\n  A\n    x\n" gives "1:Root\n2:A\n3:x\n"); for depths below 98, whose level numbers keep
// their colon within the first three positions.
[[nodiscard]] inline std::string SettingsFromPicture(std::string_view picture) {
    std::string text;
    while (!picture.empty()) {
        const std::size_t end = picture.find('\n');
        const std::string_view line = picture.substr(0, end);
        const std::size_t blanks = line.find_first_not_of(' ');
        const std::size_t depth = blanks == std::string_view::npos ? 0 : blanks / 2;
        text += std::to_string(depth + 1);
        text += ':';
        text += line.substr(2 * depth);
        text += '\n';
        picture.remove_prefix(end == std::string_view::npos ? picture.size() : end + 1);
    }
    return text;
}

// The items of diff that stand in the old outline (all but the added ones, with their old
// captions) or in the new one (all but the removed ones, with their new captions), in pre-order.
// Read from the items' records alone, in the order the merged outline keeps them.
[[nodiscard]] inline std::vector<OutlineEntry> DiffSide(const TOutlineDiff& diff, bool newSide) {
    std::vector<OutlineEntry> entries;
    for (std::size_t i = 0; i < diff.Count(); ++i) {
        const TOutlineDiff::Item& item = diff.At(static_cast<TDiffItem>(i));
        if (item.state == (newSide ? DiffState::Removed : DiffState::Added))
            continue;
        const auto index = static_cast<TDiffItem>(i);
        entries.push_back(
            {item.depth, std::string(newSide ? diff.Caption(index) : diff.OldCaption(index))});
    }
    return entries;
}

} // namespace qel::test
