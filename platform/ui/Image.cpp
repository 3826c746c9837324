#include "platform/ui/Image.h"

#include <map>

namespace pf {

namespace {

std::map<std::string, std::shared_ptr<Image>>& registry() {
    static std::map<std::string, std::shared_ptr<Image>> images;
    return images;
}

std::string withoutPNG(const std::string& name) {
    const std::string suffix = ".png";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name.substr(0, name.size() - suffix.size());
    return name;
}

}  // namespace

Image::Image(std::string name, Size size, double scale) : name_(std::move(name)), size_(size), scale_(scale) {}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& images = registry();
    auto it = images.find(withoutPNG(name));
    return it == images.end() ? nullptr : it->second;
}

std::shared_ptr<Image> Image::registerNamed(const std::string& name, Size size, double scale) {
    auto image = std::make_shared<Image>(withoutPNG(name), size, scale);
    registry()[image->name()] = image;
    return image;
}

void Image::unregisterNamed(const std::string& name) {
    registry().erase(withoutPNG(name));
}

void Image::removeAllNamed() {
    registry().clear();
}

std::shared_ptr<Image> Image::create(Size size, double scale) {
    return std::make_shared<Image>("", size, scale);
}

std::shared_ptr<Image> Image::resizableImageWithCapInsets(const EdgeInsets& insets, ResizingMode mode) const {
    auto image = std::make_shared<Image>(*this);
    image->capInsets_ = insets;
    image->resizingMode_ = mode;
    return image;
}

std::shared_ptr<Image> Image::stretchableImageWithLeftCapWidth(long left, long top) const {
    EdgeInsets insets;
    insets.left = static_cast<double>(left);
    insets.top = static_cast<double>(top);
    // One stretchable point after each cap, as the platform's.
    insets.right = left > 0 ? size_.width - static_cast<double>(left) - 1 : 0;
    insets.bottom = top > 0 ? size_.height - static_cast<double>(top) - 1 : 0;
    return resizableImageWithCapInsets(insets, ResizingMode::Stretch);
}

std::string Image::description() const {
    return "<Image " + (name_.empty() ? std::string("(unnamed)") : name_) + " " + toString(size_) + ">";
}

}  // namespace pf
