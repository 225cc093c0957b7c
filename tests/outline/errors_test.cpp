#include "errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::exception_ptr Raised(const std::function<void()>& raise) {
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The one translation of an error into the message a user sees, for the window and qeloutline.
TEST(ErrorMessageTest, EachKindOfErrorGivesItsMessage) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"EFOpenError", [] { throw qel::EFOpenError("/x/a.QEL"); }, "Cannot open file /x/a.QEL"},
        {"EReadError", [] { throw qel::EReadError("a.QEL", EIO); },
         "Cannot read file a.QEL (Input/output error)"},
        {"EOutOfMemory", [] { throw qel::EOutOfMemory(); }, "Out of memory"},
        {"bad_alloc", [] { throw std::bad_alloc(); }, "Out of memory"},
        {"OtherException", [] { throw std::runtime_error("List index out of bounds (3)"); },
         "List index out of bounds (3)"},
        {"NotAnException", [] { throw 42; }, "Unknown error"},
    };
    for (const Case& c : cases) {
        const std::exception_ptr error = Raised(c.raise);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(qel::ErrorMessage(error), c.message) << c.name;
    }
}

} // namespace
