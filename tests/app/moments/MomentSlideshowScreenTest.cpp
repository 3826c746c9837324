// The moments slideshow: its settings, the slideshow's run with loop and
// shuffle, the title and the missing items of a long day, zoom, videos,
// casting the photo on screen, full images that fail or come big from the
// simulated device, and replies that are no images at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MomentsScreensSupport.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/phone/VLItemMusicBaseViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/ImageFixtures.h"

namespace {

using momentstest::screensDay;
using momentstest::screensSummary;
using momentstest::waitOnMain;

// Runs the slideshow controller over items held in the moments cache and a simulated device, under
// a kit clock that the tests move by hand. A test stores a day and presents through
// presentSelection, which fills the slideshow field that scrollToPage, page and TearDown work on.
// Timers and animations go on with UITestDriver::advance, while answers of the device arrive in
// real time and are awaited with waitOnMain, so a test that needs both has to alternate the two,
// as pumpUntil does.
class MomentSlideshowScreenTest : public momentstest::MomentsScreensTest {
protected:
    void SetUp() override {
        MomentsScreensTest::SetUp();
        auto defaults = pf::UserDefaults::standardUserDefaults();
        // These settings live in the standard defaults and outlast a test, so they are cleared
        // before and after. A loop or shuffle state left behind would change the page order or
        // keep a run from ending.
        for (const char* k : {kVLDurtionMultiplierKey, kVLShuffleStateKey, kVLLoopStateKey})
            defaults->removeObjectForKey(k);
        root = std::make_shared<pf::ViewController>();
        pf::UITestDriver::showRoot(root);
    }
    void TearDown() override {
        // Dismissal comes first and gets a second of kit time to finish while both controllers are
        // still alive. A test whose slideshow is already gone, like the last row of the music
        // button test, skips the call.
        if (slideshow && root->presentedViewController()) root->dismissViewControllerAnimated(false);
        pf::UITestDriver::advance(1);
        slideshow.reset();
        root.reset();
        auto defaults = pf::UserDefaults::standardUserDefaults();
        for (const char* k : {kVLDurtionMultiplierKey, kVLShuffleStateKey, kVLLoopStateKey})
            defaults->removeObjectForKey(k);
        MomentsScreensTest::TearDown();
    }

    /// A day of `count` items held in the cache, newest first.
    std::vector<VLMomentsDateItemPtr> heldItems(long count, long videos = 0, const std::string& date = "2030-01-05") {
        storeAnswer(screensSummary({screensDay(date, count, count, "S", videos)}), key());
        auto items = VLMomentsPersistencer::sortedDateItemsForDate(date, key());
        // ASSERT_TRUE cannot be used in a function that returns a value, so a missing day is
        // reported here and the caller goes on with an empty list. presentSelection calls front()
        // on that list and needs at least one item.
        EXPECT_TRUE(items);
        return items.value_or(std::vector<VLMomentsDateItemPtr>{});
    }
    /// Puts the item's full image in the memory cache, as a finished download does.
    void fullImageInMemory(const VLMomentsDateItemPtr& item) {
        // The cache key is the absolute address, made by resolving the item's own url against the
        // device's base URL. The relative url alone would be another key, and the image would not
        // be found.
        auto url = pf::URL::URLWithString(*item->url(), pf::URL::URLWithString(proxy->zrvDeviceBaseURL));
        IMXImageCache::sharedImageCache()->storeImage(pf::Image::create({64, 48}), url->absoluteString(), false);
    }
    /// The slideshow over a selection, presented from the plain root.
    std::shared_ptr<VLMomentSlideshowController> presentSelection(const std::vector<VLMomentsDateItemPtr>& items,
                                                                  bool slideshowOn) {
        // The inputs are set before the presentation, because the opening already works from them:
        // it picks the page, the title and whether the run starts. A second call in the same test
        // replaces the field, so the earlier slideshow has to be dismissed first.
        slideshow = std::make_shared<VLMomentSlideshowController>();
        slideshow->momentsProxy = proxy;
        slideshow->managedObjectItems = items;
        slideshow->tappedItem = items.front();
        slideshow->slideshowAvailable = slideshowOn;
        slideshow->slideshowEnabled = slideshowOn;
        root->presentViewController(slideshow, false);
        // A tenth of a second lets the presentation settle and stays far below the shortest
        // interval of 5 s, so a running slideshow is still on its first page when this returns.
        pf::UITestDriver::advance(0.1);
        return slideshow;
    }
    void scrollToPage(long index) {
        // Page n begins at n page widths: with a width of 320, page 3 lies at 960. The offset is
        // set without a swipe, so the end of deceleration is reported by hand to make the
        // slideshow take over the new page.
        slideshow->collectionView->setContentOffset(
            {static_cast<double>(index) * slideshow->collectionView->bounds().size.width, 0}, false);
        slideshow->scrollViewDidEndDecelerating(slideshow->collectionView);
        pf::UITestDriver::advance(0.1);
    }
    long page() const { return slideshow->currentIndexPath.item(); }
    /// Moves the kit's clock on in small steps, letting real answers in between, until `done`.
    static bool pumpUntil(const std::function<bool()>& done, int steps = 300) {
        // Each step moves the kit 0.1 s and then waits up to 0.05 s of real time, so 300 steps
        // cover 30 s of kit time and about 15 s of waiting. The condition is tested after both
        // halves, since either clock can fulfil it. With a condition that stays false this is a
        // fixed pause: 10 steps give one second of kit time.
        for (int i = 0; i < steps; ++i) {
            pf::UITestDriver::advance(0.1);
            if (done()) return true;
            if (waitOnMain(done, 0.05)) return true;
        }
        return false;
    }
    std::string photosFolder() { return device.library()["folder"].stringValue() + "/Data/Photos"; }

