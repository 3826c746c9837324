/*
 * Checks ImageSource from file to pixels and back: format detection, properties, decoding,
 * orientation, thumbnails, encoding, redrawing and the refusal of bad input. ImageMagick writes
 * the input files and also acts as the independent judge, through its auto-orient and identify.
 * Damaged and oversized files start as valid ones with a few bytes changed, so that one known
 * defect is what fails. A source is created even for unreadable bytes; the failure appears in its
 * status, its count or a null image.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

namespace {

using pf::ImageSource;

class ImageSourceTest : public pftest::HomeTest {
protected:
    std::string path(const std::string& name) const { return home_.path() + "/" + name; }

    std::vector<std::uint8_t> read(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& file, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Looser than an exact match because several of the formats are lossy. Alpha is not compared.
    static bool near(std::uint32_t pixel, int r, int g, int b, int tolerance = 40) {
        return std::abs(pf::redOf(pixel) - r) <= tolerance && std::abs(pf::greenOf(pixel) - g) <= tolerance &&
               std::abs(pf::blueOf(pixel) - b) <= tolerance;
    }
};

TEST_F(ImageSourceTest, DecodesEveryFormatAtItsSize) {
    // One row per format, with the type and identifier the source has to report for it.
    struct Case {
        const char* file;
        pf::ImageFileType type;
        const char* identifier;
    } cases[] = {
        {"a.jpg", pf::ImageFileType::JPEG, "public.jpeg"},
        {"a.png", pf::ImageFileType::PNG, "public.png"},
        {"a.gif", pf::ImageFileType::GIF, "com.compuserve.gif"},
        {"a.webp", pf::ImageFileType::WebP, "org.webmproject.webp"},
        {"a.heic", pf::ImageFileType::HEIC, "public.heic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The odd width of 141 makes rounding visible in the thumbnail size further down.
        pftest::makeSolidImage("141x100", "red", path(c.file));
        auto source = ImageSource::createWithPath(path(c.file));
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), c.type);
        EXPECT_EQ(source->typeIdentifier(), c.identifier);
        EXPECT_EQ(source->status(), pf::ImageSourceStatus::Complete);
        auto properties = source->propertiesAtIndex(0);
        ASSERT_TRUE(properties);
        EXPECT_EQ(properties->pixelWidth, 141);
        EXPECT_EQ(properties->pixelHeight, 100);
        auto image = source->createImageAtIndex(0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (pf::Size{141, 100}));
        auto bitmap = image->bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(near(bitmap->pixel(70, 50), 255, 0, 0)) << std::hex << bitmap->pixel(70, 50);
        EXPECT_EQ(pf::alphaOf(bitmap->pixel(0, 0)), 255);
        auto thumbnail = source->createThumbnailAtIndex(0, 50);
        ASSERT_TRUE(thumbnail);
        // The longer side becomes 50, and the other is 100 x 50 / 141 = 35.46, cut down to 35.
        EXPECT_EQ(thumbnail->size(), (pf::Size{50, 35}));
        EXPECT_TRUE(near(thumbnail->bitmap()->pixel(25, 17), 255, 0, 0))
            << std::hex << thumbnail->bitmap()->pixel(25, 17);
        // A file's image, as uploads and the viewer open it.
        auto fromFile = pf::Image::imageWithContentsOfFile(path(c.file));
        ASSERT_TRUE(fromFile && fromFile->bitmap());
        EXPECT_EQ(fromFile->size(), (pf::Size{141, 100}));
    }
}

TEST_F(ImageSourceTest, PNGAlphaIsPremultiplied) {
    pftest::makeSolidImage("10x10", "rgba(255,0,0,0.5)", path("half.png"));
    auto image = ImageSource::createWithPath(path("half.png"))->createImageAtIndex(0);
    ASSERT_TRUE(image);
    const std::uint32_t p = image->bitmap()->pixel(5, 5);
    EXPECT_NEAR(pf::alphaOf(p), 128, 2);
    // Half alpha is about 128, and premultiplied red is 255 x 0.5, also about 128. Stored without
    // premultiplying, red would read 255.
    EXPECT_NEAR(pf::redOf(p), 128, 2);
    EXPECT_FALSE(image->bitmap()->isOpaque());
}

// A 40x20 picture: red on the left half, blue on the right. Stored with an
// EXIF orientation, it must be seen as ImageMagick's auto-orient sees it.
TEST_F(ImageSourceTest, ThumbnailsApplyTheEXIFOrientation) {
    // Width and height are those of the upright picture. Orientations 5 to 8 include a quarter
    // turn, so the stored 40 x 20 becomes 20 x 40.
    struct Case {
        const char* orient;
        int exif;
        long width, height;
    } cases[] = {
        {"TopLeft", 1, 40, 20}, {"TopRight", 2, 40, 20}, {"BottomRight", 3, 40, 20}, {"BottomLeft", 4, 40, 20},
        {"LeftTop", 5, 20, 40}, {"RightTop", 6, 20, 40}, {"RightBottom", 7, 20, 40}, {"LeftBottom", 8, 20, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orient);
        const std::string stored = path(std::string("o-") + c.orient + ".jpg");
        const std::string upright = path(std::string("u-") + c.orient + ".png");
        const std::string plain = path(std::string("p-") + c.orient + ".jpg");
        // Red fills the top left quarter, lime the bottom right and blue the other two. Together
        // with the side lengths, the corner colours then differ for each of the eight
        // orientations.
        pftest::makeImage({"-size", "40x20", "xc:blue", "-fill", "red", "-draw", "rectangle 0,0 19,9", "-fill", "lime",
                           "-draw", "rectangle 20,10 39,19", "-quality", "95"},
                          plain);
        // Gives the file an EXIF block with orientation 1, so that there is a tag for the next
        // step to change.
        pftest::insertJPEGExif(plain, 1);
        pftest::makeImage({plain, "-orient", c.orient}, stored);
        pftest::makeImage({stored, "-auto-orient"}, upright);
        // Checks the fixture before the decoder: if the tag had not been written, the comparisons
        // below would prove nothing.
        EXPECT_EQ(pftest::identifyFormat(stored, "%[EXIF:Orientation]"), std::to_string(c.exif));

        auto source = ImageSource::createWithPath(stored);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->propertiesAtIndex(0)->orientation, c.exif);
        // 1000 is more than either side, so the thumbnail is turned but not scaled and can be
        // compared pixel by pixel.
        auto thumb = source->createThumbnailAtIndex(0, 1000);
        ASSERT_TRUE(thumb);
        auto expected = ImageSource::createWithPath(upright)->createImageAtIndex(0);
        ASSERT_EQ(thumb->bitmap()->width(), c.width);
        ASSERT_EQ(thumb->bitmap()->height(), c.height);
        ASSERT_EQ(expected->bitmap()->width(), c.width);
        // Two pixels in from the near edges and three from the far ones, which gives one sample in
        // each quarter, clear of the seams that JPEG smears.
        for (long y : {2L, c.height - 3})
            for (long x : {2L, c.width - 3}) {
                const std::uint32_t want = expected->bitmap()->pixel(x, y);
                EXPECT_TRUE(near(thumb->bitmap()->pixel(x, y), pf::redOf(want), pf::greenOf(want), pf::blueOf(want)))
                    << x << "," << y;
            }
        // The full image keeps the stored pixels and says how to turn them:
        // its size is the upright one, and encoding writes it upright.
        auto full = source->createImageAtIndex(0);
        EXPECT_EQ(full->size(), (pf::Size{static_cast<double>(c.width), static_cast<double>(c.height)}));
        // The bitmap is 40 wide even when the size says 20 x 40. Code that reads pixels directly
        // has to apply the orientation itself.
        EXPECT_EQ(full->bitmap()->width(), 40);
        auto png = pf::ImagePNGRepresentation(*full);
        ASSERT_TRUE(png);
        // Width and corner show that the turn was made in the pixels when encoding, and was not
        // left to a tag in the PNG.
        auto reread = ImageSource::createWithData(*png)->createImageAtIndex(0);
        ASSERT_EQ(reread->bitmap()->width(), c.width);
        const std::uint32_t corner = expected->bitmap()->pixel(2, 2);
        EXPECT_TRUE(near(reread->bitmap()->pixel(2, 2), pf::redOf(corner), pf::greenOf(corner), pf::blueOf(corner)));

        // The same orientation in a PNG's eXIf chunk.
        const std::string png6 = path(std::string("x-") + c.orient + ".png");
        // Strips the metadata first, so the inserted chunk is the only thing that carries an
        // orientation.
        pftest::makeImage({plain, "-strip"}, png6);
        pftest::insertPNGExif(png6, c.exif);
        auto fromPNG = ImageSource::createWithPath(png6);
        ASSERT_EQ(fromPNG->status(), pf::ImageSourceStatus::Complete);
        EXPECT_EQ(fromPNG->propertiesAtIndex(0)->orientation, c.exif);
        auto pngThumb = fromPNG->createThumbnailAtIndex(0, 1000);
        ASSERT_EQ(pngThumb->bitmap()->width(), c.width);
        EXPECT_TRUE(near(pngThumb->bitmap()->pixel(2, 2), pf::redOf(corner), pf::greenOf(corner), pf::blueOf(corner)));
    }
}

TEST_F(ImageSourceTest, ThumbnailsFitTheLargestPixelSizeAndNeverGrow) {
    pftest::makeSolidImage("4000x3000", "gray", path("big.jpg"));
    pftest::makeSolidImage("300x600", "gray", path("tall.png"));
    // The limit applies to the longer side and fractions are cut off: 4000 x 3000 within 266.67
    // gives 266 x 200. For the tall picture the height is what counts, so 100 gives 50 x 100. A
    // limit above or equal to the longer side leaves the size alone.
    struct Case {
        const char* file;
        double max;
        long width, height;
    } cases[] = {
        {"big.jpg", 266.67, 266, 200}, {"big.jpg", 200, 200, 150},  {"big.jpg", 5000, 4000, 3000},
        {"tall.png", 100, 50, 100},    {"tall.png", 600, 300, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.max));
        auto thumb = ImageSource::createWithPath(path(c.file))->createThumbnailAtIndex(0, c.max);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->bitmap()->width(), c.width);
        EXPECT_EQ(thumb->bitmap()->height(), c.height);
    }
}

TEST_F(ImageSourceTest, EncodesJPEGAndPNGThatIdentifyReads) {
    pftest::makeImage({"-size", "120x80", "gradient:red-blue"}, path("g.png"));
    auto image = ImageSource::createWithPath(path("g.png"))->createImageAtIndex(0);
    ASSERT_TRUE(image);
    auto jpeg = pf::ImageJPEGRepresentation(*image, 0.8);
    auto png = pf::ImagePNGRepresentation(*image);
    ASSERT_TRUE(jpeg && png);
    write(path("out.jpg"), *jpeg);
    write(path("out.png"), *png);
    // The quality of 0.8 passed to the encoder is read back by identify as 80, on a scale to 100.
    EXPECT_EQ(pftest::identifyFormat(path("out.jpg"), "%m %w %h %Q"), "JPEG 120 80 80");
    EXPECT_EQ(pftest::identifyFormat(path("out.png"), "%m %w %h"), "PNG 120 80");
    // Only the order of the sizes is checked, as exact byte counts depend on the encoder.
    auto low = pf::ImageJPEGRepresentation(*image, 0.1);
    EXPECT_LT(low->size(), jpeg->size());
    // No pixels, nothing to encode.
    EXPECT_FALSE(pf::ImageJPEGRepresentation(*pf::Image::create({10, 10}), 0.8));
}

TEST_F(ImageSourceTest, RedrawFillsCropsAndFits) {
    // 300x100: red, then green in the middle third, then blue.
    pftest::makeImage({"-size", "300x100", "xc:red", "-fill", "lime", "-draw", "rectangle 100,0 199,99", "-fill",
                       "blue", "-draw", "rectangle 200,0 299,99"},
                      path("bands.png"));
    auto image = ImageSource::createWithPath(path("bands.png"))->createImageAtIndex(0);
    ASSERT_TRUE(image);
    // Fill: the square shows only the middle third.
    auto fill = pf::redrawImage(*image, {50, 50}, 1, pf::ImageContentMode::AspectFill);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->bitmap()->width(), 50);
    EXPECT_EQ(fill->bitmap()->height(), 50);
    // The scale is the larger of 50/300 and 50/100, so the strip becomes 150 x 50 with 50 columns
    // cut from each side. What remains is source columns 100 to 199, the lime band; the samples at
    // 1 and 48 would catch a crop that is off centre.
    for (long x : {1L, 25L, 48L}) EXPECT_TRUE(near(fill->bitmap()->pixel(x, 25), 0, 255, 0)) << x;
    EXPECT_TRUE(fill->bitmap()->isOpaque());
    // Fit: the whole strip, centred, transparent above and below.
    auto fit = pf::redrawImage(*image, {60, 60}, 1, pf::ImageContentMode::AspectFit);
    // Here the smaller scale wins, 60/300 = 0.2, so the strip is 60 x 20 and lies in rows 20 to
    // 39. Row 2 is above it and row 30 inside.
    EXPECT_EQ(pf::alphaOf(fit->bitmap()->pixel(30, 2)), 0);
    EXPECT_TRUE(near(fit->bitmap()->pixel(2, 30), 255, 0, 0));
    EXPECT_TRUE(near(fit->bitmap()->pixel(57, 30), 0, 0, 255));
    EXPECT_FALSE(fit->bitmap()->isOpaque());
    // Stretch at scale 2: pixels are the size times the scale, the size stays in points.
    auto stretch = pf::redrawImage(*image, {30, 20.5}, 2, pf::ImageContentMode::ScaleToFill);
    EXPECT_EQ(stretch->bitmap()->width(), 60);
    // 20.5 points at scale 2 are exactly 41 pixels, so a half point is not lost.
    EXPECT_EQ(stretch->bitmap()->height(), 41);
    EXPECT_EQ(stretch->size(), (pf::Size{30, 20.5}));
    EXPECT_EQ(stretch->scale(), 2);
}

TEST_F(ImageSourceTest, FileImagesDecodeOnFirstUse) {
    pftest::makeSolidImage("30x20", "blue", path("lazy.png"));
    auto image = pf::Image::imageWithContentsOfFile(path("lazy.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (pf::Size{30, 20}));
    // Asking for the size has not decoded the pixels. This check has to come before the first call
    // to bitmap(), which does decode them and changes the answer.
    EXPECT_FALSE(image->isDecoded());
    ASSERT_TRUE(image->bitmap());
    EXPECT_TRUE(image->isDecoded());
    // A missing file is reported at opening, not put off until the pixels are needed.
    EXPECT_FALSE(pf::Image::imageWithContentsOfFile(path("missing.png")));
}

// Broken files: each gives no image and the process goes on (run under ASan).
TEST_F(ImageSourceTest, BadInputGivesNoImage) {
    // A fractal picture has detail all over and compresses poorly, so cutting its file in half
    // removes real picture data.
    pftest::makeImage({"-size", "400x300", "plasma:fractal", "-seed", "3"}, path("good.jpg"));
    pftest::makeImage({"-size", "400x300", "plasma:fractal", "-seed", "3"}, path("good.png"));
    pftest::makeImage({"-size", "400x300", "plasma:fractal", "-seed", "3"}, path("good.gif"));
    pftest::makeImage({"-size", "400x300", "plasma:fractal", "-seed", "3"}, path("good.webp"));
    pftest::makeImage({"-size", "400x300", "plasma:fractal", "-seed", "3"}, path("good.heic"));

    std::vector<std::uint8_t> jpeg = read(path("good.jpg"));
    write(path("truncated.jpg"), {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)});

    // Flip a byte inside the first IDAT chunk's data: its CRC no longer matches.
    std::vector<std::uint8_t> png = read(path("good.png"));
    std::string text(png.begin(), png.end());
    // The bytes go through a string just to search for the chunk name; the range constructor keeps
    // the zero bytes.
    const std::size_t idat = text.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The chunk's data starts 4 bytes after its name, so + 10 is the seventh data byte. The stored
    // checksum is left as it was.
    png[idat + 10] ^= 0xFF;
    write(path("badcrc.png"), png);

    std::vector<std::uint8_t> gif = read(path("good.gif"));
    write(path("truncated.gif"), {gif.begin(), gif.begin() + static_cast<long>(gif.size() / 2)});
    std::vector<std::uint8_t> webp = read(path("good.webp"));
    write(path("truncated.webp"), {webp.begin(), webp.begin() + static_cast<long>(webp.size() / 2)});
    std::vector<std::uint8_t> heic = read(path("good.heic"));
    write(path("truncated.heic"), {heic.begin(), heic.begin() + static_cast<long>(heic.size() / 2)});
    // The file-type box alone: a HEIF file by its brand, with nothing in it.
    write(path("brand.heic"), {heic.begin(), heic.begin() + 24});
    write(path("empty.jpg"), {});
    write(path("text.png"), {'h', 'e', 'l', 'l', 'o'});

    for (const char* file : {"truncated.jpg", "badcrc.png", "truncated.gif", "truncated.webp", "truncated.heic",
                             "brand.heic", "empty.jpg", "text.png"}) {
        SCOPED_TRACE(file);
        auto source = ImageSource::createWithPath(path(file));
        // Even an empty file yields a source, so callers have to look at the status or at the
        // image they get.
        ASSERT_TRUE(source);
        EXPECT_FALSE(source->createImageAtIndex(0));
        EXPECT_FALSE(source->createThumbnailAtIndex(0, 100));
        auto lazy = pf::Image::imageWithContentsOfFile(path(file));
        // Either outcome is accepted: no image at all when the file is refused at opening, or an
        // image whose pixels then fail to decode.
        if (lazy) {
            EXPECT_FALSE(lazy->bitmap());
        }
    }
    EXPECT_EQ(ImageSource::createWithPath(path("empty.jpg"))->status(), pf::ImageSourceStatus::UnexpectedEOF);
    // The type is judged by the content, so a .png extension on five letters of text does not
    // help.
    EXPECT_EQ(ImageSource::createWithPath(path("text.png"))->status(), pf::ImageSourceStatus::UnknownType);
    // The good files still decode: the damage is what fails.
    for (const char* file : {"good.jpg", "good.png", "good.gif", "good.webp", "good.heic"})
        EXPECT_TRUE(ImageSource::createWithPath(path(file))->createImageAtIndex(0)) << file;
}

// Writes the highest byte first, as PNG stores its numbers: 60000 is 0xEA60 and becomes 00 00 EA
// 60. The caller must provide four writable bytes at p.
void putBigEndian(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Headers that announce more pixels than the limit are refused from the
// header alone: a 60000 x 60000 PNG (with a valid header checksum) and a
// JPEG whose frame header says 65000 x 65000.
TEST_F(ImageSourceTest, OversizedHeadersAreRefused) {
    pftest::makeSolidImage("16x16", "red", path("small.png"));
    std::vector<std::uint8_t> png = read(path("small.png"));
    // IHDR data starts at 16: width, height; its CRC covers type and data.
    putBigEndian(png.data() + 16, 60000);
    putBigEndian(png.data() + 20, 60000);
    // The checksum covers 17 bytes from offset 12, the 4 of the chunk type and 13 of data, and is
    // stored right after them at 29. It is computed last, once both sides are written; otherwise
    // the file would be refused for its checksum and not for its size.
    putBigEndian(png.data() + 29, pftest::pngCRC(png.data() + 12, 17));
    write(path("huge.png"), png);

    pftest::makeSolidImage("16x16", "red", path("small.jpg"));
    std::vector<std::uint8_t> jpeg = read(path("small.jpg"));
    // Starts after the two-byte start marker. The bound keeps the writes, which reach i + 8,
    // inside the file.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        // FF C0 opens a baseline frame header and FF C2 a progressive one. Two length bytes and
        // one precision byte follow, so the height is at + 5 and the width at + 7, both
        // big-endian.
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // 0xFDE8 is 65000.
            jpeg[i + 5] = 0xFD, jpeg[i + 6] = 0xE8;  // height 65000
            jpeg[i + 7] = 0xFD, jpeg[i + 8] = 0xE8;  // width 65000
            break;
        }
    }
    write(path("huge.jpg"), jpeg);

    for (const char* file : {"huge.png", "huge.jpg"}) {
        SCOPED_TRACE(file);
        auto source = ImageSource::createWithPath(path(file));
        EXPECT_EQ(source->status(), pf::ImageSourceStatus::InvalidData);
        // The header alone settles it: the source counts no images, and opening the file through
        // Image fails at once as well.
        EXPECT_EQ(source->count(), 0u);
        EXPECT_FALSE(source->createImageAtIndex(0));
        EXPECT_FALSE(pf::Image::imageWithContentsOfFile(path(file)));
    }
    // The limit is a setting: below a file's size, it refuses that file too.
    for (const char* file : {"hundred.webp", "hundred.heic"}) {
        SCOPED_TRACE(file);
        pftest::makeSolidImage("100x100", "red", path(file));
        // The picture has 100 x 100 = 10000 pixels. 9999 refuses it and 10000 lets it through, so
        // the limit itself is still allowed. It is read anew for every source, both for files and
        // for bytes in memory.
        ImageSource::setMaxPixelCount(9999);
        EXPECT_FALSE(ImageSource::createWithPath(path(file))->createImageAtIndex(0));
        EXPECT_FALSE(ImageSource::createWithData(read(path(file)))->createImageAtIndex(0));
        ImageSource::setMaxPixelCount(10000);
        EXPECT_TRUE(ImageSource::createWithPath(path(file))->createImageAtIndex(0));
    }
}

}  // namespace
