/*
 * Allocates the fixed buffer once and hands only its filled part to the sink on Flush;
 * AppendBlanks writes blanks through Append in slices of one constant run.
 */
#include "buffered_output.h"

#include "errors.h"

#include <algorithm>
#include <utility>

namespace qel {

// A capacity of zero becomes 1, so that Put and Room have at least one byte of room after a flush;
// a failed allocation goes through TranslateAllocationFailure.
BufferedOutput::BufferedOutput(Sink sink, std::size_t capacity)
    : sink_(std::move(sink)), capacity_(std::max<std::size_t>(capacity, 1)),
      buffer_(TranslateAllocationFailure(
          [&] { return std::make_unique_for_overwrite<char[]>(capacity_); })),
      next_(buffer_.get()), end_(buffer_.get() + capacity_) {}

void BufferedOutput::AppendBlanks(std::size_t count) {
    static constexpr std::string_view kBlanks = "                                                "
                                                "                                                ";
    while (count != 0) {
        const std::size_t piece = std::min(count, kBlanks.size());
        Append(kBlanks.substr(0, piece));
        count -= piece;
    }
}

void BufferedOutput::Flush() {
    if (next_ != buffer_.get()) {
        // Emptied first: a sink that throws (a write error) leaves no output to write again.
        const auto size = static_cast<std::size_t>(next_ - buffer_.get());
        next_ = buffer_.get();
        sink_({buffer_.get(), size});
    }
}

} // namespace qel
