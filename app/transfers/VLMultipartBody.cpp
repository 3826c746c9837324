#include "app/transfers/VLMultipartBody.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/foundation/StreamDescriptors.h"
#include "platform/foundation/UUID.h"

namespace {

constexpr char kVLMultipartCRLF[] = "\r\n";

long vlMultipartCopyFileRange(int in, int out, std::size_t length) {
    return static_cast<long>(::copy_file_range(in, nullptr, out, nullptr, length, 0));
}

std::atomic<VLMultipartFileCopier>& vlMultipartFileCopier() {
    static std::atomic<VLMultipartFileCopier> copier{&vlMultipartCopyFileRange};
    return copier;
}

// One piece by the kernel: the count copied, short only at the source's end
// or when `usable` turned false (the kernel cannot copy between these files,
// or failed: the buffer copy takes over and meets the failure itself).
std::uint64_t vlMultipartKernelPiece(VLMultipartFileCopier copier, int in, int out, std::uint64_t want, bool& usable) {
    std::uint64_t done = 0;
    while (done < want) {
        const long n = copier(in, out, static_cast<std::size_t>(want - done));
        if (n > 0) {
            done += static_cast<std::uint64_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            usable = false;
            break;
        }
    }
    return done;
}

// Text, then the file's bytes read where they are, then text.
class VLMultipartPiecesStream final : public pf::InputStream {
public:
    VLMultipartPiecesStream(std::string preamble, std::string path, std::uint64_t length, std::string epilogue)
        : preamble_(std::move(preamble)), path_(std::move(path)), length_(length), epilogue_(std::move(epilogue)) {}
    ~VLMultipartPiecesStream() override { closeFile(); }

    void open() override {
        if (status_ != pf::StreamStatus::NotOpen) return;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd_ < 0) return fail(errno);
        if (::fstat(fd_, &info) != 0) return fail(errno);
        if (!S_ISREG(info.st_mode)) return fail(EISDIR);
        status_ = pf::StreamStatus::Open;
    }
    void close() override {
        closeFile();
        if (status_ != pf::StreamStatus::Error) status_ = pf::StreamStatus::Closed;
    }
    long read(std::uint8_t* buffer, std::size_t maxLength) override {
        if (status_ == pf::StreamStatus::NotOpen) open();
        if (status_ == pf::StreamStatus::Error) return -1;
        if (status_ != pf::StreamStatus::Open) return 0;
        std::size_t given = 0;
        given += takeText(preamble_, preambleAt_, buffer, maxLength);
        while (given < maxLength && fileAt_ < length_) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(maxLength - given, length_ - fileAt_));
            const ssize_t n = ::read(fd_, buffer + given, want);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // Fewer bytes than announced (n == 0) ends the upload too: it must not end short.
                fail(n < 0 ? errno : ENODATA);
                return -1;
            }
            given += static_cast<std::size_t>(n);
            fileAt_ += static_cast<std::uint64_t>(n);
            // A partial read: the caller may send what it has.
            if (static_cast<std::size_t>(n) < want) return static_cast<long>(given);
        }
        if (fileAt_ == length_) {
            closeFile();
            given += takeText(epilogue_, epilogueAt_, buffer + given, maxLength - given);
            if (epilogueAt_ == epilogue_.size() && given == 0) status_ = pf::StreamStatus::AtEnd;
        }
        return static_cast<long>(given);
    }
    bool hasBytesAvailable() const override {
        return status_ == pf::StreamStatus::Open || status_ == pf::StreamStatus::NotOpen;
    }
    pf::StreamStatus streamStatus() const override { return status_; }
    pf::ErrorPtr streamError() const override { return error_; }

private:
    static std::size_t takeText(const std::string& text, std::size_t& at, std::uint8_t* buffer, std::size_t room) {
        const std::size_t n = std::min(room, text.size() - at);
        if (n > 0) std::memcpy(buffer, text.data() + at, n);
        at += n;
        return n;
    }
    void fail(int errnum) {
        closeFile();
        status_ = pf::StreamStatus::Error;
        error_ = pf::Error::posix(errnum, path_);
    }
    void closeFile() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    const std::string preamble_;
    const std::string path_;
    const std::uint64_t length_;
    const std::string epilogue_;
    std::size_t preambleAt_ = 0;
    std::uint64_t fileAt_ = 0;
    std::size_t epilogueAt_ = 0;
    int fd_ = -1;
    pf::StreamStatus status_ = pf::StreamStatus::NotOpen;
    pf::ErrorPtr error_;
};

bool vlMultipartHasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string VLMultipartStringBoundary() {
    return std::string(kVLMultipartBoundaryPrefix) + pf::UUID().UUIDString();
}

