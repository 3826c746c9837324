/*
 * Answers a bar's questions about buttons, titles, menus and enabling from its screen's present
 * state, and turns taps and menu choices into calls on that screen's helpers. Button taps and menu
 * choices meet in handlePerformActionForType, and both kinds of enabling question meet in
 * enableItemForType. The screen is held weakly, so methods that need it lock it first and fall
 * back to an empty or false answer once it is gone. Between willEnableButtonsForState and
 * didEnableButtonsForState a shared snapshot, pass_, replaces repeated reads of the screen. An
 * instance needs setUp, which create runs, before its bar or hint bar can be used.
 */
#include "app/actionbar/VLActionBarProxy.h"

#include <optional>

#include "app/actionbar/VLActionBarButton.h"
#include "app/actionbar/VLActionBarButtonCatalogue.h"
#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/actionbar/VLMenuCatalogue.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr unsigned long kMomentsPlayerContent = 5;
constexpr unsigned long kMomentDetailsContent = 6;

// Does nothing while there is no current application delegate. Bar state 0 goes with the light
// style; layoutForState uses the dark one for every other state.
void switchApplicationStyle(bool light) {
    if (auto delegate = VLAppDelegateProvider::current()) {
        if (light)
            delegate->switchToLightStyle();
        else
            delegate->switchToDarkStyle();
    }
}

bool isAnyOf(unsigned long type, std::initializer_list<unsigned long> types) {
    for (unsigned long t : types)
        if (t == type) return true;
    return false;
}

// Returns a reference into the given value, so the value must outlive its use. A value that holds
// no array yields the static empty one, which has to be static for the reference to stay valid
// after the return.
const pf::Array& actionBarListingOf(const pf::Value& listing) {
    static const pf::Array none;
    const pf::Array* items = listing.array();
    return items ? *items : none;
}

}  // namespace

// This matters only while no style is stored: toggleListStyle reads true as "now style 2" and so
// switches to 1.
bool isListStyleDefaultForContentType(unsigned long contentType) {
    return isAnyOf(contentType, {4, 7, 15, 17, 19, 21, 37, 38});
}

/// The screen's lists and flags, read once for a pass over the bar's buttons.
struct VLActionBarProxy::EnablingPass {
    // Used when the screen can't give both the kinds and the count: the selection is handed over
    // as a full list, with the kinds alongside if they are known.
    EnablingPass(pf::Value listed, pf::Array chosen, std::optional<VLItemKindCounts> kinds)
        : listing(std::move(listed)),
          selected(std::move(chosen)),
          inputs(actionBarListingOf(listing), selected, kinds) {}
    /// The selection by its size and kinds, its list asked of the screen only if a rule needs it.
    EnablingPass(pf::Value listed, std::size_t count, VLItemKindCounts kinds,
                 const std::shared_ptr<VLActionBarProxyDelegate>& screen)
        : listing(std::move(listed)),
          inputs(actionBarListingOf(listing), count, kinds, [weak = std::weak_ptr<VLActionBarProxyDelegate>(screen)] {
              // The weak pointer keeps a pass from prolonging the screen's life. If the screen has
              // gone by the time a rule wants the items, the rule sees an empty selection.
              auto s = weak.lock();
              return s ? s->selectedDataItems() : pf::Array();
          }) {}
    // Shared with the screen (a value's array is copied before it changes).
    const pf::Value listing;
    // Stays empty when the pass was built from a count, so its size says nothing about the real
    // selection; rules go through inputs instead.
    const pf::Array selected;
    // Must stay declared after listing and selected: members are initialised in declaration order,
    // and this one is built from both.
    const VLActionBarEnablingInputs inputs;
    unsigned long contentType = 0, filteringContentType = 0;
    /// Asked of the screen only for the one rule that compares with it (select
    /// all, type 30): the screen walks its whole listing to answer, and a
    /// pass runs on every page that arrives.
    long validSelectedItemsCountFor(unsigned long type) {
        // For other types the 0 is only a filler for the argument, given without a call to the
        // screen.
        if (type != kSelectAllType) return 0;
        // The optional tells "not asked yet" from a real count of 0, so the screen's walk happens
        // at most once in a pass even when nothing is selected.
        if (!validSelectedItemsCount) {
            auto s = screen.lock();
            validSelectedItemsCount = s ? s->validSelectedItemsCount() : 0;
        }
        return *validSelectedItemsCount;
    }
    static constexpr unsigned long kSelectAllType = 30;
    // Filled in by willEnableButtonsForState after construction; before that the lock fails and
    // the count comes out as 0.
    std::weak_ptr<VLActionBarProxyDelegate> screen;
    std::optional<long> validSelectedItemsCount;
    bool deviceConnectionOK = false, scanningNotComplete = false, proceed = false;
    bool adding = false, slideshowMusic = false, firstInNavigation = false;
};

