/*
 * Builds and runs the browse screen: a table of categories under an action bar, with an inner
 * navigation container laid over it for the opened category. A row tap goes from
 * didSelectRowAtIndexPath to handleSelectionWithTag, which stores the choice, replaces the
 * container and pushes the category's screen unless the delegate takes it over. The connection
 * state shapes the table, so section count, row count and row tags must follow the same answer.
 * setContainerShown keeps either the container or the table visible, and activeControllerType_
 * records the open category. A container needs the view, so viewDidLoad builds the first one.
 */
#include "app/phone/VLBrowseTableViewControlleriPhone.h"

#include <filesystem>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLMenuOverlay.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLFetchKeys.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/moments/VLMomentsOpening.h"
#include "app/netmanager/ProxyManager.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLBrowseMenuAppNeighbours.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemDocumentsViewControlleriPhone.h"
#include "app/phone/VLItemFolderBrowseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLItemMusicBaseViewControlleriPhone.h"
#include "app/phone/VLItemPhotosViewControlleriPhone.h"
#include "app/phone/VLItemVideosViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/phone/VLRecentlyViewedViewControlleriPhone.h"
#include "app/settings/VLConnectivityView.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLGenericHeader.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

namespace {

// The slot's 90 points plus the action bar's height give the top of the table. The panel's 60
// points are also the distance the table moves when the panel appears.
constexpr double kBrowseConnectivityHeight = 90;
constexpr double kBrowseConnectPanelHeight = 60;
constexpr char kBrowseCellIdentifier[] = "CellRootiPhone";
constexpr char kBrowseFerrowynCardsShownKey[] = "com.halvorn.pelloran.kVLVLFerrowynGSCardsShownKey";
constexpr long kBrowseActivePersistedFetchOverLimit = 21;

// Remembers the screen whose view loaded last, as the fallback for current(). Being weak, it does
// not keep the screen alive and simply yields null once the screen is gone.
std::weak_ptr<VLBrowseTableViewControlleriPhone>& browseLastLoaded() {
    static std::weak_ptr<VLBrowseTableViewControlleriPhone> last;
    return last;
}

/// The settings' connectivity diagram in the menu's slot: the menu's calls
/// reach it, and a tap on it reaches the menu.
class BrowseConnectivityDiagram final : public VLConnectivityViewSlot,
                                        public VLConnectivityViewDelegate,
                                        public std::enable_shared_from_this<BrowseConnectivityDiagram> {
public:
    // The browse screen is held weakly because it holds this object in turn; a strong pointer here
    // would keep both alive for good.
    BrowseConnectivityDiagram(std::shared_ptr<VLConnectivityView> view,
                              std::weak_ptr<VLBrowseTableViewControlleriPhone> browse)
        : view_(std::move(view)), browse_(std::move(browse)) {}
    // Separate from the constructor because shared_from_this() works only once a shared_ptr owns
    // the object. Without this call, taps on the diagram do not reach the menu.
    void attach() { view_->setConnectivityViewDelegate(shared_from_this()); }
    void updateConnectivityState() override { view_->updateConnectivityState(); }
    void updateImages() override { view_->updateImages(); }
    void setThemeStyle(long style) override {
        // The style is stored first and applied second, since the view applies its current style.
        view_->setThemeStyle(style);
        view_->applyCurrentThemeStyle();
    }
    void didPerformConnectivityViewGesture(pf::GestureRecognizer& recognizer) override {
        // The gesture arrives by reference, while the menu takes a shared object, hence
        // shared_from_this(). If the browse screen is gone, the tap is dropped.
        if (auto browse = browse_.lock()) browse->didPerformConnectivityViewGesture(recognizer.shared_from_this());
    }

private:
    std::shared_ptr<VLConnectivityView> view_;
    std::weak_ptr<VLBrowseTableViewControlleriPhone> browse_;
};

/// The layout "VLBrowseTableViewController": the connectivity diagram's slot
/// under the action bar, the connect panel and the menu table below it.
std::vector<pf::ObjectPtr> buildBrowseMenuNib(const pf::ObjectPtr& owner) {
    // Lays the views out by hand for the screen's bounds. Positions start at the action bar's
    // height, without the status bar; viewDidLoad adds that offset later.
    const pf::Rect bounds = pf::Screen::mainScreen()->bounds();
    const double w = bounds.size.width;
    const double top = VLBrowseTableViewControlleriPhone::kActionBarHeight;
    auto view = pf::View::create(bounds);
    view->setAutoresizesSubviews(true);
    auto slot = pf::View::create({0, top, w, kBrowseConnectivityHeight});
    slot->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    view->addSubview(slot);
    const double below = top + kBrowseConnectivityHeight;
    // The panel and the table start at the same height. This works because the panel starts
    // hidden, and setConnectPanelShown moves the table down before showing it.
    auto panel = pf::View::create({0, below, w, kBrowseConnectPanelHeight});
    panel->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    panel->setHidden(true);
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    // Centres a button 160 wide with 10 points of margin above and below. At a width of 320 it
    // runs from x = 80 to 240 and is 60 - 20 = 40 high.
    button->setFrame({w / 2 - 80, 10, 160, kBrowseConnectPanelHeight - 20});
    // A custom button's title is white: it stands on the brand blue, not on the light grey behind it.
    button->setBackgroundColor(halvornBlueColor());
    button->layer()->setCornerRadius(6);
    panel->addSubview(button);
    view->addSubview(panel);
    auto table = pf::TableView::create({0, below, w, bounds.size.height - below}, pf::TableViewStyle::Plain);
    table->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    view->addSubview(table);
    // The wiring is done only for an owner of this class. For another owner the bare view is
    // returned without outlets.
    if (auto screen = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(owner)) {
        screen->setOutlets(slot, table, panel, button);
        // A diagram given before (a test's) stays.
        if (auto diagram = screen->connectivityView() ? nullptr : VLConnectivityView::loadFromNib()) {
            diagram->setFrame(slot->bounds());
            diagram->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
            slot->addSubview(diagram);
            // The wrapper is what the screen sees as its connectivity view. It holds the real
            // diagram, which also sits in the slot as a subview.
            auto connectivity = std::make_shared<BrowseConnectivityDiagram>(diagram, screen);
            connectivity->attach();
            screen->setConnectivityView(connectivity);
        }
        // The view is set last, after the outlets, so the screen has its table and panel by the
        // time it counts as loaded.
        screen->setView(view);
    }
    return {view};
}

/// The item lists' questions of the browse screen.
/// The phone's root screen beside the one installed before (the tablet's).
class PhoneRootScreenFactory final : public VLRootScreenFactory {
public:
    explicit PhoneRootScreenFactory(std::shared_ptr<VLRootScreenFactory> other) : other_(std::move(other)) {}
    std::shared_ptr<pf::ViewController> makeRootScreen(bool tablet) override {
        // The phone's root screen is made here, and a tablet's is left to the factory installed
        // before. Without an earlier factory the answer is null.
        if (!tablet) return VLBrowseTableViewControlleriPhone::create();
        return other_ ? other_->makeRootScreen(tablet) : nullptr;
    }
    // The getting started screen comes from the earlier factory on both kinds of device.
    std::shared_ptr<pf::ViewController> makeGettingStartedScreen() override {
        return other_ ? other_->makeGettingStartedScreen() : nullptr;
    }

private:
    std::shared_ptr<VLRootScreenFactory> other_;
};

}  // namespace

