// The photo library's upload against the simulated device: photos and videos
// picked on an album's contents screen, and a whole album picked beside them,
// go through the action bar's upload command and the installed upload
// services into the device folders named after their albums, byte for byte.

#include "app/transfers/TransfersTestSupport.h"

#include <filesystem>

#include "app/content/VLDataManager.h"
#include "app/content/VLLocalContentHandler.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/moments/VLMediaLibraryAlbumDetails.h"
#include "app/transfers/VLNetManager+UploadPrivate.h"
#include "app/transfers/VLUploadOperation.h"
#include "app/transfers/VLOperationServicesInstall.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AssetCollection.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/Device.h"
#include "platform/ui/UITestDriver.h"

namespace {

using namespace transferstest;

// Stored in SetUp as the default upload partition. deviceFolder() relies on destinations that
// begin with /static/Data, as this one does.
constexpr char kLibraryUploadPartition[] = "/static/Data/Videos";

// Uploads here run in real time against the simulated device, so tests wait with bounds and do not
// only advance the driver. A test makes its albums and device folders, shows an album's screen,
// gives the upload command, waits for a finish and then for the drain, and only then compares
// files.
class MediaLibraryUploadTest : public TransfersTest {
protected:
    void SetUp() override {
        TransfersTest::SetUp();
        settle();
        vlupload::resetState();
        pf::UITestDriver::reset();
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        pf::Device::currentDevice()->setName("Ann's phone");
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(std::string(kLibraryUploadPartition)),
                                                            kUserDefaultAutoUploadDefaultPartitionKey);
        // Reports 2 to the power of 40 bytes free, so the result never depends on the disk of the
        // machine running the test. The shift needs the 64-bit operand, as a 32-bit int would
        // overflow.
        VLUploadOperation::setFreeDiskSpaceReader([] { return std::uint64_t(1) << 40; });
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLInstallOperationServices();
        // The null object accepts the notification from any sender. The callback holds a bare
        // `this`, so the token must not outlive the fixture.
        finishedToken = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLUploadFinishedNotification, nullptr, [this](const pf::Notification&) { ++finishedUploads; });
    }
    void TearDown() override {
        // Dropped first, because uploads still finishing during the clean-up could otherwise go on
        // calling into the fixture.
        finishedToken.reset();
        screen.reset();
        pf::UITestDriver::advance(1);
        pf::UITestDriver::reset();
        // Cancelling does not empty the queue at once, since operations leave it as they finish.
        // Hence the wait of up to 30 seconds before the services are removed and the upload state
        // is reset.
        RQEHTTPRequest::sharedUploadQueue()->cancelAllOperations();
        wstest::runMainUntil([] { return RQEHTTPRequest::sharedUploadQueue()->operationCount() == 0; }, 30);
        pf::AssetsLibrary::waitUntilIdle();
        settle();
        VLUninstallOperationServices();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLUploadOperation::setFreeDiskSpaceReader(nullptr);
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultAutoUploadDefaultPartitionKey);
        vlupload::resetState();
        pf::PhotoLibrary::reset();
        pf::AssetsLibrary::reset();
        TransfersTest::TearDown();
    }
    static pf::AssetPtr libraryPhoto(const std::string& bytes, const std::string& name) {
        return pf::AssetsLibrary::addSavedPhoto(pf::Data(bytes.begin(), bytes.end()), name);
    }
    /// The device folder of the phone's folder, made on the device as a first upload leaves it.
    std::string deviceFolder(const std::string& folder) {
        const std::optional<std::string> destination = net->uploadDestinationPathForFolder(folder);
        EXPECT_TRUE(destination);
        // The destination is URL-encoded, while the file system needs plain names. After decoding,
        // the 12 characters of /static/Data are cut off and the rest is joined to the simulated
        // device's Data folder, so /static/Data/Videos/X becomes Data/Videos/X below the test's
        // folder.
        const std::string decoded = decodedURLString(destination.value_or(""));
        const std::string local = files.folder.path() + "/Data" + decoded.substr(std::string("/static/Data").size());
        // Makes missing parents too, and accepts a folder that already exists.
        std::filesystem::create_directories(local);
        return local;
    }
    /// Waits (real time, bounded) until no check or upload is queued, waiting or about to be queued.
    bool libraryUploadsDrained(double bound = 60) {
        const auto idle = [] {
            if (RQEHTTPRequest::sharedUploadQueue()->operationCount() != 0) return false;
            if (vlupload::state().isEnumeratingAssetsLibrary) return false;
            // The waiting lists are shared between threads, so both are read under one lock. It is
            // held only for this look and released on return.
            std::lock_guard lock(vlupload::state().waitingLock);
            return vlupload::state().waitingUploads.empty() && vlupload::state().waitingAutoUploads.empty();
        };
        // One idle moment proves little, as a finished check may queue the upload it was made for.
        // The state must therefore be idle three times with a settle after each, and once more at
        // the end. The bound applies to each round, so the default allows up to 180 seconds of
        // waiting in all.
        for (int round = 0; round < 3; ++round) {
            if (!wstest::runMainUntil(idle, bound)) return false;
            settle();
        }
        return idle();
    }
    long libraryPosts() {
        long n = 0;
        // Adds 1 for each matching request and 0 for the others, so checks sent to other endpoints
        // do not count as uploads.
        for (const auto& r : device->requests()) n += r.method == "POST" && r.endpoint == "upload.psp";
        return n;
    }
    /// The contents screen of the album, on the window.
    std::shared_ptr<VLMediaLibraryAlbumDetails> show(pf::AssetCollectionPtr album) {
        screen = std::make_shared<VLMediaLibraryAlbumDetails>();
        // Given before the screen wakes and loads, so that its first listing is already this
        // album's.
        screen->assetCollection = std::move(album);
        screen->awakeFromNib();
        pf::UITestDriver::showRoot(screen);
        pf::UITestDriver::runUntilIdle();
        return screen;
    }

    std::shared_ptr<VLMediaLibraryAlbumDetails> screen;
    std::shared_ptr<pf::NotificationToken> finishedToken;
    long finishedUploads = 0;
};

