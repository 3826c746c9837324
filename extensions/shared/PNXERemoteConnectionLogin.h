#pragma once

// The relay sign-in as a three-state machine around one connection: 0
// signed out, 1 signing in, 2 signed in. A sign-in is taken only in state 0;
// a sign-out only in state 2. The connection is the sign-in's while it lasts.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"

class PNXERemoteConnection;

/// The observable key of `state`.
inline constexpr char kPNXERemoteConnectionLoginStateKey[] = "state";
inline constexpr char kPNXERemoteConnectionLoginBusyError[] =
    "Bad request, already logged in or a login operation is in progress.";

class PNXERemoteConnectionLogin : public pf::Observable,
                                  public std::enable_shared_from_this<PNXERemoteConnectionLogin> {
public:
    enum State : unsigned long { kSignedOut = 0, kSigningIn = 1, kSignedIn = 2 };
    using Completion = std::function<void(bool success, const pf::ErrorPtr& error)>;

    static std::shared_ptr<PNXERemoteConnectionLogin> create();
    ~PNXERemoteConnectionLogin() override;

    /// Refused at once, on the calling thread, unless signed out or without
    /// name and password; else signs in on a new connection and reports on
    /// the sign-in's background thread, after the state changed.
    void loginWithCredentials(const std::optional<pf::Dictionary>& credentials, Completion completion);
    /// Signed in only: disconnects the connection and returns to state 0.
    void logout();
    /// Connection none, state 0, user name none, password none (cleared first).
    void resetToDefaultState();

    unsigned long state() const;
    std::optional<std::string> username() const;
    /// The sign-in's password; none when signed out.
    std::optional<std::string> password() const;
    std::shared_ptr<PNXERemoteConnection> remoteConnection() const;

    pf::Value valueForKey(const std::string& key) const override;
    /// State and user name: never the password.
    std::string description() const override;
    std::string className() const override { return "PNXERemoteConnectionLogin"; }

private:
    PNXERemoteConnectionLogin() = default;
    void setState(unsigned long state);

    std::recursive_mutex transitionMutex_;  // a sign-in's check and start; a sign-out (caller threads only)
    mutable std::mutex mutex_;
    unsigned long state_ = kSignedOut;
    std::optional<std::string> username_;
    std::optional<std::string> password_;
    std::shared_ptr<PNXERemoteConnection> remoteConnection_;
};
