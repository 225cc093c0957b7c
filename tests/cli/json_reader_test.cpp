// The strict JSON reader that the CLI tests and the fuzzer read qeloutline's output with: what it
// accepts and reads back, every escape included, and what it refuses, in plain JSON and in
// qeloutline's canonical form; and the outline reader on top of it, which holds the output to
// qeloutline's exact form.
#include "json_reader.h"
#include "outline_json.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qel::test {
namespace {

// value as compact JSON again, strings with their bytes as read (no escapes), so that a table can
// state what was read.
std::string Render(const JsonDocument& document, const JsonValue& value) {
    // Reads the tree back through the document. Numbers keep their source text, so "1e3" stays
    // "1e3". Arrays and objects recurse over itemCount items, and keys are written unescaped.
    switch (value.kind) {
    case JsonKind::Null:
        return "null";
    case JsonKind::False:
        return "false";
    case JsonKind::True:
        return "true";
    case JsonKind::Number:
        return std::string(document.Text(value));
    case JsonKind::String:
        return '"' + std::string(document.Text(value)) + '"';
    case JsonKind::Array: {
        std::string out = "[";
        for (std::size_t i = 0; i < value.itemCount; ++i)
            out += (i == 0 ? "" : ",") + Render(document, document.Item(value, i));
        return out + "]";
    }
    case JsonKind::Object: {
        std::string out = "{";
        for (std::size_t i = 0; i < value.itemCount; ++i)
            out += (i == 0 ? "\"" : ",\"") + std::string(document.Key(value, i)) +
                   "\":" + Render(document, document.Item(value, i));
        return out + "}";
    }
    }
    // Reached only if kind holds none of the listed values.
    return "?";
}

// A text that default parsing must accept. canonical says whether parsing with {.canonical = true}
// must accept it too and give the same value, or must throw JsonError instead.
struct Readable {
    const char* name;
    std::string_view text;
    std::string read; // Render of what was read
    bool canonical;   // also qeloutline's form
};

// Google Test prints a parameter through PrintTo, so a failing case shows its name rather than its
// raw bytes.
void PrintTo(const Readable& c, std::ostream* out) {
    *out << c.name;
}

class JsonReaderReadsTest : public testing::TestWithParam<Readable> {};

TEST_P(JsonReaderReadsTest, ReadsTheValueAndRefusesTheCanonicalFormOnlyWhereItDiffers) {
    const Readable& c = GetParam();
    EXPECT_EQ(Render(ParseJson(c.text), ParseJson(c.text).Top()), c.read);
    // Canonical reading either agrees exactly with the default reading or throws; it never reads a
    // text differently.
    if (c.canonical) {
        const JsonDocument document = ParseJson(c.text, {.canonical = true});
        EXPECT_EQ(Render(document, document.Top()), c.read);
    } else {
        EXPECT_THROW((void)ParseJson(c.text, {.canonical = true}), JsonError);
    }
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Valid, JsonReaderReadsTest,
    testing::Values(
        Readable{"Null", "null", "null", true}, Readable{"True", "true", "true", true},
        Readable{"False", "false", "false", true},
        Readable{"Numbers", "[0,-1,12.5,1e3,-0.5E-2,2E+1]", "[0,-1,12.5,1e3,-0.5E-2,2E+1]", true},
        Readable{"EmptyString", R"("")", R"("")", true},
        Readable{"EmptyContainers", R"({"a":[],"b":{}})", R"({"a":[],"b":{}})", true},
        Readable{"NestedInOrder", R"({"outline":{"caption":"R","children":[]},"remaining":["x"]})",
                 R"({"outline":{"caption":"R","children":[]},"remaining":["x"]})", true},
        Readable{"ShortEscapes", R"("\"\\\b\f\n\r\t")", "\"\"\\\b\f\n\r\t\"", true},
        Readable{"SolidusEscaped", R"("a\/b")", R"("a/b")", false},
        Readable{"ControlAsLowerHex", R"("\u0000\u001f")", "\"\0\x1f\""s, true},
        Readable{"DeleteAsHex", R"("\u007f")", "\"\x7f\"", false},
        Readable{"ControlAsUpperHex", R"("\u001F")", "\"\x1f\"", false},
        Readable{"ShortFormControlAsHex", R"("\u000a")", "\"\n\"", false},
        Readable{"PrintableAsHex", R"("\u0041\u00e9\u20ac")", "\"A\xC3\xA9\xE2\x82\xAC\"", false},
        Readable{"SurrogatePair", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\"", false},
        Readable{"Utf8Kept", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"",
                 "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", true},
        Readable{"WhitespaceAround", " [ 1 ,\t\"a\" ,\r\n null ] ", R"([1,"a",null])", false}),
    [](const testing::TestParamInfo<Readable>& param) { return std::string(param.param.name); });

