#include "json_form.h"

#include "errors.h"
#include "windows1252_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qel {

namespace {

// What each byte that is not plain stands for in a JSON string: an escape for the quote, the
// backslash and the control bytes, the UTF-8 form of the character the window shows for the others.
struct JsonChar {
    std::array<char, 6> bytes;
    std::size_t size;
    [[nodiscard]] constexpr std::string_view View() const noexcept { return {bytes.data(), size}; }
};

constexpr std::array<JsonChar, 256> kJsonChars = [] {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::array<JsonChar, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        JsonChar& entry = table[b];
        const auto escape = [&entry](char c) {
            entry.bytes = {'\\', c};
            entry.size = 2;
        };
        switch (b) {
        case '"':
        case '\\':
            escape(static_cast<char>(b));
            break;
        case '\b':
            escape('b');
            break;
        case '\t':
            escape('t');
            break;
        case '\n':
            escape('n');
            break;
        case '\f':
            escape('f');
            break;
        case '\r':
            escape('r');
            break;
        default:
            if (b < 0x20) {
                entry.bytes = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
                entry.size = 6;
            } else {
                const Utf8Char character = kWindows1252Utf8[b];
                entry.bytes = {character.bytes[0], character.bytes[1], character.bytes[2]};
                entry.size = character.size;
            }
        }
    }
    return table;
}();

// Remaining lines are kept in chunks of this size, so that keeping many never copies them again
// (as one growing string would) nor needs twice their memory at once.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;

} // namespace

// Runs of plain bytes as they are, each other byte through the table.
void JsonForm::WriteString(std::string_view bytes, BufferedOutput& out) {
    out.Put('"');
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t end = i;
        while (end < bytes.size() && JsonForm::kPlain[static_cast<unsigned char>(bytes[end])])
            ++end;
        out.Append(bytes.substr(i, end - i));
        if (end == bytes.size())
            break;
        out.Append(kJsonChars[static_cast<unsigned char>(bytes[end])].View());
        i = end + 1;
    }
    out.Put('"');
}

void JsonForm::ItemInPieces(std::size_t closes, std::string_view caption) {
    for (std::size_t i = 0; i < closes; ++i)
        out_.Append("]}");
    if (closes != 0)
        out_.Put(',');
    out_.Append("{\"caption\":");
    WriteString(caption, out_);
    out_.Append(",\"children\":[");
}

void JsonForm::RemainingSlowly(std::string_view line) {
    const std::size_t size = line.size() + 3;
    if (chunks_.empty() || chunks_.back().Room() < size) {
        TranslateAllocationFailure([&] {
            chunks_.reserve(chunks_.size() + 1);
            Chunk chunk;
            chunk.capacity = std::max(kChunkSize, size);
            chunk.bytes = std::make_unique_for_overwrite<char[]>(chunk.capacity);
            chunks_.push_back(std::move(chunk));
        });
    }
    Chunk& chunk = chunks_.back();
    char* p = chunk.bytes.get() + chunk.size;
    const bool plain = IsPlain(line);
    *p++ = ',';
    *p++ = plain ? '"' : '\0';
    if (!line.empty())
        std::memcpy(p, line.data(), line.size());
    p[line.size()] = plain ? '"' : '\n';
    chunk.anyRaw = chunk.anyRaw || !plain;
    chunk.size += size;
}

void JsonForm::Finish() {
    // Closes the outline (null when it has no item) and writes the remaining lines.
    if (!begun_)
        Begin();
    if (!anyItem_)
        out_.Append("null");
    for (; openItems_ != 0; --openItems_)
        out_.Append("]}");
    out_.Append(",\"remaining\":[");
    bool first = true;
    for (Chunk& chunk : chunks_) {
        std::string_view rest(chunk.bytes.get(), chunk.size);
        if (first && !rest.empty()) {
            rest.remove_prefix(1); // the first line's comma
            first = false;
        }
        while (!rest.empty()) {
            // Lines kept as they are written, up to a line that is not plain.
            const std::size_t raw = chunk.anyRaw ? rest.find('\0') : std::string_view::npos;
            out_.Append(rest.substr(0, raw));
            if (raw == std::string_view::npos)
                break;
            const std::size_t end = rest.find('\n', raw);
            WriteString(rest.substr(raw + 1, end - raw - 1), out_);
            rest.remove_prefix(end + 1);
        }
        chunk = Chunk(); // written: its memory can go
    }
    out_.Append("]}\n");
}

} // namespace qel
