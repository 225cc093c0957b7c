// The character each byte of a settings file stands for. Captions are single-byte text: each byte
// is one character of the Windows-1252 code page, as the window shows it. The five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their C1 code points, as Windows
// itself maps them, so that every byte has exactly one character and back.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qel {

// 0x80..0x9F, where Windows-1252 differs from Latin-1; every other byte is the code point of the
// same value.
inline constexpr std::array<char16_t, 32> kWindows1252High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

// The code point (all in the Basic Multilingual Plane) of one byte.
[[nodiscard]] constexpr char16_t Windows1252CodePoint(unsigned char byte) noexcept {
    return byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80u] : char16_t{byte};
}

// The byte whose character is code, or -1 when the code page has no such character.
[[nodiscard]] constexpr int Windows1252Byte(char16_t code) noexcept {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return code;
    for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
        if (kWindows1252High[i] == code)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

// The byte of the lower-case form of one byte's character, where the code page holds both forms
// (A-Z, À-Þ but ×, Š, Œ, Ž, Ÿ); every other byte stands for itself.
[[nodiscard]] constexpr unsigned char Windows1252Lower(unsigned char byte) noexcept {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
        return static_cast<unsigned char>(byte + 0x20);
    switch (byte) {
    case 0x8A: // Š
    case 0x8C: // Œ
    case 0x8E: // Ž
        return static_cast<unsigned char>(byte + 0x10);
    case 0x9F: // Ÿ
        return 0xFF;
    default:
        return byte;
    }
}

// The UTF-8 form of one byte's character: one to three bytes.
struct Utf8Char {
    std::array<char, 3> bytes;
    std::size_t size;
    [[nodiscard]] constexpr std::string_view View() const noexcept { return {bytes.data(), size}; }
};

[[nodiscard]] constexpr Utf8Char Windows1252Utf8(unsigned char byte) noexcept {
    const char16_t code = Windows1252CodePoint(byte);
    if (code < 0x80)
        return {{static_cast<char>(code), 0, 0}, 1};
    if (code < 0x800)
        return {{static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F)), 0},
                2};
    return {{static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
             static_cast<char>(0x80 | (code & 0x3F))},
            3};
}

// The table of all 256 bytes, built once at compile time for the writers' inner loops.
inline constexpr std::array<Utf8Char, 256> kWindows1252Utf8 = [] {
    std::array<Utf8Char, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte)
        table[byte] = Windows1252Utf8(static_cast<unsigned char>(byte));
    return table;
}();

} // namespace qel
