// The outline of a text that arrives in blocks, as it arrives: lines are split by the same rules
// as SplitLines (a line may span blocks, a CR at the end of one block and an LF at the start of
// the next are one break, a NUL byte ends the text), and each key line is placed by the nesting
// engine. Memory: the open levels and the line being read, nothing per item.
#pragma once

#include "errors.h"
#include "line_buffer.h"
#include "nesting_engine.h"
#include "padded_text.h"
#include "settings_line.h"
#include "string_list.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace qel {

// Handler receives, in file order:
//   void Item(std::size_t depth, std::string_view caption);  // the root has depth 0
//   (a caption may come as a PaddedText, which converts to a view, for a form that can use it)
//   void Remaining(std::string_view line);  // a line that does not become an item
// and declares static constexpr bool kWantsRemaining; when it is false, Feed asks for no more
// input once the outline has ended. The views are valid only during the call.
template <typename Handler> class OutlineStream {
public:
    // The handler is held by value, constructed from args: the inner loop then reaches it
    // without loading its address again after each byte it writes.
    template <typename... Args>
    explicit OutlineStream(Args&&... args) : handler_(std::forward<Args>(args)...) {}

    [[nodiscard]] Handler& GetHandler() noexcept { return handler_; }

    // Takes the next block of the text. Returns false when no further input is needed: the text
    // ended at a NUL byte, or the outline ended and the handler wants no remaining lines.
    bool Feed(std::string_view block);
    // The end of the input: the last line, when it has no line break, is taken.
    void Finish();

private:
    // colon: the index of the line's first colon, or std::string_view::npos.
    void Line(std::string_view line, std::size_t colon) {
        static_cast<void>(PlaceLine<false>(line, colon));
    }
    // The same, compiled into the caller: for the windows' loop, which reads nearly every line.
    // Padded: the line lies inside the block with PaddedText::kPadding bytes after it. Returns
    // whether the line became an item.
    template <bool kPadded>
    [[gnu::always_inline]] bool PlaceLine(std::string_view line, std::size_t colon);
#if defined(__SSE2__)
    // The lines of block from pos, 64 bytes at a time, up to the last 64 + PaddedText::kPadding
    // bytes (so that each caption is followed by that padding): where the line being read
    // starts, or where the text ended.
    std::size_t FeedWindows(std::string_view block, std::size_t pos);
#endif
    [[nodiscard]] bool Done() const noexcept {
        return textEnded_ || (!Handler::kWantsRemaining && nesting_.Ended());
    }

    Handler handler_;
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
    std::size_t start = pos;        // of the line being read
    bool crBefore = false;          // a CR before pos has had its LF taken already
    std::uint64_t colonsBefore = 0; // of the window before this one
    constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
    for (std::size_t at = pos; at + 64 + PaddedText::kPadding < block.size(); at += 64) {
        const detail::Window64 window = detail::ScanWindow64(base + at, crBefore);
        crBefore = window.crLast;
        const std::uint64_t colons = window.colons;
        for (std::uint64_t ends = window.ends; ends != 0; ends &= ends - 1) {
            // ends is not zero: its top bit changes nothing, and spares countr_zero's test.
            const std::size_t stop =
                at + static_cast<std::size_t>(std::countr_zero(ends | kTopBit));
            const char brk = base[stop];
            const std::string_view line(base + start, stop - start); // start <= stop < size
            if (brk == '\0') [[unlikely]] {
                // A NUL where a line would start begins none.
                if (stop != start)
                    Line(line, line.find(':'));
                textEnded_ = true;
                return stop;
            }
            // The first colon from the colons of this window and the one before, without a
            // branch on which of them the line starts in (a line of a few words starts in the
            // window before about once a window).
            std::size_t colon;
            const std::size_t from = start + 64 - at; // where the line starts in the two windows
            if (from < 128) [[likely]] {
                const std::size_t shift = from % 64;
                const std::uint64_t spanning =
                    (colonsBefore >> shift) | ((colons << 1) << (63 - shift));
                const std::uint64_t bits = from < 64 ? spanning : colons >> shift;
                // 64 when none of the 64 bytes from the line's start is a colon.
                const auto first = static_cast<std::size_t>(std::countr_zero(bits));
                colon = first < line.size() && first < 64 ? first
                        : line.size() <= 64               ? detail::kNoColon
                                                          : line.find(':', 64);
            } else {
                colon = line.find(':');
            }
            start = stop + 1 + static_cast<std::size_t>(brk == '\r' && base[stop + 1] == '\n');
            // Only a line that is no item can have ended the outline.
            if (!PlaceLine<true>(line, colon) && Done())
                return start;
        }
        colonsBefore = colons;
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
template <bool kPadded>
inline bool OutlineStream<Handler>::PlaceLine(std::string_view line, std::size_t colon) {
    // Place answers kEnds for every line once the outline has ended.
    if (const std::optional<KeyLine> key = KeyLineAt(line, colon)) {
        const std::size_t depth = nesting_.Place(key->level);
        if (depth != NestingEngine::kEnds) {
            if constexpr (kPadded)
                handler_.Item(depth, PaddedText{key->caption});
            else
                handler_.Item(depth, key->caption);
            return true;
        }
    }
    if constexpr (Handler::kWantsRemaining) {
        if constexpr (kPadded)
            handler_.Remaining(PaddedText{line});
        else
            handler_.Remaining(line);
    }
    return false;
}

} // namespace qel
