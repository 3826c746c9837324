/*
 * Keeps a badge in step with the number of new notifications. setupDefaults subscribes to count
 * updates and then applies the last known state, so the button is right before the next update
 * arrives. Both paths end in updateForNotificationsState, which turns count and kind into a button
 * style, and setupWithStyle turns that into a badge style and images.
 */
#include "app/toolkit/VLNotificationsButton.h"

#include "app/toolkit/VLBadge.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"

namespace {

constexpr pf::Size kBadgeSize{23, 23};
constexpr double kBadgeTextSize = 10;
constexpr long kStyleNoNewNotifications = 1;

// The kinds of in-app notification, as the count reports them.
long notificationKind(const pf::Value* type) {
    // Gives the name's position in the table counted from 1, and 0 for a missing, non-text or
    // unknown type.
    if (!type || !type->isString()) return 0;
    static const char* const kinds[] = {"kVLNotificationTypeAlert",    "kVLNotificationTypeWarning",
                                        "kVLNotificationTypeTask",     "kVLNotificationTypeLesson",
                                        "kVLNotificationTypeActivity", "VLNotificationTypeCount"};
    for (long i = 0; i < 6; ++i)
        if (type->stringValue() == kinds[i]) return i + 1;
    return 0;
}

}  // namespace

std::shared_ptr<VLNotificationsButton> VLNotificationsButton::notificationsButton() {
    return VLActionBarButton::create<VLNotificationsButton>();
}

VLNotificationsButton::~VLNotificationsButton() {
    // The stored identity serves as the observer key because shared_from_this no longer works
    // during destruction. It is null if setupDefaults never ran, and then there is nothing to
    // remove.
    if (identity_) pf::NotificationCenter::defaultCenter()->removeObserver(identity_);
}

void VLNotificationsButton::setupDefaults() {
    VLBadgeButton::setupDefaults();
    setActionBarButtonType(kVLActionBarButtonTypeNotifications);
    badge()->setDefaultSize(kBadgeSize);
    badge()->setTextSize(kBadgeTextSize);
    setupWithStyle(kStyleNoNewNotifications);
    // Needs a button already owned by a shared_ptr, so this setup cannot run from a constructor.
    auto me = std::static_pointer_cast<VLNotificationsButton>(shared_from_this());
    identity_ = pf::NotificationCenter::identity(me.get());
    pf::NotificationCenter::defaultCenter()->addObserver(me, &VLNotificationsButton::notificationUpdatesOccurred,
                                                         kVLNotificationsUpdateCountNotification);
    if (auto source = VLNotificationsStateSourceProvider::required())
        updateForNotificationsState(source->lastNotificationsState());
}

void VLNotificationsButton::setupWithStyle(long style) {
    style_ = style;
    static const long badgeStyles[] = {1, 1, 2, 3, 1, 5};
    // The range check guards the six-entry table; a style outside 0 to 5 gets badge style 0. An
    // image that cannot be found leaves the previous one in place.
    badge()->setBadgeStyle(style >= 0 && style <= 5 ? badgeStyles[style] : 0);
    if (auto normal = imageForState(pf::kControlStateNormal, style)) setImage(normal, pf::kControlStateNormal);
    if (auto highlighted = imageForState(pf::kControlStateHighlighted, style)) {
        setImage(highlighted, pf::kControlStateHighlighted);
        setImage(highlighted, pf::kControlStateSelected);
    }
}

std::shared_ptr<pf::Image> VLNotificationsButton::imageForState(unsigned long state, long style) {
    const bool down = (state & (pf::kControlStateHighlighted | pf::kControlStateSelected)) != 0;
    if (style == kStyleNoNewNotifications)
        return pf::Image::imageNamed(down ? "icon-notif-default-a" : "icon-notif-default");
    return pf::Image::imageNamed(down ? "icon-notif-a" : "icon-notif");
}

void VLNotificationsButton::updateForNotificationsState(const std::optional<pf::Dictionary>& state) {
    if (!state) return;
    const pf::Value* count = state->find(kVLNotificationsUpdateCountKey);
    // Missing or malformed data leaves the button as it was, unlike a count of 0, which resets it.
    if (!count || !count->isNumber()) return;
    const long n = static_cast<long>(count->integerValue());
    if (n <= 0) {
        setupWithStyle(kStyleNoNewNotifications);
        showBadge(false);
        return;
    }
    const long kind = notificationKind(state->find(kVLNotificationsUpdateTypeKey));
    // Kinds 1 to 4 move up by one because style 1 is taken by the state without news. A warning is
    // kind 2, so it gets style 3 and badge style 3; a task is kind 3, so it gets style 4 and badge
    // style 1. The other kinds fall back to style 0.
    setupWithStyle(kind >= 1 && kind <= 4 ? kind + 1 : 0);
    showBadge(true);
    badge()->autoBadgeSizeWithString(std::to_string(n));
    // The badge has just been sized for the new digits, so the button must be laid out again.
    setNeedsLayout();
}

void VLNotificationsButton::notificationUpdatesOccurred(const pf::Notification& notification) {
    updateForNotificationsState(notification.userInfo());
}
