/*
 * Converts between caption bytes and QString one character per byte through the code page table,
 * so a caption's length in bytes equals its length in characters.
 */
#include "outline_view/windows1252.h"

#include "windows1252_table.h"

namespace qel::outline_view {

QString FromWindows1252(std::string_view bytes) {
    // Uninitialized, because the loop writes every character.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes)
        *out++ = QChar(qel::Windows1252CodePoint(static_cast<unsigned char>(c)));
    return text;
}

std::optional<std::string> ToWindows1252(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const int byte = qel::Windows1252Byte(c.unicode());
        // A negative result means the code page has no byte for this character.
        if (byte < 0)
            return std::nullopt;
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

} // namespace qel::outline_view
