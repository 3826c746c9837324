// The tablet root screen's shell, category container and loaders.

#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLMoviesCategoryViewController.h"

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLPlaylistOperationHandler.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLFileLog.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/actionbar/VLMenuOverlay.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/tablet/VLSearchCategoryViewController.h"
#include "app/tablet/VLTabletNeighbours.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/VLNoGradientNavigationBar.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PreviewController.h"

namespace {

// Holds a weak reference, so this static does not keep the root screen alive. Once the screen is
// destroyed, lock() gives null, and so does current() when the delegate has no such screen either.
std::weak_ptr<VLMainViewController>& mainLastLoadedRoot() {
    static std::weak_ptr<VLMainViewController> root;
    return root;
}

/// The root screen's loaders as the browse menu asks them: each one answers,
/// so the menu never pushes a phone screen of its own.
class MainBrowseMenuAnswers final : public VLBrowseMenuDelegate {
public:
    // The root screen owns this object through browseMenuAnswers_, so the reference back has to be
    // weak; a shared one would form a cycle and neither would be freed.
    explicit MainBrowseMenuAnswers(std::weak_ptr<VLMainViewController> root) : root_(std::move(root)) {}
    bool loadVideoCategoryAndAutoNavigate(bool autoNavigate) override {
        return run([autoNavigate](VLMainViewController& r) { r.loadVideoCategoryAndAutoNavigate(autoNavigate); });
    }
    bool loadPhotosCategoryAndAutoNavigate(bool autoNavigate) override {
        return run([autoNavigate](VLMainViewController& r) { r.loadPhotosCategoryAndAutoNavigate(autoNavigate); });
    }
    bool loadMusicCategoryAndAutoNavigate(bool autoNavigate) override {
        return run([autoNavigate](VLMainViewController& r) { r.loadMusicCategoryAndAutoNavigate(autoNavigate); });
    }
    bool loadDocumentsCategoryAndAutoNavigate(bool autoNavigate) override {
        return run([autoNavigate](VLMainViewController& r) { r.loadDocumentsCategoryAndAutoNavigate(autoNavigate); });
    }
    bool loadRecentlyViewedCategory() override {
        return run([](VLMainViewController& r) { r.loadRecentlyViewedCategory(); });
    }
    bool loadMomentsScreenAndAutoNavigate(bool autoNavigate) override {
        return run([autoNavigate](VLMainViewController& r) { r.loadMomentsScreenAndAutoNavigate(autoNavigate); });
    }
    bool loadOnHalvornWirelessCategoryAndAutoNavigate(bool autoNavigate) override {
        return run(
            [autoNavigate](VLMainViewController& r) { r.loadOnHalvornWirelessCategoryAndAutoNavigate(autoNavigate); });
    }
    bool loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) override {
        return run([autoNavigate](VLMainViewController& r) { r.loadOnDeviceCategoryAndAutoNavigate(autoNavigate); });
    }
    bool loadPinsCategory() override {
        return run([](VLMainViewController& r) { r.loadPinsCategory(); });
    }
    bool didPerformConnectivityViewGesture(const pf::ObjectPtr& gesture) override {
        return run([gesture](VLMainViewController& r) { r.didPerformConnectivityViewGesture(gesture); });
    }
    // An empty optional means the root screen is gone. It differs from a held 0, which is a real
    // content type, the one the on-device category sets.
    std::optional<unsigned long> searchContentType() const override {
        auto root = root_.lock();
        return root ? std::optional<unsigned long>(root->searchContentType()) : std::nullopt;
    }
    void clearSearchKeyword() override {
        if (auto root = root_.lock()) root->clearSearchKeyword();
    }

private:
    // Locks the root for the length of the call, so it cannot be destroyed halfway through a
    // loader. True means that the loader was called, not that the screen changed: the video loader
    // may return early when the service is not OK, and the answer is still true. False comes back
    // only when the root is gone.
    bool run(const std::function<void(VLMainViewController&)>& load) {
        auto root = root_.lock();
        if (!root) return false;
        load(*root);
        return true;
    }
    std::weak_ptr<VLMainViewController> root_;
};

}  // namespace

