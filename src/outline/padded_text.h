// A view of bytes that is followed by at least kPadding more readable bytes, which are not part of
// it: a caption inside a larger block. Such a view may be copied or tested in fixed-size pieces
// that run past its end, without a branch on its length. It converts to a plain view, so that
// code that does not use the padding takes it as any other.
#pragma once

#include <cstddef>
#include <string_view>

namespace qel {

struct PaddedText {
    static constexpr std::size_t kPadding = 64;

    std::string_view text;

    // Implicit: a padded view is a view.
    operator std::string_view() const noexcept { return text; }
};

} // namespace qel
