// The phone's item list and the network manager's running downloads: a page
// that lists a video being downloaded makes the listed item the download's
// progress receiver and marks it downloading; the other items stay as they are.

#include "app/transfers/TransfersTestSupport.h"

#include "app/content/VLContentHandler.h"
#include "app/netmanager/ProxyManager.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "platform/ui/UITestDriver.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

using namespace transferstest;

/// A download-and-play proxy whose recent activity the test sets.
class ActivityProxy final : public ProxyManager {
public:
    // Tests flip this after the proxy has been handed out. They keep their own pointer to it, so
    // the change shows in the next call to seenRecentActivity().
    bool active = false;
    bool isWorking() const override { return false; }
    void initPlayerAndThread() override {}
    void setPlayer(const std::shared_ptr<pf::MoviePlayerViewController>&, const std::shared_ptr<pf::ViewController>&,
                   const std::shared_ptr<pf::Player>&, const std::shared_ptr<ProxyManagerCallback>&,
                   const std::shared_ptr<pf::View>&, bool) override {}
    void addDownloadAndPlayURL(const pf::URLPtr&, bool, bool, bool, bool) override {}
    void stopDownloadAndPlayURL(const pf::URLPtr&, bool) override {}
    void deleteDownloadedFilesExceptForURL(const pf::URLPtr&) override {}
    void deleteDownloadedFileForURL(const pf::URLPtr&) override {}
    // The one answer a test can steer; the other overrides are inert, so a result that changes
    // between two questions comes from this flag.
    bool seenRecentActivity() const override { return active; }
    bool isRestartPending() const override { return false; }
    bool isIgnorePlayerDismissed() const override { return false; }
    void onApplicationWillResignActive() override {}
    void onApplicationDidBecomeActive() override {}
    void onApplicationWillTerminate() override {}
    void onMemoryWarning() override {}
    void onMusicStatusChanged(long, const pf::URLPtr&) override {}
    void onMusicPausedForURL(const pf::URLPtr&) override {}
    void onMusicResumedForURL(const pf::URLPtr&) override {}
    void onMusicSeekForURL(const pf::URLPtr&) override {}
    void onMusicPlayEndedForURL(const pf::URLPtr&) override {}
    void setDownloadCallback(const std::shared_ptr<ProxyManagerDownloadCallback>&, const pf::URLPtr&,
                             long long) override {}
    void deleteAllDownloadAndPlayFilesFromTempFolder() override {}
    void onTimer() override {}
};

/// Never fetches: the test hands the screen its page.
class HandedPages : public VLContentHandler {
public:
    bool fetchPageWithRange(pf::Range, long, long, const std::optional<std::string>&, const std::optional<std::string>&,
                            const std::shared_ptr<VLBaseItem>&, long) override {
        // Reports the fetch as started but delivers nothing, so rows appear only when the test
        // calls the screen's completion block itself.
        return true;
    }
};

// Combines the transfer fixture's device, files and network manager with a phone list screen. The
// app-wide providers it swaps are static and outlive a test, so TearDown has to put each of them
// back.
class ItemListDownloadProgressTest : public TransfersTest {
protected:
    void SetUp() override {
        TransfersTest::SetUp();
        pf::UITestDriver::reset();
        // The null neighbours are only the default here. The tests that question the app's own
        // neighbours call installPhoneBrowseScreens() first.
        VLItemListNeighboursProvider::setCurrent(std::make_shared<NullItemListNeighbours>());
    }
    void TearDown() override {
        // The screen goes first, while the providers and the network manager it worked with are
        // still in place.
        screen.reset();
        // A test may have left the device silent. The silence is lifted before the queue is
        // drained, and the drain comes before the providers change, so that leftover work does not
        // run against the next test's setup.
        device->setSilent(false);
        pf::UITestDriver::runUntilIdle();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLRootScreenFactoryProvider::setCurrent(nullptr);
        VLNetManager::setProxyManagerFactory(nullptr);
        pf::UITestDriver::reset();
        TransfersTest::TearDown();
    }
    std::shared_ptr<VLItemBaseViewControlleriPhone> screen;
};