std::shared_ptr<VLMainViewController> VLMainViewController::current() {
    if (auto app = VLAppDelegateProvider::current()) {
        // The cast fails when the delegate's main screen is null or of another class; both cases
        // fall through to the last loaded root.
        if (auto root = std::dynamic_pointer_cast<VLMainViewController>(app->mainViewControllerScreen())) return root;
    }
    return mainLastLoadedRoot().lock();
}

// The members are still alive in this body, so observers and delegate links are cut before
// anything is released. The pop-over and the action bar proxy are shared objects that another
// owner may keep longer than this screen; clearing their delegates stops them from calling back
// into it.
VLMainViewController::~VLMainViewController() {
    removeEventObservers();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (fauxPopover_) fauxPopover_->removeFromSuperview();
    if (nowPlayingPopover_) nowPlayingPopover_->setDelegate(nullptr);
    if (actionBarProxy_) actionBarProxy_->setProxyDelegate(nullptr);
}

// The area below the status band and the action bar. With a view of 1024 × 768, top is 20 + 50 =
// 70 and the result is {0, 70, 1024, 698}. Without a loaded view the result is an empty rectangle,
// and the view is not loaded just to measure it.
pf::Rect VLMainViewController::containerFrame() const {
    auto v = viewIfLoaded();
    if (!v) return {};
    const double top = dy() + kActionBarHeight;
    return {0, top, v->frame().size.width, v->bounds().size.height - top};
}

void VLMainViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    // Set before the rest of the setup, so code that runs during loading can already find this
    // screen through current().
    mainLastLoadedRoot() = self<VLMainViewController>();
    setEdgesForExtendedLayout(0);
    // This hides the bar of the navigation controller around the root screen, not the bar of
    // container_, which is made below.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    view()->setBackgroundColor(mainScreenBackgroundColor());

    // The container must exist before the first loader runs, because showCategory() returns at
    // once without it. It starts with no screen.
    container_ = std::make_shared<pf::NavigationController>(std::make_shared<VLNoGradientNavigationBar>(), nullptr);
    auto containerView = container_->view();
    containerView->setFrame(containerFrame());
    containerView->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    containerView->setAutoresizesSubviews(true);
    // Usual containment order: add the child controller, add its view, then tell the child that
    // the move is done.
    addChildViewController(container_);
    view()->addSubview(containerView);
    container_->didMoveToParentViewController(self<pf::ViewController>());

    actionBarProxy_ = VLActionBarProxy::create();
    actionBarProxy_->setSmallDisplay(false);
    actionBarView_ = actionBarProxy_->actionBarController()->actionBarWithFrame(
        {0, dy(), view()->frame().size.width, kActionBarHeight});
    // Added after the container's view, so the bar lies above it wherever the two overlap.
    view()->addSubview(actionBarView_);
    addEventObservers();
    // Comes last because the loader uses both the container and the action bar proxy.
    // activeControllerType_ starts at 0 and local content is 6, so this takes the switch path and
    // builds the first category screen.
    loadOnDeviceCategoryAndAutoNavigate(false);
}

void VLMainViewController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
}

void VLMainViewController::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    // Asked at every appearance, not just the first, so the called method has to cope with
    // repeated calls.
    tabletNeighbours()->loadGettingStartedController();
}

void VLMainViewController::viewWillDisappear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillDisappear(animated);
}

void VLMainViewController::viewDidDisappear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidDisappear(animated);
}

const std::shared_ptr<pf::ViewController>& VLMainViewController::browseMenuCreatingIfNeeded() {
    // The menu is made once and kept, and its delegate is set only at that moment. If the factory
    // gives null, the next call tries again.
    if (!browseMenu_) {
        browseMenu_ = tabletNeighbours()->makeBrowseMenu();
        if (auto menu = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(browseMenu_)) {
            if (!browseMenuAnswers_)
                browseMenuAnswers_ = std::make_shared<MainBrowseMenuAnswers>(self<VLMainViewController>());
            // The member keeps the answers object alive as long as the root screen, whatever kind
            // of reference the menu holds to it.
            menu->setDelegate(browseMenuAnswers_);
        }
    }
    return browseMenu_;
}

