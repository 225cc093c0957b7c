// Benchmark of qeloutline --diff on generated pairs of files of 1,000,000 items each, against a
// line diff of the two text outlines in the same run:
//
//   a. an outline of sections, groups and values, and the same with 1% of the items' captions
//      changed (chosen at random from a fixed seed): `qeloutline --diff OLD NEW` against
//      `qeloutline OLD > a; qeloutline NEW > b; diff a b` (one shell command; GNU diff on the text
//      outlines), with `diff a b` alone for reference;
//   b. the same outline against one of the same shape whose captions are all different;
//   c. a flat outline (1,000,000 items under the root, random captions of 8 to 40 bytes) against
//      another such with other captions;
//   d. the flat outline against the same items in another order, where the alignment's cost
//      bound decides (nothing can be dropped first).
//
// Files are generated into a temporary folder that is removed afterwards and read once beforehand,
// so that every run reads from the page cache; output goes to /dev/null. Runs are interleaved so
// that other load falls on all alike, and the median of each figure is printed: wall and CPU time
// and peak resident memory (from wait4: an upper bound of the program's own).
//
//   qeloutline_diff_bench QELOUTLINE
#include "program_figures.h"
#include "temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Run = qel::test::ProgramFigures;

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed | 1) {}
    std::uint32_t Next(std::uint32_t bound) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>((state_ >> 11) % bound);
    }

private:
    std::uint64_t state_;
};

// Collects text and writes it to a file in pieces of about 1 MiB.
class FileWriter {
public:
    explicit FileWriter(const fs::path& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        if (fd_ < 0)
            throw std::runtime_error("cannot create " + path.string());
    }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter() {
        Flush();
        ::close(fd_);
    }
    std::string& Text() { return text_; }
    void MaybeFlush() {
        if (text_.size() >= (std::size_t{1} << 20))
            Flush();
    }

private:
    void Flush() {
        std::string_view rest = text_;
        while (!rest.empty()) {
            const ssize_t n = ::write(fd_, rest.data(), rest.size());
            if (n < 0)
                throw std::runtime_error(std::string("write: ") + std::strerror(errno));
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        text_.clear();
    }
    int fd_;
    std::string text_;
};

// 1:Device, then 50,000 sections of 20 items: the section, three groups of five values, a note.
// 1,000,001 items. words names the kinds of item (a file with other words shares no caption);
// with changeSeed, 1 in 100 items (chosen from that seed) has " (changed)" added to its caption.
void WriteSections(const fs::path& path, const char* const (&words)[4], std::uint64_t changeSeed) {
    FileWriter out(path);
    Random random(changeSeed);
    const auto item = [&](char level, const std::string& caption) {
        std::string& text = out.Text();
        text += level;
        text += ':';
        text += caption;
        if (changeSeed != 0 && random.Next(100) == 0)
            text += " (changed)";
        text += '\n';
        out.MaybeFlush();
    };
    out.Text() = "1:Device QX-200\n";
    for (int s = 0; s < 50'000; ++s) {
        const std::string section = std::to_string(s);
        item('2', std::string(words[0]) + " " + section);
        for (int g = 0; g < 3; ++g) {
            const std::string group = section + "." + std::to_string(g);
            item('3', std::string(words[1]) + " " + group);
            for (int v = 0; v < 5; ++v) {
                item('4', std::string(words[2]) + " " + group + "." + std::to_string(v) + " = " +
                              std::to_string((s * 7 + g * 3 + v) % 1000));
            }
        }
        item('3', std::string(words[3]) + " " + section);
    }
}

// A random caption of 8 to 40 letters.
std::string RandomCaption(Random& random) {
    std::string caption(8 + random.Next(33), ' ');
    for (char& c : caption)
        c = static_cast<char>('a' + random.Next(26));
    return caption;
}

// 1:Root and 1,000,000 items of level 2 under it: the captions from seed, in the order given by
// orderSeed (0: as drawn).
void WriteFlat(const fs::path& path, std::uint64_t seed, std::uint64_t orderSeed) {
    Random random(seed);
    std::vector<std::string> captions(1'000'000);
    for (std::string& caption : captions)
        caption = RandomCaption(random);
    if (orderSeed != 0) {
        Random order(orderSeed);
        for (std::size_t i = captions.size(); i > 1; --i)
            std::swap(captions[i - 1], captions[order.Next(static_cast<std::uint32_t>(i))]);
    }
    FileWriter out(path);
    out.Text() = "1:Root\n";
    for (const std::string& caption : captions) {
        out.Text().append("2:").append(caption).push_back('\n');
        out.MaybeFlush();
    }
}

struct Command {
    const char* name;
    std::vector<std::string> args;
    int status; // the exit status it must end with
    std::vector<Run> runs;
};

std::vector<Run> Measure(const char* title, std::vector<Command> commands, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        for (Command& command : commands)
            command.runs.push_back(qel::test::RunMeasured(command.args, command.status));
    }
    std::printf("%s: median of %d interleaved runs, output to /dev/null\n", title, rounds);
    std::vector<Run> medians;
    for (const Command& command : commands) {
        const Run run = qel::test::MedianFigures(command.runs);
        medians.push_back(run);
        std::printf("  %-30s wall %8.1f ms   cpu %8.1f ms   peak %7.1f MB\n", command.name,
                    run.seconds * 1e3, run.cpuSeconds * 1e3,
                    static_cast<double>(run.peakBytes) / 1e6);
    }
    return medians;
}

