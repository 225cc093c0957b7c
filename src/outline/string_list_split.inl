// Line splitting, inline so that each caller's onLine is compiled into the scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qel {

namespace detail {

inline bool IsBreakOrEnd(char c) noexcept {
    return c == '\r' || c == '\n' || c == '\0';
}

// The position of the first CR, LF or NUL at or after from, or size. One pass finds all three,
// sixteen bytes at a time where the processor allows.
inline std::size_t NextBreak(const char* base, std::size_t from, std::size_t size) noexcept {
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                         _mm_cmpeq_epi8(bytes, nul));
        if (const int mask = _mm_movemask_epi8(hits))
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (i < size && !IsBreakOrEnd(base[i]))
        ++i;
    return i;
}

// Where the line starting at from ends, and its first colon: the first CR, LF or NUL at or after
// from (or size), and the first ':' before it (or kNoColonFound). The same pass as NextBreak, with
// the colon found in the same loads, for the streaming outline's inner loop.
inline constexpr std::size_t kNoColonFound = static_cast<std::size_t>(-1);
struct BreakAndColon {
    std::size_t stop;
    std::size_t colon;
};

inline BreakAndColon NextBreakAndColon(const char* base, std::size_t from,
                                       std::size_t size) noexcept {
    std::size_t i = from;
    std::size_t colon = kNoColonFound;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    const __m128i colons = _mm_set1_epi8(':');
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
        const auto breaks = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                         _mm_cmpeq_epi8(bytes, nul))));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, colons)));
        if (colon == kNoColonFound && found != 0)
            colon = i + static_cast<std::size_t>(__builtin_ctz(found));
        if (breaks != 0) {
            const std::size_t stop = i + static_cast<std::size_t>(__builtin_ctz(breaks));
            return {stop, colon < stop ? colon : kNoColonFound};
        }
    }
#endif
    for (; i < size && !IsBreakOrEnd(base[i]); ++i) {
        if (base[i] == ':' && colon == kNoColonFound)
            colon = i;
    }
    return {i, colon};
}

#if defined(__SSE2__)
// The line ends and the colons among 64 bytes, a bit for each byte (bit 0 for the first).
struct Window64 {
    std::uint64_t ends;   // each CR, each NUL, and each LF that does not follow a CR
    std::uint64_t colons; // each ':'
    bool crLast;          // the last byte is a CR: an LF that follows belongs to it
};

// crBefore: the byte before the window is a CR, whose line break an LF first in it completes.
inline Window64 ScanWindow64(const char* base, bool crBefore) noexcept {
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    const __m128i colon = _mm_set1_epi8(':');
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
    std::uint64_t stop = 0;
    std::uint64_t colons = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 16 * part));
        const auto mask = [&](__m128i of) {
            return static_cast<std::uint64_t>(
                       static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, of))))
                   << (16 * part);
        };
        cr |= mask(crs);
        lf |= mask(lfs);
        stop |= mask(nul);
        colons |= mask(colon);
    }
    const std::uint64_t lfAfterCr = lf & ((cr << 1) | (crBefore ? 1u : 0u));
    return {cr | stop | (lf & ~lfAfterCr), colons, (cr >> 63) != 0};
}
#endif

} // namespace detail

template <typename OnLine> void SplitLines(std::string_view text, OnLine&& onLine) {
    const char* const base = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    // The end of the text counts as a NUL byte; a NUL byte ends the text.
    while (pos < size && base[pos] != '\0') {
        const std::size_t stop = detail::NextBreak(base, pos, size);
        onLine(pos, stop - pos);
        pos = stop;
        if (pos < size && base[pos] == '\r')
            ++pos;
        if (pos < size && base[pos] == '\n')
            ++pos;
    }
}

} // namespace qel