// Works even if the menu was never opened, since it is made here on demand. Control goes to the
// menu and, through its delegate, back to one of the loaders below; a menu that is no VLRootScreen
// is skipped.
void VLMainViewController::handleSelectionWithTag(long tag, bool autoNavigate) {
    if (auto menu = std::dynamic_pointer_cast<VLRootScreen>(browseMenuCreatingIfNeeded())) {
        menu->handleSelectionWithTag(tag, autoNavigate);
    }
}

void VLMainViewController::updateNavigationForScreensLayout() {
    // The check for a loaded view matters: without one containerFrame() is empty and the container
    // would shrink to nothing.
    if (container_ && isViewLoaded()) container_->view()->setFrame(containerFrame());
}

// ---- Loaders

void VLMainViewController::hideMenusAndMoments(bool force) {
    // The force flag affects only the modal screen on top; menus, pop-overs and the moments screen
    // are closed either way.
    hideModalsAndMenues(force);
    tabletNeighbours()->dismissMomentsScreen(false);
}

// The type and contentType arguments are separate numberings. The wireless category, for example,
// is type 5 (kActiveDeviceFolders) with content type 7, while 7 as a type is the media library.
// The type decides whether to switch; the content type is what a later search goes by.
void VLMainViewController::showCategory(long type, unsigned long contentType, bool autoNavigate, bool refreshWhenShown,
                                        const std::function<void(pf::ViewController&)>& setup) {
    if (!container_) return;
    // The category is already showing: go back to its root screen and refresh that if asked. The
    // content type and keyword stay as they are, and autoNavigate has no effect here. Moments
    // overwrites the active type, so going Videos (1), Moments (10), Videos compares 10 with 1 and
    // builds a new screen.
    if (activeControllerType_ == type) {
        container_->popToRootViewControllerAnimated(false);
        if (refreshWhenShown) {
            const auto& stack = container_->viewControllers();
            if (!stack.empty()) {
                if (auto root = std::dynamic_pointer_cast<VLCategoryViewController>(stack.front())) {
                    // Setup runs again on the kept screen, so a changed option, such as the lesson
                    // flag of the video category, is in place before the refresh.
                    if (setup) setup(*root);
                    root->refreshView();
                }
            }
        }
        return;
    }
    lastActiveControllerBeforeSearchType_ = type;
    activeControllerType_ = type;
    searchContentType_ = contentType;
    // A keyword belongs to the category it was typed in, so a switch drops it.
    searchKeyword_.reset();
    flushItems();
    auto screen = tabletNeighbours()->makeCategoryScreen(type);
    if (!screen) return;
    if (auto category = std::dynamic_pointer_cast<VLCategoryViewController>(screen)) {
        category->setShouldAutoNavigate(autoNavigate);
    }
    // Setup comes before this function's first view() call, so the delegate, folder and flags are
    // set by the time the view is needed.
    if (setup) setup(*screen);
    screen->view()->setFrame({{0, 0}, container_->view()->bounds().size});
    // Replaces the whole stack, so screens pushed on the old category go away with it.
    container_->setViewControllers({screen}, false);
    updateNavigationForScreensLayout();
}

void VLMainViewController::loadVideoCategoryForPlayAVideoLesson(bool lesson, bool autoNavigate) {
    auto connection = VLPelloranConnectionManager::sharedInstance();
    // Any service state other than 1 leaves the current screen, menus and modals untouched.
    if (connection->serviceOK() != 1) return;
    auto neighbours = tabletNeighbours();
    bool force = true;
    // While the getting-started screen is held, a modal is force-closed only for a lesson with a
    // router connection. A plain video load then passes false, and
    // shouldDismissPresentingViewController() keeps a getting-started screen that is on display.
    if (neighbours->holdsGettingStartedScreen()) force = connection->isConnectedToRouter() && lesson;
    hideMenusAndMoments(force);
    showCategory(kActiveVideos, 1, autoNavigate, true, [lesson](pf::ViewController& screen) {
        if (auto videos = dynamic_cast<VLMoviesCategoryViewController*>(&screen)) {
            videos->setShouldShowPlayAVideoLesson(lesson);
        }
    });
}

void VLMainViewController::loadMusicCategoryAndAutoNavigate(bool autoNavigate) {
    hideMenusAndMoments(false);
    showCategory(kActiveMusic, 2, autoNavigate, true, nullptr);
}