void PrintLimits(const Run& run) {
    std::printf("  %-30s %5.2f s (goal < 5 s), %6.1f MB (goal < 400 MB)\n",
                "qeloutline --diff:", run.seconds, static_cast<double>(run.peakBytes) / 1e6);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qeloutline_diff_bench QELOUTLINE\n");
        return 2;
    }
    const std::string qeloutline = fs::absolute(argv[1]).string();
    try {
        const qel::test::TempDir folder;
        const auto file = [&](const char* name) { return (folder.Path() / name).string(); };
        static const char* const kWords[4] = {"Section", "Group", "Value", "Note"};
        static const char* const kOtherWords[4] = {"Part", "Block", "Entry", "Remark"};
        WriteSections(file("old.QEL"), kWords, 0);
        WriteSections(file("new.QEL"), kWords, 20'261'213);
        WriteSections(file("other.QEL"), kOtherWords, 0);
        for (const char* name : {"old.QEL", "new.QEL", "other.QEL"})
            qel::test::ReadIntoPageCache(file(name));
        const std::string baseline =
            "\"$0\" \"$1\" > \"$3/a\"; \"$0\" \"$2\" > \"$3/b\"; diff \"$3/a\" \"$3/b\"";
        const std::string folderName = folder.Path().string();
        // A first run makes the text outlines a and b that `diff a b (alone)` compares.
        static_cast<void>(qel::test::RunMeasured(
            {"sh", "-c", baseline, qeloutline, file("old.QEL"), file("new.QEL"), folderName}, 1));
        std::vector<Run> a = Measure(
            "a. 1,000,001 items vs the same with 1% of the captions changed",
            {{"qeloutline --diff OLD NEW",
              {qeloutline, "--diff", file("old.QEL"), file("new.QEL")},
              1,
              {}},
             {"qeloutline x2; diff a b",
              {"sh", "-c", baseline, qeloutline, file("old.QEL"), file("new.QEL"), folderName},
              1,
              {}},
             {"diff a b (alone)", {"diff", folderName + "/a", folderName + "/b"}, 1, {}},
             {"qeloutline OLD (alone)", {qeloutline, file("old.QEL")}, 0, {}}},
            5);
        std::printf("  %-30s = %5.2f wall, %5.2f cpu   (goal: wall <= 1)\n",
                    "--diff / (qeloutline x2; diff)", a[0].seconds / a[1].seconds,
                    a[0].cpuSeconds / a[1].cpuSeconds);

        std::vector<Run> b = Measure(
            "b. 1,000,001 items vs 1,000,001 of the same shape, no caption in common but the "
            "root's",
            {{"qeloutline --diff OLD OTHER",
              {qeloutline, "--diff", file("old.QEL"), file("other.QEL")},
              1,
              {}},
             {"qeloutline x2; diff a b",
              {"sh", "-c", baseline, qeloutline, file("old.QEL"), file("other.QEL"), folderName},
              1,
              {}}},
            3);
        PrintLimits(b[0]);
        for (const char* name : {"old.QEL", "new.QEL", "other.QEL"})
            fs::remove(file(name));

        WriteFlat(file("flat.QEL"), 1, 0);
        WriteFlat(file("flat-other.QEL"), 2, 0);
        WriteFlat(file("flat-shuffled.QEL"), 1, 3);
        for (const char* name : {"flat.QEL", "flat-other.QEL", "flat-shuffled.QEL"})
            qel::test::ReadIntoPageCache(file(name));
        std::vector<Run> c =
            Measure("c. 1,000,000 items under the root vs 1,000,000 others",
                    {{"qeloutline --diff FLAT OTHER",
                      {qeloutline, "--diff", file("flat.QEL"), file("flat-other.QEL")},
                      1,
                      {}},
                     {"qeloutline x2; diff a b",
                      {"sh", "-c", baseline, qeloutline, file("flat.QEL"), file("flat-other.QEL"),
                       folderName},
                      1,
                      {}}},
                    3);
        PrintLimits(c[0]);
        std::vector<Run> d =
            Measure("d. 1,000,000 items under the root vs the same in another order",
                    {{"qeloutline --diff FLAT SHUFFLED",
                      {qeloutline, "--diff", file("flat.QEL"), file("flat-shuffled.QEL")},
                      1,
                      {}},
                     {"qeloutline x2; diff a b",
                      {"sh", "-c", baseline, qeloutline, file("flat.QEL"),
                       file("flat-shuffled.QEL"), folderName},
                      1,
                      {}}},
                    1);
        PrintLimits(d[0]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qeloutline_diff_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
