#include "outline_writer.h"

#include "errors.h"
#include "outline_stream.h"

#include <type_traits>

namespace qel {

// The stream of the form chosen at construction; each form's stream is compiled with its form's
// calls inlined.
struct OutlineStreamWriter::Stream {
    virtual ~Stream() = default;
    virtual bool Feed(std::string_view block) = 0;
    virtual void Finish() = 0;
};

namespace {

template <typename Form> class StreamIn final : public OutlineStreamWriter::Stream {
public:
    explicit StreamIn(BufferedOutput& out) : stream_(out) {}
    bool Feed(std::string_view block) override { return stream_.Feed(block); }
    void Finish() override {
        stream_.Finish();
        stream_.GetHandler().Finish();
    }

private:
    OutlineStream<Form> stream_;
};

} // namespace

OutlineStreamWriter::OutlineStreamWriter(OutputForm form, BufferedOutput& out)
    : stream_(WithOutputForm(form, [&]<typename Form>(std::type_identity<Form>) {
          return TranslateAllocationFailure(
              [&]() -> std::unique_ptr<Stream> { return std::make_unique<StreamIn<Form>>(out); });
      })) {}

OutlineStreamWriter::~OutlineStreamWriter() = default;

bool OutlineStreamWriter::Feed(std::string_view block) {
    return stream_->Feed(block);
}

void OutlineStreamWriter::Finish() {
    stream_->Finish();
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
