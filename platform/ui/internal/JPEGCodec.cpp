// JPEG through libjpeg-turbo: errors leave through longjmp, so each call keeps
// its C++ objects in a job struct outside the frame that jumps. A stream cut
// short is an error here, not the library's grey fill.

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/ui/Bitmap.h"
#include "platform/ui/internal/ImageCodecs.h"

namespace pf::internal {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void emitMessage(j_common_ptr info, int level) {
    // A premature end of data is a broken file, not a warning to shrug off.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) errorExit(info);
    if (level < 0) info->err->num_warnings++;
}

void silentOutput(j_common_ptr) {}

void installErrorManager(ErrorManager& manager) {
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = errorExit;
    manager.pub.emit_message = emitMessage;
    manager.pub.output_message = silentOutput;
}

int orientationFromMarkers(jpeg_decompress_struct& info) {
    static const unsigned char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1 || marker->data_length < sizeof kExifHeader) continue;
        if (std::memcmp(marker->data, kExifHeader, sizeof kExifHeader) != 0) continue;
        return exifOrientation(Bytes(marker->data, marker->data_length));
    }
    return 1;
}

// Reading straight from the file, so a large file is never held whole:
// markers the decoder skips (comments, thumbnails) are seeked over.
struct FileSource {
    jpeg_source_mgr pub;
    std::FILE* file = nullptr;
    JOCTET buffer[64 * 1024];
};

void fileInit(j_decompress_ptr) {}

boolean fileFill(j_decompress_ptr info) {
    auto* src = reinterpret_cast<FileSource*>(info->src);
    const std::size_t n = std::fread(src->buffer, 1, sizeof src->buffer, src->file);
    if (n == 0) ERREXIT(info, JERR_INPUT_EOF);
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    return TRUE;
}

