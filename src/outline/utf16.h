// Windows names files and passes command lines in UTF-16; the program holds them as UTF-8 strings,
// as on POSIX. An unpaired surrogate, which a Windows file name may hold, is written as the three
// bytes its code point would take (as WTF-8 does), so that every name converts back exactly.
#pragma once

#include <string>
#include <string_view>

namespace qel {

[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view text);

// The inverse of Utf16ToUtf8; each byte that does not start a well-formed sequence becomes U+FFFD.
[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view text);

} // namespace qel
