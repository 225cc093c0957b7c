#include "os/file_names.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace qel::os {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return {argv, argv + argc};
}

// Each byte as one character: options are plain ASCII either way, and the file name comes back as
// exactly the bytes it was given as.
QString ArgumentText(const char* argument) {
    return QString::fromLatin1(argument);
}

std::string ArgumentFileName(const QString& text) {
    return text.toLatin1().toStdString();
}

std::string FileNameBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FileNameText(std::string_view name) {
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

// The path's bytes from its percent-encoded form: a name that is not valid UTF-8 keeps its bytes,
// which decoding it to characters first would replace.
std::string LocalFileName(const QUrl& url) {
    const QString host = url.host();
    if (!(host.isEmpty() || host == u"localhost"))
        return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

std::optional<std::string> AbsoluteFileName(const std::string& name) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(name, error);
    if (error)
        return std::nullopt;
    return absolute.native();
}

} // namespace qel::os
