/*
 * Drives a table with two faces: with a cast device connected it shows a media or ready row and a
 * disconnect row, otherwise this device followed by the devices found. The manager's connection
 * state picks the face whenever rows are counted, built or tapped, while the device list is a
 * snapshot taken as the view loads. Play-state notifications reload the table when the media texts
 * differ from the copy kept for the media row, and otherwise just swap the button image. Tapping a
 * device starts a connection; tapping the media row may open a playback screen.
 */
#include "app/casting/VLStreamingDeviceListTableViewController.h"

#include <utility>

#include "app/casting/ConnectableDevice+VLStreamingDeviceType.h"
#include "app/playback/VLPlaybackScreens.h"
#include "app/casting/VLStreamingDeviceListNeighbours.h"
#include "app/casting/VLStreamingManager.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "app/toolkit/UIView_Layout.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/URL.h"
#include "platform/system/Analytics.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr char kCastListCheckmarkImage[] = "_checkbox_checkOnly";
constexpr char kCastListVideoPlaceholder[] = "default-video-sq";
constexpr char kCastListMusicPlaceholder[] = "default-music-sq";
constexpr char kCastListDoneText[] = "Done";
constexpr char kCastListStopCastingText[] = "Stop casting";
constexpr char kCastListAnalyticsCategory[] = "Activity";
constexpr char kCastListAnalyticsAction[] = "User connected to a cast device (model: %@)";
constexpr char kCastListAnalyticsLabel[] = "ConnectToCastDevice";
constexpr pf::Size kCastListCellSize{320, 44};

/// The current-media row; it remembers which thumbnail it shows, so that a
/// download that ends after the row moved on to other media is dropped.
class CastListMediaCell : public pf::TableViewCell {
public:
    using pf::TableViewCell::TableViewCell;
    void prepareForReuse() override {
        pf::TableViewCell::prepareForReuse();
        // Clearing the address makes a download still under way for the old content fail the
        // comparison in applyThumbnail.
        shownThumbnail.clear();
    }
    std::string shownThumbnail;
};

// Makes a fresh set of the three cells for each load of the nib. Their order does not matter,
// because nibCell picks by reuse identifier.
std::vector<pf::ObjectPtr> buildCastListCells(const pf::ObjectPtr&) {
    auto disconnect = std::make_shared<VLStreamingDeviceDisconnectTableViewCell>(pf::TableViewCellStyle::Default,
                                                                                 kVLStreamingDisconnectCellIdentifier);
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button->setFrame(pf::Rect{0, 0, kCastListCellSize.width, kCastListCellSize.height});
    // The frame is just a starting size; the flexible width and height let the button stretch with
    // the content view.
    button->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    // The content view owns the button. The cell's own field is a weak reference, so without this
    // step the button would be gone when the function returns.
    disconnect->contentView()->addSubview(button);
    disconnect->disconnectButton = button;
    auto ready = pf::TableViewCell::create(pf::TableViewCellStyle::Default, kVLStreamingReadyCellIdentifier);
    auto media = std::make_shared<CastListMediaCell>(pf::TableViewCellStyle::Subtitle, kVLStreamingMediaCellIdentifier);
    return {disconnect, ready, media};
}

// Buffering counts as playing, so the button offers pause during it and a press then pauses
// instead of resuming.
bool castListPlayingState(long state) {
    return state == VLStreamingPlayStatePlaying || state == VLStreamingPlayStateBuffering;
}

// Prefers the explicit thumbnail address, then the first entry of the image list if it is a URL.
// Later entries are not looked at. The empty result tells applyThumbnail to use a placeholder.
std::string castListThumbnail(const VLStreamingMediaInfo& info) {
    if (info.thumbnailUrl) return info.thumbnailUrl->absoluteString();
    if (!info.thumbnailImages.empty())
        if (auto url = std::dynamic_pointer_cast<pf::URL>(info.thumbnailImages.front())) return url->absoluteString();
    return {};
}

