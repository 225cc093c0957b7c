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

// One byte string as a JSON string, quotes included.
void WriteJsonString(std::string_view bytes, BufferedOutput& out) {
    static constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                               '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out.Put('"');
    std::size_t i = 0;
    while (i < bytes.size()) {
        // A run of plain bytes goes out in one piece.
        std::size_t end = i;
        while (end < bytes.size() && JsonForm::kPlain[static_cast<unsigned char>(bytes[end])])
            ++end;
        if (end != i) {
            out.Append(bytes.substr(i, end - i));
            i = end;
            if (i == bytes.size())
                break;
        }
        const char ch = bytes[i++];
        const auto b = static_cast<unsigned char>(ch);
        switch (b) {
        case '"':
            out.Append("\\\"");
            break;
        case '\\':
            out.Append("\\\\");
            break;
        case '\b':
            out.Append("\\b");
            break;
        case '\t':
            out.Append("\\t");
            break;
        case '\n':
            out.Append("\\n");
            break;
        case '\f':
            out.Append("\\f");
            break;
        case '\r':
            out.Append("\\r");
            break;
        default:
            if (b < 0x20) {
                out.Append("\\u00");
                out.Put(kHex[b >> 4]);
                out.Put(kHex[b & 0xF]);
            } else {
                out.Append(kWindows1252Utf8[b].View());
            }
        }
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