void fileSkip(j_decompress_ptr info, long count) {
    auto* src = reinterpret_cast<FileSource*>(info->src);
    if (count <= 0) return;
    const auto n = static_cast<std::size_t>(count);
    if (n <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += n;
        src->pub.bytes_in_buffer -= n;
        return;
    }
    const long rest = static_cast<long>(n - src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
    if (std::fseek(src->file, rest, SEEK_CUR) != 0) ERREXIT(info, JERR_INPUT_EOF);
}

void fileTerm(j_decompress_ptr) {}

void useFileSource(jpeg_decompress_struct& info, FileSource& source) {
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    source.pub.init_source = fileInit;
    source.pub.fill_input_buffer = fileFill;
    source.pub.skip_input_data = fileSkip;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = fileTerm;
    info.src = &source.pub;
}

struct JpegFile {
    std::FILE* file = nullptr;
    ~JpegFile() {
        if (file) std::fclose(file);
    }
};

/// The bytes in memory, or the file when there is one.
void useSource(jpeg_decompress_struct& info, Bytes data, std::FILE* file, std::unique_ptr<FileSource>& source) {
    if (!file) {
        jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
        return;
    }
    if (!source) source = std::make_unique<FileSource>();
    source->file = file;
    useFileSource(info, *source);
}

/// Pixels as the bitmap's words, or CMYK to convert; true for CMYK.
bool useWordOutput(jpeg_decompress_struct& info) {
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
#else
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_ARGB;
#endif
    info.dct_method = JDCT_ISLOW;
    return cmyk;
}

// libjpeg-turbo's colour converters write a row that starts 32-byte aligned,
// as a bitmap's row of a width divisible by 8 does, with non-temporal stores:
// the pixels bypass the caches, and the stalls made a 200x200 decode take a
// third to a half longer. So rows are converted into a scratch row that never
// starts so aligned, and copied from there while it is in the cache.
class ScratchRow {
public:
    void reserve(std::size_t bytes) { storage_.resize(bytes + kAlign + kOffset); }
    JSAMPROW row() {
        const auto at = reinterpret_cast<std::uintptr_t>(storage_.data());
        return storage_.data() + ((kAlign + kOffset - at % kAlign) % kAlign);
    }

private:
    static constexpr std::uintptr_t kAlign = 32;
    // 16-byte aligned, as SSE stores still like.
    static constexpr std::uintptr_t kOffset = 16;
    std::vector<JSAMPLE> storage_;
};

/// Reads the next row into `out` through the scratch row; false when the
/// source suspends.
bool readRowInto(jpeg_decompress_struct& info, ScratchRow& scratch, std::uint32_t* out) {
    JSAMPROW row = scratch.row();
    if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    std::memcpy(out, row, static_cast<std::size_t>(info.output_width) * 4);
    return true;
}

// A bitmap far larger than the caches gains nothing from the scratch row:
// its rows leave the cache before anyone reads them, so the converters'
// cache-bypassing stores straight into it save the copy.
constexpr long kDirectRows = 16;
constexpr std::size_t kDirectRowsBytes = std::size_t{8} << 20;

bool directRowsPay(const Bitmap& bitmap) {
    return static_cast<std::size_t>(bitmap.stride()) * static_cast<std::size_t>(bitmap.height()) >= kDirectRowsBytes;
}

struct HeaderJob {
    Bytes data;
    std::FILE* file = nullptr;
    std::unique_ptr<FileSource> source;
    ImageProperties properties;
};

bool runHeader(HeaderJob* job) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = &errors.pub;
    installErrorManager(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    useSource(info, job->data, job->file, job->source);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    job->properties.pixelWidth = info.image_width;
    job->properties.pixelHeight = info.image_height;
    job->properties.hasAlpha = false;
    job->properties.orientation = orientationFromMarkers(info);
    jpeg_destroy_decompress(&info);
    return true;
}

struct DecodeJob {
    Bytes data;
    // When set, the bytes come from this file instead.
    std::FILE* file = nullptr;
    std::unique_ptr<FileSource> source;
    long minLongSide = 0;
    long long maxPixels = 0;
    bool forDisplay = false;
    std::shared_ptr<Bitmap> bitmap;
    std::vector<JSAMPLE> cmykRow;
    ScratchRow scratch;
};

void storeCMYKRow(const JSAMPLE* in, std::uint32_t* out, long width, bool inverted) {
    for (long x = 0; x < width; ++x, in += 4) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        const std::uint32_t r = c * k / 255, g = m * k / 255, b = y * k / 255;
        out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

bool runDecode(DecodeJob* job) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = &errors.pub;
    installErrorManager(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    useSource(info, job->data, job->file, job->source);
    jpeg_read_header(&info, TRUE);
    if (!withinPixelLimit(info.image_width, info.image_height, job->maxPixels)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool cmyk = useWordOutput(info);
    if (job->forDisplay) {
        // Chroma repeated instead of interpolated (upsampling and colour
        // conversion in one pass) and the fast transform: a seventh less time
        // for a few dB off the exact decode, on colourful detail only.
        info.do_fancy_upsampling = FALSE;
        info.dct_method = JDCT_IFAST;
    }
    if (job->minLongSide > 0) {
        // The smallest M/8 scale whose longer side still reaches the target.
        const long longSide = std::max<long>(info.image_width, info.image_height);
        unsigned num = 8;
        for (unsigned m = 1; m < 8; ++m) {
            if ((longSide * static_cast<long>(m) + 7) / 8 >= job->minLongSide) {
                num = m;
                break;
            }
        }
        info.scale_num = num;
        info.scale_denom = 8;
    }
    jpeg_start_decompress(&info);
    // Every row is written below (or the bitmap is dropped on an error).
    job->bitmap = Bitmap::createForOverwrite(info.output_width, info.output_height);
    if (!job->bitmap) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    job->bitmap->setOpaque(true);
    job->bitmap->setBitmapInfo(static_cast<BitmapInfo>(ImageAlphaInfo::NoneSkipLast));
    if (cmyk)
        job->cmykRow.resize(static_cast<std::size_t>(info.output_width) * 4);
    else
        job->scratch.reserve(static_cast<std::size_t>(info.output_width) * 4);
    if (!cmyk && directRowsPay(*job->bitmap)) {
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[kDirectRows];
            const long y = info.output_scanline;
            const long n = std::min<long>(kDirectRows, static_cast<long>(info.output_height) - y);
            for (long k = 0; k < n; ++k) rows[k] = reinterpret_cast<JSAMPROW>(job->bitmap->row(y + k));
            jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(n));
        }
    }
    while (info.output_scanline < info.output_height) {
        const long y = info.output_scanline;
        if (cmyk) {
            JSAMPROW row = job->cmykRow.data();
            jpeg_read_scanlines(&info, &row, 1);
            storeCMYKRow(job->cmykRow.data(), job->bitmap->row(y), info.output_width, info.saw_Adobe_marker);
        } else {
            readRowInto(info, job->scratch, job->bitmap->row(y));
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// A source that suspends at the end of the bytes instead of inventing an
// end of image: the decoder then stops where the data stops.
struct SuspendingSource {
    jpeg_source_mgr pub;
};

void suspendInit(j_decompress_ptr) {}

boolean suspendFill(j_decompress_ptr) {
    return FALSE;
}

void suspendSkip(j_decompress_ptr info, long count) {
    jpeg_source_mgr* src = info->src;
    if (count <= 0) return;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), src->bytes_in_buffer);
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
}

void suspendTerm(j_decompress_ptr) {}

struct PartialJob {
    Bytes data;
    long long maxPixels = 0;
    SuspendingSource source;
    std::shared_ptr<Bitmap> bitmap;
    long rows = 0;
    ScratchRow scratch;
};

// Buffered-image mode takes in every scan that has arrived and shows the
// last whole one over the full area (a baseline file: its rows so far).
bool runPartialDecode(PartialJob* job) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = &errors.pub;
    installErrorManager(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    job->source.pub.next_input_byte = job->data.data();
    job->source.pub.bytes_in_buffer = job->data.size();
    job->source.pub.init_source = suspendInit;
    job->source.pub.fill_input_buffer = suspendFill;
    job->source.pub.skip_input_data = suspendSkip;
    job->source.pub.resync_to_restart = jpeg_resync_to_restart;
    job->source.pub.term_source = suspendTerm;
    info.src = &job->source.pub;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        !withinPixelLimit(info.image_width, info.image_height, job->maxPixels) || info.jpeg_color_space == JCS_CMYK ||
        info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    info.out_color_space = JCS_EXT_BGRA;
#else
    info.out_color_space = JCS_EXT_ARGB;
#endif
    info.dct_method = JDCT_ISLOW;
    info.buffered_image = TRUE;
    if (!jpeg_start_decompress(&info)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    int status;
    do {
        status = jpeg_consume_input(&info);
    } while (status != JPEG_SUSPENDED && status != JPEG_REACHED_EOI);
    // Show the last whole scan; the first scan, until it is whole, shows what it has.
    const bool whole = status == JPEG_REACHED_EOI || info.input_iMCU_row >= info.total_iMCU_rows;
    const int scan = whole || info.input_scan_number <= 1 ? info.input_scan_number : info.input_scan_number - 1;
    jpeg_start_output(&info, scan);
    job->bitmap = Bitmap::create(info.output_width, info.output_height);
    if (!job->bitmap) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    job->scratch.reserve(static_cast<std::size_t>(info.output_width) * 4);
    while (info.output_scanline < info.output_height)
        if (!readRowInto(info, job->scratch, job->bitmap->row(info.output_scanline))) break;
    job->rows = info.output_scanline;
    jpeg_destroy_decompress(&info);
    return true;
}

struct RowsJob {
    std::FILE* file = nullptr;
    std::unique_ptr<FileSource> source;
    long firstRow = 0;
    long rowCount = 0;
    long long maxPixels = 0;
    std::shared_ptr<Bitmap> bitmap;
    std::vector<JSAMPLE> row;
    ScratchRow scratch;
};

bool runRows(RowsJob* job) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = &errors.pub;
    installErrorManager(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    useSource(info, {}, job->file, job->source);
    jpeg_read_header(&info, TRUE);
    const long height = static_cast<long>(info.image_height);
    const long first = std::min(job->firstRow, height);
    const long count = std::min(job->rowCount, height - first);
    if (count <= 0 || !withinPixelLimit(info.image_width, count, job->maxPixels)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool cmyk = useWordOutput(info);
    jpeg_start_decompress(&info);
    job->bitmap = Bitmap::create(info.output_width, count);
    if (!job->bitmap) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    job->bitmap->setOpaque(true);
    job->bitmap->setBitmapInfo(static_cast<BitmapInfo>(ImageAlphaInfo::NoneSkipLast));
    // Rows above the band are entropy-decoded only; none is kept.
    if (first > 0 && jpeg_skip_scanlines(&info, static_cast<JDIMENSION>(first)) != static_cast<JDIMENSION>(first)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (cmyk)
        job->row.resize(static_cast<std::size_t>(info.output_width) * 4);
    else
        job->scratch.reserve(static_cast<std::size_t>(info.output_width) * 4);
    for (long y = 0; y < count; ++y) {
        JSAMPROW row = job->row.data();
        const bool read =
            cmyk ? jpeg_read_scanlines(&info, &row, 1) == 1 : readRowInto(info, job->scratch, job->bitmap->row(y));
        if (!read) {
            jpeg_destroy_decompress(&info);
            return false;
        }
        if (cmyk) storeCMYKRow(job->row.data(), job->bitmap->row(y), info.output_width, info.saw_Adobe_marker);
    }
    // The rows below are never read.
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

struct EncodeJob {
    const Bitmap* bitmap = nullptr;
    // The part encoded, in pixels: all of the bitmap unless set.
    long left = 0, top = 0, width = 0, height = 0;
    int quality = 75;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool runEncode(EncodeJob* job) {
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = &errors.pub;
    installErrorManager(errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &job->buffer, &job->size);
    info.image_width = static_cast<JDIMENSION>(job->width);
    info.image_height = static_cast<JDIMENSION>(job->height);
    info.input_components = 4;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    info.in_color_space = JCS_EXT_BGRX;
#else
    info.in_color_space = JCS_EXT_XRGB;
#endif
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, job->quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            reinterpret_cast<const JSAMPLE*>(job->bitmap->row(job->top + info.next_scanline) + job->left));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

std::optional<ImageProperties> readJPEGHeader(Bytes data) {
    HeaderJob job;
    job.data = data;
    if (!runHeader(&job)) return std::nullopt;
    return job.properties;
}

std::shared_ptr<Bitmap> decodeJPEG(Bytes data, long minLongSide, long long maxPixels) {
    DecodeJob job;
    job.data = data;
    job.minLongSide = minLongSide;
    job.maxPixels = maxPixels;
    if (!runDecode(&job)) return nullptr;
    return job.bitmap;
}

std::optional<ImageProperties> readJPEGHeaderFromFile(const std::string& path) {
    JpegFile file{std::fopen(path.c_str(), "rb")};
    if (!file.file) return std::nullopt;
    HeaderJob job;
    job.file = file.file;
    if (!runHeader(&job)) return std::nullopt;
    return job.properties;
}

std::shared_ptr<Bitmap> decodeJPEGFromFile(const std::string& path, long minLongSide, long long maxPixels,
                                           bool forDisplay) {
    JpegFile file{std::fopen(path.c_str(), "rb")};
    if (!file.file) return nullptr;
    DecodeJob job;
    job.file = file.file;
    job.minLongSide = minLongSide;
    job.maxPixels = maxPixels;
    job.forDisplay = forDisplay;
    if (!runDecode(&job)) return nullptr;
    return job.bitmap;
}

std::shared_ptr<Bitmap> decodeJPEGRowsFromFile(const std::string& path, long firstRow, long rowCount,
                                               long long maxPixels) {
    if (firstRow < 0 || rowCount <= 0) return nullptr;
    JpegFile file{std::fopen(path.c_str(), "rb")};
    if (!file.file) return nullptr;
    RowsJob job;
    job.file = file.file;
    job.firstRow = firstRow;
    job.rowCount = rowCount;
    job.maxPixels = maxPixels;
    if (!runRows(&job)) return nullptr;
    return job.bitmap;
}

std::shared_ptr<Bitmap> decodePartialJPEG(Bytes data, long long maxPixels) {
    PartialJob job;
    job.data = data;
    job.maxPixels = maxPixels;
    if (!runPartialDecode(&job) || job.rows <= 0) return nullptr;
    auto bitmap = job.rows == job.bitmap->height() ? job.bitmap : Bitmap::create(job.bitmap->width(), job.rows);
    if (!bitmap) return nullptr;
    if (bitmap != job.bitmap)
        for (long y = 0; y < job.rows; ++y)
            std::memcpy(bitmap->row(y), job.bitmap->row(y), static_cast<std::size_t>(bitmap->width()) * 4);
    bitmap->setOpaque(true);
    bitmap->setBitmapInfo(static_cast<BitmapInfo>(ImageAlphaInfo::NoneSkipLast));
    return bitmap;
}

std::optional<std::vector<std::uint8_t>> encodeJPEG(const Bitmap& bitmap, int quality) {
    return encodeJPEGPart(bitmap, 0, 0, bitmap.width(), bitmap.height(), quality);
}

std::optional<std::vector<std::uint8_t>> encodeJPEGPart(const Bitmap& bitmap, long left, long top, long width,
                                                        long height, int quality) {
    if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > bitmap.width() ||
        top + height > bitmap.height())
        return std::nullopt;
    EncodeJob job;
    job.bitmap = &bitmap;
    job.left = left;
    job.top = top;
    job.width = width;
    job.height = height;
    job.quality = quality;
    const bool ok = runEncode(&job);
    std::optional<std::vector<std::uint8_t>> result;
    if (ok && job.buffer) result.emplace(job.buffer, job.buffer + job.size);
    std::free(job.buffer);
    return result;
}

}  // namespace pf::internal
