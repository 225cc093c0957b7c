// What qeloutline asks of the operating system, one implementation per system
// (program_system_posix.cpp, program_system_win32.cpp), chosen by CMake: the program's entry point,
// which hands the arguments to QelOutlineMain as UTF-8 (on POSIX the bytes as given) with the
// standard streams set to pass bytes as they are, writing, and the terminal check.
#pragma once

#include <cstddef>

// The program proper, in qeloutline.cpp.
int QelOutlineMain(int argc, char** argv);

namespace qel::cli {

// Writes up to size bytes to descriptor fd: how many were written, or -1 with errno set.
[[nodiscard]] std::ptrdiff_t WriteSome(int fd, const char* bytes, std::size_t size) noexcept;

// Whether standard input is an interactive terminal (on Windows, a console).
[[nodiscard]] bool StandardInputIsTerminal() noexcept;

} // namespace qel::cli
