// The bytes of a line that arrives in pieces, kept whole.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace qel {

// Grows with realloc, which for large sizes moves the pages to a larger range instead of copying
// them (glibc on Linux, through mremap): a line of gigabytes then takes its own size in memory,
// not the old and the new buffer at once as a copy would. Room it has not written to yet costs
// address space only.
class LineBuffer {
public:
    // Throws EOutOfMemory when the room cannot be had; the bytes held stay as they were.
    void Append(std::string_view bytes);
    [[nodiscard]] std::string_view View() const noexcept { return {data_.get(), size_}; }
    [[nodiscard]] bool Empty() const noexcept { return size_ == 0; }
    // Empties it and keeps its room, for the next line.
    void Clear() noexcept { size_ = 0; }
    // Empties it and gives its memory back.
    void Release() noexcept {
        data_.reset();
        size_ = 0;
        capacity_ = 0;
    }

private:
    struct Free {
        void operator()(char* bytes) const noexcept { std::free(bytes); }
    };
    std::unique_ptr<char, Free> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace qel
