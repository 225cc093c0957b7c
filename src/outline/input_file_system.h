// The operating system's side of InputFile: opening a file or taking standard input, reading and
// closing, one implementation per system (input_file_posix.cpp, input_file_win32.cpp), chosen by
// CMake. Both hand out a C runtime file descriptor and read bytes as they are (binary).
#pragma once

#include "input_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel::input_system {

struct OpenedInput {
    int fd = -1;
    bool pipe = false;
    std::uint64_t size = 0; // what a regular file reported; 0 for a pipe or when it reports none
};

// Opens fileName (UTF-8 on Windows, the name's bytes on POSIX) for reading, refusing before any
// read what kinds does not accept; throws EFOpenError. The caller owns the descriptor.
[[nodiscard]] OpenedInput Open(const std::string& fileName, InputFile::Kinds kinds);

// Standard input as it is, its descriptor not owned; size is what is left of a redirected regular
// file from where standard input stands. Throws EFOpenError(displayName).
[[nodiscard]] OpenedInput StandardInput(const std::string& displayName);

// Reads up to size bytes: how many were read, 0 at the end, or -1 with errno set.
[[nodiscard]] std::ptrdiff_t ReadSome(int fd, char* buffer, std::size_t size) noexcept;

void Close(int fd) noexcept;

} // namespace qel::input_system