void VLMainViewController::loadPhotosCategoryAndAutoNavigate(bool autoNavigate) {
    hideMenusAndMoments(false);
    // The strong pointer in the lambda lives only for this call: showCategory() runs the setup at
    // once and does not store it.
    auto me = self<VLMainViewController>();
    showCategory(kActivePhotos, 3, autoNavigate, true, [me](pf::ViewController& screen) {
        if (auto* category = dynamic_cast<VLCategoryViewController*>(&screen)) category->setDelegate(me);
    });
}

void VLMainViewController::loadDocumentsCategoryAndAutoNavigate(bool autoNavigate) {
    hideMenusAndMoments(false);
    showCategory(kActiveDocuments, 4, autoNavigate, true, nullptr);
}

void VLMainViewController::loadOnHalvornWirelessCategoryAndAutoNavigate(bool autoNavigate) {
    hideMenusAndMoments(false);
    auto data = VLDataManager::sharedInstance();
    const std::size_t partitions = data->partitions().size();
    auto startFolder = [data, partitions](VLCategoryViewController& screen) {
        // With exactly one partition the screen starts inside it. With none, or with two or more,
        // the current folder is null.
        screen.fileOperationProxy()->setCurrentFolder(partitions == 1 ? data->partitionItem() : nullptr);
    };
    // Handled here and not in showCategory(), because a search must stay in the folder the user
    // has open. Without a keyword the stack is popped and the root screen gets its start folder
    // again; with one, the top screen is kept and filtered in place.
    if (activeControllerType_ == kActiveDeviceFolders && container_) {
        const bool keyword = searchKeyword_.has_value();
        if (!keyword) container_->popToRootViewControllerAnimated(true);
        const auto& stack = container_->viewControllers();
        if (!keyword && !stack.empty()) {
            if (auto root = std::dynamic_pointer_cast<VLCategoryViewController>(stack.front())) startFolder(*root);
        }
        if (auto visible = std::dynamic_pointer_cast<VLCategoryViewController>(container_->topViewController())) {
            // An empty optional is passed on as well, which replaces the keyword of an earlier
            // search. searchKeyword_ itself stays set on this path.
            visible->setSearchKeyword(searchKeyword_);
            visible->refreshView();
        }
        return;
    }
    auto me = self<VLMainViewController>();
    showCategory(kActiveDeviceFolders, 7, autoNavigate, false, [me, startFolder](pf::ViewController& screen) {
        if (auto* category = dynamic_cast<VLCategoryViewController*>(&screen)) {
            startFolder(*category);
            category->setIsLocalContent(false);
            category->setDelegate(me);
        }
    });
}

void VLMainViewController::loadOnDeviceCategory(bool hideMenus, bool autoNavigate) {
    // Only the menus and modals depend on the flag; the moments screen is dismissed in both cases.
    if (hideMenus) hideModalsAndMenues(false);
    tabletNeighbours()->dismissMomentsScreen(false);
    auto me = self<VLMainViewController>();
    showCategory(kActiveLocalContent, 0, autoNavigate, false, [me](pf::ViewController& screen) {
        if (auto* category = dynamic_cast<VLCategoryViewController*>(&screen)) {
            category->setIsLocalContent(true);
            category->setDelegate(me);
        }
    });
}

void VLMainViewController::openMediaLibraryBrowser() {
    hideModalsAndMenues(false);
    showCategory(kActiveMediaLibrary, 0, false, false, nullptr);
}

void VLMainViewController::loadRecentlyViewedCategory() {
    hideMenusAndMoments(false);
    auto me = self<VLMainViewController>();
    showCategory(kActiveRecentlyViewed, 0, false, true, [me](pf::ViewController& screen) {
        if (auto* category = dynamic_cast<VLCategoryViewController*>(&screen)) category->setDelegate(me);
    });
}

void VLMainViewController::loadPinsCategory() {
    if (activeControllerType_ != kActiveFavorites) hideModalsAndMenues(false);
    showCategory(kActiveFavorites, 9, false, true, nullptr);
}

