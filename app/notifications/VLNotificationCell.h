#pragma once

// The row of the notifications panel and the activities list: icon, title,
// message, a button whose kind the row functions choose, and a progress bar
// for running transfers. Loaded from the layout resource "VLNotificationCell".
// A running row's "progress" and "activityStatus" are observed; their
// changes may come on any thread and are applied on the main thread.

#include <memory>
#include <string>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableViewCell.h"

namespace pf {
class Button;
class Font;
class ImageView;
class Label;
class ProgressView;
}  // namespace pf

class VLNotificationCellDelegate {
public:
    virtual ~VLNotificationCellDelegate() = default;
    virtual void didPerformNotificationAction(long action, const pf::ObjectPtr& notification) = 0;
};

class VLNotificationCell : public pf::TableViewCell, public pf::KeyValueObserver {
public:
    /// Rows are never lower than this.
    static constexpr double kMinimumHeight = 60;
    /// Text is measured at this share of the row's width.
    static constexpr double kMeasureWidthShare = 0.7;
    static constexpr double kTitleMeasureHeight = 60;
    static constexpr double kMessageMeasureHeight = 200;
    /// The text column's margins and the title's top.
    static constexpr double kTextLeft = 45;
    static constexpr double kTextRight = 30;
    static constexpr double kTextTop = 5;

    explicit VLNotificationCell(std::string reuseIdentifier = "VLNotificationCell");
    ~VLNotificationCell() override;

    /// A row from the layout resource, its outlets wired.
    static std::shared_ptr<VLNotificationCell> loadFromNib();
    static std::string defaultReuseIdentifier() { return "VLNotificationCell"; }

    static double requiredCellHeightForNotificationDisplay(const pf::ObjectPtr& notification, double cellWidth);
    /// The same for a row's title and message as they are drawn.
    static double requiredCellHeightForTexts(const std::string& title, const std::string& message, double cellWidth);
    static pf::Size titleHeightForNotification(const pf::ObjectPtr& notification, double width);
    static pf::Size messageHeightForNotification(const pf::ObjectPtr& notification, double width);
    static std::shared_ptr<pf::Font> titleFont();
    static std::shared_ptr<pf::Font> messageFont();

    /// Binds the row object (moving the observation to it) and fills the fields.
    void setupWithNotification(const pf::ObjectPtr& notification);
    const pf::ObjectPtr& notification() const { return notification_; }
    void setNotificationCellDelegate(const std::shared_ptr<VLNotificationCellDelegate>& d) { delegate_ = d; }
    std::shared_ptr<VLNotificationCellDelegate> notificationCellDelegate() const { return delegate_.lock(); }

    std::shared_ptr<pf::Label> notificationTitleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<pf::Label> notificationMessageLabel() const { return messageLabel_.lock(); }
    std::shared_ptr<pf::ImageView> notificationsIcon() const { return icon_.lock(); }
    std::shared_ptr<pf::Button> notificationActionButton() const { return actionButton_.lock(); }
    std::shared_ptr<pf::ProgressView> notificationProgressView() const { return progressView_.lock(); }

    /// Only a running upload, automatic upload, download or import with some progress.
    bool shouldDisplayProgress() const;
    void setupProgress();
    void handleFieldPopulation();
    /// The row button's action: tags 1, 2 and 3 send actions 1, 2 and 33.
    void didPerformAction(const pf::ObjectPtr& sender);

    void addNotificationsForItem(const pf::ObjectPtr& item);
    void removeNotificationsForItem(const pf::ObjectPtr& item);

    void awakeFromNib() override;
    void layoutSubviews() override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

private:
    pf::ObjectPtr notification_;
    std::weak_ptr<VLNotificationCellDelegate> delegate_;
    std::weak_ptr<pf::Label> titleLabel_;
    std::weak_ptr<pf::Label> messageLabel_;
    std::weak_ptr<pf::ImageView> icon_;
    std::weak_ptr<pf::Button> actionButton_;
    std::weak_ptr<pf::ProgressView> progressView_;
};
