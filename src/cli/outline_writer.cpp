#include "outline_writer.h"

#include "outline_stream.h"
#include "windows1252_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace qel {

BufferedOutput::BufferedOutput(Sink sink, std::size_t capacity)
    : sink_(std::move(sink)), buffer_(TranslateAllocationFailure([&] {
          return std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(capacity, 1));
      })),
      capacity_(std::max<std::size_t>(capacity, 1)) {}

void BufferedOutput::Flush() {
    if (size_ != 0) {
        // Emptied first: a sink that throws (a write error) leaves no output to write again.
        const std::size_t size = std::exchange(size_, 0);
        sink_({buffer_.get(), size});
    }
}

namespace {

// Bytes that stand for themselves in a JSON string: printable ASCII but the quote and the
// backslash.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (std::size_t b = 0x20; b < 0x80; ++b)
        plain[b] = b != '"' && b != '\\';
    return plain;
}();

// Writes before, bytes and after in one piece when every byte of bytes is plain, the common case;
// false, with nothing written, when one is not (or the piece is larger than the buffer). The bytes
// are copied and checked in one pass.
bool WritePlainPiece(BufferedOutput& out, std::string_view before, std::string_view bytes,
                     std::string_view after) {
    const std::size_t size = before.size() + bytes.size() + after.size();
    char* const room = out.Room(size);
    if (room == nullptr)
        return false;
    std::memcpy(room, before.data(), before.size());
    char* const body = room + before.size();
    bool plain = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        body[i] = c;
        plain &= kPlain[static_cast<unsigned char>(c)];
    }
    if (!plain)
        return false;
    std::memcpy(body + bytes.size(), after.data(), after.size());
    out.Commit(size);
    return true;
}

// Walks the subtree of root in pre-order without recursion (outlines may nest a million levels
// deep) and without memory of its own, climbing back through Parent and Row, so that output cannot
// stop halfway for want of memory: calls enter(node, depth) before a node's children and leave()
// after them.
template <typename Enter, typename Leave>
void WalkSubtree(const TTreeNodes& nodes, TTreeNode root, Enter&& enter, Leave&& leave) {
    TTreeNode node = root;
    std::size_t depth = 0;
    enter(node, depth);
    for (;;) {
        if (nodes.ChildCount(node) != 0) {
            node = nodes.Child(node, 0);
            enter(node, ++depth);
            continue;
        }
        // Leave the node and each ancestor whose last child it ends, then enter the next sibling.
        for (;;) {
            leave();
            if (depth == 0)
                return;
            const TTreeNode parent = nodes.Parent(node);
            const std::size_t nextRow = nodes.Row(node) + 1;
            --depth;
            if (nextRow < nodes.ChildCount(parent)) {
                node = nodes.Child(parent, nextRow);
                enter(node, ++depth);
                break;
            }
            node = parent;
        }
    }
}

} // namespace

void TextOutlineWriter::Item(std::size_t depth, std::string_view caption) {
    const std::size_t blanks = 2 * depth;
    if (!utf8_) {
        // The common case in one piece: blanks, caption and LF straight into the buffer.
        // The blanks go eight at a time (fixed-size copies, no call), which may write up to
        // seven bytes past them: room for those is claimed too, and overwritten or left unused.
        const std::size_t size = blanks + caption.size() + 1;
        if (char* const room = out_.Room(size + 7)) {
            for (std::size_t i = 0; i < blanks; i += 8)
                std::memcpy(room + i, "        ", 8);
            if (!caption.empty())
                std::memcpy(room + blanks, caption.data(), caption.size());
            room[size - 1] = '\n';
            out_.Commit(size);
            return;
        }
    }
    static constexpr std::string_view kBlanks = "                                                "
                                                "                                                ";
    for (std::size_t rest = blanks; rest != 0;) {
        const std::size_t piece = std::min(rest, kBlanks.size());
        out_.Append(kBlanks.substr(0, piece));
        rest -= piece;
    }
    if (utf8_) {
        for (const char c : caption)
            out_.Append(kWindows1252Utf8[static_cast<unsigned char>(c)].View());
    } else {
        out_.Append(caption);
    }
    out_.Put('\n');
}

void JsonOutlineWriter::Begin() {
    if (!begun_)
        out_.Append("{\"outline\":");
    begun_ = true;
}

void JsonOutlineWriter::Item(std::size_t depth, std::string_view caption) {
    Begin();
    // The items deeper than or as deep as this one are complete; a sibling follows a comma.
    const std::size_t closes = openItems_ > depth ? openItems_ - depth : 0;
    openItems_ = depth + 1;
    anyItem_ = true;
    static constexpr std::string_view kOpen = "{\"caption\":\"";
    static constexpr std::size_t kMaxCloses = 16;
    if (closes <= kMaxCloses) {
        // The ends, the comma and the opening in one piece with the caption, the common case.
        std::array<char, 2 * kMaxCloses + 1 + kOpen.size()> before{};
        std::size_t size = 0;
        for (std::size_t i = 0; i < closes; ++i) {
            before[size++] = ']';
            before[size++] = '}';
        }
        if (closes != 0)
            before[size++] = ',';
        kOpen.copy(before.data() + size, kOpen.size());
        size += kOpen.size();
        if (WritePlainPiece(out_, {before.data(), size}, caption, "\",\"children\":["))
            return;
    }
    for (std::size_t i = 0; i < closes; ++i)
        out_.Append("]}");
    if (closes != 0)
        out_.Put(',');
    out_.Append("{\"caption\":");
    WriteJsonString(caption, out_);
    out_.Append(",\"children\":[");
}

