// The text form for terminals (--utf8): as TextForm, with each byte of a caption written as the
// character the window shows for it (windows1252_table.h), in UTF-8.
#pragma once

#include "text_form.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qel {

class Utf8TextForm : public TextFormBase {
public:
    using TextFormBase::TextFormBase;

    void Item(std::size_t depth, std::string_view caption);
    // A caption inside the block being read: one of ASCII alone, the most common, as TextForm
    // writes it.
    void Item(std::size_t depth, PaddedText caption) {
        if (!IsAsciiPiece(caption) || !TextForm::WriteCommonLine(out_, depth, caption))
            Item(depth, caption.text);
    }

private:
    // Whether the first bytes of caption, up to TextForm::kPieceSize, are below 0x80.
    static bool IsAsciiPiece(PaddedText caption) noexcept {
#if defined(__SSE2__)
        std::uint64_t high = 0;
        for (std::size_t part = 0; part < TextForm::kPieceSize / 16; ++part) {
            const __m128i piece =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(caption.text.data() + 16 * part));
            high |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(piece)))
                    << (16 * part);
        }
        const std::size_t size = std::min(caption.text.size(), TextForm::kPieceSize);
        return (high & ((std::uint64_t{1} << size) - 1)) == 0;
#else
        return false;
#endif
    }
};

} // namespace qel
