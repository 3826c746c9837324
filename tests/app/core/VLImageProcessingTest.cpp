/*
 * Runs the queue's thumbnail transform, the resize operation and the downscaling functions on real
 * image files generated in a temporary home folder. Results are judged by the pixel size of the
 * decoded bitmap and, for cropping, by sampled colours. The operations go through one shared queue
 * that outlives each test, so a test waits for its operation before reading the image, and the
 * test that suspends the queue has to resume it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>

#include "app/core/VLImageProcessQueue.h"
#include "app/core/VLResizeImageOperation.h"
#include "app/toolkit/UIImage+Downscaling.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

namespace {

class VLImageProcessingTest : public pftest::HomeTest {
protected:
    std::string path(const std::string& name) const { return home_.path() + "/" + name; }

    pf::ImagePtr decoded(const std::string& file) {
        auto source = pf::ImageSource::createWithPath(file);
        return source ? source->createImageAtIndex(0) : nullptr;
    }

    /// Runs an operation on the shared queue and waits for its completion handler.
    void run(const VLResizeImageOperationPtr& operation, std::atomic<int>& completions) {
        // The handler is set before the operation is queued, because it may start as soon as it is
        // added. The counter is captured by reference and so must outlive the completion; it is
        // atomic because the handler may run on another thread.
        operation->setCompletionBlock([&completions] { ++completions; });
        VLImageProcessQueue::sharedInstance()->addOperation(operation);
        operation->waitUntilFinished();
    }

    /// Writes the result as JPEG (as the benchmark does) and lets identify read it.
    std::pair<long, long> writtenSize(const pf::ImagePtr& image, const std::string& name) {
        auto jpeg = pf::ImageJPEGRepresentation(*image, 0.8);
        EXPECT_TRUE(jpeg);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before identify opens it.
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
        auto size = pftest::identifySize(path(name));
        // An unreadable file gives -1 by -1, which matches no expected size, so the caller's
        // comparison fails.
        return size.value_or(std::make_pair(-1L, -1L));
    }
};

TEST_F(VLImageProcessingTest, DownloadedImagesComeDownToThumbnailSize) {
    // The flag same means that the very same image object comes back. 140x200 passes untouched,
    // but 141x100 is already over the width limit and is scaled until its longer side is 200,
    // which here enlarges it to 200 x 141.8.
    struct Case {
        const char* size;
        double width, height;
        bool same;
    } cases[] = {
        {"140x200", 140, 200, true},
        {"100x50", 100, 50, true},
        {"141x100", 200, 200.0 * 100 / 141, false},
        {"180x150", 200, 200.0 * 150 / 180, false},
        {"400x800", 100, 200, false},
        {"800x400", 200, 100, false},
        {"300x300", 200, 200, false},
    };
    auto queue = VLImageProcessQueue::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string file = path(std::string(c.size) + ".png");
        pftest::makeSolidImage(c.size, "orange", file);
        auto image = decoded(file);
        ASSERT_TRUE(image);
        EXPECT_TRUE(queue->shouldDownloadImageForURL(nullptr, pf::URL::URLWithString("http://h/x.jpg")));
        auto result = queue->transformDownloadedImage(nullptr, image, nullptr);
        ASSERT_TRUE(result);
        EXPECT_EQ(result == image, c.same);
        // The logical size may keep a fraction while the bitmap has whole pixels: 180x150 becomes
        // 200 x 166.67, stored as 167 rows.
        EXPECT_NEAR(result->size().width, c.width, 0.05);
        EXPECT_NEAR(result->size().height, c.height, 0.05);
        ASSERT_TRUE(result->bitmap());
        EXPECT_EQ(result->bitmap()->width(), std::lround(c.width));
        EXPECT_EQ(result->bitmap()->height(), std::lround(c.height));
    }
    // A missing image passes through as null.
    EXPECT_FALSE(queue->transformDownloadedImage(nullptr, nullptr, nullptr));
    EXPECT_EQ(queue->maxConcurrentOperationCount(), 1);
    EXPECT_EQ(VLImageProcessQueue::sharedInstance(), queue);
}

// Portrait and landscape photos: red bands at both far ends, green between.
// A crop keeps the middle, so no red may be left at the cut edges.
TEST_F(VLImageProcessingTest, ResizeOperationsCropTheMiddleOrFit) {
    // The red bands are 400 pixels deep at each end of the 4000 pixel side. A centred square crop
    // keeps 500 to 3499 of that side, so it misses both bands by 100 pixels.
    pftest::makeImage({"-size", "3000x4000", "xc:lime", "-fill", "red", "-draw", "rectangle 0,0 2999,399", "-draw",
                       "rectangle 0,3600 2999,3999"},
                      path("portrait.jpg"));
    pftest::makeImage({"-size", "4000x3000", "xc:lime", "-fill", "red", "-draw", "rectangle 0,0 399,2999", "-draw",
                       "rectangle 3600,0 3999,2999"},
                      path("landscape.jpg"));
    // With cropping, the result fills the whole 200 square. Without it, the longer side becomes
    // 200 and the other follows: 3000x4000 gives 150x200.
    struct Case {
        const char* file;
        bool crop;
        long width, height;
    } cases[] = {
        {"portrait.jpg", true, 200, 200},
        {"landscape.jpg", true, 200, 200},
        {"portrait.jpg", false, 150, 200},
        {"landscape.jpg", false, 200, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.crop ? " crop" : " fit"));
        std::atomic<int> completions{0};
        auto operation = VLResizeImageOperation::create(path(c.file), 200, c.crop);
        run(operation, completions);
        EXPECT_EQ(completions.load(), 1);
        auto image = operation->resizedImage();
        ASSERT_TRUE(image);
        auto bitmap = image->bitmap();
        EXPECT_EQ(bitmap->width(), c.width);
        EXPECT_EQ(bitmap->height(), c.height);
        EXPECT_EQ(writtenSize(image, std::string("out-") + (c.crop ? "c-" : "f-") + c.file),
                  std::make_pair(c.width, c.height));
        const bool portrait = std::string(c.file) == "portrait.jpg";
        // The edges across the long side: red is cut away by the crop, kept by the fit.
        const std::uint32_t edge = portrait ? bitmap->pixel(c.width / 2, 0) : bitmap->pixel(0, c.height / 2);
        if (c.crop) {
            // The limits are loose because JPEG compression and scaling shift pure lime (green
            // 255, red 0) a little.
            EXPECT_GT(pf::greenOf(edge), 200) << std::hex << edge;
            EXPECT_LT(pf::redOf(edge), 80) << std::hex << edge;
        } else {
            // Fitting scales by 1/20, so the 400 pixel band is still about 20 pixels deep and the
            // sampled edge pixel lies well inside it.
            EXPECT_GT(pf::redOf(edge), 200) << std::hex << edge;
        }
    }
}

TEST_F(VLImageProcessingTest, ResizeFollowsTheFileOrientation) {
    // Stored landscape, EXIF says "turn right": shown as a portrait.
    pftest::makeSolidImage("400x300", "blue", path("plain.jpg"));
    pftest::insertJPEGExif(path("plain.jpg"), 1);
    pftest::makeImage({path("plain.jpg"), "-orient", "RightTop"}, path("turned.jpg"));
    std::atomic<int> completions{0};
    auto operation = VLResizeImageOperation::create(path("turned.jpg"), 100, false);
    run(operation, completions);
    ASSERT_TRUE(operation->resizedImage());
    // The stored 400x300 is shown as 300x400, and fitting that into 100 gives 75x100. Ignoring the
    // orientation would give 100x75.
    EXPECT_EQ(operation->resizedImage()->bitmap()->width(), 75);
    EXPECT_EQ(operation->resizedImage()->bitmap()->height(), 100);
}

TEST_F(VLImageProcessingTest, CancelledOrUnreadableGivesNoImageButCompletes) {
    pftest::makeSolidImage("400x300", "blue", path("photo.jpg"));
    // This file exists but holds no image data, while missing.jpg is never written, so the loop
    // below covers both a failed decode and a failed open.
    std::ofstream(path("notes.jpg")) << "not a picture";
    auto queue = VLImageProcessQueue::sharedInstance();

    // Cancelled before it starts.
    queue->setSuspended(true);
    std::atomic<int> completions{0};
    auto cancelled = VLResizeImageOperation::create(path("photo.jpg"), 200, true);
    cancelled->setCompletionBlock([&completions] { ++completions; });
    queue->addOperation(cancelled);
    cancelled->cancel();
    // The queue has to resume before the wait, or the operation might never finish and the test
    // would hang.
    queue->setSuspended(false);
    cancelled->waitUntilFinished();
    // The handler fires for a cancelled operation too, so completion alone does not mean there is
    // an image.
    EXPECT_EQ(completions.load(), 1);
    EXPECT_FALSE(cancelled->resizedImage());

    for (const char* file : {"notes.jpg", "missing.jpg"}) {
        std::atomic<int> done{0};
        auto operation = VLResizeImageOperation::create(path(file), 200, true);
        run(operation, done);
        EXPECT_EQ(done.load(), 1) << file;
        EXPECT_FALSE(operation->resizedImage()) << file;
    }
}

TEST_F(VLImageProcessingTest, DownscalingKeepsWithinThePixelBudget) {
    pftest::makeSolidImage("4000x3000", "gray", path("big.jpg"));
    pftest::makeSolidImage("1000x500", "gray", path("small.jpg"));
    auto big = vlScaledImageFromImageAtPathToMaxTotalSize(path("big.jpg"), kVLDownscalingBudget);
    ASSERT_TRUE(big);
    const long w = big->bitmap()->width(), h = big->bitmap()->height();
    // The budget counts pixels, not bytes or side length. The result must stay within it yet use
    // more than 99 percent of it, so scaling down too far also fails.
    EXPECT_LE(w * h, kVLDownscalingBudget);
    EXPECT_GT(w * h, kVLDownscalingBudget * 99 / 100);
    EXPECT_NEAR(static_cast<double>(w) / static_cast<double>(h), 4.0 / 3.0, 0.01);
    auto small = vlScaledImageFromImageAtPathToMaxTotalSize(path("small.jpg"), kVLDownscalingBudget);
    // An image of 500,000 pixels is already within the budget and is not enlarged.
    EXPECT_EQ(small->bitmap()->width(), 1000);
    EXPECT_EQ(small->bitmap()->height(), 500);
    // With a box, the tighter side decides: 1200/4000 is 0.3, so 3000 rows become 900.
    auto boxed = vlScaledImageFromImageAtPath(path("big.jpg"), {1200, 1200});
    EXPECT_EQ(boxed->bitmap()->width(), 1200);
    EXPECT_EQ(boxed->bitmap()->height(), 900);
    EXPECT_FALSE(vlScaledImageFromImageAtPath(path("nothing.jpg"), {100, 100}));
    EXPECT_EQ(maxPrefferedTotalSizeForDownscaling(), kVLDownscalingBudget);
}

}  // namespace
