// The screen router on a headless window: each entry presents its screen
// once under its tag, in the app's navigation container; tags shared by
// several screens block each other; dismissal order with other modals, the
// movie player, tablet sizes, the language change of "Close" and the cloud
// entry's "No Internet Access" alert.

#include "app/toolkit/UIViewController_Additions+Router.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/casting/VLStreamingDeviceListTableViewController.h"
#include "app/cloudsync/VLCloudServiceConnectionManager.h"
#include "app/cloudsync/VLCloudStorageViewController.h"
#include "app/content/VLContentTypeTables.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/settings/VLLinkToFerrowynWebViewViewController.h"
#include "app/settings/VLLocalHelpTableViewControlleriPhone.h"
#include "app/settings/VLSettingsMenuTableViewControllerViewController.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/toolkit/VLBaseScreenRouting.h"
#include "app/tablet/VLGettingStartedViewController.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"
#include "support/app/ServiceSeamDoubles.h"
#include "support/app/HeardMissingServices.h"

namespace {

using pf::UITestDriver;
using pf::ViewController;

// The defaults let the entries through: service up, internet reachable, features supported and
// nothing postponed. A test then changes only the fields whose effect it wants to see.
class FakeRouterServices : public NullScreenRouterServices {
public:
    long service = 1;
    bool apMode = false, wifi = false, internet = true, router = false, brisola = true;
    bool ecoMode = true, scanner = true, cloudRevision = true, postpone = false, gettingStartedFlow = false;
    // One instance is handed out on every call, whereas the filters root further down is built
    // anew for each call.
    std::shared_ptr<ViewController> gettingStarted = std::make_shared<VLGettingStartedViewController>();

    long serviceOK() const override { return service; }
    bool isAPMode() const override { return apMode; }
    bool wifiMode() const override { return wifi; }
    bool internetReachable() const override { return internet; }
    bool isConnectedThroughRouter() const override { return router; }
    bool isBrisolaDevice() const override { return brisola; }
    bool isEconoModeStatusSupported() const override { return ecoMode; }
    bool isScannerStatusSupported() const override { return scanner; }
    // Says yes for exactly one API name and minimum revision. A router that asked about any other
    // pair would be told the device is too old.
    bool isRevisionOfAPI(const std::string& api, const std::string& minimum) const override {
        return cloudRevision && api == "authorizeCloudService.psp" && minimum == "2";
    }
    bool shouldPostponeDisplayingModals() const override { return postpone; }
    std::shared_ptr<ViewController> gettingStartedViewController() const override { return gettingStarted; }
    bool isDuringGettingStartedFlow() const override { return gettingStartedFlow; }
    std::shared_ptr<ViewController> filtersModuleRootViewController() const override {
        return std::make_shared<FiltersRoot>();
    }

    // Records what the router passes on to the filters module, so a test can check both the type
    // and the proxy.
    class FiltersRoot : public ViewController, public VLFiltersModuleRoot {
    public:
        long filterType = 0;
        pf::ObjectPtr proxy;
        void setCurrentFilterType(long t) override { filterType = t; }
        void setFiltersProxy(const pf::ObjectPtr& p) override { proxy = p; }
    };
};

// The alert side asks its own connection facts, separate from the router's services, so access
// point mode has to be set in both places.
class ApModeConnection : public NullAlertConnectionFacts {
public:
    bool isAPMode() const override { return true; }
};

// Holds a headless window with a root screen that the entries present on, together with the fake
// services and the log lines heard while the test runs.
class ScreenRouterTest : public pftest::HomeTest {
protected:
    // The services and the base routing are installed before the root is shown, so they are in
    // place from the moment the first screen appears.
    void SetUp() override {
        UITestDriver::reset();
        VLScreenRouterServicesProvider::setCurrent(services);
        installBaseScreenRouting();
        // The sink may be called from another thread, hence the lock around the list. It captures
        // the fixture, so TearDown must remove it before the fixture is destroyed.
        pf::SystemLog::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        });
        show();
    }
    void TearDown() override {
        // A presentation still animating holds its window, and the window its root screen: let them end, or the
        // root screen outlives the case and takes the audio events of the next one.
        settle();
        pf::SystemLog::setSink({});
        VLScreenRouterServicesProvider::setCurrent(nullptr);
        VLBaseScreenRoutingProvider::setCurrent(nullptr);
        VLAlertConnectionFactsProvider::setCurrent(nullptr);
        // The alert manager is shared by all tests, so an alert left in its queue would turn up in
        // the next one.
        VLAlertManager::sharedManager()->discardAllAlerts();
        UITestDriver::reset();
        // The cloud screen's status request and sign-in set-up.
        VLCloudServiceConnectionManager::resetSharedInstance();
        pf::GoogleSignIn::sharedInstance().resetForTesting();
    }
    // Replaces both root and window, which gives a loop a presenter with nothing on it for each of
    // its cases.
    void show() {
        root = VLBackgroundPlaybackViewController::create();
        window = UITestDriver::showRoot(root);
    }
    bool logged(const std::string& text) {
        std::lock_guard lock(mutex);
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Moves the test clock on far enough for running presentations and dismissals to end. Checks
    // made before this call see the state while the animation is still going.
    void settle() { UITestDriver::advance(1); }
    // The routed screen the receiver presents, with the container's tag.
    std::shared_ptr<ViewController> presentedScreen(const std::shared_ptr<ViewController>& from, long* tag = nullptr) {
        // The cast gives null both when nothing is presented and when the presented screen is not
        // in the app's container. In either case the tag is left untouched, which is why callers
        // start it at -1.
        auto container = std::dynamic_pointer_cast<VLNavigationViewControlleriPhone>(from->presentedViewController());
        if (!container) return nullptr;
        if (tag) *tag = container->view()->tag();
        return container->topViewController();
    }

    // Created with the fixture, before SetUp hands it to the provider. Tests go on changing its
    // fields afterwards, and the router sees the changes because both share the object.
    std::shared_ptr<FakeRouterServices> services = std::make_shared<FakeRouterServices>();
    std::shared_ptr<VLBackgroundPlaybackViewController> root;
    std::shared_ptr<pf::Window> window;
    std::mutex mutex;
    std::vector<std::string> lines;
};

