// The hosted-service video download screen against a recording stand-in of
// the downloads: starting or resuming, the four states, the estimate on the
// manual clock, closing, and deleting only the application's own files.

#include "app/viewer/ViewerTestSupport.h"

#include <filesystem>
#include <fstream>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLLocalFileName.h"
#include "app/core/VLVideoItem.h"
#include "app/viewer/VLVorrelVideoDownloadViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"

namespace {

using viewertest::ViewerTest;

// Runs the video download screen against an object that records every request and answers lookups
// with whatever record the test has set. The fixture installs that object, counts the close
// notices and makes one item of 10,000,000 bytes. A test prepares progress, record and files,
// calls open(), then taps buttons or moves the manual clock, whose one-second ticks update the
// state and the estimate. A close notice is only counted and dismisses nothing, so tests that loop
// over cases remove the screen themselves.
class RecordingDownloads : public VLVorrelDownloadNeighbours {
public:
    std::optional<VLVorrelDownloadRecord> getVorrelVideoDownloadingItemWithURL(const std::string& url) override {
        // Lookups are noted in asked and commands in calls, so a test can compare the commands
        // exactly, whatever lookups the screen made on the way.
        asked.push_back("item " + url);
        return record;
    }
    std::optional<VLVorrelDownloadRecord> getDownloadingItemForTemporaryItemWithURL(const std::string& url) override {
        asked.push_back("temp " + url);
        // Both lookups answer with the same record, so a test need not know which of the two the
        // screen uses.
        return record;
    }
    std::optional<VLVorrelDownloadRecord> getDownloadingItemFromAllDevicesForTemporaryItemWithURL(
        const std::string& url) override {
        asked.push_back("any device " + url);
        // The search over all devices has an answer of its own, so a test can have a download on
        // another device and none on this one.
        return otherDevice;
    }
    void downloadItem(const std::shared_ptr<VLVideoItem>&) override { calls.push_back("download"); }
    void setStateForItemWithURL(long state, const std::string&) override {
        calls.push_back("state " + std::to_string(state));
    }
    void cancelItem(const std::shared_ptr<VLVideoItem>&, bool suspend) override {
        // The flag tells a pause from a real cancel, and the recorded word keeps the two apart.
        calls.push_back(suspend ? "suspend" : "cancel");
    }
    void cancelItemDownload(const std::shared_ptr<VLVideoItem>&, bool) override { calls.push_back("cancel download"); }
    void removeFromDatabaseItem(const std::shared_ptr<VLVideoItem>&) override { calls.push_back("remove record"); }
    void playVideoAgain(const std::shared_ptr<VLVideoItem>&) override { calls.push_back("play"); }
    std::optional<VLVorrelDownloadRecord> record, otherDevice;
    std::vector<std::string> asked, calls;
};

class VLVorrelVideoDownloadViewControllerTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        downloads = std::make_shared<RecordingDownloads>();
        // The recording object is installed before a test creates its screen, so the screen finds
        // it from the start.
        VLVorrelDownloadNeighboursProvider::setCurrent(downloads);
        closes = 0;
        closeToken = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kDismissTalmetVideoDownloadControllerNotification, nullptr, [this](const pf::Notification&) { ++closes; });
        // The size makes the arithmetic easy to follow: a progress of 0.1 is 1,000,000 bytes.
        item = VLVideoItem::itemWithDictionary(pf::Dictionary{
            {"id", "v1"}, {"url", "/hosted/Videos/trip.mp4"}, {"title", "trip.mp4"}, {"size", 10'000'000LL}});
    }
    void TearDown() override {
        // The pause test ends with the screen already dismissed, and a screen that is no longer
        // presented needs no second dismissal.
        if (screen && screen->presentingViewController()) {
            root->dismissViewControllerAnimated(false);
            pf::UITestDriver::runUntilIdle();
        }
        screen.reset();
        // The callback refers to this fixture, so the token is dropped before the fixture goes
        // away.
        closeToken.reset();
        VLVorrelDownloadNeighboursProvider::setCurrent(nullptr);
        ViewerTest::TearDown();
    }
    /// The screen as the category screen opens it on a tablet: loaded, laid out, appeared.
    void open(bool local = false) {
        screen = VLVorrelVideoDownloadViewController::create();
        screen->setCurrentVideoItem(item);
        screen->setPresentForLocalContent(local);
        root->presentViewController(screen, false);
        pf::UITestDriver::runUntilIdle();
        // Layout is called directly so that the buttons have their frames before a test reads or
        // taps them.
        screen->layoutSubviews();
    }
    static std::string writeFile(const std::string& path, std::size_t bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary that closes at the end of this statement, so the file has its
        // full size by the time the path is returned. The content is only filler.
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'v');
        return path;
    }
    std::string estimate() const { return screen->estimationLabel()->text(); }

    std::shared_ptr<RecordingDownloads> downloads;
    std::shared_ptr<VLVideoItem> item;
    std::shared_ptr<VLVorrelVideoDownloadViewController> screen;
    std::shared_ptr<pf::NotificationToken> closeToken;
    int closes = 0;
};

