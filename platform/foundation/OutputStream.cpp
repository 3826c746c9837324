/*
 * Implements byte sinks over a POSIX file descriptor and over a growing memory buffer, both built
 * by the factory functions at the end. A stream moves from NotOpen to Open to Closed, and accepts
 * writes only while Open. A file stream can also enter Error, which keeps the cause and outlasts
 * close.
 */
#include "platform/foundation/OutputStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/StreamDescriptors.h"

namespace pf {

namespace {

class FileOutputStream final : public OutputStream {
public:
    FileOutputStream(std::string path, bool append) : path_(std::move(path)), append_(append) {}
    ~FileOutputStream() override { close(); }

    void open() override {
        // Only a fresh stream opens, so a second call cannot leak the descriptor or truncate what
        // was written.
        if (status_ != StreamStatus::NotOpen) return;
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append_ ? O_APPEND : O_TRUNC);
        fd_ = ::open(path_.c_str(), flags, 0644);
        if (fd_ < 0) {
            fail(errno);
            return;
        }
        status_ = StreamStatus::Open;
    }
    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        // An error stays visible after closing. Resetting fd_ above makes repeated calls,
        // including the destructor's, harmless.
        if (status_ != StreamStatus::Error) status_ = StreamStatus::Closed;
    }
    long write(const std::uint8_t* buffer, std::size_t length) override {
        if (status_ != StreamStatus::Open) return -1;
        std::size_t done = 0;
        while (done < length) {
            // The system may accept fewer bytes than asked: if it takes 4 of 10, the next pass
            // offers the remaining 6. An interrupted call is retried. After a real error, earlier
            // bytes may already be in the file although the result is -1.
            ssize_t n = ::write(fd_, buffer + done, length - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                fail(errno);
                return -1;
            }
            done += static_cast<std::size_t>(n);
        }
        return static_cast<long>(length);
    }
    StreamStatus streamStatus() const override { return status_; }
    ErrorPtr streamError() const override { return error_; }
    int descriptor() const { return status_ == StreamStatus::Open ? fd_ : -1; }

private:
    void fail(int errnum) {
        error_ = Error::posix(errnum, path_);
        status_ = StreamStatus::Error;
    }

    std::string path_;
    bool append_;
    int fd_ = -1;
    StreamStatus status_ = StreamStatus::NotOpen;
    ErrorPtr error_;
};

class MemoryOutputStream final : public OutputStream {
public:
    void open() override {
        if (status_ == StreamStatus::NotOpen) status_ = StreamStatus::Open;
    }
    // The collected bytes remain readable through data after closing.
    void close() override { status_ = StreamStatus::Closed; }
    long write(const std::uint8_t* buffer, std::size_t length) override {
        if (status_ != StreamStatus::Open) return -1;
        data_.insert(data_.end(), buffer, buffer + length);
        return static_cast<long>(length);
    }
    StreamStatus streamStatus() const override { return status_; }
    ErrorPtr streamError() const override { return nullptr; }
    Data data() const override { return data_; }

private:
    Data data_;
    StreamStatus status_ = StreamStatus::NotOpen;
};

}  // namespace

std::shared_ptr<OutputStream> OutputStream::outputStreamToFileAtPath(const std::string& path, bool append) {
    return std::make_shared<FileOutputStream>(path, append);
}

std::shared_ptr<OutputStream> OutputStream::outputStreamToMemory() {
    return std::make_shared<MemoryOutputStream>();
}

// Gives -1 for a memory stream and for a file stream that is not open. The stream keeps ownership
// of the descriptor, so callers must not close it.
int fileDescriptorOf(const OutputStream& stream) {
    const auto* file = dynamic_cast<const FileOutputStream*>(&stream);
    return file ? file->descriptor() : -1;
}

}  // namespace pf
