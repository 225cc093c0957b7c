/*
 * Reads a file front to back through input_system, stopping at the size a regular file reported
 * when opened, and tells a read failure before any byte from one after it.
 */
#include "input_file.h"

#include "errors.h"
#include "input_file_system.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace qel {

InputFile::InputFile(int fd, bool owned, std::string name) noexcept
    : fd_(fd), owned_(owned), name_(std::move(name)) {}

InputFile::InputFile(const std::string& fileName, Kinds kinds) : name_(fileName) {
    const input_system::OpenedInput opened = input_system::Open(fileName, kinds);
    fd_ = opened.fd;
    owned_ = true;
    pipe_ = opened.pipe;
    limit_ = opened.size;
}

InputFile InputFile::StandardInput(std::string displayName) {
    // Not owned, so neither this object's destructor nor that of a moved-from copy closes standard
    // input.
    InputFile input(-1, false, std::move(displayName));
    const input_system::OpenedInput opened = input_system::StandardInput(input.name_);
    input.fd_ = opened.fd;
    input.pipe_ = opened.pipe;
    input.limit_ = opened.size;
    return input;
}

// The source is left with fd -1 and not owned, so its destructor closes nothing.
InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)),
      pipe_(other.pipe_), name_(std::move(other.name_)), limit_(other.limit_), done_(other.done_) {}

InputFile::~InputFile() {
    if (owned_ && fd_ >= 0)
        input_system::Close(fd_);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    if (limit_ != 0) {
        if (done_ >= limit_)
            return 0;
        // For example, with limit 100, 90 bytes done and a 4096-byte buffer, only 10 bytes are
        // asked for, so bytes added after the open are never read.
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, limit_ - done_));
    }
    for (;;) {
        const std::ptrdiff_t n = input_system::ReadSome(fd_, buffer, size);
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
