/*
 * Shows one import row and keeps it current while the import changes. loadFromNib() builds the
 * cell, awakeFromNib() finds its views, and setupWithNotification() binds a row, observes it and
 * fills the views. A change then arrives in observeValueForKeyPath(), which queues the redraw on
 * the main run loop: progress goes to setupProgress(), status to handleFieldPopulation().
 * Observation and queued work belong to the row in notification_, so both are dropped when another
 * row is bound or the cell dies. The cell must be owned by a shared_ptr before it is bound.
 */
#include "app/notifications/VLImportNotificationCell.h"

#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/notifications/VLDummyImportItem.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationRowFunctions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressView.h"

namespace {

constexpr char kImportCellNib[] = "VLImportNotificationCell";
constexpr char kImportCellProgressKeyPath[] = "progress";
constexpr char kImportCellStatusKeyPath[] = "activityStatus";

// awakeFromNib() recognises these views by class alone, so it expects one of each; with a second
// label, the later one would become the title.
std::vector<pf::ObjectPtr> buildImportNotificationCell(const pf::ObjectPtr&) {
    auto cell = std::make_shared<VLImportNotificationCell>();
    cell->setFrame({0, 0, 320, 60});
    auto content = cell->contentView();
    content->addSubview(std::make_shared<pf::ImageView>(pf::Rect{10, 10, 40, 40}));
    content->addSubview(std::make_shared<pf::Label>(pf::Rect{60, 10, 200, 20}));
    content->addSubview(std::make_shared<pf::ProgressView>());
    content->addSubview(std::make_shared<pf::Button>(pf::Rect{270, 15, 40, 30}));
    return {cell};
}

}  // namespace

VLImportNotificationCell::VLImportNotificationCell(std::string reuseIdentifier)
    : pf::TableViewCell(pf::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(pf::TableViewCellSelectionStyle::None);
}

VLImportNotificationCell::~VLImportNotificationCell() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    // Only the removing branch may run here: it passes the raw pointer, whereas shared_from_this()
    // would throw in a destructor.
    observe(false);
}

std::shared_ptr<VLImportNotificationCell> VLImportNotificationCell::loadFromNib() {
    // The layout is registered on first use only; later calls find it by name and just load it.
    if (!pf::Nib::exists(kImportCellNib))
        pf::Nib::registerNib(kImportCellNib, pf::Size{320, 60}, buildImportNotificationCell);
    for (const pf::ObjectPtr& object : pf::Nib::loadNibNamed(kImportCellNib, nullptr))
        if (auto cell = std::dynamic_pointer_cast<VLImportNotificationCell>(object)) return cell;
    return nullptr;
}

void VLImportNotificationCell::awakeFromNib() {
    pf::TableViewCell::awakeFromNib();
    for (const auto& view : contentView()->subviews()) {
        if (auto image = std::dynamic_pointer_cast<pf::ImageView>(view))
            thumbnailImage_ = image;
        else if (auto label = std::dynamic_pointer_cast<pf::Label>(view))
            titleLabel_ = label;
        else if (auto progress = std::dynamic_pointer_cast<pf::ProgressView>(view))
            progressView_ = progress;
        else if (auto button = std::dynamic_pointer_cast<pf::Button>(view))
            retryButton_ = button;
    }
    if (auto progress = importProgressView()) progress->setProgressTintColor(halvornBlueColor());
    if (auto button = retryButton()) {
        // The cell holds the button through its content view, so a strong capture would form a
        // cycle and neither would be freed.
        std::weak_ptr<VLImportNotificationCell> weak =
            std::static_pointer_cast<VLImportNotificationCell>(shared_from_this());
        button->addTarget(
            [weak] {
                if (auto cell = weak.lock()) cell->retryImport(cell->retryButton());
            },
            pf::kControlEventTouchUpInside);
    }
}

