/*
 * Builds device answers as dictionaries and opens the moments screens on what the cache makes of
 * them. The builders nest, item into day and day into summary, and a test stores the summary under
 * key() before it shows a screen. The recording neighbours work in both directions: a test sets
 * their fields to decide what the screens are told, and reads their lists and counters to see what
 * was asked. Timed work waits until the test moves the driver's clock. The fixture holds the
 * navigation controller and the timeline, and releases them in TearDown before the neighbours are
 * replaced.
 */
#pragma once

// The moments screens' test ground: a recording stand-in for the pieces the
// screens reach that have not landed (action bar, faux popover, panels,
// players, casting facts), the cache filled from answers, and the screens
// shown in a window on the kit's manual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MomentsTestSupport.h"
#include "app/actionbar/VLMenuOverlay.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/http/IMXImageCache.h"
#include "app/http/IMXWebImageManager.h"
#include "app/moments/VLMomentDetailsController.h"
#include "app/moments/VLMomentSlideshowController.h"
#include "app/moments/VLMomentsNeighbours.h"
#include "app/moments/VLMomentsViewController.h"
#include "platform/ui/Device.h"
#include "platform/ui/UITestDriver.h"

namespace momentstest {

// Many calls are kept as text in one list, which preserves their order across methods. Where an
// argument matters it follows the name after a space, as in "displayMetadataFilters 2". Popovers,
// videos, cast photos and now-playing controllers have records of their own and do not appear in
// that list.
class RecordingMomentsNeighbours : public VLMomentsAppNeighbours {
public:
    bool streamingButtonShown = true;
    bool connected = false;
    bool playingMedia = false;
    long serviceOKValue = 1;
    bool scanning = false;
    bool metadataFiltering = true;
    bool hasBrowseMenu = true;
    // Handed out as it stands at each query, so changing it between two clock steps makes a
    // download progress or end.
    std::vector<VLMomentsDownload> downloads;
    std::vector<std::string> calls;
    /// The UIDs of the photos cast, in order.
    std::vector<std::string> cast;
    std::vector<pf::Dictionary> videos;
    int fauxPopoverShown = 0;
    std::shared_ptr<pf::View> moreMenuAnchor;
    int nowPlayingMade = 0;

    void refreshActionItems(const std::shared_ptr<VLActionBarProxy>&) override {
        calls.push_back("refreshActionItems");
    }
    void displayMoreMenu(const std::shared_ptr<VLActionBarProxy>&, const std::shared_ptr<pf::View>& anchor) override {
        calls.push_back("displayMoreMenu");
        moreMenuAnchor = anchor;
    }
    void hideActionBarMenuAndHintBar(const std::shared_ptr<VLActionBarProxy>&) override {
        calls.push_back("hideActionBarMenuAndHintBar");
    }
    void showFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>& overlay, pf::Point) override {
        ++fauxPopoverShown;
        // The size is read at the moment of showing; a later change of the overlay's menu does not
        // alter the record.
        lastPopoverSize = overlay->menuSize();
    }
    void removeFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>&) override {
        calls.push_back("removeFauxPopover");
    }
    void markNotificationAsCompleteForIdentifier(long id) override {
        calls.push_back("markNotificationAsComplete " + std::to_string(id));
    }
    void saveAndUpdateNotifications() override { calls.push_back("saveAndUpdate"); }
    void rateApp() override { calls.push_back("rateApp"); }
    void significantEventWithoutPrompt() override { calls.push_back("significantEvent"); }
    void presentVideoItem(const pf::Dictionary& item, const std::shared_ptr<pf::ViewController>&) override {
        videos.push_back(item);
    }
    std::shared_ptr<pf::ViewController> makeNowPlayingController() override {
        ++nowPlayingMade;
        return std::make_shared<pf::ViewController>();
    }
    bool shoudDisplayStreamingButton() const override { return streamingButtonShown; }
    bool isConnected() const override { return connected; }
    bool isPlayingMedia() const override { return playingMedia; }
    void streamMomentsPhoto(const std::shared_ptr<VLMomentsDateItem>& photo) override {
        // The entry is made even without a usable UID: "?" for a photo lacking one, "none" for a
        // null photo. The list's length is thus the number of cast calls.
        cast.push_back(photo ? photo->uidString().value_or("?") : "none");
    }
    void showStreamingDeviceList(const std::shared_ptr<pf::ViewController>&, bool canShow) override {
        calls.push_back(std::string("showStreamingDeviceList ") + (canShow ? "YES" : "NO"));
    }
    long serviceOK() const override { return serviceOKValue; }
    bool isScanning() const override { return scanning; }
    bool isMetadataFilteringSupported() const override { return metadataFiltering; }
    void incViewCountOfItem(const pf::Value&) override { calls.push_back("incViewCount"); }
    void displaySettings(const std::shared_ptr<pf::ViewController>&, const pf::ObjectPtr&) override {
        calls.push_back("displaySettings");
    }
    void displayEcoModeStatus(const std::shared_ptr<pf::ViewController>&, const pf::ObjectPtr&) override {
        calls.push_back("displayEcoModeStatus");
    }
    void displayMetadataFilters(const std::shared_ptr<pf::ViewController>&, long type,
                                const std::shared_ptr<VLFiltersProxy>&) override {
        calls.push_back("displayMetadataFilters " + std::to_string(type));
    }
    void presentAdvancedSearch(const std::shared_ptr<pf::ViewController>&) override {
        calls.push_back("presentAdvancedSearch");
    }
    bool showBrowseMenu(const std::shared_ptr<pf::View>&) override {
        calls.push_back("showBrowseMenu");
        // The call is recorded whatever the answer, so a test can tell a menu that was refused
        // from one never asked for.
        return hasBrowseMenu;
    }
    void setSearchContentType(long type) override { calls.push_back("setSearchContentType " + std::to_string(type)); }
    void sendAnalyticsEvent(const std::string&, const std::string& action, const std::string&) override {
        calls.push_back("analytics " + action);
    }
    std::vector<VLMomentsDownload> runningDownloads() const override { return downloads; }

    // Matches whole entries, so a call recorded with an argument is found only with that argument:
    // "showStreamingDeviceList YES" counts, the bare name does not.
    long count(const std::string& call) const {
        long n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
    pf::Size lastPopoverSize;
};

