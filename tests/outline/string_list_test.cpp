/*
 * Tests TStringList, which holds text as lines. SetText splits at CR, LF or CR LF and stops at the
 * first NUL byte, Delete removes a line anywhere, and an out-of-range index throws. LoadFromFile
 * replaces the lines with a file's bytes, read unchanged. A path that cannot be opened raises
 * EFOpenError and leaves the earlier lines in place; SystemUnopenablePaths adds the current
 * system's own paths of that kind to the ones tried here.
 */
#include "errors.h"
#include "outline_text.h"
#include "string_list.h"
#include "string_list_system_test.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using qel::test::Lines;

struct SplitCase {
    std::string content;
    std::vector<std::string> lines;
};

// Lets gtest print a failing case by its escaped content.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.content);
}

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsAtLineBreaksAndStopsAtNul) {
    qel::TStringList list;
    list.SetText(GetParam().content);
    EXPECT_EQ(Lines(list), GetParam().lines);
}

// A break is CR, LF or the pair CR LF, so LF CR and CR CR LF each leave an empty line between. A
// break at the very end adds no empty last line, a NUL ends the text even before the first line,
// and blanks and tabs are kept.
INSTANTIATE_TEST_SUITE_P(
    Contents, SplitTest,
    testing::Values(SplitCase{"a\r\nb\r\n", {"a", "b"}}, SplitCase{"a\r\nb", {"a", "b"}},
                    SplitCase{"a\nb", {"a", "b"}}, SplitCase{"a\rb", {"a", "b"}},
                    SplitCase{"a\n\rb", {"a", "", "b"}}, SplitCase{"a\r\r\nb", {"a", "", "b"}},
                    SplitCase{"a\r\n\r\nb", {"a", "", "b"}}, SplitCase{"a\r\n\r\n", {"a", ""}},
                    SplitCase{"\r\n", {""}}, SplitCase{"\r\na", {"", "a"}},
                    SplitCase{std::string("a\0b\r\n", 5), {"a"}},
                    SplitCase{std::string("\0a", 2), {}}, SplitCase{"", {}},
                    SplitCase{"one line", {"one line"}}, SplitCase{"x\n\n", {"x", ""}},
                    SplitCase{"\n\r\r\n\n", {"", "", "", ""}},
                    // UTF-16 and byte-order marks: tests/robustness/odd_content_test.cpp.
                    SplitCase{" a \t\r b\t", {" a \t", " b\t"}}));

// A plain model of the list, to check the gap that Delete keeps against.
TEST(StringListTest, DeleteAnywhereMatchesAPlainVector) {
    std::string content;
    for (int i = 0; i < 300; ++i)
        content += "line " + std::to_string(i) + "\n";
    qel::TStringList list;
    list.SetText(content);
    std::vector<std::string> model = Lines(list);

    // All 300 lines are deleted one at a time. The count is compared after each deletion and the
    // full contents whenever the size is a multiple of 17. The fixed seed repeats the same order
    // on every run.
    std::mt19937 random(12345);
    std::size_t cursor = 0;
    while (!model.empty()) {
        // Mostly at a moving cursor, as the outline build deletes, sometimes anywhere.
        std::size_t at = cursor;
        if (random() % 4 == 0)
            at = random() % model.size();
        // The cursor can stand one past the last line after a deletion at the end, so the index is
        // clamped to the last line.
        at = std::min(at, model.size() - 1);
        list.Delete(at);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        cursor = (random() % 3 == 0) ? at + 1 : at;
        ASSERT_EQ(list.Count(), model.size());
        if (model.size() % 17 == 0) {
            ASSERT_EQ(Lines(list), model);
        }
    }
    EXPECT_EQ(list.Count(), 0u);
}

TEST(StringListTest, IndexOutOfBoundsThrows) {
    qel::TStringList list;
    list.SetText("a\nb\n");
    // Index 2 in a two-line list is one past the end: both the read and the delete throw, and the
    // list stays as it was.
    EXPECT_THROW((void)list.Strings(2), qel::Exception);
    EXPECT_THROW(list.Delete(2), qel::Exception);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b"}));
}

class LoadFromFileTest : public testing::Test {
protected:
    // Writes the bytes into the fixture's temporary directory and returns the path to load.
    [[nodiscard]] std::string Write(const std::string& name, const std::string& bytes) const {
        return dir_.Write(name, bytes);
    }

    qel::test::TempDir dir_;
};

TEST_F(LoadFromFileTest, ReadsTheFileAndReplacesTheLines) {
    qel::TStringList list;
    list.SetText("old\n");
    // Loading replaces the old line. A lone CR breaks a line, and the text after the last break is
    // a line of its own.
    list.LoadFromFile(Write("a.QEL", "1:Setup\r\n2:Scale\rtail"));
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"1:Setup", "2:Scale", "tail"}));
    // An empty file leaves no lines at all.
    list.LoadFromFile(Write("empty.QEL", ""));
    EXPECT_EQ(list.Count(), 0u);
}

// Bytes that a C runtime reading text would change: CR LF, and 0x1A, which ends a text file on
// Windows.
TEST_F(LoadFromFileTest, ReadsEveryByteAsItIs) {
    qel::TStringList list;
    list.LoadFromFile(Write("binary.QEL", "1:Setup\r\n2:Sc\x1a"
                                          "ale\r\n3:Capacity\n\x1a\r\n"));
    // 0x1A stays as a byte both inside a line and as a line of its own, and CR LF splits lines as
    // it does in SetText.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"1:Setup",
                                                     "2:Sc\x1a"
                                                     "ale",
                                                     "3:Capacity", "\x1a"}));
}

// Names are UTF-8 (on Windows, turned into the wide name), so every name opens.
TEST_F(LoadFromFileTest, OpensNamesWithAnyCharacter) {
    for (const std::u8string name : {u8"caf\u00e9.QEL", u8"\u0444\u0430\u0439\u043b.QEL",
                                     u8"\u8a2d\u5b9a.QEL", u8"with blanks .QEL"}) {
        // The u8string is copied byte for byte into a plain string, which is the UTF-8 path given
        // to LoadFromFile.
        const std::string utf8(name.begin(), name.end());
        SCOPED_TRACE(utf8);
        {
            // The file is written through the filesystem path built from the UTF-8 name, apart
            // from the string that LoadFromFile later gets.
            std::ofstream file(dir_.Path() / name, std::ios::binary);
            file << "1:" << utf8 << "\n";
        }
        qel::TStringList list;
        list.LoadFromFile(dir_.Path().string() + "/" + utf8);
        EXPECT_EQ(Lines(list), std::vector<std::string>{"1:" + utf8});
    }
}

TEST_F(LoadFromFileTest, UnopenablePathsRaiseEFOpenErrorAndKeepTheList) {
    // A missing file, the directory itself and the empty path, followed by the current system's
    // own paths.
    std::vector<std::string> paths = {dir_.File("missing.QEL"), dir_.Path().string(), ""};
    for (std::string& path : SystemUnopenablePaths(dir_))
        paths.push_back(std::move(path));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        qel::TStringList list;
        list.SetText("kept\n");
        try {
            list.LoadFromFile(path);
            ADD_FAILURE() << "no error";
        } catch (const qel::EFOpenError& error) {
            // The message holds the path as it was given, and the error is also an EStreamError.
            EXPECT_EQ(error.Message(), "Cannot open file " + path);
            EXPECT_NE(dynamic_cast<const qel::EStreamError*>(&error), nullptr);
        }
        EXPECT_EQ(Lines(list), std::vector<std::string>{"kept"});
    }
}

} // namespace