    std::shared_ptr<pf::ViewController> root;
    std::shared_ptr<VLMomentSlideshowController> slideshow;
};

// The interval is the stored multiplier times five seconds: 1 gives 5 s, 6 gives 30 s, and a press
// at 6 goes back to 1. The stored value is checked beside the one in memory, because the next
// opening starts from it.
TEST_F(MomentSlideshowScreenTest, TheIntervalCyclesFromFiveToThirtySecondsAndBack) {
    auto items = heldItems(3);
    presentSelection(items, false);
    auto defaults = pf::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->integerForKey(kVLDurtionMultiplierKey), 1) << "a missing multiplier is written as 1";
    // hasValue tells a stored false from an absent key, which boolForKey would report alike.
    EXPECT_TRUE(defaults->objectForKey(kVLLoopStateKey).hasValue());
    EXPECT_TRUE(defaults->objectForKey(kVLShuffleStateKey).hasValue());
    EXPECT_EQ(slideshow->slideshowTimer, 5u);
    EXPECT_EQ(slideshow->durationButton->titleForState(pf::kControlStateNormal), "5 s");
    std::vector<unsigned long> seen;
    // Six presses run through the whole cycle and end on 5 s again, which is why the stored
    // multiplier is 1 afterwards.
    for (int i = 0; i < 6; ++i) {
        slideshow->durationButtonAction(nullptr);
        seen.push_back(slideshow->slideshowTimer);
    }
    EXPECT_EQ(seen, (std::vector<unsigned long>{10, 15, 20, 25, 30, 5}));
    EXPECT_EQ(defaults->integerForKey(kVLDurtionMultiplierKey), 1);

    // A stored multiplier of 6 opens at 30 s; the next press gives 5 s.
    defaults->setInteger(6, kVLDurtionMultiplierKey);
    // The first slideshow must be gone before the same root can present another. A fresh
    // controller is needed, since the changed multiplier is to be picked up on opening.
    root->dismissViewControllerAnimated(false);
    pf::UITestDriver::advance(1);
    presentSelection(items, false);
    EXPECT_EQ(slideshow->slideshowTimer, 30u);
    EXPECT_EQ(slideshow->durationButton->titleForState(pf::kControlStateNormal), "30 s");
    slideshow->durationButtonAction(nullptr);
    EXPECT_EQ(slideshow->slideshowTimer, 5u);
}

