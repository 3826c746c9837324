#include "app/http/UIImage+GIF.h"

#include "platform/ui/ImageSource.h"

bool imx_isGIF(const pf::Data& data) {
    return !data.empty() && data[0] == 0x47;
}

pf::ImagePtr imx_animatedGIFWithData(const pf::Data& data) {
    if (data.empty()) return nullptr;
    auto source = pf::ImageSource::createWithData(data);
    if (!source || source->count() == 0) return nullptr;
    return source->createImageAtIndex(0);
}

pf::ImagePtr imx_imageWithData(const pf::Data& data) {
    if (imx_isGIF(data)) return imx_animatedGIFWithData(data);
    auto source = pf::ImageSource::createWithData(data);
    if (!source || source->count() == 0) return nullptr;
    auto image = source->createImageAtIndex(0);
    // Decoding failures (a cut-off body, a bad checksum) show as an image without pixels.
    if (!image || !image->bitmap()) return nullptr;
    return image;
}

pf::ImagePtr IMXScaledImageForKey(const std::string& key, const pf::ImagePtr& image) {
    if (!image) return nullptr;
    double scale = 1.0;
    if (key.size() >= 8 && key.substr(key.size() - 8, 5).find("@2x.") != std::string::npos) scale = 2.0;
    auto bitmap = image->bitmap();
    if (!bitmap) return image;
    return pf::Image::imageWithBitmap(bitmap, scale, image->imageOrientation());
}
