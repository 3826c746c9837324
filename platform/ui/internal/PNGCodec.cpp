// PNG through libpng's simplified interface, which reports errors as return
// values (a failed checksum of a critical chunk is one). The EXIF block of an
// eXIf chunk is found by walking the chunks before the image data.

#include <algorithm>
#include <cstring>

#include <png.h>

#include "platform/ui/Bitmap.h"
#include "platform/ui/internal/ImageCodecs.h"

namespace pf::internal {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
// 4-byte checksum, so 12 bytes on top of its data: an IHDR of 13 bytes at offset 8 puts the next
// chunk at 33. Returns 1 when no eXIf chunk comes before the image data.
int pngOrientation(Bytes data) {
    std::size_t offset = 8;
    while (offset + 12 <= data.size()) {
        const std::uint32_t length = bigEndian32(data.data() + offset);
        const std::uint8_t* type = data.data() + offset + 4;
        // The loop condition guarantees that the subtraction cannot wrap; adding the length to the
        // offset instead could overflow where size_t is 32 bits wide.
        if (length > data.size() - offset - 12) break;
        if (std::memcmp(type, "IDAT", 4) == 0) break;
        if (std::memcmp(type, "eXIf", 4) == 0) return exifOrientation(Bytes(data.data() + offset + 8, length));
        offset += 12 + length;
    }
    return 1;
}

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Either byte order gives the same 32-bit value, 0xAARRGGBB, which the shifts in the decoders
// below depend on.
constexpr png_uint_32 kWordFormat = PNG_FORMAT_BGRA;
#else
constexpr png_uint_32 kWordFormat = PNG_FORMAT_ARGB;
#endif

}  // namespace

// Reads only what comes before the pixels, so it is cheap even for a large picture. Each way out
// releases the libpng state.
std::optional<ImageProperties> readPNGHeader(Bytes data) {
    png_image image;
    // libpng expects a zeroed structure with its version set, and the begin call fails otherwise.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        png_image_free(&image);
        return std::nullopt;
    }
    ImageProperties properties;
    properties.pixelWidth = image.width;
    properties.pixelHeight = image.height;
    properties.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    properties.orientation = pngOrientation(data);
    png_image_free(&image);
    return properties;
}