// Answers with the installed neighbours; VLBrowseMenuAppNeighbours is the type named for when none
// have been set.
std::shared_ptr<VLBrowseMenuNeighbours> VLBrowseMenuNeighbours::current() {
    return VLBrowseMenuNeighboursProvider::requiredOr<VLBrowseMenuAppNeighbours>();
}

void installPhoneBrowseScreens() {
    // The current factory is read before it is replaced and then wrapped, so its tablet screens
    // stay reachable. A repeated call wraps the phone factory in another one, with the same
    // answers.
    VLRootScreenFactoryProvider::setCurrent(
        std::make_shared<PhoneRootScreenFactory>(VLRootScreenFactoryProvider::current()));
    VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
}

// ---- Construction

VLBrowseTableViewControlleriPhone::VLBrowseTableViewControlleriPhone() : VLBackgroundPlaybackViewController(kNibName) {}

// The screen must be owned by a shared_ptr before its view loads, because setOutlets and
// viewDidLoad both take their own pointer through browseSelf().
std::shared_ptr<VLBrowseTableViewControlleriPhone> VLBrowseTableViewControlleriPhone::create() {
    return std::make_shared<VLBrowseTableViewControlleriPhone>();
}

// The app delegate's browse screen comes first. If there is no app delegate, or its screen is of
// another class, the last one loaded is used, and that may be null.
std::shared_ptr<VLBrowseTableViewControlleriPhone> VLBrowseTableViewControlleriPhone::current() {
    if (auto app = VLAppDelegateProvider::current()) {
        if (auto own = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(app->browseScreen())) return own;
    }
    return browseLastLoaded().lock();
}

// Turns the const base pointer into an owning pointer of this class. It cannot be used in the
// constructor or destructor, where no shared_ptr owns the object.
std::shared_ptr<VLBrowseTableViewControlleriPhone> VLBrowseTableViewControlleriPhone::browseSelf() const {
    return std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(std::const_pointer_cast<pf::ViewController>(
        std::static_pointer_cast<const pf::ViewController>(shared_from_this())));
}

// Cancels the delayed work keyed on this object and detaches it from the observers, the overlay,
// the action bar and the table, so that none of them calls back into a destroyed screen.
VLBrowseTableViewControlleriPhone::~VLBrowseTableViewControlleriPhone() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    removeInitialObservers();
    if (fauxPopover_) fauxPopover_->removeFromScreen();
    if (actionBarProxy_) {
        actionBarProxy_->prepareForRemoval();
        actionBarProxy_->setProxyDelegate(nullptr);
    }
    // The table is held weakly, so it may already be gone. If something else still keeps it, its
    // data source and delegate are cleared here.
    if (auto table = rootTableView_.lock()) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

void VLBrowseTableViewControlleriPhone::setOutlets(std::shared_ptr<pf::View> connectivitySlot,
                                                   std::shared_ptr<pf::TableView> table,
                                                   std::shared_ptr<pf::View> connectView,
                                                   std::shared_ptr<pf::Button> connectButton) {
    connectivitySlot_ = std::move(connectivitySlot);
    // Stored weakly: the view hierarchy owns the table. The table itself must not be null, as its
    // data source and delegate are set right below.
    rootTableView_ = table;
    connectView_ = std::move(connectView);
    connectButton_ = std::move(connectButton);
    auto me = browseSelf();
    table->setDataSource(me);
    table->setDelegate(me);
    // The flag starts from the panel's real state, hidden in the layout built above.
    // setConnectPanelShown relies on it to tell whether the table has already been moved.
    connectPanelShown_ = connectView_ && !connectView_->isHidden();
}

