// Automatic upload of the camera roll against the simulated device: the
// walk's existence checks decide what goes, the background session sends the
// body files, the run's end reports and cleans up, and what cannot be sent
// is skipped or listed without stopping the walk.

#include "app/transfers/AutoUploadTestSupport.h"

#include <atomic>
#include <fstream>
#include <limits>

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/core/AppDelegateTestSupport.h"
#include "app/netmanager/VLAutoUploadEvents.h"
#include "app/transfers/VLLocationUpdateEventHandler.h"
#include "platform/system/LocationManager.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"

namespace {

using namespace autouploadtest;

// The rule checked is reserved + 2 x size + 104857600 < free space. MB in the table is decimal
// while the margin is a binary hundred megabytes, which matters near the edge: 39 MB reserved and
// a 3 MB file need 149.8576 MB and pass under 150 MB, while 44 MB reserved needs 154.8576 MB and
// fails.
TEST(AutoUploadBudget, ABodyFileIsScheduledOnlyWhileTheReserveTwiceItsSizeAndAHundredMegabytesStayBelowTheFreeSpace) {
    constexpr long long MB = 1000 * 1000;
    constexpr std::uint64_t GB = 1000ULL * 1000 * 1000;
    const struct {
        // Sizes are signed and the free space is unsigned, so the sum has to be formed without
        // overflow. With the largest signed size, twice the size alone is 2^64 - 2 and the margin
        // takes it past 64 bits, so the answer must be no. The same number as the reserve with a
        // size of 1 still fits, so the answer must be yes.
        long long reserved, size;
        std::uint64_t freeSpace;
        bool allowed;
    } cases[] = {
        {0, 3 * MB, 10 * GB, true},
        {0, 30 * MB, 150 * MB, false},
        {39 * MB, 3 * MB, 150 * MB, true},
        {44 * MB, 3 * MB, 150 * MB, false},
        // Exactly at the free space is not below it.
        {0, 0, 104857600, false},
        {0, 0, 104857601, true},
        // Far beyond what 64 bits of free space could hold: refused, not wrapped.
        {0, std::numeric_limits<long long>::max(), ~0ULL, false},
        {std::numeric_limits<long long>::max(), 1, ~0ULL, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vlautoupload::budgetAllows(c.reserved, c.size, c.freeSpace), c.allowed)
            << c.reserved << " + 2 x " << c.size << " against " << c.freeSpace;
}

// The second argument of photoFile is the number of days after kFirstDate. The names run against
// the dates on purpose: by date the order is 0004 (day 1), 0002 (day 10), 0003 (day 20), 0001 (day
// 30), so a walk sorted by name would fail here.
TEST_F(AutoUploadTest, TheWalkGoesOldestFirstAndSendsOnlyWhatTheDeviceLacksOrHoldsWithAnotherSize) {
    const std::string folder = deviceFolder();
    const std::string newest = photoFile("IMG_0001.JPG", 30, 0, "red");
    const std::string held = photoFile("IMG_0002.JPG", 10, 0, "blue");
    const std::string other = photoFile("IMG_0003.JPG", 20, 0, "green");
    const std::string oldest = photoFile("IMG_0004.JPG", 1, 0, "gray");
    // The device's copy has the photo's very bytes and therefore its size, so the check finds
    // nothing to send. The next file shares only the name, and its different size makes the walk
    // post it.
    pftest::writeFile(folder + "/IMG_0002.JPG", fileBytes(held));
    pftest::writeFile(folder + "/IMG_0003.JPG", "an older edit of another size");
    seed();

    net->autoUploadAllAssetsFromCameraRoll();
    const bool ended = waitForEnd();
    ASSERT_TRUE(ended);

    // IMG_0003.JPG is among the posts although the device refuses it: the decision to send rests
    // on the size found by the check, and the refusal comes only as the answer to the upload.
    EXPECT_EQ(postedNames(), (std::vector<std::string>{"IMG_0004.JPG", "IMG_0003.JPG", "IMG_0001.JPG"}));
    EXPECT_EQ(requestsNamed("HEAD").size(), 4u) << "every asset is checked once";
    for (const auto& [name, path] : std::vector<std::pair<std::string, std::string>>{
             {"IMG_0001.JPG", newest}, {"IMG_0002.JPG", held}, {"IMG_0004.JPG", oldest}})
        EXPECT_EQ(sha256Hex(fileBytes(folder + "/" + name)), sha256Hex(fileBytes(path))) << name;
    // Sent without force: the device keeps its own copy and refuses, and nothing is booked for it.
    EXPECT_EQ(fileBytes(folder + "/IMG_0003.JPG"), "an older edit of another size");
    // Three photos were posted but one was refused, so two activities are booked. The refusal
    // still counts as a finished run: the finish is told once and the failure not at all.
    EXPECT_EQ(activities->count(kVLActivityStatusTypeComplete), 2);
    EXPECT_EQ(told[kVLFinishedUploadingNotification], 1);
    EXPECT_EQ(told[kVLAutoUploadFailedNotification], 0);
    // Without this the range check in the loop below would pass on an empty list.
    ASSERT_FALSE(fractions.empty());
    for (double f : fractions) EXPECT_TRUE(f >= 0 && f <= 1) << f;
    EXPECT_GE(bareProgress, 1) << "the run's end";
    EXPECT_EQ(bodyFilesLeft(), 0u);
    EXPECT_EQ(reserved(), 0);
    EXPECT_EQ(net->totalNumberOfAutouploads(), 0);
    // The total counts each asset the walk looked at, including the one the device already held,
    // whereas the number of pending uploads just above has gone back to zero.
    EXPECT_EQ(pf::UserDefaults::standardUserDefaults()->integerForKey("totalItemCount"), 4);
    EXPECT_FALSE(pf::UserDefaults::standardUserDefaults()->boolForKey(kUserDefaultsAutoUploadInProgress));
}

// Two causes can lead to restartUpload, and they differ in reach. While the flag for a failed
// manual upload is up, the camera roll is left alone; after the service has been reported back,
// the same call walks it, and the flag is down at the end.
TEST_F(AutoUploadTest, WhenTheServiceReturnsTheRestartOfStoredUploadsWalksTheCameraRollToo) {
    deviceFolder();
    photoFile("IMG_0201.JPG", 1);
    photoFile("IMG_0202.JPG", 2);
    seed();
    // A manual upload that failed for the network restarts alone: the camera roll waits for the service's return.
    net->manualUploadFailedDueToNetworkUnreachable = true;
    net->restartUpload();
    // That nothing happens cannot be waited for with a condition, so pending work gets time to run
    // before the absence of checks is asserted. Without the pause the assertion would hold even if
    // a walk were just starting.
    settle();
    settle();
    EXPECT_TRUE(requestsNamed("HEAD").empty());
    EXPECT_EQ(net->totalNumberOfAutouploads(), 0);

    net->uploadConnectionChanged("serviceOK", pf::Value(0LL), pf::Value(1LL));
    net->restartUpload();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(postedNames(), (std::vector<std::string>{"IMG_0201.JPG", "IMG_0202.JPG"}));
    EXPECT_EQ(requestsNamed("HEAD").size(), 2u) << "one walk, after the service came back";
    EXPECT_FALSE(net->manualUploadFailedDueToNetworkUnreachable);
}

// Three walks share one stored mark. It moves to day 3 after the first, stays there when the
// device refuses the day 4 photo, and reaches day 4 once that photo is accepted. A mark that moved
// on a refusal would leave the photo behind it, and later walks from the mark would not pick it
// up.
TEST_F(AutoUploadTest, TheMarkIsTheNewestCreationDateAnsweredOKAndTheNextWalkStartsAfterIt) {
    deviceFolder();
    photoFile("IMG_0010.JPG", 1);
    photoFile("IMG_0011.JPG", 2);
    photoFile("IMG_0012.JPG", 3);
    auto assets = seed();
    // An old photo edited today: its modification date must not move the mark.
    assets[0]->setModificationDate(pf::Date::dateWithTimeIntervalSince1970(kFirstDate + 400 * kDay));
    // A missing or wrongly typed mark reads as -1, which no expected date equals, so the
    // comparison fails with a clear value instead of dereferencing an absent date.
    const auto mark = [] {
        const pf::Value v = pf::UserDefaults::standardUserDefaults()->objectForKey(vlautoupload::kLastUploadedDateKey);
        return v.isDate() ? v.date()->timeIntervalSince1970() : -1.0;
    };

    net->autoUploadAllAssetsFromCameraRoll();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(mark(), kFirstDate + 3 * kDay) << "the newest photo's creation date";

    // A new photo the device refuses: the mark stays, so the next walk tries it again.
    setSwitch(false);
    // The switch is off while the photo enters the library, because a photo saved with the app
    // running is otherwise checked and sent on its own. The device would then have it before the
    // walk under test began.
    const std::string shot = photoFile("IMG_0013.JPG", 4);
    pf::AssetsLibrary::addSavedPhoto(*pf::FileManager::defaultManager()->contentsAtPath(shot),
                                     std::string("IMG_0013.JPG"),
                                     pf::Date::dateWithTimeIntervalSince1970(kFirstDate + 4 * kDay));
    // The library's change has to be delivered while the switch is still off. Turning the switch
    // on earlier could let the late change start an upload by itself.
    pf::AssetsLibrary::waitUntilIdle();
    settle();
    setSwitch(true);
    device->refuse("upload.psp", 500, std::string("disk error"));
    device->clearRequests();
    net->autoUploadAllAssetsAfterLastUploadedTimestamp();
    // The counts in told add up over the whole test. The first walk left this one at 1, so only
    // the value 2 shows that the second walk has ended.
    ASSERT_TRUE(waitFor([&] { return told[kVLFinishedUploadingNotification] >= 2; }));
    EXPECT_EQ(postedNames(), std::vector<std::string>{"IMG_0013.JPG"}) << "only what came after the mark";
    EXPECT_EQ(requestsNamed("HEAD").size(), 1u);
    EXPECT_EQ(mark(), kFirstDate + 3 * kDay);

    // The device kept nothing of what it refused.
    std::filesystem::remove(deviceFolder() + "/IMG_0013.JPG");
    // Requests recorded during the refused walk name the same photo. They are cleared so that the
    // next assertion sees the third walk's post alone.
    device->clearRequests();
    net->autoUploadAllAssetsAfterLastUploadedTimestamp();
    const bool third = waitForEnd(kVLAutoUploadFinishedNotification, 2);
    ASSERT_TRUE(third);
    EXPECT_EQ(postedNames(), std::vector<std::string>{"IMG_0013.JPG"});
    EXPECT_EQ(mark(), kFirstDate + 4 * kDay);
}

// The status of an existence check decides how far the trouble reaches: 403 concerns one asset and
// the walk moves on to the next, while 500 concerns the device and ends the walk. So 0020 is
// posted, 0021 is skipped, 0022 stops everything and 0023 is never asked about.
TEST_F(AutoUploadTest, ADeviceInTroubleStopsTheWalkAndTellsItWhileAnAssetLevelAnswerSkipsTheAsset) {
    deviceFolder();
    photoFile("IMG_0020.JPG", 1);
    photoFile("IMG_0021.JPG", 2);
    photoFile("IMG_0022.JPG", 3);
    photoFile("IMG_0023.JPG", 4);
    seed();
    // One asset's check is refused as unknown: only that asset is skipped.
    device->answerRaw("IMG_0021.JPG", "", 403);
    // The device fails at the third: the walk stops there, the user hears it.
    device->answerRaw("IMG_0022.JPG", "", 500);

    net->autoUploadAllAssetsFromCameraRoll();
    ASSERT_TRUE(waitForEnd(kVLAutoUploadFailedNotification));
    // The failure is told when the check of the third photo fails, and the upload of the first may
    // still be running then. Waiting for the count to reach zero makes the list of posts final
    // before it is read.
    ASSERT_TRUE(waitFor([&] { return net->totalNumberOfAutouploads() == 0; }));
    EXPECT_EQ(postedNames(), std::vector<std::string>{"IMG_0020.JPG"});
    EXPECT_TRUE(requestsNamed("HEAD", "IMG_0023.JPG").empty()) << "nothing after the device failed";
}

// Six assets are walked in date order and three are sent. The ones that cannot go lie between the
// ones that can, and the last is an ordinary photo, so a walk that stopped at an obstacle would
// show up as a missing IMG_0035.JPG.
TEST_F(AutoUploadTest, CloudOnlyPhotosUnreadableVideosAndLargeFilesDoNotStopTheWalk) {
    const std::string folder = deviceFolder();
    photoFile("IMG_0030.JPG", 1);
    photoFile("IMG_0031.JPG", 2);
    const std::string movie = roll.file("MOV_0032.MOV");
    pftest::makeMovie(movie, 1);
    dateFile(movie, 3);
    const std::string gone = roll.file("MOV_0033.MOV");
    pftest::writeFile(gone, "a movie whose file goes");
    dateFile(gone, 4);
    // A video of 100 MiB: listed for the user, never read into memory.
    const std::string large = roll.file("MOV_0034.MOV");
    pftest::writeFile(large, "grows");
    dateFile(large, 5);
    photoFile("IMG_0035.JPG", 6);
    // The library is filled while all files are still in place. The removal and the growth below
    // come after it, so the walk meets assets that the library knows but whose files have changed
    // since.
    auto assets = seed();
    assets[1]->setCloudOnly(true);
    std::filesystem::remove(gone);
    // The file gets exactly the limit and not a byte more, which makes the bound inclusive: a
    // video of 104857600 bytes is already listed as large instead of being sent.
    std::filesystem::resize_file(large, vlautoupload::kOneHundredMegabytes);

    net->autoUploadAllAssetsFromCameraRoll();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(postedNames(), (std::vector<std::string>{"IMG_0030.JPG", "MOV_0032.MOV", "IMG_0035.JPG"}));
    EXPECT_EQ(sha256Hex(fileBytes(folder + "/MOV_0032.MOV")), sha256Hex(fileBytes(movie)));
    const auto list =
        pf::UserDefaults::standardUserDefaults()->arrayForKey(userDefaultsAutoUploadLargeFilesURLArrayKey());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    // The entry is the large asset's own library URL, without the identifier's suffix.
    std::string url;
    for (const auto& a : assets)
        if (a->filePath() == large) url = a->assetURL()->absoluteString();
    // This also catches the case where the loop matched no asset: the URL would be empty, and the
    // comparison below would have nothing real to compare with.
    ASSERT_NE(url.find("?id="), std::string::npos);
    EXPECT_EQ((*list)[0].stringValue(), url);
}

TEST_F(AutoUploadTest, APhotoTakenWhileTheAppRunsIsCheckedAndSentWithoutAWalk) {
    const std::string folder = deviceFolder();
    // The library is read before the photo exists, so the photo can only reach the upload as a
    // change to the library. No walk is started anywhere in this test.
    net->initialiseAndPopulatePHAssetsFromCameraRoll();
    const std::string shot = photoFile("IMG_0040.JPG", 1);
    pf::AssetsLibrary::addSavedPhoto(*pf::FileManager::defaultManager()->contentsAtPath(shot),
                                     std::string("IMG_0040.JPG"),
                                     pf::Date::dateWithTimeIntervalSince1970(kFirstDate + kDay));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(postedNames(), std::vector<std::string>{"IMG_0040.JPG"});
    EXPECT_EQ(sha256Hex(fileBytes(folder + "/IMG_0040.JPG")), sha256Hex(fileBytes(shot)));
    EXPECT_FALSE(pf::UserDefaults::standardUserDefaults()->objectForKey(vlautoupload::kLastUploadedDateKey).isDate())
        << "a photo outside a walk does not move the mark";
}

// The reserve covers disk space that is promised but not yet used. A photo of 307200 bytes would
// take it from 614400 when the body file is scheduled to 307200 once that file is written, and to
// 0 when the task ends. Two stops, the suspended queue and the stalled device, hold the run still
// so that each value can be read.
TEST_F(AutoUploadTest, TheReserveGrowsByTwiceTheSizeFallsAtTheBodyFileAndAgainAtTheTasksEnd) {
    deviceFolder();
    const std::string path = photoFile("IMG_0050.JPG", 1, 300 * 1024);
    seed();
    const long long size = static_cast<long long>(std::filesystem::file_size(path));
    // Suspended before the walk starts, the queue takes the operation but does not run it. That
    // keeps the reserve at its first value for as long as the test looks.
    net->autouploadFileCreationOperationQueue->setSuspended(true);
    stallUploads(64 * 1024);
    net->autoUploadAllAssetsFromCameraRoll();
    ASSERT_TRUE(waitFor([&] { return net->autouploadFileCreationOperationQueue->operationCount() == 1; }));
    EXPECT_EQ(reserved(), 2 * size);
    net->autouploadFileCreationOperationQueue->setSuspended(false);
    // The device can only stall on a body it has begun to receive, so by now the body file is
    // written and the first half of the reservation has been given back.
    ASSERT_EQ(device->waitStalled(1, 30000), 1);
    EXPECT_EQ(reserved(), size);
    EXPECT_EQ(bodyFilesLeft(), 1u);
    releaseUploads();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(reserved(), 0);
    EXPECT_EQ(bodyFilesLeft(), 0u);
}

// The photo has about 204800 bytes, so its body file would need 409600 bytes above the margin, and
// only 1000 are there. It must wait without reserving anything, and the stray file from earlier
// must go even though this walk writes no body file.
TEST_F(AutoUploadTest, WithLittleFreeSpaceAssetsWaitAndALeftOverBodyFileFolderIsEmptied) {
    deviceFolder();
    photoFile("IMG_0060.JPG", 1, 200 * 1024);
    seed();
    const std::string stray = VLCacheManager::sharedInstance()->pathForAutoUploadTemporaryDirectory() + "/old_body";
    std::filesystem::create_directories(std::filesystem::path(stray).parent_path());
    pftest::writeFile(stray, "a body file nobody sends");
    // Not enough for the body file: twice its size and 100 MiB would not stay below it.
    freeSpace(static_cast<std::uint64_t>(vlautoupload::kOneHundredMegabytes) + 1000);
    // The full walk needs 1 GB; this one starts after an old mark.
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(pf::Date::dateWithTimeIntervalSince1970(0)),
                                                        vlautoupload::kLastUploadedDateKey);
    net->initialiseAndPopulatePHAssetsFromCameraRoll();
    net->autoUploadAllAssetsAfterLastUploadedTimestamp();
    // Both effects are waited for together because they come from work that runs in the
    // background, in an order this test does not rely on.
    ASSERT_TRUE(waitFor([&] { return waitingDictionaries() == 1 && !std::filesystem::exists(stray); }));
    EXPECT_TRUE(postedNames().empty());
    EXPECT_EQ(reserved(), 0);
    // Space again: the waiting asset goes at the next trigger.
    freeSpace(10ULL << 30);
    // More free space starts nothing by itself. Suspending and resuming is the trigger used here
    // to have the waiting assets looked at again.
    net->suspendAllAutoUploadTasks();
    net->resumeAllAutoUploadTasks();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(postedNames(), std::vector<std::string>{"IMG_0060.JPG"});
}

// The waiting list is filled by hand so that its head holds two entries that cannot be sent: a
// wrongly shaped one, then an asset that has left the library. Each must be dropped without
// blocking the good one behind it, or the list would be stuck at its head for good.
TEST_F(AutoUploadTest, AWaitingAssetThatIsGoneIsDroppedWithItsReservationAndTheNextOneGoes) {
    deviceFolder();
    photoFile("IMG_0070.JPG", 1);
    photoFile("IMG_0071.JPG", 2);
    auto assets = seed();
    {
        // The list is shared with the upload's own threads, so it is changed under its lock. The
        // block ends before the application is called, which works on the same list.
        std::lock_guard lock(vlautoupload::autoUploadState().lock);
        auto& s = vlautoupload::autoUploadState();
        for (const auto& asset : assets) {
            // The stored path leads to none of the roll's files, yet the post below carries the
            // name IMG_0071.JPG. The asset is therefore found again by its local identifier and
            // not by this path.
            s.waitingArray.push_back(pf::Dictionary{{vlautoupload::kLocalIdentifierKey, asset->localIdentifier()},
                                                    {vlautoupload::kAssetLocalPathKey, std::string("file:///x.JPG")},
                                                    {vlautoupload::kLastModifiedDateKey, pf::Date::now()},
                                                    {vlautoupload::kAssetSizeKey, 1000LL}});
        }
        // A wrongly shaped one at the head too.
        s.waitingArray.insert(s.waitingArray.begin(), pf::Dictionary{{"url", std::string("somewhere")}});
    }
    pf::AssetsLibrary::removeAssets({assets[0]});
    net->checkIfFileCreationForAutoUploadMustBeStarted();
    ASSERT_TRUE(waitFor([&] { return !postedNames().empty() && net->totalNumberOfAutouploads() == 0; }));
    EXPECT_EQ(postedNames(), std::vector<std::string>{"IMG_0071.JPG"});
    EXPECT_EQ(waitingDictionaries(), 0u);
    EXPECT_EQ(reserved(), 0) << "no reservation is kept for what was dropped";
}

TEST_F(AutoUploadTest, CancelEmptiesEverythingCancelsTheTaskAndTellsIt) {
    deviceFolder();
    const std::string first = photoFile("IMG_0080.JPG", 1, 200 * 1024);
    photoFile("IMG_0081.JPG", 2, 200 * 1024);
    seed();
    stallUploads(32 * 1024);
    // The walk starts before the space is cut, since a full walk refuses to begin with less than 1
    // GB free.
    net->autoUploadAllAssetsFromCameraRoll();
    // Room for the first body file only: the second photo waits, so one task runs, held by the device.
    freeSpace(static_cast<std::uint64_t>(vlautoupload::kOneHundredMegabytes) + 2 * std::filesystem::file_size(first) +
              1000);
    // With photos of 204800 bytes the free space is 105268200. The first needs 105267200 and fits.
    // Even after its body file is written 204800 bytes stay reserved, so the second needs
    // 105472000 and has to wait. That gives the cancel both a running task and a waiting asset to
    // clear.
    ASSERT_TRUE(waitFor([&] { return waitingDictionaries() == 1; }));
    ASSERT_EQ(runningTasks(), 1u);
    ASSERT_EQ(device->waitStalled(1, 30000), 1);
    net->cancelAllAutoUploads();
    ASSERT_TRUE(waitForEnd(kVLAutoUploadCanceledNotification));
    EXPECT_GE(bareProgress, 1);
    EXPECT_EQ(net->totalNumberOfAutouploads(), 0);
    EXPECT_EQ(waitingDictionaries(), 0u);
    EXPECT_EQ(reserved(), 0);
    releaseUploads();
    // The counters are zero right after the cancel, but the body file goes only when the cancelled
    // task has ended, which happens in the background.
    ASSERT_TRUE(waitFor([&] { return bodyFilesLeft() == 0; }));
    // A late finish message or booking would arrive about now. The pause gives it the chance to
    // appear before the test asserts that there was none.
    settle();
    EXPECT_EQ(told[kVLAutoUploadFinishedNotification], 0);
    EXPECT_EQ(activities->count(kVLActivityStatusTypeComplete), 0) << "a cancelled task books nothing";
}

TEST_F(AutoUploadTest, UploadsAreSuspendedAroundTheUsersTransfersAndGoOnAfter) {
    const std::string folder = deviceFolder();
    // Larger than what the sockets buffer meanwhile: the held body cannot end by itself.
    const std::string path = photoFile("IMG_0090.JPG", 1, 24u * 1024 * 1024);
    seed();
    stallUploads(32 * 1024);
    net->autoUploadAllAssetsFromCameraRoll();
    ASSERT_TRUE(waitFor([&] { return runningTasks() == 1; }));
    ASSERT_EQ(device->waitStalled(1, 30000), 1);
    // One call has to stop two things: the queue that writes body files and the tasks already
    // sending. Either one left running would go on competing with the user's own transfer.
    net->suspendAllAutoUploadTasks();
    EXPECT_TRUE(net->autouploadFileCreationOperationQueue->isSuspended());
    {
        // The task list has a lock of its own, separate from the one for the waiting list. The
        // size is asserted before the first element is touched.
        std::lock_guard lock(vlautoupload::autoUploadState().tasksLock);
        ASSERT_EQ(vlautoupload::autoUploadState().autouploadTasks.size(), 1u);
        EXPECT_EQ(vlautoupload::autoUploadState().autouploadTasks[0]->state(), pf::URLSessionTask::State::Suspended);
    }
    // The device is ready to read again while the task is still suspended, so it is the resume
    // that lets the upload finish. The digest then shows that the interrupted body arrived
    // complete.
    releaseUploads();
    net->resumeAllAutoUploadTasks();
    EXPECT_FALSE(net->autouploadFileCreationOperationQueue->isSuspended());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(sha256Hex(fileBytes(folder + "/IMG_0090.JPG")), sha256Hex(fileBytes(path)));
    EXPECT_EQ(bodyFilesLeft(), 0u);
}

// The setting and the system's question are two separate gates. Without the setting the user is
// not even asked, whatever the answer would have been; with it there is one request for both
// photos together, and a refusal leaves both in place.
TEST_F(AutoUploadTest, AtTheRunsEndUploadedPhotosLeaveTheCameraRollOnlyWhenTheUserAllowsIt) {
    const struct {
        bool allowed;
        bool userSaysYes;
        long requests;
        std::size_t left;
    } cases[] = {{false, true, 0, 2}, {true, true, 1, 0}, {true, false, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.allowed) + "/" + std::to_string(c.userSaysYes));
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        // Registered again after the library's reset in every round, so that the uploader goes on
        // hearing about changes to the photos.
        pf::PhotoLibrary::registerChangeObserver(net);
        std::filesystem::remove_all(roll.path());
        std::filesystem::create_directories(roll.path());
        // deviceFolder both names the folder and makes it, hence the second call after the
        // removal. Photos left from the previous round would have the same names and sizes, and
        // the walk would find nothing to send.
        std::filesystem::remove_all(deviceFolder());
        deviceFolder();
        told.clear();
        allowDeletion(c.allowed);
        pf::PhotoLibrary::setDeleteRequestAnswer(c.userSaysYes);
        photoFile("IMG_0100.JPG", 1);
        photoFile("IMG_0101.JPG", 2);
        seed();
        net->autoUploadAllAssetsFromCameraRoll();
        ASSERT_TRUE(waitForEnd());
        pf::AssetsLibrary::waitUntilIdle();
        EXPECT_EQ(pf::PhotoLibrary::deleteRequests(), c.requests);
        EXPECT_EQ(pf::AssetsLibrary::savedPhotosGroup()->numberOfAssets(), c.left);
        EXPECT_FALSE(pf::UserDefaults::standardUserDefaults()->arrayForKey(vlautoupload::kAssetsToDeleteKey))
            << "the list is emptied whether or not the user agreed";
    }
}

