#include "errors.h"
#include "outline_text.h"
#include "string_list.h"
#include "string_list_system_test.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace qel::test {

std::vector<std::string> SystemUnopenablePaths(const TempDir& dir) {
    const std::string fifo = dir.File("pipe");
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        throw std::system_error(errno, std::generic_category(), "mkfifo " + fifo);
    return {fifo, "/dev/null"};
}

} // namespace qel::test

namespace {

// Pseudo-files report size 0 but have content; the window opening one sees all of it.
TEST(LoadFromProcTest, AFileThatReportsSizeZeroIsReadToItsEnd) {
    if (!std::filesystem::exists("/proc/version"))
        GTEST_SKIP() << "no /proc/version on this system";
    const std::string bytes = qel::test::ReadFile("/proc/version");
    ASSERT_FALSE(bytes.empty());
    qel::TStringList expected;
    expected.SetText(bytes);
    qel::TStringList lines;
    lines.LoadFromFile("/proc/version");
    EXPECT_EQ(qel::test::Lines(lines), qel::test::Lines(expected));

    // One that cannot be read at all is reported as a file that cannot be opened.
    lines.SetText("1:Kept\n");
    try {
        lines.LoadFromFile("/proc/self/mem");
        ADD_FAILURE() << "no error";
    } catch (const qel::EFOpenError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file /proc/self/mem");
    }
    EXPECT_EQ(qel::test::Lines(lines), std::vector<std::string>{"1:Kept"});
}

} // namespace