// Set-up can't move into the constructor: it calls shared_from_this, which works only once a
// shared_ptr owns the object.
std::shared_ptr<VLActionBarProxy> VLActionBarProxy::create() {
    auto proxy = std::make_shared<VLActionBarProxy>();
    proxy->setUp();
    return proxy;
}

// Both helpers are shared and may outlive the proxy, so they are detached from it here. The null
// checks cover a proxy that was constructed without setUp.
VLActionBarProxy::~VLActionBarProxy() {
    if (actionBarController_) actionBarController_->setDelegate(nullptr);
    if (hintBarDisplayHandler_) hintBarDisplayHandler_->setHintBarDisplayHandlerDelegate({});
}

void VLActionBarProxy::setUp() {
    overlayLayoutType_ = 2;
    smallDisplay_ = false;
    disableFileActions_ = false;
    if (!actionBarController_) {
        actionBarController_ = VLActionBarController::create();
        actionBarController_->setDelegate(std::static_pointer_cast<VLActionBarViewDelegate>(shared_from_this()));
        actionBarController_->setLayoutType(overlayLayoutType_);
    }
    // Comes after the controller is made, because the hint bar view that the writer works on
    // belongs to the controller.
    if (!hintBarDisplayHandler_) {
        hintBarDisplayHandler_ = std::make_shared<VLHintBarDisplayHandler>();
        hintBarDisplayHandler_->setHintBarView(actionBarController_->hintBarView());
        hintBarDisplayHandler_->setHintBarDisplayHandlerDelegate(
            std::static_pointer_cast<VLHintBarDispayHandlerDelegate>(shared_from_this()));
    }
}

// The screen is let go first, so a question that arrives during the dismissal finds no delegate.
// The bar's own delegate is cleared before prepareForDismissing for the same reason. The
// controller itself is kept, so calls such as actionBarState still have an object to work on.
void VLActionBarProxy::prepareForRemoval() {
    delegate_.reset();
    actionBarController_->setDelegate(nullptr);
    actionBarController_->prepareForDismissing();
    actionBarController_->actionBar()->removeFromSuperview();
}

void VLActionBarProxy::setOverlayLayoutType(long type) {
    // The value is kept here as well as in the controller; changing the layout type on the
    // controller directly would leave overlayLayoutType out of step.
    overlayLayoutType_ = type;
    actionBarController_->setLayoutType(type);
}

// The screen is recognised by its controller class, not by its content type. The answer is false
// if the screen is gone, isn't a view controller, or no query services are available.
bool VLActionBarProxy::isMomentsPlayer() const {
    auto screen = std::dynamic_pointer_cast<pf::ViewController>(delegate_.lock());
    auto classes = VLControllerQueryServicesProvider::required();
    return screen && classes && classes->isMomentsViewController(*screen);
}

bool VLActionBarProxy::isMomentDetails() const {
    auto screen = std::dynamic_pointer_cast<pf::ViewController>(delegate_.lock());
    auto classes = VLControllerQueryServicesProvider::required();
    return screen && classes && classes->isMomentDetailsController(*screen);
}

// ---- What a screen calls

void VLActionBarProxy::layoutForState(long state) {
    switchApplicationStyle(state == 0);
    actionBarController_->layoutSubviewsForState(state);
}

// Unlike layoutForState(0), this makes no style switch of its own.
void VLActionBarProxy::returnToDefault() {
    actionBarController_->returnToDefault();
    actionBarController_->layoutSubviewsForState(0);
}

void VLActionBarProxy::updateActionBarState() {
    // The title goes first because the bar may ask titleForButtonType again while it updates.
    if (auto screen = actionBarProxyDelegate()) screen->updateTitle();
    actionBarController_->updateActionBarState();
}

void VLActionBarProxy::refreshActionItems() {
    actionBarController_->refreshActionBarItems();
}

long VLActionBarProxy::actionBarState() const {
    return actionBarController_->actionBarViewState();
}