// Phones take HEIC photos: one goes to the device whole, under its own name, like a JPEG.
TEST_F(AutoUploadTest, AHEICPhotoArrivesWholeBesideAJPEG) {
    const std::string folder = deviceFolder();
    const std::string heic = photoFile("IMG_0050.HEIC", 1, 0, "purple");
    const std::string jpeg = photoFile("IMG_0051.JPG", 2);
    seed();
    net->autoUploadAllAssetsFromCameraRoll();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(postedNames(), (std::vector<std::string>{"IMG_0050.HEIC", "IMG_0051.JPG"}));
    EXPECT_EQ(sha256Hex(fileBytes(folder + "/IMG_0050.HEIC")), sha256Hex(fileBytes(heic)));
    EXPECT_EQ(sha256Hex(fileBytes(folder + "/IMG_0051.JPG")), sha256Hex(fileBytes(jpeg)));
    EXPECT_EQ(activities->count(kVLActivityStatusTypeComplete), 2);
}

// The task description is the text form of a dictionary, and the file name contains the very
// characters that form uses as syntax: quotes, semicolon, braces and equals sign. What matters is
// that the parsed text gives back the same name, since the description travels with the task.
TEST_F(AutoUploadTest, NamesWithQuotesAndNonASCIILettersSurviveTheTaskDescription) {
    const std::string folder = deviceFolder();
    const std::string name = "Ünïcode \"quoted\" ; {x} = y.JPG";
    const std::string path = photoFile(name, 1);
    seed();
    // Holding the upload after its first byte keeps the task in the list long enough to read its
    // description.
    stallUploads(1);
    net->autoUploadAllAssetsFromCameraRoll();
    ASSERT_TRUE(waitFor([&] { return runningTasks() == 1; }));
    ASSERT_EQ(device->waitStalled(1, 30000), 1);
    pf::Dictionary description;
    {
        std::lock_guard lock(vlautoupload::autoUploadState().tasksLock);
        ASSERT_EQ(vlautoupload::autoUploadState().autouploadTasks.size(), 1u);
        const pf::Value parsed =
            dictionaryWithString(vlautoupload::autoUploadState().autouploadTasks[0]->taskDescription());
        ASSERT_TRUE(parsed.isDictionary());
        // The dictionary is copied out so that the checks below can run after the lock is
        // released.
        description = *parsed.dictionary();
    }
    for (const char* key :
         {"url", "itemSize", "tempUploadUrl", "ALAssetPropertyDate", "kVLLocalIdentifierKey", "itemDictionary"})
        EXPECT_TRUE(description.find(key)) << key;
    // Numbers come back from the text form as strings, so the size is compared as text. The date
    // does too, written in UTC as one day after kFirstDate.
    EXPECT_EQ(description["itemSize"].stringValue(), std::to_string(std::filesystem::file_size(path)));
    EXPECT_EQ(description["ALAssetPropertyDate"].stringValue(), "2020-01-02 00:00:00 +0000");
    EXPECT_EQ(description["itemDictionary"]["sourceFiles"].stringValue(), name);
    releaseUploads();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(sha256Hex(fileBytes(folder + "/" + name)), sha256Hex(fileBytes(path)));
    ASSERT_EQ(activities->count(kVLActivityStatusTypeComplete), 1);
}

