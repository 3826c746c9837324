// The photo library's grid, three figures from alternating runs (A B A B,
// PELLORAN_BENCH_PAIRS pairs, at least 5):
//  1. the 100 x 100 aspect-fill thumbnails of 1,000 JPEGs (one in ten of 12
//     megapixels, the others 640 x 480) through the caching image manager
//     (A) against vipsthumbnail making the same sizes from the same files
//     (B), wall time, at most 1.0x;
//  2. one preheat step (a scroll by a screen height) over 10,000 assets (A)
//     against 1,000 (B), at most 1.2x;
//  3. the pinned-header layout's answer for the visible area of a scroll
//     step with 500 sections (A) against 50 (B), at most 1.2x.
// The JPEGs are made once by ImageMagick; the library holds them in memory,
// as the platform's does, so reading them in is not timed on either side.
// Run on demand:  build/plain/bench/bench_photo_library_thumbs_bench
//   (build first: bash scripts/build plain --target bench_photo_library_thumbs_bench)

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/moments/VLMediaLibraryBase.h"
#include "app/moments/VLMediaLibraryFlowLayout.h"
#include "platform/foundation/Clock.h"
#include "platform/media/AssetCollection.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/ui/UITestDriver.h"

namespace {

namespace fs = std::filesystem;

int runCommand(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// 1,000 JPEGs in `folder`: every tenth a 12 MP one, the rest 640 x 480, all landscape 4:3.
std::vector<std::string> makePhotos(const fs::path& folder, int count) {
    const fs::path big = folder / "big.src", small = folder / "small.src";
    runCommand({"convert", "-size", "4000x3000", "gradient:#3060a0-#e0c070", "-swirl", "120", "-quality", "85",
                "jpg:" + big.string()});
    runCommand({"convert", "-size", "640x480", "gradient:#a03060-#70c0e0", "-swirl", "120", "-quality", "85",
                "jpg:" + small.string()});
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%04d.jpg", i);
        const fs::path path = folder / name;
        fs::copy_file(i % 10 == 0 ? big : small, path, fs::copy_options::overwrite_existing);
        files.push_back(path.string());
    }
    fs::remove(big);
    fs::remove(small);
    return files;
}

/// A screen of one section of plain assets, shown in the kit's window.
class BenchScreen : public VLMediaLibraryBase {
public:
    explicit BenchScreen(std::vector<long> counts) : counts_(std::move(counts)) {
        setUserDefaultsKeys("bench.layout", "bench.sorting", "bench.order");
    }
    long numberOfSectionsInCollectionView(const std::shared_ptr<pf::CollectionView>&) override {
        return static_cast<long>(counts_.size());
    }
    long numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>&, long section) override {
        return counts_[static_cast<std::size_t>(section)];
    }
    std::optional<pf::Size> referenceSizeForHeaderInSection(const std::shared_ptr<pf::CollectionView>&,
                                                            const std::shared_ptr<pf::CollectionViewLayout>&,
                                                            long) override {
        return pf::Size{0, 30};
    }

private:
    std::vector<long> counts_;
};

std::shared_ptr<BenchScreen> shownScreen(std::vector<long> counts, const pf::AssetFetchResultPtr& assets) {
    auto screen = std::make_shared<BenchScreen>(std::move(counts));
    pf::UITestDriver::showRoot(screen);
    pf::UITestDriver::runUntilIdle();
    screen->setAssetsFetchResults(assets);
    screen->collectionView()->layoutIfNeeded();
    return screen;
}

/// Scroll steps of a screen height down the list and back to the top, timed per step.
double preheatSteps(const std::shared_ptr<BenchScreen>& screen, int steps) {
    const double h = screen->collectionView()->bounds().height();
    return bench::wallOf([&] {
               for (int i = 0; i < steps; ++i)
                   screen->collectionView()->setContentOffset({0, h * static_cast<double>(i % 60)});
           }) /
           steps;
}

