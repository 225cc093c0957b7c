// A console takes characters, not bytes: what qeloutline writes there goes out through the
// console's wide API, so that it reads right whatever the console's code page. These are the
// characters of the bytes it writes, which are Windows-1252 text (the captions as they are) or
// UTF-8 (--utf8, --json, messages).
#pragma once

#include <string>
#include <string_view>

namespace qel::cli {

enum class TextEncoding { Windows1252, Utf8 };

// Turns the bytes written to a console into characters, piece by piece as the output is flushed:
// a UTF-8 sequence split between two pieces waits for its end.
class ConsoleText {
public:
    explicit ConsoleText(TextEncoding encoding) noexcept : encoding_(encoding) {}

    [[nodiscard]] TextEncoding Encoding() const noexcept { return encoding_; }
    // The characters of bytes, after those of the pieces before.
    [[nodiscard]] std::u16string Convert(std::string_view bytes);

private:
    TextEncoding encoding_;
    std::string pending_; // the start of a UTF-8 sequence whose end has not been written yet
};

} // namespace qel::cli
