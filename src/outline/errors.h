// Error classes of the settings outline. Each carries the text a user will see; the window shows it
// in its error box and qeloutline prints it, both completed by CompleteMessage.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qel {

// Base of every error this program raises on purpose.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    [[nodiscard]] std::string Message() const { return what(); }
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened or read as a regular file.
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(std::string_view fileName);
};

// A read that failed after part of a file had been read; qeloutline, which writes as it reads,
// reports it with the system's reason.
class EReadError : public EStreamError {
public:
    EReadError(std::string_view fileName, int errorNumber);
};

// Memory (or address space) ran out while a file was held, split or built into an outline.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory();
};

// The message a user is shown for error, before CompleteMessage: the text of this program's
// errors, "Out of memory" for any allocation failure, the description of any other standard
// exception. The window's error handler and qeloutline both take their text from here.
[[nodiscard]] std::string ErrorMessage(const std::exception_ptr& error);

// The error text as a user sees it: a full stop is appended when the message is not empty and its
// last character has a higher code than "." (so "...)" and "...." stay as they are).
[[nodiscard]] std::string CompleteMessage(std::string_view message);

// A message for a terminal: control bytes (below 0x20, and 0x7F), which a file name or an argument
// may hold, are written as escapes (\x1b as `\\x1b`, a line feed as `\\n`), so that they cannot
// move the cursor, change colours or retitle the window. Other bytes stay as they are.
[[nodiscard]] std::string EscapeControlBytes(std::string_view text);

// Runs fn and turns an allocation failure into EOutOfMemory, so that callers see one error class
// with the user's message whatever part of the standard library ran out.
template <typename Fn> decltype(auto) TranslateAllocationFailure(Fn&& fn) {
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    } catch (const std::length_error&) {
        throw EOutOfMemory();
    }
}

} // namespace qel
