#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/toolkit/UIImage+Downscaling.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/system/HardwareModel.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class ImageDownscalingTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::HardwareModel::setMachine("iPhone9,1");
        VLResetDownscalingLimits();
    }
    void TearDown() override {
        pf::HardwareModel::setMachine(std::nullopt);
        VLResetDownscalingLimits();
        pf::ImageSource::setDecodeObserver(nullptr);
        pf::SystemLog::setSink(nullptr);
    }
    std::string path(const std::string& name) const { return home_.path() + "/" + name; }
    std::string copy(const std::string& from, const std::string& to) const {
        fs::copy_file(path(from), path(to), fs::copy_options::overwrite_existing);
        return path(to);
    }
    static std::vector<std::uint8_t> read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& file, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    /// The image upright, as its pixels would be shown.
    static std::shared_ptr<const pf::Bitmap> shown(const pf::ImagePtr& image) {
        if (image->imageOrientation() == pf::ImageOrientation::Up) return image->bitmap();
        auto upright = pf::redrawImage(*image, image->size(), image->scale(), pf::ImageContentMode::ScaleToFill,
                                       pf::InterpolationQuality::Low);
        return upright ? upright->bitmap() : nullptr;
    }
    static pf::Size pixelSize(const pf::ImagePtr& image) {
        return {image->size().width * image->scale(), image->size().height * image->scale()};
    }
    static bool near(std::uint32_t pixel, int r, int g, int b, int tolerance = 30) {
        return std::abs(pf::redOf(pixel) - r) <= tolerance && std::abs(pf::greenOf(pixel) - g) <= tolerance &&
               std::abs(pf::blueOf(pixel) - b) <= tolerance;
    }
};

/// A red PNG of any size (ImageMagick's policy stops at 16,000 pixels a side).
void writeRedPNG(const std::string& file, long width, long height) {
    const std::string script =
        "import struct, sys, zlib\n"
        "w, h = int(sys.argv[1]), int(sys.argv[2])\n"
        "def chunk(t, d):\n"
        "    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)\n"
        "raw = (b'\\x00' + b'\\xff\\x00\\x00' * w) * h\n"
        "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))\n"
        "png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')\n"
        "open(sys.argv[3], 'wb').write(png)\n";
    auto [status, out] =
        pftest::runProgram({"/usr/bin/python3", "-c", script, std::to_string(width), std::to_string(height), file});
    ASSERT_EQ(status, 0) << out;
}

/// A 24-bit BMP of one grey, written row by row.
void writeLargeBMP(const std::string& file, long width, long height) {
    const std::uint32_t rowBytes = static_cast<std::uint32_t>((width * 3 + 3) / 4 * 4);
    const std::uint32_t pixels = rowBytes * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> header(54, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    header[0] = 'B', header[1] = 'M';
    put32(2, 54 + pixels);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    header[26] = 1, header[28] = 24;
    put32(34, pixels);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), 54);
    const std::vector<char> row(rowBytes, static_cast<char>(0x80));
    for (long y = 0; y < height; ++y) out.write(row.data(), rowBytes);
}

