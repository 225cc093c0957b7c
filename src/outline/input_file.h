// A settings file opened for reading front to back: by the window's one read of the whole file
// (Content::ReadFile) and by qeloutline's reads in blocks. Both see the same bytes: a regular file
// that reports a size gives at most that many bytes (what it held when it was opened, even if it
// grows meanwhile); one that reports size 0 (the pseudo-files of /proc and /sys) is read to its
// end; a pipe is read to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel {

class InputFile {
public:
    enum class Kinds {
        Regular,         // anything else is refused before any read, and the open never blocks
        RegularAndPipes, // also FIFOs, whose open waits for a writer as with any reading tool
    };

    // Opens fileName (on POSIX its bytes as given, on Windows UTF-8 for the wide name); throws
    // EFOpenError when it cannot be opened or is not of an accepted kind. Bytes are read as they
    // are, on every system.
    InputFile(const std::string& fileName, Kinds kinds);
    // Standard input as it is, of any kind, named displayName in messages; it is not closed.
    [[nodiscard]] static InputFile StandardInput(std::string displayName);

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&&) = delete;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // The size a regular file reported when it was opened; 0 when it reported none (a pipe, or a
    // pseudo-file that reports 0).
    [[nodiscard]] std::uint64_t ReportedSize() const noexcept { return limit_; }

    // Reads up to size bytes into buffer; 0 at the end. Retries interrupted reads. Throws
    // EFOpenError when the read fails before any byte was read (a file that opens but cannot be
    // read at all, such as /proc/self/mem), and EReadError when it fails later.
    [[nodiscard]] std::size_t Read(char* buffer, std::size_t size);

    [[nodiscard]] const std::string& Name() const noexcept { return name_; }
    // Whether it is a pipe or FIFO, whose writer would be stopped by a signal if it were closed
    // before the end.
    [[nodiscard]] bool IsPipe() const noexcept { return pipe_; }

private:
    InputFile(int fd, bool owned, std::string name) noexcept;

    int fd_ = -1;
    bool owned_ = false;
    bool pipe_ = false;
    std::string name_;
    std::uint64_t limit_ = 0; // 0: read to the end
    std::uint64_t done_ = 0;  // bytes read so far
};

} // namespace qel
