#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf {

enum class DigestAlgorithm { MD5, SHA1, SHA256, SHA512 };

/// Message digests (OpenSSL), in one call or fed piece by piece.
class Digest {
public:
    explicit Digest(DigestAlgorithm algorithm);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void update(const void* bytes, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    void update(const Data& bytes) { update(bytes.data(), bytes.size()); }
    /// The digest; the object then starts over.
    Data finish();

    static std::size_t length(DigestAlgorithm algorithm);
    static Data compute(DigestAlgorithm algorithm, std::string_view bytes);
    static Data compute(DigestAlgorithm algorithm, const Data& bytes);
    /// Lower-case hexadecimal unless asked for upper case.
    static std::string hex(DigestAlgorithm algorithm, std::string_view bytes, bool uppercase = false);
    static std::string hex(DigestAlgorithm algorithm, const Data& bytes, bool uppercase = false);
    /// The digest of a file's bytes, read in pieces.
    static std::optional<Data> ofFile(DigestAlgorithm algorithm, const std::string& path, ErrorPtr* error = nullptr);

    static Data md5(std::string_view bytes) { return compute(DigestAlgorithm::MD5, bytes); }
    static Data sha1(std::string_view bytes) { return compute(DigestAlgorithm::SHA1, bytes); }
    static Data sha256(std::string_view bytes) { return compute(DigestAlgorithm::SHA256, bytes); }
    static Data sha512(std::string_view bytes) { return compute(DigestAlgorithm::SHA512, bytes); }

private:
    DigestAlgorithm algorithm_;
    void* context_;
};

}  // namespace pf
