// The JSON form (--json): {"outline":ITEM,"remaining":[LINE,...]} and LF, where ITEM is
// {"caption":STR,"children":[ITEM,...]} or null. Items are written as they come in pre-order (the
// depths alone say where each item's children end); the remaining lines are kept until Finish,
// as they follow the outline. Each byte of a caption or line becomes the character the window
// shows for it (windows1252_table.h), in UTF-8.
#pragma once

#include "buffered_output.h"
#include "padded_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qel {

class JsonForm {
public:
    static constexpr bool kWantsRemaining = true;

    // Writes nothing until the first item or Finish.
    explicit JsonForm(BufferedOutput& out) noexcept : out_(out) {}

    // Inline, with Remaining: they run once per line, in the stream's inner loop.
    void Item(std::size_t depth, std::string_view caption) {
        const std::size_t closes = OpenItem(depth);
        if (closes > kCloses.size() / 2 || !IsPlain(caption) ||
            !WriteWhole(closes, caption, caption.size()))
            ItemInPieces(closes, caption);
    }
    // The same for a caption inside the block being read: a plain caption of up to kPieceSize
    // bytes, the common case, is tested and copied in pieces of fixed size.
    static constexpr std::size_t kPieceSize = 48;
    static_assert(kPieceSize <= PaddedText::kPadding);
    void Item(std::size_t depth, PaddedText caption) {
        if (caption.text.size() > kPieceSize) {
            Item(depth, caption.text);
            return;
        }
        // The piece is read once into a local copy, which it is then tested and written from:
        // the compiler keeps it in registers, as no store of this object's can change it.
        std::array<char, kPieceSize> piece;
        std::memcpy(piece.data(), caption.text.data(), kPieceSize);
        const PaddedText copy{{piece.data(), caption.text.size()}};
        if (!IsPlainPiece(copy)) {
            Item(depth, caption.text);
            return;
        }
        const std::size_t closes = OpenItem(depth);
        if (closes > kCloses.size() / 2 || !WriteWhole(closes, copy.text, kPieceSize))
            ItemInPieces(closes, caption.text);
    }
    // Keeps the line, to be written after the outline: a plain one already as it will be
    // written. Throws EOutOfMemory when the line cannot be kept.
    void Remaining(std::string_view line) {
        if (!KeepPlain(line, line.size(), IsPlain(line)))
            RemainingSlowly(line);
    }
    // The same for a line inside the block being read: tested and copied in pieces of fixed size.
    void Remaining(PaddedText line) {
        if (line.text.size() > kPieceSize || !KeepPlain(line.text, kPieceSize, IsPlainPiece(line)))
            Remaining(line.text);
    }
    void Finish();

    // One byte string as a JSON string, quotes included, each byte as the character the window
    // shows for it: for whatever else qeloutline writes in JSON (qeloutline --diff).
    static void WriteString(std::string_view bytes, BufferedOutput& out);

    // Bytes that stand for themselves in a JSON string: printable ASCII but the quote and the
    // backslash.
    static constexpr std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> plain{};
        for (std::size_t b = 0x20; b < 0x80; ++b)
            plain[b] = b != '"' && b != '\\';
        return plain;
    }();

    // Whether every byte of bytes is plain, eight at a time.
    static bool IsPlain(std::string_view bytes) noexcept {
        const std::size_t size = bytes.size();
        if (size < 8) {
            bool plain = true;
            for (const char c : bytes)
                plain &= kPlain[static_cast<unsigned char>(c)];
            return plain;
        }
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHigh = 0x8080808080808080u;
        // Has the high bit of a byte set where that byte of x is below n (n <= 0x80) or has it
        // set itself.
        const auto below = [](std::uint64_t x, std::uint64_t n) { return (x - kOnes * n) & ~x; };
        const auto bad = [&](std::size_t at) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + at, 8);
            return word | below(word, 0x20) | below(word ^ (kOnes * '"'), 1) |
                   below(word ^ (kOnes * '\\'), 1);
        };
        // The last word may overlap the one before it.
        std::uint64_t found = bad(size - 8);
        for (std::size_t i = 0; i + 8 < size; i += 8)
            found |= bad(i);
        return (found & kHigh) == 0;
    }

    // Whether every byte of a padded caption of up to kPieceSize bytes is plain, in pieces of
    // fixed size that run into the padding.
    static bool IsPlainPiece(PaddedText caption) noexcept {
#if defined(__SSE2__)
        const char* const bytes = caption.text.data();
        const __m128i space = _mm_set1_epi8(0x20);
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        std::uint64_t bad = 0;
        for (std::size_t part = 0; part < kPieceSize / 16; ++part) {
            const __m128i piece =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
            // Signed: the bytes from 0x80 on are below the blank too.
            const __m128i hits = _mm_or_si128(
                _mm_cmplt_epi8(piece, space),
                _mm_or_si128(_mm_cmpeq_epi8(piece, quote), _mm_cmpeq_epi8(piece, backslash)));
            bad |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
                   << (16 * part);
        }
        return (bad & ((std::uint64_t{1} << caption.text.size()) - 1)) == 0;
#else
        return IsPlain(caption.text);
#endif
    }