bool VLBrowseTableViewControlleriPhone::isTabletMenu() const {
    // Decided by the device idiom, so the answer does not change with window size. Where it is
    // true, viewDidLoad builds neither an action bar nor an inner container.
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

double VLBrowseTableViewControlleriPhone::statusBarOffset() const {
    // The fixed offset is used twice: viewDidLoad moves the layout down by it, and containerFrame
    // starts below it. Both must use the same value, or the container would not line up with the
    // bar.
    return 20;
}

pf::Rect VLBrowseTableViewControlleriPhone::containerFrame() const {
    const pf::Rect bounds = const_cast<VLBrowseTableViewControlleriPhone*>(this)->view()->bounds();
    // The container fills what is left below the status bar and the action bar. With a view 480
    // high and a top of t, its height is 480 - t, so it ends at the bottom edge.
    const double top = statusBarOffset() + kActionBarHeight;
    return {0, top, bounds.size.width, bounds.size.height - top};
}

std::shared_ptr<pf::NavigationController> VLBrowseTableViewControlleriPhone::navigationControllerForScreens() const {
    return navigationControllerForScreens_;
}

unsigned long VLBrowseTableViewControlleriPhone::supportedInterfaceOrientations() const {
    // The menu and the categories opened inside it stay in portrait, as the layout is built for
    // that shape.
    return pf::kInterfaceOrientationMaskPortrait;
}

void VLBrowseTableViewControlleriPhone::presentViewController(const std::shared_ptr<pf::ViewController>& controller,
                                                              bool animated, std::function<void()> completion) {
    pf::ViewController::presentViewController(controller, animated, std::move(completion));
}

void VLBrowseTableViewControlleriPhone::addAppFlowStep(const std::string& step) const {
    if (auto app = VLAppDelegateProvider::current()) app->addAppFlowStep(step);
}

// ---- Life cycle

void VLBrowseTableViewControlleriPhone::loadView() {
    // The layout is registered once under its name; one registered earlier under that name is
    // kept. Loading it runs the builder, which sets the outlets and the view on this screen.
    if (!pf::Nib::exists(kNibName))
        pf::Nib::registerNib(kNibName, pf::Screen::mainScreen()->bounds().size, buildBrowseMenuNib);
    pf::Nib::loadNibNamed(kNibName, browseSelf());
    // If the layout did not set a view, the base class makes one, so the screen does not end up
    // without any.
    if (!isViewLoaded()) pf::ViewController::loadView();
}

void VLBrowseTableViewControlleriPhone::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    // From here on current() can find this screen even if the app delegate does not name it.
    browseLastLoaded() = browseSelf();
    const bool phone = !isTabletMenu();
    if (phone) view()->setBackgroundColor(mainScreenBackgroundColor());
    addInitialObservers();
    if (auto outer = navigationController()) outer->setNavigationBarHidden(true);
    auto table = rootTableView();
    if (table) {
        table->setBackgroundColor(tableScreenBackgroundColor());
        table->setSeparatorStyle(pf::TableViewCellSeparatorStyle::SingleLine);
        table->setSeparatorColor(tableScreenBackgroundColor());
    }
    setEdgesForExtendedLayout(0);
    startUp_ = true;
    const double dy = statusBarOffset();
    if (phone) {
        // The bar must be created and its view added before resetNavigationlayout, which brings
        // that view above the new container.
        actionBarProxy_ = VLActionBarProxy::create();
        actionBarProxy_->setSmallDisplay(true);
        actionBarProxy_->setOverlayLayoutType(2);
        actionBarProxy_->setProxyDelegate(browseSelf());
        actionBarView_ = actionBarProxy_->actionBarController()->actionBarWithFrame(
            {0, dy, view()->bounds().size.width, kActionBarHeight});
        view()->addSubview(actionBarView_);
        resetNavigationlayout();
        // Only this first container is a child screen.
        addChildViewController(navigationControllerForScreens_);
        // Completes the parenting begun by addChildViewController. resetNavigationlayout skips
        // this pair for the first container and does it itself for later ones.
        navigationControllerForScreens_->didMoveToParentViewController(browseSelf());
        if (actionBarView_) view()->bringSubviewToFront(actionBarView_);
    }
    // Moves the views of the layout down by the status bar offset. The table also loses that much
    // height: moved down by 20 and made 20 shorter, its bottom edge stays where it was. Missing
    // views are skipped.
    for (const auto& moved : {connectivitySlot_, std::static_pointer_cast<pf::View>(table), connectView_}) {
        if (!moved) continue;
        pf::Rect frame = moved->frame();
        frame.origin.y += dy;
        if (moved == table) frame.size.height -= dy;
        moved->setFrame(frame);
    }
    createMenuItemsArray();
    if (connectButton_) {
        connectButton_->setTitle(VLLocalizedString("CONNECT"), pf::kControlStateNormal);
        std::weak_ptr<VLBrowseTableViewControlleriPhone> weak = browseSelf();
        // The button is held by this screen, so a strong capture in its action would form a cycle.
        // The weak one lets the screen be released.
        connectButton_->addTarget(
            [weak] {
                if (auto s = weak.lock()) s->connectToSomething(nullptr);
            },
            pf::kControlEventTouchUpInside);
    }
}

void VLBrowseTableViewControlleriPhone::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    // Menus left open from an earlier appearance are closed before the screen shows again.
    hideMenus();
    if (auto outer = navigationController()) outer->setNavigationBarHidden(true);
    if (auto connectivity = connectivityView()) {
        connectivity->updateConnectivityState();
        connectivity->setThemeStyle(0);
    }
    // The reload also asks for the section count again, which brings the connect panel in line
    // with the current connection. A hidden table means a category is open, so no reload is
    // needed.
    if (auto table = rootTableView(); table && !table->isHidden()) table->reloadData();
}

void VLBrowseTableViewControlleriPhone::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    updateNavigationBarButtons();
    updateNavigationLayout();
    if (auto table = rootTableView(); table && !table->isHidden()) table->reloadData();
    // With an empty container no category screen is in charge, so this screen takes the action bar
    // back as its delegate. With a category open the delegate is left alone.
    if (actionBarProxy_ && navigationControllerForScreens_ &&
        navigationControllerForScreens_->viewControllers().empty())
        actionBarProxy_->setProxyDelegate(browseSelf());
    // The getting started screens are loaded once this screen has appeared, and only if the
    // neighbours say there are some.
    if (auto app = VLAppDelegateProvider::current();
        app && VLBrowseMenuNeighbours::current()->gettingStartedScreensAvailable())
        app->loadGettingStartedController();
}

// ---- The menu

