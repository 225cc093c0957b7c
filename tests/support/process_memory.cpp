/*
 * Reads the process's memory and descriptor figures from Linux's /proc/self and asks the kernel or
 * glibc to reset or trim them; each reader reads its file afresh on every call.
 */
#include "process_memory.h"

#include "sanitizers.h"

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#ifdef QEL_TEST_UNDER_ASAN
// The sanitizer runtime's count of heap bytes in use (GCC ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace qel::test {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes.
std::size_t StatusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matching "Name:" with its colon keeps a name from matching a longer field that begins
        // with it; stoull skips the blanks and stops at " kB".
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return std::stoull(line.substr(name.size() + 1)) * 1024;
    }
    throw std::runtime_error("no " + name + " in /proc/self/status");
}

} // namespace

std::size_t ResidentBytes() {
    return StatusField("VmRSS");
}

std::size_t PeakResidentBytes() {
    return StatusField("VmHWM");
}

std::size_t AddressSpaceBytes() {
    return StatusField("VmSize");
}

bool ResetPeakResident() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    // The stream's state after the flush tells whether the kernel accepted the write.
    return static_cast<bool>(clearRefs);
}

void ReturnFreedHeap() {
    malloc_trim(0);
}

std::size_t MemoryInUse() {
#ifdef QEL_TEST_UNDER_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return ResidentBytes();
#endif
}

std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    // The iterator's own open descriptor is listed too, adding one to every count.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace qel::test
