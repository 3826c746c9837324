#include "app/http/UIImage+ForceDecode.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"

pf::ImagePtr decodedImageWithImage(const pf::ImagePtr& image) {
    if (!image) return nullptr;
    if (!image->bitmap()) return image;
    auto decoded = pf::redrawImage(*image, image->size(), image->scale(), pf::ImageContentMode::ScaleToFill,
                                   pf::InterpolationQuality::Low);
    return decoded ? decoded : image;
}
