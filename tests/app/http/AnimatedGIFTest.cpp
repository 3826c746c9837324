#include <gtest/gtest.h>

#include <cstdlib>

#include "app/http/UIImage+GIF.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Screen.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"

namespace {

// The main bundle is a folder of the test's own, the screen's scale the test's.
class AnimatedGIFTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PELLORAN_BUNDLE", bundle_.path().c_str(), 1);
        oldScale_ = pf::Screen::mainScreen()->scale();
    }
    void TearDown() override {
        unsetenv("PELLORAN_BUNDLE");
        pf::Screen::mainScreen()->setScale(oldScale_);
        pf::Image::removeAllNamed();
    }
    void makeGIF(const std::string& name, const std::string& size) {
        pftest::makeImage({"-delay", "20", "-size", size, "xc:red", "xc:blue", "xc:lime"}, bundle_.file(name));
    }
    static pf::ImagePtr frames(std::vector<std::uint32_t> colours, long w, long h) {
        std::vector<pf::ImagePtr> images;
        for (auto c : colours) {
            auto b = pf::Bitmap::create(w, h);
            for (long y = 0; y < h; ++y)
                for (long x = 0; x < w; ++x) b->row(y)[x] = c;
            images.push_back(pf::Image::imageWithBitmap(b, 1));
        }
        return pf::Image::animatedImageWithImages(images, 0.6);
    }
    pftest::TempDir bundle_;
    double oldScale_ = 2;
};

TEST_F(AnimatedGIFTest, NamedGIFsPreferTheRetinaFileOnRetinaScreens) {
    makeGIF("spin.gif", "4x4");
    makeGIF("spin@2x.gif", "8x8");
    makeGIF("only.gif", "4x4");
    pf::Image::registerNamed("still", {3, 3});
    struct Case {
        double screenScale;
        const char* name;
        long framePixels;  // 0: the named image, not a GIF
    } cases[] = {
        {2, "spin", 8}, {1, "spin", 4}, {2, "only", 4}, {3, "only", 4}, {2, "still", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.screenScale);
        pf::Screen::mainScreen()->setScale(c.screenScale);
        auto image = imx_animatedGIFNamed(c.name);
        ASSERT_NE(image, nullptr);
        if (c.framePixels == 0) {
            EXPECT_EQ(image, pf::Image::imageNamed(c.name));
            continue;
        }
        ASSERT_EQ(image->images().size(), 3u);
        EXPECT_NEAR(image->duration(), 0.6, 1e-6);
        EXPECT_EQ(image->images()[0]->bitmap()->width(), c.framePixels);
        EXPECT_EQ(image->images()[0]->scale(), c.screenScale);
    }
    EXPECT_EQ(imx_animatedGIFNamed("missing"), nullptr);
}

TEST_F(AnimatedGIFTest, FillAndCropCentresTheLongerSideAndDrawsOverThePreviousFrame) {
    pf::Screen::mainScreen()->setScale(1);
    // 4 x 2: the second frame's left half is clear, so the first shows through it.
    auto second = pf::Bitmap::create(4, 2);
    for (long y = 0; y < 2; ++y)
        for (long x = 2; x < 4; ++x) second->row(y)[x] = 0xFF0000FFu;
    auto first = frames({0xFFFF0000u}, 4, 2)->images()[0];
    auto animation = pf::Image::animatedImageWithImages({first, pf::Image::imageWithBitmap(second, 1)}, 0.6);

    // Taller target: drawn 8 x 4 at x = -2.
    auto tall = imx_animatedImageByScalingAndCroppingToSize(animation, {4, 4});
    ASSERT_NE(tall, nullptr);
    ASSERT_EQ(tall->images().size(), 2u);
    EXPECT_EQ(tall->duration(), 0.6);
    EXPECT_EQ(tall->images()[0]->size(), (pf::Size{4, 4}));
    EXPECT_EQ(tall->images()[0]->bitmap()->pixel(0, 3), 0xFFFF0000u);
    auto after = tall->images()[1]->bitmap();
    // The outer columns sample one side only, so they are exact.
    EXPECT_EQ(after->pixel(0, 0), 0xFFFF0000u);  // the first frame, not cleared
    EXPECT_EQ(after->pixel(0, 3), 0xFFFF0000u);
    EXPECT_EQ(after->pixel(3, 0), 0xFF0000FFu);
    EXPECT_EQ(after->pixel(3, 3), 0xFF0000FFu);

    // Wider target: drawn 16 x 8 at y = -2, rows of the top half above those of the bottom.
    auto bands = pf::Bitmap::create(4, 2);
    for (long x = 0; x < 4; ++x) bands->row(0)[x] = 0xFF00FF00u, bands->row(1)[x] = 0xFFFF0000u;
    auto banded = pf::Image::animatedImageWithImages({pf::Image::imageWithBitmap(bands, 1)}, 0.1);
    auto wide = imx_animatedImageByScalingAndCroppingToSize(banded, {16, 4});
    ASSERT_NE(wide, nullptr);
    auto pixels = wide->images()[0]->bitmap();
    ASSERT_EQ(pixels->height(), 4);
    // The edge rows lie near the band boundary once scaled: mostly one colour.
    EXPECT_GT(pf::greenOf(pixels->pixel(8, 0)), 190);
    EXPECT_LT(pf::redOf(pixels->pixel(8, 0)), 64);
    EXPECT_GT(pf::redOf(pixels->pixel(8, 3)), 190);
    EXPECT_LT(pf::greenOf(pixels->pixel(8, 3)), 64);

    // At the screen's scale: 2 pixels a point.
    pf::Screen::mainScreen()->setScale(2);
    auto sharp = imx_animatedImageByScalingAndCroppingToSize(animation, {4, 4});
    EXPECT_EQ(sharp->images()[0]->bitmap()->width(), 8);
    EXPECT_EQ(sharp->images()[0]->size(), (pf::Size{4, 4}));

    EXPECT_EQ(imx_animatedImageByScalingAndCroppingToSize(animation, {4, 2}), animation);
    EXPECT_EQ(imx_animatedImageByScalingAndCroppingToSize(animation, {0, 0}), animation);
    EXPECT_EQ(imx_animatedImageByScalingAndCroppingToSize(nullptr, {4, 4}), nullptr);
}

}  // namespace
