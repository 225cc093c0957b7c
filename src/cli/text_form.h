// The default output form: one line per item, two blanks per depth, the caption's bytes as they
// are, LF.
#pragma once

#include "buffered_output.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace qel {

class TextForm {
public:
    static constexpr bool kWantsRemaining = false;

    explicit TextForm(BufferedOutput& out) noexcept : out_(out) {}

    // Inline: it runs once per item, in the stream's inner loop.
    void Item(std::size_t depth, std::string_view caption) {
        const std::size_t blanks = 2 * depth;
        const std::size_t size = blanks + caption.size() + 1;
        // Blanks, caption and LF straight into the buffer. The blanks go eight at a time
        // (fixed-size copies, no call), which may write up to seven bytes past them: room for
        // those is claimed too, and overwritten or left unused.
        if (char* const room = out_.Room(size + 7)) {
            for (std::size_t i = 0; i < blanks; i += 8)
                std::memcpy(room + i, "        ", 8);
            if (!caption.empty())
                std::memcpy(room + blanks, caption.data(), caption.size());
            room[size - 1] = '\n';
            out_.Commit(size);
            return;
        }
        out_.AppendBlanks(blanks);
        out_.Append(caption);
        out_.Put('\n');
    }
    static void Remaining(std::string_view /*line*/) noexcept {}
    static void Finish() noexcept {}

private:
    BufferedOutput& out_;
};

} // namespace qel