TEST_F(VLVorrelVideoDownloadViewControllerTest, WhatTheRecordSaysStartsOrResumesTheDownload) {
    struct Case {
        // No value means that there is no record. A download starts without a record or with
        // status 1, and does not with status 0. For local content a record on another device also
        // holds it back, as the fourth case shows.
        std::optional<long> status;
        bool local, otherDevice;
        bool starts;
    } cases[] = {{std::nullopt, false, false, true},
                 {1L, false, false, true},
                 {0L, false, false, false},
                 {std::nullopt, true, true, false},
                 {std::nullopt, true, false, true}};
    int n = 0;
    for (const auto& c : cases) {
        downloads->calls.clear();
        downloads->record.reset();
        downloads->otherDevice.reset();
        if (c.status) downloads->record = VLVorrelDownloadRecord{"agent", *c.status, "", ""};
        if (c.otherDevice) downloads->otherDevice = VLVorrelDownloadRecord{"other agent", 1, "", ""};
        // Each case gets a path of its own at which no file is written, so no partial file plays a
        // part in the result.
        item->setDownloadTempURL(home_.path() + "/partial-" + std::to_string(n++));
        open(c.local);
        // The empty check comes first because front() on an empty vector is undefined. Only the
        // first command is compared, since the question is whether opening leads to a download.
        EXPECT_EQ(!downloads->calls.empty() && downloads->calls.front() == "download", c.starts) << n;
        EXPECT_EQ(screen->state(), VLVorrelVideoDownloadViewController::State::waiting);
        EXPECT_EQ(screen->currentItemTitleLabel()->text(), "Download trip.mp4");
        root->dismissViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
        screen.reset();
    }
}

TEST_F(VLVorrelVideoDownloadViewControllerTest, ACompleteVideoOpensWatchedAndCancelDeletesItAtOnce) {
    // The file is placed under the name the application derives from the item's URL and has the
    // item's full size, so the item counts as completely downloaded in the assertion that follows.
    const std::string copy = writeFile(
        pf::stringByAppendingPathComponent(VLLocalContentManager::moviePath(), VLLocalFileNameForURLText(*item->url())),
        10'000'000);
    ASSERT_TRUE(item->isCompletelyDownloaded());
    downloads->record = VLVorrelDownloadRecord{"agent", 0, "", ""};
    open();
    EXPECT_EQ(screen->state(), VLVorrelVideoDownloadViewController::State::watched);
    EXPECT_EQ(screen->currentItemTitleLabel()->text(), "Watched trip.mp4");
    EXPECT_EQ(estimate(), "Done");
    EXPECT_FALSE(screen->playVideoAgainButton()->isHidden());
    // With the whole video present, opening the screen sends no command at all, so nothing is
    // downloaded again.
    EXPECT_TRUE(downloads->calls.empty());
    // In the watched state one tap deletes the file and sends the close notice. A screen that is
    // waiting or downloading asks for confirmation first.
    ASSERT_TRUE(pf::UITestDriver::tap(screen->cancelDownloadButton()));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(closes, 1);
}