TEST_F(ImageDownscalingTest, TheFastPathEndsJustBelowItsFileLimit) {
    pftest::makePatternJPEG(path("photo.jpg"), 4000, 3000);
    const auto photoSize = fs::file_size(path("photo.jpg"));
    ASSERT_LT(photoSize, 10'000'000u);

    // Below the limit: the thumbnail decoder, upright as decoded.
    auto fast = vlScaledImageFromImageAtPathToMaxTotalSize(path("photo.jpg"), kVLDownscalingBudget);
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->imageOrientation(), pf::ImageOrientation::Up);
    // k = sqrt(10485760 / 12000000): the longer side about 3,739.
    EXPECT_EQ(pixelSize(fast), (pf::Size{3739, 2804}));

    // One byte short of 75 MiB still goes fast; exactly 75 MiB does not, and
    // the band-by-band result comes back stored upside down.
    pftest::padJPEGToSize(copy("photo.jpg", "short.jpg"), 78643199);
    pftest::padJPEGToSize(copy("photo.jpg", "limit.jpg"), 78643200);
    ASSERT_EQ(fs::file_size(path("limit.jpg")), 78643200u);
    EXPECT_TRUE(canFastDownscaleImageOfSize(78643199));
    EXPECT_FALSE(canFastDownscaleImageOfSize(78643200));
    auto belowLimit = vlScaledImageFromImageAtPathToMaxTotalSize(path("short.jpg"), kVLDownscalingBudget);
    ASSERT_TRUE(belowLimit);
    EXPECT_EQ(belowLimit->imageOrientation(), pf::ImageOrientation::Up);
    auto atLimit = vlScaledImageFromImageAtPathToMaxTotalSize(path("limit.jpg"), kVLDownscalingBudget);
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->imageOrientation(), pf::ImageOrientation::DownMirrored);
    EXPECT_EQ(pixelSize(atLimit), (pf::Size{3739, 2804}));
    EXPECT_LE(atLimit->pixelWidth() * atLimit->pixelHeight(), kVLDownscalingBudget);
    // Both paths show the same picture.
    auto a = shown(belowLimit), b = shown(atLimit);
    for (auto [x, y] : {std::pair{10L, 10L}, {1800L, 1400L}, {3700L, 2790L}})
        EXPECT_TRUE(near(a->pixel(x, y), pf::redOf(b->pixel(x, y)), pf::greenOf(b->pixel(x, y)),
                         pf::blueOf(b->pixel(x, y)), 12))
            << x << "," << y;
}

TEST_F(ImageDownscalingTest, BudgetsAndBoxesNeverEnlarge) {
    pftest::makePatternJPEG(path("photo.jpg"), 4000, 3000);
    // At or above the pixel count: the image's own size, on both paths.
    auto whole = vlScaledImageFromImageAtPathToMaxTotalSize(path("photo.jpg"), 12000000);
    EXPECT_EQ(pixelSize(whole), (pf::Size{4000, 3000}));
    pftest::makePatternJPEG(path("small.jpg"), 400, 300);
    auto notBlownUp = vlDownsizedImageFromImageAtPath(path("small.jpg"), kVLDownscalingBudget);
    ASSERT_TRUE(notBlownUp);
    EXPECT_EQ(notBlownUp->pixelWidth(), 400);
    EXPECT_EQ(notBlownUp->pixelHeight(), 300);

    // A portrait photo (stored landscape, EXIF 6) in a landscape box: the
    // height, its longer side, is the box's larger side.
    pftest::makePatternJPEG(path("portrait.jpg"), 300, 200);
    pftest::insertJPEGExif(path("portrait.jpg"), 6);
    auto boxed = vlScaledImageFromImageAtPath(path("portrait.jpg"), {200, 100});
    ASSERT_TRUE(boxed);
    EXPECT_EQ(pixelSize(boxed), (pf::Size{133, 200}));

    // In memory, without the queue: the same fast path.
    auto fromData = vlScaledImageFromDataToMaxTotalSize(read(path("photo.jpg")), 1200000);
    ASSERT_TRUE(fromData);
    EXPECT_EQ(pixelSize(fromData), (pf::Size{1264, 948}));
    EXPECT_FALSE(vlScaledImageFromDataToMaxTotalSize({}, 1000));
    EXPECT_FALSE(vlScaledImageFromDataToMaxTotalSize({'n', 'o', 'p', 'e'}, 1000));
}

