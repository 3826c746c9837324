// The request body: from memory or a file, built once when the request starts.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "app/http/RQEDataCompressor.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/detail/RQEBodyPieces.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PosixFile.h"
#include "platform/foundation/UUID.h"

namespace {

// Files are appended in pieces of this size, so memory does not grow with them.
constexpr std::size_t kBodyChunk = 262144;

// Body files carry their process's identifier, so that a later process can
// tell those of one that ended without removing them (killed in mid-upload).
constexpr char kBodyFilePrefix[] = "RQEBody-";

std::string temporaryPath() {
    return pf::Home::temporaryDirectory() + kBodyFilePrefix + std::to_string(pf::PosixFile::processIdentifier()) + "-" +
           pf::UUID().UUIDString();
}

// The size of a regular file, which can be read in place when the body is
// sent; none for anything else (a pipe or a device gives its bytes once).
std::optional<std::uint64_t> regularFileSize(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace

void RQEHTTPRequest::setPostBody(std::shared_ptr<pf::Data> body) {
    std::lock_guard lock(cancelledLock_);
    postBody_ = std::move(body);
}

void RQEHTTPRequest::setPostBodyFilePath(std::optional<std::string> path) {
    std::lock_guard lock(cancelledLock_);
    postBodyFilePath_ = std::move(path);
    // Files appended so far went with the body file they were appended to.
    postBodyFileInserts_.clear();
    postBodyPieces_.reset();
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
            // The body file starts again, and with it the files read in between.
            postBodyFileInserts_.clear();
            postBodyPieces_.reset();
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
    if (shouldStreamPostDataFromDisk_ && postBodyFilePath_) {
        // A regular file is not copied: the body reads it in place when it is
        // sent, at this point of the body file and for the size it has now.
        struct stat body {};
        auto size = regularFileSize(path);
        if (size && ::stat(postBodyFilePath_->c_str(), &body) == 0) {
            std::error_code ec;
            auto absolute = std::filesystem::absolute(path, ec);
            if (*size > 0) {
                postBodyFileInserts_.push_back(
                    {static_cast<std::uint64_t>(body.st_size), ec ? path : absolute.string(), *size});
            }
            return;
        }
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
    auto sizeOf = [&](const std::string& path) -> std::optional<unsigned long long> {
        pf::ErrorPtr error;
        auto attributes = files->attributesOfItemAtPath(path, &error);
        if (!attributes) {
            pf::Dictionary info{
                {pf::kLocalizedDescriptionKey, pf::format("Failed to get attributes for file at path '%@'", path)}};
            if (error) info.set(pf::kUnderlyingErrorKey, error);
            failWithError(pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeFileManagement, std::move(info)));
            return std::nullopt;
        }
        return static_cast<unsigned long long>((*attributes)[pf::kFileSize].integerValue());
    };
    if (postBodyFilePath_) {
        if (postBodyWriteStream_) postBodyWriteStream_->close();
        postBodyWriteStream_.reset();
        std::shared_ptr<const rqe::detail::BodyPieces> pieces;
        if (!postBodyFileInserts_.empty()) {
            auto bodyFileSize = sizeOf(*postBodyFilePath_);
            if (!bodyFileSize) return;
            pieces = std::make_shared<const rqe::detail::BodyPieces>(
                rqe::detail::bodyPiecesOf(*postBodyFilePath_, *bodyFileSize, postBodyFileInserts_));
        }
        if (shouldCompressRequestBody_) {
            if (!compressedPostBodyFilePath_) {
                compressedPostBodyFilePath_ = temporaryPath();
                pf::ErrorPtr error;
                // The pieces are compressed in their order, as the whole body.
                bool compressed = pieces ? RQEDataCompressor::compressDataFromStream(
                                               rqe::detail::inputStreamWithBodyPieces(pieces), *postBodyFilePath_,
                                               *compressedPostBodyFilePath_, &error)
                                         : RQEDataCompressor::compressDataFromFile(
                                               *postBodyFilePath_, *compressedPostBodyFilePath_, &error);
                if (!compressed) {
                    failWithError(error);
                    return;
                }
            }
            auto size = sizeOf(*compressedPostBodyFilePath_);
            if (!size) return;
            postLength_ = *size;
        } else if (pieces) {
            postBodyPieces_ = pieces;
            postLength_ = rqe::detail::totalLength(*pieces);
        } else {
            auto size = sizeOf(*postBodyFilePath_);
            if (!size) return;
            postLength_ = *size;
        }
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

void RQEHTTPRequest::removeAbandonedPostBodyFiles() {
    const std::string folder = pf::Home::temporaryDirectory();
    const auto files = pf::FileManager::defaultManager();
    const auto names = files->contentsOfDirectoryAtPath(folder);
    if (!names) return;
    const std::string prefix = kBodyFilePrefix;
    for (const std::string& name : *names) {
        if (name.rfind(prefix, 0) != 0) continue;
        const std::size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos || dash == prefix.size()) continue;
        const std::string pid = name.substr(prefix.size(), dash - prefix.size());
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) continue;
        if (pf::PosixFile::processIsRunning(std::stol(pid))) continue;
        (void)files->removeItemAtPath(folder + name, nullptr);
    }
}