/// The part of a content type before the first "/".
std::string castListTopLevelType(const VLStreamingMediaInfo& info) {
    const std::string type = info.contentType.value_or("");
    // For "video/mp4" the slash is at 5, so the result is "video". Without a slash find gives npos
    // and the whole text is returned; a missing type stays empty.
    return type.substr(0, type.find('/'));
}

}  // namespace

void VLRegisterStreamingDeviceListCells() {
    // The check lets each list that loads call this again without registering the nib twice.
    if (!pf::Nib::exists(kVLStreamingDeviceListCellsNib))
        pf::Nib::registerNib(kVLStreamingDeviceListCellsNib, kCastListCellSize, buildCastListCells);
}

// MARK: - The disconnect cell

void VLStreamingDeviceDisconnectTableViewCell::awakeFromNib() {
    pf::TableViewCell::awakeFromNib();
    // The button is held weakly, so a cell built without one is left as it is.
    if (auto button = disconnectButton.lock()) {
        button->setTitle(VLLocalizedString(kCastListStopCastingText), pf::kControlStateNormal);
        button->setTitleColor(halvornBlueColor(), pf::kControlStateNormal);
    }
}

// Leaving out the base call keeps the row from taking on the selected look.
void VLStreamingDeviceDisconnectTableViewCell::setSelected(bool, bool) {
    // The button acts; the row itself does nothing.
}

// MARK: - The list

VLStreamingDeviceListTableViewController::~VLStreamingDeviceListTableViewController() {
    // The observer is removed only if viewDidLoad ran and added it; otherwise a notification could
    // reach a destroyed controller.
    if (observing_) pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Fetched anew on each call and not stored. The result can be null, so it has to be checked before
// the connection state is read.
std::shared_ptr<VLStreamingManager> VLStreamingDeviceListTableViewController::manager() const {
    return VLStreamingDeviceListNeighbours::current()->streamingManager();
}

// Needs the controller to be owned by a shared_ptr already, so it cannot be used in the
// constructor or destructor.
std::shared_ptr<VLStreamingDeviceListTableViewController> VLStreamingDeviceListTableViewController::self() {
    return std::static_pointer_cast<VLStreamingDeviceListTableViewController>(shared_from_this());
}

// An unknown device counts as a phone.
bool VLStreamingDeviceListTableViewController::onTablet() const {
    auto device = pf::Device::currentDevice();
    return device && device->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

void VLStreamingDeviceListTableViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    // Must come before the table asks for cells, because nibCell loads them from this nib.
    VLRegisterStreamingDeviceListCells();
    VLRegisterPlaybackScreens();
    auto cast = manager();
    // This copy fixes the row numbers: row n stands for entry n - 1 for as long as the list is not
    // replaced. Without a manager it is empty and just this device's row remains.
    streamingDevices_ = cast ? cast->availableDevices() : std::vector<pf::ConnectableDevicePtr>{};
    // The bar button belongs to this controller's navigation item, so a strong capture in its
    // action would keep the controller alive for good.
    std::weak_ptr<VLStreamingDeviceListTableViewController> weak = self();
    if (displayEnvironment() == 0) {
        navigationItem()->setRightBarButtonItem(
            pf::BarButtonItem::withTitle(VLLocalizedString(kCastListDoneText), pf::BarButtonItemStyle::Plain, [weak] {
                if (auto me = weak.lock()) me->dismissViewControllerAnimated(true);
            }));
    }
    auto table = tableView();
    // The title and footer are chosen here, as the view loads. The rows, by contrast, look at the
    // connection each time they are built.
    if (cast && cast->isConnected()) {
        title_ = localizedStringWithFormat(kVLConnectivityTypeDirectDeviceConnection,
                                           {pf::Value(cast->getConnectedDeviceName().value_or(""))});
        table->setTableFooterView(nullptr);
    } else {
        title_ = VLLocalizedString(kVLStreaming);
        auto footer = pf::Label::create(pf::Rect{0, 0, 320, 40});
        footer->setTextColor(halvornGrayColor());
        footer->setFont(pf::Font::systemFontOfSize(12));
        footer->setTextAlignment(pf::TextAlignment::Center);
        footer->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);
        footer->setText(VLLocalizedString(kVLSelectDeviceToStream));
        table->setTableFooterView(footer);
    }
    setTitle(title_);
    selectedDeviceCellIndexPath_.reset();
    // A second registration would deliver each state change twice, so the flag guards it; the
    // destructor relies on the same flag.
    if (!observing_) {
        pf::NotificationCenter::defaultCenter()->addObserver(
            self(), &VLStreamingDeviceListTableViewController::streamingDeviceMediaStatusChanged,
            kVLStreamingDevicePlayStateChanged);
        observing_ = true;
    }
}

