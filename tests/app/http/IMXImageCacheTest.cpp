/*
 * Exercises an image cache with a memory and a disk level, using real files under a test home, and
 * then the free functions that read a scale from a key, build images from bytes and choose GIF
 * frame times. Disk writes and cleaning run on a queue, so the tests call waitForDiskWork before
 * they look at files. Disk queries answer on the main thread, so the tests run its loop with
 * runMainUntil. Many tests empty or bypass one level to show which of the two gave the answer.
 */
#include "app/http/IMXImageCache.h"

#include "app/http/UIImage+ForceDecode.h"
#include "app/http/UIImage+GIF.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "EngineTestSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/UIConstants.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using enginetest::runMainUntil;

// Fills a bitmap with one colour, alpha in the top byte. The opaque flag follows that byte:
// 0xff3366cc >> 24 is 0xff, so the default is opaque, while 0x803366cc would not be.
pf::ImagePtr solidImage(long w, long h, std::uint32_t argb = 0xff3366ccu) {
    auto bitmap = pf::Bitmap::create(w, h);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) bitmap->row(y)[x] = argb;
    bitmap->setOpaque((argb >> 24) == 0xff);
    return pf::Image::imageWithBitmap(bitmap);
}

pf::Data fileBytes(const std::string& path) {
    auto s = pftest::readFile(path);
    return pf::Data(s.begin(), s.end());
}

// Sets access and modification time alike, in whole seconds: the cast drops a fraction, so 99.9 is
// stored as 99. A failed ASSERT leaves only this helper, and the calling test runs on.
void setModified(const std::string& path, double secondsSince1970) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secondsSince1970);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class IMXImageCacheTest : public pftest::HomeTest {
protected:
    std::shared_ptr<IMXImageCache> cache_ = IMXImageCache::createWithNamespace("test");
};

