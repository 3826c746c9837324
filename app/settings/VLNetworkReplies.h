#pragma once

// What the Wi-Fi screens read from the drive's client-mode replies, which
// arrive either as the reply's data or holding it under "data", and the
// watch that reports a failed join whose screen has gone. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/Value.h"

/// The reply's data dictionary: the user info's "data" when it holds one, else the user info itself.
pf::Dictionary VLNetworkRepliesData(const pf::Dictionary& userInfo);
/// The "networks" array of a scan reply; empty without one.
pf::Array VLNetworkRepliesNetworks(const pf::Dictionary& userInfo);
/// The reply holds a "networks" array.
bool VLNetworkRepliesHaveNetworks(const pf::Dictionary& userInfo);
/// The router network named by a connected-network reply; none when absent or empty.
std::optional<std::string> VLNetworkRepliesConnectedNetwork(const pf::Dictionary& userInfo);
/// `text` with the range (in UTF-16 units, as a text field counts) replaced.
std::string VLNetworkProspectiveText(const std::string& text, pf::Range range, const std::string& replacement);
/// Nothing, or only white space.
bool VLNetworkTextIsBlank(const std::optional<std::string>& text);

/// Lives as long as the application once used. A screen that starts a join
/// hands it a token it keeps while it still hears the result; a failed join
/// whose token has gone by then is reported here ("Joining WIFI network
/// failed"), so that no failure goes unseen.
class VLJoinResultWatch {
public:
    static std::shared_ptr<VLJoinResultWatch> sharedInstance();
    /// A join went out; the screen reports its result while `screen` lives.
    void joinStarted(const std::shared_ptr<void>& screen);
    /// The screen reported the result itself.
    void joinResultHandled();
    bool isWatching() const { return pending_; }

private:
    void joinFinished(const pf::Notification& notification);
    bool pending_ = false;
    std::weak_ptr<void> screen_;
    std::shared_ptr<pf::NotificationToken> token_;
};

/// The alert of a failed join.
void VLShowJoiningNetworkFailedAlert();
