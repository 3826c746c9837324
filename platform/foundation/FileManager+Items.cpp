// Creating, removing, moving and copying items.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/foundation/DataFile.h"
#include "platform/foundation/FileError.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/URL.h"

namespace pf {

namespace {

using Op = FileError::Operation;

// The errno value and the item it belongs to, filled where a tree copy stops and handed up through
// the recursion unchanged.
struct Failure {
    int errnum = 0;
    std::string path;
};

void copyUserAttributes(const std::string& from, const std::string& to) {
    char names[4096];
    ssize_t size = ::llistxattr(from.c_str(), names, sizeof names);
    // The list holds names that each end in a zero byte, so the step is the length plus one: after
    // "user.a" the next name starts at 7. A failed listing gives -1 and the loop does not run.
    for (ssize_t i = 0; i < size;) {
        const char* name = names + i;
        i += static_cast<ssize_t>(std::strlen(name)) + 1;
        // Names outside the user namespace belong to the system or need privileges to set, so they
        // are left out.
        if (std::strncmp(name, "user.", 5) != 0) continue;
        char value[4096];
        ssize_t n = ::lgetxattr(from.c_str(), name, value, sizeof value);
        if (n >= 0) ::lsetxattr(to.c_str(), name, value, static_cast<size_t>(n), 0);
    }
}

int copyFileContents(int in, int out) {
    // copy_file_range shares extents where the file system can; plain reads
    // and writes otherwise.
    while (true) {
        // With null offsets the kernel advances both descriptors' own positions. That lets the
        // read and write loop below take over at the point reached, without repeating or losing
        // bytes. Each call asks for at most 1 GiB and may do less.
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n > 0) continue;
        if (n == 0) return 0;
        if (errno == EINTR) continue;
        // These four codes mean that the call cannot serve this pair of files, so the plain loop
        // is tried. Others, such as ENOSPC, are real failures and end the copy.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        break;
    }
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        // write may accept just part of the buffer; the rest is offered again from `done`.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return errno;
            done += w;
        }
    }
}

// Copies one item and everything below it; the destination must not exist.
// `created` tells whether the destination itself was made.
bool copyTree(const std::string& from, const std::string& to, Failure& failure, bool& created) {
    // Reset before the first test, so the caller can rely on it after each return. It decides
    // about cleaning up: when mkdir or open fails because the destination exists, `created` stays
    // false and the caller must leave that item alone.
    created = false;
    struct stat st;
    // lstat, so that a link is copied as a link and a loop of links is not followed.
    if (::lstat(from.c_str(), &st) != 0) {
        failure = {errno, from};
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        // Made with 0700 first, so that children can be written even when the source folder is
        // read-only, for example 0555. The source's mode is applied after the children.
        if (::mkdir(to.c_str(), 0700) != 0) {
            failure = {errno, to};
            return false;
        }
        created = true;
        DIR* dir = ::opendir(from.c_str());
        if (!dir) {
            failure = {errno, from};
            return false;
        }
        bool ok = true;
        while (auto entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            // Not looked at here: when a child fails, this folder was already made, and the
            // outermost caller removes the whole destination.
            bool childCreated;
            if (!copyTree(PosixFile::childPath(from, name), PosixFile::childPath(to, name), failure, childCreated)) {
                ok = false;
                break;
            }
        }
        ::closedir(dir);
        if (!ok) return false;
        // Done while the folder still has mode 0700, since setting a user attribute needs write
        // permission.
        copyUserAttributes(from, to);
        ::chmod(to.c_str(), st.st_mode & 07777);
        return true;
    }
    if (S_ISLNK(st.st_mode)) {
        std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
        ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0) {
            failure = {errno, from};
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        if (::symlink(target.c_str(), to.c_str()) != 0) {
            failure = {errno, to};
            return false;
        }
        created = true;
        return true;
    }
    // FIFOs, sockets and devices are refused, and one of them inside a folder fails the whole
    // copy.
    if (!S_ISREG(st.st_mode)) {
        failure = {ENOTSUP, from};
        return false;
    }
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        failure = {errno, from};
        return false;
    }
    // O_EXCL refuses an existing name, even a dangling link. Mode 0600 keeps the contents private
    // until the source's mode is set after the data.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        failure = {errno, to};
        ::close(in);
        return false;
    }
    created = true;
    int e = copyFileContents(in, out);
    if (!e) {
        ::fchmod(out, st.st_mode & 07777);
        // The times are set after the last write, because writing would move the modification time
        // again.
        timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    ::close(in);
    // close can report a write error that was held back until now. An earlier error from the copy
    // takes precedence.
    if (::close(out) != 0 && !e) e = errno;
    if (e) {
        failure = {e, to};
        return false;
    }
    copyUserAttributes(from, to);
    return true;
}

