// Windows' help switch is `/?`, and only that: other arguments stay names or options.
#include "help_switch.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(HelpSwitch, SlashQuestionMarkAlone) {
    EXPECT_TRUE(IsSystemHelpSwitch("/?"));
    for (const char* argument : {"/??", "/? ", "-?", "/h", "/help", "?", "/", "a/?", ""})
        EXPECT_FALSE(IsSystemHelpSwitch(argument)) << argument;
}

} // namespace
} // namespace qel
