// Takes the place of fstat() in the test program, so that a regular file can report a size other
// than its own while its bytes stay readable: size 0, as the pseudo-files of /proc do, or a size
// over 4 GiB that a small file stands in for. Other files pass straight through.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace qel::test {

// The file at path (by device and inode) reports st_size size until the guard goes.
class ReportsSize {
public:
    ReportsSize(const std::string& path, off_t size);
    ReportsSize(const ReportsSize&) = delete;
    ReportsSize& operator=(const ReportsSize&) = delete;
    ~ReportsSize();

    // How many times fstat() reported that size for the file.
    [[nodiscard]] std::size_t Calls() const;
};

} // namespace qel::test
