#include "console_text.h"

#include "utf16.h"
#include "windows1252_table.h"

#include <cstddef>
#include <utility>

namespace qel::cli {

namespace {

// How many bytes at the end of text start a UTF-8 sequence that is not complete yet: a lead byte
// followed by fewer continuation bytes than it announces.
std::size_t IncompleteTail(std::string_view text) {
    const std::size_t lookBack = text.size() < 3 ? text.size() : 3;
    for (std::size_t back = 1; back <= lookBack; ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the lead lies further back
        const std::size_t length = byte >= 0xF0 && byte <= 0xF4   ? 4
                                   : byte >= 0xE0 && byte <= 0xEF ? 3
                                   : byte >= 0xC2 && byte <= 0xDF ? 2
                                                                  : 1;
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

std::u16string ConsoleText::Convert(std::string_view bytes) {
    if (encoding_ == TextEncoding::Windows1252) {
        std::u16string characters(bytes.size(), u'\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            characters[i] = Windows1252CodePoint(static_cast<unsigned char>(bytes[i]));
        return characters;
    }
    std::string text = std::move(pending_);
    pending_.clear();
    text.append(bytes);
    const std::size_t tail = IncompleteTail(text);
    pending_.assign(text, text.size() - tail, tail);
    text.resize(text.size() - tail);
    return Utf8ToUtf16(text);
}

} // namespace qel::cli