// Errors are dropped on purpose of the call: it cleans up while the caller already has a copy
// failure to report.
void removeTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

bool sameContents(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::lstat(a.c_str(), &sa) != 0 || ::lstat(b.c_str(), &sb) != 0) return false;
    if ((sa.st_mode & S_IFMT) != (sb.st_mode & S_IFMT)) return false;
    if (S_ISLNK(sa.st_mode)) {
        std::error_code e1, e2;
        // Compares the stored target text, not what the links lead to. The error codes matter
        // because two failed reads would give two equal empty paths.
        return std::filesystem::read_symlink(a, e1) == std::filesystem::read_symlink(b, e2) && !e1 && !e2;
    }
    if (S_ISDIR(sa.st_mode)) {
        auto fm = FileManager::defaultManager();
        // Both lists come sorted, so comparing them as they stand is enough. Companion files are
        // left out of them, so a backup flag kept that way does not make folders differ.
        auto na = fm->contentsOfDirectoryAtPath(a), nb = fm->contentsOfDirectoryAtPath(b);
        if (!na || !nb || *na != *nb) return false;
        for (const auto& name : *na)
            if (!sameContents(PosixFile::childPath(a, name), PosixFile::childPath(b, name))) return false;
        return true;
    }
    if (!S_ISREG(sa.st_mode) || sa.st_size != sb.st_size) return false;
    // Two names of one file, such as hard links, are equal without reading.
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
    int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC), fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool equal = fa >= 0 && fb >= 0;
    char ba[65536], bb[65536];
    while (equal) {
        ssize_t na = ::read(fa, ba, sizeof ba);
        // The second file is asked for as many bytes as the first gave. At the end of the first,
        // one more byte is requested, which must give 0 as well, or the second file is longer.
        ssize_t nb = na > 0 ? ::read(fb, bb, static_cast<size_t>(na)) : ::read(fb, bb, 1);
        if (na < 0 || nb < 0 || na != nb || std::memcmp(ba, bb, static_cast<size_t>(na)) != 0) equal = false;
        if (na <= 0) break;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return equal;
}

bool requireFileURL(const URL& url, ErrorPtr* error, Op operation) {
    if (url.isFileURL()) return true;
    return FileError::fail(error, operation, EINVAL, url.absoluteString());
}

}  // namespace

bool FileManager::createFileAtPath(const std::string& path, const std::optional<Data>& contents,
                                   const Dictionary& attributes) const {
    // Null contents make an empty file. The attributes follow once the file is in place, so a
    // false from that second step leaves the written file behind.
    if (!writeToFile(contents.value_or(Data{}), path, kDataWritingAtomic, nullptr)) return false;
    return setAttributes(attributes, path, nullptr);
}

bool FileManager::removeItemAtPath(const std::string& path, ErrorPtr* error) const {
    struct stat st;
    // remove_all treats a missing path as success, so absence has to be found here to become an
    // error. lstat lets a dangling link be removed too.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return FileError::fail(error, Op::Remove, path.empty() ? ENOENT : errno, path);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec) return FileError::fail(error, Op::Remove, ec.value(), path);
    ::unlink(backupFlagCompanionPath(path).c_str());
    return true;
}

