// The Windows-1252 code page as the tests state it, written out from the code page's chart apart
// from the program's own table, so that the tests check that table rather than repeat it: every
// byte stands for the code point of the same value except 0x80-0x9F, where the code page puts
// typographic characters; its five undefined bytes there keep their C1 code points.
#pragma once

#include <array>
#include <cstddef>

namespace qel::test {

struct ChartEntry {
    unsigned char byte;
    char32_t character;
};

// The bytes 0x80-0x9F whose character is not the code point of the same value.
inline constexpr std::array<ChartEntry, 27> kWindows1252Typographic = {{
    {0x80, U'€'}, {0x82, U'‚'}, {0x83, U'ƒ'}, {0x84, U'„'}, {0x85, U'…'}, {0x86, U'†'},
    {0x87, U'‡'}, {0x88, U'ˆ'}, {0x89, U'‰'}, {0x8A, U'Š'}, {0x8B, U'‹'}, {0x8C, U'Œ'},
    {0x8E, U'Ž'}, {0x91, U'‘'}, {0x92, U'’'}, {0x93, U'“'}, {0x94, U'”'}, {0x95, U'•'},
    {0x96, U'–'}, {0x97, U'—'}, {0x98, U'˜'}, {0x99, U'™'}, {0x9A, U'š'}, {0x9B, U'›'},
    {0x9C, U'œ'}, {0x9E, U'ž'}, {0x9F, U'Ÿ'},
}};

[[nodiscard]] constexpr char32_t Windows1252Character(unsigned char byte) noexcept {
    for (const ChartEntry& entry : kWindows1252Typographic) {
        if (entry.byte == byte)
            return entry.character;
    }
    return byte;
}

} // namespace qel::test
