// libFuzzer target for the image codecs: each input is decoded whole (image,
// thumbnail, GIF frames) and fed to an incremental source in pieces cut
// where its first byte says, with a partial image made after each piece.
// A partial image is never larger than the header announced, and nothing
// may read outside the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ui/Bitmap.h"
#include "platform/ui/GIFFrames.h"
#include "platform/ui/ImageSource.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Small pictures only: the limit is what keeps a header from asking for gigabytes.
    pf::ImageSource::setMaxPixelCount(1 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::size_t step = 1 + data[0] % 97;
    const std::vector<std::uint8_t> file(data + 1, data + size);

    auto whole = pf::ImageSource::createWithData(file);
    if (whole->count() > 0) {
        auto properties = whole->propertiesAtIndex(0);
        if (!properties) std::abort();
        if (auto image = whole->createImageAtIndex(0)) {
            auto bitmap = image->bitmap();
            if (bitmap && (bitmap->width() > properties->pixelWidth || bitmap->height() > properties->pixelHeight))
                std::abort();
        }
        whole->createThumbnailAtIndex(0, 16);
    }
    pf::GIFFramesWithData(file);

    auto source = pf::ImageSource::createIncremental();
    for (std::size_t at = 0; at < file.size();) {
        at = std::min(file.size(), at + step);
        // An exact-size copy of the bytes so far, so that reading past them is caught.
        source->updateData(std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<long>(at)),
                           at == file.size());
        if (source->count() == 0) continue;
        auto properties = source->propertiesAtIndex(0);
        if (!properties) std::abort();
        if (auto image = source->createImageAtIndex(0)) {
            auto bitmap = image->bitmap();
            if (!bitmap || bitmap->width() > properties->pixelWidth || bitmap->height() > properties->pixelHeight)
                std::abort();
        }
    }
    return 0;
}
