/*
 * Builds the messages the error classes carry and turns any caught exception into the text a user
 * sees, completed with a full stop, with control bytes escaped for a terminal.
 */
#include "errors.h"

#include <cstring>
#include <new>

namespace qel {

EFOpenError::EFOpenError(std::string_view fileName)
    : EStreamError("Cannot open file " + std::string(fileName)) {}

EReadError::EReadError(std::string_view fileName, int errorNumber)
    : EStreamError("Cannot read file " + std::string(fileName) + " (" + std::strerror(errorNumber) +
                   ")") {}

EOutOfMemory::EOutOfMemory() : Exception("Out of memory") {}

std::string ErrorMessage(const std::exception_ptr& error) {
    try {
        // Rethrowing lets the catch clauses pick the message by type; Exception comes first
        // because, deriving from std::runtime_error, it would otherwise be caught as
        // std::exception.
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return EOutOfMemory().Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

std::string CompleteMessage(std::string_view message) {
    std::string text(message);
    // For example "Cannot open file a" gains a full stop, while a message ending in ")" (0x29) or
    // "!" (0x21), both below "." (0x2E), is left as it is.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

std::string EscapeControlBytes(std::string_view text) {
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += c;
            continue;
        }
        switch (c) {
        case '\a':
            escaped += "\\a";
            break;
        case '\b':
            escaped += "\\b";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\v':
            escaped += "\\v";
            break;
        case '\f':
            escaped += "\\f";
            break;
        case '\r':
            escaped += "\\r";
            break;
        // Any other control byte becomes two lowercase hex digits: 0x1B gives \x1b, 0x7F gives
        // \x7f.
        default:
            escaped += "\\x";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

} // namespace qel
