#include "os/memory_probe.h"

#include <sys/mman.h>

namespace qel::os {

// A mapping rather than an allocation: an allocation that is never used, the compiler may leave
// out; a mapping it may not.
bool MemoryAvailable(std::size_t bytes) noexcept {
    void* const room =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED)
        return false;
    ::munmap(room, bytes);
    return true;
}

} // namespace qel::os
