#include "line_buffer.h"

#include "errors.h"

#include <cstring>
#include <limits>

namespace qel {

void LineBuffer::Append(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (bytes.size() > capacity_ - size_) {
        constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
        if (bytes.size() > kMax - size_)
            throw EOutOfMemory();
        const std::size_t needed = size_ + bytes.size();
        // Half as much again, so that a long line is moved a few dozen times at most.
        const std::size_t grown = capacity_ > kMax / 3 ? kMax : capacity_ + capacity_ / 2;
        const std::size_t capacity = needed > grown ? needed : grown;
        void* const moved = std::realloc(data_.get(), capacity);
        if (moved == nullptr)
            throw EOutOfMemory();
        static_cast<void>(data_.release());
        data_.reset(static_cast<char*>(moved));
        capacity_ = capacity;
    }
    std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

} // namespace qel
