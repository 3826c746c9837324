// GIF through giflib, record by record, so every frame's size is checked
// against the limit before its lines are read. The first frame is drawn on
// the logical screen; later frames are left to a frame-aware reader.

#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "platform/ui/Bitmap.h"
#include "platform/ui/internal/ImageCodecs.h"

namespace pf::internal {

namespace {

struct Reader {
    Bytes data;
    std::size_t offset = 0;
};

int readBytes(GifFileType* file, GifByteType* out, int length) {
    auto* reader = static_cast<Reader*>(file->UserData);
    if (length <= 0) return 0;
    const std::size_t left = reader->data.size() - reader->offset;
    const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(length));
    std::memcpy(out, reader->data.data() + reader->offset, n);
    reader->offset += n;
    return static_cast<int>(n);
}

struct File {
    GifFileType* gif = nullptr;
    ~File() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

}  // namespace

std::optional<ImageProperties> readGIFHeader(Bytes data) {
    Reader reader{data};
    int error = 0;
    File file{DGifOpen(&reader, readBytes, &error)};
    if (!file.gif) return std::nullopt;
    ImageProperties properties;
    properties.pixelWidth = file.gif->SWidth;
    properties.pixelHeight = file.gif->SHeight;
    properties.hasAlpha = true;
    if (properties.pixelWidth <= 0 || properties.pixelHeight <= 0) return std::nullopt;
    return properties;
}

std::shared_ptr<Bitmap> decodeGIF(Bytes data, long long maxPixels) {
    Reader reader{data};
    int error = 0;
    File file{DGifOpen(&reader, readBytes, &error)};
    if (!file.gif) return nullptr;
    GifFileType* gif = file.gif;
    if (!withinPixelLimit(gif->SWidth, gif->SHeight, maxPixels)) return nullptr;
    int transparent = NO_TRANSPARENT_COLOR;
    GifRecordType record;
    do {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return nullptr;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return nullptr;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return nullptr;
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) return nullptr;
            const GifImageDesc& frame = gif->Image;
            if (!withinPixelLimit(frame.Width, frame.Height, maxPixels)) return nullptr;
            const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
            if (!colors) return nullptr;
            std::vector<GifPixelType> indexes(static_cast<std::size_t>(frame.Width) *
                                              static_cast<std::size_t>(frame.Height));
            if (frame.Interlace) {
                static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4; ++pass)
                    for (int y = kStart[pass]; y < frame.Height; y += kStep[pass])
                        if (DGifGetLine(gif, indexes.data() + static_cast<std::size_t>(y) * frame.Width, frame.Width) ==
                            GIF_ERROR)
                            return nullptr;
            } else {
                for (int y = 0; y < frame.Height; ++y)
                    if (DGifGetLine(gif, indexes.data() + static_cast<std::size_t>(y) * frame.Width, frame.Width) ==
                        GIF_ERROR)
                        return nullptr;
            }
            const long width = gif->SWidth > 0 ? gif->SWidth : frame.Width;
            const long height = gif->SHeight > 0 ? gif->SHeight : frame.Height;
            auto bitmap = Bitmap::create(width, height);
            if (!bitmap) return nullptr;
            bool opaque = frame.Left == 0 && frame.Top == 0 && frame.Width == width && frame.Height == height;
            for (int y = 0; y < frame.Height; ++y) {
                const long cy = frame.Top + y;
                if (cy < 0 || cy >= height) continue;
                std::uint32_t* row = bitmap->row(cy);
                for (int x = 0; x < frame.Width; ++x) {
                    const long cx = frame.Left + x;
                    if (cx < 0 || cx >= width) continue;
                    const int index = indexes[static_cast<std::size_t>(y) * frame.Width + x];
                    if (index == transparent || index >= colors->ColorCount) {
                        opaque = false;
                        continue;
                    }
                    const GifColorType& c = colors->Colors[index];
                    row[cx] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
                }
            }
            bitmap->setOpaque(opaque);
            return bitmap;
        }
    } while (record != TERMINATE_RECORD_TYPE);
    return nullptr;
}

}  // namespace pf::internal
