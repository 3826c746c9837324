// Upload bodies: the multipart form a device's upload endpoint takes, built
// on disk from the source file a piece at a time, so a file of any size
// costs the same memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLECreateUploadFileOperationInfo.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileCoordinator.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/UUID.h"

namespace {

constexpr char kUploadBoundaryFormat[] = "0xKhTmLbOuNdArY-%@";
constexpr char kUploadFileContentType[] = "application/octet-stream";

pf::URLPtr uploadDescriptionURL(const pf::Dictionary& description, const char* key) {
    return description[key].objectAs<pf::URL>();
}

// The name goes inside a quoted header parameter: a quote or a line break
// in it would end the parameter or the header and let the name add fields.
std::string quotedUploadFileName(const std::string& name) {
    std::string escaped;
    for (char c : name) {
        if (c == '"') {
            escaped += "%22";
        } else if (c == '\r') {
            escaped += "%0D";
        } else if (c == '\n') {
            escaped += "%0A";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::atomic<VLEFileOperationUtils::UploadBodyCopy> firstUploadBodyCopy{VLEFileOperationUtils::UploadBodyCopy::pipe};

// Bytes the pipe holds before they go to the body: writes this large let the
// page cache take the body in large pieces. A build (and the body's removal)
// then costs a sixth less than with writes of one chunk, and some 40% less
// than by the file-to-file copy, which writes 64 KiB at a time.
constexpr std::size_t kUploadPipeSize = 4 * VLEFileOperationUtils::kUploadFileChunkSize;

/// The body being built, written through its descriptor. The source's bytes
/// go in without passing through the process where the kernel allows:
/// through a pipe, which gathers several chunks for each write, else by the
/// file-to-file copy, else read and written one chunk at a time.
class UploadBodyFile {
public:
    using Copy = VLEFileOperationUtils::UploadBodyCopy;

    explicit UploadBodyFile(const std::string& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)),
          failed_(fd_ < 0),
          copy_(firstUploadBodyCopy.load()) {}
    UploadBodyFile(const UploadBodyFile&) = delete;
    UploadBodyFile& operator=(const UploadBodyFile&) = delete;
    ~UploadBodyFile() {
        close();
        closePipe();
    }

    bool good() const { return !failed_; }
    /// What the file holds, or will once the pipe is emptied.
    std::int64_t written() const { return written_ + static_cast<std::int64_t>(piped_); }
    void write(const char* bytes, std::size_t length) {
        flush();
        writeNow(bytes, length);
    }
    /// Takes the room of a body of `length` bytes at once, past what the file
    /// holds so far: the file system then reserves no blocks page by page. A
    /// refusal changes nothing; the writes themselves tell whether it fits.
    void reserve(std::int64_t length) {
        if (!failed_ && length > 0) (void)::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, length);
    }
    /// Takes up to `length` bytes of `in` from its position on; the count, 0
    /// at its end, -1 when a side failed (`readFailed` tells which). Bytes
    /// taken may wait in the pipe until `flush` (or the next write).
    long take(int in, std::size_t length, bool& readFailed) {
        if (failed_) return -1;
        if (copy_ == Copy::pipe) {
            const long n = takeIntoPipe(in, length, readFailed);
            if (copy_ == Copy::pipe || n != 0) return n;
        }
        while (copy_ == Copy::fileCopy) {
            const ssize_t n = ::copy_file_range(in, nullptr, fd_, nullptr, length, 0);
            if (n >= 0) {
                written_ += n;
                return static_cast<long>(n);
            }
            if (errno == EINTR) continue;
            if (!refusedByKernel(errno)) {
                // Either side's fault: the body is not built either way.
                readFailed = true;
                return -1;
            }
            copy_ = Copy::buffer;
        }
        buffer_.resize(length);
        ssize_t n;
        do n = ::read(in, buffer_.data(), length);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            readFailed = true;
            return -1;
        }
        writeNow(buffer_.data(), static_cast<std::size_t>(n));
        return failed_ ? -1 : static_cast<long>(n);
    }
    /// Writes what the pipe holds.
    void flush() {
        while (piped_ > 0 && !failed_) {
            const ssize_t out = ::splice(pipe_[0], nullptr, fd_, nullptr, piped_, SPLICE_F_MOVE);
            if (out < 0 && errno == EINTR) continue;
            if (out < 0 && refusedByKernel(errno)) {
                // The body's side takes no pipe: what the pipe holds is written as read.
                drainPipeByWriting();
                leavePipe();
                return;
            }
            if (out <= 0) {
                failed_ = true;
                return;
            }
            piped_ -= static_cast<std::size_t>(out);
            written_ += out;
        }
    }
    /// Whether every byte reached the file.
    bool close() {
        flush();
        if (fd_ >= 0 && ::close(fd_) != 0) failed_ = true;
        fd_ = -1;
        return !failed_;
    }

private:
    static bool refusedByKernel(int error) {
        return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
    }

    void writeNow(const char* bytes, std::size_t length) {
        for (std::size_t done = 0; !failed_ && done < length;) {
            const ssize_t n = ::write(fd_, bytes + done, length - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failed_ = true;
            } else {
                done += static_cast<std::size_t>(n);
                written_ += n;
            }
        }
    }
    /// The pipe's way; 0 with `copy_` moved on when the pipe cannot take
    /// these files (nothing of the source read then).
    long takeIntoPipe(int in, std::size_t length, bool& readFailed) {
        if (pipe_[0] < 0 && !openPipe(length)) return 0;
        if (piped_ + length > pipeSize_) flush();
        if (failed_) return -1;
        for (;;) {
            const ssize_t n = ::splice(in, nullptr, pipe_[1], nullptr, std::min(length, pipeSize_ - piped_),
                                       SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
            if (n >= 0) {
                piped_ += static_cast<std::size_t>(n);
                return static_cast<long>(n);
            }
            if (errno == EINTR) continue;
            // Full before its size in bytes (pieces of pages): emptied, then filled again.
            if (errno == EAGAIN && piped_ > 0) {
                flush();
                if (failed_) return -1;
                continue;
            }
            if (refusedByKernel(errno) || errno == EAGAIN) {
                flush();
                leavePipe();
                return failed_ ? -1 : 0;
            }
            readFailed = true;
            return -1;
        }
    }
    bool openPipe(std::size_t chunk) {
        if (::pipe2(pipe_, O_CLOEXEC) != 0) {
            pipe_[0] = pipe_[1] = -1;
            copy_ = Copy::fileCopy;
            return false;
        }
        // The user's pipe room may be spent: one chunk will do. Less would
        // cut the chunks the progress counts.
        int size = ::fcntl(pipe_[1], F_SETPIPE_SZ, static_cast<int>(kUploadPipeSize));
        if (size < 0) size = ::fcntl(pipe_[1], F_SETPIPE_SZ, static_cast<int>(chunk));
        if (size < 0 || static_cast<std::size_t>(size) < chunk) {
            leavePipe();
            return false;
        }
        pipeSize_ = static_cast<std::size_t>(size);
        return true;
    }
    void drainPipeByWriting() {
        buffer_.resize(piped_);
        std::size_t got = 0;
        while (got < piped_) {
            const ssize_t n = ::read(pipe_[0], buffer_.data() + got, piped_ - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed_ = true;
                return;
            }
            got += static_cast<std::size_t>(n);
        }
        piped_ = 0;
        writeNow(buffer_.data(), got);
    }
    void leavePipe() {
        closePipe();
        piped_ = 0;
        copy_ = Copy::fileCopy;
    }
    void closePipe() {
        for (int& end : pipe_) {
            if (end >= 0) ::close(end);
            end = -1;
        }
    }

    int fd_;
    bool failed_;
    Copy copy_;
    int pipe_[2] = {-1, -1};
    std::size_t pipeSize_ = 0;
    std::size_t piped_ = 0;  // source bytes in the pipe, not yet in the file
    std::int64_t written_ = 0;
    std::vector<char> buffer_;
};

// A failed body is never sent: it goes, unless the place is not a plain file
// of ours (a device node the caller named).
void removeFailedUploadBody(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        pf::FileManager::defaultManager()->removeItemAtPath(path);
}

}  // namespace

void VLEFileOperationUtils::setFirstUploadBodyCopyForTesting(UploadBodyCopy first) {
    firstUploadBodyCopy.store(first);
}

void VLEFileOperationUtils::createUploadFileWithInfo(const pf::Dictionary& description, const CancelHandler& cancel,
                                                     const ProgressHandler& progress,
                                                     const BuildCompletion& completion) {
    const pf::URLPtr tempFolder = uploadDescriptionURL(description, kVLETempFolderDictionaryKey);
    const pf::URLPtr source = uploadDescriptionURL(description, kVLESourceFileUrlDictionaryKey);
    const pf::URLPtr uploadFile = uploadDescriptionURL(description, kVLEUploadFolderDictionaryKey);
    const pf::Array* fields = description[kVLEHeadersDictionaryKey].array();
    if (!tempFolder || !source || source->path().empty() || !uploadFile || uploadFile->path().empty() || !fields) {
        if (completion) completion(false, nullptr, std::nullopt, 0);
        return;
    }
    const auto manager = pf::FileManager::defaultManager();
    manager->createDirectoryAtPath(tempFolder->path(), true);
    const auto stop = [&cancel] { return cancel && cancel(); };
    if (stop()) return;

    const std::string boundary = pf::format(kUploadBoundaryFormat, pf::UUID().UUIDString());
    UploadBodyFile output(uploadFile->path());
    const int input = ::open(source->path().c_str(), O_RDONLY | O_CLOEXEC);
    const auto closeInput = [input] {
        if (input >= 0) ::close(input);
    };
    const auto writeText = [&](const std::string& text) { output.write(text.data(), text.size()); };

    writeText(pf::format("--%@\r\n", boundary));
    for (const pf::Value& field : *fields) {
        if (stop()) {
            closeInput();
            return;
        }
        writeText(
            pf::format("Content-Disposition: form-data; name=\"%@\"\r\n\r\n", field[kVLEHeaderKey].stringValue()));
        writeText(field[kVLEHeaderValue].stringValue());
        writeText(pf::format("\r\n--%@\r\n", boundary));
    }
    writeText(pf::format("Content-Disposition: form-data; name=\"%@\"; filename=\"%@\"\r\n",
                         std::string(kVLEUploadFileField), quotedUploadFileName(uploadFile->lastPathComponent())));
    writeText(pf::format("Content-Type: %@\r\n\r\n", std::string(kUploadFileContentType)));

    const std::optional<pf::Dictionary> attributes = manager->attributesOfItemAtPath(source->path());
    const pf::Value* sizeValue = attributes ? attributes->find(pf::kFileSize) : nullptr;
    const std::int64_t size = sizeValue ? static_cast<std::int64_t>(sizeValue->integerValue()) : 0;
    const std::string closing = pf::format("\r\n--%@--\r\n", boundary);
    output.reserve(output.written() + size + static_cast<std::int64_t>(closing.size()));
    std::int64_t copied = 0;
    bool readFailed = input < 0;
    while (copied < size && output.good() && !readFailed) {
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(kUploadFileChunkSize), size - copied));
        const long read = output.take(input, wanted, readFailed);
        if (stop()) {
            closeInput();
            return;
        }
        if (read < 1) break;
        copied += read;
        if (progress) progress(source, read, copied, size);
    }
    closeInput();
    if (stop()) return;
    writeText(closing);
    const bool written = output.close();

    // Built only when the whole source went in and every byte reached the
    // file: a short body would replace the device's copy with a cut one.
    const bool built = sizeValue && !readFailed && written && copied == size;
    if (!built) {
        removeFailedUploadBody(uploadFile->path());
        if (completion) completion(false, uploadFile, boundary, 0);
        return;
    }
    if (completion) completion(true, uploadFile, boundary, pf::kUTF8StringEncoding);
    addPersistedTempFilePath(uploadFile->path());
}

