/*
 * Plays out a scripted Google sign-in on the main run loop: signIn() uses up the scripted outcome
 * and presents a screen through the UI delegate, and a second later finish() dismisses that screen
 * and builds the user. The sign-in delegate hears the result after one more second, two in all.
 * Both delayed steps carry the generation they began under and stop if resetForTesting() has moved
 * it on.
 */
#include "platform/system/GoogleSignIn.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"

namespace pf {

namespace {

constexpr char kSignInScreenTitle[] = "Sign in with Google";
constexpr char kCancelledDescription[] = "The user canceled the sign-in flow.";
/// How long the user takes on the sign-in screen, and how long its dismissal runs before the result.
constexpr double kUserAnswerSeconds = 1;
constexpr double kDismissalSeconds = 1;

}  // namespace

GoogleSignIn::Outcome GoogleSignIn::Outcome::user(std::string email, std::string serverAuthCode) {
    Outcome o;
    o.profile = GoogleSignInProfile{std::move(email), {}};
    o.serverAuthCode = std::move(serverAuthCode);
    return o;
}

GoogleSignIn::Outcome GoogleSignIn::Outcome::cancelled() {
    return failure(kGoogleSignInErrorCodeCanceled, kCancelledDescription);
}

GoogleSignIn::Outcome GoogleSignIn::Outcome::failure(long code, std::string description) {
    Outcome o;
    o.error = Error::withDescription(kGoogleSignInErrorDomain, code, std::move(description));
    return o;
}

GoogleSignIn& GoogleSignIn::sharedInstance() {
    // Allocated once and never freed, so no destructor runs at exit while other static objects may
    // still use it.
    static GoogleSignIn* library = new GoogleSignIn();
    return *library;
}

void GoogleSignIn::scriptNextSignIn(Outcome outcome) {
    script_ = std::move(outcome);
}

void GoogleSignIn::signIn() {
    ++signInCount_;
    // The script is taken and cleared before a delegate runs, so it serves one sign-in.
    Outcome outcome = script_ ? std::move(*script_) : Outcome::cancelled();
    script_.reset();
    if (auto ui = uiDelegate()) ui->signInWillDispatch(*this, nullptr);
    auto screen = ViewController::create();
    screen->setTitle(kSignInScreenTitle);
    if (auto ui = uiDelegate()) ui->presentSignInViewController(*this, screen);
    const long generation = generation_;
    RunLoop::main().after(kUserAnswerSeconds, this, [this, generation, screen, outcome = std::move(outcome)]() mutable {
        if (generation != generation_) return;
        finish(screen, std::move(outcome));
    });
}

void GoogleSignIn::finish(const std::shared_ptr<ViewController>& screen, Outcome outcome) {
    if (auto ui = uiDelegate()) ui->dismissSignInViewController(*this, screen);
    GoogleSignInUserPtr user;
    // An outcome with neither error nor profile leaves `user` null, and the delegate then gets
    // null for both. On success currentUser() changes here, a second before the delegate hears.
    if (!outcome.error && outcome.profile) {
        user = std::make_shared<GoogleSignInUser>();
        user->profile = *outcome.profile;
        user->serverAuthCode = outcome.serverAuthCode;
        user->userID = outcome.profile->email;
        currentUser_ = user;
    }
    const long generation = generation_;
    RunLoop::main().after(kDismissalSeconds, this, [this, generation, user, error = outcome.error] {
        if (generation != generation_) return;
        if (auto d = delegate()) d->didSignInForUser(*this, user, error);
    });
}

void GoogleSignIn::signOut() {
    ++signOutCount_;
    currentUser_.reset();
}

void GoogleSignIn::disconnect() {
    ++disconnectCount_;
    // Held locally so the delegate still receives the account (null if nobody was signed in) while
    // currentUser() already gives none.
    GoogleSignInUserPtr user = std::move(currentUser_);
    currentUser_.reset();
    if (auto d = delegate()) d->didDisconnectWithUser(*this, user, nullptr);
}

void GoogleSignIn::resetForTesting() {
    // Not zeroed with the counters below: a zeroed value could equal the one an old flow captured.
    ++generation_;
    RunLoop::main().cancelPreviousPerformRequests(this);
    clientID_.clear();
    serverClientID_.clear();
    scopes_.clear();
    delegate_.reset();
    uiDelegate_.reset();
    currentUser_.reset();
    script_.reset();
    signInCount_ = signOutCount_ = disconnectCount_ = 0;
}

}  // namespace pf
