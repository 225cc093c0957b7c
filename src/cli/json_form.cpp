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

// Writes before, bytes and after in one piece when every byte of bytes is plain, the common case;
// false, with nothing written, when one is not (or the piece is larger than the buffer).
bool WritePlainPiece(BufferedOutput& out, std::string_view before, std::string_view bytes,
                     std::string_view after) {
    if (!JsonForm::IsPlain(bytes))
        return false;
    const std::size_t size = before.size() + bytes.size() + after.size();
    char* const room = out.Room(size);
    if (room == nullptr)
        return false;
    std::memcpy(room, before.data(), before.size());
    if (!bytes.empty())
        std::memcpy(room + before.size(), bytes.data(), bytes.size());
    std::memcpy(room + before.size() + bytes.size(), after.data(), after.size());
    out.Commit(size);
    return true;
}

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

// One byte string as a JSON string, quotes included: runs of plain bytes as they are, each other
// byte through the table.
void WriteJsonString(std::string_view bytes, BufferedOutput& out) {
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

// Remaining lines are kept in chunks of this size, so that keeping many never copies them again
// (as one growing string would) nor needs twice their memory at once.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;

} // namespace

void JsonForm::ItemInPieces(std::size_t closes, std::string_view caption) {
    for (std::size_t i = 0; i < closes; ++i)
        out_.Append("]}");
    if (closes != 0)
        out_.Put(',');
    out_.Append("{\"caption\":");
    WriteJsonString(caption, out_);
    out_.Append(",\"children\":[");
}

void JsonForm::RemainingInNewChunk(std::string_view line) {
    TranslateAllocationFailure([&] {
        if (chunks_.empty() ||
            chunks_.back().size() + line.size() + 1 > chunks_.back().capacity()) {
            chunks_.reserve(chunks_.size() + 1);
            std::string chunk;
            chunk.reserve(std::max(kChunkSize, line.size() + 1));
            chunks_.push_back(std::move(chunk));
        }
        chunks_.back().append(line);
        chunks_.back().push_back('\n');
    });
}

void JsonForm::RemainingLine(std::string_view line) {
    const bool comma = anyLine_;
    anyLine_ = true;
    if (WritePlainPiece(out_, comma ? ",\"" : "\"", line, "\""))
        return;
    if (comma)
        out_.Put(',');
    WriteJsonString(line, out_);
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
    for (std::string& chunk : chunks_) {
        std::string_view rest = chunk;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            RemainingLine(rest.substr(0, end));
            rest.remove_prefix(end + 1);
        }
        std::string().swap(chunk); // written: its memory can go
    }
    out_.Append("]}\n");
}

} // namespace qel
