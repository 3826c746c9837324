/*
 * Shows the slideshow settings as a five-way table of transition, timing, music, loop and shuffle,
 * with a start button below, and two picker lists for the first two. The screens pass no values to
 * each other: a picker writes the chosen row number to the stored setting and pops itself, and the
 * options screen reads the settings again in viewWillAppear. Loop and shuffle are written as soon
 * as their switches change. Starting the slideshow is left to the delegate. A shared base builds
 * the table and looks after the phone's status bar.
 */
#include "app/viewer/VLSlideshowOptionViewController.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/phone/VLItemMusicBaseViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "app/toolkit/UITableViewCell_Additiions.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "app/viewer/VLPhotoSlideshowUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr char kOptionsCheckMarkImage[] = "_checkbox_checkOnly";
constexpr char kOptionsStartImage[] = "startslideshow";

bool optionsOnPad() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

bool optionsServiceOK() {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1;
}

// A missing app delegate and a missing title both give an empty string, so callers need only test
// for empty.
std::string optionsMediaTitle() {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate && delegate->mediaTitle() ? *delegate->mediaTitle() : std::string();
}

/// A picker row: the chosen one carries the check mark and the blue text, whichever cell is reused for it.
void optionsMarkRow(pf::TableViewCell& cell, bool chosen, const VLColorPtr& otherColour) {
    if (chosen) {
        cell.setAccessoryView(std::make_shared<pf::ImageView>(pf::Image::imageNamed(kOptionsCheckMarkImage)));
        cell.textLabel()->setTextColor(halvornBlueColor());
    } else {
        cell.setAccessoryView(nullptr);
        cell.textLabel()->setTextColor(otherColour);
    }
}

}  // namespace

std::string slideshowTimingText(long index, bool streaming) {
    // An index outside the tables gives an empty text, so a bad stored setting shows a blank and
    // doesn't read past the array.
    if (index < 0 || index >= kVLSlideshowTimerValuesCount) return {};
    // One stored index serves two tables, so the same choice can stand for different seconds while
    // streaming. A value of 5 reads "5 seconds" in English; a translation must keep the one
    // floating-point placeholder.
    const double seconds =
        streaming ? kVLSlideshowTimerValuesForStreaming[index] : kVLSlideshowTimerValuesForNonStreaming[index];
    return pf::format(VLLocalizedString("%.0f seconds"), seconds);
}

// ---- The list screens' base