void VLActionBarProxy::hideDisplayedMenu(bool animated) {
    actionBarController_->hideDisplayedMenu(animated);
}

// A hint bar that is already hidden is left alone, so no second hiding animation starts.
void VLActionBarProxy::hideHintBarAnimated(bool animated) {
    const auto& view = actionBarController_->hintBarView();
    if (view && !view->hintBarHidden()) view->hideHintBarWithAnimation(animated);
}

// The common way out of a finished or abandoned action: hint bar gone, state 0 laid out, light
// style back.
void VLActionBarProxy::hideHintBarAndReturnToDefaultState() {
    hideHintBarAnimated(true);
    layoutForState(0);
}

void VLActionBarProxy::bringToFront() {
    const auto& bar = actionBarController_->actionBar();
    // A bar that isn't in a view hierarchy has no superview, and then there is nothing to reorder.
    if (auto parent = bar->superview()) parent->bringSubviewToFront(bar);
}

pf::Rect VLActionBarProxy::frameForActionBarButtonType(long type) const {
    return actionBarController_->frameForActionBarButtonType(type);
}

std::shared_ptr<VLActionBarButton> VLActionBarProxy::actionBarButtonForType(long type) const {
    return actionBarController_->actionBarButtonForType(type);
}

// ---- Enabling

void VLActionBarProxy::willEnableButtonsForState(long) {
    auto screen = actionBarProxyDelegate();
    // Without a screen no pass is begun; enableItemForType then refuses every type by itself.
    if (!screen) return;
    const std::optional<VLItemKindCounts> kinds = screen->selectedDataItemsKinds();
    // The count is asked only when the kinds are known, since one without the other can't spare
    // building the list.
    const std::optional<std::size_t> count = kinds ? screen->selectedDataItemsCount() : std::nullopt;
    // With 300 items selected and both answers present, the pass stores the 300 and the kinds, and
    // selectedDataItems is called only if a rule looks at the items. If either is missing, the
    // whole selection is fetched now.
    if (kinds && count)
        pass_ = std::make_unique<EnablingPass>(screen->dataItemsValue(), *count, *kinds, screen);
    else
        pass_ = std::make_unique<EnablingPass>(screen->dataItemsValue(), screen->selectedDataItems(), kinds);
    auto display = screen->displayProxy();
    const bool moments = isMomentsPlayer();
    // The moments player counts as content 5 for both types, whatever its display proxy says;
    // without a display proxy other screens count as 0. The direct path in enableItemForType
    // repeats this choice, so the two must change together.
    pass_->contentType = moments ? kMomentsPlayerContent : (display ? display->contentType() : 0);
    pass_->filteringContentType = moments ? kMomentsPlayerContent : (display ? display->filteringContentType() : 0);
    pass_->screen = screen;
    pass_->deviceConnectionOK = screen->deviceConnectionOK();
    // Stored negated: true while the device is still being scanned.
    pass_->scanningNotComplete = !screen->deviceScanningComplete();
    pass_->proceed = screen->canProceedWithSelectedAction();
    pass_->adding = screen->inAddingItemsToExistingPlaylist();
    pass_->slideshowMusic = screen->inSlideshowMusicSelection();
    pass_->firstInNavigation = screen->firstInNavigation();
}

// Ending the pass sends later questions back to the screen. A pass kept longer would go on
// answering from lists and flags that may have changed.
void VLActionBarProxy::didEnableButtonsForState(long) {
    pass_.reset();
}