void VLStreamingDeviceListTableViewController::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    if (!onTablet()) {
        auto app = pf::Application::sharedApplication();
        // The old style has to be read before it is overwritten, since viewWillDisappear puts it
        // back.
        styleToRestore_ = app->statusBarStyle();
        app->setStatusBarStyle(pf::StatusBarStyle::Default);
    }
    auto neighbours = VLStreamingDeviceListNeighbours::current();
    // The request is made at each appearance, but only where the storage device supports it.
    if (neighbours->isGetNetworkInformationSupported()) neighbours->getAdvancedStatusNetworkInformation();
}

void VLStreamingDeviceListTableViewController::viewWillDisappear(bool animated) {
    VLTableViewControlleriPhone::viewWillDisappear(animated);
    // Uses the same tablet test as viewWillAppear, so a style is restored only where one was
    // saved.
    if (!onTablet()) pf::Application::sharedApplication()->setStatusBarStyle(styleToRestore_);
}

long VLStreamingDeviceListTableViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 1;
}

long VLStreamingDeviceListTableViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    auto cast = manager();
    // Row 0 is the media or ready row and row 1 is the disconnect row; cellForRowAtIndexPath
    // depends on this layout.
    if (cast && cast->isConnected()) return 2;
    // The extra row is this device itself, so three devices give four rows and none gives one.
    return static_cast<long>(streamingDevices_.size()) + 1;
}

std::shared_ptr<pf::TableViewCell> VLStreamingDeviceListTableViewController::nibCell(
    const std::shared_ptr<pf::TableView>& tableView, const std::string& identifier) {
    // Tries a reusable cell first, then loads the nib and keeps the cell whose identifier matches,
    // dropping the others. If neither has one, a plain cell is made, so callers get a usable cell
    // but must cast before using anything specific to a subclass.
    if (auto reused = tableView->dequeueReusableCellWithIdentifier(identifier)) return reused;
    for (const pf::ObjectPtr& object : pf::Nib::loadNibNamed(kVLStreamingDeviceListCellsNib, nullptr)) {
        auto cell = std::dynamic_pointer_cast<pf::TableViewCell>(object);
        if (cell && cell->reuseIdentifier() == identifier) return cell;
    }
    return pf::TableViewCell::create(pf::TableViewCellStyle::Default, identifier);
}