VLSlideshowListScreen::~VLSlideshowListScreen() {
    // The table is detached from this screen in case something else still holds it. tableView_ is
    // null if the view never loaded.
    if (tableView_) {
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
}

void VLSlideshowListScreen::buildTable() {
    tableView_ = pf::TableView::create(view()->bounds(), pf::TableViewStyle::Grouped);
    // shared_from_this needs an owning shared_ptr, so this is called from viewDidLoad and not from
    // a constructor. The cast gets from the base class's pointer to the type that acts as data
    // source and delegate.
    auto me = std::dynamic_pointer_cast<VLSlideshowListScreen>(shared_from_this());
    tableView_->setDataSource(me);
    tableView_->setDelegate(me);
    tableView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    // With scrolling off, the rows have to fit the height the table is given; a longer list would
    // need this changed.
    tableView_->setScrollEnabled(false);
    view()->addSubview(tableView_);
}

void VLSlideshowListScreen::viewWillAppear(bool animated) {
    VLViewControlleriPhone::viewWillAppear(animated);
    if (!optionsOnPad()) {
        auto app = pf::Application::sharedApplication();
        // The style is saved on each appearance, and viewWillDisappear puts it back. Both test for
        // the phone, so on a tablet styleToRestore_ is neither written nor used.
        styleToRestore_ = app->statusBarStyle();
        app->setStatusBarStyle(pf::StatusBarStyle::Default);
    }
}

void VLSlideshowListScreen::viewWillDisappear(bool animated) {
    VLViewControlleriPhone::viewWillDisappear(animated);
    if (!optionsOnPad()) pf::Application::sharedApplication()->setStatusBarStyle(styleToRestore_);
}

bool VLSlideshowListScreen::shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const {
    return orientation == pf::InterfaceOrientation::Portrait;
}

// ---- Options

VLSlideshowOptionViewController::~VLSlideshowOptionViewController() {
    musicToken_.reset();
    // The notification callback holds only a weak pointer, so it does nothing once this object is
    // gone.
    delegate_.reset();
}

std::string VLSlideshowOptionViewController::title() const {
    return VLLocalizedString("Slideshow Options");
}

void VLSlideshowOptionViewController::viewDidLoad() {
    VLViewControlleriPhone::viewDidLoad();
    std::weak_ptr<VLSlideshowOptionViewController> weak =
        std::dynamic_pointer_cast<VLSlideshowOptionViewController>(shared_from_this());
    // The table must exist before layoutTableView, which returns early without one.
    buildTable();
    layoutTableView();
    // Only the modal phone screen closes itself; the pop-over closes by a tap outside.
    if (displayEnvironment() == 0)
        navigationItem()->setLeftBarButtonItem(
            pf::BarButtonItem::withTitle(VLLocalizedString("Cancel"), pf::BarButtonItemStyle::Plain, [weak] {
                if (auto s = weak.lock()) s->dismissViewControllerAnimated(true);
            }));
    auto footer = pf::View::create({0, 0, kWidth, 44});
    startSlideshowButton_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
    // The button starts 10 points in and widens with the footer through its flexible width.
    startSlideshowButton_->setFrame({10, 0, 300, 44});
    startSlideshowButton_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    // The 7 points at the left edge keep their shape while the image stretches across the button.
    // If the image can't be loaded, the button still works, with its title alone.
    if (auto image = pf::Image::imageNamed(kOptionsStartImage))
        startSlideshowButton_->setBackgroundImage(image->stretchableImageWithLeftCapWidth(7, 0));
    startSlideshowButton_->setTitle(VLLocalizedString("Start Slideshow"));
    startSlideshowButton_->setTitleColor(pf::Color::whiteColor());
    startSlideshowButton_->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->startSlideshow();
        },
        pf::kControlEventTouchUpInside);
    footer->addSubview(startSlideshowButton_);
    tableView_->setTableFooterView(footer);

    // Both switches are made once and kept, because cellForRowAtIndexPath hands them out as
    // accessory views for rows 3 and 4. They must exist before the table asks for those rows.
    loopSwitch_ = pf::Switch::create();
    shuffleSwitch_ = pf::Switch::create();
    for (const auto& s : {loopSwitch_, shuffleSwitch_}) s->setOnTintColor(highlightColor());
    // The stored values go in before the handlers are attached, so filling the switches can't
    // write a setting back.
    loopSwitch_->setOn(photoShouldLoop(), false);
    shuffleSwitch_->setOn(photoShouldShuffle(), false);
    loopSwitch_->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->photoLoopStateChanged();
        },
        pf::kControlEventValueChanged);
    shuffleSwitch_->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->photoShuffleStateChanged();
        },
        pf::kControlEventValueChanged);
    setPreferredContentSize({kWidth, kHeight});
    // Music started from the song picker closes the picker.
    musicToken_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLMusicContentWillBePlayed, nullptr, [weak](const pf::Notification&) {
            auto s = weak.lock();
            if (!s) return;
            // The song list is presented on the navigation controller, so that is where to look
            // for it and dismiss it. With nothing presented, the notification changes nothing
            // here.
            if (auto nav = s->navigationController(); nav && nav->presentedViewController())
                nav->dismissViewControllerAnimated(true);
        });
}

void VLSlideshowOptionViewController::viewWillAppear(bool animated) {
    VLSlideshowListScreen::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        // The bar is shown again on each appearance, as the screen needs it for its title and, in
        // display environment 0, for Cancel.
        nav->setNavigationBarHidden(false, false);
        if (displayEnvironment() == 0 && nav->navigationBar()) {
            switchToNavigationBarThemeForBar(11, *nav->navigationBar());
            nav->navigationBar()->setNeedsDisplay();
        }
    }
    // A value chosen in a picker shows on return.
    reloadRows({0, 1, 2});
}

void VLSlideshowOptionViewController::viewWillLayoutSubviews() {
    VLSlideshowListScreen::viewWillLayoutSubviews();
    // The frame is set again on each layout pass and on rotation, so on a phone the table follows
    // the view's current bounds.
    layoutTableView();
}

void VLSlideshowOptionViewController::willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation orientation,
                                                                                double duration) {
    VLSlideshowListScreen::willAnimateRotationToInterfaceOrientation(orientation, duration);
    layoutTableView();
}