bool VLActionBarProxy::enableItemForType(unsigned long type) {
    // The switch comes before everything else, so a file action stays disabled whatever the screen
    // or a running pass would say.
    if (disableFileActions_ && actionBarButtonIsLinkedToFileActions(type)) return false;
    auto screen = actionBarProxyDelegate();
    if (!screen) return false;
    // Inside a pass the answer comes from the snapshot; outside one, each question reads the
    // screen anew. Both calls pass the same arguments in the same order, so a new rule input has
    // to be added to both and to EnablingPass.
    if (pass_)
        return shouldEnableActionButton(type, pass_->contentType, pass_->filteringContentType,
                                        pass_->validSelectedItemsCountFor(type), pass_->deviceConnectionOK,
                                        pass_->scanningNotComplete, pass_->proceed, pass_->adding,
                                        pass_->slideshowMusic, pass_->firstInNavigation, pass_->inputs);
    auto display = screen->displayProxy();
    const bool moments = isMomentsPlayer();
    const unsigned long c = moments ? kMomentsPlayerContent : (display ? display->contentType() : 0);
    const unsigned long f = moments ? kMomentsPlayerContent : (display ? display->filteringContentType() : 0);
    // Held in a local because actionBarListingOf returns a reference into it, which the call below
    // still uses.
    const pf::Value listing = screen->dataItemsValue();
    const pf::Array selected = screen->selectedDataItems();
    return shouldEnableActionButton(
        type, c, f, screen->validSelectedItemsCount(), screen->deviceConnectionOK(), !screen->deviceScanningComplete(),
        screen->canProceedWithSelectedAction(), screen->inAddingItemsToExistingPlaylist(),
        screen->inSlideshowMusicSelection(), screen->firstInNavigation(),
        VLActionBarEnablingInputs(actionBarListingOf(listing), selected, screen->selectedDataItemsKinds()));
}

// The state isn't used: a button's enabling depends on the screen alone.
bool VLActionBarProxy::enabledButtonType(unsigned long type, long) {
    return enableItemForType(type);
}

// ---- Answers to the bar

pf::Array VLActionBarProxy::retrieveActionButtonsForState(long state) {
    auto screen = actionBarProxyDelegate();
    if (!screen) return {};
    auto display = screen->displayProxy();
    // Without a display proxy both content types go in as 0.
    return actionItems(display ? display->contentType() : 0, display ? display->filteringContentType() : 0, state,
                       screen->referenceItem(), smallDisplay_, screen->inAddingItemsToExistingPlaylist(),
                       screen->inSlideshowMusicSelection(), screen->isDuringSearch(), screen->firstInNavigation());
}

// A missing screen gives none, while a type without a case here gives an empty title, so the bar
// can tell the two apart.
std::optional<std::string> VLActionBarProxy::titleForButtonType(unsigned long type, long) {
    auto screen = actionBarProxyDelegate();
    if (!screen) return std::nullopt;
    auto display = screen->displayProxy();
    switch (type) {
        case 8:
            return display ? display->displayTitle() : std::string();
        case 10:
        case 11:
        case 12:
        case 52:
            return titleForActionBarButtonType(static_cast<long>(type));
        case 49:
            return display ? display->displayCount() : std::string();
        case 50:
            return titleForActionBarToggle(screen->referenceItem());
        case 51:
            if (screen->isEditing()) return std::string();
            // A screen that doesn't answer this optional question counts as not showing playlist
            // details, so the button keeps its title.
            if (screen->inMusicPlaylistDetails().value_or(false)) return std::string();
            return titleForActionBarButtonType(51);
        case 53: {
            // Editing takes precedence: the title is the save one even if a file operation is also
            // set.
            if (screen->isEditing()) return VLLocalizedString(kVLActionBarConfirmEditMessage);
            auto fileOperation = screen->fileOperationProxy();
            const long operation = fileOperation ? fileOperation->fileOperationType() : 0;
            const char* key = "";
            // Operation 3 and the range 5 to 10 share one title, so 7 gives "Delete", while 4
            // matches no branch. handlePerformActionForType hands 1, 2, 3, 4, 11 and 14 to the
            // performer, so a new number there may need a title here.
            if (operation == 1)
                key = kVLActionBarConfirmMoveMessage;
            else if (operation == 2)
                key = kVLActionBarConfirmCopyMessage;
            else if (operation == 3 || (operation >= 5 && operation <= 10))
                key = kVLActionBarConfirmDeleteMessage;
            else if (operation == 11)
                key = kVLActionBarConfirmRenameMessage;
            else if (operation == 14)
                key = kVLActionBarConfirmCreateFolderMessage;
            return key[0] ? VLLocalizedString(key) : std::string();
        }
        default:
            return std::string();
    }
}

// When these are handled, 41, 43, 45 and 46 hand an operation to the performer without going back
// to state 0, and 47 ends in state 2. A type added here should leave the bar in a matching state.
bool VLActionBarProxy::showDisplayPerformActionScreenForType(unsigned long type) {
    return isAnyOf(type, {41, 43, 45, 46, 47});
}