TEST_F(MediaLibraryUploadTest, PickedAssetsAndAWholeAlbumArriveInTheirAlbumsFolders) {
    // The three lengths differ, so a file that arrived under another's name would fail the byte
    // comparison.
    const std::string one = pftest::patternBytes(3000), two = pftest::patternBytes(5000),
                      three = pftest::patternBytes(4200);
    auto trips = pf::AssetsLibrary::makeAlbum("Trips");
    auto holidays = pf::AssetsLibrary::makeAlbum("Holidays");
    auto a = libraryPhoto(one, "IMG_1.JPG"), b = libraryPhoto(two, "IMG_2.JPG"), c = libraryPhoto(three, "IMG_3.JPG");
    ASSERT_TRUE(trips->addAsset(a));
    ASSERT_TRUE(trips->addAsset(b));
    ASSERT_TRUE(holidays->addAsset(c));
    const std::string tripsFolder = deviceFolder("Trips"), holidaysFolder = deviceFolder("Holidays");

    auto s = show(std::make_shared<pf::AssetCollection>(trips));
    ASSERT_EQ(s->itemsForProxyDelegates.size(), 2u);
    s->markAllCellsSelected(true);
    // The album is added as one selectable item, made in the same object context that the count at
    // the end searches. One command thus has to handle two single picks and a collection together.
    auto album = VLLocalContentHandler::selectableItemForCollection(std::make_shared<pf::AssetCollection>(holidays),
                                                                    delegate->managedObjectContext());
    ASSERT_TRUE(album);
    VLDataManager::sharedInstance()->addLocalPlaylistItem(album);

    s->operationPerformer()->uploadSelectedItems(nullptr);
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylistsCount(), 0u) << "the list is emptied at once";
    // One finish shows that the uploads have really begun; the drain that follows waits for the
    // rest.
    ASSERT_TRUE(wstest::runMainUntil([&] { return finishedUploads >= 1; }, 60));
    ASSERT_TRUE(libraryUploadsDrained());
    EXPECT_EQ(fileBytes(tripsFolder + "/IMG_1.JPG"), one);
    EXPECT_EQ(fileBytes(tripsFolder + "/IMG_2.JPG"), two);
    EXPECT_EQ(fileBytes(holidaysFolder + "/IMG_3.JPG"), three);
    // Two picks and the one photo in the other album make three, so no file was sent twice.
    EXPECT_EQ(libraryPosts(), 3);
    EXPECT_FALSE(std::filesystem::exists(holidaysFolder + "/IMG_1.JPG")) << "each into its own album's folder";
    // The picks were the screen's own items, not copies made for the upload.
    for (const auto& item : s->itemsForProxyDelegates) {
        // Looks up stored items by URL. A copy made for the upload would raise the count to 2, and
        // a failed fetch counts as 0, so either fails the test.
        pf::FetchRequest request(kVLBaseItemEntity);
        request.setPredicate(pf::Key(kVLBaseItemUrl) == pf::Value(item->url().value_or("")));
        EXPECT_EQ(delegate->managedObjectContext()->countForFetchRequest(request).value_or(0), 1u);
    }
}

}  // namespace