void JsonOutlineWriter::EndOutline() {
    Begin();
    if (!anyItem_)
        out_.Append("null");
    for (; openItems_ != 0; --openItems_)
        out_.Append("]}");
    out_.Append(",\"remaining\":[");
}

void JsonOutlineWriter::RemainingLine(std::string_view line) {
    const bool comma = anyLine_;
    anyLine_ = true;
    if (WritePlainPiece(out_, comma ? ",\"" : "\"", line, "\""))
        return;
    if (comma)
        out_.Put(',');
    WriteJsonString(line, out_);
}

void JsonOutlineWriter::End() {
    out_.Append("]}\n");
}

void WriteOutlineText(const TTreeNodes& nodes, BufferedOutput& out, bool utf8) {
    TextOutlineWriter writer(out, utf8);
    for (std::size_t top = 0; top < nodes.ChildCount(kNoNode); ++top) {
        WalkSubtree(
            nodes, nodes.Child(kNoNode, top),
            [&](TTreeNode node, std::size_t depth) { writer.Item(depth, nodes.Caption(node)); },
            [] {});
    }
}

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

void WriteOutlineJson(const TTreeNodes& nodes, const TStringList& remaining, BufferedOutput& out) {
    JsonOutlineWriter writer(out);
    // A build makes at most one top-level item, the root; "outline" is that item.
    if (nodes.ChildCount(kNoNode) != 0) {
        WalkSubtree(
            nodes, nodes.Child(kNoNode, 0),
            [&](TTreeNode node, std::size_t depth) { writer.Item(depth, nodes.Caption(node)); },
            [] {});
    }
    writer.EndOutline();
    for (std::size_t i = 0; i < remaining.Count(); ++i)
        writer.RemainingLine(remaining.Strings(i));
    writer.End();
}

namespace {

struct TextHandler {
    static constexpr bool kWantsRemaining = false;
    TextOutlineWriter writer;
    void Item(std::size_t depth, std::string_view caption) { writer.Item(depth, caption); }
    static void Remaining(std::string_view /*line*/) noexcept {}
};

struct JsonHandler {
    static constexpr bool kWantsRemaining = true;
    // Remaining lines are kept in chunks of this size, so that keeping many never copies them
    // again (as one growing string would) nor needs twice their memory at once.
    static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

    JsonOutlineWriter writer;
    // The remaining lines one after the other, each ended by LF, which no line holds; a line
    // never spans two chunks.
    std::vector<std::string> chunks;

    void Item(std::size_t depth, std::string_view caption) { writer.Item(depth, caption); }
    void Remaining(std::string_view line) {
        TranslateAllocationFailure([&] {
            if (chunks.empty() ||
                chunks.back().size() + line.size() + 1 > chunks.back().capacity()) {
                chunks.reserve(chunks.size() + 1);
                std::string chunk;
                chunk.reserve(std::max(kChunkSize, line.size() + 1));
                chunks.push_back(std::move(chunk));
            }
            chunks.back().append(line);
            chunks.back().push_back('\n');
        });
    }
    void Finish() {
        writer.EndOutline();
        for (std::string& chunk : chunks) {
            std::string_view rest = chunk;
            while (!rest.empty()) {
                const std::size_t end = rest.find('\n');
                writer.RemainingLine(rest.substr(0, end));
                rest.remove_prefix(end + 1);
            }
            std::string().swap(chunk); // written: its memory can go
        }
        writer.End();
    }
};

} // namespace

struct OutlineStreamWriter::Impl {
    Impl(OutputForm form, BufferedOutput& out)
        : json(form == OutputForm::Json), text{TextOutlineWriter(out,
                                                                 form == OutputForm::TextUtf8)},
          jsonHandler{JsonOutlineWriter(out), {}}, textStream(text), jsonStream(jsonHandler) {}

    bool json;
    TextHandler text;
    JsonHandler jsonHandler;
    OutlineStream<TextHandler> textStream;
    OutlineStream<JsonHandler> jsonStream;
};

OutlineStreamWriter::OutlineStreamWriter(OutputForm form, BufferedOutput& out)
    : impl_(std::make_unique<Impl>(form, out)) {}

OutlineStreamWriter::~OutlineStreamWriter() = default;

bool OutlineStreamWriter::Feed(std::string_view block) {
    return impl_->json ? impl_->jsonStream.Feed(block) : impl_->textStream.Feed(block);
}

void OutlineStreamWriter::Finish() {
    if (impl_->json) {
        impl_->jsonStream.Finish();
        impl_->jsonHandler.Finish();
    } else {
        impl_->textStream.Finish();
    }
}

void WriteStreamedOutline(InputFile& input, OutputForm form, BufferedOutput& out) {
    // Blocks small enough to stay in the processor's caches while they are scanned.
    constexpr std::size_t kBlockSize = std::size_t{256} << 10;
    OutlineStreamWriter writer(form, out);
    const std::unique_ptr<char[]> block = TranslateAllocationFailure(
        [] { return std::make_unique_for_overwrite<char[]>(kBlockSize); });
    try {
        bool wanted = true;
        for (;;) {
            const std::size_t n = input.Read(block.get(), kBlockSize);
            if (n == 0)
                break;
            if (wanted)
                wanted = writer.Feed({block.get(), n});
            // The rest of a file is not needed once the outline is complete; a pipe is still
            // read to its end, so that its writer is not killed by SIGPIPE.
            if (!wanted && !input.IsPipe())
                break;
        }
        writer.Finish();
    } catch (const Exception&) {
        // What was read before the failure has its output; it goes out before the message.
        out.Flush();
        throw;
    }
    out.Flush();
}

} // namespace qel
