#include "program_system.h"
#include "utf16.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <new>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace qel::cli {

namespace {

// Older consoles refuse a single WriteConsoleW call of more than about 64 KB.
constexpr std::size_t kConsolePiece = 8192;

bool WriteCharacters(HANDLE console, std::u16string_view characters) {
    while (!characters.empty()) {
        std::size_t piece = characters.size() < kConsolePiece ? characters.size() : kConsolePiece;
        // A surrogate pair stays together.
        if (piece < characters.size() && characters[piece - 1] >= 0xD800 &&
            characters[piece - 1] <= 0xDBFF)
            --piece;
        DWORD written = 0;
        if (::WriteConsoleW(console, characters.data(), static_cast<DWORD>(piece), &written,
                            nullptr) == 0 ||
            written == 0)
            return false;
        characters.remove_prefix(written);
    }
    return true;
}

// The characters of what has been written to each descriptor that is a console, by descriptor.
std::vector<std::optional<ConsoleText>> consoleTexts;

} // namespace

std::ptrdiff_t WriteSome(int fd, const char* bytes, std::size_t size,
                         TextEncoding encoding) noexcept {
    if (IsConsole(fd)) {
        try {
            const auto at = static_cast<std::size_t>(fd);
            if (at >= consoleTexts.size())
                consoleTexts.resize(at + 1);
            std::optional<ConsoleText>& text = consoleTexts[at];
            if (!text || text->Encoding() != encoding)
                text.emplace(encoding);
            const std::u16string characters = text->Convert({bytes, size});
            const auto console = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
            if (!WriteCharacters(console, characters)) {
                errno = EIO;
                return -1;
            }
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            return -1;
        }
        return static_cast<std::ptrdiff_t>(size);
    }
    // _write takes an unsigned count and returns an int.
    const auto count = static_cast<unsigned>(size < INT_MAX ? size : std::size_t{1} << 30);
    return ::_write(fd, bytes, count);
}

bool IsConsole(int fd) noexcept {
    // _isatty is also true for NUL and any other character device; only a console has a mode.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

bool StandardInputIsTerminal() noexcept {
    return IsConsole(0);
}

} // namespace qel::cli

// The wide entry point (-municode): arguments come in UTF-16, whatever the ANSI code page, and go
// on as UTF-8, which the file input turns back into the wide name. The C runtime would otherwise
// write LF as CR LF and treat 0x1A as the end of the input.
int wmain(int argc, wchar_t** argv) {
    for (const int fd : {0, 1, 2})
        ::_setmode(fd, _O_BINARY);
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