TEST_F(MomentSlideshowScreenTest, TheMusicButtonOpensTheMusicListAsPickerOnlyWithTheServiceAndNoCastMedia) {
    // The picker is the application's own music list.
    auto items = heldItems(3);
    // The third and fourth rows each break a single condition, the service or the cast media, so a
    // failure points at the one that was ignored. The environment tells the idioms apart, 0 on the
    // phone and 2 on the pad, and is not compared in rows where nothing opens.
    struct Case {
        long serviceOK;
        bool castMedia;
        pf::UserInterfaceIdiom idiom;
        bool opens;
        long long environment;
    } cases[] = {{1, false, pf::UserInterfaceIdiom::Phone, true, 0},
                 {1, false, pf::UserInterfaceIdiom::Pad, true, 2},
                 {0, false, pf::UserInterfaceIdiom::Phone, false, 0},
                 {1, true, pf::UserInterfaceIdiom::Phone, false, 0}};
    for (const Case& c : cases) {
        // The device object is shared beyond this test. The rows end on Phone, so that is the
        // idiom left behind after the loop.
        pf::Device::currentDevice()->setUserInterfaceIdiom(c.idiom);
        neighbours->serviceOKValue = c.serviceOK;
        neighbours->playingMedia = c.castMedia;
        presentSelection(items, false);
        slideshow->musicAction(nullptr);
        pf::UITestDriver::advance(1);
        // The cast gives null when nothing is presented as well as when something else is, so one
        // comparison with opens covers both outcomes.
        auto picker = std::dynamic_pointer_cast<VLNavigationViewControlleriPhone>(slideshow->presentedViewController());
        EXPECT_EQ(picker != nullptr, c.opens) << c.serviceOK << c.castMedia;
        if (picker) {
            auto songs = std::dynamic_pointer_cast<VLItemMusicBaseViewControlleriPhone>(picker->topViewController());
            ASSERT_TRUE(songs);
            EXPECT_TRUE(songs->inSlideshowMusicSelection());
            EXPECT_TRUE(songs->disableSearch);
            EXPECT_TRUE(songs->disableFileActions);
            EXPECT_EQ(songs->displayEnvironment(), c.environment);
            EXPECT_EQ(picker->modalPresentationStyle(), pf::ModalPresentationStyle::CurrentContext);
            // The picker sits on top of the slideshow and goes first; then the root lets go of the
            // slideshow, and the next row starts from a bare root.
            slideshow->dismissViewControllerAnimated(false);
        }
        root->dismissViewControllerAnimated(false);
        pf::UITestDriver::advance(1);
    }
    neighbours->playingMedia = false;
    neighbours->serviceOKValue = 1;
}

TEST_F(MomentSlideshowScreenTest, WithoutLoopTheSlideshowStopsOnTheLastItemWithLoopItWraps) {
    auto items = heldItems(3);
    // With the full images already in memory no page has to wait for the device, so the kit's
    // clock alone decides when the pages turn.
    for (const auto& i : items) fullImageInMemory(i);
    presentSelection(items, true);
    ASSERT_TRUE(slideshow->slideshowRunning) << "a selection of photos starts at once";
    EXPECT_EQ(page(), 0);
    // Each call spans one 5 s interval and half a second more. With turns due at 5, 10 and 15 s
    // the three calls end at 5.5, 11 and 16.5 s, each past exactly one further turn.
    pf::UITestDriver::advance(5.5);
    EXPECT_EQ(page(), 1);
    pf::UITestDriver::advance(5.5);
    EXPECT_EQ(page(), 2);
    pf::UITestDriver::advance(5.5);
    EXPECT_EQ(page(), 2);
    EXPECT_FALSE(slideshow->slideshowRunning) << "the end of the list without loop";

    slideshow->loopButtonAction(nullptr);
    EXPECT_TRUE(pf::UserDefaults::standardUserDefaults()->boolForKey(kVLLoopStateKey));
    // This action toggles: the run has just ended on the last page, so here it starts again, while
    // on a running slideshow it stops it, as the shuffle test uses it.
    slideshow->startSlideshowAction(slideshow->playButton);
    pf::UITestDriver::advance(5.5);
    EXPECT_EQ(page(), 0) << "loop wraps to the first";
    EXPECT_TRUE(slideshow->slideshowRunning);
}

