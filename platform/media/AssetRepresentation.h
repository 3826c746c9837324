#pragma once

// A photo-library asset's bytes, as an upload reads them: its size, and
// copies from an offset.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

class Image;
class URL;

class AssetRepresentation : public Object {
public:
    /// The platform's own file name of the asset; none when it keeps none.
    virtual std::optional<std::string> filename() const { return std::nullopt; }
    /// The asset's URL ("assets-library://asset/asset.JPG?id=...&ext=JPG").
    virtual std::shared_ptr<URL> url() const { return nullptr; }
    /// The byte size (it may change while the asset is read).
    virtual long long size() const = 0;
    /// Copies up to `length` bytes from `offset`; the count copied, with an
    /// error set when it copies none.
    virtual std::size_t getBytes(std::uint8_t* buffer, long long offset, std::size_t length, ErrorPtr* error) = 0;
    /// The picture upright, scaled down (never up) to fit the main screen's
    /// pixels; null when the bytes cannot be read or hold no image.
    std::shared_ptr<Image> fullScreenImage();
};

using AssetRepresentationPtr = std::shared_ptr<AssetRepresentation>;

/// An asset held in memory, with the faults tests need: a size that answers
/// differently on later calls, and a copy that fails from a given offset on.
class MemoryAssetRepresentation final : public AssetRepresentation {
public:
    explicit MemoryAssetRepresentation(Data bytes);

    long long size() const override;
    std::size_t getBytes(std::uint8_t* buffer, long long offset, std::size_t length, ErrorPtr* error) override;

    /// The sizes the next calls of size() answer, in order (then the real one).
    void setReportedSizes(std::vector<long long> sizes);
    /// Copies from this offset on fail.
    void setFailureOffset(std::optional<long long> offset) { failureOffset_ = offset; }
    /// What it holds, whatever the faults.
    const Data& bytes() const { return bytes_; }
    /// The byte counts of each copy so far.
    const std::vector<std::size_t>& copyLengths() const { return copyLengths_; }

    std::optional<std::string> filename() const override { return filename_; }
    void setFilename(std::optional<std::string> name) { filename_ = std::move(name); }
    std::shared_ptr<URL> url() const override { return url_; }
    void setURL(std::shared_ptr<URL> url) { url_ = std::move(url); }

private:
    std::optional<std::string> filename_;
    std::shared_ptr<URL> url_;
    Data bytes_;
    mutable std::vector<long long> reportedSizes_;
    std::optional<long long> failureOffset_;
    std::vector<std::size_t> copyLengths_;
};

}  // namespace pf
