// qeloutline: prints the outline of a settings file as text or JSON, for scripts and reports,
// writing as it reads, from a file, a pipe or standard input; or (--diff) what differs between
// the outlines of two files.
#include "content.h"
#include "diff_output.h"
#include "errors.h"
#include "help_switch.h"
#include "input_file.h"
#include "outline_builder.h"
#include "outline_diff.h"
#include "outline_writer.h"
#include "program_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#ifndef QEL_VERSION
#define QEL_VERSION "0"
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// qeloutline --diff, as diff and cmp: 0 when the outlines are equal, 1 when they differ, 2 on
// trouble (wrong usage, a file that cannot be read, no memory, a failed write).
constexpr int kExitSame = 0;
constexpr int kExitDiffer = 1;
constexpr int kExitTrouble = 2;

constexpr std::string_view kUsage = "Usage: qeloutline [--json] [--utf8] [FILE]\n"
                                    "       qeloutline --diff [--json] [--utf8] OLD NEW\n";
// Lines of at most 79 characters: a console 80 columns wide wraps a full line before its end.
constexpr std::string_view kHelp =
    "Usage: qeloutline [--json] [--utf8] [FILE]\n"
    "       qeloutline --diff [--json] [--utf8] OLD NEW\n"
    "\n"
    "Prints the outline of a QEL settings file, as the QEL Viewer shows it, as it\n"
    "reads the file. FILE - or no FILE reads standard input (which must not be a\n"
    "terminal then).\n"
    "\n"
    "  (default)   one line per item in file order, indented by two blanks per\n"
    "              level, each caption's bytes as they are\n"
    "  --utf8      the same, each byte written as the character the viewer shows\n"
    "              (Windows-1252) in UTF-8\n"
    "  --json      {\"outline\":ITEM,\"remaining\":[LINE,...]}, where ITEM is\n"
    "              {\"caption\":STR,\"children\":[ITEM,...]} or null, characters as the\n"
    "              viewer shows them\n"
    "  --diff      compare the outlines of OLD and NEW (one of them may be -,\n"
    "              standard input) and print what differs as a unified outline: a\n"
    "              header that names both, then one line per item: \"-\" removed,\n"
    "              \"+\" added, a changed item as its \"-\" and \"+\" lines, \" \" an\n"
    "              unchanged item that holds a difference; after the mark two\n"
    "              blanks per level and the caption. Nothing when the outlines are\n"
    "              equal. With --json, the whole merged outline: {\"diff\":ITEM},\n"
    "              ITEM {\"caption\":STR,\"state\":STATE,\"old\":STR (changed items\n"
    "              only),\"children\":[ITEM,...]} or null, STATE \"same\", \"removed\",\n"
    "              \"added\" or \"changed\"\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the file cannot be read, 2 on wrong usage.\n"
    "With --diff: 0 when the outlines are equal, 1 when they differ, 2 on trouble.\n";

// The name standard input goes by in messages.
constexpr std::string_view kStandardInput = "standard input";

class WriteError : public std::exception {
public:
    explicit WriteError(int code) noexcept : code_(code) {}
    [[nodiscard]] int Code() const noexcept { return code_; }

private:
    int code_;
};

