/*
 * Checks which bitmap layouts BitmapContext accepts, what its images hold after drawing, and how
 * large Bitmaps behave. A context is created with a size, row length, color space and info word,
 * is drawn into directly or through graphics(), and gives up its pixels as an Image. A refused
 * layout comes back as a null context, so tests check the pointer before they draw where creation
 * itself is in question. Pixels are compared as 32-bit values with alpha in the top byte, then
 * red, green and blue.
 */
#include "platform/ui/BitmapContext.h"

#include <gtest/gtest.h>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

namespace {

using pf::BitmapContext;
using pf::ImageAlphaInfo;

// Packs the alpha kind and the byte order into one word with a bitwise or. Leaving the order at 0
// gives the alpha value alone.
pf::BitmapInfo info(ImageAlphaInfo alpha, pf::BitmapInfo order = 0) {
    return static_cast<pf::BitmapInfo>(alpha) | order;
}

TEST(BitmapContextTest, OnlyThePlatformsRGBCombinationsAreMade) {
    auto rgb = pf::ColorSpace::createDeviceRGB();
    auto gray = pf::ColorSpace::createDeviceGray();
    EXPECT_EQ(rgb->numberOfComponents(), 3);
    EXPECT_EQ(gray->numberOfComponents(), 1);
    struct Case {
        long width, height;
        int bits;
        // Zero lets the context choose, which gives width * 4, here 40 bytes. A longer row such as
        // 64 is accepted and kept as given.
        long bytesPerRow;
        pf::ColorSpacePtr space;
        pf::BitmapInfo info;
        // Each refused row breaks one rule: an alpha kind that is not supported, 16 bits, a row of
        // 39 bytes where 10 pixels need 40, a gray or null space, or a zero or negative side. The
        // last is too large: 32768 * 16384 pixels of 4 bytes are 2^31 bytes, one more than a
        // signed 32-bit number holds.
        bool made;
    } cases[] = {
        {10, 5, 8, 0, rgb, info(ImageAlphaInfo::PremultipliedFirst), true},
        {10, 5, 8, 40, rgb, info(ImageAlphaInfo::PremultipliedLast), true},
        {10, 5, 8, 64, rgb, info(ImageAlphaInfo::NoneSkipFirst, pf::kBitmapByteOrder32Little), true},
        {10, 5, 8, 0, rgb, info(ImageAlphaInfo::NoneSkipLast), true},
        {10, 5, 8, 0, rgb, info(ImageAlphaInfo::None), false},
        {10, 5, 8, 0, rgb, info(ImageAlphaInfo::Last), false},
        {10, 5, 8, 0, rgb, info(ImageAlphaInfo::First), false},
        {10, 5, 8, 0, rgb, info(ImageAlphaInfo::Only), false},
        {10, 5, 16, 0, rgb, info(ImageAlphaInfo::PremultipliedFirst), false},
        {10, 5, 8, 39, rgb, info(ImageAlphaInfo::PremultipliedFirst), false},
        {10, 5, 8, 0, gray, info(ImageAlphaInfo::NoneSkipFirst), false},
        {10, 5, 8, 0, nullptr, info(ImageAlphaInfo::PremultipliedFirst), false},
        {0, 5, 8, 0, rgb, info(ImageAlphaInfo::PremultipliedFirst), false},
        {10, -1, 8, 0, rgb, info(ImageAlphaInfo::PremultipliedFirst), false},
        {1L << 15, 1L << 14, 8, 0, rgb, info(ImageAlphaInfo::PremultipliedFirst), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " bits " << c.bits << " row " << c.bytesPerRow
                                        << " info " << c.info);
        auto context = BitmapContext::create(c.width, c.height, c.bits, c.bytesPerRow, c.space, c.info);
        EXPECT_EQ(context != nullptr, c.made);
        // A refused layout has nothing more to check, and the lines below would dereference null.
        if (!context) continue;
        EXPECT_EQ(context->bitmapInfo(), c.info);
        EXPECT_EQ(context->bytesPerRow(), c.bytesPerRow ? c.bytesPerRow : c.width * 4);
        auto image = context->makeImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), (pf::Size{double(c.width), double(c.height)}));
        // The image carries the layout it was asked for, so code reading raw rows can rely on this
        // word.
        EXPECT_EQ(image->bitmap()->bitmapInfo(), c.info);
    }
}

TEST(BitmapContextTest, SkippedAlphaMakesOpaqueImagesAndPremultipliedKeepsTransparency) {
    // A half-covered red square: the uncovered half tells the two apart.
    auto red = pf::Bitmap::create(2, 2);
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 2; ++x) red->row(y)[x] = 0xFFFF0000u;
    auto source = pf::Image::imageWithBitmap(red);
    auto rgb = pf::ColorSpace::createDeviceRGB();
    for (auto alpha : {ImageAlphaInfo::NoneSkipFirst, ImageAlphaInfo::PremultipliedFirst}) {
        // Four pixels wide for a source of two: columns 2 and 3 are never drawn and show what the
        // context starts with.
        auto context = BitmapContext::create(4, 2, 8, 0, rgb, info(alpha));
        ASSERT_NE(context, nullptr);
        context->drawImage(*source, pf::Rect{{0, 0}, {2, 2}});
        auto bitmap = context->makeImage()->bitmap();
        EXPECT_EQ(bitmap->pixel(0, 0), 0xFFFF0000u);
        const bool skipped = alpha == ImageAlphaInfo::NoneSkipFirst;
        // An undrawn pixel is all zero bits. With skipped alpha it reads as opaque black, because
        // the alpha byte does not count; with premultiplied alpha it stays transparent.
        EXPECT_EQ(bitmap->pixel(3, 1), skipped ? 0xFF000000u : 0u);
        EXPECT_EQ(bitmap->isOpaque(), skipped);
    }
}