// One of the two replies cannot be parsed. That photo books no activity but its body file is still
// removed, and the run ends as usual with the mark at day 2, so an unreadable reply does not hold
// the mark back.
TEST_F(AutoUploadTest, AReplyThatIsNotJSONBooksNothingAndTheRunStillEnds) {
    deviceFolder();
    photoFile("IMG_0110.JPG", 1);
    photoFile("IMG_0111.JPG", 2);
    seed();
    device->answerNonJSON("upload.psp", 1);
    net->autoUploadAllAssetsFromCameraRoll();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(postedNames().size(), 2u);
    EXPECT_EQ(activities->count(kVLActivityStatusTypeComplete), 1);
    EXPECT_EQ(bodyFilesLeft(), 0u);
    const pf::Value mark = pf::UserDefaults::standardUserDefaults()->objectForKey(vlautoupload::kLastUploadedDateKey);
    ASSERT_TRUE(mark.isDate());
    EXPECT_EQ(mark.date()->timeIntervalSince1970(), kFirstDate + 2 * kDay);
}

TEST_F(AutoUploadTest, ATransportErrorRetriesTheAssetOnceAndThenTellsTheFailure) {
    deviceFolder();
    photoFile("IMG_0120.JPG", 1);
    seed();
    // Two closed connections use up both the first try and the single retry. With only one the
    // retry would succeed and no failure would be told.
    device->closeConnection("upload.psp", 2);
    net->autoUploadAllAssetsFromCameraRoll();
    ASSERT_TRUE(waitForEnd(kVLAutoUploadFailedNotification));
    ASSERT_TRUE(waitFor([&] { return net->totalNumberOfAutouploads() == 0; }));
    EXPECT_EQ(requestsNamed("POST", "upload.psp").size(), 2u) << "one more try, no more";
    EXPECT_EQ(bodyFilesLeft(), 0u);
    EXPECT_EQ(waitingDictionaries(), 0u);
}

