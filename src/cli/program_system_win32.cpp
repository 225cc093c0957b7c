#include "program_system.h"
#include "utf16.h"

#include <climits>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

namespace qel::cli {

std::ptrdiff_t WriteSome(int fd, const char* bytes, std::size_t size) noexcept {
    // _write takes an unsigned count and returns an int.
    const auto count = static_cast<unsigned>(size < INT_MAX ? size : std::size_t{1} << 30);
    return ::_write(fd, bytes, count);
}

bool StandardInputIsTerminal() noexcept {
    // _isatty is also true for NUL and any other character device; only a console is a terminal.
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

} // namespace qel::cli

namespace {

// A console shows what the program writes as UTF-8 (--utf8, messages with non-ASCII names) while
// it runs; the user's code page comes back afterwards.
class ConsoleUtf8 {
public:
    ConsoleUtf8() noexcept : previous_(::GetConsoleOutputCP()) {
        if (previous_ != 0)
            ::SetConsoleOutputCP(CP_UTF8);
    }
    ConsoleUtf8(const ConsoleUtf8&) = delete;
    ConsoleUtf8& operator=(const ConsoleUtf8&) = delete;
    ~ConsoleUtf8() {
        if (previous_ != 0)
            ::SetConsoleOutputCP(previous_);
    }

private:
    UINT previous_;
};

} // namespace

// The wide entry point (-municode): arguments come in UTF-16, whatever the ANSI code page, and go
// on as UTF-8, which the file input turns back into the wide name. The C runtime would otherwise
// write LF as CR LF and treat 0x1A as the end of the input.
int wmain(int argc, wchar_t** argv) {
    for (const int fd : {0, 1, 2})
        ::_setmode(fd, _O_BINARY);
    const ConsoleUtf8 console;
    std::vector<std::string> arguments;
    std::vector<char*> pointers;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        arguments.push_back(qel::Utf16ToUtf8(std::u16string(argv[i], argv[i] + wcslen(argv[i]))));
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return QelOutlineMain(argc, pointers.data());
}