std::shared_ptr<Bitmap> decodePNG(Bytes data, long long maxPixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        png_image_free(&image);
        return nullptr;
    }
    // Checked on the header's size, before the bitmap is allocated, so a small file claiming huge
    // dimensions costs no pixel memory.
    if (!withinPixelLimit(image.width, image.height, maxPixels)) {
        png_image_free(&image);
        return nullptr;
    }
    // Both flags describe the file and have to be read before the format is overwritten with the
    // one wanted for the output.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool sixteenBits = (image.format & PNG_FORMAT_FLAG_LINEAR) != 0;
    image.format = kWordFormat;
    auto bitmap = Bitmap::create(image.width, image.height);
    if (!bitmap) {
        png_image_free(&image);
        return nullptr;
    }
    // The two null arguments are the background and the colour map. Neither is needed, because the
    // output format keeps alpha and is not colour-mapped.
    if (!png_image_finish_read(&image, nullptr, bitmap->data(), static_cast<png_int_32>(bitmap->stride()), nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    // The simplified interface gives straight alpha; bitmaps hold it premultiplied.
    if (alpha) {
        for (long y = 0; y < bitmap->height(); ++y) {
            std::uint32_t* row = bitmap->row(y);
            for (long x = 0; x < bitmap->width(); ++x) {
                const std::uint32_t p = row[x];
                const std::uint32_t a = p >> 24;
                if (a == 255) continue;
                // Truncating division: a channel of 200 at alpha 128 becomes 25600 / 255 = 100.
                // Alpha 0 clears the colour altogether.
                const std::uint32_t r = ((p >> 16) & 0xFF) * a / 255;
                const std::uint32_t g = ((p >> 8) & 0xFF) * a / 255;
                const std::uint32_t b = (p & 0xFF) * a / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    // Goes by the file's format, not by its pixels: a file with an alpha channel that is 255
    // throughout still counts as not opaque.
    bitmap->setOpaque(!alpha);
    bitmap->setBitmapInfo(static_cast<BitmapInfo>(alpha ? ImageAlphaInfo::Last : ImageAlphaInfo::None));
    bitmap->setBitsPerComponent(sixteenBits ? 16 : 8);
    return bitmap;
}

namespace {

// libpng's progressive reader: it is handed the bytes and calls back per
// row, so a file cut short still yields the rows before the cut.
struct PngPartialJob {
    long long maxPixels = 0;
    std::shared_ptr<Bitmap> bitmap;
    bool alpha = false;
    bool interlaced = false;
    // One past the highest row received, not a count of the rows that are complete.
    long rows = 0;
    bool refused = false;
};

// Called once the header is known and before any row. Sets up the conversion to 32-bit pixels and
// allocates the bitmap; each png_error here jumps back to the setjmp in runPartial.
void partialInfo(png_structp png, png_infop info) {
    auto* job = static_cast<PngPartialJob*>(png_get_progressive_ptr(png));
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!withinPixelLimit(width, height, job->maxPixels)) {
        job->refused = true;
        png_error(png, "too large");
    }
    const int colorType = png_get_color_type(png, info);
    // Transparency can also come from a tRNS chunk, in palette, grey or RGB files without an alpha
    // channel.
    job->alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    job->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // Brings palette and low-depth grey samples to 8 bits and turns tRNS into alpha; the next
    // calls cut 16 bits to 8 and grey to RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Only images without alpha get this byte, so their pixels read as fully opaque.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    png_set_bgr(png);
#else
    png_set_swap_alpha(png);
#endif
    // Makes libpng deliver full-width rows for each interlace pass, which partialRow then merges.
    png_set_interlace_handling(png);
    // Has to follow the transformations above, since it recomputes the row size they lead to.
    png_read_update_info(png, info);
    // partialRow writes whole rows into the bitmap, so any layout other than 4 bytes a pixel is
    // refused here.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) png_error(png, "unexpected row layout");
    job->bitmap = Bitmap::create(width, height);
    if (!job->bitmap) png_error(png, "no memory");
}

void partialRow(png_structp png, png_bytep row, png_uint_32 number, int) {
    auto* job = static_cast<PngPartialJob*>(png_get_progressive_ptr(png));
    // libpng passes a null row when the current interlace pass changes nothing in it.
    if (!row || !job->bitmap || number >= static_cast<png_uint_32>(job->bitmap->height())) return;
    // Writes only the pixels that belong to the current pass and keeps those of earlier ones;
    // without interlacing the whole row is copied.
    png_progressive_combine_row(png, reinterpret_cast<png_bytep>(job->bitmap->row(number)), row);
    // Interlace passes start again at row 0, so the maximum keeps the count from falling back.
    job->rows = std::max<long>(job->rows, static_cast<long>(number) + 1);
}

void partialEnd(png_structp, png_infop) {}

void quietWarning(png_structp, png_const_charp) {}

// libpng does not allow an error handler to return, hence the jump to the setjmp of whichever
// function is running.
void quietError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

bool runPartial(PngPartialJob* job, Bytes data) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // An error raised in any of the calls below arrives here. What partialRow has stored lives in
    // the job, outside this function, and so outlasts the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return job->bitmap != nullptr && !job->refused;
    }
    png_set_progressive_read_fn(png, job, partialInfo, partialRow, partialEnd);
    // Data that simply ends early is no error: libpng keeps waiting for more, the call returns and
    // the rows so far stand.
    png_process_data(png, info, const_cast<png_bytep>(data.data()), data.size());
    png_destroy_read_struct(&png, &info, nullptr);
    return job->bitmap != nullptr;
}

}  // namespace

std::shared_ptr<Bitmap> decodePartialPNG(Bytes data, long long maxPixels) {
    PngPartialJob job;
    job.maxPixels = maxPixels;
    // An error after some rows (a bad checksum further on) keeps them: they were checked.
    if (!runPartial(&job, data) || job.rows <= 0) return nullptr;
    // A plain file of 100 rows cut after 40 gives a bitmap 40 high. An interlaced one keeps its
    // full height, because its first pass already spreads pixels over the whole picture.
    const long height = job.interlaced ? job.bitmap->height() : job.rows;
    std::shared_ptr<Bitmap> bitmap = job.bitmap;
    if (height != bitmap->height()) {
        bitmap = Bitmap::create(job.bitmap->width(), height);
        if (!bitmap) return nullptr;
        for (long y = 0; y < height; ++y)
            std::memcpy(bitmap->row(y), job.bitmap->row(y), static_cast<std::size_t>(bitmap->width()) * 4);
    }
    // The rows came in with straight alpha, so they are premultiplied here as in decodePNG, in one
    // go once no more can arrive.
    for (long y = 0; y < bitmap->height(); ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (long x = 0; x < bitmap->width(); ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            if (a == 255) continue;
            row[x] = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) | ((((p >> 8) & 0xFF) * a / 255) << 8) |
                     ((p & 0xFF) * a / 255);
        }
    }
    // An interlaced picture is not called opaque even without alpha, since a cut may leave pixels
    // that no pass reached.
    bitmap->setOpaque(!job.alpha && !job.interlaced);
    bitmap->setBitmapInfo(static_cast<BitmapInfo>(job.alpha ? ImageAlphaInfo::Last : ImageAlphaInfo::None));
    return bitmap;
}

