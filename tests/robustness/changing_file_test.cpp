// A file truncated, grown or replaced while LoadFromFile or qeloutline's stream reads it: the lines
// are those of the bytes actually read, never garbage; a failing read is EFOpenError for the
// window, and for the stream when nothing was read yet. Files that report size 0 are read whole;
// one that reports more than 4 GiB is streamed to its end and refused by the load.
#include "child_process.h"
#include "errors.h"
#include "input_file.h"
#include "outline_builder.h"
#include "outline_replay.h"
#include "outline_text.h"
#include "outline_writer.h"
#include "read_interposer.h"
#include "size_interposer.h"
#include "string_list.h"
#include "temp_dir.h"
#include "tree_nodes.h"
#include "unique_fd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qel::test {
namespace {

// 27 bytes: each line with its CR LF is 9 bytes long.
constexpr std::string_view kText = "1:Setup\r\n2:Scale\r\n3:Units\r\n";

void Truncate(const std::string& path, off_t size) {
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

void Append(const std::string& path, std::string_view bytes) {
    const UniqueFd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_TRUE(file.Valid());
    ASSERT_EQ(::write(file.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// What happens at a read of the file: the call number, the path, the read's arguments and the
// real read.
using Change = std::function<ssize_t(std::size_t call, const std::string& path, int fd,
                                     void* buffer, std::size_t count, ReadFunction realRead)>;

struct ChangingFile {
    const char* name;
    Change change;
    std::vector<std::string> lines; // expected after the load, unless it fails
    bool fails = false;

    friend void PrintTo(const ChangingFile& c, std::ostream* out) { *out << c.name; }
};

// Truncates the file to size just before its first read.
Change TruncatedTo(off_t size) {
    return [size](std::size_t call, const std::string& path, int fd, void* buffer,
                  std::size_t count, ReadFunction realRead) {
        if (call == 0)
            Truncate(path, size);
        return realRead(fd, buffer, count);
    };
}

const std::vector<ChangingFile>& Cases() {
    static const std::vector<ChangingFile> cases{
        {"TruncatedInsideALine", TruncatedTo(13), {"1:Setup", "2:Sc"}},
        {"TruncatedBetweenCrAndLf", TruncatedTo(8), {"1:Setup"}},
        {"TruncatedToNothing", TruncatedTo(0), {}},
        // The size taken when the file was opened bounds the read.
        {"AppendedTo",
         [](std::size_t call, const std::string& path, int fd, void* buffer, std::size_t count,
            ReadFunction realRead) {
             if (call == 0)
                 Append(path, "4:Later\r\n");
             return realRead(fd, buffer, count);
         },
         {"1:Setup", "2:Scale", "3:Units"}},
        {"RewrittenWithOtherBytes",
         [](std::size_t call, const std::string& path, int fd, void* buffer, std::size_t count,
            ReadFunction realRead) {
             if (call == 0) {
                 const UniqueFd file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
                 constexpr std::string_view other = "1:Other\r2:Bytes\n\n3:Now\r\n4:\n";
                 static_assert(other.size() == kText.size());
                 EXPECT_EQ(::pwrite(file.Get(), other.data(), other.size(), 0),
                           static_cast<ssize_t>(other.size()));
             }
             return realRead(fd, buffer, count);
         },
         {"1:Other", "2:Bytes", "", "3:Now", "4:"}},
        // The open descriptor keeps the file that was opened.
        {"ReplacedByAnotherFile",
         [](std::size_t call, const std::string& path, int fd, void* buffer, std::size_t count,
            ReadFunction realRead) {
             if (call == 0) {
                 WriteFile(path + ".new", "2:Replacement\r\n");
                 EXPECT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
             }
             return realRead(fd, buffer, count);
         },
         {"1:Setup", "2:Scale", "3:Units"}},
        {"TruncatedAfterTheFirstPartWasRead",
         [](std::size_t call, const std::string& path, int fd, void* buffer, std::size_t count,
            ReadFunction realRead) {
             if (call == 0) {
                 const ssize_t n = realRead(fd, buffer, std::min<std::size_t>(count, 9));
                 Truncate(path, 20);
                 return n;
             }
             return realRead(fd, buffer, count);
         },
         {"1:Setup", "2:Scale", "3:"}},
        {"GrownAfterTheFirstPartWasRead",
         [](std::size_t call, const std::string& path, int fd, void* buffer, std::size_t count,
            ReadFunction realRead) {
             if (call == 0) {
                 const ssize_t n = realRead(fd, buffer, std::min<std::size_t>(count, 9));
                 Append(path, std::string(100'000, 'x'));
                 return n;
             }
             return realRead(fd, buffer, count);
         },
         {"1:Setup", "2:Scale", "3:Units"}},
        {"ReadOneByteAtATime",
         [](std::size_t, const std::string&, int fd, void* buffer, std::size_t count,
            ReadFunction realRead) {
             return realRead(fd, buffer, std::min<std::size_t>(count, 1));
         },
         {"1:Setup", "2:Scale", "3:Units"}},
        {"InterruptedBySignals",
         [](std::size_t call, const std::string&, int fd, void* buffer, std::size_t count,
            ReadFunction realRead) -> ssize_t {
             if (call < 3) {
                 errno = EINTR;
                 return -1;
             }
             return realRead(fd, buffer, count);
         },
         {"1:Setup", "2:Scale", "3:Units"}},
        {"ReadFails",
         [](std::size_t, const std::string&, int, void*, std::size_t, ReadFunction) -> ssize_t {
             errno = EIO;
             return -1;
         },
         {},
         true},
    };
    return cases;
}

// Loads path into lines, which hold the one line "1:Kept": the load must fail as a file that cannot
// be opened and keep that line.
void ExpectFailedOpenKeepsTheList(TStringList& lines, const std::string& path) {
    try {
        lines.LoadFromFile(path);
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file " + path);
    }
    EXPECT_EQ(Lines(lines), std::vector<std::string>{"1:Kept"});
}

class ChangingFileTest : public testing::TestWithParam<ChangingFile> {
protected:
    TempDir dir_;
};

TEST_P(ChangingFileTest, LinesAreThoseOfTheBytesRead) {
    const ChangingFile& c = GetParam();
    const std::string path = dir_.Write("settings.QEL", kText);
    TStringList lines;
    lines.SetText("1:Kept\r\n");
    {
        const WatchedReads watch(path, [&](std::size_t call, int fd, void* buffer,
                                           std::size_t count, ReadFunction realRead) {
            return c.change(call, path, fd, buffer, count, realRead);
        });
        if (c.fails) {
            ExpectFailedOpenKeepsTheList(lines, path);
        } else {
            lines.LoadFromFile(path);
            EXPECT_EQ(Lines(lines), c.lines);
        }
        ASSERT_GT(watch.Calls(), 0u) << "the change never ran: read() was not intercepted";
    }
}

// qeloutline's output of path, read in blocks as it streams it, into out; the error, if any,
// passes on after the output of what was read before it.
void StreamOutline(const std::string& path, OutputForm form, std::string& out) {
    BufferedOutput buffer([&](std::string_view piece) { out.append(piece); });
    InputFile input(path, InputFile::Kinds::RegularAndPipes);
    WriteStreamedOutline(input, form, buffer);
}

// What the line-list build writes in form for bytes.
std::string LineListOutput(const std::string& bytes, OutputForm form) {
    TStringList lines;
    lines.SetText(bytes);
    TTreeNodes nodes;
    BuildOutline(lines, nodes);
    std::string out;
    BufferedOutput buffer([&](std::string_view piece) { out.append(piece); });
    ReplayOutline(nodes, lines, form, buffer);
    return out;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST_P(ChangingFileTest, TheStreamSeesTheSameBytesAsTheLoad) {
    const ChangingFile& c = GetParam();
    const std::string path = dir_.Write("settings.QEL", kText);
    const WatchedReads watch(path, [&](std::size_t call, int fd, void* buffer, std::size_t count,
                                       ReadFunction realRead) {
        return c.change(call, path, fd, buffer, count, realRead);
    });
    std::string out;
    if (c.fails) {
        try {
            StreamOutline(path, OutputForm::Json, out);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& error) {
            EXPECT_EQ(error.Message(), "Cannot open file " + path);
        }
        EXPECT_EQ(out, "");
    } else {
        StreamOutline(path, OutputForm::Json, out);
        EXPECT_EQ(out, LineListOutput(JoinLines(c.lines), OutputForm::Json));
    }
    ASSERT_GT(watch.Calls(), 0u) << "the change never ran: read() was not intercepted";
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangingFileTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ChangingFile>& param) {
                             return std::string(param.param.name);
                         });

// A read that fails after the first two lines were read: the window's load is a failed open and
// keeps its list; qeloutline's stream has written those two lines, then reports the file and the
// reason.
TEST(ReadFailingPartWayTest, TheLoadFailsWholeAndTheStreamKeepsWhatItWrote) {
    const TempDir dir;
    const std::string path = dir.Write("settings.QEL", kText);
    // By the position, so that each reader of the file gets its own first read.
    const WatchedReads watch(
        path,
        [](std::size_t, int fd, void* buffer, std::size_t count, ReadFunction realRead) -> ssize_t {
            if (::lseek(fd, 0, SEEK_CUR) == 0)
                return realRead(fd, buffer, std::min<std::size_t>(count, 18));
            errno = EIO;
            return -1;
        });

    TStringList lines;
    lines.SetText("1:Kept\r\n");
    EXPECT_THROW(
        {
            try {
                lines.LoadFromFile(path);
            } catch (const EFOpenError& error) {
                EXPECT_EQ(error.Message(), "Cannot open file " + path);
                throw;
            }
        },
        EFOpenError);
    EXPECT_EQ(Lines(lines), std::vector<std::string>{"1:Kept"});

    for (const OutputForm form : {OutputForm::Text, OutputForm::Json}) {
        std::string out;
        try {
            StreamOutline(path, form, out);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& error) {
            EXPECT_EQ(error.Message(), "Cannot read file " + path + " (Input/output error)");
        }
        const std::string before = LineListOutput("1:Setup\r\n2:Scale\r\n", form);
        if (form == OutputForm::Text)
            EXPECT_EQ(out, before);
        else // the JSON stops inside the outline: its items so far, without their ends
            EXPECT_EQ(out, before.substr(0, before.find("]}")));
    }
}

// The same failing read in the qeloutline program, the interposer put into it with LD_PRELOAD: the
// output of what was read stays, the message names the file and the reason, and the status is 1.
TEST(ReadFailingPartWayTest, QelOutlinePrintsWhatItReadThenTheMessageAndExitsWithOne) {
    const TempDir dir;
    const std::string path = dir.Write("settings.QEL", kText);
    for (const OutputForm form : {OutputForm::Text, OutputForm::Json}) {
        std::vector<std::string> args{path};
        if (form == OutputForm::Json)
            args.insert(args.begin(), "--json");
        const ChildOutcome outcome = RunProgram(QELOUTLINE_PATH, args, [&path] {
            // An instrumented program wants its sanitizer's library first; here it comes second.
            const char* sanitizer = std::getenv("ASAN_OPTIONS");
            const std::string options =
                std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
            return ::setenv("LD_PRELOAD", QEL_FAILING_READ_PRELOAD, 1) == 0 &&
                   ::setenv("ASAN_OPTIONS", options.c_str(), 1) == 0 &&
                   ::setenv("QEL_TEST_FAIL_READS_OF", path.c_str(), 1) == 0 &&
                   ::setenv("QEL_TEST_FAIL_READS_AFTER", "18", 1) == 0;
        });
        EXPECT_EQ(outcome.exitCode, 1) << outcome.Describe();
        // No full stop after the closing parenthesis.
        EXPECT_EQ(outcome.err, "qeloutline: Cannot read file " + path + " (Input/output error)\n");
        const std::string before = LineListOutput("1:Setup\r\n2:Scale\r\n", form);
        if (form == OutputForm::Text)
            EXPECT_EQ(outcome.out, before);
        else // the JSON stops inside the outline: its items so far, without their ends
            EXPECT_EQ(outcome.out, before.substr(0, before.find("]}")));
    }
}

// Files that report size 0 but have content, as the pseudo-files of /proc do: the window's load
// (whose buffer grows past its first 64 KiB) and qeloutline's stream read them to their end, in
// this program and, for /proc, in the program itself. One that cannot be read at all
// (/proc/self/mem) is a file that cannot be opened.
struct SizeZeroFile {
    const char* name;
    std::string path; // empty: a regular file of many lines, made to report size 0
    bool readable;

    friend void PrintTo(const SizeZeroFile& c, std::ostream* out) { *out << c.name; }
};

class SizeZeroTest : public testing::TestWithParam<SizeZeroFile> {};

TEST_P(SizeZeroTest, IsReadToItsEndOrCannotBeOpened) {
    const SizeZeroFile& c = GetParam();
    const TempDir dir;
    std::string path = c.path;
    std::string text;
    std::optional<ReportsSize> zero;
    if (path.empty()) {
        text = "1:Root\n";
        for (int i = 0; i < 20'000; ++i)
            text += "2:item " + std::to_string(i) + "\r\nComment " + std::to_string(i) + ": x\n";
        path = dir.Write("proc-like.QEL", text);
        zero.emplace(path, 0);
    } else if (::access(path.c_str(), F_OK) != 0) {
        GTEST_SKIP() << "no " << path << " on this system";
    } else if (c.readable) {
        text = ReadFile(path);
        ASSERT_FALSE(text.empty());
    }

    TStringList lines;
    lines.SetText("1:Kept\n");
    if (c.readable) {
        lines.LoadFromFile(path);
        TStringList expected;
        expected.SetText(text);
        EXPECT_EQ(Lines(lines), Lines(expected));
    } else {
        ExpectFailedOpenKeepsTheList(lines, path);
    }

    for (const OutputForm form : {OutputForm::Text, OutputForm::Json}) {
        if (c.readable) {
            std::string out;
            StreamOutline(path, form, out);
            EXPECT_EQ(out, LineListOutput(text, form));
        }
        if (zero)
            continue; // the program does not see this process's fstat()
        std::vector<std::string> args{path};
        if (form == OutputForm::Json)
            args.insert(args.begin(), "--json");
        const ChildOutcome program = RunProgram(QELOUTLINE_PATH, args);
        if (c.readable) {
            EXPECT_EQ(program.exitCode, 0) << program.Describe();
            EXPECT_EQ(program.out, LineListOutput(text, form));
        } else {
            EXPECT_EQ(program.exitCode, 1);
            EXPECT_EQ(program.out, "");
            EXPECT_EQ(program.err, "qeloutline: Cannot open file " + path + ".\n");
        }
    }
    if (zero) {
        EXPECT_GE(zero->Calls(), 3u) << "fstat() was not intercepted";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SizeZeroTest,
                         testing::Values(SizeZeroFile{"RegularFileReportingZero", "", true},
                                         SizeZeroFile{"ProcVersion", "/proc/version", true},
                                         SizeZeroFile{"ProcSelfMem", "/proc/self/mem", false}),
                         [](const testing::TestParamInfo<SizeZeroFile>& param) {
                             return std::string(param.param.name);
                         });

// A regular file that reports more than 4 GiB, 2^32 + 9 bytes, stood in for by the 27 bytes of
// kText. The reported size is kept in 64 bits: cut to 32 it would be 9, a read of the first line
// only. qeloutline's stream reads every byte there is; the window's load refuses the file as more
// than a line list holds (Content::kMaxSize), keeping its list, and reads nothing.
TEST(ReportedSizeOver4GiBTest, TheStreamReadsEveryByteAndTheLoadRefusesTheFile) {
    constexpr std::uint64_t kReported = (std::uint64_t{1} << 32) + 9;
    static_assert(static_cast<std::uint32_t>(kReported) == 9);
    const TempDir dir;
    const std::string path = dir.Write("over-4-GiB.QEL", kText);
    const ReportsSize huge(path, static_cast<off_t>(kReported));

    {
        InputFile input(path, InputFile::Kinds::Regular);
        EXPECT_EQ(input.ReportedSize(), kReported);
        std::string bytes(64, '\0');
        std::size_t got = 0;
        while (const std::size_t n = input.Read(bytes.data() + got, bytes.size() - got))
            got += n;
        EXPECT_EQ(bytes.substr(0, got), kText);
    }
    for (const OutputForm form : {OutputForm::Text, OutputForm::Json}) {
        std::string out;
        StreamOutline(path, form, out);
        EXPECT_EQ(out, LineListOutput(std::string(kText), form));
    }

    TStringList lines;
    lines.SetText("1:Kept\r\n");
    EXPECT_THROW(lines.LoadFromFile(path), EOutOfMemory);
    EXPECT_EQ(Lines(lines), std::vector<std::string>{"1:Kept"});

    EXPECT_GE(huge.Calls(), 3u) << "fstat() was not intercepted";
}

// The lines of the first size bytes of text, which has LF line breaks only.
std::vector<std::string> LinesOfPrefix(std::string_view text, std::size_t size) {
    std::vector<std::string> lines;
    std::string_view rest = text.substr(0, size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return lines;
}

// Another thread truncates and regrows the file without pause while it is loaded again and again.
// The writer only ever writes the master text's bytes at their own offsets, so every byte read
// must be the master's byte there, or NUL where a truncation zeroed the tail of a page that a
// read was copying from; lines end at the first difference.
TEST(ChangingFileStressTest, LoadsDuringConstantTruncationAndGrowthSeeOnlyBytesThatWereThere) {
    std::string master;
    for (int i = 0; i < 6000; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%d:item %05d\n", 2 + i % 7, i);
        master += line;
    }
    const TempDir dir;
    const std::string path = dir.Write("moving.QEL", master);

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const UniqueFd file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
        std::mt19937 random(12345);
        std::size_t size = master.size();
        while (!stop) {
            const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, size)(random);
            if (::ftruncate(file.Get(), static_cast<off_t>(cut)) != 0)
                break;
            const std::size_t grow =
                std::uniform_int_distribution<std::size_t>(cut, master.size())(random);
            if (::pwrite(file.Get(), master.data() + cut, grow - cut, static_cast<off_t>(cut)) !=
                static_cast<ssize_t>(grow - cut))
                break;
            size = grow;
        }
    });

    // At least 2,000 loads; on a busy machine the writer may get little time, so loading goes on
    // (up to a bound) until the file was seen at enough sizes to show that it moved meanwhile.
    std::set<std::size_t> sizesRead;
    for (int load = 0;
         (load < 2000 || (sizesRead.size() <= 10 && load < 200000)) && !testing::Test::HasFailure();
         ++load) {
        TStringList lines;
        lines.LoadFromFile(path);
        const std::string_view bytes = lines.SharedContent()->Bytes();
        ASSERT_LE(bytes.size(), master.size());
        const std::size_t same = static_cast<std::size_t>(
            std::mismatch(bytes.begin(), bytes.end(), master.begin()).first - bytes.begin());
        ASSERT_TRUE(same == bytes.size() || bytes[same] == '\0')
            << "byte " << same << " of a load was never in the file";
        ASSERT_EQ(Lines(lines), LinesOfPrefix(master, same)) << "after " << same << " bytes";
        sizesRead.insert(bytes.size());
    }
    stop = true;
    writer.join();
    EXPECT_GT(sizesRead.size(), 10u) << "the file hardly changed while it was read";
}

} // namespace
} // namespace qel::test
