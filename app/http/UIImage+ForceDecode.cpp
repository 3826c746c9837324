/*
 * Redraws an image's stored pixels into a device-RGB bitmap, or shares them when they already have
 * the layout that bitmap would use. The bitmap's own layout goes through decodedBitmapInfo first,
 * and the layout that comes back decides between sharing and drawing. Steps that cannot go on hand
 * back the image they were given, so a caller gets null only for a null input.
 */
#include "app/http/UIImage+ForceDecode.h"

#include "platform/ui/BitmapContext.h"

pf::BitmapInfo decodedBitmapInfo(pf::BitmapInfo info, long colorSpaceComponents) {
    using pf::ImageAlphaInfo;
    const ImageAlphaInfo alpha = pf::alphaInfoOf(info);
    const bool noAlpha = alpha == ImageAlphaInfo::None || alpha == ImageAlphaInfo::NoneSkipLast ||
                         alpha == ImageAlphaInfo::NoneSkipFirst;
    // For example, None in a 3-component space becomes NoneSkipFirst, while in a 1-component space
    // it passes through to the last return.
    if (alpha == ImageAlphaInfo::None && colorSpaceComponents > 1)
        return pf::withAlphaInfo(info, ImageAlphaInfo::NoneSkipFirst);
    if (!noAlpha && colorSpaceComponents == 3) return pf::withAlphaInfo(info, ImageAlphaInfo::PremultipliedFirst);
    return info;
}

pf::ImagePtr decodedImageWithImage(const pf::ImagePtr& image) {
    if (!image) return nullptr;
    if (!image->images().empty()) return image;  // animated: frames are decoded already
    auto bitmap = image->bitmap();
    if (!bitmap) return image;
    auto space = pf::ColorSpace::createDeviceRGB();
    // Device RGB has three components, so both component conditions in decodedBitmapInfo hold for
    // this call.
    const pf::BitmapInfo info = decodedBitmapInfo(bitmap->bitmapInfo(), space->numberOfComponents());
    if (!pf::BitmapContext::canCreate(bitmap->width(), bitmap->height(), bitmap->bitsPerComponent(), 0, space, info))
        return image;
    // Pixels already held as that context would hold them (a JPEG's, say):
    // drawing would copy the same words, so they are shared instead.
    const bool skipped = pf::alphaInfoOf(info) == pf::ImageAlphaInfo::NoneSkipFirst ||
                         pf::alphaInfoOf(info) == pf::ImageAlphaInfo::NoneSkipLast;
    // A skipped-alpha bitmap must also report itself opaque before its pixels are shared;
    // otherwise it is redrawn.
    if (info == bitmap->bitmapInfo() && (!skipped || bitmap->isOpaque()))
        return pf::Image::imageWithBitmap(bitmap, image->scale(), image->imageOrientation());
    auto context =
        pf::BitmapContext::create(bitmap->width(), bitmap->height(), bitmap->bitsPerComponent(), 0, space, info);
    if (!context) return image;
    // The stored pixels as they are: the orientation stays the image's.
    auto stored = pf::Image::imageWithBitmap(bitmap, 1);
    context->drawImage(*stored,
                       pf::Rect{{0, 0}, {static_cast<double>(bitmap->width()), static_cast<double>(bitmap->height())}});
    auto drawn = pf::BitmapContext::makeImageAndRelease(std::move(context));
    if (!drawn) return image;
    return pf::Image::imageWithBitmap(drawn->bitmap(), image->scale(), image->imageOrientation());
}
