#include "errors.h"
#include "input_file_system.h"
#include "utf16.h"

#include <climits>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

namespace qel::input_system {

namespace {

// Closes a handle on every path out of Open until the C runtime takes it over.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) noexcept : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    [[nodiscard]] HANDLE Get() const noexcept { return handle_; }
    HANDLE Release() noexcept {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE handle_;
};

std::wstring WideName(const std::string& fileName) {
    const std::u16string name = Utf8ToUtf16(fileName);
    return {name.begin(), name.end()};
}

} // namespace

OpenedInput Open(const std::string& fileName, InputFile::Kinds kinds) {
    // The name as the user gave it, through the wide API. Other programs may go on writing,
    // renaming or deleting the file while it is read, as on POSIX. A folder does not open
    // (no FILE_FLAG_BACKUP_SEMANTICS).
    OwnedHandle file(::CreateFileW(WideName(fileName).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        throw EFOpenError(fileName);
    OpenedInput opened;
    const DWORD type = ::GetFileType(file.Get());
    if (type == FILE_TYPE_PIPE && kinds == InputFile::Kinds::RegularAndPipes) {
        opened.pipe = true;
    } else if (type == FILE_TYPE_DISK) {
        LARGE_INTEGER size{};
        if (::GetFileSizeEx(file.Get(), &size) == 0 || size.QuadPart < 0)
            throw EFOpenError(fileName);
        opened.size = static_cast<std::uint64_t>(size.QuadPart);
    } else {
        throw EFOpenError(fileName); // a device (NUL, CON, COM1...) or a refused pipe
    }
    opened.fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_RDONLY | _O_BINARY);
    if (opened.fd < 0)
        throw EFOpenError(fileName);
    file.Release();
    return opened;
}

OpenedInput StandardInput(const std::string& displayName) {
    constexpr int kStdin = 0;
    // The C runtime reads standard input as text (CR LF to LF, 0x1A ends it) unless told.
    if (::_setmode(kStdin, _O_BINARY) == -1)
        throw EFOpenError(displayName);
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(kStdin));
    OpenedInput opened;
    opened.fd = kStdin;
    const DWORD type = ::GetFileType(handle);
    opened.pipe = type == FILE_TYPE_PIPE;
    LARGE_INTEGER size{};
    if (type == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) != 0 && size.QuadPart > 0) {
        // A redirected file is read from where standard input stands.
        const __int64 position = ::_lseeki64(kStdin, 0, SEEK_CUR);
        if (position >= 0 && position <= size.QuadPart)
            opened.size = static_cast<std::uint64_t>(size.QuadPart - position);
    }
    return opened;
}

std::ptrdiff_t ReadSome(int fd, char* buffer, std::size_t size) noexcept {
    // _read takes an unsigned count and returns an int.
    const auto count = static_cast<unsigned>(size < INT_MAX ? size : std::size_t{1} << 30);
    return ::_read(fd, buffer, count);
}

void Close(int fd) noexcept {
    ::_close(fd);
}

} // namespace qel::input_system