// The slow path against ImageMagick's resize of the same file to the same
// size: close everywhere, and the first and last rows are there too.
TEST_F(ImageDownscalingTest, BandsMatchAReferenceResizeWithNoRowLost) {
    pftest::makePatternJPEG(path("photo.jpg"), 4000, 3000);
    // s = sqrt(1e6 / 12e6): 1154 x 866, in bands of 655 source rows.
    auto ours = vlDownsizedImageFromImageAtPath(path("photo.jpg"), 1000000);
    ASSERT_TRUE(ours);
    ASSERT_EQ(ours->pixelWidth(), 1154);
    ASSERT_EQ(ours->pixelHeight(), 866);
    auto png = pf::ImagePNGRepresentation(*ours);
    ASSERT_TRUE(png);
    write(path("ours.png"), *png);
    pftest::makeImage({path("photo.jpg"), "-resize", "1154x866!"}, path("reference.png"));

    auto normalised = pftest::compareMetric(path("ours.png"), path("reference.png"));
    ASSERT_TRUE(normalised);
    EXPECT_LT(*normalised, 0.03);

    // Row by row near the edges and the seams: a lost or blank row stands out.
    auto reference = pf::ImageSource::createWithPath(path("reference.png"))->createImageAtIndex(0)->bitmap();
    auto mine = shown(ours);
    auto rowError = [&](long y) {
        double sum = 0;
        for (long x = 0; x < 1154; x += 3) {
            const std::uint32_t p = mine->pixel(x, y), q = reference->pixel(x, y);
            sum += std::abs(pf::redOf(p) - pf::redOf(q)) + std::abs(pf::greenOf(p) - pf::greenOf(q)) +
                   std::abs(pf::blueOf(p) - pf::blueOf(q));
        }
        return sum / (1154.0 / 3 * 3);
    };
    for (long y : {0L, 1L, 2L, 188L, 189L, 190L, 378L, 379L, 567L, 568L, 756L, 757L, 863L, 864L, 865L})
        EXPECT_LT(rowError(y), 8.0) << "row " << y;
    EXPECT_EQ(pf::alphaOf(mine->pixel(500, 865)), 255);
}

TEST_F(ImageDownscalingTest, TheSlowPathKeepsTheFilesOrientation) {
    // Stored landscape, left half red and right half blue; EXIF 6 shows it
    // turned right: red on top.
    pftest::makeImage({"-size", "200x100", "xc:red", "-size", "200x100", "xc:blue", "+append"}, path("turned.jpg"));
    pftest::insertJPEGExif(path("turned.jpg"), 6);
    auto fast = vlScaledImageFromImageAtPath(path("turned.jpg"), {400, 400});
    auto slow = vlDownsizedImageFromImageAtPath(path("turned.jpg"), 200 * 400);
    ASSERT_TRUE(fast && slow);
    EXPECT_EQ(pixelSize(fast), (pf::Size{100, 400}));
    EXPECT_EQ(pixelSize(slow), (pf::Size{100, 400}));
    EXPECT_EQ(slow->imageOrientation(), pf::ImageOrientation::LeftMirrored);
    for (const auto& image : {fast, slow}) {
        auto pixels = shown(image);
        EXPECT_TRUE(near(pixels->pixel(50, 50), 255, 0, 0));
        EXPECT_TRUE(near(pixels->pixel(50, 350), 0, 0, 255));
    }
}

