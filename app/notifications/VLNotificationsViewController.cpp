/*
 * Runs the notification lists: the main panel, the completed activities and the running downloads,
 * uploads, file operations and imports, told apart by the content type. On appearing, the screen
 * observes events and fetches through VLNotificationsManager; the rows then go to
 * updateUIForRetreievedData, which either changes the table rows that differ or reloads the table.
 * The content type has to be set before the view loads, since the layout and the observers follow
 * from it. While shownValid_ holds, shown_ runs parallel to dataSourceArray_ and keeps the texts
 * and heights the rows were drawn with. A tapped row ends in didPerformNotificationAction.
 */
#include "app/notifications/VLNotificationsViewController.h"

#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "app/content/VLContentTypeTables.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSObject_Additions.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLActivitiesViewController.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLDummyImportItem.h"
#include "app/notifications/VLFlowDetailViewController.h"
#include "app/notifications/VLFlowNotification.h"
#include "app/notifications/VLActivityNotification.h"
#include "app/notifications/VLMessageNotification.h"
#include "app/notifications/VLNotificationRowFunctions.h"
#include "app/notifications/VLNotificationUtils.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/notifications/VLRedirectionHandler.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InternalInconsistencyException.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr long kPanelOverlayStyle = 4;
// Serves as both the button's height and the table's top in the activities layout, so the two meet
// without a gap or an overlap.
constexpr double kPanelClearButtonHeight = 44;
constexpr char kPanelFlowStep[] = "Notifications Opened";
// Names the delayed refetch that follows a retried import. The work itself is in the block passed
// along with it.
constexpr char kPanelRetryImportSelector[] = "handleScreenPupulation";

/// The in-app languages whose main-panel title is shortened.
bool panelShortensTitle(long language) {
    // Just the main list asks this: listTitle then passes its title through adjustLengthForString
    // with 11. The titles of the other lists are left whole.
    return language == 3 || language == 9 || language == 2;
}

/// A list layout: the table over the whole view, the empty state in its middle, and the
/// list's button ("Clear" or "Cancel All") along the top.
std::vector<pf::ObjectPtr> buildPanelLayout(const pf::ObjectPtr& owner, bool activities) {
    // The layout is computed from the screen's bounds, not from the owner's view, which does not
    // exist yet when this runs.
    const pf::Rect bounds = pf::Screen::mainScreen()->bounds();
    const double w = bounds.size.width;
    const double h = bounds.size.height;
    auto view = pf::View::create(bounds);
    view->setBackgroundColor(pf::Color::whiteColor());
    VLNotificationsViewController::Outlets outlets;
    // On a 320 by 480 screen the activities table starts at 44 and is 436 high. The other layout
    // starts at 0 with the full 480, because its button is hidden at first; viewDidLoad moves the
    // table down if it reveals the button.
    const double tableTop = activities ? kPanelClearButtonHeight : 0;
    outlets.tableView = pf::TableView::create(pf::Rect(0, tableTop, w, h - tableTop));
    outlets.tableView->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    outlets.statusImageView = pf::ImageView::create();
    outlets.statusImageView->setFrame(pf::Rect(w / 2 - 30, h / 2 - 110, 60, 60));
    outlets.statusTitleLabel = pf::Label::create(pf::Rect(20, h / 2 - 40, w - 40, 30));
    outlets.statusMessageLabel = pf::Label::create(pf::Rect(20, h / 2, w - 40, 80));
    outlets.statusMessageLabel->setNumberOfLines(0);
    auto button = pf::Button::buttonWithType(pf::ButtonType::System);
    // Keeps 10 points free at the right edge: with a width of 320 the button runs from 210 to 310.
    button->setFrame(pf::Rect(w - 110, 0, 100, kPanelClearButtonHeight));
    // The activities layout shows its button from the start. In the other layout it stays hidden
    // unless viewDidLoad finds the list of completed activities.
    button->setHidden(!activities);
    (activities ? outlets.cancelAllButton : outlets.clearAllButton) = button;
    // The table goes in first so that the empty state and the button lie above it.
    for (const auto& v : std::vector<std::shared_ptr<pf::View>>{
             outlets.tableView, outlets.statusImageView, outlets.statusTitleLabel, outlets.statusMessageLabel, button})
        view->addSubview(v);
    // An owner of another type gets the bare view back, with no outlets connected. For a panel the
    // outlets are connected during loading, so viewDidLoad can already use them.
    if (auto panel = std::dynamic_pointer_cast<VLNotificationsViewController>(owner)) {
        panel->setView(view);
        panel->connectOutlets(outlets);
    }
    return {view};
}

// Runs on every loadView of the two built-in layouts. The exists checks make repeated calls
// harmless and leave a layout already registered under the name in place.
void registerPanelLayouts() {
    const pf::Size size = pf::Screen::mainScreen()->bounds().size;
    if (!pf::Nib::exists(kVLNotificationsVCXib))
        pf::Nib::registerNib(kVLNotificationsVCXib, size,
                             [](const pf::ObjectPtr& owner) { return buildPanelLayout(owner, false); });
    if (!pf::Nib::exists(kVLActivitiesVCXib))
        pf::Nib::registerNib(kVLActivitiesVCXib, size,
                             [](const pf::ObjectPtr& owner) { return buildPanelLayout(owner, true); });
}

/// What a row draws besides its title, message and progress (the row hears of its progress itself).
std::string panelRowLook(const pf::ObjectPtr& row) {
    // Gives a text that is compared, never shown. A stored message with icon type 5, notification
    // type 2, identifier type 7 and not complete reads "5 2 7 0"; once it is completed the text
    // ends in 1, and updateChangedRows reloads the row. A value that changes how a row is drawn
    // has to be added here, or its change goes unnoticed.
    std::string look = std::to_string(detailIconTypeForNotification(row));
    auto add = [&look](long long n) {
        // The blank keeps neighbouring numbers apart: without it 1 followed by 12 and 11 followed
        // by 2 would both read 112.
        look += ' ';
        look += std::to_string(n);
    };
    if (auto stored = std::dynamic_pointer_cast<VLGenericNotification>(row)) {
        add(stored->notificationType());
        add(stored->notificationIdentifierType());
        add(stored->complete());
        if (auto activity = std::dynamic_pointer_cast<VLActivityNotification>(stored)) add(activity->activityType());
    } else if (auto activity = std::dynamic_pointer_cast<VLDummyActivityItem>(row)) {
        add(activity->activityType());
        add(activity->activityStatus());
    } else if (auto item = std::dynamic_pointer_cast<VLDummyNotificationItem>(row)) {
        add(item->dummyNotificationType());
    }
    return look;
}

