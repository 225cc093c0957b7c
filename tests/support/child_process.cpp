/*
 * Forks children whose stdout and stderr come back through close-on-exec pipes, drained by one
 * poll loop that kills the child at its deadline. RunInChild runs a function there and RunProgram
 * runs a program through execv, both through the same Fork template. BecomeNobody drops to user
 * and group 65534 for good, and CanRunAsNobody tries that in a throwaway child.
 * ProgramCopyForEveryUser puts a copy of a program in a temporary folder every user can search and
 * run, and removes it on destruction.
 */
#include "child_process.h"

#include "unique_fd.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace qel::test {

namespace {

// Exit codes used by the harness itself: 125 when a body throws or an inChild returns, 126 when
// prepare fails, and 127 when execv fails. A body that itself returns 125 looks the same as one
// that threw.
constexpr int kBodyThrew = 125;
constexpr int kPrepareFailed = 126;
constexpr int kExecFailed = 127;

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

// Both ends are close-on-exec, so a program run by execv keeps only the copies that dup2 makes on
// descriptors 1 and 2. A pipe2 failure throws std::system_error carrying errno.
Pipe MakePipe() {
    std::array<int, 2> fds{-1, -1};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Forks; the child points stdout and stderr into pipes and runs inChild, which must not return.
template <typename InChild>
ChildOutcome Fork(InChild&& inChild, std::chrono::milliseconds timeout) {
    Pipe out = MakePipe();
    Pipe err = MakePipe();
    // Flushes every C stdio buffer before the fork, so text still waiting in the parent's buffers
    // is not written a second time by the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (pid == 0) {
        ::dup2(out.write.Get(), STDOUT_FILENO);
        ::dup2(err.write.Get(), STDERR_FILENO);
        inChild();
        ::_exit(kBodyThrew);
    }
    // The parent must close its own write ends: while they stay open, read never returns 0, and
    // the loop would run until the deadline even after the child has exited.
    out.write.Reset();
    err.write.Reset();

    ChildOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Both pipes are watched together, so a child that fills one pipe does not stall while the
    // parent waits on the other. A finished pipe gets fd -1, which poll skips.
    std::array<pollfd, 2> fds{pollfd{out.read.Get(), POLLIN, 0}, pollfd{err.read.Get(), POLLIN, 0}};
    std::array<std::string*, 2> sinks{&outcome.out, &outcome.err};
    std::array<char, 65536> buffer{};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // waitpid is retried on EINTR. After a SIGKILL on timeout, WIFSIGNALED holds, so signal is set
    // and exitCode stays at -1.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    return outcome;
}

// The first folder, from ancestor down, that not every user may search; empty when there is none.
std::filesystem::path FolderClosedToOthers(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> chain;
    for (std::filesystem::path p = std::filesystem::absolute(folder);; p = p.parent_path()) {
        chain.push_back(p);
        if (p == p.parent_path())
            break;
    }
    // Walks from the root down, so the highest closed folder is reported. For /tmp/a the order is
    // /, /tmp, /tmp/a, and a folder that cannot be stat'ed counts as closed.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        struct stat info {};
        if (::stat(it->c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0)
            return *it;
    }
    return {};
}

} // namespace

std::string ChildOutcome::Describe() const {
    std::string text = timedOut      ? "timed out"
                       : signal != 0 ? "ended by signal " + std::to_string(signal)
                                     : "exit code " + std::to_string(exitCode);
    return text + "\n--- stdout:\n" + out + "\n--- stderr:\n" + err;
}

ChildOutcome RunInChild(const std::function<int()>& body, std::chrono::milliseconds timeout) {
    return Fork(
        [&] {
            // code stays 125 when body throws, and the exception's text goes to the captured
            // stderr. The fflush is needed because _exit skips stdio's own flushing.
            int code = kBodyThrew;
            try {
                code = body();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "exception: %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "unknown exception\n");
            }
            std::fflush(nullptr);
            ::_exit(code);
        },
        timeout);
}

ChildOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                        const std::function<bool()>& prepare, std::chrono::milliseconds timeout) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return Fork(
        [&] {
            if (prepare && !prepare())
                ::_exit(kPrepareFailed);
            ::execv(program.c_str(), argv.data());
            ::_exit(kExecFailed);
        },
        timeout);
}

bool BecomeNobody() {
    if (::getuid() == kNobody && ::geteuid() == kNobody)
        return true;
    // Supplementary groups go first and the group before the user: once setuid has dropped root,
    // the process may no longer change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        return false;
    // No way back: a process that could become root again has not given anything up.
    return ::getuid() == kNobody && ::geteuid() == kNobody && ::setuid(0) != 0;
}

bool CanRunAsNobody() {
    return RunInChild([] { return BecomeNobody() ? 0 : 1; }).exitCode == 0;
}

ProgramCopyForEveryUser::ProgramCopyForEveryUser(const std::filesystem::path& program) {
    namespace fs = std::filesystem;
    // TMPDIR first; the system's temporary folders when it lies where others cannot reach.
    std::vector<fs::path> bases;
    std::error_code noTmpDir;
    if (fs::path tmp = fs::temp_directory_path(noTmpDir); !noTmpDir)
        bases.push_back(tmp);
    bases.emplace_back("/tmp");
    bases.emplace_back("/var/tmp");
    std::string why;
    for (const fs::path& base : bases) {
        // Each unusable base adds its reason to why, which the exception carries if no base works.
        // The first base that every user can search, that is not mounted noexec, and in which
        // mkdtemp succeeds is used.
        if (const fs::path closed = FolderClosedToOthers(base); !closed.empty()) {
            why += "; " + closed.string() + " is not searchable by every user";
            continue;
        }
        if (struct statvfs volume{};
            ::statvfs(base.c_str(), &volume) == 0 && (volume.f_flag & ST_NOEXEC) != 0) {
            why += "; " + base.string() + " lies on a file system mounted noexec";
            continue;
        }
        std::string pattern = (base / "qel-program-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            why += "; cannot make a folder in " + base.string() + ": " + std::strerror(errno);
            continue;
        }
        folder_ = pattern;
        break;
    }
    if (folder_.empty())
        throw std::runtime_error("no folder for a copy of " + program.string() + why);
    try {
        using fs::perms;
        // The folder and the copy both get mode 0755, since mkdtemp creates the folder as 0700. If
        // this fails, the half-made folder is removed here, because the destructor does not run
        // for a constructor that throws.
        fs::permissions(folder_, perms::owner_all | perms::group_read | perms::group_exec |
                                     perms::others_read | perms::others_exec);
        program_ = folder_ / program.filename();
        fs::copy_file(program, program_);
        fs::permissions(program_, perms::owner_all | perms::group_read | perms::group_exec |
                                      perms::others_read | perms::others_exec);
    } catch (const fs::filesystem_error& error) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        throw std::runtime_error("cannot copy " + program.string() + ": " + error.what());
    }
}

ProgramCopyForEveryUser::~ProgramCopyForEveryUser() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace qel::test
