/*
 * Turns each byte into one QChar through Windows1252CodePoint, read as unsigned so bytes 0x80 to
 * 0xFF index 128 to 255.
 */
#include "windows1252.h"

#include "windows1252_table.h"

namespace qel::platform {

QString FromWindows1252(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes)
        *out++ = QChar(qel::Windows1252CodePoint(static_cast<unsigned char>(c)));
    return text;
}

} // namespace qel::platform