void VLBrowseTableViewControlleriPhone::createMenuItemsArray() {
    auto api = VLAPIVersionsManager::sharedInstance();
    // Rebuilt from scratch on each call, so support that changes with the API version is picked
    // up. The list has four entries, plus Moments in front and Recent at the end where supported,
    // so six at most.
    orderedMenuItems_.clear();
    if (api->isMomentsSupported()) orderedMenuItems_.push_back(kTagMoments);
    for (long tag : {kTagVideos, kTagPhotos, kTagMusic, kTagDocuments}) orderedMenuItems_.push_back(tag);
    if (api->isRecentlyViewedItemsSupported()) orderedMenuItems_.push_back(kTagRecent);
}

void VLBrowseTableViewControlleriPhone::setConnectPanelShown(bool shown) {
    // The table asks for its sections often, and this method is called each time. Without the
    // comparison the table would move down again with every reload.
    if (!connectView_ || shown == connectPanelShown_) return;
    connectPanelShown_ = shown;
    const double shift = connectView_->frame().size.height;
    if (auto table = rootTableView()) {
        pf::Rect frame = table->frame();
        // Position and height change by opposite amounts, so the bottom edge stays. Showing the
        // 60-point panel moves a table at y 150 with height 300 to y 210 with height 240, and
        // hiding it reverses that.
        frame.origin.y += shown ? shift : -shift;
        frame.size.height += shown ? -shift : shift;
        table->setFrame(frame);
    }
    connectView_->setHidden(!shown);
}

long VLBrowseTableViewControlleriPhone::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    // Besides counting, this is where the connect panel follows the connection: two sections and
    // no panel when connected, one section with the panel when not.
    const bool connected = deviceConnectionOK();
    setConnectPanelShown(!connected);
    return connected ? 2 : 1;
}

long VLBrowseTableViewControlleriPhone::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    // The list is rebuilt before it is counted, so the count here and the tags from
    // tagForRowAtIndexPath come from the same entries.
    createMenuItemsArray();
    // Without a connection the only row is the local content. With one, section 0 has the media
    // categories and section 1 the device's folders and the local content.
    if (!deviceConnectionOK()) return section == 0 ? 1 : 0;
    return section == 0 ? static_cast<long>(orderedMenuItems_.size()) : 2;
}

// Must mirror numberOfRowsInSection: a row counted there needs a tag here. Positions outside the
// table give -1, which handleSelectionWithTag does not open.
long VLBrowseTableViewControlleriPhone::tagForRowAtIndexPath(const pf::IndexPath& indexPath) const {
    if (!deviceConnectionOK())
        return indexPath.section == 0 && indexPath.row == 0 ? static_cast<long>(kTagLocalContent) : -1L;
    if (indexPath.section == 0) {
        const auto row = static_cast<std::size_t>(indexPath.row);
        // The size check covers a row number from before the list was rebuilt shorter.
        return row < orderedMenuItems_.size() ? orderedMenuItems_[row] : -1;
    }
    if (indexPath.section == 1)
        return indexPath.row == 0 ? static_cast<long>(kTagDeviceFolders) : static_cast<long>(kTagLocalContent);
    return -1;
}

namespace {

std::string browseRowTitle(long tag) {
    switch (tag) {
        case VLBrowseTableViewControlleriPhone::kTagVideos:
            return VLLocalizedString("Videos");
        case VLBrowseTableViewControlleriPhone::kTagPhotos:
            return VLLocalizedString("Photos");
        case VLBrowseTableViewControlleriPhone::kTagMusic:
            return VLLocalizedString("Music");
        case VLBrowseTableViewControlleriPhone::kTagDocuments:
            return VLLocalizedString("Documents");
        case VLBrowseTableViewControlleriPhone::kTagRecent:
            return VLLocalizedString("Recent");
        case VLBrowseTableViewControlleriPhone::kTagMoments:
            return VLLocalizedString("Moments");
        case VLBrowseTableViewControlleriPhone::kTagDeviceFolders:
            // The title carries the network name. If that is unknown it is replaced by an empty
            // text, so the title ends after "On ".
            return pf::format(VLLocalizedString("On %@"),
                              VLPelloranConnectionManager::sharedInstance()->pelloranSSID().value_or(""));
        case VLBrowseTableViewControlleriPhone::kTagLocalContent:
            return pf::format(VLLocalizedString("On %@"), pf::Device::currentDevice()->name());
        default:
            return std::string();
    }
}

/// The category count of a media row, empty while unknown (-1) and for the folder rows.
std::string browseRowDetail(long tag) {
    auto data = VLDataManager::sharedInstance();
    long long count = -1;
    switch (tag) {
        case VLBrowseTableViewControlleriPhone::kTagVideos:
            count = data->totalNumberOfVideos();
            break;
        case VLBrowseTableViewControlleriPhone::kTagPhotos:
            count = data->totalNumberOfPhotos();
            break;
        case VLBrowseTableViewControlleriPhone::kTagMusic:
            count = data->totalNumberOfMusic();
            break;
        case VLBrowseTableViewControlleriPhone::kTagDocuments:
            count = data->totalNumberOfDocuments();
            break;
        case VLBrowseTableViewControlleriPhone::kTagRecent:
            count = data->totalNumberOfRecentlyViewed();
            break;
        case VLBrowseTableViewControlleriPhone::kTagMoments:
            count = data->totalNumberOfMoments();
            break;
        default:
            break;
    }
    // A count of 0 is shown as "0"; only a negative one leaves the text empty. The folder rows
    // keep the initial -1 and so take the same way.
    return count < 0 ? std::string() : pf::format("%ld", static_cast<long>(count));
}

/// The content type marking a row on a tablet.
unsigned long browseContentTypeForTag(long tag) {
    // The tag is the index into this table: tag 0 gives 1 and tag 7 gives 8. A tag outside 0 to 7,
    // such as -1, gives 0, so changing the tags' order means changing this table too.
    static constexpr unsigned long kTypes[] = {1, 3, 2, 4, 12, 5, 7, 8};
    return tag >= 0 && tag < 8 ? kTypes[tag] : 0;
}

}  // namespace

