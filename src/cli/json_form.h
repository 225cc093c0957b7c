// The JSON form (--json): {"outline":ITEM,"remaining":[LINE,...]} and LF, where ITEM is
// {"caption":STR,"children":[ITEM,...]} or null. Items are written as they come in pre-order (the
// depths alone say where each item's children end); the remaining lines are kept until Finish,
// as they follow the outline. Each byte of a caption or line becomes the character the window
// shows for it (windows1252_table.h), in UTF-8.
#pragma once

#include "buffered_output.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

class JsonForm {
public:
    static constexpr bool kWantsRemaining = true;

    // Writes nothing until the first item or Finish.
    explicit JsonForm(BufferedOutput& out) noexcept : out_(out) {}

    void Item(std::size_t depth, std::string_view caption);
    // Throws EOutOfMemory when the line cannot be kept.
    void Remaining(std::string_view line);
    void Finish();

private:
    void Begin();
    void RemainingLine(std::string_view line);

    BufferedOutput& out_;
    bool begun_ = false;
    std::size_t openItems_ = 0;
    bool anyItem_ = false;
    bool anyLine_ = false;
    // The remaining lines one after the other, each ended by LF, which no line holds, in chunks
    // that are never copied again as more come (a line never spans two chunks).
    std::vector<std::string> chunks_;
};

} // namespace qel
