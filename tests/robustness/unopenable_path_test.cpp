// Paths that cannot be read as a settings file: the core raises EFOpenError "Cannot open file
// PATH" at once (never blocking) and keeps the list; qeloutline reports it and exits 1, but for a
// FIFO, which it reads as a pipe, waiting for a writer.
#include "child_process.h"
#include "errors.h"
#include "string_list.h"
#include "temp_dir.h"
#include "unique_fd.h"
#include "unopenable_path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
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

// The same paths but FIFOs, which qeloutline reads as pipes (QelOutlineFifoTest below).
class QelOutlineUnopenablePathTest : public UnopenablePathTest {};

TEST_P(QelOutlineUnopenablePathTest, ReportsTheErrorOnStderrAndExitsWithOne) {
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

INSTANTIATE_TEST_SUITE_P(BadPaths, QelOutlineUnopenablePathTest,
                         testing::Values(Unopenable::Missing, Unopenable::Folder,
                                         Unopenable::NoReadPermission, Unopenable::ZeroDevice,
                                         Unopenable::NullDevice, Unopenable::UnixSocket,
                                         Unopenable::PathThroughAFile, Unopenable::EmptyPath),
                         CaseName);

// qeloutline reads a FIFO as cat does: without a writer it waits, with a reader attached and
// nothing written, until one appears; with a writer attached and data waiting it reads that data.
// Either way it prints the outline once the writer has gone.
class QelOutlineFifoTest : public testing::TestWithParam<bool> {};

TEST_P(QelOutlineFifoTest, WaitsForAWriterAndPrintsWhatItWrites) {
    const bool writerFirst = GetParam();
    const TempDir dir;
    const std::string fifo = dir.File("pipe.QEL");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    constexpr std::string_view kText = "1:Setup\n2:Scale\n";
    const auto writeText = [&](int fd) {
        ASSERT_EQ(::write(fd, kText.data(), kText.size()), static_cast<ssize_t>(kText.size()));
    };

    UniqueFd writer;
    if (writerFirst) {
        // Read and write: opens at once and stays attached as the writer.
        writer.Reset(::open(fifo.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(writer.Valid());
        writeText(writer.Get());
    }
    std::atomic<bool> finished{false};
    ChildOutcome outcome;
    std::thread run([&] {
        outcome = RunProgram(QELOUTLINE_PATH, {fifo}, {}, std::chrono::seconds(20));
        finished = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    if (writerFirst) {
        // Attached until qeloutline has taken the data out of the pipe.
        int waiting = static_cast<int>(kText.size());
        while (waiting > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::ioctl(writer.Get(), FIONREAD, &waiting) != 0) {
                ADD_FAILURE() << "FIONREAD";
                break;
            }
        }
        EXPECT_EQ(waiting, 0) << "qeloutline did not read the waiting data";
    } else {
        // A writer's open that does not wait succeeds once a reader has the FIFO open.
        while (!writer.Valid() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            writer.Reset(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        }
        EXPECT_TRUE(writer.Valid()) << "qeloutline never opened the FIFO";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(finished) << "qeloutline did not wait for a writer";
        if (writer.Valid())
            writeText(writer.Get());
    }
    writer.Reset();
    run.join();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.Describe();
    EXPECT_EQ(outcome.out, "Setup\n  Scale\n");
}

INSTANTIATE_TEST_SUITE_P(Fifo, QelOutlineFifoTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "WriterAttachedWithDataWaiting"
                                                            : "WithoutWriterUntilOneAppears");
                         });

} // namespace
} // namespace qel::test
