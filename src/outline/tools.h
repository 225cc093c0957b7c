// General text helpers. Characters are single bytes; field numbers count from 1. Both helpers are
// total: every input has a result and neither ever throws (except for allocation of the result).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

// The fieldNumber-th run of text between delimiters (field 1 is the text before the first
// delimiter), or an empty view when the text has fewer fields or fieldNumber < 1. The view points
// into text.
[[nodiscard]] std::string_view ExtractFieldView(std::string_view text, std::int32_t fieldNumber,
                                                char delimiter) noexcept;

// The same field as a new string.
[[nodiscard]] std::string ExtractField(std::string_view text, std::int32_t fieldNumber,
                                       char delimiter);

// A signed 32-bit number from the decimal digits of text, ignoring every other character. A "-"
// anywhere makes the result negative. Overflow wraps in two's complement, silently.
// Inline: it reads the level number of every key line.
[[nodiscard]] inline std::int32_t StrToIntLoose(std::string_view text) noexcept {
    // Unsigned arithmetic wraps by definition, which gives two's-complement wrap-around without
    // signed-overflow undefined behaviour.
    std::uint32_t value = 0;
    bool negative = false;
    // The level number of nearly every key line is one byte: that at once, without the loop.
    if (text.size() == 1) {
        const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(text[0]) - '0');
        return digit < 10 ? static_cast<std::int32_t>(digit) : 0;
    }
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            value = value * 10u + static_cast<std::uint32_t>(c - '0');
        else if (c == '-')
            negative = true;
    }
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

} // namespace qel