/// A group row: every fetch makes it anew, and one of the same kind stands for it.
const VLDummyNotificationItem* panelGroupRow(const pf::ObjectPtr& row) {
    const auto* item = dynamic_cast<const VLDummyNotificationItem*>(row.get());
    // The cast alone would also accept derived items. Those must not match by kind, since several
    // of one kind can stand in a list; comparing the exact type leaves them to be matched by
    // object.
    return item && typeid(*item) == typeid(VLDummyNotificationItem) ? item : nullptr;
}

/// Grows whenever a stored row's values may have changed (none stored: 0).
std::uint64_t panelStoreValues(const std::vector<pf::ObjectPtr>& rows) {
    for (const auto& row : rows)
        if (auto stored = std::dynamic_pointer_cast<pf::ManagedObject>(row)) {
            // The first stored row answers for the whole list, which relies on the stored rows of
            // one fetch sharing a context. A row that has lost its context counts as 0.
            auto context = stored->managedObjectContext();
            return context ? context->valueChangeCount() : 0;
        }
    return 0;
}

/// Whether a value answers as a number would (a number or a text).
bool panelAnswersNumber(const pf::Value& value) {
    return value.isNumber() || value.isString();
}

}  // namespace

VLNotificationsViewController::VLNotificationsViewController(std::string nibName)
    : VLBackgroundPlaybackViewController(std::move(nibName)) {}

// The screen has to be owned by a shared pointer from the start, because self() and the weak
// captures built on it depend on that.
std::shared_ptr<VLNotificationsViewController> VLNotificationsViewController::create(const std::string& nibName) {
    return std::make_shared<VLNotificationsViewController>(nibName);
}

VLNotificationsViewController::~VLNotificationsViewController() {
    // Observers and delayed requests are registered under this address, so both are withdrawn
    // before the object goes. The queued blocks hold weak pointers and simply find nothing.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    leftBarButton_.reset();
    // The overlay exists only once viewDidLoad has run; a screen that was created but never shown
    // has none.
    if (activityOverlay_) activityOverlay_->hideActivityOverlay();
    activityOverlay_.reset();
}

// Needs a living shared owner: in the constructor no owner is set yet, and in the destructor it is
// already gone, so neither may call this.
std::shared_ptr<VLNotificationsViewController> VLNotificationsViewController::self() {
    return std::static_pointer_cast<VLNotificationsViewController>(shared_from_this());
}

void VLNotificationsViewController::loadView() {
    // The layouts must be registered before the base class loads the view by its nib name. Other
    // nib names are left to whoever provides them.
    if (nibName() == kVLNotificationsVCXib || nibName() == kVLActivitiesVCXib) registerPanelLayouts();
    VLBackgroundPlaybackViewController::loadView();
}

// Called by the layout function right after setView. An outlet may be null if a layout lacks it,
// which is why the users of these views test them first.
void VLNotificationsViewController::connectOutlets(const Outlets& outlets) {
    tableView_ = outlets.tableView;
    statusTitleLabel_ = outlets.statusTitleLabel;
    statusMessageLabel_ = outlets.statusMessageLabel;
    statusImageView_ = outlets.statusImageView;
    clearAllButton_ = outlets.clearAllButton;
}

std::string VLNotificationsViewController::listTitle() const {
    switch (contentType_) {
        case kVLNotificationsContentTypeCompleteActivities:
            return VLLocalizedString(kVLNotificationCompleteActivitiesTitle);
        case kVLNotificationsContentTypeDownloads:
            return VLLocalizedString(kVLNotificationActiveDownloadsTitle);
        case kVLNotificationsContentTypeUploads:
            return VLLocalizedString(kVLNotificationActiveUploadsTitle);
        case kVLNotificationsContentTypeFileOperations:
            return VLLocalizedString(kVLNotificationActiveFileOperationsTitle);
        case kVLNotificationsContentTypeImports:
            return VLLocalizedString(kVLNotificationActiveImportsTitle);
        case kVLNotificationsContentTypeMain: {
            const std::string text = VLLocalizedString(kVLNotificationsTitle);
            // The title is localized first and shortened afterwards, so the limit applies to the
            // text in the current language.
            return panelShortensTitle(currentVLLanguage()) ? adjustLengthForString(text, 11) : text;
        }
        default:
            return VLLocalizedString(kVLNotificationsTitle);
    }
}