void VLSlideshowOptionViewController::layoutTableView() {
    if (!tableView_) return;
    // A tablet gets a fixed size, the same as the preferred content size set in viewDidLoad,
    // whatever the view's bounds are.
    tableView_->setFrame(optionsOnPad() ? pf::Rect{0, 0, kWidth, kHeight} : view()->bounds());
}

void VLSlideshowOptionViewController::reloadRows(const std::vector<long>& rows) {
    // A media change can be reported before the view has loaded, so a missing table is accepted.
    // The row numbers all refer to section 0.
    if (!tableView_) return;
    std::vector<pf::IndexPath> paths;
    for (long r : rows) paths.push_back(pf::IndexPath::indexPathForRow(r, 0));
    tableView_->reloadRowsAtIndexPaths(paths, pf::TableViewRowAnimation::None);
}

void VLSlideshowOptionViewController::startSlideshow() {
    // With no delegate left, a press on the button does nothing.
    if (auto d = delegate()) d->startSlideshow(*this);
}

void VLSlideshowOptionViewController::photoLoopStateChanged() {
    setPhotoShouldLoop(loopSwitch_->isOn());
}

void VLSlideshowOptionViewController::photoShuffleStateChanged() {
    setPhotoShouldShuffle(shuffleSwitch_->isOn());
}

void VLSlideshowOptionViewController::observeValueForKeyPath(const std::string& keyPath, pf::Observable*,
                                                             const pf::Dictionary&, void*) {
    // Only a change that leaves a title to show redraws the music row; otherwise the row keeps its
    // text until the next reload.
    if (keyPath == kVLMediaItem && !optionsMediaTitle().empty()) reloadRows({2});
}

long VLSlideshowOptionViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return kRowCount;
}

std::optional<double> VLSlideshowOptionViewController::heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                               const pf::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<pf::TableViewCell> VLSlideshowOptionViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    const long row = indexPath.row;
    // Rows 0 to 2 show their current value in a second label and so need the subtitle style. Each
    // style has its own reuse identifier, so a dequeued cell has the labels its row expects.
    const bool subtitle = row <= 2;
    const char* identifier = subtitle ? kTypeOneCell : kDefaultCell;
    auto cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = pf::TableViewCell::create(subtitle ? pf::TableViewCellStyle::Subtitle : pf::TableViewCellStyle::Default,
                                         identifier);
        setupDefaultStyle(*cell);
    }
    // A reused cell still carries its last row's look, such as the disabled colour of the music
    // row. Colours, detail text and accessories are therefore reset before the row is filled, and
    // the cases below set only what differs.
    cell->textLabel()->setTextColor(defaultTextColor());
    if (cell->detailTextLabel()) {
        cell->detailTextLabel()->setTextColor(defaultTextColor());
        cell->detailTextLabel()->setText("");
    }
    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
    switch (row) {
        case 0:
            cell->textLabel()->setText(VLLocalizedString("Transitions"));
            cell->detailTextLabel()->setText(nameOfTransition(selectedTransition()));
            break;
        case 1:
            cell->textLabel()->setText(VLLocalizedString("Slide Timing"));
            // The cast connection decides which seconds the stored index stands for, so this text
            // can change without a new choice by the user.
            cell->detailTextLabel()->setText(
                slideshowTimingText(selectedTimingValueIndex(), imageViewerNeighbours()->isCastConnected()));
            break;
        case 2:
            cell->textLabel()->setText(VLLocalizedString("Music"));
            // The greyed text follows the same two conditions that didSelectRowAtIndexPath tests
            // before opening the song list. Change them together, or a row will look usable and
            // ignore taps, or the reverse.
            if (isStreamingOnChromecast_) {
                cell->detailTextLabel()->setText(VLLocalizedString(kVLUnavailableDuringStreaming));
                cell->textLabel()->setTextColor(disabledTextColor());
                cell->detailTextLabel()->setTextColor(disabledTextColor());
            } else {
                cell->detailTextLabel()->setText(optionsMediaTitle());
                cell->textLabel()->setTextColor(optionsServiceOK() ? defaultTextColor() : disabledTextColor());
            }
            break;
        default:
            // Row 3 is loop, and any later row is taken as shuffle, so a new row needs its own
            // case above this one.
            cell->textLabel()->setText(VLLocalizedString(row == 3 ? "Photo Loop" : "Photo Shuffle"));
            cell->setAccessoryType(pf::TableViewCellAccessoryType::None);
            // The accessory view takes the place of the disclosure arrow, as these rows lead to no
            // other screen.
            cell->setAccessoryView(row == 3 ? loopSwitch_ : shuffleSwitch_);
            // This isn't undone in the reset above and needn't be, since cells with the default
            // identifier serve only these switch rows.
            cell->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
            break;
    }
    return cell;
}

void VLSlideshowOptionViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                              const pf::IndexPath& indexPath) {
    // The highlight is cleared first, so that it goes even when the tap leads nowhere, as on rows
    // 3 and 4 or on music while it is unavailable.
    tableView->deselectRowAtIndexPath(indexPath, true);
    auto nav = navigationController();
    if (!nav) return;
    if (indexPath.row == 0 || indexPath.row == 1) {
        std::shared_ptr<VLSlideshowListScreen> picker;
        if (indexPath.row == 0)
            picker = VLViewControlleriPhone::create<VLTransitionSelectorViewController>();
        else
            picker = VLViewControlleriPhone::create<VLSlideshowTimerSelectorViewController>();
        // The display environment is handed on before the push, so the picker has it by the time
        // its view loads.
        picker->setDisplayEnvironment(displayEnvironment());
        nav->pushViewController(picker, true);
    } else if (indexPath.row == 2 && optionsServiceOK() && !isStreamingOnChromecast_) {
        auto songs = VLViewControlleriPhone::create<VLItemMusicBaseViewControlleriPhone>();
        // The song list is set up fully before it is presented: no search, no file actions, and
        // marked as choosing slideshow music. It gets a navigation controller of its own, as it is
        // presented over the options and not pushed.
        songs->setDisplayEnvironment(displayEnvironment());
        songs->disableSearch = true;
        songs->disableFileActions = true;
        songs->setInSlideshowMusicSelection(true);
        auto songsNav = VLNavigationViewControlleriPhone::initWithRootViewController(songs);
        songsNav->setModalPresentationStyle(pf::ModalPresentationStyle::CurrentContext);
        nav->presentViewController(songsNav, true);
    }
}

// ---- Timing picker

std::string VLSlideshowTimerSelectorViewController::title() const {
    return VLLocalizedString("Slide Timing");
}

void VLSlideshowTimerSelectorViewController::viewDidLoad() {
    VLViewControlleriPhone::viewDidLoad();
    buildTable();
    setPreferredContentSize({320, 300});
}

long VLSlideshowTimerSelectorViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    // Row numbers serve directly as indexes into the timing tables, so the list order is the order
    // of those values.
    return kVLSlideshowTimerValuesCount;
}

std::shared_ptr<pf::TableViewCell> VLSlideshowTimerSelectorViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, "Cell");
    cell->textLabel()->setText(slideshowTimingText(indexPath.row, imageViewerNeighbours()->isCastConnected()));
    // The tick is decided from the stored setting each time a cell is filled, so a reload is
    // enough to move it.
    optionsMarkRow(*cell, indexPath.row == selectedTimingValueIndex(), pf::Color::blackColor());
    return cell;
}

void VLSlideshowTimerSelectorViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                     const pf::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The row number is stored, not the seconds. The reload then moves the tick to the new row
    // while the list slides away, and the options screen picks up the value in its viewWillAppear.
    setTimingValueIndex(indexPath.row);
    tableView->reloadData();
    // Without a navigation controller the choice is still saved and the list stays open.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Transition picker

std::string VLTransitionSelectorViewController::title() const {
    return VLLocalizedString("Transitions");
}

void VLTransitionSelectorViewController::viewDidLoad() {
    buildTable();
    VLViewControlleriPhone::viewDidLoad();
    setPreferredContentSize({320, 300});
}

long VLTransitionSelectorViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return kVLSlideshowTransitionsCount;
}

std::shared_ptr<pf::TableViewCell> VLTransitionSelectorViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("CellTransitionSelector");
    if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, "CellTransitionSelector");
    // The row number is itself the transition's number, used alike for its name here, for the tick
    // and for the stored setting. Reordering the transitions would change what a saved choice
    // means.
    cell->textLabel()->setText(nameOfTransition(indexPath.row));
    optionsMarkRow(*cell, indexPath.row == selectedTransition(), defaultCellTextColor());
    return cell;
}

void VLTransitionSelectorViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                 const pf::IndexPath& indexPath) {
    // The setting is stored before the reload, because the cells compare themselves with it to
    // place the tick.
    setTransition(indexPath.row);
    tableView->reloadData();
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
