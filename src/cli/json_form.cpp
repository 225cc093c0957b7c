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

// Bytes that stand for themselves in a JSON string: printable ASCII but the quote and the
// backslash.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (std::size_t b = 0x20; b < 0x80; ++b)
        plain[b] = b != '"' && b != '\\';
    return plain;
}();

// Whether every byte is plain, eight at a time: none has its high bit set, none is below 0x20,
// none is the quote or the backslash.
bool IsPlain(std::string_view bytes) noexcept {
    const std::size_t size = bytes.size();
    if (size < 8) {
        bool plain = true;
        for (const char c : bytes)
            plain &= kPlain[static_cast<unsigned char>(c)];
        return plain;
    }
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    // Has the high bit of a byte set when that byte of x is below n (n <= 0x80), or has it set.
    const auto below = [](std::uint64_t x, std::uint64_t n) { return (x - kOnes * n) & ~x; };
    const auto bad = [&](std::size_t at) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        return word | below(word, 0x20) | below(word ^ (kOnes * '"'), 1) |
               below(word ^ (kOnes * '\\'), 1);
    };
    // The last word may overlap the one before it.
    std::uint64_t found = bad(size - 8);
    for (std::size_t i = 0; i + 8 < size; i += 8)
        found |= bad(i);
    return (found & kHigh) == 0;
}

// Writes before, bytes and after in one piece when every byte of bytes is plain, the common case;
// false, with nothing written, when one is not (or the piece is larger than the buffer).
bool WritePlainPiece(BufferedOutput& out, std::string_view before, std::string_view bytes,
                     std::string_view after) {
    if (!IsPlain(bytes))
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
        while (end < bytes.size() && kPlain[static_cast<unsigned char>(bytes[end])])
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

void JsonForm::Begin() {
    if (!begun_)
        out_.Append("{\"outline\":");
    begun_ = true;
}

void JsonForm::Item(std::size_t depth, std::string_view caption) {
    Begin();
    // The items deeper than or as deep as this one are complete; a sibling follows a comma.
    const std::size_t closes = openItems_ > depth ? openItems_ - depth : 0;
    openItems_ = depth + 1;
    anyItem_ = true;
    static constexpr std::string_view kOpen = "{\"caption\":\"";
    static constexpr std::string_view kAfter = "\",\"children\":[";
    static constexpr std::string_view kCloses = "]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}";
    if (closes <= kCloses.size() / 2 && IsPlain(caption)) {
        // The ends, the comma, the opening, the caption and the rest in one piece, the common
        // case. The ends are copied as one fixed-size run, the unused part overwritten.
        if (char* const room =
                out_.Room(kCloses.size() + 1 + kOpen.size() + caption.size() + kAfter.size())) {
            char* p = room;
            std::memcpy(p, kCloses.data(), kCloses.size());
            p += 2 * closes;
            *p = ',';
            p += closes != 0 ? 1 : 0;
            std::memcpy(p, kOpen.data(), kOpen.size());
            p += kOpen.size();
            if (!caption.empty())
                std::memcpy(p, caption.data(), caption.size());
            p += caption.size();
            std::memcpy(p, kAfter.data(), kAfter.size());
            p += kAfter.size();
            out_.Commit(static_cast<std::size_t>(p - room));
            return;
        }
    }
    for (std::size_t i = 0; i < closes; ++i)
        out_.Append("]}");
    if (closes != 0)
        out_.Put(',');
    out_.Append("{\"caption\":");
    WriteJsonString(caption, out_);
    out_.Append(",\"children\":[");
}

void JsonForm::Remaining(std::string_view line) {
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