TEST_F(MomentSlideshowScreenTest, ShuffleShowsTheCurrentItemFirstAndOffRestoresTheOrder) {
    auto items = heldItems(6);
    presentSelection(items, true);
    slideshow->startSlideshowAction(slideshow->playButton);  // stop
    // A page other than the first is needed here, since on page 0 the current item would be at the
    // front already and its move could not be seen.
    scrollToPage(3);
    ASSERT_EQ(page(), 3);
    slideshow->shuffleButtonAction(nullptr);
    ASSERT_EQ(slideshow->slideshowItemsDataSource.size(), 6u);
    EXPECT_EQ(slideshow->slideshowItemsDataSource.front(), items[3]) << "the current item moves to the front";
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(slideshow->titleLabel->text(), "1 - 6");
    EXPECT_TRUE(pf::UserDefaults::standardUserDefaults()->boolForKey(kVLShuffleStateKey));
    auto sorted = slideshow->slideshowItemsDataSource;
    // The elements are shared pointers, so this orders them by address, which has no meaning for
    // the pages. Two equal sorted lists still prove that the shuffle kept the same six objects,
    // with none lost or doubled.
    std::sort(sorted.begin(), sorted.end());
    auto expected = items;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected) << "every item once";

    slideshow->shuffleButtonAction(nullptr);
    EXPECT_EQ(slideshow->slideshowItemsDataSource, items) << "the order of the list";
    // Switching shuffle off returns to the first page of the restored list, not to the place of
    // items[3], which was on screen until now.
    EXPECT_EQ(page(), 0);
}

TEST_F(MomentSlideshowScreenTest, ADayOfThreeHundredWithOneHundredTwentyHeldFetchesFrom119) {
    // The device holds 300 photos of the day but puts 120 into its summary, so the day is known
    // with its full count while 180 items are still missing from the cache.
    pf::Array add;
    for (long i = 0; i < 300; ++i)
        add.push_back(pf::Dictionary{{"kind", "photos"}, {"title", "T" + std::to_string(i)}, {"date", "2030-01-06"}});
    momentsControl({{"add", add}, {"summaryItems", 120}});
    std::optional<VLMomentsSummaryAnswer> answer;
    proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) { answer = a; });
    ASSERT_TRUE(waitOnMain([&] { return answer.has_value(); }));
    storeAnswer(answer->data, key());
    auto d = day("2030-01-06");
    ASSERT_TRUE(d);
    ASSERT_EQ(d->dateItems().size(), 120u);
    // Earlier requests are dropped from the log, so the details request examined below is one the
    // slideshow made.
    device.clearRequests();

    // presentSelection is not used here because it hands over a finished list. This slideshow gets
    // a day instead and has to gather the items itself, including the missing ones.
    slideshow = std::make_shared<VLMomentSlideshowController>();
    slideshow->momentsProxy = proxy;
    slideshow->currentDate = d;
    auto sorted = d->dateItems();
    // Sorting with the controller's own rule makes the tapped item the first page, which the
    // title's leading 1 depends on.
    VLMomentSlideshowController::sortItems(sorted);
    slideshow->tappedItem = sorted.front();
    root->presentViewController(slideshow, false);
    pf::UITestDriver::runUntilIdle();
    // The title gives the position and the number held; the day's full count stands in brackets
    // while items are missing and goes once all 300 are there.
    EXPECT_EQ(slideshow->titleLabel->text(), "1 - 120 (300)");
    EXPECT_FALSE(slideshow->slideshowRunning) << "an opening on a tapped item";
    ASSERT_TRUE(waitOnMain([&] { return !requestsTo("getMomentDetails.psp").empty(); }));
    auto first = requestsTo("getMomentDetails.psp").front();
    // The offset is one less than the 120 items held, and the count is 300 - 120 = 180. The list
    // must then grow to 300 entries.
    EXPECT_EQ(first.param("offset")->value, "119");
    EXPECT_EQ(first.param("count")->value, "180");
    ASSERT_TRUE(waitOnMain([&] { return slideshow->managedObjectItems->size() == 300u; }));
    EXPECT_EQ(slideshow->titleLabel->text(), "1 - 300");
}

