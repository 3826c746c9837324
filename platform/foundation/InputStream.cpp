/*
 * Provides two byte streams behind one interface, one over shared memory and one over a file
 * descriptor. A stream must be opened before it is read, and its status decides what each call may
 * do. Once closed it cannot be opened again, since open() acts only on a stream in the NotOpen
 * state.
 */
#include "platform/foundation/InputStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/foundation/StreamDescriptors.h"

namespace pf {

namespace {

class DataInputStream final : public InputStream {
public:
    // Shares ownership of the bytes, so they outlive the caller's pointer. A null pointer reads as
    // empty data.
    explicit DataInputStream(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

    void open() override {
        if (status_ == StreamStatus::NotOpen) status_ = StreamStatus::Open;
    }
    void close() override { status_ = StreamStatus::Closed; }
    long read(std::uint8_t* buffer, std::size_t maxLength) override {
        // AtEnd is let through so that reading past the end answers 0 and not -1.
        if (status_ != StreamStatus::Open && status_ != StreamStatus::AtEnd) return -1;
        std::size_t left = data_ ? data_->size() - offset_ : 0;
        std::size_t n = std::min(left, maxLength);
        if (n > 0) std::memcpy(buffer, data_->data() + offset_, n);
        offset_ += n;
        // The end is noticed together with the last byte: ten bytes read four at a time give 4, 4
        // and 2, and the third read already sets AtEnd.
        if (!data_ || offset_ == data_->size()) status_ = StreamStatus::AtEnd;
        return static_cast<long>(n);
    }
    bool hasBytesAvailable() const override {
        return status_ == StreamStatus::Open && data_ && offset_ < data_->size();
    }
    StreamStatus streamStatus() const override { return status_; }
    ErrorPtr streamError() const override { return nullptr; }

private:
    std::shared_ptr<const Data> data_;
    std::size_t offset_ = 0;
    StreamStatus status_ = StreamStatus::NotOpen;
};

class FileInputStream final : public InputStream {
public:
    explicit FileInputStream(std::string path) : path_(std::move(path)) {}
    ~FileInputStream() override { close(); }

    void open() override {
        if (status_ != StreamStatus::NotOpen) return;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            fail(errno);
            return;
        }
        status_ = StreamStatus::Open;
    }
    void close() override {
        // Runs again from the destructor, so the descriptor is reset to -1 to keep it from being
        // closed twice. A failed stream keeps its Error status.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (status_ != StreamStatus::Error) status_ = StreamStatus::Closed;
    }
    long read(std::uint8_t* buffer, std::size_t maxLength) override {
        if (status_ == StreamStatus::AtEnd) return 0;
        if (status_ != StreamStatus::Open) return -1;
        ssize_t n;
        // A signal may interrupt the call before any byte arrives; that is no failure, so the read
        // is repeated.
        do n = ::read(fd_, buffer, maxLength);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            fail(errno);
            return -1;
        }
        if (n == 0) status_ = StreamStatus::AtEnd;
        return static_cast<long>(n);
    }
    // The end of a file shows only when a read returns 0, so an open file answers true until then.
    bool hasBytesAvailable() const override { return status_ == StreamStatus::Open; }
    StreamStatus streamStatus() const override { return status_; }
    ErrorPtr streamError() const override { return error_; }
    int descriptor() const { return status_ == StreamStatus::Open ? fd_ : -1; }

private:
    void fail(int errnum) {
        error_ = Error::posix(errnum, path_);
        status_ = StreamStatus::Error;
    }

    std::string path_;
    int fd_ = -1;
    StreamStatus status_ = StreamStatus::NotOpen;
    ErrorPtr error_;
};

}  // namespace

std::shared_ptr<InputStream> InputStream::inputStreamWithData(std::shared_ptr<const Data> data) {
    return std::make_shared<DataInputStream>(std::move(data));
}

std::shared_ptr<InputStream> InputStream::inputStreamWithData(Data data) {
    return inputStreamWithData(std::make_shared<const Data>(std::move(data)));
}

std::shared_ptr<InputStream> InputStream::inputStreamWithFileAtPath(const std::string& path) {
    return std::make_shared<FileInputStream>(path);
}

// Gives -1 for memory streams and for files that are not open, have failed or have reached their
// end. The stream still owns the descriptor, so the caller must not close it.
int fileDescriptorOf(const InputStream& stream) {
    const auto* file = dynamic_cast<const FileInputStream*>(&stream);
    return file ? file->descriptor() : -1;
}

}  // namespace pf
