/*
 * Never recognizes a system help switch, since POSIX has none.
 */
#include "help_switch.h"

namespace qel {

bool IsSystemHelpSwitch(std::string_view) noexcept {
    return false;
}

} // namespace qel
