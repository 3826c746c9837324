// The delegate's shared state and presentation beyond the launch: opening an
// item in the visible screen's document viewer through a local file, the
// getting-started screens once per version, the play mode, and the look of
// bars and alert labels set at launch.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "AppDelegateTestSupport.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLLogSink.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/ALAssetsLibrary_Additions.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/toolkit/UIAlertController_Orientations.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"

namespace {

using delegatetest::DelegateTest;

/// A content screen that records the document viewers it is asked to show.
class ViewerScreen : public pf::ViewController, public VLContentScreen {
public:
    ViewerScreen(Kind kind, bool local) : kind_(kind), local_(local) {}
    Kind screenKind() const override { return kind_; }
    bool isLocalContent() const override { return local_; }
    // The "viewer " and "long press " prefixes let a test read from one string both the route
    // taken and the URL that came with it.
    bool showDocumentViewerWithURL(const std::string& url) override {
        opened.push_back("viewer " + url);
        return true;
    }
    bool showDocumentViewerWithURLforLongPress(const std::string& url) override {
        // Refusing returns false and records nothing. The delegate is then expected to fall back
        // to showDocumentViewerWithURL, so `opened` still gets exactly one entry.
        if (!offersLongPress) return false;
        opened.push_back("long press " + url);
        return true;
    }
    long listStyle() const override { return style; }
    std::shared_ptr<pf::View> tableView() const override { return table; }
    void setLastContentRect(const pf::Rect& rect) override { lastContentRect = rect; }
    long actionBarState() const override { return barState; }
    bool hasActionBarProxy() const override { return proxy; }

    std::vector<std::string> opened;
    bool offersLongPress = false;
    long style = 0;
    std::shared_ptr<pf::View> table;
    // Optional, so that a rectangle that was never set can be told from a zero one.
    std::optional<pf::Rect> lastContentRect;
    long barState = 0;
    bool proxy = true;

private:
    Kind kind_;
    bool local_;
};

// Replaces the content of an existing file. The stream is a temporary that closes at the end of
// the statement, so the bytes are on disk when the function returns. The folder must exist
// already, as an ofstream creates none.
void writeBytes(const std::string& path, std::size_t bytes) {
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'v');
}

// A file that is missing or cannot be opened reads as an empty string, so a match with non-empty
// bytes also proves that the file exists.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Records the log lines written while it is installed.
struct ViewerLogRecorder : VLLogSink {
    // Guards `lines`, as lines may be logged from a thread other than the test's. A reader must
    // take it as well, as the photo library test does.
    std::mutex mutex;
    std::vector<std::string> lines;
    void log(int, int, const std::string& message) override {
        std::lock_guard lock(mutex);
        lines.push_back(message);
    }
};

class DelegateStateTest : public DelegateTest {
protected:
    /// Launches and pushes a content screen on the root's navigation controller.
    std::shared_ptr<ViewerScreen> launchWithScreen(VLContentScreen::Kind kind, bool local) {
        // Runs first, because the push below goes through the root's navigation controller. The
        // new screen then becomes the visible one that the delegate has to find by itself.
        launch();
        auto screen = std::make_shared<ViewerScreen>(kind, local);
        neighbours->root->screens->pushViewController(screen, false);
        return screen;
    }
    std::shared_ptr<VLVideoItem> video(const std::optional<std::string>& url, unsigned long long size) {
        pf::Dictionary d;
        // Without a URL the key is left out altogether instead of being set to an empty string.
        if (url) d.set("url", *url);
        auto item = VLVideoItem::itemWithDictionary(d, delegate->managedObjectContext());
        item->setSize(size);
        return item;
    }
    std::string handedOverURL() const {
        const pf::Dictionary d = delegate->URLsTransferedBetweenApps();
        return d.contains(kVLBaseItemUrl) ? "url=" + d[kVLBaseItemUrl].stringValue() : "none";
    }
};