// Each case breaks a single condition and leaves the other two in order: the switch, the space,
// then the access. 900000000 bytes lie below the 1 GB a full walk needs, and only that case may
// raise the low space flag.
TEST_F(AutoUploadTest, SwitchedOffLowOnSpaceOrWithoutLibraryAccessNothingIsWalked) {
    deviceFolder();
    photoFile("IMG_0130.JPG", 1);
    seed();
    const struct {
        bool on;
        std::uint64_t freeBytes;
        pf::PhotoAuthorizationStatus access;
        bool lowSpaceFlag;
    } cases[] = {{false, 10ULL << 30, pf::PhotoAuthorizationStatus::Authorized, false},
                 {true, 900ULL * 1000 * 1000, pf::PhotoAuthorizationStatus::Authorized, true},
                 {true, 10ULL << 30, pf::PhotoAuthorizationStatus::Denied, false}};
    for (const auto& c : cases) {
        setSwitch(c.on);
        freeSpace(c.freeBytes);
        pf::PhotoLibrary::setAuthorizationStatus(c.access);
        // The flag is cleared in each round because the second case raises it, and the third would
        // otherwise inherit the value.
        net->autoUploadCanceledByLowDiskSpace = false;
        net->autoUploadAllAssetsFromCameraRoll();
        settle();
        EXPECT_EQ(net->autoUploadCanceledByLowDiskSpace, c.lowSpaceFlag);
    }
    EXPECT_TRUE(requestsNamed("HEAD").empty());
    EXPECT_TRUE(postedNames().empty());
}