bool FileManager::moveItemAtPath(const std::string& path, const std::string& toPath, ErrorPtr* error) const {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return FileError::fail(error, Op::Move, path.empty() ? ENOENT : errno, path, toPath);
    if (toPath.empty()) return FileError::fail(error, Op::Move, ENOENT, path, toPath);
    int e = PosixFile::renameNoReplace(path, toPath, limits_);
    if (e == 0) {
        carryBackupFlag(path, toPath, false);
        return true;
    }
    if (e != EXDEV) return FileError::fail(error, Op::Move, e, path, toPath);

    // Another file system: copy, then remove the source. A failed copy leaves
    // the source as it was.
    Failure failure;
    bool created = false;
    if (!copyTree(path, toPath, failure, created)) {
        // Just what this call made is removed; a destination that already existed leaves `created`
        // false.
        if (created) removeTree(toPath);
        return FileError::fail(error, Op::Move, failure.errnum, path, toPath);
    }
    // The source's companion is kept for now and unlinked at the end, after the source itself is
    // gone.
    carryBackupFlag(path, toPath, true);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec) return FileError::fail(error, Op::Move, ec.value(), path, toPath);
    ::unlink(backupFlagCompanionPath(path).c_str());
    return true;
}

bool FileManager::copyItemAtPath(const std::string& path, const std::string& toPath, ErrorPtr* error) const {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return FileError::fail(error, Op::Copy, path.empty() ? ENOENT : errno, path, toPath);
    Failure failure;
    bool created = false;
    if (!copyTree(path, toPath, failure, created)) {
        if (created) removeTree(toPath);
        return FileError::fail(error, Op::Copy, failure.errnum, path, toPath);
    }
    // The companion lies beside the item, so the tree copy does not reach it for the top item.
    // Companions inside a copied folder are ordinary entries there and come along with the rest.
    carryBackupFlag(path, toPath, true);
    return true;
}

bool FileManager::removeItemAtURL(const URL& url, ErrorPtr* error) const {
    return requireFileURL(url, error, Op::Remove) && removeItemAtPath(url.path(), error);
}

bool FileManager::replaceItemAtPath(const std::string& path, const std::string& newItemPath, ErrorPtr* error) const {
    struct stat st;
    if (newItemPath.empty() || ::lstat(newItemPath.c_str(), &st) != 0)
        return FileError::fail(error, Op::Move, newItemPath.empty() ? ENOENT : errno, newItemPath, path);
    if (path.empty()) return FileError::fail(error, Op::Move, ENOENT, newItemPath, path);
    // A plain rename replaces the destination, unlike moveItemAtPath. Between file systems it
    // fails with EXDEV, and there is no fallback to copying, which could not happen in one step.
    if (::rename(newItemPath.c_str(), path.c_str()) != 0)
        return FileError::fail(error, Op::Move, errno, newItemPath, path);
    carryBackupFlag(newItemPath, path, false);
    return true;
}

bool FileManager::moveItemAtURL(const URL& url, const URL& toURL, ErrorPtr* error) const {
    // Both URLs are checked before any path is touched, and the first one that is not a file URL
    // supplies the error.
    return requireFileURL(url, error, Op::Move) && requireFileURL(toURL, error, Op::Move) &&
           moveItemAtPath(url.path(), toURL.path(), error);
}

bool FileManager::copyItemAtURL(const URL& url, const URL& toURL, ErrorPtr* error) const {
    return requireFileURL(url, error, Op::Copy) && requireFileURL(toURL, error, Op::Copy) &&
           copyItemAtPath(url.path(), toURL.path(), error);
}

std::optional<Data> FileManager::contentsAtPath(const std::string& path) const {
    return dataWithContentsOfFile(path, nullptr);
}

bool FileManager::contentsEqualAtPath(const std::string& path1, const std::string& path2) const {
    return sameContents(path1, path2);
}

}  // namespace pf
