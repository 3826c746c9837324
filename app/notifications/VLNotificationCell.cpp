/*
 * Shows one row of the notifications panel with icon, title, message, action button and progress
 * bar, and measures the height such a row needs. loadFromNib() builds the cell, awakeFromNib()
 * binds its views, and setupWithNotification() attaches a row and fills them. For activity rows,
 * later changes come in through observeValueForKeyPath() and are redrawn from the main run loop.
 * The button's tag carries the detail icon kind from handleFieldPopulation() to
 * didPerformAction(), which turns it into an action for the delegate. The static measuring methods
 * and layoutSubviews() share fonts, width share and height limits, so the table's row height and
 * the cell's layout agree.
 */
#include "app/notifications/VLNotificationCell.h"

#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationRowFunctions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextMetrics.h"

namespace {

constexpr char kNotificationCellNib[] = "VLNotificationCell";
constexpr char kCellProgressKeyPath[] = "progress";
constexpr char kCellStatusKeyPath[] = "activityStatus";

// The order of the two labels matters: awakeFromNib() takes the first as the title and the next as
// the message.
std::vector<pf::ObjectPtr> buildNotificationCell(const pf::ObjectPtr&) {
    auto cell = std::make_shared<VLNotificationCell>();
    cell->setFrame({0, 0, 320, VLNotificationCell::kMinimumHeight});
    auto content = cell->contentView();
    // In the interface file's order: icon, title, message, button, progress bar.
    content->addSubview(std::make_shared<pf::ImageView>(pf::Rect{10, 15, 30, 30}));
    auto title = std::make_shared<pf::Label>(pf::Rect{45, 5, 245, 20});
    // Zero means no line limit, so long texts wrap over as many lines as the measured height
    // allows.
    title->setNumberOfLines(0);
    content->addSubview(title);
    auto message = std::make_shared<pf::Label>(pf::Rect{45, 25, 245, 30});
    message->setNumberOfLines(0);
    content->addSubview(message);
    content->addSubview(std::make_shared<pf::Button>(pf::Rect{290, 15, 30, 30}));
    content->addSubview(std::make_shared<pf::ProgressView>());
    return {cell};
}

/// The large-files list of the automatic upload has entries.
bool notifCellHasLargeFiles() {
    // An absent list counts the same as an empty one.
    std::optional<pf::Array> files =
        pf::UserDefaults::standardUserDefaults()->arrayForKey(userDefaultsAutoUploadLargeFilesURLArrayKey());
    return files && !files->empty();
}

}  // namespace

