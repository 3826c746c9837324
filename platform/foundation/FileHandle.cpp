/*
 * Wraps one POSIX descriptor together with the path it was opened under, and turns failed system
 * calls into FileError values that carry that path. The static factories differ just in their
 * flags and meet in `open`. The other instance methods that can report an error ask `closed`
 * first, so after closeFile they fail with EBADF instead of using a number the system may have
 * given to another file. Sequential reads and writes share the kernel's file offset with the seek
 * methods, so their order matters.
 */
#include "platform/foundation/FileHandle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/FileError.h"
#include "platform/foundation/PosixFile.h"

namespace pf {

using Op = FileError::Operation;

std::shared_ptr<FileHandle> FileHandle::open(const std::string& path, int flags, bool forReading, ErrorPtr* error) {
    // O_CLOEXEC is set in the same call, so a child process started by another thread at this
    // moment cannot inherit the descriptor. The mode counts just when O_CREAT makes the file, and
    // the umask still reduces it.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        // forReading does not affect the open itself; it picks the operation named in the error,
        // so a failed open for updating is reported as a write.
        FileError::fail(error, forReading ? Op::Read : Op::Write, errno, path);
        return nullptr;
    }
    return std::make_shared<FileHandle>(fd, path);
}

std::shared_ptr<FileHandle> FileHandle::fileHandleForReadingAtPath(const std::string& path, ErrorPtr* error) {
    return open(path, O_RDONLY, true, error);
}

std::shared_ptr<FileHandle> FileHandle::fileHandleForWritingAtPath(const std::string& path, ErrorPtr* error) {
    return open(path, O_WRONLY, false, error);
}

std::shared_ptr<FileHandle> FileHandle::fileHandleForUpdatingAtPath(const std::string& path, ErrorPtr* error) {
    return open(path, O_RDWR, false, error);
}

std::shared_ptr<FileHandle> FileHandle::fileHandleForAppendingAtPath(const std::string& path, ErrorPtr* error) {
    return open(path, O_RDWR | O_APPEND | O_CREAT, false, error);
}

FileHandle::~FileHandle() {
    // The handle owns its descriptor, also one passed straight to the constructor. After closeFile
    // fd_ is -1 and nothing is closed twice.
    if (fd_ >= 0) ::close(fd_);
}

bool FileHandle::closed(ErrorPtr* error) const {
    if (fd_ >= 0) return false;
    FileError::fail(error, Op::Read, EBADF, path_);
    return true;
}

std::optional<Data> FileHandle::readDataOfLength(std::size_t length, ErrorPtr* error) {
    if (closed(error)) return std::nullopt;
    Data out(length);
    std::size_t done = 0;
    // One read may return less than asked, so the loop goes on until the length is reached or read
    // gives 0. With length 10 and 4 bytes left, the calls give 4 and then 0, and `out` shrinks
    // from 10 to 4. At the end of the file the result is empty Data, not nullopt.
    while (done < length) {
        ssize_t n = ::read(fd_, out.data() + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            FileError::fail(error, Op::Read, errno, path_);
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return out;
}

std::optional<Data> FileHandle::readDataToEndOfFile(ErrorPtr* error) {
    if (closed(error)) return std::nullopt;
    Data out;
    if (int e = PosixFile::readAll(fd_, out)) {
        FileError::fail(error, Op::Read, e, path_);
        return std::nullopt;
    }
    return out;
}

bool FileHandle::writeData(const Data& data, ErrorPtr* error) {
    if (closed(error)) return false;
    if (int e = PosixFile::writeAll(fd_, data.data(), data.size())) return FileError::fail(error, Op::Write, e, path_);
    return true;
}

std::optional<std::uint64_t> FileHandle::offsetInFile(ErrorPtr* error) const {
    if (closed(error)) return std::nullopt;
    // Moving by 0 from the current position reports the offset without changing it. A pipe has no
    // offset and fails here with ESPIPE.
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) {
        FileError::fail(error, Op::Read, errno, path_);
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(at);
}

bool FileHandle::seekToFileOffset(std::uint64_t offset, ErrorPtr* error) {
    if (closed(error)) return false;
    // An offset too large for off_t turns negative and lseek refuses it with EINVAL. A position
    // past the end is allowed and does not grow the file by itself.
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return FileError::fail(error, Op::Read, errno, path_);
    return true;
}

std::optional<std::uint64_t> FileHandle::seekToEndOfFile(ErrorPtr* error) {
    if (closed(error)) return std::nullopt;
    off_t at = ::lseek(fd_, 0, SEEK_END);
    if (at < 0) {
        FileError::fail(error, Op::Read, errno, path_);
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(at);
}

bool FileHandle::truncateFileAtOffset(std::uint64_t offset, ErrorPtr* error) {
    if (closed(error)) return false;
    if (::ftruncate(fd_, static_cast<off_t>(offset)) != 0) return FileError::fail(error, Op::Write, errno, path_);
    // ftruncate leaves the file offset alone. After cutting a file from 100 bytes to 40 with the
    // offset at 100, the next plain write would otherwise land at 100 and leave zeros from 40 to
    // 99.
    return seekToFileOffset(offset, error);
}

bool FileHandle::writeBytesAtOffset(const std::uint8_t* bytes, std::size_t size, std::uint64_t offset,
                                    ErrorPtr* error) {
    if (closed(error)) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // A count of 0 sets no errno, so it is reported as EIO; going round again could loop
        // forever.
        if (n <= 0) return FileError::fail(error, Op::Write, n < 0 ? errno : EIO, path_);
        done += static_cast<std::size_t>(n);
    }
    // Linux has no per-descriptor no-cache flag: the written pages are let go instead.
    if (noCache_ && size > 0)
        ::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(size), POSIX_FADV_DONTNEED);
    return true;
}

long FileHandle::readBytesAtOffset(std::uint8_t* bytes, std::size_t size, std::uint64_t offset) const {
    // There is no error pointer to fill, so the closed state is tested directly. Below, just an
    // interrupted call is repeated: a short count goes back to the caller, who has to ask again
    // for the rest.
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t n = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -1 : static_cast<long>(n);
    }
}

bool FileHandle::synchronizeFile(ErrorPtr* error) {
    if (closed(error)) return false;
    if (::fsync(fd_) != 0) return FileError::fail(error, Op::Write, errno, path_);
    return true;
}

bool FileHandle::closeFile(ErrorPtr* error) {
    if (closed(error)) return false;
    int r = ::close(fd_);
    // Cleared before the result is looked at: Linux frees the number even when close reports an
    // error, and a second close could hit a file opened since by another thread.
    fd_ = -1;
    if (r != 0) return FileError::fail(error, Op::Write, errno, path_);
    return true;
}

}  // namespace pf
