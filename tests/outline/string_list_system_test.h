// What only one kind of system has to open as a settings file, one source file per system
// (string_list_posix_test.cpp, string_list_win32_test.cpp).
#pragma once

#include "temp_dir.h"

#include <string>
#include <vector>

namespace qel::test {

// Paths of this system that are not regular files (made in dir where they must be made), each of
// which must fail to load as a file that cannot be opened.
[[nodiscard]] std::vector<std::string> SystemUnopenablePaths(const TempDir& dir);

} // namespace qel::test
