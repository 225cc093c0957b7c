// POSIX has no help switch of its own: `/?` and the like are paths.
#include "help_switch.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(HelpSwitch, NoArgumentIsTheSystemsHelpSwitch) {
    for (const char* argument : {"/?", "-?", "/h", "/help", "--help", "?", ""})
        EXPECT_FALSE(IsSystemHelpSwitch(argument)) << argument;
}

} // namespace
} // namespace qel