// Moments is presented over the root screen, so the container and its category stay as they are
// underneath. Menus and pop-overs are closed one by one here, because hideModalsAndMenues() would
// also dismiss modal screens. The parameter is ignored.
void VLMainViewController::loadMomentsScreenAndAutoNavigate(bool) {
    auto neighbours = tabletNeighbours();
    if (fauxPopover_) fauxPopover_->removeFromScreen();
    dismissAllPopovers(false);
    if (actionBarProxy_) {
        actionBarProxy_->hideDisplayedMenu(false);
        actionBarProxy_->hideHintBarAnimated(false);
    }
    activeControllerType_ = kActiveMoments;
    searchContentType_ = 5;
    neighbours->presentMomentsScreen(self<pf::ViewController>());
}

void VLMainViewController::performSearchForKey(const std::string& keyword) {
    // Stored first, since both paths below read the keyword from the member.
    searchKeyword_ = keyword;
    // Content type 7, the wireless category, searches within the open folder; every other type
    // gets a results screen pushed on top.
    if (searchContentType_ == 7) {
        if (fauxPopover_) fauxPopover_->hide();
        if (actionBarProxy_) actionBarProxy_->hideDisplayedMenu(false);
        loadOnHalvornWirelessCategoryAndAutoNavigate(false);
        return;
    }
    loadSearchCategory();
}

void VLMainViewController::loadSearchCategory() {
    hideModalsAndMenues(true);
    if (!container_) return;
    // A results screen carries the code kActiveFavorites too, so a search started from one pops
    // the top screen first and results do not pile up.
    if (activeControllerType_ == kActiveFavorites) container_->popViewControllerAnimated(true);
    // Must be saved before the next line overwrites it. A search from Music leaves 2 here and 9 as
    // the active type.
    lastActiveControllerBeforeSearchType_ = activeControllerType_;
    activeControllerType_ = kActiveFavorites;
    flushItems();
    // Content type 13: the search content handler lists the results.
    auto results = VLCategoryViewController::create<VLSearchCategoryViewController>();
    results->displayProxy()->setContentType(13);
    results->setFetchContentHandler(makeContentHandlerForContentType(13));
    results->setDelegate(self<VLMainViewController>());
    results->setSearchKeyword(searchKeyword_);
    results->view()->setFrame({{0, 0}, container_->view()->bounds().size});
    // The results are of the kind the search started from.
    results->performSearchScreenSetup();
    // Cleared only after the results screen has received the keyword, so the next wireless load is
    // not taken for a search.
    searchKeyword_.reset();
    // Read before the push, while the top is still the screen the search came from; afterwards it
    // would be the results screen itself. The delegate is null if that screen does not implement
    // the interface.
    results->setPlaylistHandlerDelegate(
        std::dynamic_pointer_cast<VLPlaylistOperationHandlerDelegate>(container_->topViewController()));
    container_->pushViewController(results, true);
    updateNavigationForScreensLayout();
}

void VLMainViewController::loadOnFolderDeviceCategory(const std::string& path) {
    if (!container_) return;
    auto folder = VLFolderItem::folderWithPath(pf::Value(path));
    auto screen = VLFolderCategoryViewController::create();
    // The folder and flags have to be set before reloadData() below, which fills the list from
    // them.
    screen->fileOperationProxy()->setCurrentFolder(folder);
    screen->sharedActionBarProxy()->layoutForState(0);
    screen->setIsLocalContent(true);
    screen->setDelegate(self<VLMainViewController>());
    screen->reloadData();
    // Pushed, not switched: activeControllerType_ keeps its value, so loading the category
    // underneath again simply pops back to it.
    container_->pushViewController(screen, false);
}

// ---- Shell

void VLMainViewController::hideModalsAndMenues(bool force) {
    auto neighbours = tabletNeighbours();
    if (fauxPopover_) fauxPopover_->removeFromScreen();
    dismissAllPopovers(false);
    if (actionBarProxy_) {
        actionBarProxy_->hideDisplayedMenu(false);
        actionBarProxy_->hideHintBarAnimated(false);
    }
    // If the moments modals were dismissed, stop here, so that one call does not dismiss a second
    // screen as well.
    if (neighbours->dismissMomentsModals()) return;
    // With force the presented screen goes whatever it is; otherwise
    // shouldDismissPresentingViewController() decides.
    if (presentedViewController() && (force || shouldDismissPresentingViewController())) {
        dismissViewControllerAnimated(false);
    }
}