// Sets up what lasts as long as the view. Observing and fetching wait for viewWillAppear, as they
// are undone on each disappearance.
void VLNotificationsViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    handleComponentTextUpdates();
    activityOverlay_ = VLActivityIOverlayView::create();
    activityOverlay_->setStyle(kPanelOverlayStyle);
    if (auto label = statusMessageLabel()) label->setBaselineAdjustment(pf::BaselineAdjustment::None);
    // The screen owns the bar button and the button owns its block. A strong capture would close
    // that circle and the screen would never be released.
    std::weak_ptr<VLNotificationsViewController> weak = self();
    leftBarButton_ = pf::BarButtonItem::withTitle(VLLocalizedString(kVLNotificationsVCDismissButtonTitle),
                                                  pf::BarButtonItemStyle::Done, [weak] {
                                                      if (auto s = weak.lock()) s->dismiss();
                                                  });
    // The content type is read here once, so it must be set between create and the first loading
    // of the view, as handleViewControllerPushForNotification does.
    if (contentType_ == kVLNotificationsContentTypeCompleteActivities) {
        if (auto button = clearAllButton()) {
            if (auto table = tableView()) {
                pf::Rect frame = table->frame();
                // The table gives way by the button's bottom edge. In the built-in layout on a
                // 480-point screen that is 0 + 44, so the table goes from top 0 and height 480 to
                // top 44 and height 436, its bottom edge unmoved.
                const double shift = button->frame().origin.y + button->frame().size.height;
                frame.origin.y += shift;
                frame.size.height -= shift;
                table->setFrame(frame);
            }
            button->setHidden(false);
            button->setTitleColor(halvornBlueColor());
            button->setTitle(VLLocalizedString(kVLNotificationsVCClearButtonTitle));
            // The button is captured weakly as well, because it holds this block itself.
            button->addTarget(
                [weak, b = std::weak_ptr<pf::Button>(button)] {
                    if (auto s = weak.lock()) s->clearAllAction(b.lock());
                },
                pf::kControlEventTouchUpInside);
        }
    }
    if (auto table = tableView()) {
        table->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(self()));
        table->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(self()));
    }
    if (VLNotificationsNeighbours()->shouldDisplayFerrowynOption())
        VLNotificationsManager::sharedInstance()->addFerrowynNotification();
}

// Observers are added before the fetch, so an event arriving between the two still leads to a
// refetch instead of being lost.
void VLNotificationsViewController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    addInitialObservers();
    handleComponentTextUpdates();
    auto me = self();
    if (isModal(me)) {
        // Shown modally, the screen has no back button, so the dismiss button is put in the bar,
        // on its right side despite the field's name.
        navigationItem()->setRightBarButtonItem(leftBarButton_);
    } else if (auto nav = navigationController()) {
        // A list alone on its navigation stack hides the bar. A pushed one, with two or more
        // controllers on the stack, shows it and with it the way back.
        nav->setNavigationBarHidden(nav->viewControllers().size() == 1);
    }
    // viewWillDisappear empties the rows and sets this flag, so a return always fetches. Without
    // the flag the rows still held are merely drawn again. It is cleared before the fetch, which
    // may already come back through an event.
    if (needsToFetchData_) {
        needsToFetchData_ = false;
        handleScreenPupulation();
    } else if (auto table = tableView()) {
        // The texts may have changed meanwhile (the language): they are taken again.
        forgetShownRows();
        // With the records forgotten, heights are measured directly from the rows until the next
        // fetch builds new records.
        table->reloadData();
    }
    // Starts the progress filter afresh, so the first notice after appearing is compared with 0
    // and not with a value from an earlier visit.
    lastUiProgressUpdated_ = 0;
}

void VLNotificationsViewController::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    if (auto app = VLAppDelegateProvider::current()) app->addAppFlowStep(kPanelFlowStep);
    VLNotificationsManager::sharedInstance()->updateNotificationsUI();
}

void VLNotificationsViewController::viewWillDisappear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillDisappear(animated);
    // Also clears observing_, which a refetch already queued checks before it touches the screen.
    removeInitialObservers();
    // The rows are let go while the screen is hidden. The records go with them, since shown_ would
    // otherwise keep the same objects alive.
    dataSourceArray_.clear();
    forgetShownRows();
    needsToFetchData_ = true;
}

// Called on loading, on each appearance and whenever the list turns out empty, so a language
// changed in between reaches the texts without the view being rebuilt.
void VLNotificationsViewController::handleComponentTextUpdates() {
    if (auto label = statusTitleLabel()) label->setText(VLLocalizedString(kVLNotificationsVCNoNotificationsTitle));
    if (auto label = statusMessageLabel()) label->setText(VLLocalizedString(kVLNotificationsVCNoNotificationsMessage));
    if (auto left = navigationItem()->leftBarButtonItem())
        left->setTitle(VLLocalizedString(kVLNotificationsVCDismissButtonTitle));
    setTitle(listTitle());
}

void VLNotificationsViewController::handleScreenPupulation() {
    // updateUIForRetreievedData takes the overlay away again. For the running activities that
    // happens on a later turn of the main queue, so the overlay spans the wait.
    if (activityOverlay_) activityOverlay_->showActivityOverlayInView(view(), "");
    // Adding the offer saves, and the save posts the count notice. While the screen observes, that
    // queues one more retrieveData, which does not add the offer again, so the chain stops there.
    if (VLNotificationsNeighbours()->shouldDisplayFerrowynOption())
        VLNotificationsManager::sharedInstance()->addFerrowynNotification();
    retrieveData();
}

// Drops main-panel rows that have nothing to show at present and keeps the order of the rest.
// Although const, it has an effect outside: for the two auto-upload messages it also tells the
// manager whether the row was hidden, so its counter can follow the list. That happens only when
// such a message is among the rows.
std::vector<pf::ObjectPtr> VLNotificationsViewController::filteredMainRows(
    const std::vector<pf::ObjectPtr>& rows) const {
    auto manager = VLNotificationsManager::sharedInstance();
    auto neighbours = VLNotificationsNeighbours();
    std::vector<pf::ObjectPtr> out;
    bool indexingSeen = false;
    bool offerSeen = false;
    for (const auto& row : rows) {
        auto message = std::dynamic_pointer_cast<VLMessageNotification>(row);
        // The rules below concern messages alone; group rows, flows and other rows pass through
        // unchanged.
        if (!message) {
            out.push_back(row);
            continue;
        }
        switch (message->notificationIdentifierType()) {
            case kVLNotificationIdentifierTypeAutoUpload: {
                const bool supported = neighbours->isUploadSupported();
                // Reported in both cases, not just when the row is hidden, so an earlier
                // correction is withdrawn once uploading is supported again.
                manager->needsToDecreaseCounterForPelloarn(!supported);
                if (supported) out.push_back(row);
                break;
            }
            case kVLNotificationIdentifierTypeAutouploaFailedForLargeFilesActivity: {
                const pf::Value list = pf::UserDefaults::standardUserDefaults()->objectForKey(
                    userDefaultsAutoUploadLargeFilesURLArrayKey());
                // A missing setting and an empty list count alike: with no file left to name, the
                // failure message is not shown.
                const bool any = list.array() && !list.array()->empty();
                manager->needsToDecreaseCounterForLargeFileAutoUploadFail(!any);
                if (any) out.push_back(row);
                break;
            }
            case kVLNotificationIdentifierTypeDatabaseIndexing:
                // Shows the first indexing message and swallows later ones: message, indexing,
                // indexing, flow becomes message, indexing, flow.
                if (!indexingSeen) out.push_back(row);
                indexingSeen = true;
                break;
            case kVLNotificationIdentifierTypeFerrowyn:
                // Two conditions apply: the offer must be displayable now, and no earlier offer
                // may have been met in this pass.
                if (!offerSeen && neighbours->shouldDisplayFerrowynOption()) out.push_back(row);
                offerSeen = true;
                break;
            default:
                out.push_back(row);
        }
    }
    return out;
}

