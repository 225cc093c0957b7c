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

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

// Handler receives, in file order:
//   void Item(std::size_t depth, std::string_view caption);  // the root has depth 0
//   (a caption may come as a PaddedText, which converts to a view, for a form that can use it)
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
    // The first colon of line, which starts offset bytes into the stretch being read and ends
    // within it, or detail::kNoColon.
    [[nodiscard]] std::size_t FirstColon(std::size_t offset, std::string_view line) const noexcept;

    // What FeedWindows finds in a stretch of up to kStretchWindows windows before it places any
    // of its lines: the colons of each window, and where each line ends, as offsets into the
    // stretch (room for eight more, which WriteBitPositions writes whatever the count).
    // Then, for each line that ends in the stretch: where it starts in the block and its first
    // colon (kNoColon32 for none), and the lines sorted into key lines and others.
    static constexpr std::size_t kStretchWindows = 32;
    static constexpr std::size_t kStretchLines = 64 * kStretchWindows;
    static constexpr std::uint32_t kNoColon32 = static_cast<std::uint32_t>(detail::kNoColon);
    struct StretchIndex {
        std::array<std::uint64_t, kStretchWindows + 1> colons;
        std::array<std::uint16_t, kStretchLines + 8> ends;
        std::array<std::size_t, kStretchLines> starts;
        std::array<std::uint32_t, kStretchLines> colonAt;
        std::array<std::uint16_t, kStretchLines> keys;
        std::array<std::uint16_t, kStretchLines> others;
    };
    StretchIndex index_;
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
    bool crBefore = false;   // a CR before the next window has had its LF taken already
    // Stretch by stretch, in passes that each run without a branch a processor cannot predict:
    // the line ends and colons of every window; then where each line starts and its first
    // colon, sorting key lines from the others by index rather than by a branch (which lines are
    // comments follows no pattern); then the key lines, placed and written; then the others.
    for (std::size_t at = pos; at + 64 + PaddedText::kPadding < block.size();) {
        // Windows up to the block's last 64 bytes and kPadding more, so that the byte after a
        // break can be read and each caption is followed by kPadding bytes of the block.
        std::size_t windows = 0;
        std::size_t endCount = 0;
        for (; windows < kStretchWindows &&
               at + 64 * windows + 64 + PaddedText::kPadding < block.size();
             ++windows) {
            const detail::Window64 window =
                detail::ScanWindow64(base + at + 64 * windows, crBefore);
            crBefore = window.crLast;
            index_.colons[windows] = window.colons;
            endCount +=
                detail::WriteBitPositions(index_.ends.data() + endCount, window.ends, 64 * windows);
        }
        // A line that ends in the stretch has no byte past it: the window after the last is read
        // as having no colon.
        index_.colons[windows] = 0;

        std::size_t lineCount = 0;
        std::size_t keyCount = 0;
        std::size_t otherCount = 0;
        bool nulRead = false;
        for (; lineCount < endCount; ++lineCount) {
            const std::size_t stop = at + index_.ends[lineCount];
            const char brk = base[stop];
            index_.starts[lineCount] = start;
            if (brk == '\0') [[unlikely]] {
                nulRead = true;
                break;
            }
            const std::string_view line = block.substr(start, stop - start);
            const std::size_t colon = start >= at ? FirstColon(start - at, line) : line.find(':');
            // Only whether a colon is among the first three bytes, and where, matters later.
            index_.colonAt[lineCount] =
                colon == detail::kNoColon
                    ? kNoColon32
                    : static_cast<std::uint32_t>(std::min<std::size_t>(colon, kNoColon32 - 1));
            const bool key = detail::IsKeyColon(colon);
            index_.keys[keyCount] = static_cast<std::uint16_t>(lineCount);
            keyCount += static_cast<std::size_t>(key);
            if constexpr (Handler::kWantsRemaining) {
                index_.others[otherCount] = static_cast<std::uint16_t>(lineCount);
                otherCount += static_cast<std::size_t>(!key);
            }
            start = stop + 1 + static_cast<std::size_t>(brk == '\r' && base[stop + 1] == '\n');
        }
        const auto lineAt = [&](std::size_t i) {
            const std::size_t from = index_.starts[i];
            return block.substr(from, at + index_.ends[i] - from);
        };
        const auto colonAt = [&](std::size_t i) {
            const std::uint32_t colon = index_.colonAt[i];
            return colon == kNoColon32 ? detail::kNoColon : std::size_t{colon};
        };

        // The lines from the one that ends the outline on are no items.
        std::size_t itemsEnd = lineCount;
        for (std::size_t k = 0; k < keyCount; ++k) {
            const std::size_t i = index_.keys[k];
            const std::optional<KeyLine> key = KeyLineAt(lineAt(i), colonAt(i));
            const std::size_t depth = nesting_.Place(key->level);
            if (depth == NestingEngine::kEnds) [[unlikely]] {
                itemsEnd = i;
                break;
            }
            handler_.Item(depth, PaddedText{key->caption});
        }
        if constexpr (Handler::kWantsRemaining) {
            for (std::size_t o = 0; o < otherCount && index_.others[o] < itemsEnd; ++o)
                handler_.Remaining(lineAt(index_.others[o]));
            for (std::size_t i = itemsEnd; i < lineCount; ++i)
                handler_.Remaining(lineAt(i));
        } else if (itemsEnd != lineCount) {
            return start; // no further input is needed
        }
        if (nulRead) {
            // A NUL where a line would start begins none.
            const std::size_t lineStart = index_.starts[lineCount];
            const std::size_t stop = at + index_.ends[lineCount];
            if (stop != lineStart)
                Line(block.substr(lineStart, stop - lineStart),
                     block.substr(lineStart, stop - lineStart).find(':'));
            textEnded_ = true;
            return stop;
        }
        at += 64 * windows;
    }
    return start;
}

template <typename Handler>
inline std::size_t OutlineStream<Handler>::FirstColon(std::size_t offset,
                                                      std::string_view line) const noexcept {
    // The colon bits of the 64 bytes from the line's start, from the two windows they span.
    const std::size_t word = offset / 64;
    const std::size_t shift = offset % 64;
    const std::uint64_t bits =
        (index_.colons[word] >> shift) | ((index_.colons[word + 1] << 1) << (63 - shift));
    // 64 when none of the 64 bytes is a colon.
    const auto first = static_cast<std::size_t>(std::countr_zero(bits));
    if (first < line.size() && first < 64)
        return first;
    return line.size() <= 64 ? detail::kNoColon : line.find(':', 64);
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
