/*
 * Shows how far the building of the media library has got, in a single table cell with a bar, a
 * percentage, four stage icons and a description. The cell keeps no progress of its own: each call
 * of its updateProgress reads the shared connection manager. A scanner status notification
 * refreshes the visible cell in place, while a language change reloads the table. The screen also
 * observes the manager's scanning flag and, if it was presented inside a navigation controller,
 * has itself dismissed when the scan ends.
 */
#include "app/settings/VLScannerStatusTableViewController.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace {

// Both icon tables follow the scanner's stage order, stage 1 at index 0 to stage 4 at index 3, and
// must stay in step with each other.
constexpr const char* kScannerActiveIcons[] = {"ico_scanning", "ico_indexing", "ico_extracting", "ico_completed"};
constexpr const char* kScannerInactiveIcons[] = {"ico_scanning_gray", "ico_indexing_gray", "ico_extracting_gray",
                                                 "ico_completed_gray"};

/// The number as text without trailing zeros ("40", "12.5").
std::string scannerPercentText(double value) {
    // The %% puts out a literal percent sign, so 40 becomes "40%".
    return localizedStringWithFormat("%@%%", {pf::Value(value)});
}

}  // namespace

// Lays the parts out at fixed positions for a cell 320 wide: the bar runs from 20 to 270 and the
// percentage from 275 to 315. The icons start out gray, and updateProgress fills in the rest.
VLScanningTableViewCell::VLScanningTableViewCell(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    progress_ = pf::ProgressView::create(pf::ProgressViewStyle::Default);
    progress_->setFrame(pf::Rect{20, 10, 250, 30});
    percentage_ = pf::Label::create(pf::Rect{275, 5, 40, 20});
    percentage_->setBackgroundColor(pf::Color::clearColor());
    percentage_->setTextColor(defaultCellTextColor());
    percentage_->setFont(defaultCellDetailFont());
    // Indexes the icon tables as well, so images_ must not have more entries than their four.
    for (std::size_t i = 0; i < images_.size(); ++i) {
        images_[i] = pf::ImageView::create(pf::Image::imageNamed(kScannerInactiveIcons[i]));
        // A step of 70 with a width of 65 leaves gaps of 5: the icons start at 20, 90, 160 and
        // 230, and the last one ends at 295. They reach down to 82, just above the description at
        // 90.
        images_[i]->setFrame(pf::Rect{20 + 70.0 * static_cast<double>(i), 30, 65, 52});
    }
    stage_ = pf::Label::create(pf::Rect{20, 90, 280, 30});
    stage_->setFont(defaultCellDetailFont());
    stage_->setBackgroundColor(pf::Color::clearColor());
    stage_->setNumberOfLines(2);
    auto content = contentView();
    content->addSubview(progress_);
    content->addSubview(percentage_);
    for (const auto& image : images_) content->addSubview(image);
    content->addSubview(stage_);
}

// Stages count from 1 and the arrays from 0, so stage 3 switches index 2, "ico_extracting". A
// stage of 0 would wrap round to a huge index; the checked at() on the next line throws for it
// before the unchecked icon tables are read.
void VLScanningTableViewCell::activateStage(long stage, bool on) {
    const auto i = static_cast<std::size_t>(stage - 1);
    active_.at(i) = on;
    images_.at(i)->setImage(pf::Image::imageNamed(on ? kScannerActiveIcons[i] : kScannerInactiveIcons[i]));
}

// During a scan at most one icon is lit: with stage 2 current, the loop turns 2 on and 1, 3 and 4
// off. Without a scan all four go gray. The percentage, description and bar are updated in either
// case.
void VLScanningTableViewCell::updateProgress() {
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    if (manager->isScanning()) {
        const long current = manager->scanningCurrentStage();
        // A stage the scanner has not named yet leaves the icons as they are.
        if (current >= 1 && current <= 4)
            for (long stage = 1; stage <= 4; ++stage) activateStage(stage, stage == current);
    } else {
        for (long stage = 1; stage <= 4; ++stage) activateStage(stage, false);
    }
    percentage_->setText(scannerPercentText(manager->scanningProgress()));
    stage_->setText(manager->scanningStageDescriptionForCurrentScanningStage());
    // The manager counts in percent and the bar from 0 to 1, so 40 becomes 0.4.
    progress_->setProgress(static_cast<float>(manager->scanningProgress() / 100), true);
}

// MARK: - Screen

std::shared_ptr<VLScannerStatusTableViewController> VLScannerStatusTableViewController::initWithNibName(
    const std::string&) {
    auto screen = initWithStyle<VLScannerStatusTableViewController>(pf::TableViewStyle::Plain);
    screen->setModalPresentationStyle(pf::ModalPresentationStyle::PageSheet);
    screen->setModalTransitionStyle(pf::ModalTransitionStyle::CrossDissolve);
    return screen;
}