void VLActionBarProxy::displaySelectionHintBarText() {
    auto screen = actionBarProxyDelegate();
    // The invitation to select appears only if files can be operated on and the screen has
    // something to select.
    if (VLActionBarEnvironment::current()->isFileControlOperationSupported() && screen && screen->itemsAvailable())
        hintBarDisplayHandler_->showHintBarStartSelectingItemsTextAnimated(true);
}

// A state other than 0, 1 or 2 leaves the application style as it is, but the screen's title is
// updated for all of them.
void VLActionBarProxy::willChangeState(long state) {
    if (state == 0) {
        switchApplicationStyle(true);
    } else if (state == 1) {
        displaySelectionHintBarText();
        switchApplicationStyle(false);
    } else if (state == 2) {
        switchApplicationStyle(false);
    }
    if (auto screen = actionBarProxyDelegate()) screen->updateTitle();
}

void VLActionBarProxy::didPerformActionType(unsigned long type, long, const pf::ObjectPtr& sender) {
    handlePerformActionForType(type, sender);
}

long VLActionBarProxy::currentListStyle() {
    auto screen = actionBarProxyDelegate();
    auto display = screen ? screen->displayProxy() : nullptr;
    return display ? display->listStyle() : 0;
}

// This is the filtering type, not the display's plain content type, so menu headings follow the
// filter in force.
unsigned long VLActionBarProxy::currentContentType() {
    auto screen = actionBarProxyDelegate();
    auto display = screen ? screen->displayProxy() : nullptr;
    return display ? display->filteringContentType() : 0;
}

// ---- Answers to the menus

std::optional<pf::Array> VLActionBarProxy::retrieveMenuItemsForMenuType(long menuType) {
    auto screen = actionBarProxyDelegate();
    if (!screen) return std::nullopt;
    auto display = screen->displayProxy();
    unsigned long c = display ? display->contentType() : 0;
    unsigned long f = display ? display->filteringContentType() : 0;
    // Both types are overridden together, so the display's own filter has no effect on these
    // menus. The details check runs second and would win if both were true.
    if (isMomentsPlayer()) c = f = kMomentsPlayerContent;
    if (isMomentDetails()) c = f = kMomentDetailsContent;
    return menuItems(menuType, c, f, smallDisplay_, screen->inAddingItemsToExistingPlaylist(),
                     screen->inSlideshowMusicSelection(), screen->isDuringSearch(), screen->referenceItem());
}

// Menu entries obey the same rule as buttons, including the file-action switch.
bool VLActionBarProxy::enableMenuItemForType(unsigned long itemType, long) {
    return enableItemForType(itemType);
}

bool VLActionBarProxy::selectMenuItemForType(unsigned long itemType, long) {
    auto screen = actionBarProxyDelegate();
    auto display = screen ? screen->displayProxy() : nullptr;
    if (!display) return false;
    const unsigned long f = display->filteringContentType();
    // The filtering type is passed twice, so the marked entry follows the filter and not the
    // unfiltered content.
    return shouldSelectActionButton(itemType, f, f, display->listStyle(), display->contentOrderCriteria(),
                                    display->contentOrderMode());
}

void VLActionBarProxy::didPerformActionForMenuType(unsigned long itemType, long) {
    // A menu choice has no tapped button, so the bar's view stands in as the sender for whatever
    // is presented next.
    handlePerformActionForType(itemType, actionBarController_->actionBar());
}

std::shared_ptr<pf::View> VLActionBarProxy::displayWindow() {
    auto screen = actionBarProxyDelegate();
    return screen ? screen->displayWindow() : nullptr;
}

std::optional<std::string> VLActionBarProxy::menuHeadingForType(long menuType) {
    return titleForMenuTypeAndContent(menuType, currentContentType());
}

std::optional<bool> VLActionBarProxy::shouldShowMenuHeadingForType(long menuType) {
    // The environment is asked only for menu 4; every other menu gets a plain false, never none.
    return menuType == 4 &&
           VLActionBarEnvironment::current()->isAllOrderingSupportedForContentType(currentContentType());
}

bool VLActionBarProxy::itemsAvailable() const {
    auto screen = delegate_.lock();
    return screen && screen->itemsAvailable();
}

// ---- Dispatch

