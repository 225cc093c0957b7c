#include "error_kinds.h"
#include "errors.h"

#include <gtest/gtest.h>

#include <exception>

namespace {

// The one translation of an error into the message a user sees, for the window and qeloutline
// (the window's box shows the same rows, tests/viewer/tst_framework.cpp).
TEST(ErrorMessageTest, EachKindOfErrorGivesItsMessage) {
    for (const qel::test::ErrorKind& kind : qel::test::ErrorKinds()) {
        std::exception_ptr error;
        try {
            kind.raise();
        } catch (...) {
            error = std::current_exception();
        }
        ASSERT_TRUE(error) << kind.name;
        EXPECT_EQ(qel::ErrorMessage(error), kind.message) << kind.name;
    }
}

} // namespace
