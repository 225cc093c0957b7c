/*
 * Replaces fstat() for the whole test program. Each call goes to the C library's fstat, looked up
 * once through dlsym with RTLD_NEXT. While a ReportsSize guard is alive, a successful result for
 * the watched file, matched by device and inode, gets the guard's size as st_size and is counted.
 * The constructor stores device, inode, size and a zero count before switching watching on, and
 * the destructor switches it off.
 */
#include "size_interposer.h"

#include <atomic>
#include <dlfcn.h>
#include <stdexcept>
#include <sys/stat.h>

namespace qel::test {

namespace {

using FstatFunction = int (*)(int fd, struct stat* status);

FstatFunction RealFstat() {
    static const auto real = reinterpret_cast<FstatFunction>(::dlsym(RTLD_NEXT, "fstat"));
    return real;
}

std::atomic<bool> gWatching{false};
std::atomic<dev_t> gDevice{0};
std::atomic<ino_t> gInode{0};
std::atomic<off_t> gSize{0};
std::atomic<std::size_t> gCalls{0};

} // namespace

ReportsSize::ReportsSize(const std::string& path, off_t size) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw std::runtime_error("cannot watch " + path);
    gDevice = status.st_dev;
    gInode = status.st_ino;
    gSize = size;
    gCalls = 0;
    gWatching = true;
}

ReportsSize::~ReportsSize() {
    gWatching = false;
}

std::size_t ReportsSize::Calls() const {
    return gCalls;
}

} // namespace qel::test

// The program's own fstat(): the core, linked into this program, calls it in place of the C
// library's.
extern "C" int fstat(int fd, struct stat* status) {
    using namespace qel::test;
    const int result = RealFstat()(fd, status);
    if (result == 0 && gWatching && status->st_dev == gDevice && status->st_ino == gInode) {
        status->st_size = gSize;
        ++gCalls;
    }
    return result;
}
