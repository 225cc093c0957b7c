// qeloutline's console decision on Windows: a file, NUL and a pipe are written bytes as they are,
// a console the characters of those bytes (read back from the console's screen).
#include "program_system.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <string>
#include <string_view>
#include <windows.h>

namespace qel::cli {
namespace {

// The caption of the example whose degree sign came out as a box in a UTF-8 console.
constexpr std::string_view kCaption = "Temperature unit = \xb0"
                                      "C";

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::_close(fd);
    }
};

TEST(ConsoleDecision, FilesDevicesAndPipesAreWrittenBytesAsTheyAre) {
    const test::TempDir dir;
    const std::string path = dir.File("out.txt");
    {
        Descriptor file{::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, 0600)};
        ASSERT_GE(file.fd, 0);
        EXPECT_FALSE(IsConsole(file.fd));
        ASSERT_EQ(WriteSome(file.fd, kCaption.data(), kCaption.size(), TextEncoding::Windows1252),
                  static_cast<std::ptrdiff_t>(kCaption.size()));
    }
    EXPECT_EQ(test::ReadFile(path), kCaption);

    // NUL is a character device, which _isatty takes for a terminal.
    Descriptor nul{::_open("NUL", _O_WRONLY | _O_BINARY)};
    ASSERT_GE(nul.fd, 0);
    EXPECT_FALSE(IsConsole(nul.fd));

    int ends[2] = {-1, -1};
    ASSERT_EQ(::_pipe(ends, 4096, _O_BINARY), 0);
    const Descriptor reader{ends[0]};
    const Descriptor writer{ends[1]};
    EXPECT_FALSE(IsConsole(reader.fd));
    EXPECT_FALSE(IsConsole(writer.fd));
    ASSERT_EQ(WriteSome(writer.fd, kCaption.data(), kCaption.size(), TextEncoding::Windows1252),
              static_cast<std::ptrdiff_t>(kCaption.size()));
    std::string read(kCaption.size(), '\0');
    ASSERT_EQ(::_read(reader.fd, read.data(), static_cast<unsigned>(read.size())),
              static_cast<int>(read.size()));
    EXPECT_EQ(read, kCaption);
}

// The console of this process, made for the test when it has none, and its screen buffer as a
// descriptor.
class ConsoleScreen {
public:
    ConsoleScreen() {
        if (::GetConsoleWindow() == nullptr && ::AllocConsole() != 0)
            allocated_ = true;
        handle_ =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle_ != INVALID_HANDLE_VALUE)
            fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle_), _O_WRONLY | _O_BINARY);
    }
    ConsoleScreen(const ConsoleScreen&) = delete;
    ConsoleScreen& operator=(const ConsoleScreen&) = delete;
    ~ConsoleScreen() {
        if (fd_ >= 0)
            ::_close(fd_); // closes the handle too
        else if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
        if (allocated_)
            ::FreeConsole();
    }

    [[nodiscard]] int Fd() const noexcept { return fd_; }
    // The characters of the screen's current line, up to the cursor.
    [[nodiscard]] std::u16string LineToCursor() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (::GetConsoleScreenBufferInfo(handle_, &info) == 0)
            return {};
        std::u16string line(static_cast<std::size_t>(info.dwCursorPosition.X), u'\0');
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(handle_, reinterpret_cast<wchar_t*>(line.data()),
                                      static_cast<DWORD>(line.size()), {0, info.dwCursorPosition.Y},
                                      &read);
        line.resize(read);
        return line;
    }

private:
    bool allocated_ = false;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    int fd_ = -1;
};

TEST(ConsoleDecision, AConsoleIsWrittenTheCharactersOfTheBytes) {
    const ConsoleScreen console;
    if (console.Fd() < 0)
        GTEST_SKIP() << "no console can be had here";
    ASSERT_TRUE(IsConsole(console.Fd()));
    const struct {
        TextEncoding encoding;
        std::string_view bytes;
    } cases[] = {
        {TextEncoding::Windows1252, kCaption},
        {TextEncoding::Utf8, "Temperature unit = \xc2\xb0"
                             "C"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(WriteSome(console.Fd(), "\r", 1, c.encoding), 1);
        ASSERT_EQ(WriteSome(console.Fd(), c.bytes.data(), c.bytes.size(), c.encoding),
                  static_cast<std::ptrdiff_t>(c.bytes.size()));
        EXPECT_EQ(console.LineToCursor(), u"Temperature unit = °C");
    }
}

} // namespace
} // namespace qel::cli