std::shared_ptr<pf::TableViewCell> VLStreamingDeviceListTableViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cast = manager();
    std::shared_ptr<pf::TableViewCell> cell;
    if (cast && cast->isConnected()) {
        if (indexPath.row == 1) {
            auto disconnect = nibCell(tableView, kVLStreamingDisconnectCellIdentifier);
            // A plain fallback cell fails this cast and is returned without an action.
            if (auto row = std::dynamic_pointer_cast<VLStreamingDeviceDisconnectTableViewCell>(disconnect)) {
                if (auto button = row->disconnectButton.lock()) {
                    // A reused cell still carries the action from its last use. Without this, one
                    // tap would run the disconnect once for each time the row had been set up.
                    button->removeAllTargets();
                    // The controller owns the table and the table its cells, so the action holds
                    // the controller weakly to avoid a cycle.
                    std::weak_ptr<VLStreamingDeviceListTableViewController> weak = self();
                    button->addTarget(
                        [weak] {
                            if (auto me = weak.lock()) me->disconnectFromDevice();
                        },
                        pf::kControlEventTouchUpInside);
                }
            }
            // Returns early, so the disconnect row does not get the selection colours set at the
            // end.
            return disconnect;
        }
        // Both conditions are needed, because mediaCell dereferences the media description.
        // Playing without a description shows the ready row.
        if (cast->isPlayingMedia() && cast->getStreamingMediaInfo()) {
            cell = mediaCell(tableView, indexPath);
        } else {
            cell = nibCell(tableView, kVLStreamingReadyCellIdentifier);
            cell->setAccessoryView(nullptr);
            cell->textLabel()->setText(VLLocalizedString(kVLReadyToCast));
        }
    } else {
        cell = deviceCell(tableView, indexPath.row);
    }
    cell->setSelectedBackgroundView(selectedBackgroundView());
    cell->textLabel()->setHighlightedTextColor(pf::Color::whiteColor());
    return cell;
}

std::shared_ptr<pf::TableViewCell> VLStreamingDeviceListTableViewController::mediaCell(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    // No null check here: cellForRowAtIndexPath calls this only after it has seen a connected
    // manager with a media description.
    auto cast = manager();
    auto cell = nibCell(tableView, kVLStreamingMediaCellIdentifier);
    // A copy: the manager updates its description in place, and the row's
    // must stay as shown for the comparison with what comes next.
    currentMediaInfo_ = std::make_shared<VLStreamingMediaInfo>(*cast->getStreamingMediaInfo());
    const VLStreamingMediaInfo& info = *currentMediaInfo_;
    // The play button needs a device that can report its play state, and a photo has nothing to
    // pause. In the other cases the accessory is cleared, since a reused cell may still hold an
    // old button.
    if (cast->hasGetPlayStateCapabilities() && !info.isStreamingMediaPhotoContent()) {
        auto image =
            pf::Image::imageNamed(castListPlayingState(cast->playState()) ? kVLMediaPauseButton : kVLMediaPlayButton);
        auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
        const pf::Size size = image ? image->size() : pf::Size{};
        button->setFrame(pf::Rect{0, 0, size.width, size.height});
        button->setImage(image, pf::kControlStateNormal);
        std::weak_ptr<VLStreamingDeviceListTableViewController> weak = self();
        // The button stores this action, so a strong capture of the button would make it own
        // itself.
        std::weak_ptr<pf::Button> weakButton = button;
        button->addTarget(
            [weak, weakButton] {
                auto me = weak.lock();
                auto pressed = weakButton.lock();
                if (me && pressed) me->playPausePressed(pressed);
            },
            pf::kControlEventTouchUpInside);
        cell->setAccessoryView(button);
    } else {
        cell->setAccessoryView(nullptr);
    }
    cell->textLabel()->setText(info.mediaTitle.value_or(""));
    cell->detailTextLabel()->setText(info.mediaSubtitle.value_or(""));
    applyThumbnail(cell, info);
    // Remembered so that updatePlayButtonImageForState can find this row again without a reload.
    mediaInfoCellIndexPath_ = indexPath;
    return cell;
}