private:
    // ,"LINE" or, for a line that is not plain, , NUL LINE LF: the written text has no control
    // byte, and a line no NUL or LF, so that Finish can tell the two apart.
    struct Chunk {
        std::unique_ptr<char[]> bytes; // not zeroed first: each byte is written before it is read
        std::size_t size = 0;
        std::size_t capacity = 0;
        bool anyRaw = false; // a line that is not plain
        [[nodiscard]] std::size_t Room() const noexcept { return capacity - size; }
    };
    // Keeps a plain line in the last chunk, copying copied bytes (which may run past its end);
    // false, with nothing kept, when it is not plain or does not fit.
    bool KeepPlain(std::string_view line, std::size_t copied, bool plain) {
        if (!plain || chunks_.empty() || chunks_.back().Room() < copied + 3)
            return false;
        Chunk& chunk = chunks_.back();
        char* const p = chunk.bytes.get() + chunk.size;
        p[0] = ',';
        p[1] = '"';
        if (copied != 0)
            std::memcpy(p + 2, line.data(), copied);
        p[line.size() + 2] = '"';
        chunk.size += line.size() + 3;
        return true;
    }

    static constexpr std::string_view kOpen = "{\"caption\":\"";
    static constexpr std::string_view kAfter = "\",\"children\":[";
    static constexpr std::string_view kCloses = "]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}";

    // The ends, the comma, the opening, a plain caption and the rest in one piece, the common
    // case; false, with nothing written, when the piece is larger than the buffer. The ends are
    // copied as one fixed-size run, the unused part overwritten.
    // copied: how many bytes of the caption to copy, which may run past its end into padding
    // (the piece's fixed size, so that the copy needs no call), or the caption's size.
    bool WriteWhole(std::size_t closes, std::string_view caption, std::size_t copied) {
        char* const room = out_.Room(kCloses.size() + 1 + kOpen.size() + copied + kAfter.size());
        if (room == nullptr)
            return false;
        char* p = room;
        std::memcpy(p, kCloses.data(), kCloses.size());
        p += 2 * closes;
        *p = ',';
        p += closes != 0 ? 1 : 0;
        std::memcpy(p, kOpen.data(), kOpen.size());
        p += kOpen.size();
        if (copied != 0)
            std::memcpy(p, caption.data(), copied);
        p += caption.size();
        std::memcpy(p, kAfter.data(), kAfter.size());
        p += kAfter.size();
        out_.Commit(static_cast<std::size_t>(p - room));
        return true;
    }
    // Takes an item at depth: how many open items it completes ("]}" each, then a comma, as it
    // is their sibling or follows one).
    std::size_t OpenItem(std::size_t depth) {
        if (!begun_)
            Begin();
        const std::size_t closes = openItems_ > depth ? openItems_ - depth : 0;
        openItems_ = depth + 1;
        anyItem_ = true;
        return closes;
    }
    void ItemInPieces(std::size_t closes, std::string_view caption);
    void RemainingSlowly(std::string_view line);
    void Begin() {
        out_.Append("{\"outline\":");
        begun_ = true;
    }

    BufferedOutput& out_;
    bool begun_ = false;
    std::size_t openItems_ = 0;
    bool anyItem_ = false;
    // The remaining lines one after the other, each after a comma, in chunks that are never
    // copied again as more come (a line never spans two chunks).
    std::vector<Chunk> chunks_;
};

} // namespace qel