// The name decides the addresses: "G0.png" gives the url "/static/Data/photos/G0.png" and the same
// with "?thumb=1" for the thumbnail. The type decides typeId, 1 for a video and 3 for anything
// else.
inline pf::Dictionary screensItem(const std::string& uid, const std::string& date, const std::string& name,
                                  const std::string& type = "PHOTO") {
    const std::string url = "/static/Data/photos/" + name;
    pf::Dictionary d{{"UID", uid},
                     {"date", date},
                     {"name", name},
                     {"title", name},
                     {"url", url},
                     {"thumbUrl", url + "?thumb=1"},
                     {"type", type},
                     {"typeId", type == "VIDEO" ? 1 : 3},
                     {"orientation", "landscape"}};
    // Only videos carry a duration; for a photo the key is absent, not zero.
    if (type == "VIDEO") d.set("duration", 65);
    return d;
}

/// A day of `count` items of which the first `held` come with the summary.
inline pf::Dictionary screensDay(const std::string& date, long count, long held, const std::string& prefix,
                                 long videos = 0) {
    pf::Array items;
    // Only the held items are built. A held below count makes a day that announces more items than
    // it brings, for example 10 announced and 3 present.
    for (long i = 0; i < held; ++i) {
        char time[32];
        // Times run backwards from the end of the day, one minute per item, so index order is
        // newest first: item 0 is at 23:59, item 1 at 23:58, item 60 at 22:59. After 1440 items
        // the times start again at 23:59.
        std::snprintf(time, sizeof time, "%s %02ld:%02ld:00", date.c_str(), 23 - (i / 60) % 24, 59 - i % 60);
        // The videos take the lowest indexes and are therefore the newest items of the day.
        const bool video = i < videos;
        items.push_back(screensItem(prefix + std::to_string(i), time,
                                    prefix + std::to_string(i) + (video ? ".mp4" : ".png"), video ? "VIDEO" : "PHOTO"));
    }
    // The details check value is the same for each day built here, while the top-items value
    // differs by date.
    pf::Dictionary d{{"date", date},
                     {"itemsCount", count},
                     {"momentDetailsCheckValue", 7},
                     {"momentsTopItemsCheckValue", "top-" + date}};
    // With nothing held the key is left out altogether, so the day arrives without a list instead
    // of with an empty one.
    if (!items.empty()) d.set("momentItems", items);
    return d;
}

