/*
 * Downloads JPEGs from a throttled nginx and checks the images reported before the transfer is
 * complete. A collector records each call with its image, its finished flag and whether it came on
 * the main thread. The test thread runs the main loop until the final report is in and then looks
 * at the partial ones. The same download without the progressive option shows that partial images
 * come only on request.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "EngineTestSupport.h"
#include "app/http/IMXWebImageDownloader.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Bitmap.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"

namespace {

using namespace pftest;
using enginetest::runMainUntil;

struct Report {
    pf::ImagePtr image;
    bool finished;
    bool onMain;
};

// Every call of one download, as it came.
struct Reports {
    // Reports may be added on another thread than the one that polls ended(), so the block and
    // both readers take this lock.
    std::mutex mutex;
    std::vector<Report> list;
    IMXWebImageDownloaderCompletedBlock block() {
        return [this](const pf::ImagePtr& image, const std::optional<pf::Data>&, const pf::ErrorPtr&, bool finished) {
            std::lock_guard lock(mutex);
            list.push_back({image, finished, pf::RunLoop::isMainThread()});
        };
    }
    bool ended() {
        std::lock_guard lock(mutex);
        return !list.empty() && list.back().finished;
    }
    // Hands out copies, so the caller can go through them without holding the lock.
    std::vector<Report> partials() {
        std::lock_guard lock(mutex);
        std::vector<Report> out;
        for (const auto& r : list)
            if (!r.finished) out.push_back(r);
        return out;
    }
};

// nginx drips noisy 300 x 200 JPEGs (about 40 KB) at 16 KB/s, so several pieces arrive apart.
class IMXProgressiveDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(nginx_.root() + "/slow");
        // The fixed seed gives the same noise on each run, and with it the same picture.
        const std::vector<std::string> noise{"-size",  "300x200", "xc:gray",  "-seed", "3",
                                             "+noise", "Random",  "-quality", "85"};
        auto progressive = noise;
        // The interlacing is the only difference between the two files, so a different result
        // comes from the order in which the picture data arrives.
        progressive.insert(progressive.end(), {"-interlace", "JPEG"});
        makeImage(noise, nginx_.root() + "/slow/baseline.jpg");
        makeImage(progressive, nginx_.root() + "/slow/progressive.jpg");
    }
    // Returns the partial reports only; the final one stays in reports. The caller owns that
    // object because the block keeps pointing to it.
    std::vector<Report> download(const std::string& path, IMXDownloaderOptions options, Reports& reports) {
        downloader_->downloadImageWithURL(pf::URL::URLWithString(nginx_.url(path)), options, nullptr, reports.block());
        // About 40 KB at 16 KB/s takes some 2.5 seconds, so 60 leaves a wide margin.
        EXPECT_TRUE(runMainUntil([&] { return reports.ended(); }, 60));
        return reports.partials();
    }

    // Declared before the downloader and so destroyed after it: the server outlasts its client.
    Nginx nginx_{"location /slow/ { limit_rate 16k; }"};
    std::shared_ptr<IMXWebImageDownloader> downloader_ = IMXWebImageDownloader::create();
};

TEST_F(IMXProgressiveDownloadTest, PartialImagesComeOnTheMainThreadAtTheFullSize) {
    struct Case {
        const char* path;
        // Whether some partial image already covers the bottom row.
        bool coarseWholeArea;
    } cases[] = {{"/slow/baseline.jpg", false}, {"/slow/progressive.jpg", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Reports reports;
        auto partials = download(c.path, IMXDownloadProgressive, reports);
        ASSERT_FALSE(partials.empty());
        // Both can become true in one download, as early partial images miss the bottom row and
        // later ones may show it. Each file is therefore checked for one flag only.
        bool bottomShown = false, bottomMissing = false;
        for (const auto& p : partials) {
            EXPECT_TRUE(p.onMain);
            ASSERT_NE(p.image, nullptr);
            // The size is the final one from the first partial image on, so a view need not change
            // its layout as rows come in.
            EXPECT_EQ(p.image->size(), (pf::Size{300, 200}));
            auto pixels = p.image->bitmap();
            // A JPEG has no alpha, but a partial image needs it to leave the rows that have not
            // arrived see-through.
            EXPECT_EQ(pixels->alphaInfo(), pf::ImageAlphaInfo::PremultipliedFirst);
            EXPECT_EQ(pf::alphaOf(pixels->pixel(150, 0)), 255);
            (pf::alphaOf(pixels->pixel(150, 199)) == 255 ? bottomShown : bottomMissing) = true;
        }
        // Rows so far leave the bottom out; a progressive file soon shows all of it, coarse.
        EXPECT_TRUE(c.coarseWholeArea ? bottomShown : bottomMissing);
        ASSERT_NE(reports.list.back().image, nullptr);
        EXPECT_EQ(reports.list.back().image->size(), (pf::Size{300, 200}));
    }
}

TEST_F(IMXProgressiveDownloadTest, WithoutTheOptionOnlyTheFinalImageComes) {
    Reports reports;
    EXPECT_TRUE(download("/slow/progressive.jpg", 0, reports).empty());
    // The list holds every call, so this also shows that the block ran exactly once.
    ASSERT_EQ(reports.list.size(), 1u);
    EXPECT_NE(reports.list[0].image, nullptr);
}

}  // namespace