std::shared_ptr<pf::TableViewCell> VLBrowseTableViewControlleriPhone::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kBrowseCellIdentifier);
    if (!cell) {
        // The look of a selected row is set once, when the cell is made, and survives reuse. What
        // depends on the row is set again below for new and reused cells alike.
        cell = pf::TableViewCell::create(pf::TableViewCellStyle::Value1, kBrowseCellIdentifier);
        auto selected = pf::View::create(cell->bounds());
        selected->setBackgroundColor(halvornBlueColor());
        cell->setSelectedBackgroundView(selected);
        cell->textLabel()->setHighlightedTextColor(pf::Color::whiteColor());
        if (cell->detailTextLabel()) cell->detailTextLabel()->setHighlightedTextColor(pf::Color::whiteColor());
    }
    const long tag = tagForRowAtIndexPath(indexPath);
    // didSelectRowAtIndexPath reads this tag back, so a tap opens the category the cell was drawn
    // for.
    cell->setTag(tag);
    cell->textLabel()->setText(browseRowTitle(tag));
    if (cell->detailTextLabel()) cell->detailTextLabel()->setText(browseRowDetail(tag));
    cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
    if (isTabletMenu()) {
        auto main = delegate();
        // On a tablet the row whose content type matches the delegate's gets a checkmark in place
        // of the arrow. Without a delegate or a type no row is marked.
        auto marked = main ? main->searchContentType() : std::nullopt;
        if (marked && *marked == browseContentTypeForTag(tag))
            cell->setAccessoryType(pf::TableViewCellAccessoryType::Checkmark);
    }
    tableView->deselectRowAtIndexPath(indexPath, true);
    return cell;
}

std::optional<double> VLBrowseTableViewControlleriPhone::heightForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                                  long) {
    return kHeaderHeight;
}

std::shared_ptr<pf::View> VLBrowseTableViewControlleriPhone::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>& tableView, long section) {
    auto header = std::dynamic_pointer_cast<VLGenericHeader>(
        tableView->dequeueReusableCellWithIdentifier(kVLGenericHeaderIdentifier));
    if (!header) header = VLGenericHeader::initWithStyle(pf::TableViewCellStyle::Default, kVLGenericHeaderIdentifier);
    // "Media Libraries" heads only the first section while connected. The second section, and the
    // single one without a connection, are headed "Folders".
    const bool media = deviceConnectionOK() && section == 0;
    header->textLabel()->setText(VLLocalizedString(media ? "Media Libraries" : "Folders"));
    if (header->detailTextLabel()) header->detailTextLabel()->setText(std::string());
    header->setUserInteractionEnabled(false);
    return header;
}

void VLBrowseTableViewControlleriPhone::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                const pf::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    auto connection = VLPelloranConnectionManager::sharedInstance();
    // Without a connection the single row leads straight to the on-device content and skips
    // handleSelectionWithTag, so no category is stored for the device. The manual-tap flag is
    // raised here and lowered for a normal selection.
    if (!deviceConnectionOK() && indexPath.section == 0) {
        connection->setLocalContentManuallyTapped(true);
        auto main = delegate();
        // The own screen is loaded only if there is no delegate or it answers false.
        if (!main || !main->loadOnDeviceCategoryAndAutoNavigate(false)) loadOnDeviceScreenAndAutoNavigate(false);
        return;
    }
    connection->setLocalContentManuallyTapped(false);
    if (auto main = delegate()) main->clearSearchKeyword();
    auto cell = tableView->cellForRowAtIndexPath(indexPath);
    // The cell's tag is preferred over a new calculation, as it is what the user saw. The index
    // path serves if the table has no cell for the row. False means the stored stack is not
    // followed.
    handleSelectionWithTag(cell ? cell->tag() : tagForRowAtIndexPath(indexPath), false);
}

// ---- Opening a category

void VLBrowseTableViewControlleriPhone::pushIntoContainer(const std::shared_ptr<pf::ViewController>& screen) {
    // Does nothing without a container, which is the case on a tablet.
    if (!screen || !navigationControllerForScreens_) return;
    auto container = navigationControllerForScreens_;
    screen->view()->setFrame(container->view()->bounds());
    // The container is shown before the push, and the action bar is raised after that so that it
    // stays reachable above the container.
    setContainerShown(true);
    if (actionBarView_) view()->bringSubviewToFront(actionBarView_);
    container->pushViewController(screen, true);
}