void VLNotificationsViewController::retrieveData() {
    // Turns away a call that comes in while a fetch is still running further up the stack, for
    // instance when something the manager does leads back here.
    if (retrieveDataInProgress_) return;
    retrieveDataInProgress_ = true;
    auto manager = VLNotificationsManager::sharedInstance();
    switch (contentType_) {
        case kVLNotificationsContentTypeMain:
            updateUIForRetreievedData(filteredMainRows(manager->fetchNonActivityNotifications(true)));
            break;
        case kVLNotificationsContentTypeCompleteActivities: {
            const VLNotificationList stored = manager->fetchCompleteActivityNotifications(false);
            // The stored notifications are copied into a list of the general row type, which
            // stored and dummy rows share from here on.
            updateUIForRetreievedData(std::vector<pf::ObjectPtr>(stored.begin(), stored.end()));
            break;
        }
        case kVLNotificationsContentTypeDownloads:
            fetchRunningActivities(kVLActivityTypeDownload);
            break;
        case kVLNotificationsContentTypeUploads:
            fetchRunningActivities(kVLActivityTypeUpload);
            break;
        case kVLNotificationsContentTypeFileOperations:
            fetchRunningActivities(kVLActivityTypeFileOperations);
            break;
        case kVLNotificationsContentTypeImports:
            fetchRunningActivities(kVLActivityTypeImport);
            break;
        default:
            break;
    }
    // For running activities this line is reached before their rows have arrived. From there the
    // fetch generation, not this flag, keeps overlapping fetches apart.
    retrieveDataInProgress_ = false;
}

void VLNotificationsViewController::fetchRunningActivities(long activityType) {
    // The transfer parts answer on the main thread only, so the fetch is a later
    // turn of the main queue. Each fetch carries a generation: one that is no
    // longer the latest issued neither runs nor replaces the rows.
    const std::uint64_t generation = ++fetchGeneration_;
    std::weak_ptr<VLNotificationsViewController> weak = self();
    pf::DispatchQueue::main().async([weak, generation, activityType] {
        auto s = weak.lock();
        if (!s || generation != s->fetchGeneration_) return;
        auto rows = VLNotificationsManager::sharedInstance()->fetchRunningActivitiesForType(activityType);
        // Asked a second time because the fetch itself may have led to a newer one being issued.
        // Its rows would then already be out of date.
        if (generation != s->fetchGeneration_) return;
        // A fetch without an answer is treated as an empty list, so the empty state appears and
        // the overlay is still taken away.
        s->updateUIForRetreievedData(rows.value_or(std::vector<pf::ObjectPtr>{}));
    });
}

void VLNotificationsViewController::updateUIForRetreievedData(const std::vector<pf::ObjectPtr>& rows) {
    // Told before anything else, because both ways below can release the rows held until now.
    for (const auto& row : dataSourceArray_)
        if (auto activity = std::dynamic_pointer_cast<VLDummyActivityItem>(row))
            activity->setShouldRemoveTransferDelegates(false);
    // A copy, since updateChangedRows rewrites the list it is given. When it returns false it has
    // changed neither this list nor the members, so the full reload can start from the same rows.
    std::vector<pf::ObjectPtr> next = rows;
    // A progress event refetches rows that mostly did not change: the table
    // hears of those that did, the rest keep their views and heights.
    if (!updateChangedRows(next)) {
        dataSourceArray_ = std::move(next);
        shown_.clear();
        shown_.reserve(dataSourceArray_.size());
        for (const auto& row : dataSourceArray_) shown_.push_back(shownRowFor(row));
        shownValid_ = true;
        // Width, language and store count are noted together with the rows. The next refetch
        // compares them to decide whether the records still describe what is on screen.
        shownWidth_ = view()->frame().size.width;
        shownLanguage_ = currentVLLanguage();
        shownStoreValues_ = panelStoreValues(dataSourceArray_);
        handleDisplayForCurrentData();
    }
    if (activityOverlay_) activityOverlay_->hideActivityOverlay();
    retrieveDataInProgress_ = false;
}

// Builds the texts but leaves the height at its default; heightForRowAtIndexPath measures it when
// the table first asks.
VLNotificationsViewController::ShownRow VLNotificationsViewController::shownRowFor(const pf::ObjectPtr& row) {
    return ShownRow{row, titleForNotification(row), messageForNotification(row), panelRowLook(row)};
}

// Leaves dataSourceArray_ alone. With shownValid_ off, the next fetch reloads the whole table, and
// heights are measured without being stored.
void VLNotificationsViewController::forgetShownRows() {
    shown_.clear();
    shownValid_ = false;
}

