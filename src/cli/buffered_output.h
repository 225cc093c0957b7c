// Output collected in a large buffer and handed to a sink (stdout, a test's string) in large
// pieces.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace qel {

// The buffer never grows beyond its capacity, so that output cannot stop halfway for want of
// memory: what does not fit goes after a flush, what is larger goes straight out.
class BufferedOutput {
public:
    using Sink = std::function<void(std::string_view)>;
    explicit BufferedOutput(Sink sink, std::size_t capacity = std::size_t{1} << 20);

    void Append(std::string_view text) {
        if (char* const room = Room(text.size())) {
            if (!text.empty())
                std::memcpy(room, text.data(), text.size());
            Commit(text.size());
        } else {
            sink_(text);
        }
    }
    void Put(char c) {
        // Commit flushes a full buffer at once, so there is always room for one more byte.
        buffer_[size_] = c;
        Commit(1);
    }
    // count blanks, in pieces of any size.
    void AppendBlanks(std::size_t count);
    // Room for the next size bytes, flushing first when they do not fit; nullptr when size is
    // more than the whole buffer. Commit says how many were written there.
    [[nodiscard]] char* Room(std::size_t size) {
        if (size > capacity_ - size_) {
            Flush();
            if (size > capacity_)
                return nullptr;
        }
        return buffer_.get() + size_;
    }
    void Commit(std::size_t size) {
        size_ += size;
        if (size_ == capacity_)
            Flush();
    }
    void Flush();

private:
    Sink sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t capacity_;
};

} // namespace qel