void VLStreamingDeviceListTableViewController::applyThumbnail(const std::shared_ptr<pf::TableViewCell>& cell,
                                                              const VLStreamingMediaInfo& info) {
    const std::string thumbnail = castListThumbnail(info);
    auto media = std::dynamic_pointer_cast<CastListMediaCell>(cell);
    // Set before the download starts, and also when there is no thumbnail, so that a late image
    // for the previous media no longer matches and is dropped.
    if (media) media->shownThumbnail = thumbnail;
    if (thumbnail.empty()) {
        const char* placeholder = info.isStreamingMediaVideoContent()   ? kCastListVideoPlaceholder
                                  : info.isStreamingMediaMusicContent() ? kCastListMusicPlaceholder
                                                                        : nullptr;
        // Media that is neither video nor music gets a null image, which clears what a reused cell
        // was showing.
        cell->imageView()->setImage(placeholder ? pf::Image::imageNamed(placeholder) : nullptr);
        return;
    }
    auto url = pf::URL::URLWithString(thumbnail);
    if (!url) return;
    // Held weakly so that a slow download does not keep a discarded cell alive.
    std::weak_ptr<pf::TableViewCell> weakCell = cell;
    VLStreamingDeviceListNeighbours::current()->downloadThumbnail(
        url, [weakCell, thumbnail](const std::shared_ptr<pf::Image>& image) {
            auto target = weakCell.lock();
            // A failed download arrives as a null image and leaves the row as it is.
            if (!target || !image) return;
            // The row may show other media by now; its own download sets its image.
            auto row = std::dynamic_pointer_cast<CastListMediaCell>(target);
            if (row && row->shownThumbnail != thumbnail) return;
            target->imageView()->setImage(image);
            // The image arrives after the cell was laid out, so the cell has to make room for it.
            target->setNeedsLayout();
        });
}

std::shared_ptr<pf::TableViewCell> VLStreamingDeviceListTableViewController::deviceCell(
    const std::shared_ptr<pf::TableView>& tableView, long row) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kVLStreamingDeviceCellIdentifier);
    if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Subtitle, kVLStreamingDeviceCellIdentifier);
    // Row 0 is this device, marked with a checkmark because nothing else is connected while these
    // rows are shown.
    if (row == 0) {
        cell->textLabel()->setText(platformString());
        cell->detailTextLabel()->setText("");
        cell->imageView()->setImage(pf::Image::imageNamed(onTablet() ? kVLiPadIcon : kVLiPhoneIcon));
        cell->setAccessoryView(pf::ImageView::create(pf::Image::imageNamed(kCastListCheckmarkImage)));
        return cell;
    }
    // Row 0 is taken, so row 3 reads entry 2. at() throws for a row beyond the snapshot.
    const auto& device = streamingDevices_.at(static_cast<std::size_t>(row - 1));
    cell->textLabel()->setText(device->friendlyName());
    cell->detailTextLabel()->setText(device->modelName());
    // Zero is VLStreamingDeviceTypeChromecast; the other two types share the second icon.
    cell->imageView()->setImage(
        pf::Image::imageNamed(streamingDeviceType(*device) == 0 ? kVLChromecastIcon : kVLAppleTVIcon));
    // The spinner starts out stopped and therefore hidden. selectDeviceRow later finds it through
    // the accessory view, so replacing that view with another type would silently end the progress
    // display.
    auto spinner = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    spinner->setHidesWhenStopped(true);
    cell->setAccessoryView(spinner);
    return cell;
}

std::shared_ptr<pf::ActivityIndicatorView> VLStreamingDeviceListTableViewController::spinnerAt(
    const pf::IndexPath& indexPath) {
    auto cell = tableView()->cellForRowAtIndexPath(indexPath);
    // Gives null when the table has no cell for the row or when its accessory is something else,
    // such as the checkmark in row 0.
    return cell ? std::dynamic_pointer_cast<pf::ActivityIndicatorView>(cell->accessoryView()) : nullptr;
}

void VLStreamingDeviceListTableViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                       const pf::IndexPath& indexPath) {
    auto cast = manager();
    if (cast && cast->isConnected()) {
        // Row 1 is left to its own button, and row 0 reacts only while media is playing.
        if (indexPath.row == 0 && cast->isPlayingMedia()) selectConnectedMediaRow();
    } else if (indexPath.row >= 1 && indexPath.row <= static_cast<long>(streamingDevices_.size())) {
        // The range test protects the lookup in selectDeviceRow: with three devices rows 1 to 3
        // pass, while row 0, this device, is ignored.
        selectDeviceRow(indexPath.row);
    }
    // Runs for each tap, including those that did nothing, so no row stays highlighted.
    tableView->deselectRowAtIndexPath(indexPath, true);
}