TEST_F(MomentSlideshowScreenTest, ADoubleTapZoomsAndStopsTheSlideshow) {
    auto items = heldItems(3);
    for (const auto& i : items) fullImageInMemory(i);
    presentSelection(items, true);
    ASSERT_TRUE(slideshow->slideshowRunning);
    auto cell = std::dynamic_pointer_cast<VLMomentSlideCell>(
        slideshow->collectionView->cellForItemAtIndexPath(pf::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(pf::UITestDriver::doubleTap(cell->scrollView));
    // The zoom is animated, so its end value is read after a second of kit time.
    pf::UITestDriver::advance(1);
    EXPECT_EQ(cell->scrollView->zoomScale(), 2);
    EXPECT_FALSE(slideshow->slideshowRunning);
    // Six seconds is more than one 5 s interval, so a timer that was still running would have
    // turned the page by now.
    pf::UITestDriver::advance(6);
    EXPECT_EQ(page(), 0) << "stopped: no advance";
    ASSERT_TRUE(pf::UITestDriver::doubleTap(cell->scrollView));
    pf::UITestDriver::advance(1);
    EXPECT_EQ(cell->scrollView->zoomScale(), 1);
}

TEST_F(MomentSlideshowScreenTest, BackFromAVideoKeepsThePageAndTheSlideshowOff) {
    auto items = heldItems(3, 1);  // the newest is the video
    auto video = std::find_if(items.begin(), items.end(), [](const auto& i) { return i->type() == "VIDEO"; });
    ASSERT_NE(video, items.end());
    presentSelection(items, false);
    EXPECT_FLOAT_EQ(slideshow->slideshowSettingsView->alpha(), 0) << "no slideshow bar with a video";
    // The video's place is looked up, not assumed, and the same index is compared after the return
    // from the player.
    const long at = video - items.begin();
    scrollToPage(at);
    slideshow->didTapPlayVideo();
    ASSERT_EQ(neighbours->videos.size(), 1u);
    EXPECT_EQ(neighbours->videos[0]["url"].stringValue(), *(*video)->url());
    EXPECT_TRUE(slideshow->backFromVideo);
    // The player comes and goes.
    auto player = std::make_shared<pf::ViewController>();
    // The recording neighbours note the video without showing a player, so a plain controller is
    // presented and dismissed to make the slideshow disappear and appear again. backFromVideo, set
    // by the tap, is used up on that return, and the page and the stopped state must survive it.
    slideshow->presentViewController(player, false);
    pf::UITestDriver::advance(0.5);
    slideshow->dismissViewControllerAnimated(false);
    pf::UITestDriver::advance(0.5);
    EXPECT_EQ(page(), at);
    EXPECT_FALSE(slideshow->backFromVideo);
    EXPECT_FALSE(slideshow->slideshowRunning);
}

/// The recording neighbours with the real video play handler behind them.
class PlayingMomentsNeighbours : public momentstest::RecordingMomentsNeighbours {
public:
    void presentVideoItem(const pf::Dictionary& item, const std::shared_ptr<pf::ViewController>& presenter) override {
        // The qualified call passes over RecordingMomentsNeighbours and runs the application's own
        // presentVideoItem, which hands the item to the real handler kept in videoHandler_.
        VLMomentsAppNeighbours::presentVideoItem(item, presenter);
    }
    const std::shared_ptr<VLVideoPlayHandler>& handler() const { return videoHandler_; }
};

TEST_F(MomentSlideshowScreenTest, AVideoTapReachesTheVideoHandlerWithTheSlideshowAsItsScreen) {
    auto playing = std::make_shared<PlayingMomentsNeighbours>();
    // The new neighbours replace both the fixture's pointer and those the application code uses,
    // and do so before anything is presented, so the tap and the checks below meet the same
    // object.
    neighbours = playing;
    VLMomentsSetNeighbours(playing);
    auto items = heldItems(3, 1);
    auto video = std::find_if(items.begin(), items.end(), [](const auto& i) { return i->type() == "VIDEO"; });
    ASSERT_NE(video, items.end());
    presentSelection(items, false);
    scrollToPage(video - items.begin());
    slideshow->didTapPlayVideo();
    const auto& handler = playing->handler();
    ASSERT_TRUE(handler) << "a video tap plays nothing";
    ASSERT_TRUE(handler->currentVideoItem);
    EXPECT_EQ(handler->currentVideoItem->url(), (*video)->url());
    // A tapped video is a selection of one and not a playlist; playing on into the other items of
    // the day would show up in these two checks.
    EXPECT_FALSE(handler->playlistPlay);
    ASSERT_EQ(handler->selectedPlaylistItems.size(), 1u);
    auto answers = handler->videoPlayHandlerDelegate();
    ASSERT_TRUE(answers);
    EXPECT_EQ(answers->defaultPresentationController(), slideshow) << "the player shows over the slideshow";
    EXPECT_FALSE(answers->isLocalContent());
    EXPECT_TRUE(slideshow->backFromVideo);
    // The handler is reset here, while the slideshow it presents over still exists; TearDown
    // dismisses and releases that controller next.
    handler->returnToDefault();
}

TEST_F(MomentSlideshowScreenTest, APhotoIsCastOnceAndAgainOnlyWhenThePageChanges) {
    // The connection has to stand before the slideshow opens, because the first photo is cast by
    // the opening itself.
    neighbours->connected = true;
    auto items = heldItems(3);
    presentSelection(items, false);
    ASSERT_EQ(neighbours->cast, (std::vector<std::string>{*items[0]->uidString()}));
    // updateTitle runs again and again for an unchanged page, so it must not lead to a second
    // cast. The same holds for a connection notice that brings no change.
    slideshow->updateTitle();
    slideshow->updateTitle();
    EXPECT_EQ(neighbours->cast.size(), 1u) << "the same photo is not cast again";
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDeviceConnectionChangedNotification);
    EXPECT_EQ(neighbours->cast.size(), 1u);
    scrollToPage(1);
    EXPECT_EQ(neighbours->cast, (std::vector<std::string>{*items[0]->uidString(), *items[1]->uidString()}));

    // A new connection casts the photo on screen again.
    neighbours->connected = false;
    // Both notices are needed: the loss of the connection makes the slideshow forget what it cast
    // last, and the next one casts the page on screen. The list grows from two entries to three,
    // with the second photo in it twice.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDeviceConnectionChangedNotification);
    neighbours->connected = true;
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDeviceConnectionChangedNotification);
    EXPECT_EQ(neighbours->cast.size(), 3u);
    EXPECT_EQ(neighbours->cast.back(), *items[1]->uidString());
}

