// The copy of a program that another user can run: tests that run qeloutline as user nobody rely
// on it when the build folder lies where nobody cannot reach (a checkout below /root).
#include "child_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

TEST(ProgramCopyForEveryUserTest, NobodyRunsTheCopyOfAProgramInAFolderClosedToOthers) {
    if (::geteuid() != 0 || !CanRunAsNobody())
        GTEST_SKIP() << "needs root, to run a program as user nobody";
    // The program in a folder of mode 0700, as a build below /root is.
    const TempDir dir;
    const fs::path closed = dir.Path() / "closed";
    fs::create_directory(closed);
    fs::permissions(closed, fs::perms::owner_all);
    const fs::path original = closed / "qeloutline";
    fs::copy_file(QELOUTLINE_PATH, original);

    const auto asNobody = [] { return BecomeNobody(); };
    const ChildOutcome unreachable = RunProgram(original.string(), {"--version"}, asNobody);
    ASSERT_EQ(unreachable.exitCode, 127) << "nobody ran a program it cannot reach\n"
                                         << unreachable.Describe();

    fs::path folder;
    {
        const ProgramCopyForEveryUser copy(original);
        folder = copy.Folder();
        EXPECT_EQ(copy.Program().filename(), "qeloutline");
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec);
        const ChildOutcome copied = RunProgram(copy.Program().string(), {"--version"}, asNobody);
        EXPECT_EQ(copied.exitCode, 0) << copied.Describe();
        EXPECT_EQ(copied.out.rfind("qeloutline ", 0), 0u) << copied.out;
    }
    EXPECT_FALSE(fs::exists(folder)) << "the copy's folder outlived it: " << folder;
}

TEST(ProgramCopyForEveryUserTest, AMissingProgramIsReportedNotCopied) {
    const TempDir dir;
    try {
        const ProgramCopyForEveryUser copy(dir.Path() / "missing");
        FAIL() << "copied a missing program to " << copy.Program();
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace qel::test