bool VLMainViewController::shouldDismissPresentingViewController() const {
    auto presented = presentedViewController();
    if (!presented) return false;
    // Playback, photos, previews and the video remote are things the user is watching or steering,
    // so an unforced category load leaves them up.
    if (dynamic_cast<pf::MoviePlayerViewController*>(presented.get()) ||
        dynamic_cast<VLMoviePlayerScreen*>(presented.get()) || dynamic_cast<VLPhotoViewerScreen*>(presented.get()) ||
        dynamic_cast<pf::PreviewController*>(presented.get()) || tabletNeighbours()->isVideoRemoteScreen(presented)) {
        return false;
    }
    // The method is const, so self() gives a pointer to const; the cast is there for the helper,
    // and nothing is changed through it.
    auto me = std::const_pointer_cast<VLMainViewController>(self<VLMainViewController>());
    if (modallyPresentedViewWithTagAlreadyOnScreen(me, kVLScreenTagGettingStarted) ||
        modallyPresentedViewWithTagAlreadyOnScreen(me, kVLScreenTagMetadataFilters)) {
        return false;
    }
    // Phone-style navigation screens, the advanced search and anything shown while moments is
    // active also stay.
    return !dynamic_cast<VLNavigationViewControlleriPhone*>(presented.get()) && !advancedSearchOnScreen_ &&
           activeControllerType_ != kActiveMoments;
}

void VLMainViewController::dropSelectionsAndCurrentActions() {
    if (!container_) return;
    // Uses the visible controller, which can be a modal one over the stack. If that is no category
    // screen, the cast gives null and no selection is touched.
    if (auto visible = std::dynamic_pointer_cast<VLCategoryViewController>(container_->visibleViewController())) {
        visible->flushSelectionsAndReturnToDefault();
    }
}

void VLMainViewController::updateUI() {
    if (actionBarProxy_) actionBarProxy_->refreshActionItems();
}

std::optional<bool> VLMainViewController::isDuringVideoPlayingFlow() const {
    auto top =
        container_ ? std::dynamic_pointer_cast<VLCategoryViewController>(container_->topViewController()) : nullptr;
    // The optional always holds a value here, false when there is no container or the top is no
    // category screen. Callers must read the value, as testing the optional itself gives true
    // either way.
    return top && top->isDuringVideoPlayingFlow();
}

void VLMainViewController::enableInteractivePopGesture(bool enable) {
    if (container_ && container_->interactivePopGestureRecognizer()) {
        container_->interactivePopGestureRecognizer()->setEnabled(enable);
    }
}

// ---- Rotation

unsigned long VLMainViewController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskLandscape;
}

bool VLMainViewController::shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const {
    // Refuses just the two portrait values; any other orientation passes.
    return orientation != pf::InterfaceOrientation::Portrait &&
           orientation != pf::InterfaceOrientation::PortraitUpsideDown;
}

pf::InterfaceOrientation VLMainViewController::preferredInterfaceOrientationForPresentation() const {
    // Keeps landscape right if the status bar is already there. Every other state, portrait
    // included, gives landscape left.
    return pf::Application::sharedApplication()->statusBarOrientation() == pf::InterfaceOrientation::LandscapeRight
               ? pf::InterfaceOrientation::LandscapeRight
               : pf::InterfaceOrientation::LandscapeLeft;
}

void VLMainViewController::willRotateToInterfaceOrientation(pf::InterfaceOrientation orientation, double duration) {
    VLBackgroundPlaybackViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Must be read before the next line closes the pop-overs, or it would always be false and now
    // playing would not return after the turn.
    nowPlayingVisibleBeforeRotate_ = isAnyPopoverVisible();
    dismissAllPopovers(false);
    if (actionBarProxy_) actionBarProxy_->returnToDefault();
}

void VLMainViewController::didRotateFromInterfaceOrientation(pf::InterfaceOrientation from) {
    VLBackgroundPlaybackViewController::didRotateFromInterfaceOrientation(from);
    if (auto v = viewIfLoaded()) v->setNeedsLayout();
    if (actionBarProxy_) actionBarProxy_->updateActionBarState();
    if (nowPlayingVisibleBeforeRotate_) {
        // Cleared before showing, so one rotation brings the view back once. There is no sender to
        // anchor to, hence the null.
        nowPlayingVisibleBeforeRotate_ = false;
        showNowPlaying(nullptr);
    }
}
