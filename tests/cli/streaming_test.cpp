// qeloutline writing as it reads: the same output as the line-list build for every fixture, from
// a file, a pipe, standard input or a FIFO; the window's characters in JSON and with --utf8; and
// file names with control bytes escaped on stderr.
#include "child_process.h"
#include "errors.h"
#include "outline_builder.h"
#include "outline_json.h"
#include "outline_replay.h"
#include "string_list.h"
#include "temp_dir.h"
#include "tree_nodes.h"
#include "windows1252_chart.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// What the line-list build (the window's path) writes for bytes, in each form of qeloutline.
struct BuildOutputs {
    std::string text;
    std::string utf8;
    std::string json;
};

BuildOutputs LineListOutputs(const std::string& bytes) {
    TStringList lines;
    lines.SetText(bytes);
    TTreeNodes nodes;
    BuildOutline(lines, nodes);
    BuildOutputs outputs;
    for (const auto& [form, into] : {std::pair{OutputForm::Text, &outputs.text},
                                     std::pair{OutputForm::TextUtf8, &outputs.utf8},
                                     std::pair{OutputForm::Json, &outputs.json}}) {
        BufferedOutput out([into](std::string_view piece) { into->append(piece); });
        ReplayOutline(nodes, lines, form, out);
    }
    return outputs;
}

// For RunProgram's prepare: standard input becomes a pipe holding bytes, its writing end closed.
std::function<bool()> StdinFromPipe(const std::string& bytes) {
    return [bytes] {
        int ends[2];
        if (::pipe(ends) != 0)
            return false;
        // The pipe must hold all of it, as nothing reads while it is written.
        if (::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(bytes.size() + 4096)) < 0 &&
            bytes.size() > 65536)
            return false;
        const bool written =
            ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(ends[1]);
        return written && ::dup2(ends[0], STDIN_FILENO) == STDIN_FILENO;
    };
}

std::vector<fs::path> Fixtures() {
    std::vector<fs::path> files{QEL_EXAMPLES "/sample.QEL"};
    for (const char* folder : {QEL_TEST_DATA, QEL_FUZZ_CORPUS}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
    }
    return files;
}

TEST(QelOutlineStreamTest, WritesWhatTheLineListBuildWritesForEveryFixtureFromFileAndPipe) {
    const std::vector<fs::path> fixtures = Fixtures();
    ASSERT_GT(fixtures.size(), 20u);
    for (const fs::path& fixture : fixtures) {
        const std::string bytes = ReadFile(fixture);
        const BuildOutputs expected = LineListOutputs(bytes);
        const std::vector<std::pair<std::vector<std::string>, const std::string*>> forms = {
            {{}, &expected.text}, {{"--utf8"}, &expected.utf8}, {{"--json"}, &expected.json}};
        for (const auto& [options, want] : forms) {
            std::vector<std::string> fromFile = options;
            fromFile.push_back(fixture.string());
            const ChildOutcome file = RunProgram(QELOUTLINE_PATH, fromFile);
            EXPECT_EQ(file.exitCode, 0) << fixture << file.Describe();
            EXPECT_EQ(file.out, *want) << fixture << " " << testing::PrintToString(options);

            std::vector<std::string> dash = options;
            dash.emplace_back("-");
            for (const std::vector<std::string>& args : {options, dash}) {
                const ChildOutcome piped = RunProgram(QELOUTLINE_PATH, args, StdinFromPipe(bytes));
                EXPECT_EQ(piped.exitCode, 0) << fixture << piped.Describe();
                EXPECT_EQ(piped.out, *want)
                    << fixture << " from a pipe, args " << testing::PrintToString(args);
            }
        }
    }
}

TEST(QelOutlineStreamTest, ReadsAFifoToItsEnd) {
    const fs::path fifo =
        fs::temp_directory_path() / ("qeloutline-fifo-" + std::to_string(::getpid()));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // Lines long enough to need several reads, written after qeloutline has started waiting.
    std::string text = "1:Root\n";
    for (int i = 0; i < 50'000; ++i)
        text += "2:item " + std::to_string(i) + "\nComment: " + std::to_string(i) + "\n";
    text += "0:End\n" + std::string(200'000, 'x') + "\n"; // read to the end all the same
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << text; });
    const ChildOutcome outcome = RunProgram(QELOUTLINE_PATH, {fifo.string()});
    writer.join();
    fs::remove(fifo);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.Describe();
    EXPECT_EQ(outcome.out, LineListOutputs(text).text);
}

