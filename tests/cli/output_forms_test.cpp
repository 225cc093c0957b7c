// The output forms' two ways of taking a line: a caption or line inside the block being read
// (PaddedText, tested and copied in fixed-size pieces that run into the bytes after it) must be
// written exactly as the same bytes on their own. The bytes after the padded one are hostile: any
// of them that leaked into the output, or any byte of the line that the piece's test missed,
// would show.
#include "buffered_output.h"
#include "output_forms.h"
#include "padded_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace qel {
namespace {

// Bytes that a form writes as they are, and bytes it must escape or turn into another character.
constexpr std::array<char, 10> kBytes = {'a',    ':',    '"',    '\\',   '\x01',
                                         '\x1f', '\x7f', '\x80', '\xe9', '\xff'};

// How each form writes an item twice, or keeps a remaining line twice (the first time starts the
// store that the second is kept in), then finishes, into a buffer of capacity bytes; the line
// comes as given (a PaddedText or a plain view).
template <typename Form, typename Line>
std::string Written(std::size_t depth, Line line, bool remaining, std::size_t capacity) {
    std::string written;
    BufferedOutput out([&written](std::string_view piece) { written.append(piece); }, capacity);
    Form form(out);
    for (int time = 0; time < 2; ++time) {
        if (remaining)
            form.Remaining(line);
        else
            form.Item(depth, line);
    }
    form.Finish();
    out.Flush();
    return written;
}

template <typename Form> void ExpectPaddedWrittenAsPlain(bool remaining) {
    // Depths whose indent takes half or all of the blank run or more; a buffer too small for the
    // whole line in one piece.
    struct Place {
        std::size_t depth;
        std::size_t capacity;
    };
    for (const Place place : {Place{0, 4096}, Place{16, 4096}, Place{17, 4096}, Place{1, 40}}) {
        for (std::size_t size = 0; size <= 60; ++size) {
            // The odd byte first, at the edges of the 16-byte parts that a piece is tested in,
            // last, and only after the line.
            for (const std::size_t at :
                 {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{31},
                  std::size_t{32}, std::size_t{47}, std::size_t{48}, size - 1, size}) {
                if (at > size)
                    continue;
                for (const char odd : kBytes) {
                    std::string block(size + PaddedText::kPadding, odd);
                    for (std::size_t i = 0; i < size; ++i)
                        block[i] = i == at ? odd : static_cast<char>('A' + i % 26);
                    const std::string alone = block.substr(0, size);
                    const std::string padded = Written<Form>(
                        place.depth, PaddedText{std::string_view(block).substr(0, size)}, remaining,
                        place.capacity);
                    ASSERT_EQ(padded, Written<Form>(place.depth, std::string_view(alone), remaining,
                                                    place.capacity))
                        << "depth " << place.depth << ", " << size << " bytes, byte "
                        << static_cast<int>(static_cast<unsigned char>(odd)) << " at " << at
                        << ", buffer of " << place.capacity;
                }
            }
        }
    }
}

TEST(OutputFormsPaddedTest, TextWritesAPaddedCaptionAsThePlainOne) {
    ExpectPaddedWrittenAsPlain<TextForm>(false);
}

TEST(OutputFormsPaddedTest, Utf8TextWritesAPaddedCaptionAsThePlainOne) {
    ExpectPaddedWrittenAsPlain<Utf8TextForm>(false);
}

TEST(OutputFormsPaddedTest, JsonWritesAPaddedCaptionAsThePlainOne) {
    ExpectPaddedWrittenAsPlain<JsonForm>(false);
}

TEST(OutputFormsPaddedTest, JsonKeepsAPaddedRemainingLineAsThePlainOne) {
    ExpectPaddedWrittenAsPlain<JsonForm>(true);
}

} // namespace
} // namespace qel
