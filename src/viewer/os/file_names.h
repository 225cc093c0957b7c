// File names between Qt's characters and the bytes the core opens, one implementation per system
// (file_names_posix.cpp, file_names_win32.cpp), chosen by CMake. On POSIX a name is the bytes the
// file system holds, which need not be valid in any encoding; on Windows it is UTF-16, held as
// UTF-8 (with unpaired surrogates kept, see utf16.h). Either way every name that a user can give
// (argument, drop, dialog) reaches its file.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QUrl;

namespace qel::os {

// The program's arguments as the command line gave them, each in the form the others here take:
// on POSIX argv's bytes, on Windows the wide command line's text as UTF-8.
[[nodiscard]] std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The same as an argument count and vector, for code that takes main's form.
class ProgramArguments {
public:
    ProgramArguments(int argc, char** argv) : arguments_(CommandLineArguments(argc, argv)) {
        for (const std::string& argument : arguments_)
            pointers_.push_back(argument.c_str());
        pointers_.push_back(nullptr);
    }
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(arguments_.size()); }
    [[nodiscard]] const char* const* Values() const noexcept { return pointers_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<const char*> pointers_;
};

// An argument (from ProgramArguments) as characters for parsing, and back to the file name: the
// round trip gives the argument's bytes exactly.
[[nodiscard]] QString ArgumentText(const char* argument);
[[nodiscard]] std::string ArgumentFileName(const QString& text);

// A path as Qt holds it (the open dialog) to the name the core opens, and back for showing.
[[nodiscard]] std::string FileNameBytes(const QString& path);
[[nodiscard]] QString FileNameText(std::string_view name);

// The name of the file a file: URL stands for, empty when it names none on this computer: on POSIX
// one on another host, on Windows none (file://server/share/... is a file on the network, which
// opens as \\server\share\...).
[[nodiscard]] std::string LocalFileName(const QUrl& url);

// name made absolute against the current folder, without any change to its characters or bytes;
// nothing when it cannot be (an empty name, or a relative one when the current folder is gone).
[[nodiscard]] std::optional<std::string> AbsoluteFileName(const std::string& name);

} // namespace qel::os