// Every byte a caption can hold (all but NUL, CR and LF), one per item.
std::string EveryCaptionByte() {
    std::string text = "1:Root\n";
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != '\n' && byte != '\r') {
            text += "2:";
            text += static_cast<char>(byte);
            text += '\n';
        }
    }
    return text;
}

std::string Utf8(char32_t character) {
    std::string out;
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
    return out;
}

TEST(QelOutlineStreamTest, JsonWritesEveryByteAsTheCharacterTheWindowShows) {
    const std::string path =
        (fs::temp_directory_path() / ("qeloutline-bytes-" + std::to_string(::getpid()) + ".QEL"))
            .string();
    std::ofstream(path, std::ios::binary) << EveryCaptionByte();
    const ChildOutcome outcome = RunProgram(QELOUTLINE_PATH, {"--json", path});
    fs::remove(path);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.Describe();
    // Reads back, through the code page chart, to the very bytes.
    const OutlineDocument document = ParseOutlineJson(outcome.out);
    ASSERT_EQ(document.items.size(), 254u);
    std::size_t item = 1;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '\n' || byte == '\r')
            continue;
        EXPECT_EQ(document.items[item++].caption, std::string(1, static_cast<char>(byte)))
            << "byte " << byte;
        // Above the ASCII controls and quotes, the character stands in the output as it is.
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            const std::string written =
                "{\"caption\":\"" + Utf8(Windows1252Character(static_cast<unsigned char>(byte))) +
                "\",\"children\":[]}";
            EXPECT_NE(outcome.out.find(written), std::string::npos) << "byte " << byte;
        }
    }
    // The two outputs of one file agree: 0x96 is the en dash, and an undefined byte its C1 code.
    EXPECT_NE(outcome.out.find("\"\u2013\""), std::string::npos);
    EXPECT_NE(outcome.out.find("\"\xc2\x81\""), std::string::npos);
}

TEST(QelOutlineStreamTest, Utf8WritesTheTextOutlineAsTheWindowShowsIt) {
    const std::string bytes = EveryCaptionByte();
    const ChildOutcome raw = RunProgram(QELOUTLINE_PATH, {}, StdinFromPipe(bytes));
    const ChildOutcome utf8 = RunProgram(QELOUTLINE_PATH, {"--utf8"}, StdinFromPipe(bytes));
    ASSERT_EQ(raw.exitCode, 0) << raw.Describe();
    ASSERT_EQ(utf8.exitCode, 0) << utf8.Describe();
    std::string expected;
    for (const char c : raw.out)
        expected += Utf8(Windows1252Character(static_cast<unsigned char>(c)));
    EXPECT_EQ(utf8.out, expected);
    EXPECT_NE(utf8.out.find("  \u2013\n"), std::string::npos);
    EXPECT_NE(utf8.out, raw.out);
}

TEST(QelOutlineStreamTest, ControlBytesOfAFileNameAreEscapedOnStderr) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"title\x1b]0;owned\x07.QEL", "title\\x1b]0;owned\\a.QEL"},
        {"red\x1b[31m.QEL", "red\\x1b[31m.QEL"},
        {"two\nlines\r\t.QEL", "two\\nlines\\r\\t.QEL"},
        {"del\x7f\x01\x1f.QEL", "del\\x7f\\x01\\x1f.QEL"},
        {"caf\xe9 \xc3\xa9.QEL", "caf\xe9 \xc3\xa9.QEL"}, // bytes from 0x80 pass unchanged
    };
    const std::string folder = fs::temp_directory_path() / "qeloutline-missing-folder";
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        const ChildOutcome outcome = RunProgram(QELOUTLINE_PATH, {path});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "qeloutline: Cannot open file " + folder + "/" + c.shown + ".\n");
    }
    const ChildOutcome option = RunProgram(QELOUTLINE_PATH, {"--\x1b[2J"});
    EXPECT_EQ(option.exitCode, 2);
    EXPECT_EQ(option.err.rfind("qeloutline: Unknown option '--\\x1b[2J'.\n", 0), 0u) << option.err;
}

} // namespace
} // namespace qel::test
