// GIF through giflib, record by record, so every frame's size is checked
// against the limit before its lines are read. The first frame is drawn on
// the logical screen; later frames are left to a frame-aware reader.

#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "platform/ui/Bitmap.h"
#include "platform/ui/GIFFrames.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/internal/ImageCodecs.h"

namespace pf::internal {

namespace {

// The read position that giflib hands back through `UserData`. It has to outlive the open file, so
// each function declares it before its `File`.
struct Reader {
    Bytes data;
    std::size_t offset = 0;
};

// Gives fewer bytes than asked at the end of the data, which giflib takes as a failed read.
// `offset` grows only by what was copied, so it never passes the size and the subtraction below
// can't wrap.
int readBytes(GifFileType* file, GifByteType* out, int length) {
    auto* reader = static_cast<Reader*>(file->UserData);
    if (length <= 0) return 0;
    const std::size_t left = reader->data.size() - reader->offset;
    const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(length));
    if (n == 0) return 0;  // empty data has no pointer to copy from
    std::memcpy(out, reader->data.data() + reader->offset, n);
    reader->offset += n;
    return static_cast<int>(n);
}

// Closes the GIF on every early return. Being declared after the `Reader`, it is destroyed first.
struct File {
    GifFileType* gif = nullptr;
    ~File() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

}  // namespace

// Opening reads only the logical screen's description, so no frame is decoded here. Alpha is
// reported for every GIF, since whether a pixel stays uncovered or transparent is known only after
// reading the frames.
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

namespace {

// The first frame on the logical screen. `partial` keeps the lines read
// before the data ran out (`rows` tells how many, all of them when the
// frame is interlaced and its first pass is in).
std::shared_ptr<Bitmap> decodeFirstFrame(Bytes data, long long maxPixels, bool partial) {
    Reader reader{data};
    int error = 0;
    File file{DGifOpen(&reader, readBytes, &error)};
    if (!file.gif) return nullptr;
    GifFileType* gif = file.gif;
    // Checked before any record is read; the frame's own size gets the same check further down, as
    // it may differ from the screen's.
    if (!withinPixelLimit(gif->SWidth, gif->SHeight, maxPixels)) return nullptr;
    int transparent = NO_TRANSPARENT_COLOR;
    GifRecordType record;
    do {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return nullptr;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return nullptr;
            // `block[0]` is the length of the sub-block and its data starts at `block + 1`; a
            // graphics control block needs four bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
            }
            // The remaining sub-blocks must be read before the next record type can be asked for.
            // giflib sets `block` to null after the last one.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return nullptr;
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) return nullptr;
            const GifImageDesc& frame = gif->Image;
            if (!withinPixelLimit(frame.Width, frame.Height, maxPixels)) return nullptr;
            // A frame's own colour table takes precedence over the one shared by the whole file.
            const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
            if (!colors) return nullptr;
            // Lines not read stay transparent.
            const int transparentIndex = transparent != NO_TRANSPARENT_COLOR ? transparent : 256;
            // Held as `int`, not bytes, so that 256 can mark a line never read: pixel values end
            // at 255.
            std::vector<int> indexes(static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height),
                                     transparentIndex);
            std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
            long linesRead = 0, frameRows = 0;
            bool cut = false;
            // Reads into `line` first, so a line that breaks off leaves its row in `indexes` as it
            // was filled above.
            auto readLine = [&](int y) {
                if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return false;
                std::copy(line.begin(), line.end(), indexes.begin() + static_cast<long>(y) * frame.Width);
                ++linesRead;
                return true;
            };
            if (frame.Interlace) {
                // An interlaced frame stores its rows in four passes. With 10 rows they arrive as
                // 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
                static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4 && !cut; ++pass)
                    for (int y = kStart[pass]; y < frame.Height && !cut; y += kStep[pass]) cut = !readLine(y);
                // Interlaced rows are spread over the whole frame, so a single line read is enough
                // to keep its full height.
                frameRows = linesRead > 0 ? frame.Height : 0;
            } else {
                for (int y = 0; y < frame.Height && !cut; ++y) cut = !readLine(y);
                frameRows = linesRead;
            }
            if (cut && !partial) return nullptr;
            if (frameRows == 0) return nullptr;
            const long width = gif->SWidth > 0 ? gif->SWidth : frame.Width;
            // The height shrinks when the data is cut: with a screen of 100 rows, a frame at top
            // 10 and 20 lines read, the bitmap gets 30 rows.
            long height = gif->SHeight > 0 ? gif->SHeight : frame.Height;
            // Cut short: the screen down to the last line read.
            if (cut) height = std::clamp<long>(frame.Top + frameRows, 1, height);
            auto bitmap = Bitmap::create(width, height);
            if (!bitmap) return nullptr;
            // Only a frame that covers the bitmap exactly can be opaque, and each pixel left
            // undrawn below clears this again.
            bool opaque = frame.Left == 0 && frame.Top == 0 && frame.Width == width && frame.Height == height;
            for (int y = 0; y < frame.Height; ++y) {
                const long cy = frame.Top + y;
                // A frame may reach past the screen, and the bitmap may have been shortened above,
                // so rows and columns outside it are skipped.
                if (cy < 0 || cy >= height) continue;
                std::uint32_t* row = bitmap->row(cy);
                for (int x = 0; x < frame.Width; ++x) {
                    const long cx = frame.Left + x;
                    if (cx < 0 || cx >= width) continue;
                    const int index = indexes[static_cast<std::size_t>(y) * frame.Width + x];
                    if (index == 256) {
                        opaque = false;
                        continue;
                    }
                    // An index past the end of the colour table is treated as transparent, which
                    // also guards the lookup below. Without a transparent colour, `transparent` is
                    // -1 and matches no index.
                    if (index == transparent || index >= colors->ColorCount) {
                        opaque = false;
                        continue;
                    }
                    const GifColorType& c = colors->Colors[index];
                    // Packed as alpha, red, green, blue: 0x12, 0x34, 0x56 become 0xFF123456. Drawn
                    // pixels have full alpha, so they need no premultiplying.
                    row[cx] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
                }
            }
            bitmap->setOpaque(opaque);
            bitmap->setBitmapInfo(static_cast<BitmapInfo>(ImageAlphaInfo::Last));
            return bitmap;
        }
    } while (record != TERMINATE_RECORD_TYPE);
    // The trailer came before any image.
    return nullptr;
}

}  // namespace

