// The command line of qelview: `qelview [options] [FILE | OLD NEW]`. It is read before Qt starts,
// so that
// --help, --version and wrong usage need no display and show no window. Qt's own options
// (-platform, -style, ...) are let through for Qt to take.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace qel::viewer {

struct CommandLine {
    enum class Action {
        Run,     // start the window, opening file, or comparing it with newFile, if there is one
        Help,    // print output on stdout and end with status 0
        Version, // the same
        Misuse,  // print output on stderr and end with status 2
    };
    Action action = Action::Run;
    // The file to open, its bytes exactly as given: a name that is not valid in the system's
    // encoding still names its file.
    std::optional<std::string> file;
    // Given with file (then OLD): the file to compare it with.
    std::optional<std::string> newFile;
    QString output;
};

// The exit status for wrong usage.
inline constexpr int kMisuseStatus = 2;

// The arguments as qel::os::ProgramArguments gives them.
[[nodiscard]] CommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace qel::viewer
