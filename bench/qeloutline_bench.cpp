// Benchmark of qeloutline: a 1,000,000-line file and a 2 GiB file, generated into a temporary
// folder that is removed afterwards and read once beforehand so that every run reads from the page
// cache. For each: the best wall time of `wc -l` (the floor: reading the file and counting its
// lines), of qeloutline's text output and of its --json output, all written to /dev/null, with
// their MB/s, their ratios, and the peak resident memory of each run (from wait4; it includes the
// few MB of this program, from which the runs start). CPU time is printed beside wall time: on a
// machine shared with other work it is the steadier figure.
//
//   qeloutline_bench QELOUTLINE [GIB]    (GIB: size of the large file, default 2)
#include "program_figures.h"
#include "temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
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

// Reads the file once so that the runs read from the page cache.
void Warm(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(std::size_t{1} << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

using Run = qel::test::ProgramFigures;

// The best times of several runs, and the largest peak.
Run Best(const std::vector<std::string>& args, int runs) {
    Run best{1e30, 1e30, 0};
    for (int i = 0; i < runs; ++i) {
        const Run run = qel::test::RunMeasured(args);
        best.seconds = std::min(best.seconds, run.seconds);
        best.cpuSeconds = std::min(best.cpuSeconds, run.cpuSeconds);
        best.peakBytes = std::max(best.peakBytes, run.peakBytes);
    }
    return best;
}

void Measure(const char* title, const std::string& qeloutline, const fs::path& file, int runs) {
    Warm(file);
    const double megabytes = static_cast<double>(fs::file_size(file)) / 1e6;
    const Run wc = Best({"wc", "-l", file.string()}, runs);
    const Run text = Best({qeloutline, file.string()}, runs);
    const Run json = Best({qeloutline, "--json", file.string()}, runs);
    std::printf("%s: %.1f MB, from the page cache, output to /dev/null, best of %d\n", title,
                megabytes, runs);
    const auto row = [&](const char* name, const Run& run) {
        std::printf("  %-18s wall %9.1f ms %6.0f MB/s   cpu %9.1f ms   peak %7.1f MB\n", name,
                    run.seconds * 1e3, megabytes / run.seconds, run.cpuSeconds * 1e3,
                    static_cast<double>(run.peakBytes) / 1e6);
    };
    row("wc -l", wc);
    row("qeloutline", text);
    row("qeloutline --json", json);
    std::printf("  text / wc -l = %.2f wall, %.2f cpu (goal <= 8, aim 5); "
                "--json / text = %.2f wall, %.2f cpu (goal <= 1.5)\n",
                text.seconds / wc.seconds, text.cpuSeconds / wc.cpuSeconds,
                json.seconds / text.seconds, json.cpuSeconds / text.cpuSeconds);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qeloutline_bench QELOUTLINE [GIB]\n");
        return 2;
    }
    const std::string qeloutline = fs::absolute(argv[1]).string();
    const double gib = argc > 2 ? std::atof(argv[2]) : 2.0;
    try {
        const qel::test::TempDir folder;
        const fs::path million = WriteMillionLines(folder.Path());
        Measure("1,000,000 lines", qeloutline, million, 7);
        fs::remove(million);
        const auto size = static_cast<std::uint64_t>(gib * 1024 * 1024 * 1024);
        const fs::path large = WriteLarge(folder.Path(), size);
        Measure("large file", qeloutline, large, 2);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qeloutline_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
