// qeloutline's outline of a text read in blocks, written in an output form as it is read.
#pragma once

#include "buffered_output.h"
#include "input_file.h"
#include "output_forms.h"

#include <memory>
#include <string_view>

namespace qel {

// The text forms hold only the open levels and the line being read; JSON also keeps the lines
// that remain, to write them after the outline.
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

    struct Stream;

private:
    std::unique_ptr<Stream> stream_;
};

// Reads input to its end in blocks and writes its outline in form as it goes. On a failure
// (EReadError part-way, EOutOfMemory) the output of what was read before it is flushed to out's
// sink, then the error passes on.
void WriteStreamedOutline(InputFile& input, OutputForm form, BufferedOutput& out);

} // namespace qel