// MARK: - Opening an item in the document viewer

TEST_F(DelegateStateTest, ADownloadedItemOpensInTheVisibleScreensViewerThroughItsLocalFile) {
    auto screen = launchWithScreen(VLContentScreen::Kind::phoneItemList, false);
    screen->offersLongPress = true;
    // The size of 5 agrees with the 5 bytes written to the local file further down.
    auto clip = video("http://dev/v/Clip.mp4", 5);

    // Not downloaded: the item is remembered, nothing else.
    delegate->presentDocumentViewForItem(clip, nullptr);
    EXPECT_EQ(delegate->currentItemForSharing(), clip);
    EXPECT_EQ(handedOverURL(), "none");
    EXPECT_TRUE(screen->opened.empty());

    // The folder has to be there before writeBytes, which would otherwise write nothing without
    // reporting it.
    ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(VLLocalContentManager::moviePath(), true));
    const std::string local = VLLocalContentManager::moviePath() + "/Clip.mp4";
    writeBytes(local, 5);
    // The same call as before, with only the file added, so the file alone accounts for the
    // hand-over and the opened viewer.
    delegate->presentDocumentViewForItem(clip, nullptr);
    EXPECT_EQ(handedOverURL(), "url=http://dev/v/Clip.mp4");
    // Fatal on purpose: reading element 0 of an empty vector below would be undefined behaviour.
    ASSERT_EQ(screen->opened.size(), 1u);
    EXPECT_EQ(screen->opened[0], "long press " + pf::URL::fileURLWithPath(local)->absoluteString());

    // Folders are never opened, nor remembered.
    std::shared_ptr<VLBaseItem> folder = VLFolderItem::folderWithName(std::string("f"), std::string("/x/f"));
    delegate->presentDocumentViewForItem(folder, nullptr);
    // The clip from the calls above must still be the remembered item, and the count of opened
    // viewers must stay at 1.
    EXPECT_EQ(delegate->currentItemForSharing(), clip);
    EXPECT_EQ(screen->opened.size(), 1u);
}

TEST_F(DelegateStateTest, OnALocalScreenAnItemWithoutAFileOrURLOpensNothingButIsHandedOver) {
    auto screen = launchWithScreen(VLContentScreen::Kind::other, true);
    auto bare = video(std::nullopt, 5);
    delegate->presentDocumentViewForItem(bare, nullptr);
    EXPECT_EQ(delegate->currentItemForSharing(), bare);
    // "url=" means that the record was filled, though with an empty URL. In the test above, an
    // item not yet downloaded on a screen that is not local left "none".
    EXPECT_EQ(handedOverURL(), "url=");
    EXPECT_TRUE(screen->opened.empty());

    // A become-active empties the hand-over record.
    delegate->restoreTransferUrlsToDefault();
    EXPECT_EQ(handedOverURL(), "none");
}