// Strict: a frame whose lines break off gives null, not a partly filled picture.
std::shared_ptr<Bitmap> decodeGIF(Bytes data, long long maxPixels) {
    return decodeFirstFrame(data, maxPixels, false);
}

// Keeps what was read, but still gives null when not even one line came in.
std::shared_ptr<Bitmap> decodePartialGIF(Bytes data, long long maxPixels) {
    return decodeFirstFrame(data, maxPixels, true);
}

}  // namespace pf::internal

namespace pf {

// Draws each frame over a running canvas and copies the whole canvas out, so every bitmap is a
// complete picture even where the file stores only the changed rectangle. Unreadable data ends the
// loop, and the frames finished until then are returned.
std::vector<GIFFrame> GIFFramesWithData(const std::vector<std::uint8_t>& data) {
    std::vector<GIFFrame> frames;
    internal::Reader reader{internal::Bytes(data)};
    int error = 0;
    internal::File file{DGifOpen(&reader, internal::readBytes, &error)};
    if (!file.gif) return frames;
    GifFileType* gif = file.gif;
    const long long maxPixels = ImageSource::maxPixelCount();
    const long width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0 || !internal::withinPixelLimit(width, height, maxPixels)) return frames;
    // Starts fully transparent and carries the picture from one frame to the next.
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(width * height), 0);
    // Record by record, so that each frame's size is checked before its lines
    // are read; every frame is a whole canvas, so their sum is bounded too.
    long long totalPixels = 0;
    // Filled by a control extension and used by the next image, so it lives outside the loop.
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    bool hasControl = false;
    std::vector<GifPixelType> raster;
    GifRecordType record;
    do {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 &&
                DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                hasControl = true;
            bool broken = false;
            while (block && !broken) broken = DGifGetExtensionNext(gif, &block) == GIF_ERROR;
            if (broken) break;
            continue;
        }
        // In a do-while loop `continue` still evaluates the condition, so the trailer record ends
        // the loop here.
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) break;
        const GifImageDesc desc = gif->Image;
        const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!colors || !internal::withinPixelLimit(desc.Width, desc.Height, maxPixels)) break;
        // Counts canvases, not frame rectangles: on a 1000 by 1000 canvas even a 10 by 10 frame
        // costs 1,000,000 pixels. Tested before the frame's lines are read.
        if (totalPixels + width * height > kBitmapMaxPixelCount) break;
        raster.assign(static_cast<std::size_t>(desc.Width) * static_cast<std::size_t>(desc.Height), 0);
        bool cut = false;
        auto line = [&](int y) {
            return DGifGetLine(gif, raster.data() + static_cast<std::size_t>(y) * desc.Width, desc.Width) != GIF_ERROR;
        };
        if (desc.Interlace) {
            static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4 && !cut; ++pass)
                for (int y = kStart[pass]; y < desc.Height && !cut; y += kStep[pass]) cut = !line(y);
        } else {
            for (int y = 0; y < desc.Height && !cut; ++y) cut = !line(y);
        }
        if (cut) break;  // the frames before a break are kept
        // Only the part of the frame on the canvas is drawn (or disposed of).
        const long left = std::max<long>(0, desc.Left), top = std::max<long>(0, desc.Top);
        // On a canvas 100 wide, a frame at left 90 and 20 wide ends at 100, so 10 of its columns
        // are drawn. A frame wholly outside gives an empty range, and the canvas passes on
        // unchanged.
        const long right = std::min<long>(width, static_cast<long>(desc.Left) + desc.Width);
        const long bottom = std::min<long>(height, static_cast<long>(desc.Top) + desc.Height);
        std::vector<std::uint32_t> before;
        // Has to be taken before the frame is drawn. The other disposal modes don't need the copy
        // and skip its cost.
        if (control.DisposalMode == DISPOSE_PREVIOUS) before = canvas;
        for (long cy = top; cy < bottom; ++cy) {
            for (long cx = left; cx < right; ++cx) {
                // Canvas coordinates are turned back into the frame's own, because `raster` holds
                // the unclipped frame.
                const int index = raster[static_cast<std::size_t>(cy - desc.Top) * desc.Width +
                                         static_cast<std::size_t>(cx - desc.Left)];
                // A skipped pixel keeps what earlier frames left on the canvas; it does not become
                // transparent.
                if (index == control.TransparentColor || index >= colors->ColorCount) continue;
                const GifColorType& c = colors->Colors[index];
                canvas[static_cast<std::size_t>(cy * width + cx)] =
                    0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
            }
        }
        auto bitmap = Bitmap::create(width, height);
        if (!bitmap) break;
        totalPixels += width * height;
        // Judged on the composed canvas, so a small frame over a fully covered canvas still counts
        // as opaque. The pixel test stops at the first gap, while the rows go on being copied.
        bool opaque = true;
        for (long y = 0; y < height; ++y) {
            std::memcpy(bitmap->row(y), canvas.data() + y * width, static_cast<std::size_t>(width) * 4);
            for (long x = 0; x < width && opaque; ++x)
                opaque = (canvas[static_cast<std::size_t>(y * width + x)] >> 24) == 0xFF;
        }
        bitmap->setOpaque(opaque);
        bitmap->setBitmapInfo(static_cast<BitmapInfo>(ImageAlphaInfo::Last));
        GIFFrame frame;
        frame.bitmap = bitmap;
        if (hasControl) {
            // The file counts in hundredths of a second. Values 0 and 1 give at most 0.01 and are
            // played as 0.1, while 2 stays 0.02; the unclamped field keeps the file's own value.
            double delay = control.DelayTime / 100.0;
            frame.unclampedDelayTime = delay;
            frame.delayTime = delay < 0.011 ? 0.1 : delay;
        }
        frames.push_back(std::move(frame));
        // Disposal comes after the bitmap was copied, so it affects only what the next frame is
        // drawn on. It clears the frame's rectangle, not the whole canvas.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (long cy = top; cy < bottom; ++cy)
                for (long cx = left; cx < right; ++cx) canvas[static_cast<std::size_t>(cy * width + cx)] = 0;
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = std::move(before);
        }
        // A control block belongs to the one frame after it.
        control = GraphicsControlBlock{};
        // A zeroed block would name colour 0 as transparent and leave holes in a frame that has no
        // control block.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        hasControl = false;
    } while (record != TERMINATE_RECORD_TYPE);
    return frames;
}

}  // namespace pf
