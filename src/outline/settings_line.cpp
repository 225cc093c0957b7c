/*
 * Out-of-line forms of the key-line rules, each finding the line's first colon and applying the
 * same detail helpers as KeyLineAt.
 */
#include "settings_line.h"

#include "tools.h"

namespace qel {

namespace {

using detail::CaptionAt;
using detail::IsKeyColon;

} // namespace

bool IsKeyLine(std::string_view line) noexcept {
    return IsKeyColon(line.find(':'));
}

std::int32_t LevelNumber(std::string_view line) noexcept {
    return StrToIntLoose(ExtractFieldView(line, 1, ':'));
}

std::string_view TextAfterColon(std::string_view line) noexcept {
    return CaptionAt(line, line.find(':'));
}

} // namespace qel
