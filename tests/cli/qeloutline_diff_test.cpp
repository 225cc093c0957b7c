// qeloutline --diff run as a program: its two output forms, its exit statuses and standard input.
#include "child_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ProcessResult = qel::test::ChildOutcome;

// Expected after each usage error, following that error's own line.
const std::string kUsage = "Usage: qeloutline [--json] [--utf8] [FILE]\n"
                           "       qeloutline --diff [--json] [--utf8] OLD NEW\n";

// A section renamed with one child added, a leaf changed three levels down, the rest the same.
constexpr std::string_view kOld = "Comment: before service\n"
                                  "1:Device\n2:Scale\n3:Capacity\n3:Units\n"
                                  "2:Serial\n3:Baud\n4:Rate\n2:Display\n";
// kOld starts and kNew ends with a comment line, which is no item and must not show in the diff.
// Scale becomes Weighing with Zero added under it, and Rate under Serial and Baud becomes Rate 2.
constexpr std::string_view kNew = "1:Device\n2:Weighing\n3:Capacity\n3:Units\n3:Zero\n"
                                  "2:Serial\n3:Baud\n4:Rate 2\n2:Display\n"
                                  "Comment: after service\n";

class QelOutlineDiffTest : public testing::Test {
protected:
    // Members are built in declaration order, and dir_ is declared before old_ and new_. So dir_
    // exists before they use it to write their files.
    QelOutlineDiffTest() : old_(dir_.Write("old.QEL", kOld)), new_(dir_.Write("new.QEL", kNew)) {}

    // Runs qeloutline; with stdinPath, that file is its standard input.
    static ProcessResult Run(const std::vector<std::string>& args,
                             const std::string& stdinPath = "/dev/null") {
        // The setup function opens stdinPath and puts it on standard input, returning false if
        // either step fails. The /dev/null default gives a "-" argument an empty input.
        return qel::test::RunProgram(QELOUTLINE_PATH, args, [&] {
            const int fd = ::open(stdinPath.c_str(), O_RDONLY);
            return fd >= 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
        });
    }

    qel::test::TempDir dir_;
    std::string old_;
    std::string new_;
};

TEST_F(QelOutlineDiffTest, PrintsAUnifiedOutlineAndExitsWithOne) {
    const ProcessResult r = Run({"--diff", old_, new_});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_EQ(r.err, "");
    // Only changed items and their ancestors are printed. Each line has one marker character, then
    // two spaces per depth below the root, so "+    Zero" is an addition at depth 2. Capacity,
    // Units and Display are unchanged with no changed descendants, so they are left out.
    EXPECT_EQ(r.out, "--- " + old_ + "\n+++ " + new_ + "\n" +
                         " Device\n"
                         "-  Scale\n"
                         "+  Weighing\n"
                         "+    Zero\n"
                         "   Serial\n"
                         "     Baud\n"
                         "-      Rate\n"
                         "+      Rate 2\n");
}

TEST_F(QelOutlineDiffTest, JsonGivesTheWholeMergedOutline) {
    const ProcessResult r = Run({"--json", "--diff", old_, new_});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    // JSON gives every item with a state. The renamed section with kept children is "changed" with
    // its "old" caption, while the changed leaf is a "removed" item followed by an "added" one.
    EXPECT_EQ(r.out,
              R"({"diff":{"caption":"Device","state":"same","children":[)"
              R"({"caption":"Weighing","state":"changed","old":"Scale","children":[)"
              R"({"caption":"Capacity","state":"same","children":[]},)"
              R"({"caption":"Units","state":"same","children":[]},)"
              R"({"caption":"Zero","state":"added","children":[]}]},)"
              R"({"caption":"Serial","state":"same","children":[{"caption":"Baud","state":"same",)"
              R"("children":[{"caption":"Rate","state":"removed","children":[]},)"
              R"({"caption":"Rate 2","state":"added","children":[]}]}]},)"
              R"({"caption":"Display","state":"same","children":[]}]}})"
              "\n");
}

