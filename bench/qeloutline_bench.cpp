// Benchmark of qeloutline against `wc -l` of the same file, on three generated files: 1,000,000
// short lines; a file of 7.3 million CRLF lines that is outline from end to end (a text mode that
// stops reading where the outline ends is measured on it in full); and a 2 GiB file. The files are
// generated into a temporary folder that is removed afterwards and read once beforehand, so that
// every run reads from the page cache; output goes to /dev/null.
//
// Runs are interleaved (wc -l, text, --utf8, --json, wc -l, ...) so that other load on the
// machine falls on all alike, and the median of each is printed: wall and CPU time (user +
// system, the steadier figure on a shared machine), MB/s and peak resident memory (from wait4; it
// includes the few MB of this program, from which the runs start). Then the ratios against their
// baselines of the same run: text against `wc -l`, --json and --utf8 against text.
//
// Last, one line of 4 GiB through a pipe: qeloutline's peak memory against the line's size.
//
//   qeloutline_bench QELOUTLINE [GIB [LINE_GIB]]   (sizes of the large file, default 2, and of
//                                                   the long line, default 4)
#include "program_figures.h"
#include "temp_dir.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0)
            throw std::runtime_error(std::string("write: ") + std::strerror(errno));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Writes head, then block again and again up to size bytes (cut at a line end).
void WriteRepeated(const fs::path& path, std::string_view head, const std::string& block,
                   std::uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.string());
    // Blocks of about 1 MiB per write: generating 2 GiB takes a second or two.
    std::string chunk;
    while (chunk.size() < (std::size_t{1} << 20))
        chunk += block;
    WriteAll(fd, head);
    std::uint64_t written = head.size();
    while (written + chunk.size() <= size) {
        WriteAll(fd, chunk);
        written += chunk.size();
    }
    while (written + block.size() <= size) {
        WriteAll(fd, block);
        written += block.size();
    }
    ::close(fd);
}

