/*
 * Exercises saving a picture to the photo library, looking an asset up again, and copying an
 * asset's bytes to a file, all against an in-process library whose faults each test sets. The
 * library's state is static, so the base fixture resets it around every test and collects system
 * log lines for later searching. Saves and lookups finish asynchronously: a test starts one, waits
 * until the library is idle, and only then reads albums, counters or recorded outcomes. LookupTest
 * and RepresentationTest build on the same fixture, adding a recorder for the two lookup handlers
 * and file helpers in the test's home.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "app/foundation/ALAssetsLibrary_Additions.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/Bitmap.h"
#include "support/TestSupport.h"

namespace {

using pf::AssetsLibrary;

constexpr char kAlbum[] = "Halvorn Media Application";

// Shared fixture. The log mutex is needed because a line can be written from a thread other than
// the test's own.
class ALAssetsLibraryAdditionsTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        AssetsLibrary::reset();
        pf::SystemLog::setSink([this](std::string_view line) {
            std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
        AssetsLibrary::reset();
        pf::SystemLog::setSink({});
    }

    static pf::ImagePtr picture() {
        auto bitmap = pf::Bitmap::create(4, 4);
        bitmap->setOpaque(true);
        return pf::Image::imageWithBitmap(bitmap);
    }
    // Returns a copy, so logged() searches without holding the mutex and a line arriving meanwhile
    // cannot invalidate its iteration.
    std::vector<std::string> log() {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    bool logged(const std::string& text) {
        for (const std::string& line : log())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    /// Saves one picture as the saving part does: waits once, then checks
    /// that no second signal follows once every delivery has run.
    void saveAndWait(const pf::AssetsLibraryPtr& library) {
        auto semaphore = pf::DispatchSemaphore::create(0);
        saveImage(library, picture(), semaphore);
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(semaphore->waitFor(30));
        AssetsLibrary::waitUntilIdle();
        // A zero wait merely polls. It means something only after waitUntilIdle, because a second
        // signal could otherwise still be on its way.
        EXPECT_FALSE(semaphore->waitFor(0)) << "a save signalled more than once";
    }

    std::mutex logMutex_;
    std::vector<std::string> log_;
};

// Album names need not be unique: both albums called kAlbum receive the very asset that landed in
// saved photos, while an album of another name stays empty.
TEST_F(ALAssetsLibraryAdditionsTest, SaveAddsToEveryAlbumOfTheApplicationsName) {
    auto mine = AssetsLibrary::makeAlbum(kAlbum);
    auto other = AssetsLibrary::makeAlbum("Holidays");
    auto twin = AssetsLibrary::makeAlbum(kAlbum);
    saveAndWait(AssetsLibrary::create());
    ASSERT_EQ(AssetsLibrary::savedPhotosGroup()->numberOfAssets(), 1u);
    auto saved = AssetsLibrary::savedPhotosGroup()->assets()[0];
    EXPECT_EQ(mine->assets(), std::vector<pf::AssetPtr>{saved});
    EXPECT_EQ(twin->assets(), std::vector<pf::AssetPtr>{saved});
    EXPECT_TRUE(other->assets().empty());

    // The other brand's album name.
    VLSetMediaApplicationAlbumNameSource([] { return std::string("Bremt Media Application"); });
    auto bremt = AssetsLibrary::makeAlbum("Bremt Media Application");
    saveAndWait(AssetsLibrary::create());
    EXPECT_EQ(bremt->numberOfAssets(), 1u);
    // Still 1 after the second save: the name is asked for again, so the new picture goes to the
    // other album alone.
    EXPECT_EQ(mine->numberOfAssets(), 1u);
    // Neither SetUp nor TearDown touches the name source, so it is cleared here; the other tests
    // create kAlbum without setting one.
    VLSetMediaApplicationAlbumNameSource({});
}

TEST_F(ALAssetsLibraryAdditionsTest, FailedWriteSignalsOnceAndLogs) {
    pf::AssetsLibraryFaults faults;
    faults.writeFails = true;
    AssetsLibrary::setFaults(faults);
    // The matching album exists on purpose: zero add attempts then shows that the failed write
    // ended the save, not the lack of an album.
    AssetsLibrary::makeAlbum(kAlbum);
    saveAndWait(AssetsLibrary::create());
    EXPECT_TRUE(logged("Saving to camera roll failed with error: "));
    EXPECT_EQ(AssetsLibrary::savedPhotosGroup()->numberOfAssets(), 0u);
    EXPECT_EQ(AssetsLibrary::addAttempts(), 0);
    EXPECT_EQ(VLSaveAttemptsCounter(), 0);
}

TEST_F(ALAssetsLibraryAdditionsTest, NoAlbumLeavesThePictureInSavedPhotosOnly) {
    AssetsLibrary::makeAlbum("Holidays");
    saveAndWait(AssetsLibrary::create());
    EXPECT_EQ(AssetsLibrary::savedPhotosGroup()->numberOfAssets(), 1u);
    EXPECT_EQ(AssetsLibrary::addAttempts(), 0);
}

// Six attempts are the first try plus five retries. Giving up puts the counter back to 0, still
// signals the waiting caller, and leaves the picture in saved photos.
TEST_F(ALAssetsLibraryAdditionsTest, AddsAreTriedSixTimesThenGivenUp) {
    auto album = AssetsLibrary::makeAlbum(kAlbum);
    pf::AssetsLibraryFaults faults;
    // A negative count makes adds fail without end, whereas a positive one fails that many and
    // then lets them succeed.
    faults.failingAdds = -1;
    AssetsLibrary::setFaults(faults);
    saveAndWait(AssetsLibrary::create());
    EXPECT_EQ(AssetsLibrary::addAttempts(), 6);
    EXPECT_EQ(VLSaveAttemptsCounter(), 0);
    EXPECT_EQ(album->numberOfAssets(), 0u);
    EXPECT_EQ(AssetsLibrary::savedPhotosGroup()->numberOfAssets(), 1u);
}

TEST_F(ALAssetsLibraryAdditionsTest, RetriesCountFromZeroForEachNewPicture) {
    auto album = AssetsLibrary::makeAlbum(kAlbum);
    pf::AssetsLibraryFaults faults;
    faults.failingAdds = 3;
    AssetsLibrary::setFaults(faults);
    saveAndWait(AssetsLibrary::create());
    // Three failures and one success make 4 attempts. The counter holds the retries alone, so it
    // reads 3, and success does not clear it.
    EXPECT_EQ(AssetsLibrary::addAttempts(), 4);
    EXPECT_EQ(VLSaveAttemptsCounter(), 3);
    EXPECT_EQ(album->numberOfAssets(), 1u);

    faults.failingAdds = 1;
    AssetsLibrary::setFaults(faults);
    saveAndWait(AssetsLibrary::create());
    // A count carried over from the first picture would give 3 + 1 = 4 here; 1 shows that it
    // restarted.
    EXPECT_EQ(VLSaveAttemptsCounter(), 1);
    EXPECT_EQ(album->numberOfAssets(), 2u);
}

// The signal must come on this path too, or a caller waiting on the semaphore would hang;
// saveAndWait checks that.
TEST_F(ALAssetsLibraryAdditionsTest, EnumerationFailureLogsAndSignalsOnce) {
    pf::AssetsLibraryFaults faults;
    faults.enumerationFails = true;
    AssetsLibrary::setFaults(faults);
    saveAndWait(AssetsLibrary::create());
    EXPECT_TRUE(logged("Enumeration over groups failed with error: "));
}

class LookupTest : public ALAssetsLibraryAdditionsTest {
protected:
    struct Outcome {
        int results = 0;
        int failures = 0;
        pf::AssetPtr asset;
        pf::ErrorPtr error;
        // Starts true and is and-ed in each handler, so one call off the delivery thread makes it
        // false for good. It also stays true when no handler ran, so check the call counts with
        // it.
        bool onDelivery = true;
    };

    // Runs one lookup to its end and returns what the handlers recorded. The handlers share
    // ownership of the outcome, so it stays valid for as long as the library keeps them; counting
    // calls exposes a handler that runs twice.
    Outcome lookup(const pf::URLPtr& url, long index) {
        auto outcome = std::make_shared<Outcome>();
        fetchAssetWithURL(
            AssetsLibrary::create(), url, index,
            [outcome](const pf::AssetPtr& asset) {
                ++outcome->results;
                outcome->asset = asset;
                outcome->onDelivery = outcome->onDelivery && AssetsLibrary::isDeliveryThread();
            },
            [outcome](const pf::ErrorPtr& error) {
                ++outcome->failures;
                outcome->error = error;
                outcome->onDelivery = outcome->onDelivery && AssetsLibrary::isDeliveryThread();
            });
        AssetsLibrary::waitUntilIdle();
        return *outcome;
    }
};

TEST_F(LookupTest, ResolvedByURLOrFoundByIndexOrScan) {
    std::vector<pf::AssetPtr> assets;
    for (int i = 0; i < 5; ++i) assets.push_back(AssetsLibrary::addSavedPhoto(pf::Data(16, 'a')));
    const pf::URLPtr target = assets[3]->assetURL();

    // Index 0 is deliberately not the target's position, 3. A URL that resolves directly makes the
    // index irrelevant and needs no group enumeration.
    Outcome direct = lookup(target, 0);
    EXPECT_EQ(direct.results, 1);
    EXPECT_EQ(direct.asset, assets[3]);
    EXPECT_TRUE(direct.onDelivery);
    EXPECT_EQ(AssetsLibrary::groupEnumerations(), 0);

    pf::AssetsLibraryFaults faults;
    // Making this URL unresolvable forces the fallback to the index, and from there to the scan.
    faults.unresolvedURLs = {target->absoluteString()};
    AssetsLibrary::setFaults(faults);
    struct Case {
        long index;
        int results, failures;
        long walks;
    } cases[] = {
        {3, 1, 0, 0},   // the right index: no scan
        {1, 1, 0, 1},   // a wrong index inside the album: the whole album is scanned
        {-1, 0, 1, 0},  // no usable index: not found, reported
        {5, 0, 1, 0},   // past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The walk counter keeps running across the cases, so each case compares the difference.
        const long walksBefore = AssetsLibrary::wholeGroupWalks();
        Outcome o = lookup(target, c.index);
        EXPECT_EQ(AssetsLibrary::wholeGroupWalks() - walksBefore, c.walks);
        EXPECT_EQ(o.results, c.results);
        EXPECT_EQ(o.failures, c.failures);
        if (c.results) {
            EXPECT_EQ(o.asset, assets[3]);
        }
        if (c.failures) {
            ASSERT_TRUE(o.error);
            EXPECT_EQ(o.error->code(), pf::AssetsLibraryDataUnavailableError);
        }
    }
}

// Three ways to fail, told apart by the error: a null URL reports a null error, an asset that is
// not there reports a failure without any fault set, and a broken enumeration reports the unknown
// error rather than data unavailable.
TEST_F(LookupTest, NoURLMissingAssetAndFailedEnumerationCallTheFailureHandler) {
    Outcome none = lookup(nullptr, 0);
    EXPECT_EQ(none.failures, 1);
    EXPECT_FALSE(none.error);

    AssetsLibrary::addSavedPhoto(pf::Data(16, 'a'));
    auto gone = pf::URL::URLWithString("assets-library://asset/asset.JPG?id=GONE&ext=JPG");
    Outcome missing = lookup(gone, 0);
    EXPECT_EQ(missing.results, 0);
    EXPECT_EQ(missing.failures, 1);

    pf::AssetsLibraryFaults faults;
    faults.unresolvedURLs = {gone->absoluteString()};
    faults.enumerationFails = true;
    AssetsLibrary::setFaults(faults);
    Outcome failed = lookup(gone, 0);
    EXPECT_EQ(failed.results, 0);
    EXPECT_EQ(failed.failures, 1);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code(), pf::AssetsLibraryUnknownError);
}

class RepresentationTest : public ALAssetsLibraryAdditionsTest {
protected:
    std::string path(const std::string& name) const { return home_.path() + "/" + name; }
    // Stream buffer iterators keep whitespace and zero bytes. A file that cannot be opened also
    // reads as an empty string, so absence has to be checked through FileManager.
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Without a filename of its own, a representation is named from its URL: id=ABC and ext=PNG give
// IMG_ABC.PNG. A filename, once set, wins over the URL.
TEST_F(RepresentationTest, FileNameAndTemporaryPath) {
    pf::MemoryAssetRepresentation representation(pf::Data(3, 'x'));
    representation.setURL(pf::URL::URLWithString("assets-library://asset/asset.PNG?id=ABC&ext=PNG"));
    EXPECT_EQ(fileName(representation), "IMG_ABC.PNG");
    EXPECT_EQ(temporaryFilePath(representation), pf::Home::temporaryDirectory() + "IMG_ABC.PNG");
    representation.setURL(pf::URL::URLWithString("assets-library://asset/asset.JPG?id=1234-AB&ext=JPG"));
    EXPECT_EQ(fileName(representation), "IMG_1234-AB.JPG");
    representation.setFilename(std::string("IMG_0042.HEIC"));
    EXPECT_EQ(fileName(representation), "IMG_0042.HEIC");
    // A name cannot lead out of the temporary directory.
    representation.setFilename(std::string("..%2F..%2Fescape.jpg"));
    // Percent-decoding turns the name into ../../escape.jpg, and only its last component is kept.
    EXPECT_EQ(temporaryFilePath(representation), pf::Home::temporaryDirectory() + "escape.jpg");
    // This name has no usable last component, so the fixed name "download" takes its place.
    representation.setFilename(std::string(".."));
    EXPECT_EQ(temporaryFilePath(representation), pf::Home::temporaryDirectory() + "download");
}

TEST_F(RepresentationTest, WriteToPathCopiesInMegabyteChunks) {
    pf::Data bytes(2500000);
    // The cast wraps at 256, so i = 37 gives 259 and is stored as 3; neighbouring bytes differ,
    // which exposes a shifted copy.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    pf::MemoryAssetRepresentation representation(bytes);
    std::ofstream(path("out.jpg")) << "an older file that stood here";
    ASSERT_TRUE(writeToPath(representation, path("out.jpg")));
    EXPECT_EQ(read(path("out.jpg")), std::string(bytes.begin(), bytes.end()));
    // Drops the last recorded length, the zero-length read that ends the copy. The rest add up to
    // the data: 2 * 1048576 + 402848 = 2500000.
    const std::vector<std::size_t> chunks(representation.copyLengths().begin(), representation.copyLengths().end() - 1);
    EXPECT_EQ(chunks, (std::vector<std::size_t>{1048576, 1048576, 402848}));
    EXPECT_EQ(representation.copyLengths().back(), 0u);
}

TEST_F(RepresentationTest, ReadErrorAnswersNoAndLeavesNoFile) {
    pf::MemoryAssetRepresentation representation(pf::Data(2500000, 'z'));
    // The failure sits exactly one chunk in, so the first megabyte can be copied before the error
    // and the partial file has to be removed.
    representation.setFailureOffset(1048576);
    EXPECT_FALSE(writeToPath(representation, path("cut.jpg")));
    EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(path("cut.jpg")));
    // An empty representation is a success that gives an empty file, not a read error.
    pf::MemoryAssetRepresentation empty(pf::Data{});
    EXPECT_TRUE(writeToPath(empty, path("empty.jpg")));
    EXPECT_EQ(read(path("empty.jpg")), "");
    // Missing parent folders make the write answer false.
    EXPECT_FALSE(writeToPath(empty, path("no/such/folder/x.jpg")));
}

// Answers follow the usual comparison convention, -1, 0 or 1, with the first argument on the left.
TEST_F(RepresentationTest, SizeCompareOrdersBySize) {
    pf::MemoryAssetRepresentation small(pf::Data(10)), large(pf::Data(20)), same(pf::Data(10));
    EXPECT_EQ(sizeCompare(small, large), -1);
    EXPECT_EQ(sizeCompare(large, small), 1);
    EXPECT_EQ(sizeCompare(small, same), 0);
}

}  // namespace