TEST_F(ItemListDownloadProgressTest, AListedVideoBeingDownloadedTakesItsProgressWhenItsPageArrives) {
    files.add("la.mp4", pftest::patternBytes(100000));
    auto running = video("la.mp4", 100000);
    // Puts 1,000 of the 100,000 bytes in the temporary file, so the download starts as one that is
    // partly done. The file has to exist before downloadItem() is called.
    pftest::writeFile(temporaryOf("la.mp4"), pftest::patternBytes(1000));
    // The device holds the request: the download stays running.
    device->setSilent(true);
    net->downloadItem(running);
    const auto requests = itemRequests();
    // An assertion rather than an expectation, because requests[0] is read further down and an
    // empty list must stop the test here.
    ASSERT_EQ(requests.size(), 1u);

    screen = VLItemBaseViewControlleriPhone::create();
    screen->displayProxy()->setContentType(1);
    // Set before the view loads, so that a fetch begun by loading or appearing goes to the handler
    // that leaves it unanswered.
    screen->setFetchContentHandler(std::make_shared<HandedPages>());
    screen->loadViewIfNeeded();
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    pf::UITestDriver::runUntilIdle();
    // The listing's own items, made anew from the device's answer.
    auto listed = video("la.mp4", 100000), other = video("lb.mp4", 10);
    // Cleared by hand so that the true checked at the end can only come from the page's arrival.
    // The listed item is a different object from the running one and shares only its file name and
    // size with it.
    listed->setDownloading(false);
    const pf::Array page{pf::Value(std::static_pointer_cast<VLBaseItem>(listed)),
                         pf::Value(std::static_pointer_cast<VLBaseItem>(other))};
    // The page is passed twice, followed by an empty value for the sections, since this list has
    // none, and the total of 2 items.
    screen->completionBlock()(pf::Value(page), pf::Value(page), pf::Value(), 2, nullptr);

    EXPECT_EQ(screen->dataHelper().dataSource().count(), 2u);
    // The receiver has to be the listed object, not the item the download was started with;
    // otherwise progress would go to an item that no row shows.
    EXPECT_EQ(requests[0]->downloadProgressDelegate(), std::dynamic_pointer_cast<RQEProgressDelegate>(listed));
    EXPECT_TRUE(listed->downloading());
    // The second item has no request running, so a page that marked everything it listed would
    // fail here.
    EXPECT_FALSE(other->downloading());
}

TEST_F(ItemListDownloadProgressTest, TheBrowseScreensListsTellAnItemBeingDownloadedFromTheOthers) {
    // Has to come before current() is read, because SetUp put the null neighbours in place.
    installPhoneBrowseScreens();
    files.add("lc.mp4", pftest::patternBytes(100000));
    auto running = video("lc.mp4", 100000);
    pftest::writeFile(temporaryOf("lc.mp4"), pftest::patternBytes(1000));
    device->setSilent(true);
    net->downloadItem(running);
    ASSERT_EQ(itemRequests().size(), 1u);
    const auto neighbours = VLItemListNeighbours::current();
    // Asks with a newly made item's URL, so the match must rest on the URL's value and not on the
    // identity of the running item.
    EXPECT_TRUE(neighbours->isDownloadingItemWithURL(video("lc.mp4", 100000)->itemUrl()));
    EXPECT_FALSE(neighbours->isDownloadingItemWithURL(video("ld.mp4", 10)->itemUrl()));
    // An item without a URL counts as not downloading, even while another download is running.
    EXPECT_FALSE(neighbours->isDownloadingItemWithURL(std::nullopt));
}

TEST_F(ItemListDownloadProgressTest, OnlyAnExistingProxyWithRecentActivityCountsAsRecentlyActive) {
    installPhoneBrowseScreens();
    const auto neighbours = VLItemListNeighbours::current();
    auto proxy = std::make_shared<ActivityProxy>();
    proxy->active = true;
    int made = 0;
    // Counts its calls and hands back the same proxy each time, which lets the test tell a mere
    // question from a creation.
    VLNetManager::setProxyManagerFactory([&made, proxy] {
        ++made;
        return std::static_pointer_cast<VLMovieProxy>(proxy);
    });
    EXPECT_FALSE(neighbours->downloadAndPlayProxyRecentlyActive()) << "no proxy yet";
    EXPECT_EQ(made, 0) << "asking makes none";
    // Creates the proxy through the network manager, the step after which the same question can be
    // answered with yes.
    ASSERT_EQ(net->getProxyManagerOrCreate(true), std::static_pointer_cast<VLMovieProxy>(proxy));
    EXPECT_TRUE(neighbours->downloadAndPlayProxyRecentlyActive());
    // The proxy still exists but has gone quiet, so the answer must be read from it afresh and not
    // remembered from the call before.
    proxy->active = false;
    EXPECT_FALSE(neighbours->downloadAndPlayProxyRecentlyActive());
}

}  // namespace
