#include "input_file.h"

#include "errors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qel {

namespace {

// Closes a descriptor on every path out of the constructor.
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

InputFile::InputFile(int fd, bool owned, std::string name) noexcept
    : fd_(fd), owned_(owned), name_(std::move(name)) {}

InputFile::InputFile(const std::string& fileName, Kinds kinds) : name_(fileName) {
    // O_NONBLOCK keeps the open itself from waiting on a FIFO without a writer; a FIFO that is
    // refused is refused at once, one that is accepted is opened again below, waiting.
    OwnedFd file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0)
        throw EFOpenError(fileName);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || status.st_size < 0)
        throw EFOpenError(fileName);
    if (S_ISFIFO(status.st_mode) && kinds == Kinds::RegularAndPipes) {
        OwnedFd waiting(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        struct stat again {};
        if (waiting.Get() < 0 || ::fstat(waiting.Get(), &again) != 0 ||
            again.st_dev != status.st_dev || again.st_ino != status.st_ino)
            throw EFOpenError(fileName); // the name now stands for another file
        file.Reset(waiting.Release());
        pipe_ = true;
    } else if (!S_ISREG(status.st_mode)) {
        throw EFOpenError(fileName);
    } else {
        limit_ = static_cast<std::uint64_t>(status.st_size);
    }
    fd_ = file.Release();
    owned_ = true;
}

InputFile InputFile::StandardInput(std::string displayName) {
    InputFile input(STDIN_FILENO, false, std::move(displayName));
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0)
        throw EFOpenError(input.name_);
    input.pipe_ = S_ISFIFO(status.st_mode);
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        // A redirected file is read from where standard input stands.
        const off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (position >= 0 && position <= status.st_size)
            input.limit_ = static_cast<std::uint64_t>(status.st_size - position);
    }
    return input;
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)),
      pipe_(other.pipe_), name_(std::move(other.name_)), limit_(other.limit_), done_(other.done_) {}

InputFile::~InputFile() {
    if (owned_ && fd_ >= 0)
        ::close(fd_);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    if (limit_ != 0) {
        if (done_ >= limit_)
            return 0;
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, limit_ - done_));
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) {
            done_ += static_cast<std::uint64_t>(n);
            return static_cast<std::size_t>(n);
        }
        if (errno == EINTR)
            continue;
        if (done_ == 0)
            throw EFOpenError(name_);
        throw EReadError(name_, errno);
    }
}

} // namespace qel
