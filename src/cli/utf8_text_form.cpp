#include "utf8_text_form.h"

#include "windows1252_table.h"

#include <cstdint>
#include <cstring>

namespace qel {

namespace {

// Whether every byte is below 0x80, eight at a time.
bool IsAscii(std::string_view bytes) noexcept {
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        high |= word;
    }
    for (; i < bytes.size(); ++i)
        high |= static_cast<unsigned char>(bytes[i]);
    return (high & 0x8080808080808080u) == 0;
}

} // namespace

void Utf8TextForm::Item(std::size_t depth, std::string_view caption) {
    const std::size_t blanks = 2 * depth;
    // At most three bytes a character: the whole line in one piece, the common case. A caption of
    // ASCII alone, the most common, is copied as it is.
    if (char* const room = out_.Room(blanks + 3 * caption.size() + 1 + TextForm::kBlankRun)) {
        TextForm::WriteIndent(room, blanks);
        char* const start = room + blanks;
        char* end = start;
        if (IsAscii(caption)) {
            if (!caption.empty())
                std::memcpy(start, caption.data(), caption.size());
            end += caption.size();
        } else {
            for (const char c : caption) {
                const Utf8Char& character = kWindows1252Utf8[static_cast<unsigned char>(c)];
                std::memcpy(end, character.bytes.data(), character.bytes.size());
                end += character.size;
            }
        }
        *end++ = '\n';
        out_.Commit(static_cast<std::size_t>(end - room));
        return;
    }
    out_.AppendBlanks(blanks);
    for (const char c : caption)
        out_.Append(kWindows1252Utf8[static_cast<unsigned char>(c)].View());
    out_.Put('\n');
}

} // namespace qel