void VLStreamingDeviceListTableViewController::selectConnectedMediaRow() {
    auto cast = manager();
    auto info = cast->getStreamingMediaInfo();
    // When playback screens are not allowed, music still gets through, while video and other
    // content stop here.
    if (!canShowStreamingPlaybackScreen_ && !(info && info->isStreamingMediaMusicContent())) return;
    const std::string type = info ? castListTopLevelType(*info) : std::string();
    const bool queue = cast->hasQueueCapabilities();
    auto neighbours = VLStreamingDeviceListNeighbours::current();
    // Video without queue support opens the remote screen for the device kind. With a queue, a
    // phone opens the Chromecast playing screen, and a tablet shows now playing by notification or
    // through its main screen, depending on what that screen presents.
    if (type == "video") {
        if (!queue) {
            presentFromStoryboard(onTablet() ? kVLRemoteStreamingStoryboardiPad : kVLRemoteStreamingStoryboardiPhone,
                                  kVLVideoRemoteStreamingViewControllerStoryboardID, true);
        } else if (onTablet()) {
            if (std::dynamic_pointer_cast<VLMomentsNavigationController>(neighbours->mainScreenPresentedController()))
                postShowNowPlaying();
            else
                neighbours->showNowPlaying();
        } else {
            presentFromStoryboard(kVLChromecastStreamingStoryboard, {}, false);
        }
        return;
    }
    // A missing content type is treated as audio. Other types, such as "image/jpeg", open nothing.
    if (type == "audio" || type.empty()) {
        // Inside a navigation container it is the container that was presented, so the presenter
        // is asked of it and not of the list.
        auto presenter =
            navigationController() ? navigationController()->presentingViewController() : presentingViewController();
        // The list already lies over the now-playing screen, so opening it again would stack a
        // second one.
        if (neighbours->isNowPlayingScreen(presenter)) return;
        if (!onTablet() && queue)
            presentFromStoryboard(kVLChromecastStreamingStoryboard, {}, false);
        else
            postShowNowPlaying();
    }
}

void VLStreamingDeviceListTableViewController::presentFromStoryboard(const std::string& storyboard,
                                                                     const std::string& identifier, bool fullScreen) {
    auto board = pf::Storyboard::storyboardWithName(storyboard);
    if (!board) return;
    // An empty identifier asks for the storyboard's initial screen. An unknown storyboard or a
    // scene that yields no screen ends the call without presenting anything.
    auto screen = identifier.empty() ? board->instantiateInitialViewController()
                                     : board->instantiateViewControllerWithIdentifier(identifier);
    if (!screen) return;
    // The style has to be set before the screen is presented to take effect.
    if (fullScreen) screen->setModalPresentationStyle(pf::ModalPresentationStyle::FullScreen);
    presentViewController(screen, true);
}

void VLStreamingDeviceListTableViewController::postShowNowPlaying() {
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLShowNowPlayingViewNotification);
}

void VLStreamingDeviceListTableViewController::selectDeviceRow(long row) {
    // The previous spinner is stopped before its index path is overwritten; afterwards there would
    // be no way to find it. Tapping the same row again stops and restarts its spinner.
    if (selectedDeviceCellIndexPath_)
        if (auto previous = spinnerAt(*selectedDeviceCellIndexPath_)) previous->stopAnimating();
    selectedDeviceCellIndexPath_ = pf::IndexPath::indexPathForRow(row, 0);
    if (auto spinner = spinnerAt(*selectedDeviceCellIndexPath_)) spinner->startAnimating();
    const auto& device = streamingDevices_.at(static_cast<std::size_t>(row - 1));
    // Sent before the connection is attempted, so it records the choice and not the outcome.
    if (auto tracker = VLStreamingDeviceListNeighbours::current()->analyticsTracker())
        tracker->sendEvent(kCastListAnalyticsCategory, pf::format(kCastListAnalyticsAction, device->modelName()),
                           kCastListAnalyticsLabel, std::nullopt);
    // The result is not awaited here; the spinner is already turning when the request goes out.
    if (auto cast = manager()) cast->connectToDevice(device);
}

