/*
 * Turns a body file and the files inserted into it into an ordered list of stretches, then reads
 * that list as one continuous input stream. The list is shared and const, so several streams can
 * read it, each with its own position. A stream holds one descriptor at a time and opens a file
 * only when reading reaches it. File sizes are therefore checked up front by a separate pass,
 * again at opening, and once more when a file ends too early.
 */
#include "app/http/detail/RQEBodyPieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "app/http/RQEConstants.h"
#include "platform/foundation/Format.h"

namespace rqe::detail {

namespace {

pf::ErrorPtr unreadableError(const std::string& path, int errnum) {
    pf::Dictionary info{
        {pf::kLocalizedDescriptionKey, pf::format("Failed to read the file at path '%@' for the request body", path)},
        {pf::kUnderlyingErrorKey, pf::Error::posix(errnum, path)}};
    return pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeFileManagement, std::move(info));
}

// `needed` counts from the start of the file, as it is compared with a whole file's size: a piece
// of 60 bytes at offset 40 needs 100.
pf::ErrorPtr shorterError(const std::string& path, std::uint64_t size, std::uint64_t needed) {
    return pf::Error::withDescription(
        RQEHTTPRequestErrorDomain, RQEErrorCodeFileManagement,
        pf::format("The file at path '%@' has %llu bytes, fewer than the %llu it had when it was added to the request "
                   "body",
                   path, static_cast<unsigned long long>(size), static_cast<unsigned long long>(needed)));
}

class BodyPiecesStream final : public pf::InputStream {
public:
    explicit BodyPiecesStream(std::shared_ptr<const BodyPieces> pieces) : pieces_(std::move(pieces)) {}
    ~BodyPiecesStream() override { closeFile(); }

    // A cancel closes the stream on the request's thread while the transport's
    // thread may be reading it: the file is not closed under a read, whose
    // descriptor could otherwise be another file's by then.
    void open() override {
        std::lock_guard lock(mutex_);
        // Only a stream that was never opened can open, so a closed or failed one cannot be
        // restarted; reading again takes a new stream.
        if (status_ == pf::StreamStatus::NotOpen) status_ = pf::StreamStatus::Open;
    }
    void close() override {
        std::lock_guard lock(mutex_);
        closeFile();
        // A failure outlasts the close, so the status still matches the error that streamError
        // returns.
        if (status_ != pf::StreamStatus::Error) status_ = pf::StreamStatus::Closed;
    }
    // Fills the buffer across pieces. With pieces of 10 and 5 bytes and a buffer of 8, the reads
    // return 8, then 7 (2 + 5, reaching the end), then 0. A failure returns -1 even if earlier
    // pieces already put bytes into the buffer during this call.
    long read(std::uint8_t* buffer, std::size_t maxLength) override {
        std::lock_guard lock(mutex_);
        if (status_ == pf::StreamStatus::AtEnd) return 0;
        if (status_ != pf::StreamStatus::Open) return -1;
        std::size_t filled = 0;
        while (filled < maxLength) {
            if (index_ == pieces_->size()) {
                status_ = pf::StreamStatus::AtEnd;
                break;
            }
            const BodyPiece& piece = (*pieces_)[index_];
            // Tested before opening, so a piece of length 0 is passed over without touching its
            // file.
            if (done_ == piece.length) {
                closeFile();
                ++index_;
                done_ = 0;
                continue;
            }
            if (fd_ < 0 && !openPiece(piece)) return -1;
            // Capped at what is left of the piece, so bytes the file has gained beyond its stretch
            // stay out of the body.
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(maxLength - filled, piece.length - done_));
            ssize_t n;
            // The offset is given explicitly, so a retry after an interrupting signal reads from
            // the same place.
            do n = ::pread(fd_, buffer + filled, want, static_cast<off_t>(piece.offset + done_));
            while (n < 0 && errno == EINTR);
            // The error is built from errno before fail closes the file, as the close could
            // overwrite it.
            if (n < 0) return fail(unreadableError(piece.path, errno));
            // The file ended before its stretch did: it has been cut since.
            if (n == 0) {
                struct stat st {};
                // If the size cannot be asked for, the place where reading stopped stands in for
                // it.
                const auto size =
                    ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : piece.offset + done_;
                return fail(shorterError(piece.path, size, piece.offset + piece.length));
            }
            filled += static_cast<std::size_t>(n);
            done_ += static_cast<std::uint64_t>(n);
        }
        return static_cast<long>(filled);
    }
    bool hasBytesAvailable() const override {
        std::lock_guard lock(mutex_);
        // Stays true after the last byte if that read exactly filled the buffer; the next read
        // then returns 0 and sets AtEnd.
        return status_ == pf::StreamStatus::Open;
    }
    pf::StreamStatus streamStatus() const override {
        std::lock_guard lock(mutex_);
        return status_;
    }
    pf::ErrorPtr streamError() const override {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    bool openPiece(const BodyPiece& piece) {
        // Stored in the member at once, so that fail closes the descriptor when a later check here
        // rejects the file.
        fd_ = ::open(piece.path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        pf::ErrorPtr error;
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
            error = unreadableError(piece.path, errno);
        } else if (static_cast<std::uint64_t>(st.st_size) < piece.offset + piece.length) {
            error = shorterError(piece.path, static_cast<std::uint64_t>(st.st_size), piece.offset + piece.length);
        }
        if (error) {
            (void)fail(std::move(error));
            return false;
        }
        (void)::posix_fadvise(fd_, static_cast<off_t>(piece.offset), static_cast<off_t>(piece.length),
                              POSIX_FADV_SEQUENTIAL);
        return true;
    }
    long fail(pf::ErrorPtr error) {
        closeFile();
        error_ = std::move(error);
        status_ = pf::StreamStatus::Error;
        return -1;
    }
    // Callers hold the mutex, except the destructor. Resetting to -1 makes a second call harmless.
    void closeFile() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    mutable std::mutex mutex_;
    std::shared_ptr<const BodyPieces> pieces_;
    // Equal to the number of pieces once all are read.
    std::size_t index_ = 0;
    std::uint64_t done_ = 0;  // of the current piece
    int fd_ = -1;
    pf::StreamStatus status_ = pf::StreamStatus::NotOpen;
    pf::ErrorPtr error_;
};

}  // namespace

