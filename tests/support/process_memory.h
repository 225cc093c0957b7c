// Figures of the calling process from /proc/self, for checks of memory and descriptor use.
#pragma once

#include <cstddef>

namespace qel::test {

// Resident memory now (VmRSS), its peak (VmHWM) and the address space (VmSize), in bytes.
[[nodiscard]] std::size_t ResidentBytes();
[[nodiscard]] std::size_t PeakResidentBytes();
[[nodiscard]] std::size_t AddressSpaceBytes();

// Sets the peak to the resident memory now, so that a later peak measures only what follows;
// false when the kernel does not allow it (then the peak includes what came before).
bool ResetPeakResident();

// Gives the heap's free memory back to the system (glibc's malloc_trim), so that the resident
// memory counts what is in use rather than what earlier work freed and the allocator kept.
void ReturnFreedHeap();

// The memory a leak would grow: resident memory, or under AddressSanitizer (whose quarantine holds
// freed memory on purpose) the heap bytes in use by the sanitizer's own count.
[[nodiscard]] std::size_t MemoryInUse();

// The number of open file descriptors.
[[nodiscard]] std::size_t OpenDescriptorCount();

} // namespace qel::test
