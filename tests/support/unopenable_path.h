// Paths that cannot be read as a settings file, of every kind the tests try: each made for one test
// and kept unopenable for as long as it lives.
#pragma once

#include "unique_fd.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qel::test {

enum class Unopenable {
    Missing,
    Folder,
    NoReadPermission,      // a file only its owner may write (root reads it all the same)
    FifoWithoutWriter,     // opening it for reading alone would wait for a writer
    FifoWithWriterAndData, // a writer stays attached, with a settings text waiting in the pipe
    ZeroDevice,            // /dev/zero, endless
    NullDevice,            // /dev/null, a device rather than a file
    UnixSocket,            // a listening socket
    PathThroughAFile,      // a path that goes on below a regular file
    EmptyPath,
};

// The kind's name as a test case is named: "Missing", "FifoWithoutWriter", ...
[[nodiscard]] std::string_view UnopenableName(Unopenable kind);

// A path of one kind, made in folder (which the test removes with what is in it), and what keeps
// it unopenable (a FIFO's writer, a listening socket) for as long as this lives.
class UnopenablePath {
public:
    // Throws std::system_error, or std::filesystem::filesystem_error, when it cannot be made.
    UnopenablePath(Unopenable kind, const std::filesystem::path& folder);

    [[nodiscard]] const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
    UniqueFd held_;
};

} // namespace qel::test