TEST_F(QelOutlineDiffTest, EqualOutlinesPrintNothingAndExitWithZero) {
    // Lines that are no items take no part.
    const std::string same = dir_.Write("same.QEL", "Note: other comments\n1:Device\n2:Scale\n"
                                                    "3:Capacity\n3:Units\n2:Serial\n3:Baud\n"
                                                    "4:Rate\n2:Display\n0:End\n2:Gone\n");
    // The extra comment line before the outline and the "0:End" and "2:Gone" lines after it must
    // make no difference.
    const ProcessResult text = Run({"--diff", old_, same});
    EXPECT_EQ(text.exitCode, 0) << text.Describe();
    EXPECT_EQ(text.out, "");
    const ProcessResult json = Run({"--diff", "--json", old_, old_});
    EXPECT_EQ(json.exitCode, 0);
    // With --json, equal files still give the whole outline, every item "same". rfind at position
    // 0 only checks that the output starts with the root.
    EXPECT_EQ(json.out.rfind(R"({"diff":{"caption":"Device","state":"same","children":[)", 0), 0u);

    const std::string none = dir_.Write("none.QEL", "Comment: no key line\n");
    const std::string empty = dir_.Write("empty.QEL", "");
    const ProcessResult nothing = Run({"--diff", "--json", none, empty});
    EXPECT_EQ(nothing.exitCode, 0);
    // With no outline on either side, the JSON diff is null and the files count as equal.
    EXPECT_EQ(nothing.out, "{\"diff\":null}\n");
}

TEST_F(QelOutlineDiffTest, AFileWithoutAnOutlineHasEverythingAddedOrRemoved) {
    const std::string empty = dir_.Write("empty.QEL", "");
    const std::string small = dir_.Write("small.QEL", "1:Root\n2:A\n3:x\n");
    // Against a file with no outline, every item is printed, all "+" one way and all "-" the
    // other, still indented by depth, and the exit is 1.
    const ProcessResult added = Run({"--diff", empty, small});
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_EQ(added.out, "--- " + empty + "\n+++ " + small + "\n+Root\n+  A\n+    x\n");
    const ProcessResult removed = Run({"--diff", small, empty});
    EXPECT_EQ(removed.exitCode, 1);
    EXPECT_EQ(removed.out, "--- " + small + "\n+++ " + empty + "\n-Root\n-  A\n-    x\n");
}

TEST_F(QelOutlineDiffTest, Utf8WritesCaptionsAsTheWindowShowsThem) {
    const std::string a = dir_.Write("a.QEL", "1:Caf\xe9\n2:\x80 5\n");
    const std::string b = dir_.Write("b.QEL", "1:Caf\xe9\n2:\x80 6\n");
    const ProcessResult raw = Run({"--diff", a, b});
    // Without --utf8 the caption bytes are written unchanged. With it they are written as UTF-8 of
    // their Windows-1252 characters, so 0xE9 becomes C3 A9 and 0x80 becomes E2 82 AC.
    EXPECT_EQ(raw.out, "--- " + a + "\n+++ " + b + "\n Caf\xe9\n-  \x80 5\n+  \x80 6\n");
    const ProcessResult utf8 = Run({"--diff", "--utf8", a, b});
    EXPECT_EQ(utf8.exitCode, 1);
    EXPECT_EQ(utf8.out,
              "--- " + a + "\n+++ " + b + "\n Caf\xc3\xa9\n-  \xe2\x82\xac 5\n+  \xe2\x82\xac 6\n");
}

