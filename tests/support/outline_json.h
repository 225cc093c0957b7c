// Reads qeloutline's --json output back into an outline and the remaining lines, checking its
// exact form on the way.
#pragma once

#include "outline_entry.h"

#include <string>
#include <string_view>
#include <vector>

namespace qel::test {

struct OutlineDocument {
    std::vector<OutlineEntry> items; // empty for "outline":null
    std::vector<std::string> remaining;
};

// Parses {"outline":ITEM,"remaining":[LINE,...]} followed by one LF, where ITEM is
// {"caption":STR,"children":[ITEM,...]} or null, keys in this order and nothing else, in the
// canonical form of JsonOptions; strings give back their bytes. Throws JsonError otherwise.
[[nodiscard]] OutlineDocument ParseOutlineJson(std::string_view output);

} // namespace qel::test
