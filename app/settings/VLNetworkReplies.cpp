/*
 * Unwraps the drive's Wi-Fi replies, predicts a text field's contents and backs up join results.
 * Each reader goes through VLNetworkRepliesData first, so callers can pass either reply shape. The
 * join watch is one shared object: joinStarted arms it and subscribes to the join notification,
 * then joinResultHandled or the notification itself disarms it.
 */
#include "app/settings/VLNetworkReplies.h"

#include <algorithm>

#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"

namespace {

constexpr char kNetworkRepliesDataKey[] = "data";
constexpr char kNetworkRepliesNetworksKey[] = "networks";
constexpr char kNetworkRepliesNetworkKey[] = "network";
constexpr char kNetworkRepliesJoinFailedTitle[] = "Joining WIFI network failed";
constexpr char kNetworkRepliesUnexpectedError[] = "An unexpected error has occurred. Please try again.";

}  // namespace

pf::Dictionary VLNetworkRepliesData(const pf::Dictionary& userInfo) {
    if (const pf::Dictionary* data = userInfo[kNetworkRepliesDataKey].dictionary()) return *data;
    return userInfo;
}

pf::Array VLNetworkRepliesNetworks(const pf::Dictionary& userInfo) {
    const pf::Dictionary data = VLNetworkRepliesData(userInfo);
    if (const pf::Array* list = data[kNetworkRepliesNetworksKey].array()) return *list;
    return {};
}

bool VLNetworkRepliesHaveNetworks(const pf::Dictionary& userInfo) {
    // Tells a scan that found nothing from a reply without a list; VLNetworkRepliesNetworks
    // returns an empty array for both.
    return VLNetworkRepliesData(userInfo)[kNetworkRepliesNetworksKey].array() != nullptr;
}

std::optional<std::string> VLNetworkRepliesConnectedNetwork(const pf::Dictionary& userInfo) {
    const pf::Value named = VLNetworkRepliesData(userInfo)[kNetworkRepliesNetworkKey];
    if (!named.isString() || named.stringValue().empty()) return std::nullopt;
    return named.stringValue();
}

std::string VLNetworkProspectiveText(const std::string& text, pf::Range range, const std::string& replacement) {
    std::u16string units = pf::utf16(text);
    // The start is clamped first, so the subtraction below cannot wrap. For "abc", range {2, 5}
    // and "X", start is 2, length is cut from 5 to 1 and the result is "abX".
    const std::size_t start = std::min(range.location, units.size());
    const std::size_t length = std::min(range.length, units.size() - start);
    units.replace(start, length, pf::utf16(replacement));
    return pf::utf8(units);
}

bool VLNetworkTextIsBlank(const std::optional<std::string>& text) {
    return isNilOrEmpty(text ? std::optional<std::string_view>(*text) : std::nullopt);
}

void VLShowJoiningNetworkFailedAlert() {
    showAlertWithTitle(VLLocalizedString(kNetworkRepliesJoinFailedTitle),
                       VLLocalizedString(kNetworkRepliesUnexpectedError));
}

std::shared_ptr<VLJoinResultWatch> VLJoinResultWatch::sharedInstance() {
    static const std::shared_ptr<VLJoinResultWatch> watch = std::make_shared<VLJoinResultWatch>();
    return watch;
}

void VLJoinResultWatch::joinStarted(const std::shared_ptr<void>& screen) {
    pending_ = true;
    // Held weakly, so the token's expiry is what tells the watch that the screen has gone.
    screen_ = screen;
    // Registered anew each time: the observation lasts until the next join.
    token_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        VLJoinWIFINetworkFinishedNotification, nullptr,
        [](const pf::Notification& n) { VLJoinResultWatch::sharedInstance()->joinFinished(n); });
}

void VLJoinResultWatch::joinResultHandled() {
    pending_ = false;
    screen_.reset();
}

void VLJoinResultWatch::joinFinished(const pf::Notification& notification) {
    // The observation outlives the result, so later notifications stop here. If the screen's own
    // observer ran first, it has already cleared the flag.
    if (!pending_) return;
    // Read before joinResultHandled resets screen_; a reset weak pointer counts as expired, and a
    // live screen's failure would then be reported twice.
    const bool screenReports = !screen_.expired();
    joinResultHandled();
    // The screen that started it hears the result itself while it is there.
    if (!screenReports && notification.userInfo().empty()) VLShowJoiningNetworkFailedAlert();
}