inline pf::Dictionary screensSummary(pf::Array days) {
    // The count is taken before the array is moved into the dictionary, since the moved-from array
    // can no longer be relied on for its size.
    const long count = static_cast<long>(days.size());
    return pf::Dictionary{{"dateSummary", std::move(days)},
                          {"dateCount", count},
                          {"momentsDatesCheckValue", 100},
                          {"momentsAllCheckValue", "all-100"}};
}

/// The device, the store, a recording neighbourhood and the screens.
class MomentsScreensTest : public MomentsDeviceTest {
protected:
    void SetUp() override {
        MomentsDeviceTest::SetUp();
        neighbours = std::make_shared<RecordingMomentsNeighbours>();
        // The recorder has to be installed before a screen is built, so that the screen's first
        // calls already reach it. The fixture keeps its own pointer for the test to set and read.
        VLMomentsSetNeighbours(neighbours);
        // Memory and disk are both cleared, so an image left by an earlier test cannot stand in
        // for a load.
        IMXImageCache::sharedImageCache()->clearMemory();
        IMXImageCache::sharedImageCache()->clearDisk();
    }
    void TearDown() override {
        // Transitions still running hold their controllers: let them end.
        pf::UITestDriver::advance(1);
        // The fixture's references go before the driver is reset, and the work still queued is
        // then run while the recorder is installed.
        nav.reset();
        timeline.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        // A plain instance of the base class takes the recorder's place, so later code does not
        // write into the finished test's records.
        VLMomentsSetNeighbours(std::make_shared<VLMomentsAppNeighbours>());
        IMXImageCache::sharedImageCache()->clearMemory();
        // The image manager is shared by the whole process, as is the current device below; a
        // delegate or idiom set by one test would otherwise carry over into the next.
        IMXWebImageManager::sharedManager()->setDelegate(std::weak_ptr<IMXWebImageManagerDelegate>());
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
        // The base goes last, after everything that was built on top of it is gone.
        MomentsDeviceTest::TearDown();
    }

    // Answers are stored and looked up under this one key; a different one would make the cache
    // look empty.
    std::string key() const { return proxy->currentUniqueDeviceID(); }

    // Returns null both when the device has no days and when the date is not among them, so tests
    // also use it to ask whether a day still exists.
    VLMomentsDateSummaryPtr day(const std::string& date) {
        if (auto days = VLMomentsPersistencer::sortedDatesForDevice(key()))
            for (const auto& d : *days)
                if (d->dateString() == date) return d;
        return nullptr;
    }

    /// The timeline in the moments navigation controller, shown, its first
    /// content update run to its end against the device.
    std::shared_ptr<VLMomentsViewController> showTimeline() {
        timeline = std::make_shared<VLMomentsViewController>();
        // The proxy must be set before the controller is shown, because the first content update
        // starts from there.
        timeline->momentsProxy = proxy;
        nav = std::make_shared<VLMomentsNavigationController>(timeline);
        pf::UITestDriver::showRoot(nav);
        pf::UITestDriver::runUntilIdle();
        settleTimeline();
        return timeline;
    }
    void settleTimeline() {
        // Both conditions are needed: the loader must be done and the activity indicator stopped.
        // A wait that runs out is recorded as a failure but does not end the test.
        EXPECT_TRUE(waitOnMain([&] { return !timeline->loader->busy && !timeline->activityIndicator->isAnimating(); }));
        pf::UITestDriver::runUntilIdle();
        // Forces the layout, so that cells for the new content can be asked for right away.
        timeline->collectionView->layoutIfNeeded();
    }
    /// The day grid for a day, pushed over a plain root.
    std::shared_ptr<VLMomentDetailsController> showGrid(const VLMomentsDateSummaryPtr& d) {
        auto grid = std::make_shared<VLMomentDetailsController>();
        grid->momentsProxy = proxy;
        // The day is given before the grid is shown; its items are read from the cache for this
        // day.
        grid->dateSummary = d;
        // The grid is the controller's root, and the fixture keeps it alive through nav. A second
        // call replaces nav, so a test showing several grids should release the earlier one first.
        nav = std::make_shared<VLMomentsNavigationController>(grid);
        pf::UITestDriver::showRoot(nav);
        pf::UITestDriver::runUntilIdle();
        grid->collectionView->layoutIfNeeded();
        return grid;
    }

    std::shared_ptr<RecordingMomentsNeighbours> neighbours;
    std::shared_ptr<VLMomentsViewController> timeline;
    std::shared_ptr<VLMomentsNavigationController> nav;
};

}  // namespace momentstest
