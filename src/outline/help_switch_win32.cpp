#include "help_switch.h"

namespace qel {

bool IsSystemHelpSwitch(std::string_view argument) noexcept {
    // "?" can be no file name on Windows, so the switch cannot hide one.
    return argument == "/?";
}

} // namespace qel
