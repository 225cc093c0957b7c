/*
 * Runs the qeloutline program as a child process and checks its exit code, standard output and
 * standard error for each case. RunCli passes arguments and, when asked, a prepare step that
 * points stdout at another file, and StdinFromTerminal is a prepare step that makes stdin a
 * pseudo-terminal. The cases cover indented text and JSON output, how caption bytes are escaped,
 * an empty outline, usage errors (exit 2), files that cannot be opened (exit 1), help and version,
 * and a write that fails.
 */
#include "child_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ProcessResult = qel::test::ChildOutcome;

// The outline and remaining lines the first two tests expect are what qeloutline prints for this
// fixture.
const std::string kExample = QEL_TEST_DATA "/thirteen-lines.QEL";
// Every usage complaint ends with these exact two lines, and the help output begins with them.
const std::string kUsage = "Usage: qeloutline [--json] [--utf8] [FILE]\n"
                           "       qeloutline --diff [--json] [--utf8] OLD NEW\n";

// Runs qeloutline; stdoutPath, when given, replaces its stdout (for example /dev/full).
ProcessResult RunCli(const std::vector<std::string>& args, const std::string& stdoutPath = {}) {
    // An empty path leaves stdout as RunProgram sets it up, which is where r.out is captured from.
    if (stdoutPath.empty())
        return qel::test::RunProgram(QELOUTLINE_PATH, args);
    return qel::test::RunProgram(QELOUTLINE_PATH, args, [&] {
        // The prepare step returns false if the file cannot be opened for writing or cannot be
        // duplicated onto STDOUT_FILENO.
        const int fd = ::open(stdoutPath.c_str(), O_WRONLY);
        return fd >= 0 && ::dup2(fd, STDOUT_FILENO) == STDOUT_FILENO;
    });
}

// A file of bytes in a temporary folder of its own, removed with it.
class TempFile {
public:
    // dir_ is declared before path_, so it is built first and Write can run in path_'s
    // initializer. In reverse order, dir_ would not yet exist.
    explicit TempFile(const std::string& bytes) : path_(dir_.Write("input.QEL", bytes)) {}
    [[nodiscard]] const std::string& Path() const noexcept { return path_; }

private:
    qel::test::TempDir dir_;
    std::string path_;
};

// For RunProgram's prepare: standard input becomes a new pseudo-terminal.
bool StdinFromTerminal() {
    // The open, grantpt, unlockpt sequence must succeed before the slave side can be opened, and
    // any failure returns false. O_NOCTTY keeps the child from taking the terminal as its
    // controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return false;
    const char* const name = ::ptsname(master);
    const int terminal = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY);
    // With the slave on STDIN_FILENO, qeloutline sees a terminal on stdin and so cannot fall back
    // to reading it when no FILE is given.
    return terminal >= 0 && ::dup2(terminal, STDIN_FILENO) == STDIN_FILENO;
}

// Each depth adds two spaces. Stop bits sits at depth 3, so it gets six.
TEST(QelOutlineTest, PrintsTheOutlineAsIndentedText) {
    const ProcessResult r = RunCli({kExample});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Setup\n"
                     "  Scale\n"
                     "    Capacity\n"
                     "    Units\n"
                     "  Serial\n"
                     "    Baud\n"
                     "    Parity\n"
                     "      Stop bits\n"
                     "  Display\n");
}

// The JSON is one line ending in a newline. children is always present, even when empty, and
// remaining lists the lines outside the outline in their original order.
TEST(QelOutlineTest, PrintsTheOutlineAndTheRemainingLinesAsJson) {
    const ProcessResult r = RunCli({"--json", kExample});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, R"({"outline":{"caption":"Setup","children":[)"
                     R"({"caption":"Scale","children":[{"caption":"Capacity","children":[]},)"
                     R"({"caption":"Units","children":[]}]},)"
                     R"({"caption":"Serial","children":[{"caption":"Baud","children":[]},)"
                     R"({"caption":"Parity","children":[{"caption":"Stop bits","children":[]}]}]},)"
                     R"({"caption":"Display","children":[]}]},)"
                     R"("remaining":["Comment: first","Comment: second","0:End","2:Hidden"]})"
                     "\n");
}

TEST(QelOutlineTest, OptionsMayFollowTheFileName) {
    EXPECT_EQ(RunCli({kExample, "--json"}).out, RunCli({"--json", kExample}).out);
    // JSON is UTF-8 already: --utf8 beside it changes nothing.
    EXPECT_EQ(RunCli({"--utf8", kExample, "--json"}).out, RunCli({"--json", kExample}).out);
}

