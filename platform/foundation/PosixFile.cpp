/*
 * Wraps POSIX calls so that renames, reads and writes report failure as an errno value, and builds
 * the sibling, parent and child paths that go with them. renameNoReplace moves on to its next
 * method only when the error means that the current one is not supported; a real failure such as
 * EEXIST returns at once. The path helpers work on text and do not look at the disk.
 */
#include "platform/foundation/PosixFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace pf {

namespace {

bool renameUnsupported(int e) {
    return e == EINVAL || e == ENOSYS || e == ENOTSUP || e == EOPNOTSUPP;
}
bool linkUnsupported(int e) {
    return e == EPERM || e == ENOTSUP || e == EOPNOTSUPP || e == EMLINK || e == ENOSYS;
}

// Claims the destination with an exclusive create, which fails with EEXIST if the name is taken,
// then renames over the claim. A folder needs a folder as its claim, because rename() lets a
// directory replace only an empty directory.
int renameOverReservation(const std::string& from, const std::string& to, bool directory) {
    if (directory) {
        if (::mkdir(to.c_str(), 0700) != 0) return errno;
    } else {
        int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return errno;
        ::close(fd);
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        // Saved first, since removing the reservation can change errno.
        int e = errno;
        if (directory)
            ::rmdir(to.c_str());
        else
            ::unlink(to.c_str());
        return e;
    }
    return 0;
}

}  // namespace

int PosixFile::renameNoReplace(const std::string& from, const std::string& to, const Limits& limits) {
    if (limits.crossDevice) return EXDEV;
    // Starting from EINVAL, which renameUnsupported accepts, sends the simulated limit down the
    // same path as a real refusal.
    int e = limits.noRenameat2 ? EINVAL : 0;
    if (!e) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
        e = errno;
    }
    if (!renameUnsupported(e)) return e;

    // lstat looks at a symbolic link itself, so a link to a folder counts as a non-folder here and
    // may take the hard-link way.
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return errno;
    bool directory = S_ISDIR(st.st_mode);
    if (!directory) {
        // link() fails when the destination exists, so nothing is replaced.
        e = limits.noHardLinks ? EPERM : 0;
        if (!e) {
            if (::link(from.c_str(), to.c_str()) == 0) {
                if (::unlink(from.c_str()) == 0) return 0;
                // The old name could not be removed, so the new one is taken away again; otherwise
                // the item would stay under both names.
                e = errno;
                ::unlink(to.c_str());
                return e;
            }
            e = errno;
        }
        if (!linkUnsupported(e)) return e;
    }
    return renameOverReservation(from, to, directory);
}

int PosixFile::writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        // write() may take only part of the bytes; the loop goes on from there, and an interrupted
        // call is repeated.
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int PosixFile::readAll(int fd, Data& out) {
    struct stat st;
    // The size only serves to reserve memory; reading goes on until read() returns 0. The bytes
    // are added after what out already holds.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(out.size() + static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        out.insert(out.end(), buffer, buffer + n);
    }
}

// Best effort: a folder that cannot be opened or flushed is not reported.
void PosixFile::syncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// "/a/b/" gives "/a", "/a" gives "/" and "a" gives ".".
std::string PosixFile::parentDirectory(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

// "/tmp/lock/" with ".x" gives "/tmp/.lock.x"; a bare "lock" gives ".lock.x" with no folder.
std::string PosixFile::hiddenSibling(const std::string& path, const std::string& suffix, std::size_t maxNameLength) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    auto slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name.size() > maxNameLength) name.resize(maxNameLength);
    return dir + "." + name + suffix;
}

std::string PosixFile::childPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string PosixFile::temporarySibling(const std::string& path) {
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        static unsigned counter = 0;
        auto v = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
        for (auto& b : random) b = static_cast<unsigned char>(v >>= 3);
    }
    char suffix[16];
    // Twelve digits and the terminator fit in 16 bytes. The whole name has at most 1 + 200 + 5 +
    // 12 = 218 bytes.
    std::snprintf(suffix, sizeof suffix, "%02x%02x%02x%02x%02x%02x", random[0], random[1], random[2], random[3],
                  random[4], random[5]);
    // Long names are cut so the temporary name stays within NAME_MAX.
    return hiddenSibling(path, std::string(".tmp-") + suffix, 200);
}

long PosixFile::processIdentifier() {
    return static_cast<long>(::getpid());
}

bool PosixFile::processIsRunning(long pid) {
    // kill() takes 0 and negative numbers as process groups, so they are turned away first.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing; the call only checks that the target exists.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace pf
