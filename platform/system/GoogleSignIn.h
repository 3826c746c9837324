#pragma once

// The Google account sign-in library. Headless there is no browser and no
// Google server to reach, so this is an in-memory library whose sign-ins are
// scripted: a test (or a tool) says what the next interactive sign-in ends
// with, a signed-in user with a profile e-mail and a server authorisation
// code, or an error. The flow otherwise runs as the library's does: it tells
// its UI delegate it is about to start, asks it to present and then to
// dismiss its sign-in screen (a second later, as the user answers), and
// reports the result to its delegate once the dismissal ran (another
// second), on the main run loop's clock. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

namespace pf {

class ViewController;
class GoogleSignIn;

/// The library's error domain and the codes its callers tell apart.
inline constexpr char kGoogleSignInErrorDomain[] = "GoogleSignInErrorDomain";
/// The user closed the sign-in screen.
inline constexpr long kGoogleSignInErrorCodeCanceled = -5;
/// Any other failure of the flow (the network, the server).
inline constexpr long kGoogleSignInErrorCodeUnknown = -1;

struct GoogleSignInProfile {
    std::string email;
    std::string name;
};

/// The signed-in account as the library reports it.
class GoogleSignInUser : public Object {
public:
    GoogleSignInProfile profile;
    /// The one-time code a server exchanges for the account's tokens; empty when none was asked for.
    std::string serverAuthCode;
    std::string userID;
};
using GoogleSignInUserPtr = std::shared_ptr<GoogleSignInUser>;

class GoogleSignInDelegate {
public:
    virtual ~GoogleSignInDelegate() = default;
    /// The result of a sign-in: a user, or an error.
    virtual void didSignInForUser(GoogleSignIn& signIn, const GoogleSignInUserPtr& user, const ErrorPtr& error) = 0;
    virtual void didDisconnectWithUser(GoogleSignIn& signIn, const GoogleSignInUserPtr& user, const ErrorPtr& error) {
        (void)signIn;
        (void)user;
        (void)error;
    }
};

class GoogleSignInUIDelegate {
public:
    virtual ~GoogleSignInUIDelegate() = default;
    virtual void signInWillDispatch(GoogleSignIn& signIn, const ErrorPtr& error) {
        (void)signIn;
        (void)error;
    }
    virtual void presentSignInViewController(GoogleSignIn& signIn, const std::shared_ptr<ViewController>& screen) = 0;
    virtual void dismissSignInViewController(GoogleSignIn& signIn, const std::shared_ptr<ViewController>& screen) = 0;
};

class GoogleSignIn {
public:
    /// What the next interactive sign-in ends with.
    struct Outcome {
        /// The user when `error` is none (a missing user stands for a library that reports neither).
        std::optional<GoogleSignInProfile> profile;
        std::string serverAuthCode;
        ErrorPtr error;

        static Outcome user(std::string email, std::string serverAuthCode);
        static Outcome cancelled();
        /// An error whose localised description is the text ("access_denied").
        static Outcome failure(long code, std::string description);
    };

    static GoogleSignIn& sharedInstance();

    const std::string& clientID() const { return clientID_; }
    void setClientID(std::string id) { clientID_ = std::move(id); }
    const std::string& serverClientID() const { return serverClientID_; }
    void setServerClientID(std::string id) { serverClientID_ = std::move(id); }
    const std::vector<std::string>& scopes() const { return scopes_; }
    void setScopes(std::vector<std::string> scopes) { scopes_ = std::move(scopes); }
    std::shared_ptr<GoogleSignInDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GoogleSignInDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<GoogleSignInUIDelegate> uiDelegate() const { return uiDelegate_.lock(); }
    void setUIDelegate(const std::shared_ptr<GoogleSignInUIDelegate>& delegate) { uiDelegate_ = delegate; }

    /// The account of the last successful sign-in, until sign-out or disconnect.
    GoogleSignInUserPtr currentUser() const { return currentUser_; }

    /// The interactive flow, ending with the scripted outcome (a cancellation when none was scripted).
    void signIn();
    /// Forgets the signed-in account.
    void signOut();
    /// Revokes the account's grant and forgets it; the delegate hears of it.
    void disconnect();

    // ---- Scripting and inspection (tests and tools)
    /// The outcome of the next sign-in only.
    void scriptNextSignIn(Outcome outcome);
    /// How many times each of signIn, signOut and disconnect ran.
    long signInCount() const { return signInCount_; }
    long signOutCount() const { return signOutCount_; }
    long disconnectCount() const { return disconnectCount_; }
    /// Everything back to a fresh library.
    void resetForTesting();

private:
    GoogleSignIn() = default;
    void finish(const std::shared_ptr<ViewController>& screen, Outcome outcome);

    std::string clientID_;
    std::string serverClientID_;
    std::vector<std::string> scopes_;
    std::weak_ptr<GoogleSignInDelegate> delegate_;
    std::weak_ptr<GoogleSignInUIDelegate> uiDelegate_;
    GoogleSignInUserPtr currentUser_;
    std::optional<Outcome> script_;
    long signInCount_ = 0;
    long signOutCount_ = 0;
    long disconnectCount_ = 0;
    /// Bumped by a reset, so a flow left running by an earlier test reports nothing.
    long generation_ = 0;
};

}  // namespace pf