TEST(QelOutlineTest, JsonWritesEachByteAsOneCharacterAndEscapesOnlyWhatItMust) {
    // Captions keep tabs, quotes, backslashes, control bytes and bytes above 127 as they are.
    const TempFile file("1:R\"oot\\\n2:\t\x01\x1f\x7f\x08\x0c/\n2:\xe9\xff\x80\nabcd:\x0b\n");
    const ProcessResult r = RunCli({"--json", file.Path()});
    EXPECT_EQ(r.exitCode, 0);
    // 0x80 is the euro sign in Windows-1252, as the window shows it.
    EXPECT_EQ(r.out, "{\"outline\":{\"caption\":\"R\\\"oot\\\\\",\"children\":["
                     "{\"caption\":\"\\t\\u0001\\u001f\x7f\\b\\f/\",\"children\":[]},"
                     "{\"caption\":\"\xc3\xa9\xc3\xbf\xe2\x82\xac\",\"children\":[]}]},"
                     "\"remaining\":[\"abcd:\\u000b\"]}\n");

    // Text form writes each caption's bytes unchanged, only indented.
    const ProcessResult text = RunCli({file.Path()});
    EXPECT_EQ(text.out, "R\"oot\\\n  \t\x01\x1f\x7f\x08\x0c/\n  \xe9\xff\x80\n");
}

// When no line becomes an outline item, text output is empty and JSON gives "outline":null, with
// every line kept in remaining.
TEST(QelOutlineTest, AnEmptyOutlinePrintsNothingOrNull) {
    const TempFile file("123:no key line\nlong: no key line either\n");
    const ProcessResult text = RunCli({file.Path()});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out, "");
    const ProcessResult json = RunCli({"--json", file.Path()});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out,
              R"({"outline":null,"remaining":["123:no key line","long: no key line either"]})"
              "\n");
    // An empty file gives both a null outline and an empty remaining array.
    const TempFile empty("");
    EXPECT_EQ(RunCli({"--json", empty.Path()}).out, "{\"outline\":null,\"remaining\":[]}\n");
}

TEST(QelOutlineTest, WrongUsageExitsWithTwo) {
    // Without FILE, standard input is read unless it is a terminal: then it is wrong usage. Each
    // complaint is a sentence, as qelview's are, followed by the usage line.
    struct Case {
        std::vector<std::string> args;
        std::string complaint;
    };
    const std::string terminal = "No FILE given, and standard input is a terminal.";
    const std::vector<Case> cases = {
        {{}, terminal},
        {{"--json"}, terminal},
        {{"a.QEL", "b.QEL"}, "Only one FILE can be given."},
        {{"--jsn", "a.QEL"}, "Unknown option '--jsn'."},
        {{"-j", "a.QEL"}, "Unknown option '-j'."},
    };
    for (const Case& c : cases) {
        // Every case runs with a terminal on stdin, so both argument-free cases reach the terminal
        // complaint rather than waiting on input.
        const ProcessResult r = qel::test::RunProgram(QELOUTLINE_PATH, c.args, StdinFromTerminal);
        // Describe adds the child's details to the failure message, since every case shares these
        // assertions.
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(c.args) << r.Describe();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "qeloutline: " + c.complaint + "\n" + kUsage);
    }
}

TEST(QelOutlineTest, DoubleDashEndsTheOptions) {
    // After "--", "--json" is taken as a file name, so the error is an open failure (exit 1) and
    // not a usage error.
    const ProcessResult r = RunCli({"--", "--json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "qeloutline: Cannot open file --json.\n");
}

TEST(QelOutlineTest, HelpAndVersionGoToStdout) {
    const ProcessResult help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 only matches at the start, so this checks that the help begins with
    // kUsage.
    EXPECT_EQ(help.out.rfind(kUsage, 0), 0u);
    EXPECT_EQ(help.err, "");
    const ProcessResult version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "qeloutline " QEL_VERSION "\n");
}

// A console 80 columns wide (Windows' default) shows each line of the help on one row.
TEST(QelOutlineTest, HelpFitsEightyColumns) {
    const ProcessResult help = RunCli({"--help"});
    std::size_t lines = 0;
    // lines counts each newline-terminated line, and start moves past each '\n' in turn.
    for (std::size_t start = 0; start < help.out.size(); ++lines) {
        const std::size_t end = help.out.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the help ends in a line break";
        // end - start is the length of the line without its '\n'. At most 79 characters leaves the
        // 80th column free.
        EXPECT_LE(end - start, 79u) << help.out.substr(start, end - start);
        start = end + 1;
    }
    // More than ten lines shows the help holds more than the usage lines.
    EXPECT_GT(lines, 10u);
}

// Windows' help switch is a path on POSIX, opened as any other (the root has no file "?").
TEST(QelOutlineTest, SlashQuestionMarkIsAFileNameHere) {
    const ProcessResult r = RunCli({"/?"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qeloutline: Cannot open file /?.\n");
}

TEST(QelOutlineTest, AFailedWriteIsAnErrorNotASuccess) {
    // Writing to /dev/full fails with ENOSPC. qeloutline must report this and exit 1 even though
    // the outline itself was built without trouble.
    const ProcessResult r = RunCli({kExample}, "/dev/full");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "qeloutline: write error: No space left on device.\n");
}

} // namespace
