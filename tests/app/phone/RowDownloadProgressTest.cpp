// The list row's download look for videos of a hosted-service device, on the
// manual clock: record states and buttons, the 1 s speed estimate and the
// 5 s slow style, the partial file on disk, the finished-or-failed
// notification, cancel, an unreadable record, and the timers after reuse.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <stdexcept>

#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GraphicsContext.h"
#include "support/DrawnImages.h"
#include "tests/app/phone/RowsTestSupport.h"
#include "tests/app/toolkit/ToolkitSnapshots.h"

namespace {

// Default key for both remoteVideo() and record(), so a test that calls the two without arguments
// gets an item and a record that belong together.
constexpr char kRemoteURL[] = "/videos/remote.mp4";

// Pairs a downloading video with a scripted record under the same URL and reads the row's outcome
// back as a button name and a style number. Tests store the record first and set the item second,
// because many expectations follow at once, with no idle run between.
class RowDownloadProgressTest : public rowstest::RowsTest {
protected:
    void SetUp() override {
        rowstest::RowsTest::SetUp();
        // Must come after the base SetUp, which creates env with agent false. The cancel test
        // turns it off again for its photo.
        env->agent = true;
    }
    std::shared_ptr<VLListStyleTableViewCell> makeRow() {
        auto row = VLListStyleTableViewCell::create(pf::TableViewCellStyle::Value1, kVLListStyleTableViewCellIdentifier,
                                                    nullptr, true);
        // No table lays this row out, so it gets its phone-sized frame by hand; the drawing test
        // depends on that size.
        row->setFrame({0, 0, 320, kVLListStyleRowHeightPhone});
        return row;
    }
    // The default size is 1000 KiB, so 5 KiB of progress is a fraction of 0.005. Downloading
    // starts as true; tests about files on disk turn it off before the row sees the item.
    std::shared_ptr<VLVideoItem> remoteVideo(const std::string& url = kRemoteURL, unsigned long long size = 1024000) {
        auto video = VLVideoItem::videoItem(main());
        video->setUrl(url);
        video->setSize(size);
        video->setDownloading(true);
        return video;
    }
    void record(long status, const std::string& url = kRemoteURL) {
        // Replaces any earlier record for the URL. The three bytes only fill the field: what they
        // decode to is decided by queries->decode, and without that function the result is an
        // empty value.
        queries->byURL[url] = VLVorrelVideoDownloadRecord{status, pf::Data{1, 2, 3}};
    }
    /// The one visible download button: "pause", "resume", "waiting", "play" or "" for none.
    static std::string shownButton(const VLListStyleTableViewCell& row) {
        const auto& v = *row.listStyleCellView();
        std::string shown;
        // Names of several visible buttons are joined, as in "pause+play", so comparing with a
        // single name also proves that the other three are hidden.
        for (auto [button, name] :
             {std::pair{v.pauseDownloadButton, "pause"}, std::pair{v.inProgressDownloadButton, "resume"},
              std::pair{v.waitingDownloadButton, "waiting"}, std::pair{v.finishedDownloadButton, "play"}})
            if (!button->isHidden()) shown += shown.empty() ? name : std::string("+") + name;
        return shown;
    }
    // The numbers as these tests meet them: 0 for a normal download, 2 after five slow seconds, 3
    // for a paused record, 1 after the item's own finished-or-failed notification.
    static long style(const VLListStyleTableViewCell& row) {
        return row.listStyleCellView()->progressView->downloadProgressStyle();
    }
};

TEST_F(RowDownloadProgressTest, PausedAndWaitingRecords) {
    auto row = makeRow();
    record(2);
    row->setRepresentedItem(remoteVideo());
    EXPECT_EQ(shownButton(*row), "resume");
    EXPECT_EQ(style(*row), 3);
    EXPECT_FALSE(row->listStyleCellView()->progressView->isHidden());
    // A paused record has no bytes arriving to measure, so no estimate timer may run.
    EXPECT_FALSE(row->downloadSpeedTimer());

    record(0, "/videos/queued.mp4");
    auto queued = remoteVideo("/videos/queued.mp4");
    // The same row takes the second item without prepareForReuse, so setting an item has to
    // replace the paused look by itself.
    row->setRepresentedItem(queued);
    EXPECT_EQ(shownButton(*row), "waiting");
    // Stops the test here if there is no timer, since the next two lines dereference it.
    ASSERT_TRUE(row->downloadSpeedTimer());
    EXPECT_TRUE(row->downloadSpeedTimer()->isValid());
    EXPECT_DOUBLE_EQ(row->downloadSpeedTimer()->timeInterval(), 1.0);

    // Progress between 0 and 1: the pause button replaces the waiting one.
    queued->setProgress(0.3);
    // The new progress is checked only after the pending main-loop work has run; the tests do this
    // after each change to an item already on show.
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(shownButton(*row), "pause");
    EXPECT_DOUBLE_EQ(row->listStyleCellView()->progressView->progress(), 0.3);
}

TEST_F(RowDownloadProgressTest, ASlowDownloadTurnsSlowAfterFiveSecondsAndAFastStepBringsItBack) {
    auto row = makeRow();
    record(0);
    auto video = remoteVideo();
    row->setRepresentedItem(video);
    // 1,024,000 bytes, the divisor that turns the running byte count into the fraction setProgress
    // expects.
    const double size = static_cast<double>(video->size());
    double bytes = 0;
    auto step = [&](double kib) {
        // The count accumulates because progress is a share of the whole, not an increment: two
        // steps of 5 KiB give 10,240 / 1,024,000 = 0.01.
        bytes += kib * 1024;
        video->setProgress(bytes / size);
        pf::UITestDriver::runUntilIdle();
    };
    step(5);
    pf::UITestDriver::advance(1.0);  // first tick: 5 KiB, the countdown starts
    ASSERT_TRUE(row->downloadStartedForRepresentedItem());
    ASSERT_TRUE(row->countdownTimer());
    // Four more slow seconds take the clock from 1 s to 5 s. The countdown began at 1 s, so it is
    // due at 6 s and the style must hold at 0 throughout.
    for (int second = 0; second < 4; ++second) {
        step(5);
        pf::UITestDriver::advance(1.0);
        EXPECT_EQ(style(*row), 0) << second;
    }
    // Now at 5.9 s, just short of the countdown's end; the next 0.1 s completes it. The pair pins
    // the delay to five seconds from the first tick, not from the moment the item was set.
    pf::UITestDriver::advance(0.9);
    EXPECT_EQ(style(*row), 0);
    pf::UITestDriver::advance(0.1);
    EXPECT_EQ(style(*row), 2);
    // The countdown is dropped once it has fired, so a later slow spell needs a new one.
    EXPECT_FALSE(row->countdownTimer());

    // 11 KiB since the last tick counts as fast, where 5 KiB counted as slow. The style returns to
    // 0 with the progress change itself, before the clock moves.
    step(11);
    EXPECT_EQ(style(*row), 0);
    // The next tick measures those 11 KiB as well and must neither restore the slow style nor
    // start a countdown.
    pf::UITestDriver::advance(1.0);
    EXPECT_EQ(style(*row), 0);
    EXPECT_FALSE(row->countdownTimer());
}

TEST_F(RowDownloadProgressTest, APartialFileOnDiskGivesTheFraction) {
    auto video = remoteVideo(kRemoteURL, 1000000);
    video->setDownloading(false);
    std::optional<std::string> path = VLLocalContentManager::sharedInstance()->tempDownloadPathForUrl(kRemoteURL, 1);
    ASSERT_TRUE(path);
    // An ofstream does not create missing folders and would fail silently, leaving no partial file
    // to measure.
    std::filesystem::create_directories(std::filesystem::path(*path).parent_path());
    // The temporary stream is closed at the end of this statement, so all 250,000 bytes are on
    // disk before the row looks.
    std::ofstream(*path, std::ios::binary) << std::string(250000, 'x');
    record(0);
    // The archived item claims 0.5 while the file holds 250,000 of 1,000,000 bytes. The different
    // values show which source wins: the bar must read 0.25, from the file.
    queries->decode = [this](const pf::Data&) {
        auto archived = VLVideoItem::videoItem(main());
        archived->setSize(1000000);
        archived->setProgress(0.5);
        return pf::Value(pf::ObjectPtr(archived));
    };
    auto row = makeRow();
    row->setRepresentedItem(video);
    EXPECT_DOUBLE_EQ(row->listStyleCellView()->progressView->progress(), 0.25);

    // An unreadable record leaves the row as it was, not downloading.
    queries->decode = [](const pf::Data&) -> pf::Value { throw std::runtime_error("not an archive"); };
    queries->byURL.clear();
    record(0, "/videos/other.mp4");
    auto other = remoteVideo("/videos/other.mp4", 1000000);
    other->setDownloading(false);
    std::optional<std::string> otherPath =
        VLLocalContentManager::sharedInstance()->tempDownloadPathForUrl("/videos/other.mp4", 1);
    ASSERT_TRUE(otherPath);
    // These 100 bytes would give 0.0001 if they were counted, so an exact 0 below shows that the
    // file is not used when the record can't be decoded.
    std::ofstream(*otherPath, std::ios::binary) << std::string(100, 'x');
    auto fresh = makeRow();
    EXPECT_NO_THROW(fresh->setRepresentedItem(other));
    EXPECT_DOUBLE_EQ(fresh->listStyleCellView()->progressView->progress(), 0);
    // The failed decoding must not cost the row its item either.
    EXPECT_EQ(fresh->representedItem(), other);
}

TEST_F(RowDownloadProgressTest, AFinishedRemoteVideoShowsOnlyPlay) {
    auto video = remoteVideo(kRemoteURL, 64);
    video->setDownloading(false);
    const std::string local = video->downloadDestinationURLString();
    std::filesystem::create_directories(std::filesystem::path(local).parent_path());
    // Writes as many bytes as the item's stated size. No record is stored in this test, so the
    // play button has to come from the finished file.
    std::ofstream(local, std::ios::binary) << std::string(64, 'v');
    // Checks the precondition on the item itself, so that a failure here is not mistaken for one
    // of the row.
    ASSERT_TRUE(video->isCompletelyDownloaded());
    auto row = makeRow();
    row->setRepresentedItem(video);
    EXPECT_EQ(shownButton(*row), "play");
}

TEST_F(RowDownloadProgressTest, TheFinishedOrFailedNotificationOfAnotherURLIsIgnored) {
    auto row = makeRow();
    record(0);
    auto video = remoteVideo();
    row->setRepresentedItem(video);
    const auto& progress = row->listStyleCellView()->progressView;
    // Style 4 is a marker set by hand: it differs from the 1 expected at the end, so a
    // notification wrongly accepted would show as a change.
    progress->changeDownloadProgressWithStyle(4);
    // Posts the notification with the URL in its user info, the only thing that tells one download
    // from another here, and runs the main loop before returning.
    auto post = [](const char* url) {
        pf::Dictionary info;
        info.set(kVLURLOfCurrentExecutingDownlod, pf::Value(url));
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLWANDownloadFinishedOrFailedNotification,
                                                                      nullptr, info);
        pf::UITestDriver::runUntilIdle();
    };
    video->setDownloading(false);
    post("/videos/someone-else.mp4");
    EXPECT_EQ(style(*row), 4);
    EXPECT_TRUE(progress->isHidden());
    post(kRemoteURL);
    EXPECT_EQ(style(*row), 1);
}