// True for subclasses of T as well, and false for null, so it can be applied directly to the
// result of presentedScreen.
template <class T>
bool is(const std::shared_ptr<ViewController>& vc) {
    return std::dynamic_pointer_cast<T>(vc) != nullptr;
}

// One row of the entry table: how to call the entry, and what must be on screen afterwards.
struct Entry {
    const char* name;
    // Takes the receiver as an argument, because the root is replaced for every row.
    std::function<bool(const std::shared_ptr<ViewController>&)> call;
    // The tag identifies the screen when the router looks for one that is already up. Several rows
    // have the same tag, for example the four with tag 3.
    long tag;
    std::function<bool(const std::shared_ptr<ViewController>&)> isScreen;
    const char* alreadyMessage;  // null: the entry logs none of its own
    // Whether the router is expected to add its own "Close" button, which carries the entry's tag.
    // Ignored when the row names a button of the screen's own.
    bool closeButton = true;
    // The screen's own right button, which takes the router's place once its view loads.
    const char* ownRightButton = nullptr;
};

std::vector<Entry> entries() {
    using C = const std::shared_ptr<ViewController>&;
    return {
        {"eco mode", [](C r) { return displayEcoModeStatus(r); }, 2,
         [](C s) {
             // Eco mode and the auto-upload settings use the same class, so the type and the table
             // style tell them apart: 8 and plain here, 13 and grouped there.
             auto v = std::dynamic_pointer_cast<VLSettingsTableViewControlleriPhone>(s);
             return v && v->tableView()->style() == pf::TableViewStyle::Plain && v->type() == 8 &&
                    v->hidesBottomBarWhenPushed();
         },
         "Eco Mode VC is already on screen"},
        {"wi-fi list", [](C r) { return displayWifiConnections(r); }, 3,
         [](C s) {
             auto v = std::dynamic_pointer_cast<VLConnectToViewControlleriPhone>(s);
             return v && v->nibName() == "VLConnectToViewController";
         },
         "Wi-Fi list VC is already on screen", true, "Done"},
        {"secure wireless", [](C r) { return displaySecureWirelessConnection(r); }, 3,
         is<VLSecureWirelessNetworkController>, "Secure Wireless Connection VC is already on screen"},
        {"cast list", [](C r) { return showStreamingDeviceListScreen(r); }, 3,
         [](C s) {
             auto v = std::dynamic_pointer_cast<VLStreamingDeviceListTableViewController>(s);
             return v && v->tableView()->style() == pf::TableViewStyle::Grouped && v->canShowStreamingPlaybackScreen();
         },
         nullptr, true, "Done"},
        {"add views to favourites", [](C r) { return showAddRootViewsToFavoritesViewController(r); }, 3,
         is<VLFavoritesRootViewsTableViewController>, nullptr, true, "Close"},
        {"device selection", [](C r) { return displayDeviceSelection(r); }, 4, is<VLZRVConnectionsTableViewController>,
         "Device Selection VC is already on screen", true, "Done"},
        {"settings", [](C r) { return displaySettings(r); }, 6,
         [](C s) { return is<VLSettingsMenuTableViewControllerViewController>(s) && s->title() == "Settings"; },
         "Settings VC is already on screen"},
        {"help", [](C r) { return displayHelp(r); }, 7,
         [](C s) { return is<VLViewControlleriPhone>(s) && s->title() == "Help"; }, "Help VC is already on screen"},
        {"cloud", [](C r) { return showCloudScreenForCloudType(r, 1); }, 8,
         [](C s) {
             // The qualified call reads the title stored by the platform base class, whatever the
             // screen's own override would answer. Cloud type 1 has to arrive as the content type
             // and lead to the Google Drive title.
             auto v = std::dynamic_pointer_cast<VLCloudStorageViewController>(s);
             return v && v->showCloudService() && v->cloudContentType() == 1L &&
                    v->pf::ViewController::title() == "Google Drive";
         },
         "Cloud VC is already on screen"},
        {"getting started", [](C r) { return presentGettingStartedScreen(r); }, 9, is<VLGettingStartedViewController>,
         "Getting Started screen is already on screen"},
        {"remote-access sign-in", [](C r) { return showVorrelLoginScreen(r); }, 10,
         is<VLRemoteAccessLoginViewController>, "Vorrel Login VC is already on screen"},
        {"scanner", [](C r) { return presentScannerStatusScreen(r); }, 11, is<VLScannerStatusTableViewController>,
         "Scanner status VC is already on screen"},
        {"ferrowyn", [](C r) { return presentFerrowyn(r, std::string("https://127.0.0.1/f")); }, 15,
         [](C s) {
             // The base host must be the URL with its "/f" path cut off.
             auto v = std::dynamic_pointer_cast<VLLinkToFerrowynWebViewViewController>(s);
             return v && v->url() == "https://127.0.0.1/f" && v->isModal() && v->baseHost() == "https://127.0.0.1";
         },
         nullptr, true, "Done"},
        {"welcome", [](C r) { return displayWelcomeScreen(r); }, 16, is<VLGettingStartedViewController>,
         "Welcome VC is already on screen"},
        {"streaming service", [](C r) { return displayStreamingServiceScreen(r); }, 17,
         is<VLStreamingServiceController>, "Streaming Service VC is already on screen"},
        {"connect to drive", [](C r) { return displayConnectToDriveScreen(r); }, 18,
         is<VLGSConnectDeviceToDriveViewController>, "Connect to drive VC is already on screen"},
        {"auto-upload settings", [](C r) { return displayAutoUploadSettingsScreen(r); }, 19,
         [](C s) {
             auto v = std::dynamic_pointer_cast<VLSettingsTableViewControlleriPhone>(s);
             return v && v->tableView()->style() == pf::TableViewStyle::Grouped && v->type() == 13;
         },
         "Auto-upload VC is already on screen"},
        {"auto-upload picker", [](C r) { return displayAutoUploadFilePicker(r); }, 20, is<VLAutoUploadFilePicker>,
         "Auto Upload File Picker VC is already on screen", false, "Upload"},
        {"DRM card", [](C r) { return displayDRMContentScreen(r); }, 21, is<VLGettingStartedDRMContentCard>,
         "iTunes VC is already on screen"},
        {"ferrowyn card (new)", [](C r) { return displayFerrowynCardNew(r); }, 22,
         is<VLGettingStartedFerrowynContentCard>, "Ferrowyn GS Card VC is already on screen"},
        {"ferrowyn card", [](C r) { return displayFerrowynCard(r); }, 22, is<VLGettingStartedFerrowynContentCard>,
         "FerrowynCard VC is already on screen"},
        {"shared folders card (new)", [](C r) { return displaySharedFoldersCardNew(r); }, 23,
         is<VLGettingStartedSharedFoldersCard>, "Shared Folders GS Card VC is already on screen"},
        {"shared folders card", [](C r) { return displaySharedFoldersCard(r); }, 23,
         is<VLGettingStartedSharedFoldersCard>, "SharedFoldersCard VC is already on screen"},
        {"filters", [](C r) { return displayMetadataFiters(r, 3, nullptr); }, 25,
         [](C s) {
             // The filter type 3 given to the entry must reach the module's root, and a null proxy
             // must stay null.
             auto v = std::dynamic_pointer_cast<FakeRouterServices::FiltersRoot>(s);
             return v && v->filterType == 3 && !v->proxy;
         },
         "Metadata Filters VC is already on screen", false},
        {"storage device help page", [](C r) { return showConnectYourHalvornStorageDevice(r); }, 26,
         is<VLWebStaticContentViewControlleriPhone>, "Help VC is already on screen", false},
    };
}