// The common way into a category for row taps and for performNavigation. autoNavigate says whether
// the stored navigation stack is to be followed. In the cases below, a delegate that answers true
// has opened the category itself, and no screen is pushed here.
void VLBrowseTableViewControlleriPhone::handleSelectionWithTag(long tag, bool autoNavigate) {
    if (auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice()) {
        device->lastAccessedMainScreenType = tag;
        // A plain tap starts the category from its top, so the stored path is emptied. With
        // autoNavigate it is kept, because the new screen is to follow it. The tag is set
        // beforehand, so both are stored together.
        if (!autoNavigate) device->removeAllNavigationItemsFromTheStack();
        device->storeNetworkItemToPersistentStack();
    }
    // A fresh container replaces the old one before anything is pushed, so screens from the
    // previous category do not stay underneath.
    resetNavigationlayout();
    if (auto app = VLAppDelegateProvider::current()) app->rootViewIdentifyer = tag;
    // Tags outside the menu's range, such as -1, open nothing. The storing and the reset above
    // have happened by then, so such a call leaves the menu showing.
    if (tag < kTagVideos || tag > kTagLocalContent) return;
    auto main = delegate();
    switch (tag) {
        case kTagVideos:
            addAppFlowStep("Navigate to Videos");
            loadVideoScreenAndAutoNavigate(autoNavigate);
            return;
        case kTagPhotos: {
            addAppFlowStep("Navigate to Pictures");
            activeControllerType_ = kActivePhotos;
            // The tablet's photos always follow the stored stack.
            if (main && main->loadPhotosCategoryAndAutoNavigate(true)) return;
            auto screen = VLItemBaseViewControlleriPhone::create<VLItemPhotosViewControlleriPhone>();
            // Set before the push, so that the screen already knows when it appears whether to
            // follow the stored stack. The other categories keep the same order.
            screen->shouldAutoNavigate = autoNavigate;
            pushIntoContainer(screen);
            return;
        }
        case kTagMusic: {
            addAppFlowStep("Navigate to Music");
            activeControllerType_ = kActiveMusic;
            if (main && main->loadMusicCategoryAndAutoNavigate(autoNavigate)) return;
            auto screen = VLItemBaseViewControlleriPhone::create<VLItemMusicBaseViewControlleriPhone>();
            screen->shouldAutoNavigate = autoNavigate;
            pushIntoContainer(screen);
            return;
        }
        case kTagDocuments: {
            addAppFlowStep("Navigate to Documents");
            activeControllerType_ = kActiveDocuments;
            if (main && main->loadDocumentsCategoryAndAutoNavigate(autoNavigate)) return;
            auto screen = VLItemBaseViewControlleriPhone::create<VLItemDocumentsViewControlleriPhone>();
            screen->shouldAutoNavigate = autoNavigate;
            pushIntoContainer(screen);
            return;
        }
        case kTagRecent: {
            addAppFlowStep("Navigate to Recents");
            if (main && main->loadRecentlyViewedCategory()) return;
            auto screen = VLItemBaseViewControlleriPhone::create<VLRecentlyViewedViewControlleriPhone>();
            screen->shouldAutoNavigate = autoNavigate;
            pushIntoContainer(screen);
            return;
        }
        case kTagMoments:
            addAppFlowStep("Navigate to Moments");
            activeControllerType_ = kActiveMoments;
            if (main && main->loadMomentsScreenAndAutoNavigate(autoNavigate)) return;
            loadMomentsScreenAndAutoNavigate(autoNavigate);
            return;
        case kTagDeviceFolders: {
            addAppFlowStep("Navigate to Folders");
            activeControllerType_ = kActiveDeviceFolders;
            if (main && main->loadOnHalvornWirelessCategoryAndAutoNavigate(autoNavigate)) return;
            auto folders = VLItemFolderBrowseViewControlleriPhone::createWithContentType(0);
            folders->shouldAutoNavigate = autoNavigate;
            auto data = VLDataManager::sharedInstance();
            // With exactly one partition the folder screen is given that partition as its current
            // folder. With none or several, the current folder is null.
            folders->fileOperationProxy()->setCurrentFolder(data->partitions().size() == 1 ? data->partitionItem()
                                                                                           : nullptr);
            pushIntoContainer(folders);
            return;
        }
        case kTagLocalContent:
            addAppFlowStep("Navigate to Local Content");
            activeControllerType_ = kActiveLocalFolders;
            if (main && main->loadOnDeviceCategoryAndAutoNavigate(autoNavigate)) return;
            loadOnDeviceScreenAndAutoNavigate(autoNavigate);
            return;
        default:
            return;
    }
}

void VLBrowseTableViewControlleriPhone::loadVideoScreenAndAutoNavigate(bool autoNavigate) {
    auto connection = VLPelloranConnectionManager::sharedInstance();
    // On such a device, while the stored flag is not set, the cards are requested instead of the
    // videos. The video screen is not opened on that call, and autoNavigate is not kept for later.
    if (connection->isBrisolaDevice() &&
        !pf::UserDefaults::standardUserDefaults()->boolForKey(kBrowseFerrowynCardsShownKey)) {
        connection->showFerrowynCardsIfNeededAfterDelay(0);
        return;
    }
    loadVideoScreenForPlayAVideoLesson(false, autoNavigate);
}

void VLBrowseTableViewControlleriPhone::loadVideoScreenForPlayAVideoLesson(bool lesson, bool autoNavigate) {
    // The lesson needs the device, so without a connection the request is dropped. A plain request
    // goes on.
    if (lesson && !deviceConnectionOK()) return;
    if (auto main = delegate(); main && main->loadVideoCategoryAndAutoNavigate(autoNavigate)) {
        activeControllerType_ = kActiveVideos;
        return;
    }
    // A lesson closes presented screens by force. A plain request spares those named in
    // shouldDismissPresentingViewController.
    hideModalsAndMenues(lesson);
    auto container = navigationControllerForScreens_;
    // If the videos are already open, the stack goes back to its first screen, which is refreshed
    // instead of being built again. After handleSelectionWithTag the container is new and empty,
    // so that way leads to the other branch.
    if (activeControllerType_ == kActiveVideos && container && !container->viewControllers().empty()) {
        container->popToRootViewControllerAnimated(true);
        if (auto videos =
                std::dynamic_pointer_cast<VLItemVideosViewControlleriPhone>(container->visibleViewController())) {
            videos->shouldShowPlayAVideoLesson = lesson;
            videos->refreshView();
        }
    } else {
        auto videos = VLItemBaseViewControlleriPhone::create<VLItemVideosViewControlleriPhone>();
        videos->shouldAutoNavigate = autoNavigate;
        videos->shouldShowPlayAVideoLesson = lesson;
        pushIntoContainer(videos);
    }
    // Set after the check above, which needs to see the category that was open before.
    activeControllerType_ = kActiveVideos;
}

void VLBrowseTableViewControlleriPhone::loadOnDeviceScreenAndAutoNavigate(bool autoNavigate) {
    activeControllerType_ = kActiveDeviceFolders;
    // Content type 1 selects the folder screen for on-device content; the device's own folders are
    // opened with 0.
    auto screen = VLItemFolderBrowseViewControlleriPhone::createWithContentType(1);
    screen->shouldAutoNavigate = autoNavigate;
    pushIntoContainer(screen);
}

void VLBrowseTableViewControlleriPhone::loadMomentsScreenAndAutoNavigate(bool autoNavigate) {
    // Moments is opened by the neighbours and not pushed here. The content type is stored as well,
    // so that presentSearch starts from it when the delegate offers none.
    VLBrowseMenuNeighbours::current()->presentMoments(autoNavigate);
    activeControllerType_ = kActiveMoments;
    searchContentType_ = 5;
    VLBrowseMenuNeighbours::current()->sendEvent("Activity", "Operation Type: Open Moements Module from menu",
                                                 "MomentsFeature");
}