double layoutSteps(const std::shared_ptr<BenchScreen>& screen, int steps) {
    auto layout = screen->collectionViewLayout();
    const pf::Rect bounds = screen->collectionView()->bounds();
    return bench::wallOf([&] {
               for (int i = 0; i < steps; ++i) {
                   screen->collectionView()->setContentOffset({0, bounds.height() * static_cast<double>(i % 60) / 2});
                   (void)layout->layoutAttributesForElementsInRect(screen->collectionView()->bounds());
               }
           }) /
           steps;
}

}  // namespace

int main() {
    const int n = bench::pairs();
    bool ok = true;
    const fs::path work = fs::temp_directory_path() / ("photo_library_thumbs_bench." + std::to_string(::getpid()));
    fs::create_directories(work / "out");
    const auto files = makePhotos(work, 1000);

    // 1. Thumbnails.
    pf::AssetsLibrary::reset();
    const auto assets = pf::AssetsLibrary::seedFromFolder(work.string());
    if (assets.size() != files.size()) {
        std::fprintf(stderr, "seeded %zu of %zu photos\n", assets.size(), files.size());
        return 1;
    }
    long made = 0;
    auto ours = [&] {
        return bench::wallOf([&] {
            auto manager = pf::CachingImageManager::create();
            manager->startCachingImagesForAssets(assets, {100, 100}, pf::ImageContentMode::AspectFill, nullptr);
            pf::ImageRequestOptions options;
            options.synchronous = true;
            for (const auto& asset : assets)
                manager->requestImageForAsset(
                    asset, {100, 100}, pf::ImageContentMode::AspectFill, options,
                    [&](const pf::ImagePtr& image, const pf::Dictionary&) { made += image ? 1 : 0; });
        });
    };
    // Landscape photos: a height of 100 is the aspect fill of 100 x 100.
    std::vector<std::string> vips{"vipsthumbnail", "-s", "100000x100", "-o", (work / "out" / "%s.jpg").string()};
    vips.insert(vips.end(), files.begin(), files.end());
    int vipsStatus = 0;
    auto anchor = [&] { return bench::wallOf([&] { vipsStatus |= runCommand(vips); }); };
    auto thumbs = bench::alternate(n, ours, anchor);
    ok &= bench::report("1,000 grid thumbnails / vipsthumbnail (time)", thumbs, 1.0, true);
    std::printf("per photo: %.2f ms here, %.2f ms vipsthumbnail; %ld images, vips status %d\n",
                thumbs.a / n / 1000 * 1000, thumbs.b / n / 1000 * 1000, made, vipsStatus);
    pf::AssetsLibrary::reset();
    fs::remove_all(work);

    // 2 and 3 on the kit's manual clock.
    pf::UITestDriver::reset();
    std::vector<pf::AssetPtr> plain;
    for (int i = 0; i < 10000; ++i) plain.push_back(std::make_shared<pf::Asset>(nullptr, nullptr));
    auto tenThousand = std::make_shared<pf::AssetFetchResult>(plain);
    auto oneThousand =
        std::make_shared<pf::AssetFetchResult>(std::vector<pf::AssetPtr>(plain.begin(), plain.begin() + 1000));
    auto big = shownScreen({10000}, tenThousand);
    auto small = shownScreen({1000}, oneThousand);
    auto preheat = bench::alternate(
        n, [&] { return preheatSteps(big, 400); }, [&] { return preheatSteps(small, 400); });
    ok &= bench::report("preheat step, 10,000 / 1,000 assets (time)", preheat, 1.2, true);
    std::printf("per step: %.1f us at 10,000, %.1f us at 1,000\n", preheat.a / n * 1e6, preheat.b / n * 1e6);

    auto many = shownScreen(std::vector<long>(500, 20), tenThousand);
    auto few = shownScreen(std::vector<long>(50, 20), oneThousand);
    auto headers = bench::alternate(
        n, [&] { return layoutSteps(many, 400); }, [&] { return layoutSteps(few, 400); });
    ok &= bench::report("pinned-header layout step, 500 / 50 sections (time)", headers, 1.2, true);
    std::printf("per step: %.1f us at 500, %.1f us at 50\n", headers.a / n * 1e6, headers.b / n * 1e6);
    pf::UITestDriver::reset();
    return ok ? 0 : 3;
}