// Runs each row against a new root: call once and inspect the screen, its container and its right
// button, then call again and check that nothing has changed.
TEST_F(ScreenRouterTest, EachEntryCalledTwicePresentsItsScreenOnce) {
    for (const auto& e : entries()) {
        SCOPED_TRACE(e.name);
        // A root that still carried the previous row's screen would block or refuse the next one.
        show();
        lines.clear();
        ASSERT_TRUE(e.call(root));
        settle();
        long tag = -1;
        auto screen = presentedScreen(root, &tag);
        ASSERT_TRUE(screen);
        EXPECT_EQ(tag, e.tag);
        EXPECT_TRUE(e.isScreen(screen));
        auto container = root->presentedViewController();
        EXPECT_EQ(container->modalTransitionStyle(), pf::ModalTransitionStyle::CrossDissolve);
        auto close = screen->navigationItem()->rightBarButtonItem();
        // The row's own button is looked at first, because such a screen replaces what the router
        // put there and a "Close" is then no longer expected.
        if (e.ownRightButton) {
            ASSERT_TRUE(close);
            EXPECT_EQ(close->title(), e.ownRightButton);
        } else if (e.closeButton) {
            ASSERT_TRUE(close);
            EXPECT_EQ(close->title(), "Close");
            EXPECT_EQ(close->tag(), e.tag);
        } else {
            EXPECT_FALSE(close);
        }

        EXPECT_TRUE(e.call(root)) << "the second call answers YES";
        settle();
        // Compared by identity, so a second container with an equal screen would fail. The next
        // check rules out one stacked on top of the first.
        EXPECT_EQ(root->presentedViewController(), container) << "and presents nothing";
        EXPECT_EQ(container->presentedViewController(), nullptr);
        if (e.alreadyMessage) {
            EXPECT_TRUE(logged(e.alreadyMessage));
        }
    }
}

