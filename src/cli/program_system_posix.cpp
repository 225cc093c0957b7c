/*
 * POSIX system layer: writes pass bytes unchanged whatever the encoding, no descriptor is a
 * console, and main hands the arguments on as given.
 */
#include "program_system.h"

#include <unistd.h>

namespace qel::cli {

std::ptrdiff_t WriteSome(int fd, const char* bytes, std::size_t size, TextEncoding) noexcept {
    return ::write(fd, bytes, size);
}

bool IsConsole(int) noexcept {
    return false;
}

bool StandardInputIsTerminal() noexcept {
    return ::isatty(STDIN_FILENO) == 1;
}

} // namespace qel::cli

int main(int argc, char** argv) {
    return QelOutlineMain(argc, argv);
}
