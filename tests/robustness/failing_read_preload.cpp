// Put into a program with LD_PRELOAD, so that a test can make its reads of one file fail part-way:
// the file named by QEL_TEST_FAIL_READS_OF gives its first QEL_TEST_FAIL_READS_AFTER bytes, then
// every read of it fails with EIO. The read() interposer does the work.
#include "read_interposer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

struct FailingReadsFromEnvironment {
    std::optional<qel::test::WatchedReads> watch;

    FailingReadsFromEnvironment() {
        const char* path = std::getenv("QEL_TEST_FAIL_READS_OF");
        const char* after = std::getenv("QEL_TEST_FAIL_READS_AFTER");
        if (path == nullptr || after == nullptr)
            return;
        const auto good = static_cast<off_t>(std::strtoll(after, nullptr, 10));
        watch.emplace(path,
                      [good](std::size_t, int fd, void* buffer, std::size_t count,
                             qel::test::ReadFunction realRead) -> ssize_t {
                          const off_t at = ::lseek(fd, 0, SEEK_CUR);
                          if (at >= 0 && at < good)
                              return realRead(fd, buffer,
                                              std::min<std::size_t>(count, std::size_t(good - at)));
                          errno = EIO;
                          return -1;
                      });
    }
};

const FailingReadsFromEnvironment gFailingReads;

} // namespace
