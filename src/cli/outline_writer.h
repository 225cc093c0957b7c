// The outline as text or JSON, written through a large buffer into any sink.
#pragma once

#include "input_file.h"
#include "string_list.h"
#include "tree_nodes.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qel {

// Collects output and hands it to the sink in large pieces. The buffer never grows beyond its
// capacity, so that output cannot stop halfway for want of memory: what does not fit goes after a
// flush, what is larger goes straight out.
class BufferedOutput {
public:
    using Sink = std::function<void(std::string_view)>;
    explicit BufferedOutput(Sink sink, std::size_t capacity = std::size_t{1} << 20);

    void Append(std::string_view text) {
        if (char* const room = Room(text.size())) {
            if (!text.empty())
                std::memcpy(room, text.data(), text.size());
            Commit(text.size());
        } else {
            sink_(text);
        }
    }
    void Put(char c) {
        // Commit flushes a full buffer at once, so there is always room for one more byte.
        buffer_[size_] = c;
        Commit(1);
    }
    // Room for the next size bytes, flushing first when they do not fit; nullptr when size is
    // more than the whole buffer. Commit says how many were written there.
    [[nodiscard]] char* Room(std::size_t size) {
        if (size_ + size > capacity_) {
            Flush();
            if (size > capacity_)
                return nullptr;
        }
        return buffer_.get() + size_;
    }
    void Commit(std::size_t size) {
        size_ += size;
        if (size_ == capacity_)
            Flush();
    }
    void Flush();

private:
    Sink sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t capacity_;
};

// How qeloutline writes an outline.
enum class OutputForm {
    Text,     // the captions' bytes as they are
    TextUtf8, // each byte as the character the window shows for it, in UTF-8
    Json,
};

// One line per item, in pre-order as the items come: two blanks per depth (the root has depth
// 0), the caption, LF.
class TextOutlineWriter {
public:
    TextOutlineWriter(BufferedOutput& out, bool utf8) noexcept : out_(out), utf8_(utf8) {}
    void Item(std::size_t depth, std::string_view caption);

private:
    BufferedOutput& out_;
    bool utf8_;
};

// {"outline":ITEM,"remaining":[LINE,...]} and LF, where ITEM is
// {"caption":STR,"children":[ITEM,...]} or null, written as the items come in pre-order: the
// depths alone say where each item's children end. Each byte of a caption or line becomes the
// character the window shows for it (Windows-1252, see windows1252_table.h), in UTF-8.
class JsonOutlineWriter {
public:
    // Writes nothing until the first item or EndOutline.
    explicit JsonOutlineWriter(BufferedOutput& out) noexcept : out_(out) {}
    void Item(std::size_t depth, std::string_view caption);
    // After the last item: closes the outline (null when it has no item) and opens "remaining".
    void EndOutline();
    void RemainingLine(std::string_view line);
    void End();

private:
    void Begin();

    BufferedOutput& out_;
    bool begun_ = false;
    std::size_t openItems_ = 0;
    bool anyItem_ = false;
    bool anyLine_ = false;
};

// An outline store in the forms above. An empty outline writes nothing as text.
void WriteOutlineText(const TTreeNodes& nodes, BufferedOutput& out, bool utf8 = false);
void WriteOutlineJson(const TTreeNodes& nodes, const TStringList& remaining, BufferedOutput& out);

// One byte string as a JSON string, quotes included.
void WriteJsonString(std::string_view bytes, BufferedOutput& out);

// qeloutline's outline of a text read in blocks, written as it is read: text forms hold only the
// open levels and the line being read; JSON also keeps the lines that remain, to write them after
// the outline.
class OutlineStreamWriter {
public:
    OutlineStreamWriter(OutputForm form, BufferedOutput& out);
    OutlineStreamWriter(const OutlineStreamWriter&) = delete;
    OutlineStreamWriter& operator=(const OutlineStreamWriter&) = delete;
    ~OutlineStreamWriter();

    // Takes the next block; false when no more input is needed (see OutlineStream::Feed).
    bool Feed(std::string_view block);
    // The end of the input: writes what is still to come. Call it once, also after Feed said no.
    void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads input to its end in blocks and writes its outline in form as it goes. On a failure
// (EReadError part-way, EOutOfMemory) the output of what was read before it is flushed to out's
// sink, then the error passes on.
void WriteStreamedOutline(InputFile& input, OutputForm form, BufferedOutput& out);

} // namespace qel