// The 1,000,000-line file: mixed levels and comment lines, about 11.5 bytes a line.
fs::path WriteMillionLines(const fs::path& folder) {
    const fs::path path = folder / "million.QEL";
    // 20 lines, 230 bytes: levels 2 to 5 and 4 comment lines.
    const std::string block = "2:Scale 1\n3:Capacity\n4:Unit kg\n4:Step 5\nComment: 1\n"
                              "3:Zero 10\n4:Mode 2\n5:Track\n5:Hold\nNote: a b\n"
                              "2:Serial\n3:Baud 96\n3:Parity\n4:Stop 1\nComment: 2\n"
                              "2:Display\n3:Bright\n3:Contr 7\n4:Gamma 2\nNote: c d\n";
    WriteRepeated(path, "1:Device QX-200\n", block, 16 + 49'999 * block.size());
    return path;
}

// The large file: 1:Root, then blocks of 2:, 3:, 4: and comment lines.
fs::path WriteLarge(const fs::path& folder, std::uint64_t size) {
    const fs::path path = folder / "large.QEL";
    WriteRepeated(path, "1:Root\n", "2:Section\n3:Group 1\n4:Value 42\nComment: note\n", size);
    return path;
}

// The all-outline file: `1:Device settings`, then 7.3 million lines, a quarter of them comment
// lines, the rest key lines whose level (2 to 9) moves by -2 to +1 from one to the next, each a few
// words and `=NUMBER`, 10 to 40 bytes with its CR LF; about 200 MB. From a fixed seed, so that
// every run measures the same file.
fs::path WriteAllOutline(const fs::path& folder) {
    const fs::path path = folder / "all-outline.QEL";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.string());
    static constexpr std::array<std::string_view, 16> kWords = {
        "Scale", "Zero",    "Track", "Unit",  "Baud", "Parity", "Stop", "Mode",
        "Gain",  "Display", "Span",  "Limit", "Tare", "Step",   "Hold", "Filter"};
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state](std::uint32_t bound) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>((state >> 11) % bound);
    };
    std::string chunk = "1:Device settings\r\n";
    int level = 2;
    for (int line = 0; line < 7'300'000; ++line) {
        std::string text;
        if (next(4) == 0) {
            text = "Comment: ";
        } else {
            level = std::clamp(level + static_cast<int>(next(4)) - 2, 2, 9);
            text = std::to_string(level) + ":";
        }
        for (std::uint32_t words = 2 + next(3); words != 0; --words)
            text.append(kWords[next(kWords.size())]).push_back(' ');
        text.back() = '=';
        text += std::to_string(next(100'000));
        text.resize(std::clamp<std::size_t>(text.size(), 8, 38), '0');
        chunk += text;
        chunk += "\r\n";
        if (chunk.size() >= (std::size_t{1} << 20)) {
            WriteAll(fd, chunk);
            chunk.clear();
        }
    }
    WriteAll(fd, chunk);
    ::close(fd);
    return path;
}

using Run = qel::test::ProgramFigures;

void Measure(const char* title, const std::string& qeloutline, const fs::path& file, int rounds) {
    qel::test::ReadIntoPageCache(file.string());
    const double megabytes = static_cast<double>(fs::file_size(file)) / 1e6;
    struct Command {
        const char* name;
        std::vector<std::string> args;
        std::vector<Run> runs;
    };
    std::vector<Command> commands = {
        {"wc -l", {"wc", "-l", file.string()}, {}},
        {"qeloutline", {qeloutline, file.string()}, {}},
        {"qeloutline --utf8", {qeloutline, "--utf8", file.string()}, {}},
        {"qeloutline --json", {qeloutline, "--json", file.string()}, {}},
    };
    for (int round = 0; round < rounds; ++round) {
        for (Command& command : commands)
            command.runs.push_back(qel::test::RunMeasured(command.args));
    }
    std::printf("%s: %.1f MB, from the page cache, output to /dev/null, median of %d interleaved "
                "runs\n",
                title, megabytes, rounds);
    std::vector<Run> medians;
    for (const Command& command : commands) {
        const Run run = qel::test::MedianFigures(command.runs);
        medians.push_back(run);
        std::printf("  %-18s wall %9.1f ms %6.0f MB/s   cpu %9.1f ms   peak %7.1f MB\n",
                    command.name, run.seconds * 1e3, megabytes / run.seconds, run.cpuSeconds * 1e3,
                    static_cast<double>(run.peakBytes) / 1e6);
    }
    const Run& wc = medians[0];
    const Run& text = medians[1];
    const auto ratio = [](const char* name, const Run& run, const Run& base, const char* goal) {
        std::printf("  %-15s = %5.2f cpu, %5.2f wall   (goal: cpu %s)\n", name,
                    run.cpuSeconds / base.cpuSeconds, run.seconds / base.seconds, goal);
    };
    ratio("text / wc -l", text, wc, "<= 5, aim 4");
    ratio("--json / text", medians[3], text, "<= 1.3");
    ratio("--utf8 / text", medians[2], text, "<= 1.5");
}

// One line of size bytes with no break, through a pipe into qeloutline's standard input: its
// peak memory against the line's size. The line is written by a thread of this program, from a
// small buffer, while qeloutline runs.
void MeasureLongLine(const std::string& qeloutline, std::uint64_t size) {
    int ends[2];
    // Both ends close on exec: qeloutline gets the reading end as its standard input only, so
    // that it sees the end of the input when the writer closes its end.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const int savedStdin = ::dup(STDIN_FILENO);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    std::thread writer([fd = ends[1], size] {
        const std::string chunk(std::size_t{1} << 20, 'x');
        for (std::uint64_t left = size; left != 0;) {
            const std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
            WriteAll(fd, std::string_view(chunk).substr(0, piece));
            left -= piece;
        }
        ::close(fd);
    });
    Run run;
    try {
        run = qel::test::RunMeasured({qeloutline});
    } catch (...) {
        writer.detach();
        throw;
    }
    writer.join();
    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
    const double megabytes = static_cast<double>(size) / 1e6;
    std::printf("one line of %.1f MB through a pipe, text output to /dev/null\n", megabytes);
    std::printf("  qeloutline         wall %9.1f ms   cpu %9.1f ms   peak %9.1f MB = %.3f x the "
                "line (goal <= 1.1)\n",
                run.seconds * 1e3, run.cpuSeconds * 1e3, static_cast<double>(run.peakBytes) / 1e6,
                static_cast<double>(run.peakBytes) / static_cast<double>(size));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qeloutline_bench QELOUTLINE [GIB [LINE_GIB]]\n");
        return 2;
    }
    const std::string qeloutline = fs::absolute(argv[1]).string();
    const double gib = argc > 2 ? std::atof(argv[2]) : 2.0;
    const double lineGib = argc > 3 ? std::atof(argv[3]) : 4.0;
    try {
        const qel::test::TempDir folder;
        const fs::path million = WriteMillionLines(folder.Path());
        Measure("1,000,000 lines", qeloutline, million, 7);
        fs::remove(million);
        const fs::path allOutline = WriteAllOutline(folder.Path());
        Measure("7,300,001 lines, all outline", qeloutline, allOutline, 5);
        fs::remove(allOutline);
        const auto size = static_cast<std::uint64_t>(gib * 1024 * 1024 * 1024);
        const fs::path large = WriteLarge(folder.Path(), size);
        Measure("large file", qeloutline, large, 3);
        fs::remove(large);
        MeasureLongLine(qeloutline, static_cast<std::uint64_t>(lineGib * 1024 * 1024 * 1024));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qeloutline_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
