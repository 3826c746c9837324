#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

/// An open file. The factories give null (and the error) when the file
/// cannot be opened; the file is closed with the handle at the latest.
class FileHandle : public Object {
public:
    static std::shared_ptr<FileHandle> fileHandleForReadingAtPath(const std::string& path, ErrorPtr* error = nullptr);
    /// An existing file, written from its start, not truncated.
    static std::shared_ptr<FileHandle> fileHandleForWritingAtPath(const std::string& path, ErrorPtr* error = nullptr);
    static std::shared_ptr<FileHandle> fileHandleForUpdatingAtPath(const std::string& path, ErrorPtr* error = nullptr);
    /// Every write goes to the end, also when another process appends to the
    /// same file; the file is made when missing.
    static std::shared_ptr<FileHandle> fileHandleForAppendingAtPath(const std::string& path, ErrorPtr* error = nullptr);

    explicit FileHandle(int fileDescriptor, std::string path = {}) : fd_(fileDescriptor), path_(std::move(path)) {}
    ~FileHandle() override;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int fileDescriptor() const { return fd_; }

    /// Up to `length` bytes (fewer at the end of the file, none past it).
    std::optional<Data> readDataOfLength(std::size_t length, ErrorPtr* error = nullptr);
    std::optional<Data> readDataToEndOfFile(ErrorPtr* error = nullptr);
    bool writeData(const Data& data, ErrorPtr* error = nullptr);

    std::optional<std::uint64_t> offsetInFile(ErrorPtr* error = nullptr) const;
    bool seekToFileOffset(std::uint64_t offset, ErrorPtr* error = nullptr);
    std::optional<std::uint64_t> seekToEndOfFile(ErrorPtr* error = nullptr);
    /// Sets the size and moves the offset there.
    bool truncateFileAtOffset(std::uint64_t offset, ErrorPtr* error = nullptr);
    /// Flushes the file's data to the disk.
    bool synchronizeFile(ErrorPtr* error = nullptr);
    bool closeFile(ErrorPtr* error = nullptr);

    /// Writes all `size` bytes at `offset` without moving the file offset.
    bool writeBytesAtOffset(const std::uint8_t* bytes, std::size_t size, std::uint64_t offset,
                            ErrorPtr* error = nullptr);
    /// Reads up to `size` bytes at `offset` without moving the file offset:
    /// the count read, 0 at the end, -1 on an error.
    long readBytesAtOffset(std::uint8_t* bytes, std::size_t size, std::uint64_t offset) const;
    /// Keeps the file's pages out of the page cache: written bytes are
    /// dropped from it after each write (the platform's no-cache flag).
    void setNoCache(bool noCache) { noCache_ = noCache; }
    bool noCache() const { return noCache_; }

private:
    static std::shared_ptr<FileHandle> open(const std::string& path, int flags, bool forReading, ErrorPtr* error);
    bool closed(ErrorPtr* error) const;

    int fd_;
    std::string path_;
    bool noCache_ = false;
};

}  // namespace pf