VLNotificationCell::VLNotificationCell(std::string reuseIdentifier)
    : pf::TableViewCell(pf::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

VLNotificationCell::~VLNotificationCell() {
    // Queued redraws are keyed by this pointer, so none stays in the run loop for a cell that is
    // gone.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    // The row can outlive the cell, so its observer entries must go now. Removal takes the raw
    // pointer because shared_from_this() cannot be used in a destructor.
    if (notification_) removeNotificationsForItem(notification_);
}

std::shared_ptr<VLNotificationCell> VLNotificationCell::loadFromNib() {
    // Registers the layout only if the name is not known yet, so repeated loads reuse the first
    // registration.
    if (!pf::Nib::exists(kNotificationCellNib))
        pf::Nib::registerNib(kNotificationCellNib, pf::Size{320, kMinimumHeight}, buildNotificationCell);
    for (const pf::ObjectPtr& object : pf::Nib::loadNibNamed(kNotificationCellNib, nullptr))
        if (auto cell = std::dynamic_pointer_cast<VLNotificationCell>(object)) return cell;
    return nullptr;
}

void VLNotificationCell::awakeFromNib() {
    pf::TableViewCell::awakeFromNib();
    // Views are told apart by class, and the two labels by position. Until this has run the view
    // getters give null, and the filling and layout methods skip what is missing.
    for (const auto& view : contentView()->subviews()) {
        if (auto image = std::dynamic_pointer_cast<pf::ImageView>(view)) {
            icon_ = image;
        } else if (auto label = std::dynamic_pointer_cast<pf::Label>(view)) {
            if (!titleLabel_.lock())
                titleLabel_ = label;
            else
                messageLabel_ = label;
        } else if (auto button = std::dynamic_pointer_cast<pf::Button>(view)) {
            actionButton_ = button;
        } else if (auto progress = std::dynamic_pointer_cast<pf::ProgressView>(view)) {
            progressView_ = progress;
        }
    }
    if (auto title = notificationTitleLabel()) title->setFont(titleFont());
    if (auto message = notificationMessageLabel()) message->setFont(messageFont());
    if (auto progress = notificationProgressView()) progress->setProgressTintColor(halvornBlueColor());
    if (auto button = notificationActionButton()) {
        // The button belongs to the cell's view tree and keeps this closure; holding the cell
        // strongly in it would keep both alive for good.
        std::weak_ptr<VLNotificationCell> weak = std::static_pointer_cast<VLNotificationCell>(shared_from_this());
        button->addTarget(
            [weak] {
                if (auto cell = weak.lock()) cell->didPerformAction(cell->notificationActionButton());
            },
            pf::kControlEventTouchUpInside);
    }
}

// MARK: - Measuring

std::shared_ptr<pf::Font> VLNotificationCell::titleFont() {
    return defaultCellTextFont();
}

std::shared_ptr<pf::Font> VLNotificationCell::messageFont() {
    return defaultCellDetailFont();
}

namespace {

pf::Size notifCellTextSize(const std::string& text, double width, double height, const pf::Font& font) {
    // An empty text takes no height at all, so a row without a message is measured by its title
    // alone.
    if (text.empty()) return {0, 0};
    return pf::boundingRectWithSize(text, {width, height},
                                    pf::kStringDrawingUsesLineFragmentOrigin | pf::kStringDrawingUsesFontLeading, font)
        .size;
}

}  // namespace

pf::Size VLNotificationCell::titleHeightForNotification(const pf::ObjectPtr& notification, double width) {
    // The height limit caps what a very long title can claim; messages have a limit of their own.
    return notifCellTextSize(titleForNotification(notification), width, kTitleMeasureHeight, *titleFont());
}

pf::Size VLNotificationCell::messageHeightForNotification(const pf::ObjectPtr& notification, double width) {
    return notifCellTextSize(messageForNotification(notification), width, kMessageMeasureHeight, *messageFont());
}

double VLNotificationCell::requiredCellHeightForNotificationDisplay(const pf::ObjectPtr& notification,
                                                                    double cellWidth) {
    // Without a notification there is nothing to measure, so the row gets the minimum height.
    if (!notification) return kMinimumHeight;
    return requiredCellHeightForTexts(titleForNotification(notification), messageForNotification(notification),
                                      cellWidth);
}

double VLNotificationCell::requiredCellHeightForTexts(const std::string& title, const std::string& message,
                                                      double cellWidth) {
    // Texts are measured at a share of the full cell width, not at the label width.
    // layoutSubviews() applies the same share to the frame width; change one without the other and
    // the title height used for layout no longer matches the row height.
    const double width = cellWidth * kMeasureWidthShare;
    const double height = notifCellTextSize(title, width, kTitleMeasureHeight, *titleFont()).height +
                          notifCellTextSize(message, width, kMessageMeasureHeight, *messageFont()).height;
    // The two heights are added and then raised to the minimum if they fall short: a title of 40
    // and a message of 50 give 90, provided the minimum is not larger.
    return std::max(height, kMinimumHeight);
}

// MARK: - Binding and filling

void VLNotificationCell::setupWithNotification(const pf::ObjectPtr& notification) {
    // Cells are bound again as rows are refreshed. The same row keeps its observers and is only
    // refilled; a different one goes through the full exchange below.
    if (notification != notification_) {
        // The old row is released first, then its queued redraws are cancelled, so that a late
        // change of the old row does not redraw the cell for the new one.
        if (notification_) removeNotificationsForItem(notification_);
        pf::RunLoop::main().cancelPreviousPerformRequests(this);
        notification_ = notification;
        if (notification_) addNotificationsForItem(notification_);
    }
    handleFieldPopulation();
}

void VLNotificationCell::addNotificationsForItem(const pf::ObjectPtr& item) {
    auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(item);
    // Other kinds of notification are not observed; they change on screen only when the cell is
    // filled again.
    if (!row) return;
    // Registration needs a shared pointer to the cell, so a cell that no shared_ptr owns cannot be
    // bound to an activity row.
    auto self = std::dynamic_pointer_cast<pf::KeyValueObserver>(shared_from_this());
    const unsigned options = pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld;
    kvoProxyAddObserver(row, self, kCellProgressKeyPath, options, nullptr);
    kvoProxyAddObserver(row, self, kCellStatusKeyPath, options, nullptr);
}

void VLNotificationCell::removeNotificationsForItem(const pf::ObjectPtr& item) {
    // Applies the same type test as addNotificationsForItem(), so exactly the rows that were
    // observed are released, with the same two key paths.
    auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(item);
    if (!row) return;
    kvoProxyRemoveObserver(row, this, kCellProgressKeyPath);
    kvoProxyRemoveObserver(row, this, kCellStatusKeyPath);
}

void VLNotificationCell::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object,
                                                const pf::Dictionary&, void*) {
    // A change from a row that is no longer bound is dropped. Both sides are compared as
    // Observable pointers, because the address of that base can differ from that of the object.
    if (!notification_ || object != dynamic_cast<pf::Observable*>(notification_.get())) return;
    // The queued block holds the cell weakly: it neither prolongs the cell's life nor touches it
    // after destruction.
    std::weak_ptr<pf::Responder> weak = weak_from_this();
    const bool progress = keyPath == kCellProgressKeyPath;
    // Changes come on the changing thread; the row is redrawn on the main thread, without waiting.
    pf::RunLoop::main().after(0, this, [weak, progress] {
        auto cell = std::dynamic_pointer_cast<VLNotificationCell>(weak.lock());
        if (!cell) return;
        if (progress)
            cell->setupProgress();
        else
            cell->handleFieldPopulation();
    });
}

