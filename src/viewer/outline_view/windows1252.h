// Captions are single-byte text taken as it stands in the file; on screen each byte is one
// character of the Windows-1252 code page, never a piece of a UTF-8 sequence.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace qel::outline_view {

[[nodiscard]] QString FromWindows1252(std::string_view bytes);
// The bytes of text, or nothing when it holds a character the code page lacks.
[[nodiscard]] std::optional<std::string> ToWindows1252(const QString& text);

} // namespace qel::outline_view
