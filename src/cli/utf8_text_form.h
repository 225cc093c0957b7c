// The text form for terminals (--utf8): as TextForm, with each byte of a caption written as the
// character the window shows for it (windows1252_table.h), in UTF-8.
#pragma once

#include "buffered_output.h"

#include <cstddef>
#include <string_view>

namespace qel {

class Utf8TextForm {
public:
    static constexpr bool kWantsRemaining = false;

    explicit Utf8TextForm(BufferedOutput& out) noexcept : out_(out) {}

    void Item(std::size_t depth, std::string_view caption);
    static void Remaining(std::string_view /*line*/) noexcept {}
    static void Finish() noexcept {}

private:
    BufferedOutput& out_;
};

} // namespace qel
