// What qeloutline asks of the operating system, one implementation per system
// (program_system_posix.cpp, program_system_win32.cpp), chosen by CMake: the program's entry point,
// which hands the arguments to QelOutlineMain as UTF-8 (on POSIX the bytes as given) with the
// standard streams set to pass bytes as they are, writing, and the terminal check.
#pragma once

#include "console_text.h"

#include <cstddef>

// The program proper, in qeloutline.cpp.
int QelOutlineMain(int argc, char** argv);

namespace qel::cli {

// Writes up to size bytes to descriptor fd: how many were written, or -1 with errno set. The bytes
// are text in encoding: a console (IsConsole) is written their characters, anything else the
// bytes as they are.
[[nodiscard]] std::ptrdiff_t WriteSome(int fd, const char* bytes, std::size_t size,
                                       TextEncoding encoding) noexcept;

// Whether descriptor fd is a console, which takes characters rather than bytes. Only Windows has
// one; a POSIX terminal takes bytes, as a file or a pipe does.
[[nodiscard]] bool IsConsole(int fd) noexcept;

// Whether standard input is an interactive terminal (on Windows, a console).
[[nodiscard]] bool StandardInputIsTerminal() noexcept;

} // namespace qel::cli