// The Wi-Fi list takes tag 3 first. The other entries with that tag then answer yes, as if their
// own screen were up, and the list stays where it is.
TEST_F(ScreenRouterTest, ScreensSharingATagBlockEachOther) {
    ASSERT_TRUE(displayWifiConnections(root));
    settle();
    auto wifi = presentedScreen(root);
    EXPECT_TRUE(showStreamingDeviceListScreen(root));
    EXPECT_TRUE(displaySecureWirelessConnection(root));
    EXPECT_TRUE(showAddRootViewsToFavoritesViewController(root));
    settle();
    EXPECT_EQ(presentedScreen(root), wifi);
    EXPECT_TRUE(modallyPresentedViewWithTagAlreadyOnScreen(root, 3));
    EXPECT_FALSE(modallyPresentedViewWithTagAlreadyOnScreen(root, 99)) << "an unknown tag is never on screen";
}

// These two entries neither share the tag of the screen that is up nor dismiss it, so they have to
// answer no, in contrast to the yes given for a shared tag.
TEST_F(ScreenRouterTest, AnEntryWithoutDismissingOthersIsRefusedWhileAnotherScreenIsUp) {
    ASSERT_TRUE(displayWifiConnections(root));
    settle();
    auto wifi = root->presentedViewController();
    EXPECT_FALSE(displaySettings(root));
    EXPECT_FALSE(displayMetadataFiters(root, 1, nullptr));
    // Time is let pass before looking, so that a presentation started late would be noticed as
    // well.
    settle();
    EXPECT_EQ(root->presentedViewController(), wifi);
    EXPECT_EQ(wifi->presentedViewController(), nullptr);
}