void VLStreamingDeviceListTableViewController::disconnectFromDevice() {
    if (auto cast = manager()) cast->disconnectFromDevice();
    // The list closes even when there was no manager to disconnect.
    dismissViewControllerAnimated(false);
}

void VLStreamingDeviceListTableViewController::playPausePressed(const std::shared_ptr<pf::Button>& button) {
    auto cast = manager();
    if (!cast || !button) return;
    // The state is read at the time of the press, not taken from the image shown. The image is
    // then switched at once, without waiting for the device; a later state notification sets it
    // again.
    if (castListPlayingState(cast->playState())) {
        cast->pauseCastMedia(true);
        button->setImage(pf::Image::imageNamed(kVLMediaPlayButton), pf::kControlStateNormal);
    } else {
        cast->pauseCastMedia(false);
        button->setImage(pf::Image::imageNamed(kVLMediaPauseButton), pf::kControlStateNormal);
    }
}

void VLStreamingDeviceListTableViewController::streamingDeviceMediaStatusChanged(const pf::Notification& notification) {
    const pf::Value* value = notification.userInfo().find(kVLStreamingDevicePlayState);
    // A notification without the state value reads as 0.
    const long state = value ? static_cast<long>(value->integerValue()) : 0;
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Video media state changed %lu", static_cast<unsigned long>(state));
    // Without a loaded view there are no rows to update; they are built from the manager's current
    // state once it loads.
    if (!isViewLoaded()) return;
    // The test relies on the order of the enumerators: a state added between these two would be
    // handled as active playback too.
    if (state >= VLStreamingPlayStatePlaying && state <= VLStreamingPlayStateBuffering) {
        // A reload rebuilds the media row and takes a new copy of the description. With unchanged
        // texts swapping the image is enough, which avoids rebuilding the cells and fetching the
        // thumbnail again.
        if (mediaInfoHasChanged())
            tableView()->reloadData();
        else
            updatePlayButtonImageForState(state);
    } else if (state == VLStreamingPlayStateFinished) {
        // Both are cleared before the reload, so that values set by mediaCell during the rebuild
        // are not wiped afterwards.
        mediaInfoCellIndexPath_.reset();
        currentMediaInfo_.reset();
        tableView()->reloadData();
    }
}

void VLStreamingDeviceListTableViewController::updatePlayButtonImageForState(long state) {
    // No media row has been built since the start or since the last finish.
    if (!mediaInfoCellIndexPath_) return;
    auto cell = tableView()->cellForRowAtIndexPath(*mediaInfoCellIndexPath_);
    auto button = cell ? std::dynamic_pointer_cast<pf::Button>(cell->accessoryView()) : nullptr;
    // Photos and devices that report no play state have no button in this row.
    if (!button) return;
    // Only the paused state shows the play image; the other states let through by the caller,
    // buffering included, show pause.
    button->setImage(
        pf::Image::imageNamed(state == VLStreamingPlayStatePaused ? kVLMediaPlayButton : kVLMediaPauseButton),
        pf::kControlStateNormal);
}

bool VLStreamingDeviceListTableViewController::mediaInfoHasChanged() const {
    auto cast = manager();
    auto now = cast ? cast->getStreamingMediaInfo() : nullptr;
    // With at least one side missing the pointers decide: both null means no change, one null
    // means media appeared or went away.
    if (!now || !currentMediaInfo_) return now != currentMediaInfo_;
    // Only the two texts are compared, by value, so a different description object with the same
    // title and subtitle counts as unchanged.
    return now->mediaTitle != currentMediaInfo_->mediaTitle || now->mediaSubtitle != currentMediaInfo_->mediaSubtitle;
}