void VLActionBarProxy::toggleListStyle(unsigned long contentType) {
    auto screen = actionBarProxyDelegate();
    auto performer = screen ? screen->operationPerformer() : nullptr;
    // The choice is stored per content type, so switching one type leaves the others alone.
    const long stored =
        pf::UserDefaults::standardUserDefaults()->integerForKey(listStyleKeyForContentType(contentType));
    // A stored 2 becomes 1 and a stored 1 becomes 2. A stored 0 means the default is showing, so
    // its opposite is chosen: type 7 defaults to 2 and goes to 1, while type 5 defaults to 1 and
    // goes to 2. With any other value nothing happens.
    long style;
    if (stored == 2)
        style = 1;
    else if (stored == 1)
        style = 2;
    else if (stored == 0)
        style = isListStyleDefaultForContentType(contentType) ? 1 : 2;
    else
        return;
    // Nothing is written to the defaults here; the new style is only handed to the performer.
    if (performer) performer->updateForListStyle(style, nullptr);
}

void VLActionBarProxy::handlePerformActionForType(unsigned long type, const pf::ObjectPtr& sender) {
    // Recorded before the screen is looked up, so the last choice is known even if it couldn't be
    // carried out.
    selectedActionButtonType_ = static_cast<long>(type);
    auto screen = actionBarProxyDelegate();
    if (!screen) return;
    // Runs for every type, even one that no case below handles.
    screen->removeOverlay(false);
    auto display = screen->displayProxy();
    const unsigned long contentType = display ? display->contentType() : 0;
    auto performer = screen->operationPerformer();
    auto presenter = screen->presentationProxy();
    auto& hint = *hintBarDisplayHandler_;
    auto backToDefault = [this] { hideHintBarAndReturnToDefaultState(); };

    switch (type) {
        case 1:
        case 2: {
            const bool answered = type == 1 ? screen->playSelectedFilesToStreamingDevice()
                                            : screen->enqueueSelectedFilesToStreamingDevice();
            // If the screen didn't take the files, the selection and the bar stay as they are, so
            // the choice isn't lost.
            if (!answered) return;
            if (performer) performer->clearDataSelections();
            backToDefault();
            return;
        }
        case 6:
            screen->returnToPreviousScreen();
            return;
        case 7:
            if (presenter) presenter->presentBrowseMenu(sender);
            return;
        case 11:
        case 52:
            if (performer) performer->handleStateCancelling(nullptr);
            // Read after the performer has cancelled: the hint bar goes only if the bar is in
            // state 0 by then, and otherwise it stays up.
            if (actionBarController_->actionBarViewState() == 0) hideHintBarAnimated(true);
            return;
        case 14:
            if (presenter) presenter->presentNotifications(sender);
            return;
        case 15:
        case 27:
            // The moments player runs its own selection mode, so the performer and the bar's state
            // are left untouched here.
            if (isMomentsPlayer()) {
                screen->editButtonAction();
                return;
            }
            if (performer && performer->prepareScreenForActionSelectionState(nullptr)) {
                bringToFront();
                hint.showHintBarStartSelectingItemsTextAnimated(true);
            }
            // State 1 is laid out even if the performer declined to prepare the screen; only the
            // hint and the reordering depend on its answer.
            actionBarController_->layoutSubviewsForState(1);
            return;
        case 16:
            screen->showNowPlaying(sender);
            return;
        case 17:
            if (presenter) presenter->presentSearch(sender);
            return;
        case 18:
            if (presenter) presenter->presentOpenFile(sender);
            return;
        case 19:
            if (performer) {
                // The operation is set before the work starts, here and for renaming, so the
                // performer knows which one is under way.
                performer->handleSelectedFileOperation(14);
                performer->createFolder(nullptr);
            }
            backToDefault();
            return;
        case 20:
            if (presenter) presenter->presentSortOptions(shared_from_this());
            return;
        case 21:
            if (presenter) presenter->presentMetadataFiltersOptions(sender);
            return;
        case 22:
            toggleListStyle(contentType);
            return;
        case 23:
            if (presenter) presenter->presentSettings(sender);
            return;
        case 24:
            if (presenter) presenter->presentBatteryStatus(nullptr);
            return;
        case 25:
            if (presenter) presenter->presentStreamingDeviceList(sender);
            return;
        case 26:
            if (presenter) presenter->presentWiFiConnections(sender);
            return;
        case 30:
            if (performer) performer->prepareScreenForSelectAllState(nullptr);
            hint.showSelectedItemsNumberInHintBar(
                static_cast<long>(VLActionBarEnvironment::current()->localPlaylistsCount()), true);
            // Selecting or deselecting everything keeps the bar in its present state, so it is
            // updated and not laid out anew.
            updateActionBarState();
            return;
        case 31:
            if (performer) performer->prepareScreenForDeselectAllState(nullptr);
            hint.showHintBarStartSelectingItemsTextAnimated(true);
            updateActionBarState();
            return;
        case 33:
        case 34:
            backToDefault();
            if (performer) performer->playSelectedItems(nullptr);
            return;
        case 35:
            if (performer) performer->downloadSelectedItems(nullptr);
            backToDefault();
            // Must follow backToDefault, which hides the hint bar and would take this message away
            // with it.
            hint.showHintBarText(VLLocalizedString(kVLActionBarDownloadStartedMessage), true);
            return;
        case 36:
            if (performer) performer->uploadSelectedItems(nullptr);
            backToDefault();
            return;
        case 37:
            if (performer) performer->saveToCameraRollSelectedItems(nullptr);
            backToDefault();
            return;
        case 38:
        case 39:
            // The state has to be read before backToDefault lays out state 0, or this test for
            // state 1 would no longer see the selection state. Only a screen in style 2 reloads
            // its list.
            if (actionBarController_->actionBarViewState() == 1 && display && display->listStyle() == 2 && performer)
                if (auto list = performer->delegate()) list->reloadData();
            backToDefault();
            if (performer) performer->handlePlaylistAddition(nullptr);
            return;
        case 40:
            if (performer) {
                performer->handleSelectedFileOperation(11);
                performer->renameSelectedItem(nullptr);
            }
            backToDefault();
            return;
        case 41:
            // Only the wording depends on the content; operation 3 is set in each case. The bar
            // isn't returned to default, because the deletion still waits for the confirm button,
            // type 53.
            if (contentType == 42)
                hint.showHintBarConfirmForDeleteSlideshowMessage();
            else if (contentType == 15)
                hint.showHintBarConfirmForDeletePlaylistMessage();
            else
                hint.showHintBarConfirmForDeletionMessage();
            if (performer) performer->handleSelectedFileOperation(3);
            return;
        case 42:
            // Unlike 41 and 43, this shows no confirmation text and returns the bar to default at
            // once.
            if (performer) performer->handleSelectedFileOperation(4);
            backToDefault();
            return;
        case 43:
            hint.showHintBarConfirmForDeletionMessage();
            if (performer) performer->handleSelectedFileOperation(3);
            return;
        case 44:
            if (presenter) presenter->showAddRootViewsToFavoritesViewController();
            backToDefault();
            return;
        case 45:
            // Only the hint is hidden: the bar keeps its state while the copy, or the move below,
            // is still to be confirmed.
            hideHintBarAnimated(true);
            if (performer) performer->handleSelectedFileOperation(2);
            return;
        case 46:
            hideHintBarAnimated(true);
            if (performer) performer->handleSelectedFileOperation(1);
            return;
        case 47:
            backToDefault();
            if (performer) performer->beginEdittingDataSource(nullptr);
            // Has to come last: backToDefault lays out state 0 and would undo the editing layout
            // if it ran afterwards.
            actionBarController_->layoutSubviewsForState(2);
            return;
        case 48:
            backToDefault();
            if (performer) performer->downloadItemForSharing(sender);
            return;
        case 50:
            if (performer) performer->onEditByOthers(nullptr);
            return;
        case 53:
            actionBarController_->hintBarView()->hideHintBarWithAnimation(true);
            // The performer carries out the operation set earlier; this case doesn't change the
            // bar's state itself.
            if (performer) performer->handleStateConfirmation(nullptr);
            return;
        case 54:
            // The three cancelling types go back to state 0 before the performer acts, and they
            // don't hide the hint bar.
            layoutForState(0);
            if (performer) performer->cancelSelectedOperation(nullptr);
            return;
        case 55:
            layoutForState(0);
            if (performer) performer->cancelAllOngoingOperation(nullptr);
            return;
        case 56:
            layoutForState(0);
            if (performer) performer->cancelAllSimilarOperationToSelectedOperation(nullptr);
            return;
        default:
            // Types 66 to 80 are content filters; the same type can map to a different filter
            // depending on the screen's content type. Any other type without a case ends here with
            // no further effect.
            if (type >= 66 && type <= 80 && performer)
                performer->updateFilteringForContent(filterContentTypeForTuple(type, contentType), nullptr);
            return;
    }
}
