// The default output form: one line per item, two blanks per depth, the caption's bytes as they
// are, LF.
#pragma once

#include "buffered_output.h"
#include "padded_text.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace qel {

// What the text forms share: they write the items alone, as they come.
class TextFormBase {
public:
    static constexpr bool kWantsRemaining = false;

    explicit TextFormBase(BufferedOutput& out) noexcept : out_(out) {}
    static void Remaining(std::string_view /*line*/) noexcept {}
    static void Finish() noexcept {}

protected:
    BufferedOutput& out_;
};

class TextForm : public TextFormBase {
public:
    using TextFormBase::TextFormBase;

    // Inline: it runs once per item, in the stream's inner loop.
    void Item(std::size_t depth, std::string_view caption) {
        const std::size_t blanks = 2 * depth;
        const std::size_t size = blanks + caption.size() + 1;
        if (char* const room = out_.Room(size + kBlankRun)) {
            WriteIndent(room, blanks);
            if (!caption.empty())
                std::memcpy(room + blanks, caption.data(), caption.size());
            room[size - 1] = '\n';
            out_.Commit(size);
            return;
        }
        out_.AppendBlanks(blanks);
        out_.Append(caption);
        out_.Put('\n');
    }
    // The same for a caption inside the block being read.
    void Item(std::size_t depth, PaddedText caption) {
        if (!WriteCommonLine(out_, depth, caption))
            Item(depth, caption.text);
    }
    // The common line, up to kBlankRun blanks and kPieceSize bytes of a caption inside the block
    // being read, written in pieces of fixed size, with no call and no branch on the caption's
    // length; false, with nothing written, for any other.
    static constexpr std::size_t kPieceSize = 48;
    static_assert(kPieceSize <= PaddedText::kPadding);
    static bool WriteCommonLine(BufferedOutput& out, std::size_t depth, PaddedText caption) {
        const std::size_t blanks = 2 * depth;
        const std::size_t size = blanks + caption.text.size() + 1;
        if (caption.text.size() > kPieceSize || blanks > kBlankRun)
            return false;
        char* const room = out.Room(kBlankRun + kPieceSize + 1);
        if (room == nullptr)
            return false;
        std::memcpy(room, kBlanks, kBlankRun);
        std::memcpy(room + blanks, caption.text.data(), kPieceSize);
        room[size - 1] = '\n';
        out.Commit(size);
        return true;
    }
    // Writes blanks blanks at room, and up to kBlankRun - 1 more past them, which the caller has
    // room for and overwrites or leaves unused: runs of a fixed size are copied without a call,
    // and the usual indent (up to 16 levels) is one run.
    static constexpr std::size_t kBlankRun = 32;
    static constexpr char kBlanks[kBlankRun + 1] = "                                ";
    static void WriteIndent(char* room, std::size_t blanks) noexcept {
        for (std::size_t i = 0; i < blanks; i += kBlankRun)
            std::memcpy(room + i, kBlanks, kBlankRun);
    }
};

} // namespace qel
