/*
 * Computes message digests through OpenSSL's EVP interface. The constructor sets up a context,
 * update feeds it, and finish takes the result and starts the context again with the same
 * algorithm. The one-call helpers and ofFile each use a Digest of their own. There is no lock, so
 * one object must not be used by two threads at a time.
 */
#include "platform/foundation/Digest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/foundation/FileError.h"
#include "platform/foundation/Hex.h"
#include "platform/foundation/detail/EvpDigest.h"

namespace pf {

namespace {

// The header keeps the context as void*, which leaves the OpenSSL types out of it; this gives the
// type back.
EVP_MD_CTX* ctx(void* p) {
    return static_cast<EVP_MD_CTX*>(p);
}

}  // namespace

Digest::Digest(DigestAlgorithm algorithm) : algorithm_(algorithm), context_(EVP_MD_CTX_new()) {
    // Without a context or the algorithm nothing sound can be returned.
    if (!context_ || EVP_DigestInit_ex(ctx(context_), detail::evpDigest(algorithm), nullptr) != 1) std::abort();
}

Digest::~Digest() {
    EVP_MD_CTX_free(ctx(context_));
}

void Digest::update(const void* bytes, std::size_t size) {
    // An empty view may carry a null pointer; it is not passed on.
    if (size) EVP_DigestUpdate(ctx(context_), bytes, size);
}

Data Digest::finish() {
    // Room for the longest digest; the resize below cuts it to the real length, 32 bytes for
    // SHA256.
    Data out(EVP_MAX_MD_SIZE);
    unsigned size = 0;
    EVP_DigestFinal_ex(ctx(context_), out.data(), &size);
    out.resize(size);
    EVP_DigestInit_ex(ctx(context_), detail::evpDigest(algorithm_), nullptr);
    return out;
}

std::size_t Digest::length(DigestAlgorithm algorithm) {
    return static_cast<std::size_t>(EVP_MD_get_size(detail::evpDigest(algorithm)));
}

Data Digest::compute(DigestAlgorithm algorithm, std::string_view bytes) {
    Digest d(algorithm);
    d.update(bytes);
    return d.finish();
}

Data Digest::compute(DigestAlgorithm algorithm, const Data& bytes) {
    Digest d(algorithm);
    d.update(bytes);
    return d.finish();
}

std::string Digest::hex(DigestAlgorithm algorithm, std::string_view bytes, bool uppercase) {
    return Hex::encode(compute(algorithm, bytes), uppercase);
}

std::string Digest::hex(DigestAlgorithm algorithm, const Data& bytes, bool uppercase) {
    return Hex::encode(compute(algorithm, bytes), uppercase);
}

std::optional<Data> Digest::ofFile(DigestAlgorithm algorithm, const std::string& path, ErrorPtr* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        FileError::fail(error, FileError::Operation::Read, errno, path);
        return std::nullopt;
    }
    Digest d(algorithm);
    unsigned char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any byte came, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept because close may change errno before the error is reported.
            int e = errno;
            ::close(fd);
            FileError::fail(error, FileError::Operation::Read, e, path);
            return std::nullopt;
        }
        if (n == 0) break;
        d.update(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return d.finish();
}

}  // namespace pf