std::optional<std::vector<std::uint8_t>> encodePNG(const Bitmap& bitmap) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width());
    image.height = static_cast<png_uint_32>(bitmap.height());
    std::vector<std::uint8_t> pixels;
    png_int_32 stride = 0;
    // Opaque bitmaps go out as RGB, 3 bytes a pixel with no row padding, and need no division by
    // alpha.
    if (bitmap.isOpaque()) {
        image.format = PNG_FORMAT_RGB;
        stride = static_cast<png_int_32>(bitmap.width() * 3);
        pixels.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(bitmap.height()));
        for (long y = 0; y < bitmap.height(); ++y) {
            const std::uint32_t* row = bitmap.row(y);
            std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
            for (long x = 0; x < bitmap.width(); ++x) {
                *out++ = redOf(row[x]);
                *out++ = greenOf(row[x]);
                *out++ = blueOf(row[x]);
            }
        }
    } else {
        image.format = PNG_FORMAT_RGBA;
        stride = static_cast<png_int_32>(bitmap.width() * 4);
        pixels.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(bitmap.height()));
        for (long y = 0; y < bitmap.height(); ++y) {
            const std::uint32_t* row = bitmap.row(y);
            std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
            for (long x = 0; x < bitmap.width(); ++x) {
                const std::uint32_t a = alphaOf(row[x]);
                // Undoes the premultiplication, rounding to nearest: 100 at alpha 128 gives (25500
                // + 64) / 128 = 199, so a 200 that was truncated on decoding does not come back
                // exactly. Alpha 0 would divide by zero and gives 0; the cap at 255 covers a
                // colour greater than its alpha.
                auto straight = [a](std::uint32_t c) {
                    return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
                };
                *out++ = straight(redOf(row[x]));
                *out++ = straight(greenOf(row[x]));
                *out++ = straight(blueOf(row[x]));
                *out++ = static_cast<std::uint8_t>(a);
            }
        }
    }
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the size; the second call writes into a buffer of
    // that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), stride, nullptr)) return std::nullopt;
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), stride, nullptr)) return std::nullopt;
    // The second call sets the size to the bytes really written.
    out.resize(size);
    return out;
}

namespace {

void appendFrameBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushFrameBytes(png_structp) {}

// Apart from encodeFramePNG, so that nothing with a destructor lives between setjmp and longjmp.
bool writeFrame(const Bitmap& bitmap, int level, std::vector<std::uint8_t>* out, std::uint8_t* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Set before the first call that can fail, so that any error while writing ends here, frees
    // the structures and returns false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendFrameBytes, flushFrameBytes);
    // The clamp holds the level to zlib's range: 0 stores without compressing, 9 compresses
    // hardest.
    png_set_compression_level(png, std::clamp(level, 0, 9));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()), static_cast<png_uint_32>(bitmap.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Converts a row at a time into the caller's buffer, which has to hold 3 bytes per pixel of
    // width. Alpha is dropped, so a translucent premultiplied pixel comes out as if laid over
    // black.
    for (long y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* in = bitmap.row(y);
        std::uint8_t* p = row;
        for (long x = 0; x < bitmap.width(); ++x) {
            *p++ = redOf(in[x]);
            *p++ = greenOf(in[x]);
            *p++ = blueOf(in[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// Owns both buffers that writeFrame fills, so they are released normally even after an error jump
// inside it. Output already gathered is discarded on failure.
std::optional<std::vector<std::uint8_t>> encodeFramePNG(const Bitmap& bitmap, int level) {
    if (bitmap.width() <= 0 || bitmap.height() <= 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.width()) * 3);
    if (!writeFrame(bitmap, level, &out, row.data())) return std::nullopt;
    return out;
}

}  // namespace pf::internal