// Matches the new rows with the shown ones and tells the table just the differences. Shown A, B, C
// and fetched A, a changed C and D: A stays, old row 1 is deleted, old row 2 is reloaded and new
// row 2 is inserted. True means the members and the table are up to date. False means nothing was
// altered and the caller must reload.
bool VLNotificationsViewController::updateChangedRows(std::vector<pf::ObjectPtr>& rows) {
    auto table = tableView();
    if (!table || !shownValid_ || shown_.size() != dataSourceArray_.size() || dataSourceArray_.empty() ||
        rows.empty() || table->isHidden())
        return false;
    // Another width changes the heights and another language the texts, so in either case no
    // record can be carried over.
    const double width = view()->frame().size.width;
    if (width != shownWidth_ || currentVLLanguage() != shownLanguage_) return false;
    const std::uint64_t storeValues = panelStoreValues(rows);
    // Stored rows whose values did not change since they were drawn draw the same.
    const bool storeSame = storeValues == shownStoreValues_;
    // Group rows are looked up by kind and the others by address. The addresses stay unique during
    // the look-up because shown_ still owns its rows. Of two shown rows with the same key the
    // first is entered; the second finds no partner and is deleted.
    std::unordered_map<const pf::Object*, std::size_t> byObject;
    std::unordered_map<long long, std::size_t> byGroup;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (const auto* group = panelGroupRow(shown_[i].row))
            byGroup.emplace(group->dummyNotificationType(), i);
        else
            byObject.emplace(shown_[i].row.get(), i);
    }
    // Per new row: the shown row it stays as (its record taken over), or -1 and a fresh record.
    std::vector<long> stays(rows.size(), -1);
    std::vector<ShownRow> fresh;
    std::vector<bool> kept(shown_.size(), false);
    std::vector<pf::IndexPath> inserted, deleted, reloaded;
    long lastKept = -1;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const pf::ObjectPtr& row = rows[j];
        long from = -1;
        if (const auto* group = panelGroupRow(row)) {
            auto it = byGroup.find(group->dummyNotificationType());
            if (it != byGroup.end()) from = static_cast<long>(it->second);
        } else if (auto it = byObject.find(row.get()); it != byObject.end()) {
            from = static_cast<long>(it->second);
        }
        // A shown row can stand for one new row only. A second new row with the same key is
        // inserted as new, which keeps the row counts in balance.
        if (from >= 0 && kept[static_cast<std::size_t>(from)]) from = -1;
        if (from < 0) {
            fresh.push_back(shownRowFor(row));
            // Insert positions count in the new list, whereas delete and reload positions count in
            // the old one.
            inserted.push_back(pf::IndexPath::indexPathForRow(static_cast<long>(j), 0));
            continue;
        }
        // A row that moved among the others: the whole list is drawn again.
        if (from < lastKept) return false;
        // The kept rows must come in rising old positions. Shown A, B and fetched B, A gives 1 and
        // then 0, so the function gives up and the list is reloaded whole.
        lastKept = from;
        kept[static_cast<std::size_t>(from)] = true;
        const ShownRow& before = shown_[static_cast<std::size_t>(from)];
        const bool stored = dynamic_cast<const pf::ManagedObject*>(row.get()) != nullptr;
        // Saves building title, message and look for stored rows when their context reports no
        // changed value since the last drawing.
        if (stored && storeSame && before.row == row) {
            stays[j] = from;
            continue;
        }
        // A group row is a new object on each fetch, so its content has to be compared. Progress
        // is not part of it: a row whose progress alone moved counts as unchanged.
        ShownRow now = shownRowFor(row);
        if (now.title == before.title && now.message == before.message && now.look == before.look) {
            stays[j] = from;
            continue;
        }
        fresh.push_back(std::move(now));
        // The old position is used because the table applies reloads to the list as it was before
        // the update.
        reloaded.push_back(pf::IndexPath::indexPathForRow(from, 0));
    }
    // Nothing of the list stayed: a reload is the plainer update.
    if (lastKept < 0) return false;
    // Shown rows that no new row claimed have left the list.
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (!kept[i]) deleted.push_back(pf::IndexPath::indexPathForRow(static_cast<long>(i), 0));
    std::vector<ShownRow> now;
    now.reserve(rows.size());
    // Both loops run through the rows in the same order, and a fresh record was added exactly
    // where stays is -1. The next unused record therefore belongs to the current row.
    std::size_t next = 0;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (stays[j] < 0) {
            now.push_back(std::move(fresh[next++]));
            continue;
        }
        // The same content: the row the table shows stays, with its height.
        ShownRow& before = shown_[static_cast<std::size_t>(stays[j])];
        rows[j] = before.row;
        now.push_back(std::move(before));
    }
    // The rows must be in place before the table is told, since it asks for the new count during
    // the update. That count has to equal the old one less the deleted plus the inserted rows: 3 -
    // 1 + 1 = 3 in the example above.
    dataSourceArray_ = std::move(rows);
    shown_ = std::move(now);
    // Width and language were found equal at the top, so the store count is the one noted value
    // that needs renewing.
    shownStoreValues_ = storeValues;
    // Same rows, same content: the table hears nothing and keeps its cells and scroll position.
    if (inserted.empty() && deleted.empty() && reloaded.empty()) return true;
    try {
        // The three changes are grouped so that the table checks the row count once, at the end,
        // and not after each step.
        table->beginUpdates();
        if (!deleted.empty()) table->deleteRowsAtIndexPaths(deleted, pf::TableViewRowAnimation::Automatic);
        if (!inserted.empty()) table->insertRowsAtIndexPaths(inserted, pf::TableViewRowAnimation::Automatic);
        if (!reloaded.empty()) table->reloadRowsAtIndexPaths(reloaded, pf::TableViewRowAnimation::Automatic);
        table->endUpdates();
    } catch (const pf::InternalInconsistencyException&) {
        // The table held other counts than the rows it was last told of: it takes them all again.
        table->reloadData();
    }
    return true;
}

void VLNotificationsViewController::handleDisplayForCurrentData() {
    if (dataSourceArray_.empty()) {
        handleDisplayForNoData();
        return;
    }
    for (const std::shared_ptr<pf::View>& v :
         std::vector<std::shared_ptr<pf::View>>{statusTitleLabel(), statusMessageLabel(), statusImageView()})
        if (v) v->setHidden(true);
    if (auto table = tableView()) {
        // Shown again because an earlier empty list may have hidden it.
        table->setHidden(false);
        table->reloadData();
    }
}