// The empty key has a file name like any other. It is the query that turns an empty key away.
TEST_F(IMXImageCacheTest, FileNamesAreTheLowerCaseMD5OfTheKey) {
    EXPECT_EQ(IMXImageCache::cachedFileNameForKey("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(IMXImageCache::cachedFileNameForKey(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(cache_->defaultCachePathForKey("abc"),
              pf::Home::caches() + "/ImageLoaderCache.test/900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(fs::path(IMXImageCache::sharedImageCache()->diskCachePath()).filename(), "ImageLoaderCache.default");
}

// The given bytes are written unchanged only when they are present and no recalculation is asked
// for. Otherwise the image is encoded anew: as JPEG when the given bytes are a JPEG, and as PNG
// when there are none or just the three bytes 1, 2, 3. The image is opaque, so alpha is not what
// leads to PNG here.
TEST_F(IMXImageCacheTest, StoreTableChoosesWhatGoesToDisk) {
    auto image = solidImage(20, 10);
    // The "jpeg-reencoded" row needs the cache's own encoding to differ from these bytes. A source
    // made at the quality the cache itself uses could come out equal.
    pf::Data jpeg = *pf::ImageJPEGRepresentation(*image, 0.3);
    const pf::Data pngSignature{137, 80, 78, 71, 13, 10, 26, 10};
    struct Case {
        const char* key;
        bool recalculate;
        std::optional<pf::Data> data;
        const char* expect;  // "same", "jpeg" or "png"
    } cases[] = {
        {"jpeg-kept", false, jpeg, "same"},
        {"jpeg-reencoded", true, jpeg, "jpeg"},
        {"no-data", true, std::nullopt, "png"},
        {"no-data-no-recalc", false, std::nullopt, "png"},
        {"short-data", true, pf::Data{1, 2, 3}, "png"},
    };
    for (const auto& c : cases) {
        cache_->storeImage(image, c.recalculate, c.data, c.key, true);
        // The file is written on the disk queue, so reading it without this wait could find
        // nothing.
        cache_->waitForDiskWork();
        pf::Data written = fileBytes(cache_->defaultCachePathForKey(c.key));
        ASSERT_FALSE(written.empty()) << c.key;
        std::string expect = c.expect;
        if (expect == "same") {
            EXPECT_EQ(written, jpeg) << c.key;
        }
        if (expect == "jpeg") {
            EXPECT_NE(written, jpeg) << c.key;
            // A JPEG starts with the two bytes ff d8.
            EXPECT_EQ(written[0], 0xff) << c.key;
            EXPECT_EQ(written[1], 0xd8) << c.key;
        }
        if (expect == "png") {
            EXPECT_TRUE(std::equal(pngSignature.begin(), pngSignature.end(), written.begin())) << c.key;
        }
        // Memory holds the very object that was stored, not an image decoded from the written
        // bytes.
        EXPECT_EQ(cache_->imageFromMemoryCacheForKey(c.key), image) << c.key;
    }
}

TEST_F(IMXImageCacheTest, ToDiskNoWritesNoFile) {
    cache_->storeImage(solidImage(4, 4), "memory-only", false);
    cache_->waitForDiskWork();
    // This asks about the disk alone, so the entry in memory does not count.
    EXPECT_FALSE(cache_->diskImageExistsWithKey("memory-only"));
    EXPECT_NE(cache_->imageFromMemoryCacheForKey("memory-only"), nullptr);
}

TEST_F(IMXImageCacheTest, AnUnwritableFolderStillDeliversFromMemory) {
    fs::create_directories(pf::Home::caches());
    // A plain file takes the path of the cache folder, so the folder cannot be created and the
    // write fails. The parent has to exist first for this file to be written.
    pftest::writeFile(cache_->diskCachePath(), "a file where the folder should be");
    auto image = solidImage(4, 4);
    cache_->storeImage(image, "k");
    cache_->waitForDiskWork();
    EXPECT_EQ(cache_->imageFromMemoryCacheForKey("k"), image);
    EXPECT_FALSE(cache_->diskImageExistsWithKey("k"));
}

TEST_F(IMXImageCacheTest, DiskLookupsDecodeScaleAndFillTheMemoryLevel) {
    cache_->storeImage(solidImage(40, 20), "http://h/a@2x.png");
    cache_->waitForDiskWork();
    // Emptied so that the last check proves that the disk lookup itself filled the memory level.
    cache_->clearMemory();
    auto image = cache_->imageFromDiskCacheForKey("http://h/a@2x.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), 2.0);
    // 40 pixels at scale 2, read from the "@2x" in the key, give 20 points.
    EXPECT_EQ(image->size().width, 20);
    EXPECT_NE(cache_->imageFromMemoryCacheForKey("http://h/a@2x.png"), nullptr);
}

TEST_F(IMXImageCacheTest, CorruptOrTruncatedFilesGiveNoImage) {
    auto image = solidImage(64, 64);
    pf::Data png = *pf::ImagePNGRepresentation(*image);
    // Half the file still begins with the PNG signature, so this damage shows only further in,
    // unlike that of the other two inputs.
    pf::Data truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    for (const pf::Data& bad : {truncated, pf::Data{'G', 'I', 'F', '8', '9'}, pf::Data(100, 0x42)}) {
        fs::create_directories(cache_->diskCachePath());
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the lookup. Opening it truncates, so each round replaces the bytes of
        // the last one under the same key.
        std::ofstream(cache_->defaultCachePathForKey("bad"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
        EXPECT_EQ(cache_->imageFromDiskCacheForKey("bad"), nullptr);
    }
}

TEST_F(IMXImageCacheTest, ReadOnlyPathsAreSearchedButDoNotCountAsExisting) {
    pftest::TempDir readOnly;
    auto png = *pf::ImagePNGRepresentation(*solidImage(8, 8));
    // The file gets the same hashed name as in the cache's own folder. Under the plain key the
    // lookup would not find it.
    std::ofstream(cache_->cachePathForKey("shipped", readOnly.path()), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    cache_->addReadOnlyCachePath(readOnly.path());
    // Adding the same path again is accepted and does not disturb the lookup.
    cache_->addReadOnlyCachePath(readOnly.path());
    EXPECT_NE(cache_->imageFromDiskCacheForKey("shipped"), nullptr);
    // Only the cache's own folder counts as existing, even after the lookup above has found the
    // image.
    EXPECT_FALSE(cache_->diskImageExistsWithKey("shipped"));
}

TEST_F(IMXImageCacheTest, QueryAnswersAMemoryHitAtOnceAndADiskLookupOnMain) {
    auto image = solidImage(4, 4);
    cache_->storeImage(image, "hit", false);
    int calls = 0;
    IMXCacheSource source = IMXCacheSourceNone;
    // On a memory hit the block runs inside this call. Nothing is left to cancel, so no token
    // comes back.
    auto token = cache_->queryDiskCacheForKey("hit", [&](const pf::ImagePtr& i, IMXCacheSource s) {
        ++calls;
        EXPECT_EQ(i, image);
        source = s;
    });
    EXPECT_EQ(token, nullptr);
    EXPECT_EQ(calls, 1);
    // Pins the number behind the memory source, not just its name.
    EXPECT_EQ(static_cast<long>(source), 2);

    bool missed = false;
    cache_->queryDiskCacheForKey("miss", [&](const pf::ImagePtr& i, IMXCacheSource s) {
        EXPECT_EQ(i, nullptr);
        // A miss names the disk, the last level searched, and not None.
        EXPECT_EQ(s, IMXCacheSourceDisk);
        EXPECT_TRUE(pf::RunLoop::isMainThread());
        missed = true;
    });
    // The answer is delivered through the main loop, which stands still unless the test runs it.
    EXPECT_TRUE(runMainUntil([&] { return missed; }));

    bool noKey = false;
    // An empty key is answered within the call, so the flag can be read on the next line without
    // running the loop.
    cache_->queryDiskCacheForKey("", [&](const pf::ImagePtr&, IMXCacheSource s) { noKey = s == IMXCacheSourceNone; });
    EXPECT_TRUE(noKey);
}

TEST_F(IMXImageCacheTest, ACancelledQueryNeverCallsBack) {
    bool called = false;
    auto token = cache_->queryDiskCacheForKey("k", [&](const pf::ImagePtr&, IMXCacheSource) { called = true; });
    ASSERT_NE(token, nullptr);
    // The main loop has not run since the query, so the answer cannot have been delivered yet,
    // even if the disk lookup is already over.
    token->cancel();
    // The size calculation runs after the lookup on the serial queue and answers on main.
    bool measured = false;
    cache_->calculateSizeWithCompletionBlock([&](std::size_t, std::uint64_t) { measured = true; });
    EXPECT_TRUE(runMainUntil([&] { return measured; }));
    EXPECT_FALSE(called);
}

TEST_F(IMXImageCacheTest, CleaningRemovesExpiredFilesThenTheOldestDownToHalfTheLimit) {
    auto clock = std::make_shared<pf::ManualClock>();
    // The file times and the cleaning share this clock, which stands still, so an age of exactly
    // 100 seconds can be tested without a race.
    pf::Clock::setCurrent(clock);
    double now = clock->date().timeIntervalSince1970();
    fs::create_directories(cache_->diskCachePath());
    auto put = [&](const std::string& key, std::size_t size, double modified) {
        std::string path = cache_->defaultCachePathForKey(key);
        pftest::writeFile(path, std::string(size, 'x'));
        setModified(path, modified);
        return path;
    };
    // The limit itself counts as expired: a file of age 100 goes and one of age 99 stays.
    cache_->setMaxCacheAge(100);
    std::string atExpiry = put("at-expiry", 10, now - 100);
    std::string justInside = put("inside", 10, now - 99);
    cache_->cleanDisk();
    cache_->waitForDiskWork();
    EXPECT_FALSE(fs::exists(atExpiry));
    EXPECT_TRUE(fs::exists(justInside));
    // Removed by hand so that the sizes below count only the five new files, 5 x 300 = 1500 bytes.
    fs::remove(justInside);

    std::vector<std::string> paths;
    // f0 is the oldest, at now - 50, and f4 the newest, at now - 46. All are well inside the age
    // of 100, so only the size limit can remove them.
    for (int i = 0; i < 5; ++i) paths.push_back(put("f" + std::to_string(i), 300, now - 50 + i));
    cache_->cleanDisk();  // no size limit: all stay
    cache_->waitForDiskWork();
    EXPECT_EQ(cache_->getSize(), 1500u);
    cache_->setMaxCacheSize(1000);
    cache_->cleanDisk();
    cache_->waitForDiskWork();
    // 1500 is over 1000, so files go from the oldest on until the total is below 500: 1200, 900,
    // 600, 300. Stopping at the limit itself would have left three files, 900 bytes.
    EXPECT_LT(cache_->getSize(), 500u);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(fs::exists(paths[static_cast<std::size_t>(i)])) << i;
    EXPECT_TRUE(fs::exists(paths[4]));
    // The current clock is shared by the whole process, so the manual one must not stay for later
    // tests.
    pf::Clock::setCurrent(nullptr);
}

TEST_F(IMXImageCacheTest, TheMemoryLevelIsBoundedWithNoLimitSetAndFollowsOneThatIs) {
    EXPECT_EQ(cache_->maxMemoryCost(), 0u) << "no limit set";
    // Each costs 1 Mi (1024 x 1024 points at scale 1): the bound holds 64 of them.
    const long side = 1024;
    const long fit = static_cast<long>(kIMXImageCacheMemoryBound / (side * side));
    auto key = [](long i) { return "bounded-" + std::to_string(i); };
    // Counts by looking each key up, and a lookup marks the entry as used. After a call the
    // entries are therefore ordered by index, with the lowest one held as the least recently used.
    auto held = [&](long count) {
        long n = 0;
        for (long i = 0; i < count; ++i) n += cache_->imageFromMemoryCacheForKey(key(i)) != nullptr;
        return n;
    };
    // Images with a size but no pixels are enough, since the cost is counted from size and scale.
    for (long i = 0; i < fit; ++i) cache_->storeImage(pf::Image::create({1024, 1024}), key(i), false);
    EXPECT_EQ(held(fit), fit);
    ASSERT_TRUE(cache_->imageFromMemoryCacheForKey(key(0)));  // used last: kept
    // Key 0 was just used, which leaves key 1 as the oldest. Eight more images push out keys 1 to
    // 8, and 64 of the 72 remain.
    for (long i = fit; i < fit + 8; ++i) cache_->storeImage(pf::Image::create({1024, 1024}), key(i), false);
    EXPECT_EQ(held(fit + 8), fit) << "the least recently used ones went";
    EXPECT_TRUE(cache_->imageFromMemoryCacheForKey(key(0)));
    EXPECT_FALSE(cache_->imageFromMemoryCacheForKey(key(1)));
    EXPECT_TRUE(cache_->imageFromMemoryCacheForKey(key(fit + 7)));

    cache_->setMaxMemoryCost(static_cast<std::size_t>(4 * side * side));
    EXPECT_EQ(cache_->maxMemoryCost(), static_cast<std::size_t>(4 * side * side));
    // The new limit has room for four images and takes effect at once, without another store.
    EXPECT_EQ(held(fit + 8), 4);
    // 0 means that no limit is set, not that the level may grow without end.
    cache_->setMaxMemoryCost(0);
    EXPECT_EQ(cache_->maxMemoryCost(), 0u);
    for (long i = 0; i < fit + 8; ++i) cache_->storeImage(pf::Image::create({1024, 1024}), key(i), false);
    EXPECT_EQ(held(fit + 8), fit) << "unset, the bound holds again";
}

TEST_F(IMXImageCacheTest, MemoryWarningsEmptyTheMemoryLevel) {
    cache_->storeImage(solidImage(4, 4), "k", false);
    // The next line checks at once, so the cache has to empty itself while the notification is
    // being posted. The image was stored in memory only.
    pf::NotificationCenter::defaultCenter()->postNotificationName(pf::kApplicationDidReceiveMemoryWarningNotification,
                                                                  nullptr);
    EXPECT_EQ(cache_->imageFromMemoryCacheForKey("k"), nullptr);
}

}  // namespace

namespace {

TEST(IMXScaledImageForKey, ScaleFollowsTheAt2xSuffixTable) {
    auto bitmap = pf::Bitmap::create(40, 20);
    auto image = pf::Image::imageWithBitmap(bitmap);
    struct Case {
        const char* key;
        double scale;
    } cases[] = {
        {"http://h/a@2x.png", 2.0}, {"http://h/a@2x.jpeg", 2.0},  {"a@2x.png", 2.0}, {"http://h/a@2x.p", 1.0},
        {"http://h/a@2x.pn", 1.0},  {"http://h/a@2x.webpx", 1.0}, {"@2x.png", 1.0},  {"http://h/a.png", 1.0},
    };
    for (const auto& c : cases) {
        auto scaled = IMXScaledImageForKey(c.key, image);
        ASSERT_NE(scaled, nullptr) << c.key;
        EXPECT_EQ(scaled->scale(), c.scale) << c.key;
        // Only the scale changes. The bitmap is shared, not resampled.
        EXPECT_EQ(scaled->bitmap(), bitmap) << c.key;
    }
    EXPECT_EQ(IMXScaledImageForKey("k", nullptr), nullptr);
}

TEST(IMXImageWithData, GIFIsRecognisedByItsFirstByteAndBadBytesGiveNoImage) {
    EXPECT_TRUE(imx_isGIF(pf::Data{'G'}));
    EXPECT_FALSE(imx_isGIF(pf::Data{}));
    EXPECT_FALSE(imx_isGIF(pf::Data{0x89, 'P'}));
    EXPECT_EQ(imx_imageWithData(pf::Data{}), nullptr);
    // These bytes pass imx_isGIF by their first letter, so the null has to come from failing to
    // decode them. The zeros below are not taken for a GIF and fail as well.
    EXPECT_EQ(imx_imageWithData(pf::Data(64, 'G')), nullptr);
    EXPECT_EQ(imx_imageWithData(pf::Data(64, 0x00)), nullptr);
}

}  // namespace

namespace {

// The unclamped time wins when present, then the clamped one, then a tenth of a second. Times that
// are too short also become a tenth: 0.01 is replaced and 0.011 is kept.
TEST(IMXGIF, FrameDurationTable) {
    // The default is the float 0.1f widened to double, about 0.1000000015. EXPECT_EQ compares
    // exactly, so a plain 0.1 would not match.
    const double tenth = static_cast<double>(0.1f);
    struct Case {
        std::optional<double> unclamped, clamped;
        double expect;
    } cases[] = {
        {0.01, 0.1, tenth},         {std::nullopt, std::nullopt, tenth}, {0.05, 0.1, 0.05},
        {std::nullopt, 0.02, 0.02}, {0.0, std::nullopt, tenth},          {0.011, 0.011, 0.011},
    };
    for (const auto& c : cases) EXPECT_EQ(frameDurationAtIndex(c.unclamped, c.clamped), c.expect);
}

TEST(IMXGIF, AnimatedGIFsKeepTheirFramesAndOneFrameIsAPlainImage) {
    pftest::TempDir dir;
    std::vector<std::string> args{"-delay", "0", "-size", "4x4"};
    for (int i = 0; i < 10; ++i) args.push_back(i % 2 ? "xc:red" : "xc:blue");
    pftest::makeImage(args, dir.file("ten.gif"));
    pftest::makeImage({"-delay", "5", "-size", "4x4", "xc:red", "xc:blue"}, dir.file("two.gif"));
    pftest::makeImage({"-size", "4x4", "xc:red"}, dir.file("one.gif"));
    auto bytes = [&](const std::string& name) {
        auto s = pftest::readFile(dir.file(name));
        return pf::Data(s.begin(), s.end());
    };
    auto ten = imx_imageWithData(bytes("ten.gif"));
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->images().size(), 10u);
    // Ten frames with delay 0 count as a tenth of a second each. Ten times the rounding of 0.1f is
    // about 1.5e-8, hence a wider tolerance than for the two frames below.
    EXPECT_NEAR(ten->duration(), 1.0, 1e-6);
    auto two = imx_imageWithData(bytes("two.gif"));
    ASSERT_EQ(two->images().size(), 2u);
    // GIF delays are in hundredths of a second, so 2 x 0.05 gives 0.1.
    EXPECT_NEAR(two->duration(), 0.1, 1e-9);
    // The mask drops the alpha byte. Blue shows that the second frame has its own pixels and does
    // not repeat the first.
    EXPECT_EQ(two->images()[1]->bitmap()->pixel(0, 0) & 0xffffffu, 0x0000ffu);
    EXPECT_EQ(decodedImageWithImage(two), two);
    auto one = imx_imageWithData(bytes("one.gif"));
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->images().empty());
    // The scale has to reach the frames inside the animation, not only the image that holds them.
    EXPECT_EQ(IMXScaledImageForKey("x@2x.gif", two)->images()[0]->scale(), 2.0);
}

}  // namespace
