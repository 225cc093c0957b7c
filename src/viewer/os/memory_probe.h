// Whether memory can be had, asked of the operating system without using it, one implementation per
// system (memory_probe_posix.cpp, memory_probe_win32.cpp), chosen by CMake.
#pragma once

#include <cstddef>

namespace qel::os {

// Whether bytes of memory could be had now: the room is asked for and given back at once, never
// touched. POSIX maps address space, which fails under a limit on the address space (RLIMIT_AS)
// or strict overcommit; Windows commits memory, which fails when the commit limit (RAM and page
// file) would be passed.
[[nodiscard]] bool MemoryAvailable(std::size_t bytes) noexcept;

} // namespace qel::os