std::string VLMultipartContentType(std::string_view boundary) {
    return "multipart/form-data; charset=utf-8; boundary=" + std::string(boundary);
}

std::string VLMultipartHeaderFileName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        switch (c) {
            case '"':
                out += "%22";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            case '%':
                out += "%25";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool VLMultipartFieldIsWritable(const VLMultipartField& field) {
    return !vlMultipartHasLineBreak(field.key) && field.key.find('"') == std::string::npos &&
           !vlMultipartHasLineBreak(field.value);
}

std::optional<std::string> VLMultipartPreamble(const std::vector<VLMultipartField>& fields, std::string_view boundary,
                                               std::string_view fileName, bool fileNameEscaped) {
    std::string text = "--" + std::string(boundary) + kVLMultipartCRLF;
    for (const VLMultipartField& field : fields) {
        if (!VLMultipartFieldIsWritable(field)) return std::nullopt;
        text += "Content-Disposition: form-data; name=\"" + field.key + "\"" + kVLMultipartCRLF + kVLMultipartCRLF;
        text += field.value;
        text += std::string(kVLMultipartCRLF) + "--" + std::string(boundary) + kVLMultipartCRLF;
    }
    text += "Content-Disposition: form-data; name=\"file\"; filename=\"" +
            (fileNameEscaped ? std::string(fileName) : VLMultipartHeaderFileName(fileName)) + "\"" + kVLMultipartCRLF;
    text += std::string("Content-Type: application/octet-stream") + kVLMultipartCRLF + kVLMultipartCRLF;
    return text;
}

std::string VLMultipartEpilogue(std::string_view boundary) {
    return std::string(kVLMultipartCRLF) + "--" + std::string(boundary) + "--" + kVLMultipartCRLF;
}

bool VLMultipartAppend(pf::OutputStream& stream, std::string_view bytes, pf::ErrorPtr* error) {
    if (bytes.empty()) return true;
    const long written = stream.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (written == static_cast<long>(bytes.size())) return true;
    if (error) *error = stream.streamError();
    return false;
}

VLMultipartCopyOutcome VLMultipartCopyStream(pf::OutputStream& out, pf::InputStream& in, std::uint64_t length,
                                             const std::function<bool()>& cancelled,
                                             const std::function<void(std::uint64_t, std::uint64_t)>& progress,
                                             pf::ErrorPtr* error) {
    std::vector<std::uint8_t> buffer;
    std::uint64_t total = 0;
    const int inFile = pf::fileDescriptorOf(in);
    const int outFile = pf::fileDescriptorOf(out);
    const VLMultipartFileCopier copier = vlMultipartFileCopier().load();
    bool kernel = inFile >= 0 && outFile >= 0;
    while (total < length) {
        if (kernel) {
            const std::uint64_t want = std::min<std::uint64_t>(kVLMultipartCopyChunk, length - total);
            const std::uint64_t copied = vlMultipartKernelPiece(copier, inFile, outFile, want, kernel);
            if (copied == 0 && !kernel) continue;  // this piece and the rest through the buffer
            if (cancelled && cancelled()) return VLMultipartCopyOutcome::cancelled;
            if (copied == 0) return VLMultipartCopyOutcome::readFailed;  // shorter than its size
            total += copied;
            if (progress) progress(total, length);
            continue;
        }
        if (buffer.empty()) buffer.resize(kVLMultipartCopyChunk);
        const long read = in.read(buffer.data(), buffer.size());
        if (cancelled && cancelled()) return VLMultipartCopyOutcome::cancelled;
        if (read < 0) {
            if (error) *error = in.streamError();
            return VLMultipartCopyOutcome::readFailed;
        }
        if (read == 0) return VLMultipartCopyOutcome::readFailed;  // shorter than its size
        // A file that grew since its size was taken: the body keeps the size it announces.
        const std::uint64_t take = std::min<std::uint64_t>(static_cast<std::uint64_t>(read), length - total);
        if (!VLMultipartAppend(out, std::string_view(reinterpret_cast<const char*>(buffer.data()), take), error))
            return VLMultipartCopyOutcome::writeFailed;
        total += take;
        if (progress) progress(total, length);
    }
    return VLMultipartCopyOutcome::copied;
}

pf::InputStreamPtr VLMultipartBodyStream(std::string preamble, std::string path, std::uint64_t length,
                                         std::string epilogue) {
    return std::make_shared<VLMultipartPiecesStream>(std::move(preamble), std::move(path), length, std::move(epilogue));
}

void VLMultipartSetFileCopier(VLMultipartFileCopier copier) {
    vlMultipartFileCopier().store(copier ? copier : &vlMultipartCopyFileRange);
}
