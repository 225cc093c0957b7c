#include "os/memory_probe.h"

#include <windows.h>

namespace qel::os {

// Windows does not overcommit: committing the room, untouched, is what a later allocation of it
// needs.
bool MemoryAvailable(std::size_t bytes) noexcept {
    void* const room = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (room == nullptr)
        return false;
    ::VirtualFree(room, 0, MEM_RELEASE);
    return true;
}

} // namespace qel::os