TEST_F(ImageDownscalingTest, LargeGIFAndBMPAndLowPerformancePhonesAreRefused) {
    // BMP and GIF decode on the fast path, and are never banded.
    pftest::makeSolidImage("120x80", "red", path("small.bmp"));
    pftest::makeSolidImage("120x80", "lime", path("small.gif"));
    for (const char* file : {"small.bmp", "small.gif"}) {
        auto image = vlScaledImageFromImageAtPath(path(file), {60, 60});
        ASSERT_TRUE(image) << file;
        EXPECT_EQ(pixelSize(image), (pf::Size{60, 40})) << file;
        EXPECT_FALSE(canSlowDownloadImageFromImageSource(vlImageSourceForImageAtPath(path(file)))) << file;
    }
    writeLargeBMP(path("large.bmp"), 5120, 5120);
    ASSERT_GE(fs::file_size(path("large.bmp")), 78643200u);
    pftest::padGIFToSize(copy("small.gif", "large.gif"), 80000000);
    for (const char* file : {"large.bmp", "large.gif"}) {
        EXPECT_FALSE(vlScaledImageFromImageAtPathToMaxTotalSize(path(file), kVLDownscalingBudget)) << file;
        EXPECT_FALSE(vlScaledImageFromImageAtPath(path(file), {100, 100})) << file;
    }
    pftest::makePatternJPEG(path("photo.jpg"), 640, 480);
    EXPECT_TRUE(canSlowDownloadImageFromImageSource(vlImageSourceForImageAtPath(path("photo.jpg"))));

    // A low-performance phone: a smaller budget, 30 MiB files and up refused.
    pf::HardwareModel::setMachine("iPhone4,1");
    VLResetDownscalingLimits();
    EXPECT_EQ(maxPrefferedTotalSizeForDownscaling(), kVLDownscalingBudgetLowPerformance);
    pftest::padJPEGToSize(copy("photo.jpg", "under.jpg"), 31457279);
    pftest::padJPEGToSize(copy("photo.jpg", "at.jpg"), 31457280);
    EXPECT_TRUE(vlScaledImageFromImageAtPath(path("under.jpg"), {100, 100}));
    EXPECT_FALSE(vlScaledImageFromImageAtPath(path("at.jpg"), {100, 100}));
    EXPECT_FALSE(canSlowDownloadImageFromImageSource(vlImageSourceForImageAtPath(path("photo.jpg"))));
    // Decided once: a later model change does not move the budget.
    pf::HardwareModel::setMachine("iPhone9,1");
    EXPECT_EQ(maxPrefferedTotalSizeForDownscaling(), kVLDownscalingBudgetLowPerformance);
}

TEST_F(ImageDownscalingTest, LowPerformanceModelsCompareTheirNumbersAsNumbers) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"iPhone4,1", true},   {"iPhone3,3", true}, {"iPhone4,2", false}, {"iPhone5,1", false},
        {"iPhone10,1", false}, {"iPod5,1", true},   {"iPod9,1", true},    {"iPad4,7", true},
        {"iPad2,1", true},     {"iPad4,8", false},  {"iPad11,3", false},  {"x86_64", false},
    };
    for (const auto& [model, low] : cases) {
        pf::HardwareModel::setMachine(model);
        EXPECT_EQ(lowPerformanceDevice(), low) << model;
    }
}

TEST_F(ImageDownscalingTest, CallersOnManyThreadsDecodeOneAtATime) {
    pftest::makePatternJPEG(path("photo.jpg"), 2000, 1500);
    EXPECT_EQ(scalingImagesQueue()->label(), "com.halvorn.ImageResizingQueue");
    EXPECT_EQ(scalingImagesQueue(), scalingImagesQueue());
    std::mutex mutex;
    int inFlight = 0, most = 0, decodes = 0;
    pf::ImageSource::setDecodeObserver([&](bool began) {
        std::lock_guard lock(mutex);
        inFlight += began ? 1 : -1;
        most = std::max(most, inFlight);
        if (began) ++decodes;
    });
    std::atomic<int> images{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i)
        callers.emplace_back([&, i] {
            auto image = i % 2 ? vlScaledImageFromImageAtPath(path("photo.jpg"), {300, 300})
                               : vlScaledImageFromImageAtPathToMaxTotalSize(path("photo.jpg"), 500000);
            if (image && image->bitmap()) ++images;
        });
    for (auto& t : callers) t.join();
    pf::ImageSource::setDecodeObserver(nullptr);
    EXPECT_EQ(images.load(), 8);
    EXPECT_EQ(decodes, 8);
    EXPECT_EQ(most, 1);
}

