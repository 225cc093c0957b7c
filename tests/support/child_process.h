// Runs test code or a program in a child process: for what must not touch the test process
// (a lower user, a memory limit, a peak-memory measurement) and for what might block or crash.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qel::test {

struct ChildOutcome {
    bool timedOut = false; // killed after the time allowed
    int exitCode = -1;     // when the child exited normally
    int signal = 0;        // when a signal ended the child
    std::string out;
    std::string err;

    [[nodiscard]] std::string Describe() const;
};

constexpr std::chrono::seconds kChildTimeout{30};

// Forks; the child runs body with its stdout and stderr captured and exits with body's result
// (125 when body throws). The parent collects the output and kills the child on timeout.
ChildOutcome RunInChild(const std::function<int()>& body,
                        std::chrono::milliseconds timeout = kChildTimeout);

// Runs program with args; prepare, when given, runs in the child before the program starts (to
// drop privileges or set a limit) and makes the child exit with 126 when it returns false.
ChildOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                        const std::function<bool()>& prepare = {},
                        std::chrono::milliseconds timeout = kChildTimeout);

// The numeric user and group "nobody" on Debian.
constexpr unsigned kNobody = 65534;

// Switches the calling process to the unprivileged user nobody and its group for good, with no way
// back to root; false when it cannot.
bool BecomeNobody();

// Whether a child process can run as nobody (it can when the test runs as root or as nobody).
bool CanRunAsNobody();

// A copy of a program in a fresh folder of mode 0755 whose every parent folder can be searched by
// all users, removed with the folder: for running a program of the build as another user, who may
// not reach the build folder (a checkout below /root, mode 0700). The copy keeps the program's
// file name.
class ProgramCopyForEveryUser {
public:
    // Throws std::runtime_error saying why when no such copy can be made.
    explicit ProgramCopyForEveryUser(const std::filesystem::path& program);
    ProgramCopyForEveryUser(const ProgramCopyForEveryUser&) = delete;
    ProgramCopyForEveryUser& operator=(const ProgramCopyForEveryUser&) = delete;
    ~ProgramCopyForEveryUser();

    [[nodiscard]] const std::filesystem::path& Folder() const noexcept { return folder_; }
    [[nodiscard]] const std::filesystem::path& Program() const noexcept { return program_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path program_;
};

} // namespace qel::test