TEST_F(VLVorrelVideoDownloadViewControllerTest, TheFirstCancelAsksAndBackReturnsWhereItWas) {
    open();
    // The first tap only moves to confirmDeletion. Nothing is deleted or closed yet, and the state
    // before it is remembered for the back button.
    ASSERT_TRUE(pf::UITestDriver::tap(screen->cancelDownloadButton()));
    EXPECT_EQ(screen->state(), VLVorrelVideoDownloadViewController::State::confirmDeletion);
    EXPECT_EQ(closes, 0);
    ASSERT_TRUE(pf::UITestDriver::tap(screen->backButton()));
    EXPECT_EQ(screen->state(), VLVorrelVideoDownloadViewController::State::waiting);
    // Bytes arrive: the next tick enters the downloading state, and back returns to it.
    item->setDownloading(true);
    item->setProgress(0.1);
    // The move to downloading is made by the one-second tick and not by the progress change, so
    // the clock has to pass one full second.
    pf::UITestDriver::advance(1.01);
    EXPECT_EQ(screen->state(), VLVorrelVideoDownloadViewController::State::downloading);
    EXPECT_EQ(screen->currentItemTitleLabel()->text(), "Downloading trip.mp4");
    ASSERT_TRUE(pf::UITestDriver::tap(screen->cancelDownloadButton()));
    EXPECT_EQ(screen->state(), VLVorrelVideoDownloadViewController::State::confirmDeletion);
    ASSERT_TRUE(pf::UITestDriver::tap(screen->backButton()));
    EXPECT_EQ(screen->state(), VLVorrelVideoDownloadViewController::State::downloading);
    // Confirmed while downloading: the request and the record go.
    ASSERT_TRUE(pf::UITestDriver::tap(screen->cancelDownloadButton()));
    ASSERT_TRUE(pf::UITestDriver::tap(screen->cancelDownloadButton()));
    // The whole list is compared: "download" comes from opening the screen, and the confirmed
    // cancel stops the request before it removes the record. The first round of cancel and back
    // has left no command behind.
    EXPECT_EQ(downloads->calls, (std::vector<std::string>{"download", "cancel download", "remove record"}));
    EXPECT_EQ(item->progress(), 0);
    EXPECT_EQ(closes, 1);
}

TEST_F(VLVorrelVideoDownloadViewControllerTest, ProgressOfExactlyOneClosesAndJustBelowDoesNot) {
    open();
    item->setProgress(0.999);
    // The clock is not advanced here, so the bar, and further down the close notice, follow the
    // progress change itself and not the tick.
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(closes, 0);
    EXPECT_FLOAT_EQ(screen->progressView()->progress(), 0.999f);
    item->setProgress(1.0);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(closes, 1);
}

TEST_F(VLVorrelVideoDownloadViewControllerTest, TheEstimateIsTheRestAtLastSecondsSpeed) {
    open();
    item->setDownloading(true);
    struct Step {
        // The speed is the number of bytes gained since the last tick. From 0.15 to 0.9999 that is
        // 8,499,000 bytes in one second with 1,000 left, which rounds down to 0 seconds.
        double progress;
        std::string estimate;
    } steps[] = {
        {0.1, "0:09"},     // 1,000,000 bytes in a second, 9,000,000 to go
        {0.1, "0:09"},     // no new bytes: unchanged
        {0.15, "0:17"},    // 500,000 a second, 8,500,000 to go
        {0.9999, "0:00"},  // fewer bytes left than a second brings
    };
    for (const auto& s : steps) {
        // The progress is set before the clock moves, so the tick at the end of the second finds
        // the new bytes and counts them at once.
        item->setProgress(s.progress);
        pf::UITestDriver::advance(1.0);
        EXPECT_EQ(estimate(), pf::format(VLLocalizedString("%@ est"), s.estimate)) << s.progress;
    }
}

TEST_F(VLVorrelVideoDownloadViewControllerTest, AReopenedHalfDoneDownloadEstimatesFromWhatIsHere) {
    // The progress is in place before open(), so the screen can take the bytes already here as its
    // starting count: 0.5 of 10,000,000 is 5,000,000.
    item->setProgress(0.5);
    item->setDownloading(true);
    downloads->record = VLVorrelDownloadRecord{"agent", 1, "", ""};
    open();
    EXPECT_EQ(screen->lastSavedBit(), 5'000'000u);
    item->setProgress(0.51);
    pf::UITestDriver::advance(1.0);
    // 100,000 bytes in the second, 4,900,000 to go: 49 s, not 0 s from counting the half already here.
    EXPECT_EQ(estimate(), pf::format(VLLocalizedString("%@ est"), "0:49"));
}

