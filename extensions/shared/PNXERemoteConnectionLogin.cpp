#include "extensions/shared/PNXERemoteConnectionLogin.h"

#include <openssl/crypto.h>

#include "extensions/shared/PNXERemoteConnection.h"

std::shared_ptr<PNXERemoteConnectionLogin> PNXERemoteConnectionLogin::create() {
    std::shared_ptr<PNXERemoteConnectionLogin> login(new PNXERemoteConnectionLogin());
    login->resetToDefaultState();
    return login;
}

PNXERemoteConnectionLogin::~PNXERemoteConnectionLogin() {
    std::lock_guard lock(mutex_);
    if (password_) OPENSSL_cleanse(password_->data(), password_->size());
}

unsigned long PNXERemoteConnectionLogin::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::optional<std::string> PNXERemoteConnectionLogin::username() const {
    std::lock_guard lock(mutex_);
    return username_;
}

std::optional<std::string> PNXERemoteConnectionLogin::password() const {
    std::lock_guard lock(mutex_);
    return password_;
}

std::shared_ptr<PNXERemoteConnection> PNXERemoteConnectionLogin::remoteConnection() const {
    std::lock_guard lock(mutex_);
    return remoteConnection_;
}

void PNXERemoteConnectionLogin::setState(unsigned long state) {
    willChangeValueForKey(kPNXERemoteConnectionLoginStateKey);
    {
        std::lock_guard lock(mutex_);
        state_ = state;
    }
    didChangeValueForKey(kPNXERemoteConnectionLoginStateKey);
}

void PNXERemoteConnectionLogin::loginWithCredentials(const std::optional<pf::Dictionary>& credentials,
                                                     Completion completion) {
    auto refuse = [&](const char* text) {
        if (completion) completion(false, pf::Error::create(text, 0));
    };
    // Held from the check to the start, so that of two sign-ins at once only
    // one is taken; an observer of "state" that signs in again is refused.
    std::unique_lock transition(transitionMutex_);
    if (state() != kSignedOut) return refuse(kPNXERemoteConnectionLoginBusyError);
    const std::string* name = credentials ? (*credentials)[kPNXERemoteConnectionNameKey].string() : nullptr;
    const std::string* password = credentials ? (*credentials)[kPNXERemoteConnectionPasswordKey].string() : nullptr;
    if (name == nullptr) return refuse(kPNXERemoteConnectionNoNameError);
    if (password == nullptr) return refuse(kPNXERemoteConnectionNoPasswordError);
    setState(kSigningIn);
    auto connection = PNXERemoteConnection::create();
    {
        std::lock_guard lock(mutex_);
        username_ = *name;
        if (password_) OPENSSL_cleanse(password_->data(), password_->size());
        password_ = *password;
        remoteConnection_ = connection;
    }
    transition.unlock();
    std::weak_ptr<PNXERemoteConnectionLogin> weak = weak_from_this();
    connection->logInWithUserInfo(credentials,
                                  [weak, completion = std::move(completion)](bool success, const pf::ErrorPtr& error) {
                                      // In state 1 nothing else changes the state: no lock is held while
                                      // observers hear of it here (they may wait for the main thread).
                                      if (auto self = weak.lock()) {
                                          if (success)
                                              self->setState(kSignedIn);
                                          else
                                              self->resetToDefaultState();
                                      }
                                      if (completion) completion(success, error);
                                  });
}

void PNXERemoteConnectionLogin::logout() {
    std::lock_guard transition(transitionMutex_);
    if (state() != kSignedIn) return;
    if (auto connection = remoteConnection()) connection->disconnect();
    resetToDefaultState();
}

void PNXERemoteConnectionLogin::resetToDefaultState() {
    std::shared_ptr<PNXERemoteConnection> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = std::move(remoteConnection_);
    }
    dropped.reset();  // its teardown ends its library work
    setState(kSignedOut);
    std::lock_guard lock(mutex_);
    username_.reset();
    if (password_) OPENSSL_cleanse(password_->data(), password_->size());
    password_.reset();
}

pf::Value PNXERemoteConnectionLogin::valueForKey(const std::string& key) const {
    if (key == kPNXERemoteConnectionLoginStateKey) return pf::Value(static_cast<long>(state()));
    if (key == "remoteConnection") {
        auto connection = remoteConnection();
        return connection ? pf::Value(pf::ObjectPtr(connection)) : pf::Value();
    }
    return pf::Observable::valueForKey(key);
}

std::string PNXERemoteConnectionLogin::description() const {
    std::lock_guard lock(mutex_);
    return "Remote Access login state: " + std::to_string(state_) + " user name: " + username_.value_or("(null)");
}