// `at` is how much of the body file is already placed. With 100 bytes and inserts at 40 (30 bytes)
// and 100 (5 bytes), the pieces are body 0 to 40, the first file, body 40 to 100, the second file:
// 135 bytes in all. Inserts are taken in the given order, so they should come sorted by position;
// several at one position follow each other directly.
BodyPieces bodyPiecesOf(const std::string& bodyFile, std::uint64_t bodyFileLength,
                        const std::vector<BodyFileInsert>& inserts) {
    BodyPieces pieces;
    std::uint64_t at = 0;
    for (const auto& insert : inserts) {
        // A position beyond the end of the body file counts as its end.
        const std::uint64_t upTo = std::min(insert.at, bodyFileLength);
        if (upTo > at) {
            pieces.push_back({bodyFile, at, upTo - at});
            at = upTo;
        }
        if (insert.length > 0) pieces.push_back({insert.path, 0, insert.length});
    }
    if (bodyFileLength > at) pieces.push_back({bodyFile, at, bodyFileLength - at});
    return pieces;
}

std::uint64_t totalLength(const BodyPieces& pieces) {
    std::uint64_t total = 0;
    for (const auto& piece : pieces) total += piece.length;
    return total;
}

pf::InputStreamPtr inputStreamWithBodyPieces(std::shared_ptr<const BodyPieces> pieces) {
    return std::make_shared<BodyPiecesStream>(std::move(pieces));
}

// Opens nothing, so a file that passes here can still fail when the stream opens it.
pf::ErrorPtr checkBodyPieces(const BodyPieces& pieces) {
    for (const auto& piece : pieces) {
        struct stat st {};
        if (::stat(piece.path.c_str(), &st) != 0) return unreadableError(piece.path, errno);
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size < piece.offset + piece.length) return shorterError(piece.path, size, piece.offset + piece.length);
    }
    return nullptr;
}

}  // namespace rqe::detail