void VLNotificationsViewController::handleDisplayForNoData() {
    handleComponentTextUpdates();
    // The table is hidden without being reloaded. A hidden table makes updateChangedRows return
    // false, so the first rows to come back arrive with a full reload and never as differences
    // against rows the table no longer matches.
    if (auto table = tableView()) table->setHidden(true);
    for (const std::shared_ptr<pf::View>& v :
         std::vector<std::shared_ptr<pf::View>>{statusTitleLabel(), statusMessageLabel(), statusImageView()})
        if (v) v->setHidden(false);
}

// Compares the objects themselves, not their content, and answers -1 for a row that is not in the
// list.
long VLNotificationsViewController::indexOfRow(const pf::ObjectPtr& row) const {
    for (std::size_t i = 0; i < dataSourceArray_.size(); ++i)
        if (dataSourceArray_[i] == row) return static_cast<long>(i);
    return -1;
}

// Carries out an action on a row. Dismissal, details, the large-file failure and import retries
// have their own branches; the remaining actions in range lead to a redirection, which needs a
// stored notification.
void VLNotificationsViewController::didPerformNotificationAction(long action, const pf::ObjectPtr& notification) {
    // The range test relies on dismissal being the lowest and the import retry the highest action
    // value. An action added outside these bounds would be dropped here.
    if (!notification || action < kVLNotificationActionTypeDismiss || action > kVLNotificationActionTypeRetryImport)
        return;
    auto generic = std::dynamic_pointer_cast<VLGenericNotification>(notification);
    switch (action) {
        case kVLNotificationActionTypeDismiss:
            handleNotificationDismissal(notification);
            return;
        case kVLNotificationActionTypeDetailDisplay:
            // Rows that are not stored, such as the groups, have no display type and open by a
            // push. A stored one is shown the way its display type says, and with any other type
            // nothing opens.
            if (!generic) {
                handleViewControllerPushForNotification(notification);
            } else if (generic->detailDisplayType() == kVLDetailDisplayTypeModal) {
                handleModalPresentationForNotification(notification);
            } else if (generic->detailDisplayType() == kVLDetailDisplayTypePush) {
                handleViewControllerPushForNotification(notification);
            }
            return;
        case kVLNotificationActionTypeAutoUploadFailedForLargeItems:
            // The target is the notification's own action type, not the action that was passed in.
            if (generic) handleNotificationRedirectionAction(generic->actionType());
            return;
        case kVLNotificationActionTypeRetryImport: {
            auto import = std::dynamic_pointer_cast<VLDummyImportItem>(notification);
            if (!import) return;
            if (auto transfers = VLNotificationsTransfers()) transfers->retryImportOperation(import->importOperation());
            std::weak_ptr<VLNotificationsViewController> weak = self();
            // The refetch waits a little so that the retried operation can be seen in it. It is
            // scheduled even if there was no transfer part to retry with.
            pf::RunLoop::main().after(kRetryImportRefetchDelay, this, kPanelRetryImportSelector, pf::Value(), [weak] {
                if (auto s = weak.lock()) s->handleScreenPupulation();
            });
            return;
        }
        default:
            break;
    }
    if (!generic) return;
    // Tasks and lessons count as done once their target has really opened. If the redirection
    // fails they stay open and can be tapped again.
    const bool opened = handleNotificationRedirectionAction(generic->actionType());
    const long type = generic->notificationType();
    if (opened && (type == kVLNotificationTypeTask || type == kVLNotificationTypeLesson)) {
        generic->setComplete(true);
        VLNotificationsManager::sharedInstance()->saveAndUpdate();
    }
}

// Answers whether the dismissal took effect. Rows that are not stored cannot be dismissed and give
// false.
bool VLNotificationsViewController::handleNotificationDismissal(const pf::ObjectPtr& notification) {
    auto generic = std::dynamic_pointer_cast<VLGenericNotification>(notification);
    if (!generic) return false;
    auto manager = VLNotificationsManager::sharedInstance();
    // Some kinds are marked complete instead of being deleted, so they remain in the store.
    if (notificationUserDismissalTriggersNotificationCompletion(generic.get())) {
        generic->setComplete(true);
        manager->saveAndUpdate();
        return true;
    }
    const bool removed = manager->removeNotification(generic);
    // The refetch after a removal runs on a later turn, so the list still counts the dismissed row
    // here. A size of 1 means it was the last one, and the screen closes instead of showing an
    // empty list.
    if (dataSourceArray_.size() == 1)
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return removed;
}

// Opens the list behind a group row. Completed activities use this class and its layout; the four
// running groups leave next empty and get a VLActivitiesViewController below. Any other kind gives
// false and opens nothing.
bool VLNotificationsViewController::handleViewControllerPushForNotification(const pf::ObjectPtr& notification) {
    auto item = std::dynamic_pointer_cast<VLDummyNotificationItem>(notification);
    if (!item) return false;
    std::shared_ptr<VLNotificationsViewController> next;
    std::int64_t type = 0;
    switch (item->dummyNotificationType()) {
        case kVLDummyNotificationItemTypeCompleteActivities:
            next = VLNotificationsViewController::create(kVLNotificationsVCXib);
            type = kVLNotificationsContentTypeCompleteActivities;
            break;
        case kVLDummyNotificationItemTypeUploadsGroup:
            type = kVLNotificationsContentTypeUploads;
            break;
        case kVLDummyNotificationItemTypeDownloadsGroup:
            type = kVLNotificationsContentTypeDownloads;
            break;
        case kVLDummyNotificationItemTypeFileOperationsGroup:
            type = kVLNotificationsContentTypeFileOperations;
            break;
        case kVLDummyNotificationItemTypeImportsGroup:
            type = kVLNotificationsContentTypeImports;
            break;
        default:
            return false;
    }
    if (!next) next = VLActivitiesViewController::create(kVLActivitiesVCXib);
    // Has to come before the push, which loads the view and so reads the content type.
    next->setContentType(type);
    if (auto nav = navigationController()) nav->pushViewController(next, true);
    return true;
}