// A text that every reader must refuse.
struct Unreadable {
    const char* name;
    std::string_view text;
};

void PrintTo(const Unreadable& c, std::ostream* out) {
    *out << c.name;
}

class JsonReaderRefusesTest : public testing::TestWithParam<Unreadable> {};

TEST_P(JsonReaderRefusesTest, ThrowsJsonError) {
    EXPECT_THROW((void)ParseJson(GetParam().text), JsonError);
}

// Besides grammar errors, the reader refuses strings whose escapes or bytes name no character: a
// high surrogate not followed by a low one, a low one alone, a lead byte with no continuation, a
// two-byte sequence led by C0, which can only hold a value that fits one byte, and ED A0 80, the
// UTF-8 form of a surrogate. Leading zeros, a point with no digit after it, a plus sign and a raw
// control character inside a string are refused too.
INSTANTIATE_TEST_SUITE_P(
    Invalid, JsonReaderRefusesTest,
    testing::Values(Unreadable{"Nothing", ""}, Unreadable{"Blanks", "  "},
                    Unreadable{"TwoValues", "1 2"}, Unreadable{"TrailingComma", "[1,]"},
                    Unreadable{"MissingColon", R"({"a" 1})"}, Unreadable{"KeyNotString", "{a:1}"},
                    Unreadable{"Unclosed", R"({"a":[1})"}, Unreadable{"Unterminated", R"("ab)"},
                    Unreadable{"LeadingZero", "01"}, Unreadable{"LonePoint", "1."},
                    Unreadable{"PlusSign", "+1"}, Unreadable{"BareWord", "nul"},
                    Unreadable{"RawControl", "\"a\nb\""}, Unreadable{"UnknownEscape", R"("\x41")"},
                    Unreadable{"ShortHex", R"("\u12")"}, Unreadable{"BadHex", R"("\u12g4")"},
                    Unreadable{"LoneHigh", R"("\ud83d")"}, Unreadable{"LoneLow", R"("\ude00")"},
                    Unreadable{"HighThenNoLow", R"("\ud83d\u0041")"},
                    Unreadable{"InvalidUtf8", "\"\xC3\""}, Unreadable{"Overlong", "\"\xC0\xAF\""},
                    Unreadable{"Utf8Surrogate", "\"\xED\xA0\x80\""}),
    [](const testing::TestParamInfo<Unreadable>& param) { return std::string(param.param.name); });

// Turns UTF-8 text back into one Windows-1252 byte per character. U+20AC gives 0x80 and U+00E9
// gives 0xE9, and the test expects U+0081 to give 0x81.
TEST(BytesFromWindows1252Utf8Test, GivesEachCharactersByteAndRefusesOthers) {
    EXPECT_EQ(BytesFromWindows1252Utf8(""), "");
    EXPECT_EQ(BytesFromWindows1252Utf8("A\xE2\x82\xAC\xC3\xA9\xC2\x81\xC3\xBF"),
              "A\x80\xE9\x81\xFF");
    // Both sides are built with s literals and an appended '\0', so the NUL counts as a character
    // that must map to byte 0.
    EXPECT_EQ(BytesFromWindows1252Utf8("\xE2\x80\x93"s + '\0'), "\x96"s + '\0');
    EXPECT_THROW((void)BytesFromWindows1252Utf8("\xC4\x80"), JsonError); // U+0100
    EXPECT_THROW((void)BytesFromWindows1252Utf8("\xC2\x80"), JsonError); // 0x80 is the euro sign
    // A lead byte with nothing after it is refused rather than dropped.
    EXPECT_THROW((void)BytesFromWindows1252Utf8("\xC3"), JsonError);
}

// The outline reader reads qeloutline's exact form back into items and remaining lines.
TEST(OutlineJsonReaderTest, ReadsTheExactFormBack) {
    // The smallest accepted output: no outline, no remaining lines and one final LF.
    const OutlineDocument empty = ParseOutlineJson("{\"outline\":null,\"remaining\":[]}\n");
    EXPECT_TRUE(empty.items.empty());
    EXPECT_TRUE(empty.remaining.empty());

    const OutlineDocument read = ParseOutlineJson(
        R"({"outline":{"caption":"R","children":[{"caption":"A","children":[{"caption":"B",)"
        R"("children":[]}]},{"caption":"\u001b)"
        "\xE2\x82\xAC"
        R"(","children":[]}]},"remaining":["x",")"
        "\xC2\x81"
        R"("]})"
        "\n");
    EXPECT_EQ(read.items,
              (std::vector<OutlineEntry>{{0, "R"}, {1, "A"}, {2, "B"}, {1, "\x1b\x80"}}));
    EXPECT_EQ(read.remaining, (std::vector<std::string>{"x", "\x81"}));
}