// ---- The firmware image

class FirmwareUploadTest : public AutoUploadTest {};

TEST_F(FirmwareUploadTest, TheFirmwareImageGoesAsAForcedUploadAndOnlyA200CountsAsSuccess) {
    const std::string image = roll.file("firmware.bin");
    pftest::writeFile(image, pftest::patternBytes(256 * 1024));
    const struct {
        const char* how;
        bool expected;
    } cases[] = {{"ok", true}, {"500", false}, {"closed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The reset removes the answer prepared for the previous case and the requests recorded so
        // far, so exactly one post can be expected in each round.
        device->reset();
        if (std::string(c.how) == "500") device->answerRaw("upload.psp", "{}", 500);
        if (std::string(c.how) == "closed") device->closeConnection("upload.psp");
        // Told on the upload's own queue: -1 until then.
        std::atomic<int> result{-1};
        VLNetManager::uploadItemFromLocalFilePath(image, pf::URL::URLWithString(DeviceFiles::url("")),
                                                  [&](bool ok) { result = ok ? 1 : 0; });
        ASSERT_TRUE(waitFor([&] { return result.load() != -1; }));
        EXPECT_EQ(result.load(), c.expected ? 1 : 0);
        const auto posts = requestsNamed("POST", "upload.psp");
        // One post even when the connection is closed: unlike the automatic upload of photos, this
        // one is not tried again.
        ASSERT_EQ(posts.size(), 1u);
        if (std::string(c.how) == "closed") continue;
        ASSERT_TRUE(posts[0].param("force_flag"));
        EXPECT_EQ(posts[0].param("force_flag")->value, "true");
        EXPECT_EQ(posts[0].param("file")->value, "firmware.bin");
        EXPECT_FALSE(posts[0].header("Authorization"));
    }
    std::atomic<bool> never{false};
    // An unreadable file ends the call before any request, and the callback is not told about it.
    // A caller must therefore not wait for the callback without a limit.
    VLNetManager::uploadItemFromLocalFilePath(roll.file("missing.bin"), nullptr, [&](bool) { never = true; });
    settle();
    EXPECT_FALSE(never.load()) << "a file that cannot be read calls nothing";
}

}  // namespace

