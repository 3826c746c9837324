/*
 * Checks how an image is redrawn into a bitmap of a fixed form: first the pure mapping from bitmap
 * info and component count to the info of the drawing context, then the whole redraw on real files
 * and on bitmaps made by hand. The file tests write an image, read it back through ImageSource and
 * compare it with what decodedImageWithImage returns. That is either a new image or, where no
 * redraw is possible, the very input, so the tests compare pointers as well as pixels.
 */
#include "app/http/UIImage+ForceDecode.h"

#include <gtest/gtest.h>

#include "platform/ui/Bitmap.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"

namespace {

using pf::ImageAlphaInfo;

// Joins an alpha kind and a byte order with OR, the form that decodedBitmapInfo takes and returns.
// The default order of 0 adds no bits.
pf::BitmapInfo info(ImageAlphaInfo alpha, pf::BitmapInfo order = 0) {
    return static_cast<pf::BitmapInfo>(alpha) | order;
}

// With 3 components, None becomes NoneSkipFirst, the two skip kinds stay, and the kinds that hold
// alpha become PremultipliedFirst. With 1 or 4 components the input comes back unchanged, so Last
// with 4 stays Last. Byte order bits pass through: Last with 32Big gives PremultipliedFirst with
// 32Big.
TEST(ForceDecodeTest, AlphaTable) {
    struct Case {
        pf::BitmapInfo in;
        long components;
        pf::BitmapInfo out;
    } cases[] = {
        {info(ImageAlphaInfo::None), 3, info(ImageAlphaInfo::NoneSkipFirst)},
        {info(ImageAlphaInfo::None, pf::kBitmapByteOrder32Little), 3,
         info(ImageAlphaInfo::NoneSkipFirst, pf::kBitmapByteOrder32Little)},
        {info(ImageAlphaInfo::None), 1, info(ImageAlphaInfo::None)},
        {info(ImageAlphaInfo::NoneSkipLast), 3, info(ImageAlphaInfo::NoneSkipLast)},
        {info(ImageAlphaInfo::NoneSkipFirst), 3, info(ImageAlphaInfo::NoneSkipFirst)},
        {info(ImageAlphaInfo::PremultipliedLast), 3, info(ImageAlphaInfo::PremultipliedFirst)},
        {info(ImageAlphaInfo::PremultipliedFirst), 3, info(ImageAlphaInfo::PremultipliedFirst)},
        {info(ImageAlphaInfo::Last, pf::kBitmapByteOrder32Big), 3,
         info(ImageAlphaInfo::PremultipliedFirst, pf::kBitmapByteOrder32Big)},
        {info(ImageAlphaInfo::First), 3, info(ImageAlphaInfo::PremultipliedFirst)},
        {info(ImageAlphaInfo::Only), 3, info(ImageAlphaInfo::PremultipliedFirst)},
        {info(ImageAlphaInfo::Last), 4, info(ImageAlphaInfo::Last)},
        {info(ImageAlphaInfo::Last), 1, info(ImageAlphaInfo::Last)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodedBitmapInfo(c.in, c.components), c.out) << c.in << " with " << c.components;
    }
}

// gtest builds a new fixture for each test, so files of the same name in two tests do not meet.
class ForceDecodeFileTest : public ::testing::Test {
protected:
    pftest::TempDir dir_;
};

TEST_F(ForceDecodeFileTest, EachFormatDecodesIntoTheContextItsAlphaAsks) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        ImageAlphaInfo before, after;
        bool opaque;
    } cases[] = {
        // No alpha: an opaque bitmap whose first byte per pixel is skipped.
        {"rgb.png", {"-size", "6x4", "xc:red", "PNG24:"}, ImageAlphaInfo::None, ImageAlphaInfo::NoneSkipFirst, true},
        {"a.jpg", {"-size", "6x4", "xc:red"}, ImageAlphaInfo::NoneSkipLast, ImageAlphaInfo::NoneSkipLast, true},
        {"rgba.png",
         {"-size", "6x4", "xc:#ff000080", "PNG32:"},
         ImageAlphaInfo::Last,
         ImageAlphaInfo::PremultipliedFirst,
         false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the prefix is popped from it below and the table row should stay whole.
        auto args = c.args;
        // "PNG24:" and the like prefix the output name.
        std::string name = dir_.file(c.name);
        // For rgb.png the last argument "PNG24:" moves in front of the path. The arguments of
        // a.jpg end in "xc:red", so its path stays plain.
        if (!args.empty() && args.back().back() == ':') {
            name = args.back() + dir_.file(c.name);
            args.pop_back();
        }
        pftest::makeImage(args, name);
        // Opened by the bare path: the format prefix speaks to the tool that writes the file and
        // is no part of its name.
        auto source = pf::ImageSource::createWithPath(dir_.file(c.name));
        ASSERT_NE(source, nullptr);
        auto image = source->createImageAtIndex(0);
        ASSERT_NE(image, nullptr);
        // The later checks mean something only from this starting alpha. A failure here leaves the
        // whole test, not just this row.
        ASSERT_EQ(image->bitmap()->alphaInfo(), c.before);
        auto decoded = decodedImageWithImage(image);
        ASSERT_NE(decoded, nullptr);
        // The image object is new even when its bitmap is shared, as for the JPEG, so a new image
        // alone does not prove a redraw.
        ASSERT_NE(decoded, image);
        EXPECT_EQ(decoded->bitmap()->alphaInfo(), c.after);
        EXPECT_EQ(decoded->bitmap()->isOpaque(), c.opaque);
        EXPECT_EQ(decoded->size(), image->size());
        // Already as the context holds them (the JPEG's): shared; else redrawn.
        EXPECT_EQ(decoded->bitmap() == image->bitmap(), c.before == c.after);
        // The same pixels: the redraw copies them.
        const std::uint32_t before = image->bitmap()->pixel(2, 2), after = decoded->bitmap()->pixel(2, 2);
        // This holds for rgba.png too, although its alpha goes from Last to PremultipliedFirst:
        // the value pixel() gives does not depend on the kind reported.
        EXPECT_EQ(before, after);
    }
}

