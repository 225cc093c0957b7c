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
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace qel