// ---- The location trigger

class LocationTriggerTest : public AutoUploadTest {};

// The stored identity and the answered one must agree, and absence counts as a value: none on both
// sides is a match, an answered UID with none stored is not. In all cases the stored UID comes out
// unchanged, so the check never adopts the device it finds.
TEST_F(LocationTriggerTest, OnlyTheSameDeviceAtTheStoredAddressWithItsSwitchOnGetsTheNewPhotos) {
    const struct {
        const char* what;
        bool storeAddress;
        std::optional<std::string> storedUID;
        std::string answer;
        bool switchOn;
        bool uploads;
        std::optional<std::string> uidAfter;
    } cases[] = {
        {"no stored address", false, std::string("UID-1"), R"({"stat":"OK","data":{"info":{"UID":"UID-1"}}})", true,
         false, std::string("UID-1")},
        {"the same device", true, std::string("UID-1"), R"({"stat":"OK","data":{"info":{"UID":"UID-1"}}})", true, true,
         std::string("UID-1")},
        {"ok in lower case", true, std::string("UID-1"), R"({"stat":"ok","data":{"info":{"UID":"UID-1"}}})", true, true,
         std::string("UID-1")},
        {"its switch off", true, std::string("UID-1"), R"({"stat":"OK","data":{"info":{"UID":"UID-1"}}})", false, false,
         std::string("UID-1")},
        {"another device at the address", true, std::string("UID-1"),
         R"({"stat":"OK","data":{"info":{"UID":"UID-7"}}})", true, false, std::string("UID-1")},
        {"no UID either side", true, std::nullopt, R"({"stat":"OK","data":{"info":{}}})", true, true, std::nullopt},
        {"a UID where none was stored", true, std::nullopt, R"({"stat":"OK","data":{"info":{"UID":"UID-1"}}})", true,
         false, std::nullopt},
        {"refused", true, std::string("UID-1"), R"({"stat":"FAIL"})", true, false, std::string("UID-1")},
        {"not JSON", true, std::string("UID-1"), "<html>busy</html>", true, false, std::string("UID-1")},
    };
    deviceFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto defaults = pf::UserDefaults::standardUserDefaults();
        std::filesystem::remove_all(roll.path());
        std::filesystem::create_directories(roll.path());
        std::filesystem::remove_all(deviceFolder());
        deviceFolder();
        pf::AssetsLibrary::reset();
        photoFile("IMG_0140.JPG", 1);
        seed();
        device->reset();
        told.clear();
        if (c.storeAddress)
            defaults->setObject(pf::Value(device->baseURL()), kUserDefaultsLastConnectedDeviceAddressKey);
        else
            defaults->removeObjectForKey(kUserDefaultsLastConnectedDeviceAddressKey);
        if (c.storedUID)
            defaults->setObject(pf::Value(*c.storedUID), kUserDefaultsLastConnectedDeviceUIDKey);
        else
            defaults->removeObjectForKey(kUserDefaultsLastConnectedDeviceUIDKey);
        // The switch is kept per device, so it is set under the key of the stored UID, or under
        // the key for no UID when none is stored. Set under another key, it would not count for
        // this device.
        defaults->setBool(c.switchOn, userDefaultsAutoUploadEnabledKeyForUID(c.storedUID));
        // Prepared after the device's reset above, which would have dropped it.
        device->answerRaw("serviceStatus.psp", c.answer);

        std::atomic<int> ended{0};
        VLLocationUpdateEventHandler::create()->startUploadsFromBackgroundNotificaiton([&] { ++ended; });
        if (c.uploads) {
            ASSERT_TRUE(waitForEnd());
            EXPECT_EQ(postedNames(), std::vector<std::string>{"IMG_0140.JPG"});
        } else {
            ASSERT_TRUE(waitFor([&] { return ended.load() == 1; }));
            EXPECT_TRUE(requestsNamed("HEAD").empty());
        }
        // The callback is called by the check only when there is nothing to upload. When uploads
        // start it is not called, so the caller has to end its background task in another way, for
        // instance when the system's time runs out.
        EXPECT_EQ(ended.load(), c.uploads ? 0 : 1) << "the task ends at once when nothing is to upload, once";
        EXPECT_EQ(requestsNamed("GET", "serviceStatus.psp").size(), c.storeAddress ? 1u : 0u);
        EXPECT_EQ(defaults->stringForKey(kUserDefaultsLastConnectedDeviceUIDKey), c.uidAfter);
    }
}