TEST_F(MomentSlideshowScreenTest, ImagesAboveTheCapAreScaledIntoIt) {
    auto items = heldItems(1);
    presentSelection(items, false);
    auto manager = IMXWebImageManager::sharedManager();
    struct Case {
        pf::Size in, out;
    };
    // The longer side is brought down to 1024 and the other by the same factor: 1024 / 4000 is
    // 0.256, and 3000 times 0.256 is 768. A width of exactly 1024 stays as it is, and a smaller
    // image is not enlarged.
    for (const Case& c : {Case{{4000, 3000}, {1024, 768}}, Case{{3000, 4000}, {768, 1024}},
                          Case{{1024, 600}, {1024, 600}}, Case{{800, 600}, {800, 600}}}) {
        auto image = pf::Image::imageWithBitmap(
            pf::Bitmap::create(static_cast<long>(c.in.width), static_cast<long>(c.in.height)));
        auto out = slideshow->transformDownloadedImage(manager, image, nullptr);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), c.out) << c.in.width << "x" << c.in.height;
    }
    // The cast turns the controller into its delegate base, which may lie at another address
    // inside the object, so that two pointers of the same type are compared.
    EXPECT_EQ(manager->delegate().get(), static_cast<IMXWebImageManagerDelegate*>(slideshow.get()))
        << "the slideshow scales what the image manager downloads while it is open";
}

