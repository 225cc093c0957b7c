/*
 * Finds a field by skipping delimiters from the start of the text; ExtractField copies the view
 * that ExtractFieldView returns.
 */
#include "tools.h"

namespace qel {

std::string_view ExtractFieldView(std::string_view text, std::int32_t fieldNumber,
                                  char delimiter) noexcept {
    if (fieldNumber < 1)
        return {};
    // Skip fieldNumber - 1 delimiters; what follows, up to the next delimiter, is the field.
    std::size_t start = 0;
    for (std::int32_t skipped = 1; skipped < fieldNumber; ++skipped) {
        const std::size_t found = text.find(delimiter, start);
        if (found == std::string_view::npos)
            return {};
        start = found + 1;
    }
    const std::size_t end = text.find(delimiter, start);
    // Example: "a,b,c" with field 2 skips one comma, so start is 2 and end is 3, giving "b"; a
    // last field runs to the text's end.
    return text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
}

std::string ExtractField(std::string_view text, std::int32_t fieldNumber, char delimiter) {
    return std::string(ExtractFieldView(text, fieldNumber, delimiter));
}

} // namespace qel
