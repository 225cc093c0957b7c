// Paths that cannot be read as a settings file: the core raises EFOpenError "Cannot open file
// PATH" at once (never blocking) and keeps the list; qeloutline reports it and exits 1 (it reads a
// FIFO, as a pipe).
#include "child_process.h"
#include "errors.h"
#include "string_list.h"
#include "temp_dir.h"
#include "unopenable_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel::test {
namespace {

std::string CaseName(const testing::TestParamInfo<Unopenable>& info) {
    return std::string(UnopenableName(info.param));
}

// Exit codes of the child that loads the path.
constexpr int kRaisedAndKept = 0;
constexpr int kLoaded = 1;
constexpr int kListChanged = 2;

class UnopenablePathTest : public testing::TestWithParam<Unopenable> {
protected:
    void SetUp() override {
        if (GetParam() == Unopenable::NoReadPermission) {
            if (::geteuid() == 0 && !CanRunAsNobody())
                GTEST_SKIP() << "running as root and cannot switch to user nobody";
            asNobody_ = ::geteuid() == 0;
        }
        unopenable_.emplace(GetParam(), dir_.Path());
        path_ = unopenable_->Path();
    }

    std::function<bool()> Prepare() const {
        if (!asNobody_)
            return {};
        return [] { return BecomeNobody(); };
    }

    TempDir dir_;
    std::optional<UnopenablePath> unopenable_;
    std::string path_;
    bool asNobody_ = false;
};

TEST_P(UnopenablePathTest, LoadFromFileRaisesEFOpenErrorAtOnceAndKeepsTheList) {
    const std::string path = path_;
    const bool asNobody = asNobody_;
    // In a child: a load that blocked would end in the timeout instead of hanging the suite.
    const ChildOutcome outcome = RunInChild(
        [&] {
            if (asNobody && !BecomeNobody())
                return 3;
            TStringList lines;
            lines.SetText("1:Kept\r\n2:Also kept");
            try {
                lines.LoadFromFile(path);
            } catch (const EStreamError& error) {
                // EFOpenError is the class; EStreamError its base, as callers may catch it.
                std::printf("%s|%s", dynamic_cast<const EFOpenError*>(&error) ? "EFOpenError" : "?",
                            error.Message().c_str());
                const bool kept = lines.Count() == 2 && lines.Strings(0) == "1:Kept" &&
                                  lines.Strings(1) == "2:Also kept";
                return kept ? kRaisedAndKept : kListChanged;
            }
            return kLoaded;
        },
        std::chrono::seconds(10));
    ASSERT_FALSE(outcome.timedOut) << "LoadFromFile blocked on " << path;
    ASSERT_EQ(outcome.exitCode, kRaisedAndKept) << outcome.Describe();
    EXPECT_EQ(outcome.out, "EFOpenError|Cannot open file " + path);
}

TEST_P(UnopenablePathTest, QelOutlineReportsTheErrorOnStderrAndExitsWithOne) {
    if (GetParam() == Unopenable::FifoWithoutWriter ||
        GetParam() == Unopenable::FifoWithWriterAndData)
        GTEST_SKIP() << "qeloutline reads FIFOs as pipes (tests/cli/streaming_test.cpp)";
    // User nobody may not reach the build folder (a checkout below /root): it runs a copy.
    std::string qeloutline = QELOUTLINE_PATH;
    std::optional<ProgramCopyForEveryUser> copy;
    if (asNobody_) {
        try {
            copy.emplace(qeloutline);
        } catch (const std::exception& error) {
            GTEST_SKIP() << "no copy of qeloutline that user nobody can run: " << error.what();
        }
        qeloutline = copy->Program().string();
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{path_}, std::vector<std::string>{"--json", path_}}) {
        const ChildOutcome outcome =
            RunProgram(qeloutline, args, Prepare(), std::chrono::seconds(10));
        ASSERT_FALSE(outcome.timedOut) << "qeloutline blocked on " << path_;
        EXPECT_EQ(outcome.exitCode, 1) << outcome.Describe();
        EXPECT_EQ(outcome.out, "");
        // The full stop follows the message unless it ends in a character not above ".".
        const std::string message = "Cannot open file " + path_;
        EXPECT_EQ(outcome.err, "qeloutline: " + message + (path_.empty() ? "" : ".") + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(BadPaths, UnopenablePathTest,
                         testing::Values(Unopenable::Missing, Unopenable::Folder,
                                         Unopenable::NoReadPermission,
                                         Unopenable::FifoWithoutWriter,
                                         Unopenable::FifoWithWriterAndData, Unopenable::ZeroDevice,
                                         Unopenable::NullDevice, Unopenable::UnixSocket,
                                         Unopenable::PathThroughAFile, Unopenable::EmptyPath),
                         CaseName);

} // namespace
} // namespace qel::test