TEST_F(DelegateStateTest, TheScreenIsPreparedOnlyWithAURLAndAnIdleActionBar) {
    using Kind = VLContentScreen::Kind;
    // The test does not create this file: the URL alone decides whether a viewer is asked for.
    const pf::URLPtr file = pf::URL::fileURLWithPath("/tmp/a.pdf");
    // Each row gives a screen's answers, the URL passed in and the one entry expected in `opened`,
    // with "" for no viewer at all. The last four rows each change a single condition of the
    // "other screen" row, so a failure there points at that condition: bar state 1 instead of 0,
    // no proxy, a null URL, or an empty one.
    const struct {
        const char* name;
        Kind kind;
        bool longPress;
        long barState;
        bool proxy;
        pf::URLPtr url;
        const char* opened;
    } cases[] = {
        {"phone list with long press", Kind::phoneItemList, true, 0, true, file, "long press file:///tmp/a.pdf"},
        {"phone list without it", Kind::phoneItemList, false, 0, true, file, "viewer file:///tmp/a.pdf"},
        {"tablet category", Kind::tabletCategory, false, 0, true, file, "viewer file:///tmp/a.pdf"},
        {"other screen", Kind::other, false, 0, true, file, "viewer file:///tmp/a.pdf"},
        {"action bar busy", Kind::other, false, 1, true, file, ""},
        {"no action bar", Kind::other, false, 0, false, file, ""},
        {"no URL", Kind::other, false, 0, true, nullptr, ""},
        {"empty URL", Kind::other, false, 0, true, pf::URL::URLWithString(""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each row keeps entries from earlier rows out of `opened`. It is passed
        // in directly, so no launch is needed.
        auto screen = std::make_shared<ViewerScreen>(c.kind, false);
        screen->offersLongPress = c.longPress;
        screen->barState = c.barState;
        screen->proxy = c.proxy;
        delegate->prepareCurrentController(screen, nullptr, c.url);
        // An empty list is turned into "" first, because front() on an empty vector is undefined.
        EXPECT_EQ(screen->opened.empty() ? std::string() : screen->opened.front(), c.opened);
        // Catches a delegate that takes both routes, which the check of the first entry alone
        // would miss.
        EXPECT_LE(screen->opened.size(), 1u);
    }
    // A null screen has to be tolerated. Nothing can be checked afterwards, so the step passes by
    // returning normally.
    delegate->prepareCurrentController(nullptr, nullptr, file);
}

TEST_F(DelegateStateTest, ATabletCategoryZoomsFromTheItemsPlace) {
    const pf::URLPtr file = pf::URL::fileURLWithPath("/tmp/a.pdf");
    auto screen = std::make_shared<ViewerScreen>(VLContentScreen::Kind::tabletCategory, false);
    screen->view()->setFrame(pf::Rect(0, 0, 1024, 768));
    // Placed away from the screen's origin on purpose. With a list at (0, 0), converted and
    // unconverted coordinates would be equal and the check below would prove nothing.
    auto list = pf::View::create(pf::Rect(100, 50, 400, 600));
    screen->view()->addSubview(list);
    auto cell = pf::View::create(pf::Rect(10, 20, 300, 44));
    list->addSubview(cell);

    // From the item's superview.
    delegate->prepareCurrentController(screen, cell, file);
    ASSERT_TRUE(screen->lastContentRect);
    // The cell's origin is moved by that of its superview: 100 + 10 = 110 and 50 + 20 = 70. The
    // size stays 300 by 44.
    EXPECT_EQ(*screen->lastContentRect, pf::Rect(110, 70, 300, 44));

    // In the table style, from the table view.
    auto table = pf::View::create(pf::Rect(0, 200, 1024, 500));
    screen->view()->addSubview(table);
    screen->table = table;
    // Style 2 makes the delegate measure from tableView() instead of the item's superview.
    screen->style = 2;
    delegate->prepareCurrentController(screen, cell, file);
    // Now the table's origin is added: 0 + 10 = 10 and 200 + 20 = 220.
    EXPECT_EQ(*screen->lastContentRect, pf::Rect(10, 220, 300, 44));
    EXPECT_EQ(screen->opened.size(), 2u);
}

TEST_F(DelegateStateTest, APhotoLibraryAssetOpensThroughItsTemporaryFile) {
    // The library is shared by the whole process, so photos or faults left by another test must go
    // first. The same reset near the end clears up after this one.
    pf::AssetsLibrary::reset();
    auto screen = launchWithScreen(VLContentScreen::Kind::other, false);
    // Holds bytes that are not text as well, so the comparison covers an exact binary copy.
    const pf::Data bytes{'J', 'P', 'E', 'G', 1, 2, 3};
    auto held = pf::AssetsLibrary::addSavedPhoto(bytes, std::string("IMG_0001.JPG"));

    // The item holds its asset.
    auto photo = VLPhotoItem::itemWithDictionary(pf::Dictionary{}, delegate->managedObjectContext());
    photo->setIsLibraryAsset(true);
    photo->setAsset(held);
    delegate->presentDocumentViewForItem(photo, nullptr);
    EXPECT_EQ(handedOverURL(), "url=");
    // No main loop is run before this check: with the asset at hand, the viewer must have been
    // asked for by the time the call returns.
    ASSERT_EQ(screen->opened.size(), 1u);
    // Derived from the asset's representation, so opening the same asset again is expected to lead
    // to the same path.
    const std::string path = temporaryFilePath(*held->defaultRepresentation());
    EXPECT_EQ(screen->opened[0], "viewer " + pf::URL::fileURLWithPath(path)->absoluteString());
    EXPECT_EQ(contentsOf(path), std::string(bytes.begin(), bytes.end()));

    // Only its URL: looked up in the library, then the screen is told on the main thread.
    pf::FileManager::defaultManager()->removeItemAtPath(path, nullptr);
    auto byURL = VLPhotoItem::itemWithDictionary(pf::Dictionary{}, delegate->managedObjectContext());
    byURL->setIsLibraryAsset(true);
    byURL->setAssetURL(held->assetURL());
    delegate->presentDocumentViewForItem(byURL, nullptr);
    // Two waits are needed: this one for the library's lookup, the next for the main loop, which
    // has to run before the screen hears of the result.
    pf::AssetsLibrary::waitUntilIdle();
    ASSERT_TRUE(pf::test::runUntil([&] { return screen->opened.size() == 2; }, 5));
    EXPECT_EQ(screen->opened[1], screen->opened[0]);
    EXPECT_EQ(contentsOf(path), std::string(bytes.begin(), bytes.end()));

    // A failed lookup is logged; no viewer opens.
    auto sink = std::make_shared<ViewerLogRecorder>();
    VLServiceProvider<VLLogSink>::setCurrent(sink);
    pf::AssetsLibraryFaults faults;
    faults.lookupFails = true;
    pf::AssetsLibrary::setFaults(faults);
    delegate->presentDocumentViewForItem(byURL, nullptr);
    pf::AssetsLibrary::waitUntilIdle();
    pf::test::runUntilIdle();
    // Uninstalled before the checks, so a failing one cannot leave the sink behind for other
    // tests. The local pointer keeps the recorded lines alive.
    VLServiceProvider<VLLogSink>::setCurrent(nullptr);
    pf::AssetsLibrary::reset();
    // Still the two viewers from the successful openings.
    EXPECT_EQ(screen->opened.size(), 2u);
    std::lock_guard lock(sink->mutex);
    // Searches for the fixed part of the message, because the reason after it and other logged
    // lines may vary.
    const bool logged = std::any_of(sink->lines.begin(), sink->lines.end(), [](const std::string& line) {
        return line.find("Error while trying to fetch an asset item from the assets library. Reason: ") !=
               std::string::npos;
    });
    EXPECT_TRUE(logged);
}

// MARK: - Getting started

TEST_F(DelegateStateTest, TheGettingStartedScreensArePresentedOncePerVersion) {
    launch();
    delegate->loadGettingStartedController();
    // The presentation is complete only after the main loop has handled its pending work.
    pf::test::runUntilIdle();
    auto root = delegate->currentViewController();
    auto presented = root->presentedViewController();
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented, delegate->gettingStartedViewController());
    EXPECT_EQ(presented->view()->tag(), 9);
    EXPECT_EQ(neighbours->count("makeGettingStartedController YES"), 1);
    EXPECT_TRUE(delegate->isDuringGettingStartedFlow());
    // The mark for this version is already stored while the screens are still up, not just after
    // their dismissal.
    EXPECT_TRUE(pf::UserDefaults::standardUserDefaults()->boolForKey(
        didAutoDisplayGettingStartedUserDefaultsKey(VLPelloranAppDelegate::bundleVersion())));

    // A second call finds the flow running.
    delegate->loadGettingStartedController();
    pf::test::runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), presented);
    EXPECT_EQ(neighbours->count("makeGettingStartedController YES"), 1);

    delegate->dismissGettingStartedController();
    // The animated dismissal ends.
    clock.advance(1);
    pf::test::runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(delegate->firstRunDoneForGettingStartedView());
    EXPECT_FALSE(delegate->isDuringGettingStartedFlow());
    // Neither a running flow nor a presented screen stands in the way now, so only the finished
    // first run can stop this call.
    delegate->loadGettingStartedController();
    pf::test::runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());

    // The next run of this version knows the screens were shown.
    makeDelegate();
    launch();
    EXPECT_TRUE(delegate->firstRunDoneForGettingStartedView());
    delegate->loadGettingStartedController();
    pf::test::runUntilIdle();
    EXPECT_FALSE(delegate->currentViewController()->presentedViewController());
}

