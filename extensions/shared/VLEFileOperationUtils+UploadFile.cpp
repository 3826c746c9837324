// Upload bodies: the multipart form a device's upload endpoint takes, built
// on disk from the source file a piece at a time, so a file of any size
// costs the same memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

/// The body being built, written through its descriptor: the source's
/// bytes go in by an in-kernel copy where the file systems allow it, which
/// spares them a pass through the process.
class UploadBodyFile {
public:
    explicit UploadBodyFile(const std::string& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)), failed_(fd_ < 0) {}
    UploadBodyFile(const UploadBodyFile&) = delete;
    UploadBodyFile& operator=(const UploadBodyFile&) = delete;
    ~UploadBodyFile() { close(); }

    bool good() const { return !failed_; }
    void write(const char* bytes, std::size_t length) {
        for (std::size_t done = 0; !failed_ && done < length;) {
            const ssize_t n = ::write(fd_, bytes + done, length - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed_ = true;
            else done += static_cast<std::size_t>(n);
        }
    }
    /// Up to `length` bytes of `in` from its position on; the count, 0 at
    /// its end, -1 when a side failed (`readFailed` tells which).
    long append(int in, std::size_t length, bool& readFailed) {
        while (inKernel_) {
            const ssize_t n = ::copy_file_range(in, nullptr, fd_, nullptr, length, 0);
            if (n >= 0) return static_cast<long>(n);
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
                // Either side's fault: the body is not built either way.
                readFailed = true;
                return -1;
            }
            inKernel_ = false;
        }
        buffer_.resize(length);
        ssize_t n;
        do n = ::read(in, buffer_.data(), length);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            readFailed = true;
            return -1;
        }
        write(buffer_.data(), static_cast<std::size_t>(n));
        return failed_ ? -1 : static_cast<long>(n);
    }
    /// Whether every byte reached the file.
    bool close() {
        if (fd_ >= 0 && ::close(fd_) != 0) failed_ = true;
        fd_ = -1;
        return !failed_;
    }

private:
    int fd_;
    bool failed_;
    bool inKernel_ = true;
    std::vector<char> buffer_;
};

// A failed body is never sent: it goes, unless the place is not a plain file
// of ours (a device node the caller named).
void removeFailedUploadBody(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) pf::FileManager::defaultManager()->removeItemAtPath(path);
}

}  // namespace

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
        writeText(pf::format("Content-Disposition: form-data; name=\"%@\"\r\n\r\n", field[kVLEHeaderKey].stringValue()));
        writeText(field[kVLEHeaderValue].stringValue());
        writeText(pf::format("\r\n--%@\r\n", boundary));
    }
    writeText(pf::format("Content-Disposition: form-data; name=\"%@\"; filename=\"%@\"\r\n",
                         std::string(kVLEUploadFileField), quotedUploadFileName(uploadFile->lastPathComponent())));
    writeText(pf::format("Content-Type: %@\r\n\r\n", std::string(kUploadFileContentType)));

    const std::optional<pf::Dictionary> attributes = manager->attributesOfItemAtPath(source->path());
    const pf::Value* sizeValue = attributes ? attributes->find(pf::kFileSize) : nullptr;
    const std::int64_t size = sizeValue ? static_cast<std::int64_t>(sizeValue->integerValue()) : 0;
    std::int64_t copied = 0;
    bool readFailed = input < 0;
    while (copied < size && output.good() && !readFailed) {
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(kUploadFileChunkSize), size - copied));
        const long read = output.append(input, wanted, readFailed);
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
    writeText(pf::format("\r\n--%@--\r\n", boundary));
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
            pf::DispatchQueue::main().async(
                [completion, success, uploadFile, boundary, encoding] { completion(success, uploadFile, boundary, encoding); });
        };
        const pf::URLPtr uploadFile = description[kVLEUploadFolderDictionaryKey].objectAs<pf::URL>();
        pf::ErrorPtr error;
        const bool coordinated = self->coordinateWriting(
            *uploadFile, pf::kFileCoordinatorWritingForReplacing,
            [&] { self->createUploadFileWithInfo(description, [&op] { return op->isCancelled(); }, progress, onMain); },
            &error);
        if (!coordinated) onMain(false, nullptr, std::nullopt, 0);
    });
    queue_->addOperation(operation);
}
