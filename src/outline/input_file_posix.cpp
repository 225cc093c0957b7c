#include "errors.h"
#include "input_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qel::input_system {

namespace {

// Closes a descriptor on every path out of Open.
class OwnedFd {
public:
    explicit OwnedFd(int fd) noexcept : fd_(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    [[nodiscard]] int Get() const noexcept { return fd_; }
    int Release() noexcept { return std::exchange(fd_, -1); }
    void Reset(int fd) noexcept {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

} // namespace

OpenedInput Open(const std::string& fileName, InputFile::Kinds kinds) {
    // O_NONBLOCK keeps the open itself from waiting on a FIFO without a writer; a FIFO that is
    // refused is refused at once, one that is accepted is opened again below, waiting.
    OwnedFd file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0)
        throw EFOpenError(fileName);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || status.st_size < 0)
        throw EFOpenError(fileName);
    OpenedInput opened;
    if (S_ISFIFO(status.st_mode) && kinds == InputFile::Kinds::RegularAndPipes) {
        OwnedFd waiting(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        struct stat again {};
        if (waiting.Get() < 0 || ::fstat(waiting.Get(), &again) != 0 ||
            again.st_dev != status.st_dev || again.st_ino != status.st_ino)
            throw EFOpenError(fileName); // the name now stands for another file
        file.Reset(waiting.Release());
        opened.pipe = true;
    } else if (!S_ISREG(status.st_mode)) {
        throw EFOpenError(fileName);
    } else {
        opened.size = static_cast<std::uint64_t>(status.st_size);
    }
    opened.fd = file.Release();
    return opened;
}

OpenedInput StandardInput(const std::string& displayName) {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0)
        throw EFOpenError(displayName);
    OpenedInput opened;
    opened.fd = STDIN_FILENO;
    opened.pipe = S_ISFIFO(status.st_mode);
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        // A redirected file is read from where standard input stands.
        const off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (position >= 0 && position <= status.st_size)
            opened.size = static_cast<std::uint64_t>(status.st_size - position);
    }
    return opened;
}

std::ptrdiff_t ReadSome(int fd, char* buffer, std::size_t size) noexcept {
    return ::read(fd, buffer, size);
}

void Close(int fd) noexcept {
    ::close(fd);
}

} // namespace qel::input_system
