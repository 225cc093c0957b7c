// Takes the place of fstat() in the test program, so that a regular file can report size 0 as the
// pseudo-files of /proc do, while its bytes stay readable. Other files pass straight through.
#pragma once

#include <string>

namespace qel::test {

// The file at path (by device and inode) reports st_size 0 until the guard goes.
class ReportsSizeZero {
public:
    explicit ReportsSizeZero(const std::string& path);
    ReportsSizeZero(const ReportsSizeZero&) = delete;
    ReportsSizeZero& operator=(const ReportsSizeZero&) = delete;
    ~ReportsSizeZero();

    // How many times fstat() reported size 0 for the file.
    [[nodiscard]] std::size_t Calls() const;
};

} // namespace qel::test
