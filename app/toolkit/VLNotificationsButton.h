#pragma once

// The action bar's badge button for the in-app notifications: the badge
// shows how many are new, coloured by the kind reported with the count.

#include <memory>

#include "app/foundation/VLServiceProvider.h"
#include "app/toolkit/VLBadgeButton.h"
#include "platform/foundation/Value.h"

namespace pf {
class Image;
class Notification;
}  // namespace pf

/// The action-bar button type of the notifications button.
inline constexpr long kVLActionBarButtonTypeNotifications = 14;
inline constexpr char kVLNotificationsUpdateCountNotification[] = "kVLNotificationsUpdateCountNotification";
inline constexpr char kVLNotificationsUpdateCountKey[] = "kVLNotificationsUpdateCountKey";
inline constexpr char kVLNotificationsUpdateTypeKey[] = "kVLNotificationsUpdateTypeKey";

/// The notifications manager's last count state (its user information), for
/// a button made after the last count was posted.
class VLNotificationsStateSource {
public:
    virtual ~VLNotificationsStateSource() = default;
    virtual std::optional<pf::Dictionary> lastNotificationsState() const = 0;
};
using VLNotificationsStateSourceProvider = VLServiceProvider<VLNotificationsStateSource>;

class VLNotificationsButton : public VLBadgeButton {
public:
    ~VLNotificationsButton() override;
    static std::shared_ptr<VLNotificationsButton> notificationsButton();

    void setupDefaults() override;
    /// Button style 0 to 5 chooses the badge style and the images.
    void setupWithStyle(long style);
    static std::shared_ptr<pf::Image> imageForState(unsigned long state, long style);
    using VLBadgeButton::imageForState;
    /// Nothing without a count; a count of 0 or less hides the badge.
    void updateForNotificationsState(const std::optional<pf::Dictionary>& state);
    void notificationUpdatesOccurred(const pf::Notification& notification);
    long buttonStyle() const { return style_; }

private:
    long style_ = -1;
    const void* identity_ = nullptr;
};