TEST_F(MomentSlideshowScreenTest, ABigPhotoOfTheDeviceIsShownCapped) {
    const std::string folder = photosFolder();
    std::filesystem::create_directories(folder);
    pftest::makePatternJPEG(folder + "/big.jpg", 4000, 3000, 85);
    pf::Array add{pf::Dictionary{{"kind", "photos"}, {"title", "big"}, {"file", "big.jpg"}, {"date", "2030-01-06"}}};
    momentsControl({{"add", add}, {"summaryItems", 5}});
    std::optional<VLMomentsSummaryAnswer> answer;
    proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) { answer = a; });
    ASSERT_TRUE(waitOnMain([&] { return answer.has_value(); }));
    storeAnswer(answer->data, key());
    auto items = VLMomentsPersistencer::sortedDateItemsForDate("2030-01-06", key());
    ASSERT_TRUE(items && items->size() == 1u);
    presentSelection(*items, false);
    auto url = slideshow->fullImageURL(items->front());
    ASSERT_TRUE(waitOnMain(
        [&] {
            // Pending kit work is run from inside the condition, so the load moves on while the
            // wait counts real time. The limit of 60 s leaves room for sending and decoding a 4000
            // by 3000 file.
            pf::UITestDriver::runUntilIdle();
            return IMXImageCache::sharedImageCache()->imageFromMemoryCacheForKey(url->absoluteString()) != nullptr;
        },
        60));
    auto cached = IMXImageCache::sharedImageCache()->imageFromMemoryCacheForKey(url->absoluteString());
    EXPECT_EQ(cached->size(), (pf::Size{1024, 768}));
    // An image in the cache is not yet an image on the page, so the clock is moved on until the
    // cell has it. The cell and its image can both still be null, hence the tests before the size
    // is read.
    ASSERT_TRUE(pumpUntil([&] {
        auto cell = std::dynamic_pointer_cast<VLMomentSlideCell>(
            slideshow->collectionView->cellForItemAtIndexPath(pf::IndexPath::indexPathForItem(0, 0)));
        return cell && cell->imageViewHolder->image() &&
               cell->imageViewHolder->image()->size() == (pf::Size{1024, 768});
    })) << "the page shows the capped image";
    EXPECT_GE(neighbours->count("incViewCount"), 1) << "the view is counted once the photo shows";
    // Decoded small, it is still fitted by the cap, so the disk keeps the capped image, not the device's bytes.
    auto cache = IMXImageCache::sharedImageCache();
    // Disk writes go on after the image has reached the memory cache, so the queued work is
    // finished before the disk is read.
    cache->waitForDiskWork();
    auto onDisk = cache->diskImageForKey(url->absoluteString());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->size(), (pf::Size{1024, 768}));
}

TEST_F(MomentSlideshowScreenTest, FullImagesThatFailArePassedOverNotWaitedOnForever) {
    // A file that is no image, one cut short, one the device closes on, and a missing one.
    const std::string folder = photosFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/text.jpg") << "this is not an image";
    pftest::makePatternJPEG(folder + "/whole.jpg", 400, 300, 85);
    {
        std::ifstream in(folder + "/whole.jpg", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The cut file keeps the beginning of a real JPEG, unlike text.jpg, which is none from its
        // first byte. closed.jpg is whole on disk, so its failure comes from the impairment set
        // below and not from its content.
        std::ofstream(folder + "/cut.jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
        std::ofstream(folder + "/closed.jpg", std::ios::binary) << bytes;
    }
    pftest::SimDevice::FileImpairment drop;
    drop.dropAfter = 200;
    device.impairFile("closed.jpg", drop, -1);
    pf::Array add;
    constexpr long kMorning = 1893924000;  // 2030-01-06 10:00:00 UTC
    long n = 0;
    // gone.jpg is listed but was not written to the folder. Each date is one second older than the
    // one before, from kMorning for whole.jpg to kMorning - 4 for gone.jpg, so the pages follow
    // this list and page 0 is the good one.
    for (const char* file : {"whole.jpg", "text.jpg", "cut.jpg", "closed.jpg", "gone.jpg"})
        add.push_back(pf::Dictionary{{"kind", "photos"},
                                     {"title", std::string(file)},
                                     {"file", std::string(file)},
                                     {"date", kMorning - n++}});  // newest first, in this order
    momentsControl({{"add", add}, {"summaryItems", 10}});
    std::optional<VLMomentsSummaryAnswer> answer;
    proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) { answer = a; });
    ASSERT_TRUE(waitOnMain([&] { return answer.has_value(); }));
    storeAnswer(answer->data, key());
    auto items = VLMomentsPersistencer::sortedDateItemsForDate("2030-01-06", key());
    ASSERT_TRUE(items && items->size() == 5u);
    ASSERT_EQ(items->front()->name(), "whole.jpg");

    presentSelection(*items, true);
    ASSERT_TRUE(slideshow->slideshowRunning);
    // The slideshow runs to its end within bounded time: each broken photo is asked at most twice.
    // Manual time moves on in half seconds while the device's answers come in real time.
    bool ended = false;
    // 400 half seconds are 200 s of kit time, ample for five pages of 5 s. Each step then waits
    // until no full image is in flight, at most 5 s, as the kit's clock would otherwise run far
    // ahead of the device's answers. Loop is off, so a stopped run means the end of the list.
    for (int step = 0; step < 400 && !ended; ++step) {
        pf::UITestDriver::advance(0.5);
        waitOnMain([&] { return slideshow->fullImagesInFlight.empty(); }, 5);
        ended = !slideshow->slideshowRunning;
    }
    ASSERT_TRUE(ended) << "the slideshow reached its end";
    for (const auto& [url, failures] : slideshow->failedFullImages) EXPECT_LE(failures, 2) << url;
    // Four of the five files are broken, but three entries are enough here, so one of them may go
    // without a recorded failure.
    EXPECT_GE(slideshow->failedFullImages.size(), 3u);
    // The broken pages keep their placeholder.
    for (long i = 1; i < 5; ++i) {
        // The collection view has cells just for the pages on screen, so a page is scrolled to
        // before its cell is asked for. The loop starts at 1 because page 0 holds the good photo.
        slideshow->collectionView->scrollToItemAtIndexPath(
            pf::IndexPath::indexPathForItem(i, 0), pf::kCollectionViewScrollPositionCenteredHorizontally, false);
        auto cell = std::dynamic_pointer_cast<VLMomentSlideCell>(
            slideshow->collectionView->cellForItemAtIndexPath(pf::IndexPath::indexPathForItem(i, 0)));
        ASSERT_TRUE(cell) << i;
        EXPECT_FALSE(cell->photoOverlayImage->isHidden()) << (*items)[static_cast<std::size_t>(i)]->name().value_or("");
    }
}

