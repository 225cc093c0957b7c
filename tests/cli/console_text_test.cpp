// What a Windows console is written in place of qeloutline's bytes: the characters of the
// Windows-1252 text form, checked against the code page's chart, and UTF-8 decoded whatever the
// pieces the output is flushed in.
#include "console_text.h"
#include "windows1252_chart.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qel::cli {
namespace {

// Feeds all 256 byte values in order in one call. The size check requires exactly one UTF-16 unit
// per byte, so the cast to char32_t can match the chart only where each character fits one unit.
TEST(ConsoleText, EveryWindows1252ByteIsTheCharacterOfTheChart) {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    ConsoleText text(TextEncoding::Windows1252);
    const std::u16string characters = text.Convert(bytes);
    ASSERT_EQ(characters.size(), 256u);
    for (std::size_t byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(static_cast<char32_t>(characters[byte]),
                  test::Windows1252Character(static_cast<unsigned char>(byte)))
            << "byte " << byte;
    }
}

TEST(ConsoleText, CaptionsOfTheExampleReadAsTheWindowShowsThem) {
    ConsoleText text(TextEncoding::Windows1252);
    // The literal is split after \xb0 because a hex escape runs on through every hex digit, so
    // "\xb0C" would be one out-of-range escape rather than the byte and a C. The same holds below
    // for \x96 before "10".
    EXPECT_EQ(text.Convert("    Temperature unit = \xb0"
                           "C\n"),
              u"    Temperature unit = °C\n");
    EXPECT_EQ(text.Convert("\x96"
                           "10 to 40 \xb0"
                           "C \x80\n"),
              u"–10 to 40 °C €\n");
}

struct Utf8Case {
    const char* name;
    std::string_view bytes;
    std::u16string_view characters;
};

// Each malformed sequence becomes one U+FFFD, and the byte after it is still read, so the 'z'
// after a lone \xc3 is kept.
const Utf8Case kUtf8Cases[] = {
    {"ascii", "1:Setup\n", u"1:Setup\n"},
    {"two bytes",
     "\xc2\xb0"
     "C",
     u"°C"},
    {"three bytes", "\xe2\x82\xac 5", u"€ 5"},
    {"four bytes, a surrogate pair", "x\xf0\x9f\x98\x80y", u"x\U0001F600y"},
    {"a stray continuation byte", "a\x80z", u"a\uFFFDz"},
    {"a lead byte followed by no continuation", "a\xc3z", u"a\uFFFDz"},
    {"a byte that is never UTF-8", "\xff", u"\uFFFD"},
};

TEST(ConsoleText, Utf8IsDecodedWhereverThePiecesAreCut) {
    for (const Utf8Case& c : kUtf8Cases) {
        ConsoleText whole(TextEncoding::Utf8);
        EXPECT_EQ(whole.Convert(c.bytes), c.characters) << c.name;
        // Every cut into two pieces, and one piece a byte.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            // Each split uses a fresh converter, because a cut inside a sequence leaves its first
            // bytes held until the next Convert. For example, "a\xc3z" cut at 2 must give "a"
            // first, then U+FFFD and "z". Cut 0 and a cut at the full size hand one call an empty
            // view, which must add nothing.
            ConsoleText pieces(TextEncoding::Utf8);
            std::u16string characters = pieces.Convert(c.bytes.substr(0, cut));
            characters += pieces.Convert(c.bytes.substr(cut));
            EXPECT_EQ(characters, c.characters) << c.name << ", cut at " << cut;
        }
        ConsoleText bytewise(TextEncoding::Utf8);
        std::u16string characters;
        for (const char byte : c.bytes)
            characters += bytewise.Convert(std::string_view(&byte, 1));
        EXPECT_EQ(characters, c.characters) << c.name << ", byte by byte";
    }
}

} // namespace
} // namespace qel::cli