// True says that the row was a flow, even when no controller was found to present it.
bool VLNotificationsViewController::handleModalPresentationForNotification(const pf::ObjectPtr& notification) {
    auto flow = std::dynamic_pointer_cast<VLFlowNotification>(notification);
    if (!flow) return false;
    auto screen = VLFlowDetailViewController::create(kVLFlowDetailsVCXib);
    screen->setFlowNotification(flow);
    std::shared_ptr<pf::ViewController> presenter;
    // A screen that is itself modal presents from its navigation controller; otherwise the
    // application's current controller does it.
    if (isModal(self())) {
        presenter = navigationController();
    } else if (auto app = VLAppDelegateProvider::current()) {
        presenter = app->currentViewController();
    }
    if (presenter) presenter->presentViewController(screen, true);
    return true;
}

bool VLNotificationsViewController::handleNotificationRedirectionAction(long action) {
    auto app = VLAppDelegateProvider::current();
    // The application's handler is preferred; the screen's own is asked when there is no
    // application delegate. Without a handler the answer is false, and the caller then leaves the
    // notification as it is.
    auto handler = app ? app->redirectionHandler() : redirectionHandler();
    return handler && handler->redirectForNotificationAction(action, self());
}

// Covers three situations: in a modal navigation controller the whole stack is dismissed, in an
// ordinary one it returns to its root, and a modal screen without navigation is dismissed by its
// presenter. In any other case nothing happens.
void VLNotificationsViewController::dismiss() {
    auto me = self();
    if (auto nav = navigationController()) {
        if (isModal(nav)) {
            if (auto presenter = nav->presentingViewController()) presenter->dismissViewControllerAnimated(true);
        } else {
            nav->popToRootViewControllerAnimated(true);
        }
    } else if (isModal(me)) {
        if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
    }
}

void VLNotificationsViewController::clearAllAction(const pf::ObjectPtr&) {
    auto manager = VLNotificationsManager::sharedInstance();
    // Works on a copy, because a removal may cause the list to be replaced while the loop is still
    // running.
    const std::vector<pf::ObjectPtr> rows = dataSourceArray_;
    for (const auto& row : rows)
        if (auto generic = std::dynamic_pointer_cast<VLGenericNotification>(row)) manager->removeNotification(generic);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void VLNotificationsViewController::addInitialObservers() {
    // Appearing twice without disappearing in between must not register twice, or each event would
    // arrive more than once.
    if (observing_) return;
    observing_ = true;
    auto center = pf::NotificationCenter::defaultCenter();
    auto me = self();
    auto updates = &VLNotificationsViewController::notificationUpdatesOccurred;
    center->addObserver(me, updates, kVLNotificationsUpdateCountNotification);
    // The main and the completed list change with any transfer, so they listen to all its events.
    // The lists of running activities get the count notice, and the import list also hears imports
    // end.
    const bool panelLists = contentType_ == kVLNotificationsContentTypeMain ||
                            contentType_ == kVLNotificationsContentTypeCompleteActivities;
    if (panelLists) {
        for (const char* name :
             {kVLUploadFailedNotification, kVLUploadCanceledNotification, kVLUploadFinishedNotification,
              kVLWANDownloadFinishedOrFailedNotification, kVLWANDownloadFinishedNotification,
              kVLFileOperationsFinishedNotification, kVLFileOperationsFailedNotification,
              kVLFileOperationStartedNotification, kVLRenameFileOrFolderFinishedNotification,
              kVLCreateNewFolderFinishedNotification, kVLFileOperationGetProgressNotification,
              kVLAutoUploadCanceledNotification, kVLAutoUploadFinishedNotification, kVLAutoUploadFailedNotification})
            center->addObserver(me, updates, name);
        // Progress goes to its own handler, which updates the auto-upload item directly instead of
        // refetching the rows.
        center->addObserver(me, &VLNotificationsViewController::notificationAutoUploadProgressOccurred,
                            kVLAutoUploadProgressNotification);
    }
    if (panelLists || contentType_ == kVLNotificationsContentTypeImports) {
        center->addObserver(me, updates, kVLImportOperationFailedNotification);
        center->addObserver(me, updates, kVLImportOperationFinishedNotification);
    }
}

void VLNotificationsViewController::removeInitialObservers() {
    // Cleared together with the registrations, so a later appearance registers anew and a refetch
    // still in the queue gives up.
    observing_ = false;
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void VLNotificationsViewController::notificationUpdatesOccurred(const pf::Notification&) {
    // The events of one run-loop turn share one refetch on the next: a finished
    // transfer posts several at once, and each refetch rebuilds and measures every row.
    if (refetchQueued_.exchange(true)) return;
    std::weak_ptr<VLNotificationsViewController> weak = self();
    pf::DispatchQueue::main().async([weak] {
        auto s = weak.lock();
        if (!s) return;
        // Cleared before the fetch: an event arriving during it then queues another turn and is
        // not swallowed.
        s->refetchQueued_ = false;
        // Gone from the screen meanwhile: its next appearance fetches anew.
        if (!s->observing_) return;
        // Not handleScreenPupulation: adding the offer again saves, the save posts the
        // count notice, and the notice would refetch and add it again without end.
        if (s->activityOverlay_) s->activityOverlay_->showActivityOverlayInView(s->view(), "");
        s->retrieveData();
    });
}

// Moves the bar of the auto-upload item without touching the table. Notices that differ too little
// from the last accepted one are dropped, since they come far more often than a visible change.
void VLNotificationsViewController::notificationAutoUploadProgressOccurred(const pf::Notification& notification) {
    auto manager = VLNotificationsManager::sharedInstance();
    const pf::Value value =
        notification.userInfo().find(kProgressKey) ? *notification.userInfo().find(kProgressKey) : pf::Value();
    // A notice without a usable number sets the bar back to 0. This is the way down, because the
    // block further below only ever raises it.
    if (!panelAnswersNumber(value)) {
        if (auto item = manager->autoUploadDummyActivityItem()) item->setProgress(0);
        return;
    }
    double progress = value.doubleValue();
    if (progress == 0) progress = static_cast<float>(value.doubleValue());
    // With a step of 0.05 and a last value of 0.40, a notice of 0.43 is dropped and one of 0.46
    // passes. The distance counts in both directions, so a new upload starting low passes too.
    if (std::fabs(progress - static_cast<double>(lastUiProgressUpdated_)) <= kAutoUploadProgressStep) return;
    if (auto item = manager->autoUploadDummyActivityItem()) {
        // Holds the item and not the screen, so the update still lands if the screen has closed
        // meanwhile.
        pf::DispatchQueue::main().async([item, progress] {
            // Compared on the main queue at the moment of setting, so a value that has been
            // overtaken by a higher one does not pull the bar back.
            if (progress > item->progress()) item->setProgress(progress);
        });
    }
    // Noted even when there was no item or the block later ignores the value: it is the last
    // accepted notice, not what the bar shows.
    lastUiProgressUpdated_ = static_cast<float>(progress);
}

// Reuses a cell of the table or loads a new one, whose class follows from the identifier. Without
// a table a cell is always loaded.
std::shared_ptr<pf::TableViewCell> VLNotificationsViewController::dequeueAndSetupCellWithIdentifier(
    const std::string& identifier, const pf::ObjectPtr& notification, const std::shared_ptr<pf::TableView>& table) {
    std::shared_ptr<pf::TableViewCell> cell = table ? table->dequeueReusableCellWithIdentifier(identifier) : nullptr;
    if (!cell) {
        if (identifier == VLImportNotificationCell::defaultReuseIdentifier())
            cell = VLImportNotificationCell::loadFromNib();
        else
            cell = VLNotificationCell::loadFromNib();
    }
    if (auto row = std::dynamic_pointer_cast<VLNotificationCell>(cell)) {
        // Set on reused cells as well, so the cell always reports to the screen that is showing
        // it.
        row->setNotificationCellDelegate(std::static_pointer_cast<VLNotificationCellDelegate>(self()));
        if (notification) row->setupWithNotification(notification);
    } else if (auto importRow = std::dynamic_pointer_cast<VLImportNotificationCell>(cell)) {
        importRow->setNotificationCellDelegate(std::static_pointer_cast<VLImportNotificationCellDelegate>(self()));
        if (notification) importRow->setupWithNotification(notification);
    }
    return cell;
}

long VLNotificationsViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return static_cast<long>(dataSourceArray_.size());
}

std::shared_ptr<pf::TableViewCell> VLNotificationsViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    const long row = indexPath.row;
    const std::string plain = VLNotificationCell::defaultReuseIdentifier();
    // The table must be given a cell in any case, so a position outside the list gets a plain one
    // with no notification.
    if (row < 0 || row >= static_cast<long>(dataSourceArray_.size()))
        return dequeueAndSetupCellWithIdentifier(plain, nullptr, tableView);
    const pf::ObjectPtr& object = dataSourceArray_[static_cast<std::size_t>(row)];
    // Import rows are asked for first because they need their own cell class; the other known rows
    // share the plain one.
    if (std::dynamic_pointer_cast<VLDummyImportItem>(object))
        return dequeueAndSetupCellWithIdentifier(VLImportNotificationCell::defaultReuseIdentifier(), object, tableView);
    if (std::dynamic_pointer_cast<VLGenericNotification>(object) ||
        std::dynamic_pointer_cast<VLDummyNotificationItem>(object))
        return dequeueAndSetupCellWithIdentifier(plain, object, tableView);
    return dequeueAndSetupCellWithIdentifier(plain, nullptr, tableView);
}