TEST_F(MomentSlideshowScreenTest, OnlyTheShownPageAndOneNeighbourAreLoaded) {
    const std::string folder = photosFolder();
    std::filesystem::create_directories(folder);
    pf::Array add;
    constexpr long kMorning = 1893924000;  // 2030-01-06 10:00:00 UTC
    for (long i = 0; i < 5; ++i) {
        const std::string file = "p" + std::to_string(i) + ".jpg";
        pftest::makePatternJPEG(folder + "/" + file, 1600, 1200, 80);
        // Stalled answers hold the first load open for as long as the test likes, which makes it
        // visible whether anything else is requested meanwhile.
        device.impairFile(file, pftest::SimDevice::FileImpairment::stalling(100));
        add.push_back(pf::Dictionary{{"kind", "photos"}, {"title", file}, {"file", file}, {"date", kMorning - i}});
    }
    momentsControl({{"add", add}, {"summaryItems", 10}});
    std::optional<VLMomentsSummaryAnswer> answer;
    proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) { answer = a; });
    ASSERT_TRUE(waitOnMain([&] { return answer.has_value(); }));
    storeAnswer(answer->data, key());
    auto items = VLMomentsPersistencer::sortedDateItemsForDate("2030-01-06", key());
    ASSERT_TRUE(items && items->size() == 5u);
    device.clearRequests();
    presentSelection(*items, false);
    auto fullRequests = [&] {
        long n = 0;
        // Thumbnails come from the same paths with thumb in the query and are not counted. The
        // prefix ends in p because all five file names begin with it.
        for (const auto& r : device.requests())
            if (r.path.find("/static/Data/Photos/p") == 0 && r.query.find("thumb") == std::string::npos) ++n;
        return n;
    };
    ASSERT_EQ(device.waitStalled(1), 1);
    // The condition is never true, so this is a plain pause of ten steps, one second of kit time,
    // in which an early second request would show up.
    pumpUntil([] { return false; }, 10);
    EXPECT_EQ(fullRequests(), 1) << "the shown page first, alone";
    // Once the shown page's image can finish, the neighbour's turn comes. The two further seconds
    // below give a third request time to appear.
    device.releaseStalled();
    ASSERT_TRUE(pumpUntil([&] { return fullRequests() == 2; }));
    pumpUntil([] { return false; }, 20);
    EXPECT_EQ(fullRequests(), 2) << "then its neighbour, and no further";
}

}  // namespace
