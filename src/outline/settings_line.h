// What a line of a settings file means: whether it is a key line, its level number and its
// caption. This is the one place where these rules live: the outline builder and the streaming
// outline read key lines with ReadKeyLine, and the window's form takes captions from
// TextAfterColon.
#pragma once

#include "tools.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qel {

// A key line has its first colon at position 1, 2 or 3 (counting from 1), or no colon at all.
[[nodiscard]] bool IsKeyLine(std::string_view line) noexcept;

// The level number of a key line: StrToIntLoose of field 1 at ":" (the text before the first
// colon, or the whole line when it has none).
[[nodiscard]] std::int32_t LevelNumber(std::string_view line) noexcept;

// The caption of a line: the text after the first colon, or the whole line when it has none. The
// view points into line.
[[nodiscard]] std::string_view TextAfterColon(std::string_view line) noexcept;

// The three notions above in one scan for the first colon, for the outline builder's hot path.
struct KeyLine {
    std::int32_t level;
    std::string_view caption;
};
[[nodiscard]] inline std::optional<KeyLine> ReadKeyLine(std::string_view line) noexcept;
// The same for a line whose first colon is known: its index, or std::string_view::npos when the
// line has none. For scans that find the colon together with the line's end.
[[nodiscard]] inline std::optional<KeyLine> KeyLineAt(std::string_view line,
                                                      std::size_t colon) noexcept;

namespace detail {

inline constexpr std::size_t kNoColon = std::string_view::npos;
inline constexpr std::size_t kLastKeyColonIndex = 2; // position 3, counted from 1

[[nodiscard]] inline bool IsKeyColon(std::size_t colon) noexcept {
    return colon == kNoColon || colon <= kLastKeyColonIndex;
}

[[nodiscard]] inline std::string_view CaptionAt(std::string_view line, std::size_t colon) noexcept {
    // colon < line.size() when it is not kNoColon: a plain view, without substr's checks.
    return colon == kNoColon ? line
                             : std::string_view(line.data() + colon + 1, line.size() - colon - 1);
}

} // namespace detail

// Inline: it runs once per line of every file, in the build's and the stream's inner loops.
inline std::optional<KeyLine> ReadKeyLine(std::string_view line) noexcept {
    using detail::kLastKeyColonIndex;
    using detail::kNoColon;
    // Most key lines have their colon within the first three bytes: no search for those.
    std::size_t colon = kNoColon;
    const std::size_t head =
        line.size() < kLastKeyColonIndex + 1 ? line.size() : kLastKeyColonIndex + 1;
    for (std::size_t i = 0; i < head; ++i) {
        if (line[i] == ':') {
            colon = i;
            break;
        }
    }
    if (colon == kNoColon && line.size() > head)
        colon = line.find(':', head);
    return KeyLineAt(line, colon);
}

inline std::optional<KeyLine> KeyLineAt(std::string_view line, std::size_t colon) noexcept {
    if (!detail::IsKeyColon(colon))
        return std::nullopt;
    // Field 1 at ":" is exactly the text before the first colon.
    return KeyLine{StrToIntLoose(colon == detail::kNoColon
                                     ? line
                                     : std::string_view(line.data(), colon)), // colon < size
                   detail::CaptionAt(line, colon)};
}

} // namespace qel