void VLImportNotificationCell::observe(bool on) {
    auto row = std::dynamic_pointer_cast<VLDummyImportItem>(notification_);
    // A null notification or another kind of row is not observed; it shows what the last filling
    // gave it.
    if (!row) return;
    if (on) {
        auto self = std::dynamic_pointer_cast<pf::KeyValueObserver>(shared_from_this());
        const unsigned options = pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld;
        kvoProxyAddObserver(row, self, kImportCellProgressKeyPath, options, nullptr);
        kvoProxyAddObserver(row, self, kImportCellStatusKeyPath, options, nullptr);
    } else {
        kvoProxyRemoveObserver(row, this, kImportCellProgressKeyPath);
        kvoProxyRemoveObserver(row, this, kImportCellStatusKeyPath);
    }
}

void VLImportNotificationCell::setupWithNotification(const pf::ObjectPtr& notification) {
    // Binding the same row again keeps its registration, one per key path, and only refills the
    // views.
    if (notification != notification_) {
        // Has to run before notification_ is replaced, since observe() works on the row stored
        // there.
        observe(false);
        pf::RunLoop::main().cancelPreviousPerformRequests(this);
        notification_ = notification;
        observe(true);
    }
    handleFieldPopulation();
}

void VLImportNotificationCell::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object,
                                                      const pf::Dictionary&, void*) {
    // Ignores changes from a row the cell no longer shows. The cast brings both pointers to the
    // same base type, so that they can be compared.
    if (!notification_ || object != dynamic_cast<pf::Observable*>(notification_.get())) return;
    std::weak_ptr<pf::Responder> weak = weak_from_this();
    const bool progress = keyPath == kImportCellProgressKeyPath;
    pf::RunLoop::main().after(0, this, [weak, progress] {
        auto cell = std::dynamic_pointer_cast<VLImportNotificationCell>(weak.lock());
        if (!cell) return;
        if (progress)
            cell->setupProgress();
        else
            cell->handleFieldPopulation();
    });
}

bool VLImportNotificationCell::shouldDisplayProgress() const {
    auto row = std::dynamic_pointer_cast<VLDummyImportItem>(notification_);
    // An import at 0.4 shows the bar and one at 0 hides it; at 1.0 the bar stays, and another
    // activity type hides it at every value.
    return row && row->progress() > 0 && row->activityType() == kVLActivityTypeImport;
}

void VLImportNotificationCell::setupProgress() {
    auto view = importProgressView();
    if (!view) return;
    auto row = std::dynamic_pointer_cast<VLDummyImportItem>(notification_);
    view->setHidden(!shouldDisplayProgress());
    view->setProgress(row ? row->progress() : 0, true);
}

void VLImportNotificationCell::handleFieldPopulation() {
    auto row = std::dynamic_pointer_cast<VLDummyImportItem>(notification_);
    const bool failed = row && row->activityStatus() == kVLActivityStatusTypeFailed;
    if (auto title = titleLabel()) {
        title->setText(titleForNotification(notification_));
        title->setTextColor(failed ? halvornRedColor() : pf::Color::darkGrayColor());
    }
    if (thumbnailImage_) thumbnailImage_->setImage(iconForNotification(notification_));
    if (auto view = importProgressView()) {
        view->setProgress(row ? row->progress() : 0);
        view->setHidden(!shouldDisplayProgress());
    }
    // The button and the red title follow the same flag, so a row that leaves the failed status
    // loses both at the next filling.
    if (auto button = retryButton()) button->setHidden(!failed);
    setNeedsDisplay();
}

void VLImportNotificationCell::retryImport(const pf::ObjectPtr&) {
    // Hidden at once, so the same failure cannot be retried twice by tapping;
    // handleFieldPopulation() brings the button back if it finds the failed status again.
    if (auto button = retryButton()) button->setHidden(true);
    if (auto title = titleLabel()) title->setTextColor(pf::Color::darkGrayColor());
    if (auto delegate = delegate_.lock())
        delegate->didPerformNotificationAction(kVLNotificationActionRetryImport, notification_);
}
