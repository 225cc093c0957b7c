// The number of set bits of a 64-bit word, without a call: std::popcount is a library call unless
// the build may assume the processor's own instruction, which the baseline x86-64 lacks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel {

[[nodiscard]] constexpr std::size_t PopCount(std::uint64_t bits) noexcept {
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<std::size_t>((bits * 0x0101010101010101u) >> 56);
}

} // namespace qel
