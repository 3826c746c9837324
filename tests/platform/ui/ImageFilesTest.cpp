/*
 * Checks how files on disk and drawn pictures become images: lookup by name in a bundle, BMP
 * decoding, embedded thumbnails, cropping before decoding, blur and view drawing. The file tests
 * make their pictures with the ImageMagick helpers in a temporary home directory, some then edited
 * byte by byte to reach a layout or a kind of damage. They open the result through ImageSource or
 * Image and compare sampled pixels with the known colours. The pixel limit on ImageSource is
 * shared by the whole process, so the fixture puts it back after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageEffects.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/View.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

namespace {

using pf::ImageSource;

class ImageFilesTest : public pftest::HomeTest {
protected:
    // The limit is static. The crop test lowers it to 1000 pixels, and without this reset the
    // pictures of later tests in the same process would be refused.
    void TearDown() override { ImageSource::setMaxPixelCount(pf::kImageSourceDefaultMaxPixelCount); }
    std::string path(const std::string& name) const { return home_.path() + "/" + name; }
    // Gives an empty vector when the file cannot be opened, so a missing fixture shows up in the
    // code that uses the bytes.
    static std::vector<std::uint8_t> read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& file, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Compares each colour channel on its own and ignores alpha; tests that care about alpha check
    // it separately. The default tolerance leaves room for lossy JPEG colours.
    static bool near(std::uint32_t pixel, int r, int g, int b, int tolerance = 30) {
        return std::abs(pf::redOf(pixel) - r) <= tolerance && std::abs(pf::greenOf(pixel) - g) <= tolerance &&
               std::abs(pf::blueOf(pixel) - b) <= tolerance;
    }
    /// 20 x 10: red, blue over lime, white quadrants.
    void makeQuadrants(const std::string& output, const std::vector<std::string>& extra = {}) const {
        // The first +append joins red and blue into a 20 x 5 row. The parentheses keep the second
        // +append to lime and white alone, and -append then stacks the two rows.
        std::vector<std::string> args{"-size",   "10x5",     "xc:red",  "-size", "10x5",    "xc:blue",
                                      "+append", "(",        "-size",   "10x5",  "xc:lime", "-size",
                                      "10x5",    "xc:white", "+append", ")",     "-append"};
        // Placed after the joins, so the extra options act on the finished 20 x 10 picture and not
        // on its parts.
        args.insert(args.end(), extra.begin(), extra.end());
        pftest::makeImage(args, output);
    }
};

// A name the bundle lacks is searched for once: cells asking for it on every
// reload do not search the bundle's folders again. The bundle is fixed while
// in use; forgetting the named images forgets the misses too.
TEST_F(ImageFilesTest, ANamedImageTheBundleLacksIsSearchedForOnce) {
    const std::string bundle = path("Bundle");
    std::filesystem::create_directories(bundle + "/images");
    setenv("PELLORAN_BUNDLE", bundle.c_str(), 1);
    // Lookups are remembered across the process, so the test starts by dropping whatever was asked
    // for earlier.
    pf::Image::removeAllNamed();
    EXPECT_EQ(pf::Image::imageNamed("later"), nullptr);
    // The file now exists under the right name, so a null result below can only come from the
    // remembered miss.
    makeQuadrants(bundle + "/images/later.png");
    EXPECT_EQ(pf::Image::imageNamed("later"), nullptr) << "the miss is kept";
    pf::Image::removeAllNamed();
    auto found = pf::Image::imageNamed("later.png");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->size(), (pf::Size{20, 10}));
    // The name with and without its extension leads to the same object, not to a second decoded
    // copy.
    EXPECT_EQ(pf::Image::imageNamed("later"), found);
    // Forgets the image again, so that no later lookup is answered from this temporary bundle.
    pf::Image::removeAllNamed();
    unsetenv("PELLORAN_BUNDLE");
}

TEST_F(ImageFilesTest, BMPFilesDecodeInEveryRowOrderAndDepth) {
    // BMP3: asks ImageMagick for the older version 3 header; plain BMP: leaves it free to write a
    // newer one with alpha. The three files differ in depth and header but show the same picture.
    makeQuadrants("BMP3:" + path("rgb.bmp"));
    makeQuadrants("BMP3:" + path("palette.bmp"), {"-type", "Palette"});
    makeQuadrants("BMP:" + path("v5.bmp"), {"-type", "TrueColorAlpha"});
    for (const char* file : {"rgb.bmp", "palette.bmp", "v5.bmp"}) {
        SCOPED_TRACE(file);
        auto source = ImageSource::createWithPath(path(file));
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), pf::ImageFileType::BMP);
        EXPECT_EQ(source->typeIdentifier(), "com.microsoft.bmp");
        auto image = source->createImageAtIndex(0);
        ASSERT_TRUE(image);
        auto bitmap = image->bitmap();
        ASSERT_EQ(bitmap->width(), 20);
        ASSERT_EQ(bitmap->height(), 10);
        // One sample from each 10 x 5 quadrant. A decoder that took the rows in the wrong order
        // would show lime at (2, 2) and red at (2, 7).
        EXPECT_TRUE(near(bitmap->pixel(2, 2), 255, 0, 0));
        EXPECT_TRUE(near(bitmap->pixel(17, 2), 0, 0, 255));
        EXPECT_TRUE(near(bitmap->pixel(2, 7), 0, 255, 0));
        EXPECT_TRUE(near(bitmap->pixel(17, 7), 255, 255, 255));
        EXPECT_EQ(pf::alphaOf(bitmap->pixel(17, 7)), 255);
    }
    // Stored top row first: a negative height, the rows in the other order.
    std::vector<std::uint8_t> rgb = read(path("rgb.bmp"));
    // A BMP header holds the start of the pixel data little-endian from byte 10; the two low bytes
    // are enough for this small file. A row is 20 pixels of 3 bytes, 60 in all, already a multiple
    // of four and so without padding.
    const std::size_t offset = rgb[10] | (rgb[11] << 8), rowBytes = 60;
    std::vector<std::uint8_t> topDown(rgb.begin(), rgb.begin() + static_cast<long>(offset));
    // Rows are stored bottom first, so stored row 9 is the top of the picture. Copying from 9 down
    // to 0 puts the top row first.
    for (long y = 9; y >= 0; --y) {
        auto row = rgb.begin() + static_cast<long>(offset + static_cast<std::size_t>(y) * rowBytes);
        topDown.insert(topDown.end(), row, row + static_cast<long>(rowBytes));
    }
    const std::uint32_t minusTen = static_cast<std::uint32_t>(-10);
    // The height is a signed little-endian number in bytes 22 to 25. -10 is 0xFFFFFFF6, written as
    // F6 FF FF FF; the sign is what tells a reader that the top row comes first.
    for (int i = 0; i < 4; ++i) topDown[22 + i] = static_cast<std::uint8_t>(minusTen >> (8 * i));
    write(path("topdown.bmp"), topDown);
    auto upright = ImageSource::createWithPath(path("topdown.bmp"))->createImageAtIndex(0)->bitmap();
    ASSERT_TRUE(upright);
    EXPECT_TRUE(near(upright->pixel(2, 2), 255, 0, 0));
    EXPECT_TRUE(near(upright->pixel(2, 7), 0, 255, 0));

    // Alpha in a 32-bit file with masks: premultiplied as every bitmap is.
    pftest::makeImage({"-size", "20x10", "xc:none", "-fill", "red", "-draw", "rectangle 0,0 9,9"},
                      "BMP:" + path("alpha.bmp"));
    auto alpha = ImageSource::createWithPath(path("alpha.bmp"))->createImageAtIndex(0)->bitmap();
    ASSERT_TRUE(alpha);
    // Premultiplied colour at zero alpha is zero in every channel, so the whole pixel can be
    // compared exactly.
    EXPECT_EQ(alpha->pixel(15, 5), 0u);
    EXPECT_TRUE(near(alpha->pixel(5, 5), 255, 0, 0));
    EXPECT_FALSE(alpha->isOpaque());

    // Cut short, or a header with no sides: no image.
    std::vector<std::uint8_t> bytes = read(path("rgb.bmp"));
    // 40 bytes is less than one 60-byte row, so a single incomplete row is enough to refuse the
    // picture. The source itself is still created; the failure shows when the image is asked for.
    write(path("short.bmp"), {bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() - 40)});
    EXPECT_FALSE(ImageSource::createWithPath(path("short.bmp"))->createImageAtIndex(0));
    // Bytes 18 to 21 hold the width. The pixel data is all there, so it is the zero width alone
    // that leaves the source with no images.
    bytes[18] = bytes[19] = bytes[20] = bytes[21] = 0;
    write(path("zero.bmp"), bytes);
    EXPECT_EQ(ImageSource::createWithPath(path("zero.bmp"))->count(), 0u);
}

/// An EXIF block whose second directory points at an embedded JPEG thumbnail.
std::vector<std::uint8_t> exifWithThumbnail(const std::vector<std::uint8_t>& thumbnail) {
    // Six bytes of EXIF marker, then the TIFF header: II for little-endian, 42, and the first
    // directory at offset 8. Offsets inside the block count from the first I, not from the start
    // of the block.
    std::vector<std::uint8_t> block{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](std::uint32_t v) {
        block.push_back(static_cast<std::uint8_t>(v));
        block.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // A directory is a 16-bit entry count, its 12-byte entries and a 32-bit offset to the next
    // one. An empty one at 8 therefore ends at 8 + 2 + 4 = 14.
    put16(0);   // IFD0: no entries
    put32(14);  // then IFD1 at TIFF offset 14
    put16(2);
    // The thumbnail follows the second directory directly: 14, plus the count, two entries and the
    // next offset, gives 44. Adding an entry means changing this sum as well as the count.
    const std::uint32_t data = 14 + 2 + 2 * 12 + 4;
    // Each entry is tag, type, count and value. Tag 0x0201 gives the thumbnail's offset and 0x0202
    // its length, both as one 32-bit number (type 4).
    put16(0x0201), put16(4), put32(1), put32(data);
    put16(0x0202), put16(4), put32(1), put32(static_cast<std::uint32_t>(thumbnail.size()));
    put32(0);
    block.insert(block.end(), thumbnail.begin(), thumbnail.end());
    return block;
}

TEST_F(ImageFilesTest, ThumbnailsComeFromTheFullImageUnlessTheEmbeddedOneIsAskedFor) {
    // Red for the full picture and blue for the embedded one, so a pixel tells which of them a
    // thumbnail was made from.
    pftest::makeSolidImage("400x300", "red", path("photo.jpg"));
    pftest::makeSolidImage("80x60", "blue", path("small.jpg"));
    const auto block = exifWithThumbnail(read(path("small.jpg")));
    std::vector<std::uint8_t> jpeg = read(path("photo.jpg"));
    // An APP1 segment: marker FF E1, then a big-endian length that counts its own two bytes but
    // not the marker, hence the + 2.
    std::vector<std::uint8_t> segment{0xFF, 0xE1, static_cast<std::uint8_t>((block.size() + 2) >> 8),
                                      static_cast<std::uint8_t>((block.size() + 2) & 0xFF)};
    segment.insert(segment.end(), block.begin(), block.end());
    // The first two bytes are the start-of-image marker, which has to stay in front of every
    // segment.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    write(path("both.jpg"), jpeg);

    for (auto source : {ImageSource::createWithPath(path("both.jpg")), ImageSource::createWithData(jpeg)}) {
        auto full = source->createThumbnailAtIndex(0, 200);
        ASSERT_TRUE(full);
        EXPECT_EQ(full->bitmap()->width(), 200);
        EXPECT_TRUE(near(full->bitmap()->pixel(10, 10), 255, 0, 0));
        // These flags select the embedded picture. It comes back 80 pixels wide, since a limit of
        // 200 never enlarges it.
        auto embedded = source->createThumbnailAtIndex(0, 200, true, false);
        ASSERT_TRUE(embedded);
        EXPECT_EQ(embedded->bitmap()->width(), 80);
        EXPECT_TRUE(near(embedded->bitmap()->pixel(10, 10), 0, 0, 255));
    }
    // Without an embedded image, the full one either way.
    auto plain = ImageSource::createWithPath(path("photo.jpg"))->createThumbnailAtIndex(0, 100, true, false);
    EXPECT_TRUE(near(plain->bitmap()->pixel(5, 5), 255, 0, 0));
}

TEST_F(ImageFilesTest, CropsOfAFileDecodeOnlyTheirRows) {
    pftest::makeImage({"-size", "64x32", "xc:red", "-size", "64x32", "xc:blue", "-append", "-quality", "95"},
                      path("two.jpg"));
    // A detailed picture cut off two thirds into its bytes: its top rows are all there.
    pftest::makePatternJPEG(path("detail.jpg"), 256, 256);
    std::vector<std::uint8_t> bytes = read(path("detail.jpg"));
    write(path("cut.jpg"), {bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 2 / 3)});

    auto whole = pf::Image::imageOpenedWithoutDecoding(path("two.jpg"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixelWidth(), 64);
    EXPECT_EQ(whole->pixelHeight(), 64);
    // The rectangle runs to y = 140 in a picture 64 high, so it is clipped to rows 40 to 63, which
    // are 24 rows. Pixel (4, 4) of the crop is (12, 44) of the file, in the blue half.
    auto bottom = whole->imageByCroppingToRect({{8, 40}, {16, 100}});
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->bitmap()->width(), 16);
    EXPECT_EQ(bottom->bitmap()->height(), 24);
    EXPECT_TRUE(near(bottom->bitmap()->pixel(4, 4), 0, 0, 255));
    EXPECT_FALSE(whole->isDecoded());  // nothing kept
    // Starts exactly at the right edge, so nothing overlaps. Like the rectangle without width
    // below, it gives no image, not an empty one.
    EXPECT_FALSE(whole->imageByCroppingToRect({{64, 0}, {10, 10}}));
    EXPECT_FALSE(whole->imageByCroppingToRect({{0, 0}, {0, 10}}));
    // Across, the overlap is 0 to 14.5 and its fractional edge is rounded outward to 15; down, it
    // is 0 to 15.
    auto clipped = whole->imageByCroppingToRect({{-5.5, -5}, {20, 20}});
    EXPECT_EQ(clipped->bitmap()->width(), 15);
    EXPECT_EQ(clipped->bitmap()->height(), 15);

    auto cut = pf::Image::imageOpenedWithoutDecoding(path("cut.jpg"));
    ASSERT_TRUE(cut);
    auto top = cut->imageByCroppingToRect({{0, 0}, {256, 32}});
    ASSERT_TRUE(top);
    EXPECT_EQ(top->bitmap()->height(), 32);
    // These rows lie beyond the point where the bytes stop, so the crop fails and is not padded
    // out. Decoding the whole picture fails for the same reason.
    EXPECT_FALSE(cut->imageByCroppingToRect({{0, 220}, {256, 36}}));
    EXPECT_FALSE(cut->bitmap());

    // Opened at any pixel count; a band within the limit still decodes.
    ImageSource::setMaxPixelCount(1000);
    // 64 x 64 is 4096 pixels, over the limit of 1000. The band below is 64 x 8, or 512, and
    // passes, while the full bitmap of the same image is still refused.
    EXPECT_FALSE(pf::Image::imageWithContentsOfFile(path("two.jpg")));
    auto large = pf::Image::imageOpenedWithoutDecoding(path("two.jpg"));
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->imageByCroppingToRect({{0, 0}, {64, 8}}));
    EXPECT_FALSE(large->bitmap());
    EXPECT_FALSE(pf::Image::imageOpenedWithoutDecoding(path("missing.jpg")));
    EXPECT_FALSE(pf::Image::imageOpenedWithoutDecoding(home_.path()));

    // A decoded image is cut from its pixels.
    auto pixels = pf::Bitmap::create(4, 4);
    // Column 3 of row 2 becomes (1, 0) once the crop's origin is moved to (2, 2).
    pixels->row(2)[3] = 0xFF123456u;
    auto corner = pf::Image::imageWithBitmap(pixels)->imageByCroppingToRect({{2, 2}, {2, 2}});
    EXPECT_EQ(corner->bitmap()->pixel(1, 0), 0xFF123456u);
}

TEST_F(ImageFilesTest, BlurSaturatesAndTintsWithinCoverage) {
    // Black left half, white right half, and a transparent band at the bottom.
    auto context = pf::GraphicsContext::createImageContext({40, 30}, false, 1);
    context->setFillColor(0, 0, 0, 1);
    context->fillRect({{0, 0}, {20, 20}});
    // Red on the right means the two halves differ in the red channel only, which is the one
    // sampled across the seam.
    context->setFillColor(1, 0, 0, 1);
    context->fillRect({{20, 0}, {20, 20}});
    auto image = context->makeImage();

    auto blurred = pf::applyBlurWithRadius(*image, 3, nullptr, 1);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->size(), image->size());
    auto b = blurred->bitmap();
    EXPECT_TRUE(near(b->pixel(2, 5), 0, 0, 0, 4));
    EXPECT_TRUE(near(b->pixel(37, 5), 255, 0, 0, 4));
    // At the seam the blur mixes 0 and 255, so a middle value shows that it reached across; the
    // samples near the sides stay pure.
    EXPECT_GT(pf::redOf(b->pixel(20, 5)), 60);
    EXPECT_LT(pf::redOf(b->pixel(20, 5)), 200);
    EXPECT_EQ(b->pixel(20, 29), 0u);

    // No saturation: the red turns grey; a white tint lightens, only where there is colour.
    auto grey = pf::applyBlurWithRadius(*image, 0, nullptr, 0)->bitmap();
    EXPECT_EQ(pf::redOf(grey->pixel(37, 5)), pf::greenOf(grey->pixel(37, 5)));
    // Grey is weighted by luminance, not averaged: red counts for about 0.2126, and 0.2126 x 255
    // is 54. A plain mean would give 85.
    EXPECT_NEAR(pf::redOf(grey->pixel(37, 5)), 54, 2);
    // White at 0.3 over black gives 0.3 x 255, about 77, in each channel.
    const pf::Color white(1, 1, 1, 0.3);
    auto tinted = pf::applyBlurWithRadius(*image, 0, &white, 1)->bitmap();
    EXPECT_TRUE(near(tinted->pixel(2, 5), 77, 77, 77, 2));
    EXPECT_EQ(tinted->pixel(5, 28), 0u);
    EXPECT_FALSE(pf::applyBlurWithRadius(pf::Image(std::string(), {4, 4}), 3, nullptr, 1));
}

TEST_F(ImageFilesTest, AViewHierarchyDrawsIntoTheCurrentContextScaledToTheRectangle) {
    auto view = pf::View::create({{100, 100}, {20, 10}});
    view->setBackgroundColor(pf::Color::redColor());
    auto right = pf::View::create({{10, 0}, {10, 10}});
    right->setBackgroundColor(pf::Color::blueColor());
    view->addSubview(right);
    // No image context is current yet, so there is nothing to draw into and the call reports
    // false.
    EXPECT_FALSE(pf::drawViewHierarchyInRect(*view, {{0, 0}, {40, 20}}, false));
    pf::GraphicsBeginImageContextWithOptions({40, 20}, false, 1);
    EXPECT_TRUE(pf::drawViewHierarchyInRect(*view, {{0, 0}, {40, 20}}, true));
    // The picture has to be taken before the context is ended, as it is read from the current one.
    auto drawn = pf::GraphicsGetImageFromCurrentImageContext();
    pf::GraphicsEndImageContext();
    ASSERT_TRUE(drawn);
    // The 20 x 10 view is doubled to fill 40 x 20, and its own origin at (100, 100) plays no part.
    // Point (30, 10) is (15, 5) in the view, inside the blue subview that starts at 10.
    EXPECT_TRUE(near(drawn->bitmap()->pixel(5, 10), 255, 0, 0, 1));
    EXPECT_TRUE(near(drawn->bitmap()->pixel(30, 10), 0, 0, 255, 1));
}

}  // namespace