VLScannerStatusTableViewController::~VLScannerStatusTableViewController() {
    // The observer is taken off the very manager it was added to in viewDidLoad. observed_ is a
    // weak reference and doesn't keep that manager alive; if it is already gone, there is nothing
    // to unregister from.
    if (auto manager = observed_.lock()) kvoProxyRemoveObserver(manager, this, kVLIsScanning);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

std::string VLScannerStatusTableViewController::title() const {
    return VLLocalizedString("Building Media Library");
}

void VLScannerStatusTableViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    auto self = std::static_pointer_cast<VLScannerStatusTableViewController>(shared_from_this());
    setTitle(title());
    auto table = tableView();
    // The one cell is for display only, so there is nothing to select or to scroll to.
    table->setAllowsSelection(false);
    table->setScrollEnabled(false);
    table->setBackgroundColor(tableScreenBackgroundColor());
    view()->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    table->reloadData();
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserver(self, &VLScannerStatusTableViewController::scannerStatusFinished,
                        kVLGetScannerStatusFinishedNotification);
    center->addObserver(self, &VLScannerStatusTableViewController::languageChanged, kVLLanguageChangedNotification);
    auto manager = VLPelloranConnectionManager::sharedInstance();
    observed_ = manager;
    // Both the new and the old value are requested because observeValueForKeyPath compares them to
    // tell a real change from a repeated one.
    kvoProxyAddObserver(manager, std::static_pointer_cast<pf::KeyValueObserver>(self), kVLIsScanning,
                        pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld, nullptr);
}

void VLScannerStatusTableViewController::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    // Inside a navigation controller it is that controller which gets presented, not this screen,
    // so it is the one to ask for a presenter. The size is adjusted only for a modal presentation,
    // not for a screen pushed in the normal way.
    auto presented = navigationController() ? std::static_pointer_cast<pf::ViewController>(navigationController())
                                            : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    if (presented->presentingViewController()) adjustDisplaySizeForOrientation(0);
    tableView()->reloadData();
}

unsigned long VLScannerStatusTableViewController::supportedInterfaceOrientations() const {
    return VLSettingsOnTablet() ? pf::kInterfaceOrientationMaskLandscape : pf::kInterfaceOrientationMaskPortrait;
}

bool VLScannerStatusTableViewController::shouldAutorotate() const {
    return VLSettingsOnTablet();
}

// The orientation is ignored, as the size is the same for each. On a tablet the view that holds
// the sheet is cut down to 320 by 240, the width the cell's fixed layout is made for. The holder
// is the superview of the outermost view, and without one nothing happens.
void VLScannerStatusTableViewController::adjustDisplaySizeForOrientation(long) {
    if (!VLSettingsOnTablet()) return;
    auto holder = navigationController() ? navigationController()->view()->superview() : view()->superview();
    if (holder) holder->setBounds(pf::Rect{0, 0, 320, 240});
}

long VLScannerStatusTableViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    // With the service down the table has no section at all, so no cell is built and
    // updateProgressSectionCell finds none to update.
    return VLSettingsServiceUp() ? 1 : 0;
}

long VLScannerStatusTableViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return 1;
}

std::shared_ptr<pf::TableViewCell> VLScannerStatusTableViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath&) {
    auto cell = std::dynamic_pointer_cast<VLScanningTableViewCell>(
        tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = std::make_shared<VLScanningTableViewCell>(pf::TableViewCellStyle::Default, kCellIdentifier);
    // Done for new and reused cells alike, since a reused one still shows the values of its last
    // update.
    cell->updateProgress();
    return cell;
}

std::optional<double> VLScannerStatusTableViewController::heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                                  const pf::IndexPath&) {
    return VLScanningTableViewCell::kRowHeight;
}

void VLScannerStatusTableViewController::scannerStatusFinished(const pf::Notification&) {
    updateProgressSectionCell();
}

// Updates the existing cell instead of reloading the table, so the bar can move smoothly from its
// old value to the new one. The lookup gives no cell if the row isn't on display, and the update
// is then skipped; the next cell built reads the current values anyway.
void VLScannerStatusTableViewController::updateProgressSectionCell() {
    if (!isViewLoaded()) return;
    auto cell = std::dynamic_pointer_cast<VLScanningTableViewCell>(
        tableView()->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(0, 0)));
    if (cell) cell->updateProgress();
}

void VLScannerStatusTableViewController::languageChanged(const pf::Notification&) {
    setTitle(title());
    // The stage description is text too, and the reload fetches it again through updateProgress.
    if (isViewLoaded()) tableView()->reloadData();
}

void VLScannerStatusTableViewController::observeValueForKeyPath(const std::string& keyPath, pf::Observable*,
                                                                const pf::Dictionary& change, void*) {
    if (keyPath != kVLIsScanning) return;
    // A repeated value is no end of the scan.
    if (change[pf::kKeyValueChangeNewKey].integerValue() == change[pf::kKeyValueChangeOldKey].integerValue()) return;
    // The start of a scan (0 to 1) is a real change too, but stops here because the manager is
    // scanning. Only the end (1 to 0) goes on to the dismissal.
    if (VLPelloranConnectionManager::sharedInstance()->isScanning()) return;
    auto parent = navigationController();
    if (!parent) return;
    // A navigation controller that was not presented has no presenter, and the screen then stays
    // open after the scan.
    if (auto presenter = parent->presentingViewController()) dismissModals(presenter, nullptr, false, {});
}