TEST_F(QelOutlineDiffTest, DashReadsStandardInputAsEitherFile) {
    const ProcessResult byName = Run({"--diff", old_, new_});
    const ProcessResult newFromStdin = Run({"--diff", old_, "-"}, new_);
    EXPECT_EQ(newFromStdin.exitCode, 1) << newFromStdin.Describe();
    // The same lines after the header, which names the file as given.
    const auto body = [](const std::string& out) { return out.substr(out.find("\n+++ ")); };
    // Skipping "\n+++ " (5 bytes), the name and its LF leaves the lines after the header. That is
    // 6 + 1 for the name "-", and 6 + new_.size() for the file's name.
    EXPECT_EQ(body(newFromStdin.out).substr(6 + 1), body(byName.out).substr(6 + new_.size()));
    EXPECT_EQ(newFromStdin.out.rfind("--- " + old_ + "\n+++ -\n", 0), 0u);
    const ProcessResult oldFromStdin = Run({"--diff", "-", new_}, old_);
    EXPECT_EQ(oldFromStdin.exitCode, 1);
    // Standard input can stand for OLD as well, and the "---" line then writes it as "-".
    EXPECT_EQ(oldFromStdin.out.rfind("--- -\n+++ " + new_ + "\n Device\n-  Scale\n", 0), 0u);
    // Standard input through a pipe, equal to the other file.
    const ProcessResult piped = qel::test::RunProgram(
        "/bin/sh", {"-c", "cat \"$1\" | \"$0\" --diff - \"$1\"", QELOUTLINE_PATH, old_});
    EXPECT_EQ(piped.exitCode, 0) << piped.Describe();
    EXPECT_EQ(piped.out, "");
}

TEST_F(QelOutlineDiffTest, TroubleExitsWithTwo) {
    const std::string missing = dir_.File("missing.QEL");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Each case fails before any output. A missing file on either side, a directory and /dev/zero
    // all give the same open error. Too few names, too many names, "-" for both, or an unknown
    // option each add the usage text.
    const std::vector<Case> cases = {
        {{"--diff", missing, new_}, "qeloutline: Cannot open file " + missing + ".\n"},
        {{"--diff", old_, missing}, "qeloutline: Cannot open file " + missing + ".\n"},
        {{"--diff", old_, dir_.Path().string()},
         "qeloutline: Cannot open file " + dir_.Path().string() + ".\n"},
        {{"--diff", old_, "/dev/zero"}, "qeloutline: Cannot open file /dev/zero.\n"},
        {{"--diff"}, "qeloutline: --diff needs two files, OLD and NEW.\n" + kUsage},
        {{"--diff", old_}, "qeloutline: --diff needs two files, OLD and NEW.\n" + kUsage},
        {{"--diff", old_, new_, new_},
         "qeloutline: Only two files, OLD and NEW, can be given with --diff.\n" + kUsage},
        {{"--diff", "-", "-"},
         "qeloutline: Only one of OLD and NEW can be standard input.\n" + kUsage},
        {{"--diff", "--jsn", old_, new_}, "qeloutline: Unknown option '--jsn'.\n" + kUsage},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(c.args) << r.Describe();
        EXPECT_EQ(r.out, "") << testing::PrintToString(c.args);
        EXPECT_EQ(r.err, c.err);
    }
    // A failed write is trouble too, not a difference.
    const ProcessResult full = qel::test::RunProgram(QELOUTLINE_PATH, {"--diff", old_, new_}, [] {
        // Writing to /dev/full fails with ENOSPC. Although the files differ, the expected exit is
        // 2, and the message carries the system's error text.
        const int fd = ::open("/dev/full", O_WRONLY);
        return fd >= 0 && ::dup2(fd, STDOUT_FILENO) == STDOUT_FILENO;
    });
    EXPECT_EQ(full.exitCode, 2) << full.Describe();
    EXPECT_EQ(full.err, "qeloutline: write error: No space left on device.\n");
}

TEST_F(QelOutlineDiffTest, DoubleDashAndOptionsAfterTheNames) {
    const ProcessResult before = Run({"--diff", "--json", old_, new_});
    // Options may follow the file names, and "--" may precede them; both runs must print what the
    // usual order prints.
    EXPECT_EQ(Run({old_, new_, "--json", "--diff"}).out, before.out);
    EXPECT_EQ(Run({"--diff", "--json", "--", old_, new_}).out, before.out);
}

} // namespace
