#include "os/file_names.h"

#include "utf16.h"

#include <QDir>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <system_error>
#include <windows.h>

namespace qel::os {

namespace {

std::u16string Utf16(QStringView text) {
    return {text.utf16(), text.utf16() + text.size()};
}

QString FromUtf16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

struct LocalFreeDeleter {
    void operator()(wchar_t** memory) const noexcept { ::LocalFree(memory); }
};

} // namespace

// argv comes in the ANSI code page, which cannot hold every name; the wide command line, split as
// Qt splits it, can.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreeDeleter> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide)
        return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const std::wstring_view argument(wide.get()[i]);
        arguments.push_back(Utf16ToUtf8(std::u16string(argument.begin(), argument.end())));
    }
    return arguments;
}

QString ArgumentText(const char* argument) {
    return FromUtf16(Utf8ToUtf16(argument));
}

std::string ArgumentFileName(const QString& text) {
    return Utf16ToUtf8(Utf16(text));
}

// Qt's paths use "/"; messages show the name as Windows writes it.
std::string FileNameBytes(const QString& path) {
    return Utf16ToUtf8(Utf16(QDir::toNativeSeparators(path)));
}

QString FileNameText(std::string_view name) {
    return FromUtf16(Utf8ToUtf16(name));
}

// A file URL's path is "/C:/folder/name"; toLocalFile gives "C:/folder/name", and
// "//server/share/name" for a file on a server, which Windows opens as it is.
std::string LocalFileName(const QUrl& url) {
    return FileNameBytes(url.toLocalFile());
}

std::optional<std::string> AbsoluteFileName(const std::string& name) {
    const std::u16string wide = Utf8ToUtf16(name);
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::wstring(wide.begin(), wide.end()), error);
    if (error)
        return std::nullopt;
    const std::wstring& native = absolute.native();
    return Utf16ToUtf8(std::u16string(native.begin(), native.end()));
}

} // namespace qel::os