// Damaged and hostile files: no image, no crash, nothing endless.
TEST_F(ImageDownscalingTest, BadFilesGiveNoImage) {
    pftest::makePatternJPEG(path("good.jpg"), 800, 600);
    std::vector<std::uint8_t> jpeg = read(path("good.jpg"));
    write(path("truncated.jpg"), {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)});
    // A Huffman table whose code counts add up to more codes than there can be.
    std::vector<std::uint8_t> corrupt = jpeg;
    for (std::size_t i = 2; i + 21 < corrupt.size(); ++i)
        if (corrupt[i] == 0xFF && corrupt[i + 1] == 0xC4) {
            for (std::size_t k = 0; k < 16; ++k) corrupt[i + 5 + k] = 0xFF;
            break;
        }
    write(path("corrupt.jpg"), corrupt);
    write(path("text.jpg"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    write(path("empty.jpg"), {});
    // A PNG whose header claims 3,000,000 x 1 pixels with no image data behind it.
    pftest::makeSolidImage("1x1", "red", path("wide.png"));
    std::vector<std::uint8_t> png = read(path("wide.png"));
    const std::uint32_t width = 3000000;
    png[16] = static_cast<std::uint8_t>(width >> 24), png[17] = static_cast<std::uint8_t>(width >> 16);
    png[18] = static_cast<std::uint8_t>(width >> 8), png[19] = static_cast<std::uint8_t>(width);
    const std::uint32_t crc = pftest::pngCRC(png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    write(path("wide.png"), png);
    // A JPEG frame of no width.
    std::vector<std::uint8_t> zero = jpeg;
    for (std::size_t i = 2; i + 9 < zero.size(); ++i)
        if (zero[i] == 0xFF && zero[i + 1] == 0xC0) {
            zero[i + 7] = 0, zero[i + 8] = 0;
            break;
        }
    write(path("zero.jpg"), zero);

    std::vector<std::string> lines;
    pf::SystemLog::setSink([&](std::string_view line) { lines.emplace_back(line); });
    for (const char* file :
         {"truncated.jpg", "corrupt.jpg", "text.jpg", "empty.jpg", "wide.png", "zero.jpg", "missing.jpg"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(vlScaledImageFromImageAtPathToMaxTotalSize(path(file), kVLDownscalingBudget));
        EXPECT_FALSE(vlScaledImageFromImageAtPath(path(file), {200, 200}));
        EXPECT_FALSE(vlDownsizedImageFromImageAtPath(path(file), 100000));
        EXPECT_FALSE(vlScaledImageFromDataToMaxTotalSize(read(path(file)), 100000));
    }
    EXPECT_FALSE(vlImageSourceForImageAtPath(""));
    EXPECT_FALSE(vlImageSourceForImageAtPath(path("missing.jpg")));
    EXPECT_TRUE(canFastDownscaleImageFromImageSource(nullptr, path("missing.jpg")));  // counts as size 0

    // Wider than a band holds, and a result too small to have a row.
    writeRedPNG(path("line.png"), 3000000, 1);
    EXPECT_FALSE(vlDownsizedImageFromImageAtPath(path("line.png"), 1000));
    EXPECT_FALSE(vlDownsizedImageFromImageAtPath(path("line.png"), 1000000));
    // Too wide to draw into: the bitmap cannot be made, which is logged.
    writeRedPNG(path("strip.png"), 70000, 2);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(vlDownsizedImageFromImageAtPath(path("strip.png"), 1000000));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "destImageRef is null."), lines.end());
    EXPECT_FALSE(vlDownsizedImageFromImageAtPath(path("good.jpg"), 0));
}

// A photo from the device's library, fetched from it and kept as the photo
// cache keeps downloads: scaled to the budget, JPEG at quality 0.8.
TEST_F(ImageDownscalingTest, ADevicePhotoIsStoredWithinTheBudget) {
    fs::create_directories(path("library/Data/Photos"));
    pftest::SimDevice device(pftest::SimDevice::Options{path("library")});
    ASSERT_TRUE(device.running());
    pftest::makePatternJPEG(path("library/Data/Photos/big.jpg"), 4000, 3000);
    auto reply = device.get("/static/Data/Photos/big.jpg");
    ASSERT_EQ(reply.status, 200);
    write(path("download"), std::vector<std::uint8_t>(reply.body.begin(), reply.body.end()));
    EXPECT_EQ(read(path("download")), read(path("library/Data/Photos/big.jpg")));

    auto scaled = vlScaledImageFromImageAtPathToMaxTotalSize(path("download"), maxPrefferedTotalSizeForDownscaling());
    ASSERT_TRUE(scaled);
    auto jpeg = pf::ImageJPEGRepresentation(*scaled, 0.8);
    ASSERT_TRUE(jpeg);
    write(path("download_"), *jpeg);
    EXPECT_EQ(pftest::identifyFormat(path("download_"), "%m %Q"), "JPEG 80");
    auto size = pftest::identifySize(path("download_"));
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (std::pair<long, long>{3739, 2804}));
    EXPECT_LE(size->first * size->second, kVLDownscalingBudget);
}