std::optional<pf::Dictionary> VLEFileOperationUtils::buildDescription(const VLECreateUploadFileOperationInfo& info) {
    if (!info.isValid()) return std::nullopt;
    const pf::URLPtr tempFolder = tempFolderForUUID(*info.deviceID(), *info.zrvUploadFolder());
    const std::string name = info.sourceFileURL()->lastPathComponent();
    if (!tempFolder || name.empty() || name == "/" || name == "." || name == "..") return std::nullopt;
    pf::Dictionary description = info.descriptionDictionary();
    description.set(kVLETempFolderDictionaryKey, pf::Value(tempFolder));
    description.set(kVLEUploadFolderDictionaryKey, pf::Value(tempFolder->URLByAppendingPathComponent(name, false)));
    return description;
}

void VLEFileOperationUtils::synchronousCreateUploadFileWithInfo(
    const std::shared_ptr<VLECreateUploadFileOperationInfo>& info, const ProgressHandler& progress,
    const BuildCompletion& completion) {
    const std::optional<pf::Dictionary> description = info ? buildDescription(*info) : std::nullopt;
    if (!description) {
        if (completion) completion(false, nullptr, std::nullopt, 0);
        return;
    }
    createUploadFileWithInfo(*description, nullptr, progress, completion);
}

void VLEFileOperationUtils::createUploadFileWithInfo(const std::shared_ptr<VLECreateUploadFileOperationInfo>& info,
                                                     ProgressHandler progress, BuildCompletion completion) {
    const std::optional<pf::Dictionary> description = info ? buildDescription(*info) : std::nullopt;
    if (!description) {
        if (completion) completion(false, nullptr, std::nullopt, 0);
        return;
    }
    auto operation = std::make_shared<pf::BlockOperation>();
    std::weak_ptr<pf::BlockOperation> weakOperation = operation;
    operation->addExecutionBlock([weakOperation, self = shared_from_this(), description = *description,
                                  progress = std::move(progress), completion = std::move(completion)] {
        const auto op = weakOperation.lock();
        if (!op) return;
        const auto onMain = [completion](bool success, const pf::URLPtr& uploadFile,
                                         const std::optional<std::string>& boundary, pf::StringEncoding encoding) {
            if (!completion) return;
            pf::DispatchQueue::main().async([completion, success, uploadFile, boundary, encoding] {
                completion(success, uploadFile, boundary, encoding);
            });
        };
        const pf::URLPtr uploadFile = description[kVLEUploadFolderDictionaryKey].objectAs<pf::URL>();
        pf::ErrorPtr error;
        const bool coordinated = self->coordinateWriting(
            *uploadFile, pf::kFileCoordinatorWritingForReplacing,
            [&] {
                self->createUploadFileWithInfo(
                    description, [&op] { return op->isCancelled(); }, progress, onMain);
            },
            &error);
        if (!coordinated) onMain(false, nullptr, std::nullopt, 0);
    });
    queue_->addOperation(operation);
}
