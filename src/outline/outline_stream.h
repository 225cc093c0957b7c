// The outline of a text that arrives in blocks, as it arrives: lines are split by the same rules
// as SplitLines (a line may span blocks, a CR at the end of one block and an LF at the start of
// the next are one break, a NUL byte ends the text), and each key line is placed by the nesting
// engine. Memory: the open levels and the line being read, nothing per item.
#pragma once

#include "errors.h"
#include "line_buffer.h"
#include "nesting_engine.h"
#include "settings_line.h"
#include "string_list.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

// Handler receives, in file order:
//   void Item(std::size_t depth, std::string_view caption);  // the root has depth 0
//   void Remaining(std::string_view line);  // a line that does not become an item
// and declares static constexpr bool kWantsRemaining; when it is false, Feed asks for no more
// input once the outline has ended. The views are valid only during the call.
template <typename Handler> class OutlineStream {
public:
    explicit OutlineStream(Handler& handler) noexcept : handler_(handler) {}

    // Takes the next block of the text. Returns false when no further input is needed: the text
    // ended at a NUL byte, or the outline ended and the handler wants no remaining lines.
    bool Feed(std::string_view block);
    // The end of the input: the last line, when it has no line break, is taken.
    void Finish();

private:
    // colon: the index of the line's first colon, or std::string_view::npos.
    void Line(std::string_view line, std::size_t colon) { PlaceLine(line, colon); }
    // The same, compiled into the caller: for the windows' loop, which reads nearly every line.
    [[gnu::always_inline]] void PlaceLine(std::string_view line, std::size_t colon);
#if defined(__SSE2__)
    // The lines of block from pos, 64 bytes at a time, up to the last 64 bytes: where the line
    // being read starts, or where the text ended.
    std::size_t FeedWindows(std::string_view block, std::size_t pos);
#endif
    [[nodiscard]] bool Done() const noexcept {
        return textEnded_ || (!Handler::kWantsRemaining && nesting_.Ended());
    }

    Handler& handler_;
    NestingEngine nesting_;
    LineBuffer partial_;     // the bytes of a line whose break has not come yet
    bool skipLf_ = false;    // the last block ended in CR: an LF that follows belongs to it
    bool textEnded_ = false; // a NUL byte was read
};

template <typename Handler> bool OutlineStream<Handler>::Feed(std::string_view block) {
    if (Done())
        return false;
    const char* const base = block.data();
    const std::size_t size = block.size();
    std::size_t pos = 0;
    if (skipLf_ && size != 0) {
        skipLf_ = false;
        if (base[0] == '\n')
            pos = 1;
    }
    [[maybe_unused]] bool windowsRead = false;
    while (pos < size) {
#if defined(__SSE2__)
        // Once a line that began in an earlier block is complete, the lines that follow are read
        // a window at a time.
        if (!windowsRead && partial_.Empty()) {
            windowsRead = true;
            pos = FeedWindows(block, pos);
            if (Done())
                return false;
            if (pos == size)
                break;
        }
#endif
        // Plain names rather than a structured binding, which some compilers' lambdas cannot
        // capture.
        const detail::BreakAndColon found = detail::NextBreakAndColon(base, pos, size);
        const std::size_t stop = found.stop;
        const std::size_t colon = found.colon;
        if (stop == size) {
            // The line goes on in the next block.
            partial_.Append(block.substr(pos));
            return true;
        }
        const char brk = base[stop];
        if (partial_.Empty()) {
            // A NUL where a line would start begins none.
            if (brk != '\0' || stop != pos) {
                Line(block.substr(pos, stop - pos),
                     colon == detail::kNoColonFound ? detail::kNoColon : colon - pos);
            }
        } else {
            partial_.Append(block.substr(pos, stop - pos));
            Line(partial_.View(), partial_.View().find(':'));
            partial_.Clear();
        }
        if (brk == '\0') {
            textEnded_ = true;
            return false;
        }
        pos = stop + 1;
        if (brk == '\r') {
            if (pos == size)
                skipLf_ = true;
            else if (base[pos] == '\n')
                ++pos;
        }
        if (Done())
            return false;
    }
    return true;
}

#if defined(__SSE2__)
template <typename Handler>
std::size_t OutlineStream<Handler>::FeedWindows(std::string_view block, std::size_t pos) {
    const char* const base = block.data();
    std::size_t start = pos; // of the line being read
    bool crBefore = false;   // a CR before pos has had its LF taken already
    // Each line that ends within a window and before the block's last byte, so that the byte
    // after its break can be looked at.
    for (std::size_t at = pos; at + 64 < block.size(); at += 64) {
        const detail::Window64 window = detail::ScanWindow64(base + at, crBefore);
        crBefore = window.crLast;
        for (std::uint64_t ends = window.ends; ends != 0; ends &= ends - 1) {
            const std::size_t stop = at + static_cast<std::size_t>(std::countr_zero(ends));
            const char brk = base[stop];
            const std::string_view line = block.substr(start, stop - start);
            if (brk == '\0') {
                // A NUL where a line would start begins none.
                if (stop != start)
                    Line(line, line.find(':'));
                textEnded_ = true;
                return stop;
            }
            // The window's colons give the first colon of a line that starts in it.
            std::size_t colon = detail::kNoColon;
            if (start >= at) {
                const std::uint64_t colons = window.colons >> (start - at);
                if (colons != 0 && static_cast<std::size_t>(std::countr_zero(colons)) < line.size())
                    colon = static_cast<std::size_t>(std::countr_zero(colons));
            } else {
                colon = line.find(':');
            }
            PlaceLine(line, colon);
            start = stop + (brk == '\r' && base[stop + 1] == '\n' ? 2 : 1);
            if (Done())
                return start;
        }
    }
    return start;
}
#endif

template <typename Handler> void OutlineStream<Handler>::Finish() {
    if (!partial_.Empty() && !Done())
        Line(partial_.View(), partial_.View().find(':'));
    partial_.Release();
}

template <typename Handler>
inline void OutlineStream<Handler>::PlaceLine(std::string_view line, std::size_t colon) {
    if (!nesting_.Ended()) {
        if (const std::optional<KeyLine> key = KeyLineAt(line, colon)) {
            const std::size_t depth = nesting_.Place(key->level);
            if (depth != NestingEngine::kEnds) {
                handler_.Item(depth, key->caption);
                return;
            }
        }
    }
    if constexpr (Handler::kWantsRemaining)
        handler_.Remaining(line);
}

} // namespace qel
