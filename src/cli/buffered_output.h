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
        // Large text goes out as it is rather than through the buffer.
        if (text.size() > capacity_ / 2) {
            Flush();
            sink_(text);
            return;
        }
        char* const room = Room(text.size()); // never null: the text is at most half the buffer
        if (!text.empty())
            std::memcpy(room, text.data(), text.size());
        Commit(text.size());
    }
    void Put(char c) {
        if (next_ == end_)
            Flush();
        *next_++ = c;
    }
    // count blanks, in pieces of any size.
    void AppendBlanks(std::size_t count);
    // Room for the next size bytes, flushing first when they do not fit; nullptr when size is
    // more than the whole buffer. Commit says how many were written there.
    [[nodiscard]] char* Room(std::size_t size) {
        if (size > static_cast<std::size_t>(end_ - next_)) {
            Flush();
            if (size > capacity_)
                return nullptr;
        }
        return next_;
    }
    void Commit(std::size_t size) noexcept { next_ += size; }
    void Flush();

private:
    Sink sink_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    char* next_; // where the next byte goes
    char* end_;  // the end of the buffer
};

} // namespace qel
