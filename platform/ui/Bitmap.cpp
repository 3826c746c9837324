#include "platform/ui/Bitmap.h"

#include <cstdlib>
#include <cstring>

namespace pf {

std::shared_ptr<Bitmap> Bitmap::make(long width, long height, bool zeroed) {
    if (width <= 0 || height <= 0) return nullptr;
    if (static_cast<long long>(width) * height > kBitmapMaxPixelCount) return nullptr;
    std::shared_ptr<Bitmap> bitmap(new Bitmap);
    bitmap->width_ = width;
    bitmap->height_ = height;
    bitmap->stride_ = width * 4;
    const std::size_t bytes = static_cast<std::size_t>(bitmap->stride_) * static_cast<std::size_t>(height);
    // calloc: large blocks come zeroed from the system, untouched until drawn into.
    bitmap->data_.reset(static_cast<std::uint8_t*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes)));
    if (!bitmap->data_) return nullptr;
    return bitmap;
}

std::shared_ptr<Bitmap> Bitmap::create(long width, long height) {
    return make(width, height, true);
}

std::shared_ptr<Bitmap> Bitmap::createForOverwrite(long width, long height) {
    return make(width, height, false);
}

void Bitmap::Free::operator()(std::uint8_t* p) const {
    std::free(p);
}

std::shared_ptr<Bitmap> Bitmap::copy() const {
    auto out = create(width_, height_);
    if (!out) return nullptr;
    for (long y = 0; y < height_; ++y) std::memcpy(out->row(y), row(y), static_cast<std::size_t>(width_) * 4);
    out->opaque_ = opaque_;
    out->bitmapInfo_ = bitmapInfo_;
    out->bitsPerComponent_ = bitsPerComponent_;
    return out;
}

}  // namespace pf