namespace {

/// The application's own neighbours' hand-over to the automatic upload, counted.
class ForwardingNeighbours : public delegatetest::TracingNeighbours {
public:
    // The call is counted before it is handed on, so the count covers calls for which no upload
    // handler is registered. In that case endTask is dropped without being called.
    void startUploadsFromBackground(std::function<void()> endTask) override {
        note("startUploadsFromBackground");
        if (auto uploads = VLAutoUploadEventsProvider::current())
            uploads->startUploadsFromBackground(std::move(endTask));
    }
};

}  // namespace

// The background task can end in two ways, and both are taken in turn: by the callback when no
// device address is stored, and by expiry while an upload is held. After either one the delegate's
// identifier must be invalid again.
TEST_F(LocationTriggerTest, TheLocationUpdatesBackgroundTaskEndsWhenNothingGoesAndOnExpiryWhileAnUploadRuns) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    deviceFolder();
    photoFile("IMG_0150.JPG", 1, 200 * 1024);
    seed();
    defaults->setObject(pf::Value(std::string("UID-1")), kUserDefaultsLastConnectedDeviceUIDKey);
    defaults->setBool(true, userDefaultsAutoUploadEnabledKeyForUID(std::string("UID-1")));
    device->answerRaw("serviceStatus.psp", R"({"stat":"OK","data":{"info":{"UID":"UID-1"}}})");
    auto forwarding = std::make_shared<ForwardingNeighbours>();
    delegate->setNeighbours(forwarding);
    auto manager = pf::LocationManager::create();
    app->enterBackground();
    settle();
    const std::vector<std::string> open{"Auto Upload based on location"};

    // No stored address: nothing to check, the task ends by itself.
    defaults->removeObjectForKey(kUserDefaultsLastConnectedDeviceAddressKey);
    delegate->didUpdateLocations(*manager, {});
    // Both conditions are needed: the list of open tasks is also empty before the update has been
    // handled, so the count shows that the hand-over really took place.
    ASSERT_TRUE(waitFor(
        [&] { return forwarding->count("startUploadsFromBackground") == 1 && app->backgroundTaskNames().empty(); }));
    EXPECT_EQ(delegate->backgroundTaskIdentifer(), pf::kBackgroundTaskInvalid);
    EXPECT_TRUE(requestsNamed("HEAD").empty());

    // The same device answers: the upload runs, held by the device, until the system's time is up.
    defaults->setObject(pf::Value(device->baseURL()), kUserDefaultsLastConnectedDeviceAddressKey);
    stallUploads(32 * 1024);
    delegate->didUpdateLocations(*manager, {});
    // The count goes on from the first update, so 2 stands for the second hand-over. The running
    // task shows that the check of the device has passed and the upload has begun.
    ASSERT_TRUE(waitFor([&] { return forwarding->count("startUploadsFromBackground") == 2 && runningTasks() == 1; }));
    ASSERT_EQ(device->waitStalled(1, 30000), 1);
    EXPECT_EQ(app->backgroundTaskNames(), open) << "open while the upload runs";
    EXPECT_NE(delegate->backgroundTaskIdentifer(), pf::kBackgroundTaskInvalid);
    app->expireBackgroundTasks();
    settle();
    EXPECT_TRUE(app->backgroundTaskNames().empty());
    EXPECT_EQ(delegate->backgroundTaskIdentifer(), pf::kBackgroundTaskInvalid);
    // The background session's task goes on without it.
    releaseUploads();
    // The upload ends normally after the application's background task has expired, so expiry must
    // neither cancel the session's task nor remove its body file.
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(postedNames(), std::vector<std::string>{"IMG_0150.JPG"});
}