void VLBrowseTableViewControlleriPhone::loadPinsScreen() {
    if (auto main = delegate(); main && main->loadPinsCategory()) activeControllerType_ = kActiveFavorites;
    // The favourites collection screen is the tablet's; the phone opens nothing yet.
}

// ---- The inner container

void VLBrowseTableViewControlleriPhone::setContainerShown(bool shown) {
    // Container and table are switched together, so exactly one of them is visible when both
    // exist.
    if (navigationControllerForScreens_) navigationControllerForScreens_->view()->setHidden(!shown);
    // The menu is under the container: it takes no touches while a category is open.
    if (auto table = rootTableView()) table->setHidden(shown);
}

void VLBrowseTableViewControlleriPhone::resetNavigationlayout() {
    // The tablet has no inner container, so there is nothing to replace.
    if (isTabletMenu()) return;
    // Appearance calls are sent by hand only if this screen is itself visible. Otherwise the
    // screens would be told of a change that did not take place.
    const bool onScreen = appearanceState() == pf::ViewController::AppearanceState::Appeared;
    if (navigationControllerForScreens_) {
        // The old container's screens go as they would off a visible screen.
        if (onScreen) {
            // Begin and end come as a pair and without animation, so the old screens get both
            // halves of their disappearance before the view is removed.
            navigationControllerForScreens_->beginAppearanceTransition(false, false);
            navigationControllerForScreens_->endAppearanceTransition();
        }
        navigationControllerForScreens_->view()->removeFromSuperview();
        if (navigationControllerForScreens_->parentViewController()) {
            // A child is told that its parent is going before it is removed. A container without a
            // parent skips this.
            navigationControllerForScreens_->willMoveToParentViewController(nullptr);
            navigationControllerForScreens_->removeFromParentViewController();
        }
    }
    auto container = std::make_shared<VLNavigationViewControlleriPhone>();
    auto containerView = container->view();
    // Added hidden, so the menu stays usable until a category is pushed and setContainerShown
    // reveals it.
    containerView->setHidden(true);
    containerView->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    containerView->setFrame(containerFrame());
    view()->addSubview(containerView);
    // Must be read before the new container is stored, or it would be false every time.
    // viewDidLoad does the parenting for the first container, so that it is not added as a child
    // twice.
    const bool first = !navigationControllerForScreens_;
    navigationControllerForScreens_ = container;
    setContainerShown(false);
    // The screens pushed in hear their appearance through the container.
    if (!first) {
        addChildViewController(container);
        container->didMoveToParentViewController(browseSelf());
        if (onScreen) {
            // The container was added to a visible screen, so it is told that it has appeared; the
            // screens pushed later depend on that.
            container->beginAppearanceTransition(true, false);
            container->endAppearanceTransition();
        }
    }
    if (actionBarView_) view()->bringSubviewToFront(actionBarView_);
}

void VLBrowseTableViewControlleriPhone::updateNavigationLayout() {
    if (isTabletMenu() || !navigationControllerForScreens_) return;
    auto containerView = navigationControllerForScreens_->view();
    // Sets the frame again after layout, when the view has its final size, and puts the container
    // back if it has left this view.
    containerView->setFrame(containerFrame());
    if (containerView->superview() != view()) view()->addSubview(containerView);
    if (actionBarView_) view()->bringSubviewToFront(actionBarView_);
}

void VLBrowseTableViewControlleriPhone::resetMenuState() {
    if (auto container = navigationControllerForScreens_) {
        // Popped to the first screen, then hidden, then emptied. All of it is unanimated, so the
        // menu shows at once and viewDidAppear finds an empty container.
        container->popToRootViewControllerAnimated(false);
        setContainerShown(false);
        container->setViewControllers({}, false);
    }
    activeControllerType_ = kActiveMenu;
    if (actionBarProxy_) {
        // The bar gets this screen as its delegate first, so that returning to the default and
        // updating its state ask the menu and not the category just closed.
        actionBarProxy_->setProxyDelegate(browseSelf());
        actionBarProxy_->returnToDefault();
        actionBarProxy_->updateActionBarState();
    }
}

void VLBrowseTableViewControlleriPhone::presentBrowseMenu(const pf::ObjectPtr&) {
    addAppFlowStep("Present Menu iPhone");
    resetMenuState();
    if (auto table = rootTableView()) table->reloadData();
    std::weak_ptr<VLBrowseTableViewControlleriPhone> weak = browseSelf();
    // Sets the delegate once more after a delay, in case another screen took the bar in the
    // meantime. The request is keyed on this object, which lets the destructor and
    // prepareForBackground cancel it.
    pf::RunLoop::main().after(kBrowseMenuDelegateResetDelay, this, [weak] {
        auto s = weak.lock();
        if (s && s->actionBarProxy_) s->actionBarProxy_->setProxyDelegate(s);
    });
}

// ---- Menus and modals

void VLBrowseTableViewControlleriPhone::hideMenus() {
    // The pop-over is taken off the screen but kept, so the next call can show it again.
    if (fauxPopover_) fauxPopover_->removeFromScreen();
    if (actionBarProxy_) actionBarProxy_->hideDisplayedMenu(false);
}

void VLBrowseTableViewControlleriPhone::hideModalsAndMenues(bool force) {
    hideMenus();
    if (actionBarProxy_) actionBarProxy_->hideHintBarAnimated(false);
    // If Moments had modals of its own to close, the work ends here and this screen's presented
    // controller is left alone.
    if (VLBrowseMenuNeighbours::current()->dismissMomentsModals()) return;
    if (!presentedViewController()) return;
    // Force skips the question of whether the presented screen may be closed. Without it, players,
    // viewers and advanced search stay up.
    if (force || shouldDismissPresentingViewController()) dismissViewControllerAnimated(false);
}

