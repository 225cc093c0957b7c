/*
 * Creates a randomly named folder under the system's temporary directory for the life of a
 * TempDir, and deletes it with its contents in the destructor. WriteFile and ReadFile move a whole
 * file's bytes in binary mode and throw on failure.
 */
#include "temp_dir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace qel::test {

TempDir::TempDir() {
    // A new folder of a random name (creating it is what claims the name), with the standard
    // library alone so that the tests' helpers build for Windows too.
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0;; ++attempt) {
        std::ostringstream name;
        name << "qel-test-" << std::hex << random();
        path_ = base / name.str();
        std::error_code error;
        // A name that is already taken makes create_directory return false without an error, so
        // another random name is tried; a real error, or 101 taken names, throws.
        if (std::filesystem::create_directory(path_, error))
            break;
        if (error || attempt == 100)
            throw std::system_error(error, "create_directory " + path_.string());
    }
    // The owner keeps all rights, so the destructor can still remove whatever a test left inside.
    std::filesystem::permissions(
        path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                   std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                   std::filesystem::perms::others_exec);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Failures are ignored here rather than thrown out of a destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(std::string_view name) const {
    return (path_ / name).string();
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
    std::string path = File(name);
    WriteFile(path, bytes);
    return path;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("cannot open " + path + " for writing");
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checked after close, since a buffered write may fail only when it is flushed.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::ostringstream bytes;
    // Inserting an empty stream buffer would set failbit on bytes, so an empty file skips that
    // step and yields an empty string.
    if (file.peek() != std::ifstream::traits_type::eof())
        bytes << file.rdbuf();
    if (file.bad())
        throw std::runtime_error("cannot read " + path);
    return std::move(bytes).str();
}

} // namespace qel::test