TEST_F(VLVorrelVideoDownloadViewControllerTest, APausedDownloadEstimatesFromItsPartialFile) {
    // A pause leaves the item at progress 0; its bytes are in the partial file.
    item->setProgress(0);
    item->setDownloadTempURL(
        writeFile(pf::stringByAppendingPathComponent(VLLocalContentManager::tempMoviePath(), "trip.mp4"), 4'000'000));
    downloads->record = VLVorrelDownloadRecord{"agent", 1, "", ""};
    open();
    EXPECT_EQ(downloads->calls, std::vector<std::string>{"download"});
    // With the progress at 0 the starting count has to come from the size of the partial file,
    // 4,000,000 bytes.
    EXPECT_EQ(screen->lastSavedBit(), 4'000'000u);
    // The resumed request has not reported yet: a tick counts nothing and forgets nothing.
    item->setDownloading(true);
    pf::UITestDriver::advance(1.0);
    // The count must survive a tick at progress 0. Were it set to 0 here, the step to 0.41 would
    // look like 4,100,000 bytes in one second and the estimate would be 0:01 instead of 0:59.
    EXPECT_EQ(screen->lastSavedBit(), 4'000'000u);
    EXPECT_EQ(screen->state(), VLVorrelVideoDownloadViewController::State::waiting);
    item->setProgress(0.41);
    pf::UITestDriver::advance(1.0);
    // 100,000 bytes in the second, 5,900,000 to go.
    EXPECT_EQ(estimate(), pf::format(VLLocalizedString("%@ est"), "0:59"));
}

TEST_F(VLVorrelVideoDownloadViewControllerTest, PauseKeepsTheFileAndAPhoneClosesWithoutAnimation) {
    // The device is set before open(), since the position of the buttons and the way the screen
    // closes both depend on it.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
    open();
    item->setDownloading(true);
    item->setProgress(0.2);
    // The tick brings the screen into the downloading state, which the pause below starts from.
    pf::UITestDriver::advance(1.0);
    ASSERT_EQ(screen->state(), VLVorrelVideoDownloadViewController::State::downloading);
    // On a phone cancel stands under pause.
    EXPECT_EQ(screen->cancelDownloadButton()->frame().origin.y, 275);
    ASSERT_TRUE(pf::UITestDriver::tap(screen->resumePauseDownloadButton()));
    // Only pending work is run and no time passes, so the screen can be gone at the next line only
    // if it was dismissed without an animation.
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // State 1 is stored before the request is suspended. It is the status that makes the next
    // opening of the screen start the download again.
    EXPECT_EQ(downloads->calls, (std::vector<std::string>{"download", "state 1", "suspend"}));
    EXPECT_FALSE(item->downloading());
    // Pausing dismisses the screen directly and does not send the close notice.
    EXPECT_EQ(closes, 0);
}

TEST_F(VLVorrelVideoDownloadViewControllerTest, OnATabletPauseAndCancelShareARow) {
    open();
    item->setDownloading(true);
    item->setProgress(0.2);
    pf::UITestDriver::advance(1.0);
    const double W = screen->view()->bounds().width();
    // Cancel starts at the second half of the width between two margins of 15. A width of 768
    // gives 738 / 2 + 15 = 384; floor keeps the position whole for an odd width.
    EXPECT_EQ(screen->cancelDownloadButton()->frame(), pf::Rect(std::floor((W - 30) / 2) + 15, 205, 60, 60));
    EXPECT_EQ(screen->resumePauseDownloadButton()->frame(), pf::Rect(15, 205, 60, 60));
}

TEST_F(VLVorrelVideoDownloadViewControllerTest, APartialFileOutsideTheAppsFoldersIsNotDeleted) {
    const std::string outside = writeFile(home_.path() + "/elsewhere/keep.mp4", 100);
    const std::string inside =
        writeFile(pf::stringByAppendingPathComponent(VLLocalContentManager::tempMoviePath(), "trip.mp4"), 100);
    struct Case {
        std::string path;
        bool deleted;
    } cases[] = {{outside, false},
                 // Inside by its text, outside once its ".." are resolved.
                 {VLLocalContentManager::tempMoviePath() + "/" +
                      std::filesystem::relative(outside, VLLocalContentManager::tempMoviePath()).string(),
                  false},
                 {inside, true}};
    for (const auto& c : cases) {
        item->setDownloadTempURL(c.path);
        open();
        // The first tap asks and the second confirms, so a file can be deleted only after the
        // second.
        ASSERT_TRUE(pf::UITestDriver::tap(screen->cancelDownloadButton()));
        ASSERT_TRUE(pf::UITestDriver::tap(screen->cancelDownloadButton()));
        // The file system resolves the ".." in the second path, so that case looks at the same
        // file as the first and finds it still there.
        EXPECT_EQ(std::filesystem::exists(c.path), !c.deleted) << c.path;
        root->dismissViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
        screen.reset();
    }
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST_F(VLVorrelVideoDownloadViewControllerTest, LosingTheServiceCloses) {
    // The service is set to 1 before the screen opens, so that the later 0 is a real loss. That
    // also leaves the shared manager at 0 when the test ends.
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(1);
    open();
    EXPECT_EQ(closes, 0);
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(0);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(closes, 1);
}

}  // namespace