bool VLNotificationCell::shouldDisplayProgress() const {
    auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(notification_);
    // No activity row, or one that has not progressed yet, shows no bar. A download at 0.25 passes
    // this test and is accepted below; at 0 it stops here.
    if (!row || row->progress() <= 0) return false;
    switch (row->activityType()) {
        case kVLActivityTypeUpload:
        case kVLActivityTypeAutoUpload:
        case kVLActivityTypeDownload:
        case kVLActivityTypeImport:
            return true;
        default:
            return false;
    }
}

// Touches the bar alone, so frequent progress changes do not rebuild texts, icon and button or
// trigger a new layout.
void VLNotificationCell::setupProgress() {
    auto view = notificationProgressView();
    if (!view) return;
    auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(notification_);
    view->setHidden(!shouldDisplayProgress());
    view->setProgress(row ? row->progress() : 0, true);
}

void VLNotificationCell::handleFieldPopulation() {
    if (auto title = notificationTitleLabel()) title->setText(titleForNotification(notification_));
    if (auto icon = notificationsIcon()) icon->setImage(iconForNotification(notification_));
    if (auto message = notificationMessageLabel()) message->setText(messageForNotification(notification_));
    if (auto view = notificationProgressView()) {
        // For a null notification or one that is not an activity the cast gives null, so the bar
        // is set to 0 and hidden. This also clears what a reused cell showed before.
        auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(notification_);
        view->setProgress(row ? row->progress() : 0);
        view->setHidden(!shouldDisplayProgress());
    }
    if (auto button = notificationActionButton()) {
        const long kind = detailIconTypeForNotification(notification_);
        // didPerformAction() reads the kind back from this tag, so the tag has to be set whenever
        // the row changes.
        button->setTag(kind);
        switch (kind) {
            case kVLDetailIconTypeDismiss:
            case kVLDetailIconTypeDisclosure:
            case kVLDetailIconTypeRetry:
            case kVLDetailIconTypeRetryLargeFiles:
                button->setImage(imageForDetailIconType(kind, false), pf::kControlStateNormal);
                button->setBackgroundImage(nullptr, pf::kControlStateSelected);
                button->setEnabled(true);
                // The retry of skipped large files is offered only while some are listed.
                button->setHidden(kind == kVLDetailIconTypeRetryLargeFiles && !notifCellHasLargeFiles());
                break;
            default:
                // Hidden and disabled together; the branch above has to undo both, since a reused
                // cell may come from a row without a button.
                button->setHidden(true);
                button->setEnabled(false);
                break;
        }
    }
    // Title and message may have changed length, and layoutSubviews() derives the label frames
    // from their measured heights.
    setNeedsLayout();
    setNeedsDisplay();
}

void VLNotificationCell::didPerformAction(const pf::ObjectPtr& sender) {
    auto button = std::dynamic_pointer_cast<pf::Button>(sender);
    // The sender must be the button itself, since its tag is the only source of the action.
    if (!button) return;
    long action = 0;
    switch (button->tag()) {
        case kVLDetailIconTypeDismiss:
            action = kVLNotificationActionTypeDismiss;
            break;
        case kVLDetailIconTypeDisclosure:
            action = kVLNotificationActionTypeDetailDisplay;
            break;
        case kVLDetailIconTypeRetryLargeFiles:
            action = kVLNotificationActionTypeAutoUploadFailedForLargeItems;
            break;
        default:
            return;
    }
    // The action goes out with the bound notification; with no delegate set, the tap has no
    // effect.
    if (auto delegate = notificationCellDelegate()) delegate->didPerformNotificationAction(action, notification_);
}

// MARK: - Layout

void VLNotificationCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect content = contentView()->bounds();
    const double columnWidth = content.size.width - kTextLeft - kTextRight;
    // Uses the cell's frame, not the content view, to match the width that
    // requiredCellHeightForTexts() measures with when it is given the cell's width.
    const double measureWidth = frame().size.width * kMeasureWidthShare;
    const double titleHeight = titleHeightForNotification(notification_, measureWidth).height;
    const bool titleEmpty = titleForNotification(notification_).empty();
    const bool messageEmpty = messageForNotification(notification_).empty();
    pf::Rect titleFrame{kTextLeft, kTextTop, columnWidth, titleHeight};
    // The message takes what the title leaves: with content 60 high and a title of 20, it starts
    // at 20 + kTextTop, is 40 - kTextTop high and so ends at the bottom edge, 60.
    pf::Rect messageFrame{kTextLeft, titleHeight + kTextTop, columnWidth, content.size.height - titleHeight - kTextTop};
    // For a row with a single text: the full column, with kTextTop kept free above and below.
    const pf::Rect whole{kTextLeft, kTextTop, columnWidth, content.size.height - 2 * kTextTop};
    // With both texts empty this branch wins: the title gets an empty frame and the message label
    // the whole column.
    if (titleEmpty) {
        titleFrame = pf::Rect{};
        messageFrame = whole;
    } else if (messageEmpty) {
        titleFrame = whole;
    }
    if (auto title = notificationTitleLabel()) title->setFrame(titleFrame);
    if (auto message = notificationMessageLabel()) message->setFrame(messageFrame);
}
