/*
 * Reads whole files into memory and writes them either in place or atomically. The URL functions
 * accept file URLs only and pass their path to the file functions. An atomic write fills a
 * temporary file beside the target, flushes it and renames it over the target, so readers see the
 * old contents or the new, not a mixture. Failures carry an errno value to FileError::fail.
 */
#include "platform/foundation/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/FileError.h"
#include "platform/foundation/PosixFile.h"
#include "platform/foundation/URL.h"

namespace pf {

namespace {

using Op = FileError::Operation;

bool writeInPlace(const Data& data, const std::string& path, unsigned options, ErrorPtr* error) {
    // O_TRUNC empties an existing file at once, so a write that fails later has already lost the
    // old contents.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    if (options & kDataWritingWithoutOverwriting) flags |= O_EXCL;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return FileError::fail(error, Op::Write, errno, path);
    int e = PosixFile::writeAll(fd, data.data(), data.size());
    // close can report a late write error, but an earlier error is the one kept.
    if (::close(fd) != 0 && !e) e = errno;
    if (e) return FileError::fail(error, Op::Write, e, path);
    return true;
}

// `permissions`: the mode the file gets; none keeps an existing file's mode.
bool writeAtomically(const Data& data, const std::string& path, unsigned options, ErrorPtr* error,
                     std::optional<mode_t> permissions = std::nullopt) {
    struct stat existing;
    bool exists = ::stat(path.c_str(), &existing) == 0;
    // Fails early, before anything is written. A file may still appear after this check, so the
    // rename step below also uses a no-replace call.
    if (exists && (options & kDataWritingWithoutOverwriting)) return FileError::fail(error, Op::Write, EEXIST, path);
    if (exists && S_ISDIR(existing.st_mode)) return FileError::fail(error, Op::Write, EISDIR, path);

    std::string temporary;
    int fd = -1;
    // Only a name that is already taken is worth another try; other errors end the loop with errno
    // intact for the report.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = PosixFile::temporarySibling(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions ? *permissions : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return FileError::fail(error, Op::Write, errno, path);

    int e = PosixFile::writeAll(fd, data.data(), data.size());
    // The umask trims the mode given to open, for example 0666 to 0644 under 022, so the exact
    // mode is set again here.
    if (!e && permissions && ::fchmod(fd, *permissions) != 0) e = errno;
    // The temporary file is a new one, so without this a target with mode 0600 would lose that
    // mode when replaced.
    if (!e && !permissions && exists && ::fchmod(fd, existing.st_mode & 07777) != 0) e = errno;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (!e && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && !e) e = errno;
    if (!e) {
        if (options & kDataWritingWithoutOverwriting)
            e = PosixFile::renameNoReplace(temporary, path);
        else if (::rename(temporary.c_str(), path.c_str()) != 0)
            e = errno;
    }
    if (e) {
        ::unlink(temporary.c_str());
        return FileError::fail(error, Op::Write, e, path);
    }
    // The rename is an entry in the directory, so the directory is synced after it.
    PosixFile::syncDirectory(PosixFile::parentDirectory(path));
    return true;
}

}  // namespace

std::optional<Data> dataWithContentsOfFile(const std::string& path, ErrorPtr* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        FileError::fail(error, Op::Read, errno, path);
        return std::nullopt;
    }
    struct stat st;
    // Opening a directory for reading succeeds, so it has to be ruled out here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        FileError::fail(error, Op::Read, EISDIR, path);
        return std::nullopt;
    }
    Data out;
    int e = PosixFile::readAll(fd, out);
    ::close(fd);
    if (e) {
        FileError::fail(error, Op::Read, e, path);
        return std::nullopt;
    }
    // An empty file gives empty data, which callers can tell from the nullopt of a failure.
    return out;
}

std::optional<Data> dataWithContentsOfURL(const URL& url, ErrorPtr* error) {
    if (!url.isFileURL()) {
        if (error)
            *error = Error::create(kCocoaErrorDomain, kFileReadUnknownError, {{kURLErrorKey, url.absoluteString()}});
        return std::nullopt;
    }
    return dataWithContentsOfFile(url.path(), error);
}

bool writeToFile(const Data& data, const std::string& path, bool atomically) {
    return writeToFile(data, path, atomically ? kDataWritingAtomic : 0u, nullptr);
}

bool writeToFile(const Data& data, const std::string& path, unsigned options, ErrorPtr* error) {
    if (path.empty()) return FileError::fail(error, Op::Write, ENOENT, path);
    return (options & kDataWritingAtomic) ? writeAtomically(data, path, options, error)
                                          : writeInPlace(data, path, options, error);
}

bool writeToURL(const Data& data, const URL& url, unsigned options, ErrorPtr* error) {
    if (!url.isFileURL()) {
        if (error)
            *error = Error::create(kCocoaErrorDomain, kFileWriteUnknownError, {{kURLErrorKey, url.absoluteString()}});
        return false;
    }
    return writeToFile(data, url.path(), options, error);
}

bool writeToFileWithPermissions(const Data& data, const std::string& path, unsigned permissions, ErrorPtr* error) {
    if (path.empty()) return FileError::fail(error, Op::Write, ENOENT, path);
    // Goes straight to the atomic path, so 0600 results in 0600 whatever the umask or the old
    // file's mode.
    return writeAtomically(data, path, kDataWritingAtomic, error, static_cast<mode_t>(permissions & 07777));
}

}  // namespace pf