TEST_F(DelegateStateTest, AReceivedFilesFolderIsNotShownOverTheGettingStartedScreens) {
    launch();
    const std::string file = pf::URL::fileURLWithPath(VLLocalContentManager::moviePath() + "/a.mp4")->absoluteString();
    // The folder expected is the one that holds the file: for .../a.mp4 in the movie folder, the
    // movie folder itself.
    const std::string shown = "root.showLocalContentSubfolder " + VLLocalContentManager::moviePath();
    delegate->showLocalContentSubfolderWithFileURLFrom3rdPartyApps(file);
    EXPECT_EQ(neighbours->count(shown), 1);

    delegate->loadGettingStartedController();
    pf::test::runUntilIdle();
    // Drops the call counted above, so the 0 below speaks only for the attempt made while the
    // screens are up.
    neighbours->clear();
    delegate->showLocalContentSubfolderWithFileURLFrom3rdPartyApps(file);
    EXPECT_EQ(neighbours->count(shown), 0);
}

TEST_F(DelegateStateTest, ATabletShowsAReceivedFileInTheOnDeviceCategory) {
    // Set before the launch, so that the launch already runs as on a tablet.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    launch();
    const std::string file = pf::URL::fileURLWithPath(VLLocalContentManager::otherPath() + "/a.bin")->absoluteString();
    // With 6 as the active type the on-device category must not be loaded again; with 0 it must
    // be, once. The folder is loaded in both passes.
    for (long active : {0L, 6L}) {
        SCOPED_TRACE(active);
        neighbours->root->activeType = active;
        // Makes the navigation stack deeper, so the size of 1 found below shows that it was taken
        // back to its root.
        neighbours->root->screens->pushViewController(pf::ViewController::create(), false);
        neighbours->clear();
        delegate->showLocalContentSubfolderWithFileURLFrom3rdPartyApps(file);
        EXPECT_EQ(neighbours->root->screens->viewControllers().size(), 1u);
        EXPECT_EQ(neighbours->count("root.loadOnDeviceCategoryAndAutoNavigate"), active == 6 ? 0 : 1);
        EXPECT_EQ(neighbours->count("root.loadOnFolderDeviceCategory " + VLLocalContentManager::otherPath()), 1);
    }
}