TEST_F(RowDownloadProgressTest, CancelAsksTheQueriesOnceAndClearsTheItem) {
    // Undoes the fixture's setting: this test is about a photo without a selected agent.
    env->agent = false;
    auto photo = VLPhotoItem::photoItem(main());
    photo->setUrl("/photos/big.jpg");
    photo->setDownloading(true);
    // Starts from 0.6 and downloading, so the 0 and false below can only result from the cancel.
    photo->setProgress(0.6);
    auto row = makeRow();
    row->setRepresentedItem(photo);
    const auto& progress = row->listStyleCellView()->progressView;
    // Sends the control event straight to the button, so the row needs no window or touch
    // position.
    progress->cancelButton()->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    EXPECT_EQ(queries->cancelImageCalls, 1);
    EXPECT_DOUBLE_EQ(photo->progress(), 0);
    EXPECT_FALSE(photo->downloading());
    EXPECT_EQ(style(*row), 0);
}

TEST_F(RowDownloadProgressTest, TimersStopAtReuseAndTheEstimateStartsFromTheNewItem) {
    record(0);
    record(0, "/videos/second.mp4");
    auto first = remoteVideo(kRemoteURL, 1000000);
    auto second = remoteVideo("/videos/second.mp4", 1000000);
    // Set before the row shows the item, so that half of its bytes predate the estimate.
    second->setProgress(0.5);
    auto row = makeRow();
    row->setRepresentedItem(first);
    ASSERT_TRUE(row->downloadSpeedTimer());
    // A second reference keeps the timer object available after the row lets go of its own, so its
    // validity can still be asked.
    auto timer = row->downloadSpeedTimer();

    row->prepareForReuse();
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(row->downloadSpeedTimer());

    // The new item already has 500,000 bytes: the first tick sees none arrive.
    row->setRepresentedItem(second);
    ASSERT_TRUE(row->downloadSpeedTimer());
    pf::UITestDriver::advance(1.0);
    EXPECT_FALSE(row->downloadStartedForRepresentedItem());
    EXPECT_FALSE(row->countdownTimer());

    // A countdown ends with the item too.
    second->setProgress(0.505);
    pf::UITestDriver::runUntilIdle();
    pf::UITestDriver::advance(1.0);
    ASSERT_TRUE(row->countdownTimer());
    auto countdown = row->countdownTimer();
    // Switches items without prepareForReuse, so this path has to end the countdown too.
    row->setRepresentedItem(first);
    EXPECT_FALSE(countdown->isValid());
    // Longer than the five-second countdown; one left running would turn the first item's bar
    // slow.
    pf::UITestDriver::advance(6.0);
    EXPECT_NE(style(*row), 2);

    // The running estimate does not keep a released row alive.
    std::weak_ptr<VLListStyleTableViewCell> weak = row;
    ASSERT_TRUE(row->downloadSpeedTimer());
    row.reset();
    EXPECT_TRUE(weak.expired());
    // Lets two ticks fall due after the row is gone; nothing may reach for it.
    pf::UITestDriver::advance(2.0);
}

}  // namespace

