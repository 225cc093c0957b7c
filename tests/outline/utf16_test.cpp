/*
 * Checks that qel::Utf16ToUtf8 and qel::Utf8ToUtf16 turn each listed name into the other's exact
 * form, and that bytes which are not UTF-8 decode to U+FFFD. Lone surrogates are expected to
 * round-trip as three-byte sequences such as ED A0 80.
 */
#include "utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    std::u16string utf16;
    std::string utf8;
};

// Gives googletest the UTF-8 form to print, so a failing case is named by readable bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.utf8);
}

class Utf16Test : public testing::TestWithParam<NameCase> {};

// File names as Windows gives them, both ways, including the unpaired surrogates that only
// Windows allows in a name.
TEST_P(Utf16Test, ConvertsBothWaysExactly) {
    EXPECT_EQ(qel::Utf16ToUtf8(GetParam().utf16), GetParam().utf8);
    EXPECT_EQ(qel::Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// U+07FF, U+0800 and U+FFFF sit at the edges of the two- and three-byte forms, giving DF BF, E0 A0
// 80 and EF BF BF.
INSTANTIATE_TEST_SUITE_P(
    Names, Utf16Test,
    testing::Values(NameCase{u"", ""}, NameCase{u"plain.QEL", "plain.QEL"},
                    NameCase{u"caf\u00e9.QEL", "caf\xc3\xa9.QEL"},
                    NameCase{u"\u0444\u0430\u0439\u043b.QEL",
                             "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.QEL"},
                    NameCase{u"\u8a2d\u5b9a \u30d5\u30a1\u30a4\u30eb.QEL",
                             "\xe8\xa8\xad\xe5\xae\x9a \xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83"
                             "\xab.QEL"},
                    NameCase{u"\U0001F600", "\xf0\x9f\x98\x80"},
                    NameCase{u"\uffff\u07ff\u0800", "\xef\xbf\xbf\xdf\xbf\xe0\xa0\x80"},
                    NameCase{std::u16string{char16_t{0xD800}, u'x'}, "\xed\xa0\x80x"},
                    NameCase{std::u16string{u'x', char16_t{0xDFFF}}, "x\xed\xbf\xbf"}));

TEST(Utf16Test, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    EXPECT_EQ(qel::Utf8ToUtf16("lat\xe9.QEL"), u"lat\uFFFD.QEL");
    // Each rejected byte gets its own U+FFFD, so C0 80 yields two and F4 90 80 80 yields four.
    EXPECT_EQ(qel::Utf8ToUtf16("\xc0\x80"), u"\uFFFD\uFFFD");                     // overlong NUL
    EXPECT_EQ(qel::Utf8ToUtf16("\xf4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD"); // above U+10FFFF
    EXPECT_EQ(qel::Utf8ToUtf16("a\xe2\x82"), u"a\uFFFD\uFFFD");                   // cut short
    // A stray continuation byte costs one U+FFFD, and decoding resumes at the next byte.
    EXPECT_EQ(qel::Utf8ToUtf16("\x80z"), u"\uFFFDz");
}

} // namespace