TEST_F(ForceDecodeFileTest, ScaleAndOrientationStayAndTheStoredPixelsAreKept) {
    auto bitmap = pf::Bitmap::create(3, 2);
    bitmap->row(0)[0] = 0xFF00FF00u;
    bitmap->setOpaque(true);
    bitmap->setBitmapInfo(info(ImageAlphaInfo::None));
    auto image = pf::Image::imageWithBitmap(bitmap, 2, pf::ImageOrientation::Right);
    auto decoded = decodedImageWithImage(image);
    ASSERT_NE(decoded, image);
    EXPECT_EQ(decoded->scale(), 2);
    EXPECT_EQ(decoded->imageOrientation(), pf::ImageOrientation::Right);
    EXPECT_EQ(decoded->size(), image->size());
    // Applying the orientation Right would turn the 3 x 2 bitmap into one 2 wide. Width 3, with
    // the green pixel still at (0, 0), shows that the orientation is only carried along.
    EXPECT_EQ(decoded->bitmap()->width(), 3);
    EXPECT_EQ(decoded->bitmap()->pixel(0, 0), 0xFF00FF00u);
}

TEST_F(ForceDecodeFileTest, AContextThatCannotBeMadeGivesTheInputBack) {
    // A 16-bit PNG: no 8-bit context takes 16 bits a component.
    pftest::makeImage({"-size", "4x4", "xc:#ff000080", "-depth", "16"}, "PNG64:" + dir_.file("deep.png"));
    auto source = pf::ImageSource::createWithPath(dir_.file("deep.png"));
    ASSERT_NE(source, nullptr);
    auto image = source->createImageAtIndex(0);
    ASSERT_NE(image, nullptr);
    // Makes sure the depth survived the file. An 8-bit image with alpha would be redrawn, and the
    // identity check below would fail for the wrong reason.
    EXPECT_EQ(image->bitmap()->bitsPerComponent(), 16);
    EXPECT_EQ(decodedImageWithImage(image), image);

    // One frame used twice is enough for an animation. It has to come back whole, since a redraw
    // into a single bitmap would lose the frames.
    auto frame = pf::Image::imageWithBitmap(pf::Bitmap::create(2, 2));
    auto animated = pf::Image::animatedImageWithImages({frame, frame}, 1);
    EXPECT_EQ(decodedImageWithImage(animated), animated);
    // This image has a size but was given no bitmap, so there is nothing to draw from.
    auto empty = pf::Image::create({4, 4});
    EXPECT_EQ(decodedImageWithImage(empty), empty);
    EXPECT_EQ(decodedImageWithImage(nullptr), nullptr);
}

}  // namespace