namespace {

/// The drawn row's shown images, by name, with the best match of each.
std::map<std::string, drawntest::ShownImage> rowImages(VLListStyleTableViewCell& row, const std::string& snapshot) {
    std::map<std::string, drawntest::ShownImage> shown;
    auto drawn = pf::snapshotView(row, 2);
    EXPECT_TRUE(drawn);
    if (!drawn) return shown;
    toolkit_test::keepImage(*drawn, snapshot);
    // A name can occur more than once, so the best match is kept, and the first one on a tie.
    // Testing count() first matters: operator[] would insert an empty entry. The scale of 2 must
    // equal the snapshot's.
    for (const auto& image : drawntest::shownNamedImages(row, *drawn, 2))
        if (!shown.count(image.name) || image.matched > shown[image.name].matched) shown[image.name] = image;
    return shown;
}

// What a person sees of a download in progress: the bar's track across the
// row and its blue fill over the downloaded share, and the selection mark of
// a selected row.
TEST_F(RowDownloadProgressTest, TheProgressBarAndTheSelectionMarkAreDrawn) {
    auto row = makeRow();
    record(0);
    auto video = remoteVideo();
    row->setRepresentedItem(video);
    // Progress above 0 is what turns the waiting look of record status 0 into the pause look
    // asserted below.
    video->setProgress(0.4);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(shownButton(*row), "pause");
    auto shown = rowImages(*row, "row-download-in-progress");
    ASSERT_TRUE(shown.count("download_background")) << "no bar track shown";
    ASSERT_TRUE(shown.count("img_progressBar_active")) << "no bar fill shown";
    // The fill covers the track's downloaded share.
    EXPECT_GE(shown["download_background"].matched, 0.5);
    EXPECT_GE(shown["img_progressBar_active"].matched, 0.8) << "less the indicator at its end";
    // Copies the frames, since the map is replaced by the second drawing.
    const pf::Rect track = shown["download_background"].frame, fill = shown["img_progressBar_active"].frame;
    // Rules out a collapsed track, for which the ratio below would mean nothing.
    EXPECT_GT(track.size.width, 40);
    EXPECT_NEAR(fill.size.width / track.size.width, 0.4, 0.1) << "the fill covers the downloaded share";

    EXPECT_FALSE(shown.count("selmark")) << "an unselected row shows no mark";
    video->setSelected(true);
    pf::UITestDriver::runUntilIdle();
    // The drawing before selection is the control: the mark may appear only in this second one.
    shown = rowImages(*row, "row-selected");
    ASSERT_TRUE(shown.count("selmark")) << "the selected row shows no mark";
    EXPECT_GE(shown["selmark"].matched, 0.9);
}

}  // namespace
