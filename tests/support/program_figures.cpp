/*
 * Runs programs as child processes and measures them from outside. RunMeasured spawns one with
 * posix_spawnp, waits with wait4 and turns the elapsed time and the child's resource usage into
 * ProgramFigures; MedianFigures reduces several runs, and ReadIntoPageCache warms the file cache
 * before measured runs.
 */
#include "program_figures.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qel::test {

ProgramFigures RunMeasured(const std::vector<std::string>& args, int expectedStatus) {
    if (args.empty())
        throw std::runtime_error("no program to run");
    // posix_spawnp takes argv as non-const char pointers, so the strings are copied into writable
    // buffers, followed by the null pointer that ends argv.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& arg : copy)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so wall time includes the program's start-up.
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    // posix_spawnp returns its error number rather than setting errno, hence strerror(error).
    const int error = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
    int status = 0;
    rusage usage{};
    const pid_t waited = ::wait4(child, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != expectedStatus)
        throw std::runtime_error(args[0] + " failed");
    const auto cpu = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    // ru_maxrss is in kilobytes on Linux, hence the factor 1024.
    return {seconds, cpu(usage.ru_utime) + cpu(usage.ru_stime),
            static_cast<std::size_t>(usage.ru_maxrss) * 1024};
}

ProgramFigures MedianFigures(std::vector<ProgramFigures> runs) {
    const auto middle = [&](auto field) {
        std::vector<double> values;
        for (const ProgramFigures& run : runs)
            values.push_back(static_cast<double>(run.*field));
        std::nth_element(values.begin(),
                         values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                         values.end());
        // For an even count this is the upper of the two middle values: with 4 runs it is index 2,
        // the third smallest.
        return values[values.size() / 2];
    };
    ProgramFigures median;
    median.seconds = middle(&ProgramFigures::seconds);
    median.cpuSeconds = middle(&ProgramFigures::cpuSeconds);
    median.peakBytes = static_cast<std::size_t>(middle(&ProgramFigures::peakBytes));
    return median;
}

void ReadIntoPageCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::vector<char> buffer(std::size_t{1} << 20);
    // Reads 1 MiB at a time and discards it, stopping at the end of the file or on an error.
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

} // namespace qel::test