TEST_F(ImageDownscalingTest, ResizeFitsFillsAndStretches) {
    // A landscape 40 x 20 image: red left half, blue right half.
    auto context = pf::GraphicsContext::createImageContext({40, 20}, true, 1);
    context->setFillColor(1, 0, 0, 1);
    context->fillRect({{0, 0}, {20, 20}});
    context->setFillColor(0, 0, 1, 1);
    context->fillRect({{20, 0}, {20, 20}});
    auto image = context->makeImage();

    // Fill into a square: equal parts cut from left and right.
    auto fill = imageResizedToSize(*image, {10, 10}, kVLResizeModeFill, 1);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->size(), (pf::Size{10, 10}));
    auto f = fill->bitmap();
    EXPECT_TRUE(near(f->pixel(0, 5), 255, 0, 0));
    EXPECT_TRUE(near(f->pixel(9, 5), 0, 0, 255));
    EXPECT_TRUE(near(f->pixel(3, 5), 255, 0, 0));
    EXPECT_TRUE(near(f->pixel(6, 5), 0, 0, 255));
    // Fit into a square: the canvas shrinks to the drawn image.
    auto fit = imageResizedToSize(*image, {10, 10}, kVLResizeModeFit, 2);
    EXPECT_EQ(fit->size(), (pf::Size{10, 5}));
    EXPECT_EQ(fit->bitmap()->width(), 20);
    // Modes 0 and 3 stretch to the target.
    for (long mode : {0L, 3L}) {
        auto stretched = imageResizedToSize(*image, {8, 30}, mode, 1);
        EXPECT_EQ(stretched->size(), (pf::Size{8, 30})) << mode;
        EXPECT_TRUE(near(stretched->bitmap()->pixel(1, 29), 255, 0, 0)) << mode;
        EXPECT_TRUE(near(stretched->bitmap()->pixel(6, 0), 0, 0, 255)) << mode;
    }
    EXPECT_FALSE(imageResizedToSize(pf::Image(std::string(), {10, 10}), {5, 5}, 1, 1));
}

TEST_F(ImageDownscalingTest, TintKeepsTransparencyAndThemedImagesAreKept) {
    // An opaque square in the middle of a transparent 10 x 10 picture.
    auto context = pf::GraphicsContext::createImageContext({10, 10}, false, 2);
    context->setFillColor(0, 0, 0, 1);
    context->fillRect({{3, 3}, {4, 4}});
    auto icon = context->makeImage();
    auto white = fillWithColor(*icon, *pf::Color::whiteColor());
    ASSERT_TRUE(white);
    EXPECT_EQ(white->size(), icon->size());
    EXPECT_EQ(white->scale(), 2);
    EXPECT_EQ(white->bitmap()->pixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(white->bitmap()->pixel(1, 1), 0u);
    EXPECT_EQ(white->bitmap()->pixel(18, 2), 0u);

    pf::Image::registerNamed("iOS7StyleSmallNavigation", {20, 44});
    pf::Image::registerNamed("arrow-back", {30, 30});
    pf::Image::registerNamed("forwardNavButton", {30, 30});
    auto bar = navigationBarBackgroundImageFlatStyleTheme();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar, navigationBarBackgroundImageFlatStyleTheme());
    EXPECT_EQ(bar->leftCapWidth(), 0);
    EXPECT_EQ(navigationBarBackButtonImageiPhone()->leftCapWidth(), 18);
    EXPECT_EQ(navigationBarForwardButtonImageiPhone()->leftCapWidth(), 18);
    EXPECT_EQ(navigationBarForwardButtonImageiPhone()->topCapHeight(), 0);
}

}  // namespace
