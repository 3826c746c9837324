// The request body: from memory or a file, built once when the request starts.

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "app/http/RQEDataCompressor.h"
#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/UUID.h"

namespace {

// Files are appended in pieces of this size, so memory does not grow with them.
constexpr std::size_t kBodyChunk = 262144;

std::string temporaryPath() {
    return pf::Home::temporaryDirectory() + pf::UUID().UUIDString();
}

// Appends the file at `from` to the file at `to` inside the kernel (no pass
// through user space: a large upload's body file is made at the disk's pace).
// False, with nothing appended, when the kernel cannot do it for these files.
bool copyFileToEnd(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool copied = false;
    off_t at = ::lseek(out, 0, SEEK_END);
    const off_t start = at;
    if (at >= 0) {
        for (;;) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, &at, kBodyChunk * 16, 0);
            if (n > 0) continue;
            copied = n == 0;
            break;
        }
        // A copy that failed part way is taken back, and the caller copies by hand.
        if (!copied) (void)::ftruncate(out, start);
    }
    ::close(in);
    ::close(out);
    return copied;
}

}  // namespace

void RQEHTTPRequest::setPostBody(std::shared_ptr<pf::Data> body) {
    std::lock_guard lock(cancelledLock_);
    postBody_ = std::move(body);
}

void RQEHTTPRequest::setPostBodyFilePath(std::optional<std::string> path) {
    std::lock_guard lock(cancelledLock_);
    postBodyFilePath_ = std::move(path);
}

void RQEHTTPRequest::setupPostBody() {
    if (shouldStreamPostDataFromDisk_) {
        if (!postBodyFilePath_) {
            postBodyFilePath_ = temporaryPath();
            didCreateTemporaryPostDataFile_ = true;
        }
        if (!postBodyWriteStream_) {
            postBodyWriteStream_ = pf::OutputStream::outputStreamToFileAtPath(*postBodyFilePath_, false);
            postBodyWriteStream_->open();
        }
    } else if (!postBody_) {
        postBody_ = std::make_shared<pf::Data>();
    }
}

void RQEHTTPRequest::appendPostData(const pf::Data& data) {
    std::lock_guard lock(cancelledLock_);
    setupPostBody();
    if (data.empty()) return;
    if (shouldStreamPostDataFromDisk_) {
        (void)postBodyWriteStream_->write(data.data(), data.size());
    } else {
        postBody_->insert(postBody_->end(), data.begin(), data.end());
    }
}

void RQEHTTPRequest::appendPostDataFromFile(const std::string& path) {
    std::lock_guard lock(cancelledLock_);
    setupPostBody();
    if (shouldStreamPostDataFromDisk_ && postBodyFilePath_ && copyFileToEnd(path, *postBodyFilePath_)) {
        // The stream's own offset is behind the copy: it goes on at the end.
        postBodyWriteStream_->close();
        postBodyWriteStream_ = pf::OutputStream::outputStreamToFileAtPath(*postBodyFilePath_, true);
        postBodyWriteStream_->open();
        return;
    }
    auto input = pf::InputStream::inputStreamWithFileAtPath(path);
    input->open();
    std::vector<std::uint8_t> buffer(kBodyChunk);
    while (input->hasBytesAvailable()) {
        long n = input->read(buffer.data(), buffer.size());
        if (n <= 0) break;
        if (shouldStreamPostDataFromDisk_) {
            (void)postBodyWriteStream_->write(buffer.data(), static_cast<std::size_t>(n));
        } else {
            postBody_->insert(postBody_->end(), buffer.begin(), buffer.begin() + n);
        }
    }
    input->close();
}

void RQEHTTPRequest::buildPostBody() {
    std::lock_guard lock(cancelledLock_);
    if (haveBuiltPostBody_) return;
    auto files = pf::FileManager::defaultManager();
    if (postBodyFilePath_) {
        if (postBodyWriteStream_) postBodyWriteStream_->close();
        postBodyWriteStream_.reset();
        std::string measured = *postBodyFilePath_;
        if (shouldCompressRequestBody_) {
            if (!compressedPostBodyFilePath_) {
                compressedPostBodyFilePath_ = temporaryPath();
                pf::ErrorPtr error;
                if (!RQEDataCompressor::compressDataFromFile(*postBodyFilePath_, *compressedPostBodyFilePath_,
                                                             &error)) {
                    failWithError(error);
                    return;
                }
            }
            measured = *compressedPostBodyFilePath_;
        }
        pf::ErrorPtr error;
        auto attributes = files->attributesOfItemAtPath(measured, &error);
        if (!attributes) {
            pf::Dictionary info{
                {pf::kLocalizedDescriptionKey, pf::format("Failed to get attributes for file at path '%@'", measured)}};
            if (error) info.set(pf::kUnderlyingErrorKey, error);
            failWithError(pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeFileManagement, std::move(info)));
            return;
        }
        postLength_ = static_cast<unsigned long long>((*attributes)[pf::kFileSize].integerValue());
    } else {
        if (shouldCompressRequestBody_ && postBody_ && !postBody_->empty()) {
            pf::ErrorPtr error;
            auto compressed = RQEDataCompressor::compressData(*postBody_, &error);
            if (!compressed) {
                failWithError(error);
                return;
            }
            compressedPostBody_ = std::make_shared<const pf::Data>(std::move(*compressed));
            postLength_ = compressedPostBody_->size();
        } else {
            postLength_ = postBody_ ? postBody_->size() : 0;
        }
    }
    if (postLength_ > 0) {
        if (requestMethod_ == "GET" || requestMethod_ == "DELETE" || requestMethod_ == "HEAD") requestMethod_ = "POST";
        // A request with a body never reuses a connection.
        shouldAttemptPersistentConnection_ = false;
        addRequestHeader("Content-Length", pf::format("%llu", postLength_));
    }
    haveBuiltPostBody_ = true;
}
