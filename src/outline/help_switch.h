// The help switch a system's own programs take besides --help, one implementation per system
// (help_switch_posix.cpp, help_switch_win32.cpp), chosen by CMake: on Windows `/?`, as every
// Windows command takes it. POSIX has none: there `/?` is a path (a file named "?" at the root),
// which qelview and qeloutline open as any other.
#pragma once

#include <string_view>

namespace qel {

[[nodiscard]] bool IsSystemHelpSwitch(std::string_view argument) noexcept;

} // namespace qel