bool VLBrowseTableViewControlleriPhone::shouldDismissPresentingViewController() const {
    auto presented = presentedViewController();
    if (!presented || advancedSearchOnScreen_) return false;
    // The screens that stay up on their own: players, viewers, getting started, filters, navigation stacks.
    if (std::dynamic_pointer_cast<pf::NavigationController>(presented)) return false;
    if (presented == nowPlayingViewController_) return false;
    // The tag is read only from a loaded view, since asking for the view would load it. An
    // unloaded one counts as 0 and is not spared by its tag.
    const long tag = presented->isViewLoaded() ? presented->view()->tag() : 0;
    if (tag == 9 || tag == 25) return false;
    auto neighbours = VLBrowseMenuNeighbours::current();
    if (neighbours->imageViewerPresented() || neighbours->moviePlayerPresented()) return false;
    return true;
}

// ---- Refreshing and tearing down content

std::shared_ptr<VLItemBaseViewControlleriPhone> VLBrowseTableViewControlleriPhone::visibleItemScreen() const {
    // Gives null without a container, with an empty one, or if the visible screen is not an item
    // list. Callers use this to do nothing while the menu is showing.
    if (!navigationControllerForScreens_) return nullptr;
    return std::dynamic_pointer_cast<VLItemBaseViewControlleriPhone>(
        navigationControllerForScreens_->visibleViewController());
}

void VLBrowseTableViewControlleriPhone::refresh(const pf::ObjectPtr&) {
    // The ping is woken even if no category is open, so a refresh from the menu still checks the
    // connection. The stored data is cleared before the list is refreshed, so it loads anew.
    VLNetManager::sharedInstance()->wakeUpPing();
    if (auto screen = visibleItemScreen()) {
        screen->clearPersistentDataShowingActivity(true);
        screen->refreshView();
    }
}

void VLBrowseTableViewControlleriPhone::refreshView() {
    refresh(nullptr);
}

void VLBrowseTableViewControlleriPhone::forcePersistentItemsToBeRemoved() {
    if (navigationControllerForScreens_) navigationControllerForScreens_->popToRootViewControllerAnimated(false);
    // The count is stored before the refresh, so the list reloads with the new value in place. The
    // pop comes first, which makes the refreshed screen the first one of the category.
    storeOverallPersistentFetchCount(kBrowseActivePersistedFetchOverLimit);
    if (auto screen = visibleItemScreen()) screen->refreshView();
}

void VLBrowseTableViewControlleriPhone::prepareForDatabaseRebuild() {
    // Works from the outside in: first what this screen presents, by force, then what the
    // container presents, and last the pushed lists. This way no modal stays above a list that is
    // being popped.
    hideModalsAndMenues(true);
    if (navigationControllerForScreens_ && navigationControllerForScreens_->presentedViewController())
        navigationControllerForScreens_->dismissViewControllerAnimated(false);
    forcePersistentItemsToBeRemoved();
}

void VLBrowseTableViewControlleriPhone::dropSelectionsAndCurrentActions() {
    if (auto screen = visibleItemScreen()) screen->dropSelectionsAndCurrentActions();
}

bool VLBrowseTableViewControlleriPhone::isLocalContent() const {
    // An open list answers for itself, with location 1 meaning on-device. Only without one does
    // the now playing screen count, and then the file must exist on disk.
    if (auto screen = visibleItemScreen()) return screen->contentLocation() == 1;
    if (nowPlayingViewController_ && presentedViewController() == nowPlayingViewController_) {
        auto url = VLBrowseMenuNeighbours::current()->mediaItemURL();
        std::error_code error;
        // The overload with an error code reports failure as false instead of throwing, so a path
        // that cannot be checked counts as not local.
        return url && std::filesystem::exists(*url, error);
    }
    return false;
}

std::optional<bool> VLBrowseTableViewControlleriPhone::isDuringVideoPlayingFlow() const {
    if (auto screen = visibleItemScreen()) return screen->isDuringVideoPlayingFlow();
    return false;
}

void VLBrowseTableViewControlleriPhone::updateNavigationBarButtons() {
    // The bar is raised only if the pop-over exists and is hidden; raising it while the pop-over
    // is showing could cover it.
    if (fauxPopover_ && fauxPopover_->isHidden() && actionBarView_) view()->bringSubviewToFront(actionBarView_);
    if (actionBarProxy_) actionBarProxy_->refreshActionItems();
    if (auto connectivity = connectivityView()) connectivity->updateConnectivityState();
}

void VLBrowseTableViewControlleriPhone::updateConnectivityState() {
    if (auto connectivity = connectivityView()) connectivity->updateConnectivityState();
}

void VLBrowseTableViewControlleriPhone::prepareForBackground() {
    // Drops the delayed delegate reset from presentBrowseMenu, so it does not run after the app
    // has left the screen. Modals are then closed without force, which spares the players.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    hideModalsAndMenues(false);
}

void VLBrowseTableViewControlleriPhone::presentWiFiConnections(bool) {
    // The typed empty pointer selects the overload that takes an object; passing the bool on would
    // call this method again.
    presentWiFiConnections(pf::ObjectPtr());
}

void VLBrowseTableViewControlleriPhone::showLocalContentSubfolder(const std::string& path) {
    // Asking for the view loads it, and with it the first container. The reset needs the view to
    // place a new container in.
    if (!isViewLoaded()) view();
    resetNavigationlayout();
    auto screen = VLItemFolderBrowseViewControlleriPhone::createWithContentType(1);
    // The path handed over is first turned into a local content folder and set before the screen
    // is shown, so the list opens there.
    screen->setLocalContentSubfolderForThirdParty(
        VLItemFolderBrowseViewControlleriPhone::localContentFolderForHandedOverPath(path));
    auto container = navigationControllerForScreens_;
    screen->view()->setFrame(container->view()->bounds());
    setContainerShown(true);
    if (actionBarView_) view()->bringSubviewToFront(actionBarView_);
    // The stack is replaced instead of pushed onto, so the subfolder is its first screen and there
    // is nothing to go back to inside the container.
    container->setViewControllers({screen}, false);
}
