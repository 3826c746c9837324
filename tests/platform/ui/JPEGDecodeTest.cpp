// JPEG pixels, every way they are decoded, against libjpeg-turbo's own
// output for the same file: the words must be the very bytes it gives, for
// widths whose rows start aligned and widths whose rows do not.

#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

namespace {

using pf::ImageSource;

struct JpegReference {
    long width = 0;
    long height = 0;
    std::vector<std::uint8_t> pixels;  // rows of width * 4 bytes
    // Rows are packed with no padding, so row y starts at y * width * 4: for a width of 200, row 3
    // starts at byte 2400. The row number is not checked against the height.
    const std::uint8_t* row(long y) const { return pixels.data() + y * width * 4; }
};

// `pub` has to stay the first member. The library is given a pointer to it, and the error handler
// casts that pointer back to the whole struct to reach `jump`.
struct JpegReferenceErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// The library does not expect this handler to return, and its default one ends the process.
// Jumping back makes `setjmp` return 1 in the decode function, which then reports failure.
[[noreturn]] void jpegReferenceError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegReferenceErrors*>(info->err)->jump, 1);
}

// Straight libjpeg-turbo, into one buffer: the bitmap's words in memory order
// (as the codec asks for them), at scale num/8; `fast`: the settings of a
// decode for display (chroma repeated, the fast transform).
bool jpegReferenceDecode(const std::vector<std::uint8_t>& data, unsigned num, JpegReference& out, bool fast = false) {
    jpeg_decompress_struct info;
    JpegReferenceErrors errors;
    info.err = jpeg_std_error(&errors.pub);
    // `jpeg_std_error` fills in every handler, so the replacement has to come after it or it would
    // be overwritten.
    errors.pub.error_exit = jpegReferenceError;
    // The jump target is set before the first library call that can fail. A later error lands here
    // with a non-zero value, the decoder is released and the result is false; `out` may by then be
    // partly filled and must not be used.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // The library reads straight from this memory without copying it, so `data` has to live until
    // the decode is over.
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // A pixel is a 32-bit word with alpha in the top byte and blue in the lowest. Little-endian
    // memory holds the lowest byte first, which gives B, G, R, A; big-endian memory holds the same
    // word as A, R, G, B.
    info.out_color_space = JCS_EXT_BGRA;
#else
    info.out_color_space = JCS_EXT_ARGB;
#endif
    // These settings have to stand between reading the header and starting the decode: reading the
    // header sets the defaults, and starting fixes the choices.
    info.dct_method = fast ? JDCT_IFAST : JDCT_ISLOW;
    if (fast) info.do_fancy_upsampling = FALSE;
    // With 8 as the denominator, 8 is full size, 4 is half and 2 is a quarter, so a width of 200
    // comes out as 200, 100 or 50.
    info.scale_num = num;
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    // The output size is taken only now, because it depends on the scale and is worked out when
    // the decode starts.
    out.width = info.output_width;
    out.height = info.output_height;
    out.pixels.assign(static_cast<std::size_t>(out.width * out.height * 4), 0);
    // Each call reads one row and moves `output_scanline` on by one, so the row pointer is worked
    // out again from it every time and the loop ends after the last row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// How many of `rows` rows (from `top`) differ from the reference's.
long jpegDifferingRows(const pf::Bitmap& bitmap, const JpegReference& reference, long top = 0) {
    // Rows are compared one at a time because the bitmap may pad its rows while the reference does
    // not. All four bytes of a pixel count, the unused one too. The bitmap must be as wide as the
    // reference, and top plus its height must not pass the reference's last row; neither is
    // checked here.
    long differing = 0;
    for (long y = 0; y < bitmap.height(); ++y)
        if (std::memcmp(bitmap.row(y), reference.row(top + y), static_cast<std::size_t>(reference.width) * 4) != 0)
            ++differing;
    return differing;
}

class JPEGDecodeTest : public pftest::HomeTest {
protected:
    std::string path(const std::string& name) const { return home_.path() + "/" + name; }
    static std::vector<std::uint8_t> read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

struct JpegDecodeCase {
    const char* name;
    const char* size;
    std::vector<std::string> options;
};

// 200, 8 and 1600 wide: every row starts 32-byte aligned; the others: not all do.
const JpegDecodeCase kJpegDecodeCases[] = {
    {"420-200", "200x200", {"-sampling-factor", "2x2"}},
    {"420-201", "201x67", {"-sampling-factor", "2x2"}},
    {"444-8", "8x9", {"-sampling-factor", "1x1"}},
    {"422-37", "37x50", {"-sampling-factor", "2x1"}},
    {"gray-120", "120x33", {"-colorspace", "Gray"}},
    {"progressive-96", "96x70", {"-interlace", "JPEG"}},
    {"one-column", "1x40", {}},
    // Past 8 MiB of pixels the rows are written in place, many at a time; the
    // height leaves a short last batch.
    {"420-large", "1600x1321", {"-sampling-factor", "2x2"}},
};

// The size and seed come before the plasma because they steer how it is made, and the encoding
// options come after it. The seed fixes the picture, so a failure can be repeated with the same
// pixels.
std::vector<std::string> jpegFixtureArgs(const JpegDecodeCase& c, int seed) {
    std::vector<std::string> args = {"-size", c.size, "-seed", std::to_string(seed), "plasma:fractal"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-quality", "80"});
    return args;
}

TEST_F(JPEGDecodeTest, WholeImagesFromBytesAndFilesAreLibjpegsPixels) {
    int seed = 0;
    for (const JpegDecodeCase& c : kJpegDecodeCases) {
        SCOPED_TRACE(c.name);
        // The case name is part of the file name, so no case reads a file written for another.
        const std::string file = path(std::string(c.name) + ".jpg");
        pftest::makeImage(jpegFixtureArgs(c, ++seed), file);
        const auto data = read(file);
        JpegReference reference;
        ASSERT_TRUE(jpegReferenceDecode(data, 8, reference));
        auto fromBytes = ImageSource::createWithData(data)->createImageAtIndex(0);
        auto fromFile = ImageSource::createWithPath(file)->createImageAtIndex(0);
        // Bytes and file go through the same checks, so both routes have to give the reference's
        // pixels and not merely agree with each other.
        for (const auto& image : {fromBytes, fromFile}) {
            ASSERT_TRUE(image && image->bitmap());
            const auto& bitmap = *image->bitmap();
            // The sizes are asserted before the rows are compared, because a mismatch would make
            // the comparison read past the end of a row or of the reference.
            ASSERT_EQ(bitmap.width(), reference.width);
            ASSERT_EQ(bitmap.height(), reference.height);
            EXPECT_EQ(jpegDifferingRows(bitmap, reference), 0);
            EXPECT_TRUE(bitmap.isOpaque());
            // JPEG has no alpha, so the fourth byte of a pixel is there but carries no meaning.
            EXPECT_EQ(bitmap.alphaInfo(), pf::ImageAlphaInfo::NoneSkipLast);
        }
    }
}

// Peak signal to noise of the colour bytes, in dB.
double jpegPSNR(const pf::Bitmap& bitmap, const JpegReference& reference) {
    double squares = 0;
    long count = 0;
    for (long y = 0; y < bitmap.height(); ++y) {
        const auto* a = reinterpret_cast<const std::uint8_t*>(bitmap.row(y));
        const std::uint8_t* b = reference.row(y);
        for (long x = 0; x < reference.width * 4; ++x) {
            // The fourth byte is left out of both the sum and the count. It is the same in every
            // pixel and would make the error look smaller than it is.
            if (x % 4 == 3) continue;
            const double d = static_cast<double>(a[x]) - static_cast<double>(b[x]);
            squares += d * d;
            ++count;
        }
    }
    // Identical pixels would mean dividing by zero below, so they give 99, well above the bound
    // the test uses.
    if (squares == 0) return 99;
    // This is 10 * log10(255² / mean squared error). A mean squared error of about 32.6, or some
    // 5.7 steps per channel, gives 33 dB.
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(count) / squares);
}

TEST_F(JPEGDecodeTest, DisplayDecodesOfFilesAreLibjpegsFastPixelsCloseToTheExactOnes) {
    int seed = 20;
    for (const JpegDecodeCase& c : kJpegDecodeCases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(std::string("display-") + c.name + ".jpg");
        pftest::makeImage(jpegFixtureArgs(c, ++seed), file);
        const auto data = read(file);
        // Two references of the same file: the fast one must be matched byte for byte, and the
        // exact one shows how far the fast settings stray.
        JpegReference fast, exact;
        ASSERT_TRUE(jpegReferenceDecode(data, 8, fast, true));
        ASSERT_TRUE(jpegReferenceDecode(data, 8, exact));
        // The file route is the one that takes the fast settings; the same call on bytes in
        // memory, further down, is held to the exact reference.
        auto image = ImageSource::createWithPath(file)->createDisplayImageAtIndex(0);
        ASSERT_TRUE(image && image->bitmap());
        const auto& bitmap = *image->bitmap();
        ASSERT_EQ(bitmap.width(), fast.width);
        ASSERT_EQ(bitmap.height(), fast.height);
        EXPECT_EQ(jpegDifferingRows(bitmap, fast), 0);
        EXPECT_TRUE(bitmap.isOpaque());
        // Plasma is all colour detail, the worst case for repeated chroma; a
        // photo comes out well above this.
        EXPECT_GE(jpegPSNR(bitmap, exact), 33);
        // Bytes in memory keep the exact decode.
        auto fromBytes = ImageSource::createWithData(data)->createDisplayImageAtIndex(0);
        ASSERT_TRUE(fromBytes && fromBytes->bitmap());
        EXPECT_EQ(jpegDifferingRows(*fromBytes->bitmap(), exact), 0);
    }
}

TEST_F(JPEGDecodeTest, ADisplayDecodeKeepsTheOrientationAndRefusesBrokenFiles) {
    const std::string file = path("turned.jpg");
    pftest::makeImage({"-size", "60x40", "plasma:fractal", "-quality", "80"}, file);
    // Orientation 6 marks a picture to be shown a quarter turn round, so the stored 60 x 40 is
    // reported as 40 x 60.
    pftest::insertJPEGExif(file, 6);
    auto image = ImageSource::createWithPath(file)->createDisplayImageAtIndex(0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageOrientation(), pf::ImageOrientation::Right);
    EXPECT_EQ(image->size(), (pf::Size{40, 60}));
    // Cut short: no image.
    auto whole = read(file);
    const std::string cut = path("cut.jpg");
    // The stream is a temporary and closes at the end of the statement, so the half file is fully
    // written before the source opens it.
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(whole.size() / 2));
    auto source = ImageSource::createWithPath(cut);
    // Having no source at all and having a source that gives no image both count as a refusal.
    EXPECT_FALSE(source && source->createDisplayImageAtIndex(0));
}

TEST_F(JPEGDecodeTest, ScaledDecodesAreLibjpegsPixelsAtThatScale) {
    // The longer side is 200, so the scaled sizes are 50 x 40 at 2/8 and 100 x 80 at 4/8, with
    // nothing to round on either side.
    const JpegDecodeCase c{"420-200", "200x160", {"-sampling-factor", "2x2"}};
    const std::string file = path("scaled.jpg");
    pftest::makeImage(jpegFixtureArgs(c, 7), file);
    const auto data = read(file);
    // Thumbnails of 50 and 100 pixels decode at 2/8 and 4/8, which land on them exactly.
    for (const auto& [side, num] : {std::pair{50.0, 2u}, std::pair{100.0, 4u}}) {
        SCOPED_TRACE(side);
        JpegReference reference;
        ASSERT_TRUE(jpegReferenceDecode(data, num, reference));
        auto image = ImageSource::createWithData(data)->createThumbnailAtIndex(0, side, false, true);
        ASSERT_TRUE(image && image->bitmap());
        // The decoded size has to be the thumbnail size itself. If the image were resized after
        // the decode, its bytes would no longer match the library's.
        ASSERT_EQ(image->bitmap()->width(), reference.width);
        ASSERT_EQ(image->bitmap()->height(), reference.height);
        EXPECT_EQ(jpegDifferingRows(*image->bitmap(), reference), 0);
    }
}

TEST_F(JPEGDecodeTest, BandsOfAFileAreTheWholeDecodesRows) {
    int seed = 20;
    // The shared table is copied so that one more case can be added for this test alone.
    std::vector<JpegDecodeCase> cases(std::begin(kJpegDecodeCases), std::end(kJpegDecodeCases));
    // CMYK is converted by the codec itself: the band must match its whole decode.
    cases.push_back({"cmyk-41", "41x30", {"-colorspace", "CMYK"}});
    for (const JpegDecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(std::string("band-") + c.name + ".jpg");
        pftest::makeImage(jpegFixtureArgs(c, ++seed), file);
        // The reference here is the codec's own whole decode and not the library's output, which
        // also makes the test work for CMYK.
        auto whole = ImageSource::createWithPath(file)->createImageAtIndex(0);
        ASSERT_TRUE(whole && whole->bitmap());
        const auto& all = *whole->bitmap();
        JpegReference reference{all.width(), all.height(), {}};
        reference.pixels.resize(static_cast<std::size_t>(all.width() * all.height() * 4));
        // The rows are copied one by one into a packed buffer, since the comparison expects them
        // without padding.
        for (long y = 0; y < all.height(); ++y)
            std::memcpy(reference.pixels.data() + y * all.width() * 4, all.row(y),
                        static_cast<std::size_t>(all.width()) * 4);
        // A second image is made from the file and cropped before its own bitmap is asked for;
        // `whole` serves only as the reference.
        auto lazy = pf::Image::imageWithContentsOfFile(file);
        ASSERT_TRUE(lazy);
        // The band is the middle third: for a height of 1321 it starts at row 440 and takes 440
        // rows, up to row 879. The lower bound of 1 keeps the band from being empty when a picture
        // has fewer than three rows.
        const long top = all.height() / 3, rows = std::max(1L, all.height() / 3);
        auto band = lazy->imageByCroppingToRect(
            pf::Rect{{0, static_cast<double>(top)}, {static_cast<double>(all.width()), static_cast<double>(rows)}});
        ASSERT_TRUE(band && band->bitmap());
        ASSERT_EQ(band->bitmap()->height(), rows);
        // Row 0 of the band is row `top` of the whole picture, so the comparison starts that far
        // down in the reference.
        EXPECT_EQ(jpegDifferingRows(*band->bitmap(), reference, top), 0);
    }
}

TEST_F(JPEGDecodeTest, TheRowsSoFarOfAnArrivingFileAreLibjpegsRows) {
    // At four bytes a pixel, rows of 200 take 800 bytes, a multiple of 32, and rows of 75 take
    // 300, which is not. The two sizes thus cover both kinds of row start.
    for (const char* size : {"200x120", "75x90"}) {
        SCOPED_TRACE(size);
        const std::string file = path(std::string("arriving-") + size + ".jpg");
        pftest::makeImage({"-size", size, "-seed", "3", "plasma:fractal", "-quality", "80"}, file);
        const auto data = read(file);
        JpegReference reference;
        ASSERT_TRUE(jpegReferenceDecode(data, 8, reference));
        auto source = ImageSource::createIncremental();
        source->updateData({data.begin(), data.begin() + static_cast<long>(data.size() * 2 / 3)}, false);
        auto image = source->createImageAtIndex(0);
        ASSERT_TRUE(image && image->bitmap());
        const auto& bitmap = *image->bitmap();
        ASSERT_EQ(bitmap.width(), reference.width);
        EXPECT_GT(bitmap.height(), 0);
        // Fewer rows than the full height shows that the image really is a partial one; a complete
        // picture would make the row check below say nothing about arriving data.
        EXPECT_LT(bitmap.height(), reference.height);
        // No tolerance is given: a row that is shown early must already have its final bytes, down
        // to the last one in the partial image.
        EXPECT_EQ(jpegDifferingRows(bitmap, reference), 0);
    }
}

}  // namespace