// Messages, the help and the version are UTF-8, as are the --utf8 and --json forms; the plain text
// form writes the captions' bytes, Windows-1252.
void WriteAll(int fd, std::string_view bytes,
              qel::cli::TextEncoding encoding = qel::cli::TextEncoding::Utf8) {
    while (!bytes.empty()) {
        const std::ptrdiff_t n = qel::cli::WriteSome(fd, bytes.data(), bytes.size(), encoding);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw WriteError(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void WriteStderr(std::string_view text) {
    try {
        WriteAll(STDERR_FILENO, text);
    } catch (const WriteError&) {
        // Nowhere left to report to.
    }
}

int Fail(std::string_view message, int status = kExitFailure) {
    WriteStderr("qeloutline: " + qel::EscapeControlBytes(qel::CompleteMessage(message)) + "\n");
    return status;
}

int UsageError(std::string_view complaint) {
    if (!complaint.empty())
        WriteStderr("qeloutline: " + qel::EscapeControlBytes(complaint) + "\n");
    WriteStderr(kUsage);
    return kExitUsage;
}

void WriteOutline(qel::InputFile& input, qel::OutputForm form) {
    const qel::cli::TextEncoding encoding = form == qel::OutputForm::Text
                                                ? qel::cli::TextEncoding::Windows1252
                                                : qel::cli::TextEncoding::Utf8;
    qel::BufferedOutput out(
        [encoding](std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes, encoding); });
    qel::WriteStreamedOutline(input, form, out);
}

// One of the two files of --diff, read whole, and its outline; "-" is standard input.
struct ComparedFile {
    qel::TTreeNodes outline;

    explicit ComparedFile(const std::string& name) {
        qel::InputFile input = name == "-"
                                   ? qel::InputFile::StandardInput(std::string(kStandardInput))
                                   : qel::InputFile(name, qel::InputFile::Kinds::RegularAndPipes);
        qel::TStringList lines;
        lines.SetContent(qel::Content::ReadAll(input));
        qel::BuildOutline(lines, outline);
        // The lines that did not become items take no part; the outline keeps the content.
    }
};

int RunDiff(const std::vector<std::string>& names, qel::OutputForm form) {
    if (names.size() < 2)
        return UsageError("--diff needs two files, OLD and NEW.");
    if (names.size() > 2)
        return UsageError("Only two files, OLD and NEW, can be given with --diff.");
    if (names[0] == "-" && names[1] == "-")
        return UsageError("Only one of OLD and NEW can be standard input.");
    try {
        const ComparedFile oldFile(names[0]);
        const ComparedFile newFile(names[1]);
        const qel::TOutlineDiff diff(oldFile.outline, newFile.outline);
        qel::BufferedOutput out([](std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); });
        qel::WriteOutlineDiff(diff, names[0], names[1], form, out);
        return diff.Equal() ? kExitSame : kExitDiffer;
    } catch (const WriteError& error) {
        return Fail(std::string("write error: ") + std::strerror(error.Code()), kExitTrouble);
    } catch (...) {
        return Fail(qel::ErrorMessage(std::current_exception()), kExitTrouble);
    }
}

int Run(int argc, char** argv) {
    bool json = false;
    bool utf8 = false;
    bool diff = false;
    bool optionsEnded = false;
    const char* fileName = nullptr;
    std::vector<std::string> names; // every file name given, for --diff
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && (arg == "--help" || qel::IsSystemHelpSwitch(arg))) {
            WriteAll(STDOUT_FILENO, kHelp);
            return kExitOk;
        }
        if (!optionsEnded && arg == "--version") {
            WriteAll(STDOUT_FILENO, "qeloutline " QEL_VERSION "\n");
            return kExitOk;
        }
        if (!optionsEnded && arg == "--json") {
            json = true;
        } else if (!optionsEnded && arg == "--utf8") {
            utf8 = true;
        } else if (!optionsEnded && arg == "--diff") {
            diff = true;
        } else if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            return UsageError("Unknown option '" + std::string(arg) + "'.");
        } else {
            if (fileName == nullptr)
                fileName = argv[i];
            names.emplace_back(arg);
        }
    }
    const qel::OutputForm form = json   ? qel::OutputForm::Json
                                 : utf8 ? qel::OutputForm::TextUtf8
                                        : qel::OutputForm::Text;
    if (diff)
        return RunDiff(names, form);
    if (names.size() > 1)
        return UsageError("Only one FILE can be given.");
    const bool standardInput = fileName == nullptr || std::string_view(fileName) == "-";
    // Without a file name a terminal would wait for typing that nobody means to give.
    if (fileName == nullptr && qel::cli::StandardInputIsTerminal())
        return UsageError("No FILE given, and standard input is a terminal.");
    try {
        qel::InputFile input =
            standardInput ? qel::InputFile::StandardInput(std::string(kStandardInput))
                          : qel::InputFile(fileName, qel::InputFile::Kinds::RegularAndPipes);
        WriteOutline(input, form);
    } catch (const WriteError&) {
        throw;
    } catch (...) {
        return Fail(qel::ErrorMessage(std::current_exception()));
    }
    return kExitOk;
}

} // namespace

int QelOutlineMain(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const WriteError& error) {
        return Fail(std::string("write error: ") + std::strerror(error.Code()));
    } catch (...) {
        return Fail(qel::ErrorMessage(std::current_exception()));
    }
}