TEST_F(ScreenRouterTest, EntriesThatDismissOthersDismissFirstThenPresent) {
    struct Case {
        const char* name;
        std::function<bool()> call;
        long tag;
    };
    // The calls capture the fixture and read the root when they run, so they use the one that
    // show() has just created for the case.
    const std::vector<Case> cases = {
        {"help page", [this] { return showConnectYourHalvornStorageDevice(root); }, 26},
        {"getting started", [this] { return presentGettingStartedScreen(root); }, 9},
        {"scanner", [this] { return presentScannerStatusScreen(root); }, 11},
        {"help", [this] { return displayHelp(root); }, 7},
        {"ferrowyn", [this] { return presentFerrowyn(root, std::string("https://127.0.0.1/")); }, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        ASSERT_TRUE(displaySettings(root));
        settle();
        // Held so that it can be examined after its dismissal, when the root no longer refers to
        // it.
        auto settings = root->presentedViewController();
        ASSERT_TRUE(c.call());
        // The second call comes before any time has passed, while the settings are still being
        // dismissed. It must join the pending presentation instead of starting another.
        EXPECT_TRUE(c.call()) << "asked again while the settings go";
        settle();
        EXPECT_EQ(root->presentedViewController()->presentedViewController(), nullptr) << "presented once";
        long tag = -1;
        ASSERT_TRUE(presentedScreen(root, &tag));
        EXPECT_EQ(tag, c.tag);
        EXPECT_NE(root->presentedViewController(), settings);
        // A screen that had merely been covered would still have a presenting controller; null
        // shows that it was really dismissed.
        EXPECT_EQ(settings->presentingViewController(), nullptr) << "the settings went first";
    }
}

TEST_F(ScreenRouterTest, FiltersHaveNoBarAndFerrowynFillsTheScreen) {
    auto proxy = std::make_shared<pf::Object>();
    ASSERT_TRUE(displayMetadataFiters(root, 2, proxy));
    settle();
    auto container = std::dynamic_pointer_cast<VLNavigationViewControlleriPhone>(root->presentedViewController());
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->isNavigationBarHidden());
    // The very object passed to the entry must arrive at the filters root, not an equal one.
    EXPECT_EQ(std::dynamic_pointer_cast<FakeRouterServices::FiltersRoot>(container->topViewController())->proxy, proxy);
    EXPECT_EQ(container->modalPresentationStyle(), pf::ModalPresentationStyle::FormSheet);

    for (auto idiom : {pf::UserInterfaceIdiom::Phone, pf::UserInterfaceIdiom::Pad}) {
        pf::Device::currentDevice()->setUserInterfaceIdiom(idiom);
        show();
        ASSERT_TRUE(presentFerrowyn(root, std::string("https://127.0.0.1/")));
        // No time is advanced here: the presented controller and its style can be read as soon as
        // the entry returns.
        EXPECT_EQ(root->presentedViewController()->modalPresentationStyle(), pf::ModalPresentationStyle::FullScreen);
    }
    lines.clear();
    EXPECT_FALSE(presentFerrowyn(root, std::nullopt));
    EXPECT_TRUE(logged("Ferrowyn VC cannot be presented - nil url"));
}

// The moments screens are not dismissed for help and do not block it. The router has to present on
// the moments controller instead of the root, and must look there again to find a help screen that
// is already up.
TEST_F(ScreenRouterTest, HelpGoesOverTheMomentsScreens) {
    auto moments = std::make_shared<VLMomentsNavigationController>(ViewController::create());
    root->presentViewController(moments, false);
    settle();
    ASSERT_TRUE(displayHelp(root));
    settle();
    EXPECT_EQ(root->presentedViewController(), moments);
    long tag = -1;
    ASSERT_TRUE(presentedScreen(moments, &tag));
    EXPECT_EQ(tag, 7);
    EXPECT_TRUE(displayHelp(root)) << "found over the moments screens";
    settle();
    EXPECT_EQ(moments->presentedViewController()->presentedViewController(), nullptr);

    // Without internet the local help list, as a form sheet.
    show();
    // Changed before the call, since the entry chooses between the online page and the local list
    // from the reachability at that moment.
    services->internet = false;
    ASSERT_TRUE(displayHelp(root));
    EXPECT_TRUE(is<VLLocalHelpTableViewControlleriPhone>(presentedScreen(root)));
    EXPECT_EQ(root->presentedViewController()->modalPresentationStyle(), pf::ModalPresentationStyle::FormSheet);
}

