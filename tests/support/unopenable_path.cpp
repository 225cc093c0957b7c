/*
 * Builds, for each kind of Unopenable, a path under a given folder that is not a readable regular
 * file holding an outline: a missing name, a folder, a file without read permission, FIFOs, the
 * zero and null devices, a listening Unix socket, a path through a file, or an empty path. held_
 * keeps a FIFO's writing end or the socket open while the object lives.
 */
#include "unopenable_path.h"

#include "temp_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace qel::test {

namespace {

// What a FIFO holds for a reader and a locked file for its owner: an outline, had it been read.
constexpr std::string_view kSettingsText = "1:Setup\r\n2:Scale\r\n";

[[noreturn]] void Fail(const std::string& what) {
    // Reports errno as the failed call left it, so this must be called right after that call.
    throw std::system_error(errno, std::generic_category(), what);
}

void MakeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0644) != 0)
        Fail("mkfifo " + path);
}

UniqueFd ListeningSocketAt(const std::string& path) {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        Fail("socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the path and its terminating NUL: with Linux's 108 bytes, a path of
    // at most 107 characters fits.
    if (path.size() >= sizeof address.sun_path)
        throw std::system_error(std::make_error_code(std::errc::filename_too_long), path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // sockaddr_un is made to be passed as a sockaddr.
    const void* generic = &address;
    if (::bind(socket.Get(), static_cast<const sockaddr*>(generic), sizeof address) != 0)
        Fail("bind " + path);
    if (::listen(socket.Get(), 1) != 0)
        Fail("listen " + path);
    return socket;
}

} // namespace

std::string_view UnopenableName(Unopenable kind) {
    switch (kind) {
    case Unopenable::Missing:
        return "Missing";
    case Unopenable::Folder:
        return "Folder";
    case Unopenable::NoReadPermission:
        return "NoReadPermission";
    case Unopenable::FifoWithoutWriter:
        return "FifoWithoutWriter";
    case Unopenable::FifoWithWriterAndData:
        return "FifoWithWriterAndData";
    case Unopenable::ZeroDevice:
        return "ZeroDevice";
    case Unopenable::NullDevice:
        return "NullDevice";
    case Unopenable::UnixSocket:
        return "UnixSocket";
    case Unopenable::PathThroughAFile:
        return "PathThroughAFile";
    case Unopenable::EmptyPath:
        return "EmptyPath";
    }
    // Reached only for a value outside the listed enumerators, such as a cast integer.
    return "Unknown";
}

UnopenablePath::UnopenablePath(Unopenable kind, const std::filesystem::path& folder) {
    switch (kind) {
    case Unopenable::Missing:
        path_ = (folder / "missing.QEL").string();
        break;
    case Unopenable::Folder:
        path_ = (folder / "folder.QEL").string();
        std::filesystem::create_directory(path_);
        break;
    case Unopenable::NoReadPermission:
        path_ = (folder / "locked.QEL").string();
        WriteFile(path_, kSettingsText);
        // The file keeps its outline but has only write permission, so it exists yet cannot be
        // read by an unprivileged owner.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_write);
        break;
    case Unopenable::FifoWithoutWriter:
        path_ = (folder / "pipe.QEL").string();
        MakeFifo(path_);
        break;
    case Unopenable::FifoWithWriterAndData:
        // Both FIFO kinds use the same name, so one folder can hold only one of them; a second one
        // makes mkfifo fail.
        path_ = (folder / "pipe.QEL").string();
        MakeFifo(path_);
        // Read and write: opens without waiting for the other end, and stays attached as a writer.
        held_.Reset(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
        if (!held_.Valid())
            Fail("open " + path_);
        // The 18 bytes stay in the FIFO's buffer, so a reader finds data already waiting.
        if (::write(held_.Get(), kSettingsText.data(), kSettingsText.size()) !=
            static_cast<ssize_t>(kSettingsText.size()))
            Fail("write " + path_);
        break;
    case Unopenable::ZeroDevice:
        path_ = "/dev/zero";
        break;
    case Unopenable::NullDevice:
        path_ = "/dev/null";
        break;
    case Unopenable::UnixSocket:
        path_ = (folder / "socket.QEL").string();
        held_ = ListeningSocketAt(path_);
        break;
    case Unopenable::PathThroughAFile:
        path_ = (folder / "plain.QEL").string();
        WriteFile(path_, "1:Setup\n");
        // The name now continues past a regular file, so one component of the path is not a
        // folder.
        path_ += "/inside.QEL";
        break;
    // path_ stays an empty string, and the folder is unused.
    case Unopenable::EmptyPath:
        break;
    }
}

} // namespace qel::test