std::optional<double> VLNotificationsViewController::heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                             const pf::IndexPath& indexPath) {
    const long row = indexPath.row;
    if (row < 0 || row >= static_cast<long>(dataSourceArray_.size())) return kOutOfRangeRowHeight;
    const auto index = static_cast<std::size_t>(row);
    // The width decides how the texts wrap, so a stored height is good for the width it was
    // measured at and no other.
    const double width = view()->frame().size.width;
    // Measured once per content: the table asks for every row at each update.
    if (shownValid_ && index < shown_.size() && shown_[index].row == dataSourceArray_[index] && width == shownWidth_) {
        ShownRow& shown = shown_[index];
        // Negative means not yet measured. The height then stays with the record, and
        // updateChangedRows carries it over for rows that did not change.
        if (shown.height < 0)
            shown.height = VLNotificationCell::requiredCellHeightForTexts(shown.title, shown.message, width);
        return shown.height;
    }
    // Reached when the records were forgotten or the width has changed. The result is not stored,
    // so each request measures again until the next full update.
    return VLNotificationCell::requiredCellHeightForNotificationDisplay(dataSourceArray_[index], width);
}

std::optional<double> VLNotificationsViewController::heightForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                              long) {
    return 0.0;
}

std::optional<double> VLNotificationsViewController::heightForFooterInSection(const std::shared_ptr<pf::TableView>&,
                                                                              long) {
    return 0.0;
}

void VLNotificationsViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                            const pf::IndexPath& indexPath) {
    const long row = indexPath.row;
    if (row < 0 || row >= static_cast<long>(dataSourceArray_.size())) return;
    // Holds the row itself and not a reference into the list, since the action may replace the
    // list before it returns.
    const pf::ObjectPtr object = dataSourceArray_[static_cast<std::size_t>(row)];
    if (std::dynamic_pointer_cast<VLDummyNotificationItem>(object)) {
        didPerformNotificationAction(kVLNotificationActionTypeDetailDisplay, object);
    } else if (auto generic = std::dynamic_pointer_cast<VLGenericNotification>(object)) {
        // Notifications without an action do not react to a tap.
        if (generic->actionType() != kVLNotificationActionTypeNone)
            didPerformNotificationAction(generic->actionType(), object);
    }
}