// Each text differs from an accepted one in one respect; the outline reader refuses it, so that
// output that is valid JSON but not qeloutline's form fails the tests and the fuzzer.
class OutlineJsonReaderRefusesTest : public testing::TestWithParam<Unreadable> {};

TEST_P(OutlineJsonReaderRefusesTest, ThrowsJsonError) {
    EXPECT_THROW((void)ParseOutlineJson(GetParam().text), JsonError);
}

// Plain JSON allows one blank after a colon, but here it is refused, as in the canonical form. The
// reader also holds each key's name and place, each value's kind at every depth, and the end of
// the text to a single LF. A caption that only a character outside the window's code page could
// spell, such as U+0100, is refused just as BytesFromWindows1252Utf8 refuses it.
INSTANTIATE_TEST_SUITE_P(
    NotQelOutlinesForm, OutlineJsonReaderRefusesTest,
    testing::Values(
        // The end of the output: exactly one LF.
        Unreadable{"NoFinalLf", R"({"outline":null,"remaining":[]})"},
        Unreadable{"TwoFinalLfs", "{\"outline\":null,\"remaining\":[]}\n\n"},
        Unreadable{"FinalCrLf", "{\"outline\":null,\"remaining\":[]}\r\n"}, Unreadable{"Empty", ""},
        Unreadable{"LfOnly", "\n"},
        // The document: an object of "outline" then "remaining", nothing else.
        Unreadable{"DocumentAnArray", "[null,[]]\n"},
        Unreadable{"SwappedKeys", "{\"remaining\":[],\"outline\":null}\n"},
        Unreadable{"OutlineMisnamed", "{\"Outline\":null,\"remaining\":[]}\n"},
        Unreadable{"RemainingMisnamed", "{\"outline\":null,\"remainder\":[]}\n"},
        Unreadable{"ExtraMember", "{\"outline\":null,\"remaining\":[],\"more\":[]}\n"},
        Unreadable{"RemainingMissing", "{\"outline\":null}\n"},
        Unreadable{"BlankAfterColon", "{\"outline\": null,\"remaining\":[]}\n"},
        Unreadable{"OutlineAnArray", "{\"outline\":[],\"remaining\":[]}\n"},
        Unreadable{"OutlineFalse", "{\"outline\":false,\"remaining\":[]}\n"},
        Unreadable{"OutlineAString", "{\"outline\":\"R\",\"remaining\":[]}\n"},
        Unreadable{"RemainingNull", "{\"outline\":null,\"remaining\":null}\n"},
        Unreadable{"RemainingAnObject", "{\"outline\":null,\"remaining\":{}}\n"},
        Unreadable{"RemainingLineANumber", "{\"outline\":null,\"remaining\":[1]}\n"},
        // An item: an object of "caption", a string, then "children", an array of items.
        Unreadable{"ItemKeysSwapped", R"({"outline":{"children":[],"caption":"R"},"remaining":[]})"
                                      "\n"},
        Unreadable{"CaptionMisnamed", R"({"outline":{"Caption":"R","children":[]},"remaining":[]})"
                                      "\n"},
        Unreadable{"ChildrenMisnamed", R"({"outline":{"caption":"R","kids":[]},"remaining":[]})"
                                       "\n"},
        Unreadable{"ItemExtraMember",
                   R"({"outline":{"caption":"R","children":[],"level":0},"remaining":[]})"
                   "\n"},
        Unreadable{"ItemWithoutChildren", R"({"outline":{"caption":"R"},"remaining":[]})"
                                          "\n"},
        Unreadable{"CaptionANumber", R"({"outline":{"caption":1,"children":[]},"remaining":[]})"
                                     "\n"},
        Unreadable{"CaptionNull", R"({"outline":{"caption":null,"children":[]},"remaining":[]})"
                                  "\n"},
        Unreadable{"ChildrenAnObject", R"({"outline":{"caption":"R","children":{}},"remaining":[]})"
                                       "\n"},
        Unreadable{"ChildrenNull", R"({"outline":{"caption":"R","children":null},"remaining":[]})"
                                   "\n"},
        Unreadable{"ChildNull", R"({"outline":{"caption":"R","children":[null]},"remaining":[]})"
                                "\n"},
        Unreadable{"GrandchildCaptionANumber",
                   R"({"outline":{"caption":"R","children":[{"caption":"A","children":[)"
                   R"({"caption":2,"children":[]}]}]},"remaining":[]})"
                   "\n"},
        // A character that no byte stands for in the window's code page.
        Unreadable{"CaptionNotWindows1252",
                   "{\"outline\":{\"caption\":\"\xC4\x80\",\"children\":[]},\"remaining\":[]}\n"}),
    [](const testing::TestParamInfo<Unreadable>& param) { return std::string(param.param.name); });

} // namespace
} // namespace qel::test
