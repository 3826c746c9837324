#pragma once

// What a receiver is asked to show or play: the address it fetches, its MIME
// type, the title and description it may display and its images.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

namespace pf {

class URL;

/// An image of a medium. An image without an address is allowed (a song
/// without a thumbnail).
class ImageInfo : public Object {
public:
    enum class Type { Thumbnail, Poster, Album, Unknown };
    ImageInfo(std::shared_ptr<URL> url, Type type) : url_(std::move(url)), type_(type) {}

    const std::shared_ptr<URL>& url() const { return url_; }
    Type type() const { return type_; }

private:
    std::shared_ptr<URL> url_;
    Type type_;
};
using ImageInfoPtr = std::shared_ptr<ImageInfo>;

class MediaInfo : public Object {
public:
    MediaInfo(std::shared_ptr<URL> url, std::string mimeType) : url_(std::move(url)), mimeType_(std::move(mimeType)) {}

    const std::shared_ptr<URL>& url() const { return url_; }
    const std::string& mimeType() const { return mimeType_; }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    /// The description text (a subtitle).
    const std::optional<std::string>& mediaDescription() const { return description_; }
    void setMediaDescription(std::optional<std::string> text) { description_ = std::move(text); }
    const std::vector<ImageInfoPtr>& images() const { return images_; }
    void addImage(ImageInfoPtr image) { images_.push_back(std::move(image)); }
    void setImages(std::vector<ImageInfoPtr> images) { images_ = std::move(images); }

    std::string description() const override;

private:
    std::shared_ptr<URL> url_;
    std::string mimeType_;
    std::optional<std::string> title_;
    std::optional<std::string> description_;
    std::vector<ImageInfoPtr> images_;
};
using MediaInfoPtr = std::shared_ptr<MediaInfo>;

}  // namespace pf