TEST_F(ScreenRouterTest, TabletCardSizesAndTheGettingStartedTag) {
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    struct Case {
        const char* name;
        bool flow;
        std::function<bool()> call;
        long tag;
        pf::Size size;
    };
    // An empty size stands for the platform default, which the entries that set no card size must
    // leave alone. During the getting started flow two entries give up their own tags, 18 and 4,
    // and use 9, so they block and are blocked by the getting started screen.
    const std::vector<Case> cases = {
        {"welcome", false, [this] { return displayWelcomeScreen(root); }, 16, {480, 500}},
        {"connect to drive", false, [this] { return displayConnectToDriveScreen(root); }, 18, {480, 500}},
        {"connect to drive in the flow", true, [this] { return displayConnectToDriveScreen(root); }, 9, {}},
        {"device selection in the flow", true, [this] { return displayDeviceSelection(root); }, 9, {}},
        {"device selection", false, [this] { return displayDeviceSelection(root); }, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        services->gettingStartedFlow = c.flow;
        ASSERT_TRUE(c.call());
        long tag = -1;
        ASSERT_TRUE(presentedScreen(root, &tag));
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(root->presentedViewController()->preferredContentSize(), c.size);
    }
    // On a phone the cards keep the default size.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
    show();
    ASSERT_TRUE(displayWelcomeScreen(root));
    EXPECT_EQ(root->presentedViewController()->preferredContentSize(), pf::Size());
}

// Each entry must open its page by the right index, with title and URL to match. The update page
// takes tag 7, the same as help itself, while the other two share 26.
TEST_F(ScreenRouterTest, HelpPageEntriesOpenTheirOwnPages) {
    struct Case {
        const char* name;
        std::function<bool()> call;
        long page;
        long tag;
        const char* title;
    };
    const std::vector<Case> cases = {
        {"update", [this] { return presentUpdateHelp(root); }, 9, 7, "Update Software"},
        {"battery life", [this] { return showConservingBatteryLife(root); }, 10, 26, "Conserving Battery Life"},
        {"storage device", [this] { return showConnectYourHalvornStorageDevice(root); }, 1, 26,
         "Connecting To Your Device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        ASSERT_TRUE(c.call());
        settle();
        long tag = -1;
        auto page = std::dynamic_pointer_cast<VLWebStaticContentViewControlleriPhone>(presentedScreen(root, &tag));
        ASSERT_TRUE(page);
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(page->titleString, c.title);
        // Asserted first because the optional is dereferenced on the next line.
        ASSERT_TRUE(pathFilenameForHelpIndex(c.page));
        EXPECT_EQ(page->urlString, *pathFilenameForHelpIndex(c.page));
        EXPECT_FALSE(page->navigationItem()->rightBarButtonItem()) << "no Close button";
    }
}

TEST_F(ScreenRouterTest, NothingIsPresentedOverTheMoviePlayer) {
    auto movie = pf::MoviePlayerViewController::create();
    root->presentViewController(movie, false);
    settle();
    int completions = 0;
    EXPECT_FALSE(showConservingBatteryLife(root));
    EXPECT_FALSE(presentGettingStartedScreen(root));
    // Even with the argument that asks for other screens to be dismissed first, the movie is
    // neither removed nor covered, and the completion is dropped along with the refused request.
    EXPECT_FALSE(presentInNavigationHierarchyModally(
        root, ViewController::create(), true, [&] { ++completions; }, true, 26, false));
    settle();
    EXPECT_EQ(root->presentedViewController(), movie);
    EXPECT_EQ(movie->presentedViewController(), nullptr);
    // Both forms of dismissal are tried. Since the movie stays, the completion must not run
    // either, which the count of 0 confirms.
    dismissModals(root, nullptr, true, [&] { ++completions; });
    dismissModals(root);
    settle();
    EXPECT_EQ(root->presentedViewController(), movie) << "the movie stays";
    EXPECT_EQ(completions, 0);
}

TEST_F(ScreenRouterTest, AScreenAskedForAgainIsPresentedOnceAndEveryCompletionRunsOnce) {
    // A tag no entry uses works like any other.
    int first = 0, again = 0;
    auto screen = ViewController::create();
    ASSERT_TRUE(presentInNavigationHierarchyModally(
        root, screen, true, [&] { ++first; }, false, 99, true));
    settle();
    auto container = root->presentedViewController();
    ASSERT_TRUE(container);
    // A different controller object under the same tag: the tag alone decides that the screen is
    // already up, so the new object is not shown and the call still answers yes.
    EXPECT_TRUE(presentInNavigationHierarchyModally(
        root, ViewController::create(), true, [&] { ++again; }, false, 99, true));
    settle();
    EXPECT_EQ(root->presentedViewController(), container);
    EXPECT_EQ(container->presentedViewController(), nullptr);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(again, 1) << "already up: the completion runs at once";

    // Asked for again while what stood is being dismissed: one screen, both completions after it.
    show();
    ASSERT_TRUE(displaySettings(root));
    settle();
    int pageShown = 0, askedAgain = 0;
    // The settings are up, so this request first has to dismiss them. The next one arrives during
    // that dismissal, and its completion has to wait until the first request's screen is standing.
    ASSERT_TRUE(presentInNavigationHierarchyModally(
        root, ViewController::create(), true, [&] { ++pageShown; }, true, 26, false));
    ASSERT_TRUE(presentInNavigationHierarchyModally(
        root, ViewController::create(), true, [&] { ++askedAgain; }, true, 26, false));
    EXPECT_EQ(askedAgain, 0) << "not before the screen stands";
    settle();
    long tag = -1;
    ASSERT_TRUE(presentedScreen(root, &tag));
    EXPECT_EQ(tag, 26);
    EXPECT_EQ(root->presentedViewController()->presentedViewController(), nullptr);
    // Each completion belongs to its own request: neither may be lost when the two are merged into
    // one screen, nor run twice.
    EXPECT_EQ(pageShown, 1);
    EXPECT_EQ(askedAgain, 1);
}

TEST_F(ScreenRouterTest, DismissalRunsTheCompletionExactlyOnce) {
    int completions = 0;
    // With nothing to dismiss there is no animation to wait for, so the completion has run by the
    // time the call returns. A null completion must be accepted as well.
    dismissModals(root, nullptr, true, [&] { ++completions; });
    EXPECT_EQ(completions, 1) << "nothing presented: at once";
    dismissModals(root, nullptr, true, nullptr);

    ASSERT_TRUE(displaySettings(root));
    settle();
    dismissModals(root, nullptr, true, [&] { ++completions; });
    settle();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // The "Close" button dismisses the screen.
    ASSERT_TRUE(displaySettings(root));
    settle();
    // Goes through the button the router added, not through dismissModals, so the button's own
    // action is covered too.
    ASSERT_TRUE(UITestDriver::tapBarItem("Close"));
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ScreenRouterTest, RefusalsAnswerNoAndLogWhy) {
    // A null screen is refused before anything else happens, although nothing on the root would
    // stand in its way.
    EXPECT_FALSE(presentInNavigationHierarchyModally(root, nullptr, true, nullptr, false, 6, true));
    int completions = 0;
    // Never shown in a window, so it cannot present. The entry must pass that refusal on as a no,
    // and must not run the completion for a screen that never appeared.
    auto offScreen = VLBackgroundPlaybackViewController::create();
    EXPECT_FALSE(presentInNavigationHierarchyModally(
        offScreen, ViewController::create(), true, [&] { ++completions; }, false, 6, true))
        << "the platform refuses a presenter that is not on screen";
    EXPECT_EQ(offScreen->presentedViewController(), nullptr);
    EXPECT_EQ(completions, 0);
    // All these conditions are turned against the entries together, so the message expected in a
    // row is what that entry reports when they fail at the same time. Rows with a null message
    // check the answer only.
    services->service = 0;
    services->ecoMode = false;
    services->brisola = false;
    services->postpone = true;
    struct Case {
        const char* name;
        std::function<bool()> call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"eco mode", [this] { return displayEcoModeStatus(root); },
         "Eco Mode not supported by API - not displaying vc"},
        {"wi-fi", [this] { return displayWifiConnections(root); }, "Wi-Fi VC not displayed - service status not up"},
        {"secure wireless", [this] { return displaySecureWirelessConnection(root); },
         "Secure Wireless Connection VC not displayed - service status not up"},
        {"auto-upload", [this] { return displayAutoUploadSettingsScreen(root); },
         "Auto-upload not supported - not displaying vc"},
        {"picker", [this] { return displayAutoUploadFilePicker(root); },
         "Auto Upload File Picker VC not displayed - service status not up"},
        {"ferrowyn card", [this] { return displayFerrowynCardNew(root); },
         "Ferrowyn GS Card VC not displayed - service status not up, device is not Brisola"},
        {"shared folders card", [this] { return displaySharedFoldersCardNew(root); },
         "SharedFolders GS Card VC not displayed - service status not up, device is not Brisola"},
        {"help page", [this] { return presentHelpForUrl(root, std::nullopt, "Help"); },
         "Help VC cannot be presented - nil url"},
        {"device selection", [this] { return displayDeviceSelection(root); }, nullptr},
        {"getting started", [this] { return presentGettingStartedScreen(root); }, nullptr},
        {"scanner", [this] { return presentScannerStatusScreen(root); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for every row, otherwise a message logged by an earlier one could satisfy the
        // check.
        lines.clear();
        EXPECT_FALSE(c.call());
        if (c.message) {
            EXPECT_TRUE(logged(c.message));
        }
    }
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ScreenRouterTest, CloseIsRetitledAfterALanguageChange) {
    ASSERT_TRUE(displaySettings(root));
    settle();
    auto settings = presentedScreen(root);
    // "Edit" is given a French translation below as well. That it keeps its title therefore shows
    // that the router leaves foreign buttons alone, not that a translation was lacking.
    auto other = std::make_shared<pf::BarButtonItem>("Edit", pf::BarButtonItemStyle::Plain, [] {});
    auto plain = ViewController::create();
    plain->navigationItem()->setRightBarButtonItem(other);

    const std::string bundle = home_.path() + "/bundle";
    std::filesystem::create_directories(bundle);
    std::filesystem::copy_file(pftest::sourceDir() + "/resources/Info.plist", bundle + "/Info.plist");
    // The temporary stream closes the file at the end of this statement, before the bundle is
    // switched and the language is set.
    std::ofstream(bundle + "/fr.strings") << "\"Close\" = \"Fermer\";\n\"Edit\" = \"Modifier\";\n";
    setenv("PELLORAN_BUNDLE", bundle.c_str(), 1);
    setVLLanguage(1);
    updateDefaultControlsForLanguageChange(settings);
    updateDefaultControlsForLanguageChange(plain);
    // Copied out while French is still active, so that the language and the bundle can be restored
    // before any of the checks run.
    const std::string closeTitle = settings->navigationItem()->rightBarButtonItem()->title();
    setVLLanguage(0);
    unsetenv("PELLORAN_BUNDLE");
    EXPECT_EQ(closeTitle, "Fermer");
    EXPECT_EQ(other->title(), "Edit") << "other right bar buttons keep their titles";
    EXPECT_TRUE(isModal(settings));
    EXPECT_FALSE(isModal(root));
}

TEST_F(ScreenRouterTest, CloudEntryNeedsTheInternet) {
    // With the internet reachable but the device's API too old, the entry still answers yes, but
    // puts up the firmware update screen instead of the cloud one.
    services->cloudRevision = false;
    ASSERT_TRUE(showCloudScreenForCloudType(root, 2));
    EXPECT_TRUE(is<VLSettingsUpdateFWForCloudServicesViewController>(presentedScreen(root)));

    struct Case {
        const char* name;
        bool ap, wifi, router, internet;
    };
    // The revision is still refused from above, yet these cases must end in the alert and not in
    // the update screen: the connection is examined before the API revision.
    for (const Case& c : {Case{"direct wi-fi", false, true, false, false}, Case{"router", false, false, true, false}}) {
        SCOPED_TRACE(c.name);
        show();
        services->apMode = c.ap, services->wifi = c.wifi, services->router = c.router, services->internet = c.internet;
        EXPECT_FALSE(showCloudScreenForCloudType(root, 1));
        // The refusal shows itself as a queued alert and not as a presented screen, so the entry
        // answers no while the user still gets a message.
        EXPECT_TRUE(VLAlertManager::sharedManager()->isQueuingAlertWithTag(1034));
        EXPECT_EQ(root->presentedViewController(), nullptr);
        // Without this the alert of the first case would still be queued and would satisfy the
        // check of the second.
        VLAlertManager::sharedManager()->discardAllAlerts();
    }
}

// Follows the alert's answer from the button back to the router, in three rounds: cancelled,
// confirmed without routing, and confirmed with it. Each round asks for the cloud screen anew,
// because answering uses up the alert.
TEST_F(ScreenRouterTest, OkOnNoInternetAccessInAccessPointModeOpensTheWiFiList) {
    VLAlertConnectionFactsProvider::setCurrent(std::make_shared<ApModeConnection>());
    services->apMode = true;
    EXPECT_FALSE(showCloudScreenForCloudType(root, 1));
    // The alert is only queued by the entry, so time has to pass before there is a button to
    // answer.
    settle();
    EXPECT_TRUE(UITestDriver::answerAlert("Cancel"));
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr) << "Cancel does nothing";

    // The base screen hands the answer on to the router only through the routing installed at launch;
    // without it the answer goes nowhere, and the missing routing is reported by name.
    VLBaseScreenRoutingProvider::setCurrent(nullptr);
    EXPECT_FALSE(showCloudScreenForCloudType(root, 1));
    settle();
    {
        // Kept in a scope of its own, so that it listens only while the alert is answered and the
        // missing routing can be reported.
        HeardMissingServices heard;
        EXPECT_TRUE(UITestDriver::answerAlert("Ok"));
        settle();
        EXPECT_TRUE(heard.heard("VLBaseScreenRouting"));
    }
    EXPECT_EQ(root->presentedViewController(), nullptr) << "no routing installed";

    // Puts back what SetUp had installed. The same answer now reaches the router, which opens the
    // Wi-Fi list on the root.
    installBaseScreenRouting();
    EXPECT_FALSE(showCloudScreenForCloudType(root, 1));
    settle();
    EXPECT_TRUE(UITestDriver::answerAlert("Ok"));
    settle();
    EXPECT_TRUE(is<VLConnectToViewControlleriPhone>(presentedScreen(root)));
}

}  // namespace
