// Every kind of error a command or qeloutline can meet, with the message the user is given: the
// core's ErrorMessage, and the same in the window's error box, which ends it with a full stop
// where it ends in a letter or digit. One table for the core's test and the window's.
#pragma once

#include "errors.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <vector>

namespace qel::test {

struct ErrorKind {
    const char* name;
    void (*raise)();
    const char* message; // ErrorMessage
    const char* boxText; // what the error box shows
};

inline const std::vector<ErrorKind>& ErrorKinds() {
    static const std::vector<ErrorKind> kinds = {
        {"qel::EFOpenError", [] { throw EFOpenError("/nowhere/a.QEL"); },
         "Cannot open file /nowhere/a.QEL", "Cannot open file /nowhere/a.QEL."},
        {"qel::EReadError", [] { throw EReadError("a.QEL", EIO); },
         "Cannot read file a.QEL (Input/output error)",
         "Cannot read file a.QEL (Input/output error)"},
        {"qel::EOutOfMemory", [] { throw EOutOfMemory(); }, "Out of memory", "Out of memory."},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, "Out of memory", "Out of memory."},
        {"other std::exception", [] { throw std::runtime_error("Something broke"); },
         "Something broke", "Something broke."},
        {"other std::exception ending in a parenthesis",
         [] { throw std::out_of_range("List index out of bounds (3)"); },
         "List index out of bounds (3)", "List index out of bounds (3)"},
        {"not an exception class", [] { throw 42; }, "Unknown error", "Unknown error."},
    };
    return kinds;
}

} // namespace qel::test