TEST_F(DelegateStateTest, TheGettingStartedScreensReplaceAnotherModal) {
    launch();
    auto root = delegate->currentViewController();
    auto other = pf::ViewController::create();
    root->presentViewController(other, false);
    pf::test::runUntilIdle();
    // Makes sure that the other modal is really up; otherwise the test would show a plain
    // presentation and no replacement.
    ASSERT_EQ(root->presentedViewController(), other);
    delegate->loadGettingStartedController();
    pf::test::runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), delegate->gettingStartedViewController());
}

// MARK: - Play mode and the playing item

TEST_F(DelegateStateTest, APlayModeIsClearedAndSetUpBeforeItIsStoredEvenWhenUnchanged) {
    // The second 3 repeats the stored value: a shortcut for an unchanged mode would leave the list
    // of calls empty in that pass.
    for (long mode : {3L, 3L}) {
        neighbours->clear();
        delegate->setPlayMode(mode);
        // Comparing the whole list checks the order too, and that no further call was recorded:
        // clearing comes before setting up.
        EXPECT_EQ(neighbours->calls(),
                  (std::vector<std::string>{"clearDataForPlayMode 3", "setupDefaultsForPlayMode 3"}));
        EXPECT_EQ(delegate->playMode(), 3);
    }
}

// MARK: - Appearance