TEST(BitmapContextTest, TransformsApplyToLaterDrawing) {
    // Flipped as a band-by-band downsizer does: the origin at the bottom, y up.
    auto top = pf::Bitmap::create(1, 2);
    top->row(0)[0] = 0xFF00FF00u;  // green above
    top->row(1)[0] = 0xFF0000FFu;  // blue below
    auto rgb = pf::ColorSpace::createDeviceRGB();
    auto context = BitmapContext::create(1, 2, 8, 4, rgb, info(ImageAlphaInfo::PremultipliedLast));
    ASSERT_NE(context, nullptr);
    // The order matters. Translating first and then scaling maps y to 2 - y, which stays within
    // the two rows; the other way round y would go to -(y + 2), outside the bitmap.
    context->graphics().translateCTM(0, 2);
    context->graphics().scaleCTM(1, -1);
    context->drawImage(*pf::Image::imageWithBitmap(top), pf::Rect{{0, 0}, {1, 2}});
    auto bitmap = context->makeImage()->bitmap();
    // The source's lower row is now on top. The expected values have alpha first although the
    // context stores it last, so pixel() does not expose the storage order.
    EXPECT_EQ(bitmap->pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(bitmap->pixel(0, 1), 0xFF00FF00u);
}

TEST(BitmapContextTest, AnImageKeepsThePixelsOfWhenItWasMade) {
    auto rgb = pf::ColorSpace::createDeviceRGB();
    auto context = BitmapContext::create(2, 1, 8, 0, rgb, info(ImageAlphaInfo::PremultipliedFirst));
    context->graphics().setFillColor(1, 0, 0, 1);
    context->graphics().fillRect(pf::Rect{{0, 0}, {2, 1}});
    auto before = context->makeImage();
    context->graphics().setFillColor(0, 0, 1, 1);
    context->graphics().fillRect(pf::Rect{{0, 0}, {2, 1}});
    // Painting blue over the context afterwards leaves the earlier image red.
    EXPECT_EQ(before->bitmap()->pixel(0, 0), 0xFFFF0000u);
    // Released: the last drawing, handed over whole.
    auto held = context;
    // Another pointer to the context remains here, so the image must leave the context usable for
    // the second call.
    auto copied = BitmapContext::makeImageAndRelease(held);
    EXPECT_EQ(copied->bitmap()->pixel(1, 0), 0xFF0000FFu);
    held.reset();
    // With held reset, the moved pointer is the test's last one to the context. The variable
    // context must not be used after this.
    auto handed = BitmapContext::makeImageAndRelease(std::move(context));
    EXPECT_EQ(handed->bitmap()->pixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(handed->bitmap()->bitmapInfo(), info(ImageAlphaInfo::PremultipliedFirst));
    // Null in gives null out, so a caller may pass on a failed creation.
    EXPECT_EQ(BitmapContext::makeImageAndRelease(nullptr), nullptr);
}

// Photo-sized bitmaps live in a mapping of their own: whole, zeroed where
// asked, kept apart from each other, and copied like any other.
TEST(BitmapContextTest, LargeBitmapsAreWholeAndZeroed) {
    for (long height : {8192L, 8193L, 12000L}) {  // 32 MiB, a row past it, a 12-megapixel photo's
        SCOPED_TRACE(height);
        auto zeroed = pf::Bitmap::create(1024, height);
        // The contents are not promised to be zero, so the test reads only pixels it has written.
        auto other = pf::Bitmap::createForOverwrite(1024, height);
        ASSERT_NE(zeroed, nullptr);
        ASSERT_NE(other, nullptr);
        bool allZero = true;
        // Samples every seventh row at the last column and at a column that moves with the row:
        // row 1050 is read at column 26.
        for (long y = 0; y < height; y += 7) allZero &= zeroed->row(y)[y % 1024] == 0 && zeroed->row(y)[1023] == 0;
        EXPECT_TRUE(allZero);
        // Writing the last pixel of each row touches the whole height, including the final row.
        // Storage shared with the zeroed bitmap would show up in the checks below.
        for (long y = 0; y < height; ++y) other->row(y)[1023] = static_cast<std::uint32_t>(y);
        zeroed->row(height - 1)[1023] = 0xFF102030u;
        // Both bitmaps were written at this same position, so each must keep its own value: for
        // 8192 rows, 8191 here.
        EXPECT_EQ(other->pixel(1023, height - 1), static_cast<std::uint32_t>(height - 1));
        EXPECT_EQ(zeroed->pixel(1023, 0), 0u);
        auto copy = zeroed->copy();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->pixel(1023, height - 1), 0xFF102030u);
        EXPECT_EQ(copy->pixel(0, 0), 0u);
    }
}

}  // namespace
