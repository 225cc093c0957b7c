/*
 * Loads a file's bytes into one Content: a file that reported a size gets one buffer of that size,
 * filled until InputFile gives no more, and one that reported none is read by ReadToEnd into a
 * buffer that doubles. Each buffer is checked against kMaxSize before it is allocated, and
 * allocation failures become EOutOfMemory.
 */
#include "content.h"

#include "errors.h"
#include "input_file.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

namespace qel {

namespace {

std::unique_ptr<char[]> AllocateBuffer(std::size_t size) {
    if (size > Content::kMaxSize)
        throw EOutOfMemory();
    return TranslateAllocationFailure(
        [size] { return std::make_unique_for_overwrite<char[]>(size); });
}

// Reads a file that reported no size to its end, doubling the buffer as it fills.
std::pair<std::unique_ptr<char[]>, std::size_t> ReadToEnd(InputFile& file) {
    std::size_t capacity = std::size_t{64} << 10;
    std::unique_ptr<char[]> buffer = AllocateBuffer(capacity);
    std::size_t got = 0;
    for (;;) {
        if (got == capacity) {
            if (capacity == Content::kMaxSize)
                throw EOutOfMemory();
            // Doubling from 64 KiB reaches 2 GiB, then is capped at kMaxSize (4294967295) instead
            // of 4 GiB; a file that fills even that buffer throws above.
            const std::size_t larger = std::min(capacity * 2, Content::kMaxSize);
            std::unique_ptr<char[]> grown = AllocateBuffer(larger);
            std::memcpy(grown.get(), buffer.get(), got);
            buffer = std::move(grown);
            capacity = larger;
        }
        const std::size_t n = file.Read(buffer.get() + got, capacity - got);
        // A zero-byte read is the end; got may be less than capacity, and the unused tail is kept.
        if (n == 0)
            return {std::move(buffer), got};
        got += n;
    }
}

} // namespace

std::shared_ptr<const Content> Content::ReadFile(const std::string& fileName) {
    try {
        InputFile file(fileName, InputFile::Kinds::Regular);
        return ReadAll(file);
    } catch (const EReadError&) {
        throw EFOpenError(fileName); // the window reports any failed read as a failed open
    }
}

std::shared_ptr<const Content> Content::ReadAll(InputFile& file) {
    std::unique_ptr<char[]> buffer;
    std::size_t got = 0;
    const std::uint64_t expected = file.ReportedSize();
    // 0 means a pipe or a file that reported no size, so the size to allocate is unknown.
    if (expected == 0) {
        std::tie(buffer, got) = ReadToEnd(file);
    } else {
        if (expected > kMaxSize)
            throw EOutOfMemory();
        // Exact because expected was just checked to be at most kMaxSize.
        const auto size = static_cast<std::size_t>(expected);
        buffer = AllocateBuffer(size);
        // InputFile stops at the size reported at open; a file that shrank ends sooner.
        while (const std::size_t n = file.Read(buffer.get() + got, size - got))
            got += n;
    }
    return TranslateAllocationFailure(
        [&] { return std::make_shared<const Content>(std::move(buffer), got); });
}

std::shared_ptr<const Content> Content::FromBytes(std::string_view bytes) {
    std::unique_ptr<char[]> buffer = AllocateBuffer(bytes.size());
    if (!bytes.empty())
        std::memcpy(buffer.get(), bytes.data(), bytes.size());
    return TranslateAllocationFailure(
        [&] { return std::make_shared<const Content>(std::move(buffer), bytes.size()); });
}

} // namespace qel