TEST_F(DelegateStateTest, TheLaunchSetsTheLookOfBarsAndAlertLabels) {
    // These settings are shared by the whole process. They are reset here so that the values found
    // later stem from this launch.
    pf::BarButtonItem::appearance().reset();
    pf::NavigationBar::appearance().reset();
    pf::Label::appearance().reset();
    pf::AlertController::setOrientationPolicy({});
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
    // Made before the launch on purpose: the orientation rule must also reach alerts that already
    // exist.
    auto before = pf::AlertController::alertControllerWithTitle("t", "m", pf::AlertControllerStyle::Alert);
    ASSERT_TRUE(before->shouldAutorotate()) << "the rule is not on yet";
    launch();
    // Alerts turn as the screens do, whenever they were made.
    EXPECT_FALSE(before->shouldAutorotate());
    EXPECT_EQ(before->supportedInterfaceOrientations(), kVLAlertOrientationsPhone);
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    // The same alert gives another answer once the device idiom changes, so the idiom is looked up
    // on each request and not kept from the launch.
    EXPECT_EQ(before->supportedInterfaceOrientations(), kVLAlertOrientationsTablet);
    // Taken off before the fatal checks below, which could end the test early and leave the rule
    // on for others.
    pf::AlertController::setOrientationPolicy({});
    const pf::BarButtonItemAppearanceProps& items = pf::BarButtonItem::appearance().global();
    ASSERT_TRUE(items.tintColor);
    EXPECT_TRUE(items.tintColor->isEqual(*halvornBlueColor()));
    // Both states must be present before at() is used below, as it throws for a missing key.
    ASSERT_EQ(items.titleTextAttributes.count(pf::kControlStateNormal), 1u);
    ASSERT_EQ(items.titleTextAttributes.count(pf::kControlStateDisabled), 1u);
    EXPECT_TRUE(
        items.titleTextAttributes.at(pf::kControlStateNormal).foregroundColor->isEqual(*UIControlsDefaultTextColor()));
    EXPECT_TRUE(items.titleTextAttributes.at(pf::kControlStateDisabled).foregroundColor->isEqual(*defaultTextColor()));

    // A bar made now takes the background; its title the normal attributes.
    auto bar = pf::NavigationBar::create();
    ASSERT_TRUE(bar->backgroundColor());
    EXPECT_TRUE(bar->backgroundColor()->isEqual(*navigationTintColor()));
    EXPECT_TRUE(bar->titleTextAttributes().foregroundColor->isEqual(*UIControlsDefaultTextColor()));

    // Labels of alerts use the icon font; others keep the system font.
    auto alert = pf::AlertController::alertControllerWithTitle("t", "m", pf::AlertControllerStyle::Alert);
    auto inAlert = pf::Label::create();
    // Being added to the alert's view is what gives the label the icon font. The label made on its
    // own a few lines down does not get it.
    alert->view()->addSubview(inAlert);
    EXPECT_EQ(inAlert->font()->fontName(), "FontAwesome");
    EXPECT_EQ(inAlert->font()->pointSize(), 17);
    EXPECT_NE(pf::Label::create()->font()->fontName(), "FontAwesome");
    // Later tests in the same process must not inherit this look.
    pf::BarButtonItem::appearance().reset();
    pf::NavigationBar::appearance().reset();
    pf::Label::appearance().reset();
}

}  // namespace
