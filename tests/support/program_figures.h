// A program's run measured from outside: for benchmarks and for memory checks of qeloutline.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qel::test {

struct ProgramFigures {
    double seconds = 0;    // wall time
    double cpuSeconds = 0; // user + system time, which other load on the machine does not inflate
    std::size_t peakBytes = 0;
};

// Runs args[0] (a path, or a name looked up in PATH) with the rest of args, its stdout going to
// /dev/null, and waits for it. The peak resident memory is the kernel's figure from wait4, which
// counts the memory of the process it was started from too: an upper bound of the program's own.
// Throws std::runtime_error when the program cannot start or does not exit with expectedStatus
// (diff and qeloutline --diff exit with 1 when they find a difference).
[[nodiscard]] ProgramFigures RunMeasured(const std::vector<std::string>& args,
                                         int expectedStatus = 0);

// The median of each figure over runs (each taken apart: the median time and the median peak may
// come from different runs). runs must not be empty.
[[nodiscard]] ProgramFigures MedianFigures(std::vector<ProgramFigures> runs);

// Reads the file at path once, so that the runs measured after it read it from the page cache.
void ReadIntoPageCache(const std::string& path);

} // namespace qel::test
