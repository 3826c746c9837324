// Challenges and credentials: what is presented before a challenge, the
// answer to a 401 or 407, where credentials are looked up (URL, main request,
// own fields, keychain, session stores), and the questions to the delegate
// or the user. Credentials only go to the origin (or proxy) they were given
// or stored for.

#include <algorithm>

#include "app/foundation/NSString_Additions.h"
#include "app/http/RQEAuthentication.h"
#include "app/http/RQEAuthenticationDialog.h"
#include "app/http/RQEDownloadCache.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/detail/RQEEngine.h"
#include "app/http/detail/RQEThreads.h"

using rqe::detail::credentialStores;
using rqe::detail::engine;

namespace {

bool samePort(const pf::URL& a, const pf::URL& b) {
    return a.port() == b.port();
}

std::optional<std::string> userOf(const RQECredentials& c) {
    if (!c) return std::nullopt;
    if (auto s = (*c)[pf::kHTTPAuthenticationUsername].string()) return *s;
    return std::nullopt;
}

std::optional<std::string> passwordOf(const RQECredentials& c) {
    if (!c) return std::nullopt;
    if (auto s = (*c)[pf::kHTTPAuthenticationPassword].string()) return *s;
    return std::nullopt;
}

// A user name of exactly two parts around one backslash: DOMAIN\user.
bool splitDomainUser(const std::string& user, std::string* domain, std::string* name) {
    auto first = user.find('\\');
    if (first == std::string::npos || user.find('\\', first + 1) != std::string::npos) return false;
    if (first == 0 || first + 1 == user.size()) return false;
    *domain = user.substr(0, first);
    *name = user.substr(first + 1);
    return true;
}

pf::ErrorPtr applyingCredentialsError(const std::string& text) {
    return pf::Error::withDescription(RQEHTTPRequestErrorDomain, RQEErrorCodeApplyingCredentials, text);
}

}  // namespace

namespace rqe::detail {

CredentialStores& credentialStores() {
    static CredentialStores* stores = new CredentialStores;
    return *stores;
}

RQECredentials makeCredentials(const std::string& user, const std::string& password,
                               const std::optional<std::string>& domain) {
    auto d = std::make_shared<pf::Dictionary>();
    d->set(pf::kHTTPAuthenticationUsername, user);
    d->set(pf::kHTTPAuthenticationPassword, password);
    if (domain) d->set(pf::kHTTPAuthenticationAccountDomain, *domain);
    return d;
}

}  // namespace rqe::detail

// ---- Before the challenge ----

bool RQEHTTPRequest::credentialsHeldForThisOrigin() const {
    return url_ && credentialsMayGoTo(*url_);
}

void RQEHTTPRequest::applyAuthorizationHeader() {
    if (!shouldPresentCredentialsBeforeChallenge_ || !url_) return;
    bool hasAuthorization = false;
    if (requestHeaders_) {
        for (const auto& [name, value] : *requestHeaders_) hasAuthorization |= asciiLowercase(name) == "authorization";
    }
    if (!hasAuthorization) {
        if (username_ && password_ && authenticationScheme_ == std::string(kRQEAuthenticationSchemeBasic)) {
            // Never to another origin than the one they were given for (a redirect).
            if (credentialsHeldForThisOrigin()) addBasicAuthenticationHeader(*username_, *password_);
        } else if (useSessionPersistence_) {
            if (auto entry = findSessionAuthenticationCredentials()) {
                if (entry->authentication) {
                    if (request_ && entry->authentication->applyCredentials(*request_, *entry->credentials)) {
                        authenticationScheme_ = entry->authenticationScheme;
                    } else {
                        removeAuthenticationCredentialsFromSessionStore(entry->credentials);
                    }
                } else if (auto user = userOf(entry->credentials), pass = passwordOf(entry->credentials);
                           user && pass) {
                    addBasicAuthenticationHeader(*user, *pass);
                }
            }
        }
    }
    if (useSessionPersistence_) {
        if (auto entry = findSessionProxyAuthenticationCredentials()) {
            if (!request_ || !entry->authentication ||
                !entry->authentication->applyCredentials(*request_, *entry->credentials)) {
                removeProxyAuthenticationCredentialsFromSessionStore(entry->credentials);
            }
        }
    }
}

void RQEHTTPRequest::keepPreemptiveBasicCredentials() {
    if (responseStatusCode_ == 401 || responseStatusCode_ == 407) return;
    if (requestAuthentication_ || !useSessionPersistence_ || !username_ || !password_ || !url_) return;
    if (authenticationScheme_ != std::string(kRQEAuthenticationSchemeBasic) || !credentialsHeldForThisOrigin()) return;
    // Once per server: an entry that already holds these credentials for it is enough (the store would
    // otherwise grow by one entry for every request).
    if (auto known = findSessionAuthenticationCredentials();
        known && userOf(known->credentials) == *username_ && passwordOf(known->credentials) == *password_) {
        return;
    }
    auto entry = std::make_shared<RQESessionCredentials>();
    entry->credentials = rqe::detail::makeCredentials(*username_, *password_);
    entry->url = url_->absoluteString();
    entry->authenticationScheme = kRQEAuthenticationSchemeBasic;
    storeAuthenticationCredentialsInSessionStore(entry);
}

// ---- Session stores ----

std::vector<RQESessionCredentialsPtr> RQEHTTPRequest::sessionCredentialsStore() {
    auto& s = credentialStores();
    std::lock_guard lock(s.sessionCredentialsLock);
    return s.server;
}

std::vector<RQESessionCredentialsPtr> RQEHTTPRequest::sessionProxyCredentialsStore() {
    auto& s = credentialStores();
    std::lock_guard lock(s.sessionCredentialsLock);
    return s.proxy;
}

namespace {

void storeEntry(std::vector<RQESessionCredentialsPtr>& list, const RQESessionCredentialsPtr& entry) {
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->credentials == entry->credentials; });
    if (it != list.end()) list.erase(it);
    list.push_back(entry);
}

void removeEntry(std::vector<RQESessionCredentialsPtr>& list, const RQECredentials& credentials) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->credentials == credentials; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

void RQEHTTPRequest::storeAuthenticationCredentialsInSessionStore(const RQESessionCredentialsPtr& entry) {
    auto& s = credentialStores();
    std::lock_guard lock(s.sessionCredentialsLock);
    storeEntry(s.server, entry);
}

void RQEHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore(const RQESessionCredentialsPtr& entry) {
    auto& s = credentialStores();
    std::lock_guard lock(s.sessionCredentialsLock);
    storeEntry(s.proxy, entry);
}

void RQEHTTPRequest::removeAuthenticationCredentialsFromSessionStore(const RQECredentials& credentials) {
    auto& s = credentialStores();
    std::lock_guard lock(s.sessionCredentialsLock);
    removeEntry(s.server, credentials);
}

void RQEHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(const RQECredentials& credentials) {
    auto& s = credentialStores();
    std::lock_guard lock(s.sessionCredentialsLock);
    removeEntry(s.proxy, credentials);
}

void RQEHTTPRequest::clearSession() {
    setSessionCookies({});
    {
        auto& s = credentialStores();
        std::lock_guard lock(s.sessionCredentialsLock);
        s.server.clear();
    }
    // The default download cache forgets its session store too.
    if (auto cache = std::dynamic_pointer_cast<RQEDownloadCache>(defaultCache())) {
        cache->clearCachedResponsesForStoragePolicy(RQECacheStorageSession);
    }
}

RQESessionCredentialsPtr RQEHTTPRequest::findSessionAuthenticationCredentials() {
    if (!url_) return nullptr;
    auto& s = credentialStores();
    std::lock_guard lock(s.sessionCredentialsLock);
    const std::string requestURL = url_->absoluteString();
    RQESessionCredentialsPtr close;
    for (const auto& entry : s.server) {
        auto entryURL = pf::URL::URLWithString(entry->url);
        if (!entryURL) continue;
        bool exact = entry->url == requestURL;
        if (!exact) {
            if (close) continue;
            if (entryURL->host() != url_->host() || !samePort(*entryURL, *url_) ||
                entryURL->scheme() != url_->scheme()) {
                continue;
            }
        }
        if (authenticationRealm_ && entry->authenticationRealm &&
            *authenticationRealm_ != *entry->authenticationRealm) {
            continue;
        }
        if (username_ && password_ &&
            (userOf(entry->credentials) != *username_ || passwordOf(entry->credentials) != *password_)) {
            continue;
        }
        if (exact) return entry;
        close = entry;
    }
    return close;
}

RQESessionCredentialsPtr RQEHTTPRequest::findSessionProxyAuthenticationCredentials() {
    if (!proxyHost_) return nullptr;
    auto& s = credentialStores();
    std::lock_guard lock(s.sessionCredentialsLock);
    for (const auto& entry : s.proxy) {
        if (entry->host == *proxyHost_ && entry->port == proxyPort_) return entry;
    }
    return nullptr;
}

// ---- Keychain ----

void RQEHTTPRequest::saveCredentials(const pf::URLCredential& credential, const std::string& host, long port,
                                     const std::string& protocol, const std::string& realm) {
    pf::URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(
        credential, pf::URLProtectionSpace::server(host, port, protocol, realm));
}

void RQEHTTPRequest::saveCredentialsForProxy(const pf::URLCredential& credential, const std::string& host, long port,
                                             const std::string& realm) {
    pf::URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(
        credential, pf::URLProtectionSpace::proxy(host, port, pf::kURLProtectionSpaceHTTPProxy, realm));
}

std::optional<pf::URLCredential> RQEHTTPRequest::savedCredentialsForHost(const std::string& host, long port,
                                                                         const std::string& protocol,
                                                                         const std::string& realm) {
    return pf::URLCredentialStorage::sharedCredentialStorage().defaultCredentialForProtectionSpace(
        pf::URLProtectionSpace::server(host, port, protocol, realm));
}

std::optional<pf::URLCredential> RQEHTTPRequest::savedCredentialsForProxy(const std::string& host, long port,
                                                                          const std::string&,
                                                                          const std::string& realm) {
    return pf::URLCredentialStorage::sharedCredentialStorage().defaultCredentialForProtectionSpace(
        pf::URLProtectionSpace::proxy(host, port, pf::kURLProtectionSpaceHTTPProxy, realm));
}

void RQEHTTPRequest::removeCredentialsForHost(const std::string& host, long port, const std::string& protocol,
                                              const std::string& realm) {
    auto space = pf::URLProtectionSpace::server(host, port, protocol, realm);
    auto& storage = pf::URLCredentialStorage::sharedCredentialStorage();
    if (auto c = storage.defaultCredentialForProtectionSpace(space)) storage.removeCredential(*c, space);
}

void RQEHTTPRequest::removeCredentialsForProxy(const std::string& host, long port, const std::string& realm) {
    auto space = pf::URLProtectionSpace::proxy(host, port, pf::kURLProtectionSpaceHTTPProxy, realm);
    auto& storage = pf::URLCredentialStorage::sharedCredentialStorage();
    if (auto c = storage.defaultCredentialForProtectionSpace(space)) storage.removeCredential(*c, space);
}

void RQEHTTPRequest::saveCredentialsToKeychain(const RQECredentials& credentials) {
    auto user = userOf(credentials);
    auto pass = passwordOf(credentials);
    if (!user || !pass || !url_ || !url_->host()) return;
    saveCredentials({*user, *pass, pf::URLCredentialPersistence::Permanent}, *url_->host(), url_->port().value_or(0),
                    url_->scheme().value_or(""), authenticationRealm_.value_or(""));
}

void RQEHTTPRequest::saveProxyCredentialsToKeychain(const RQECredentials& credentials) {
    auto user = userOf(credentials);
    auto pass = passwordOf(credentials);
    if (!user || !pass || !proxyHost_) return;
    saveCredentialsForProxy({*user, *pass, pf::URLCredentialPersistence::Permanent}, *proxyHost_, proxyPort_,
                            proxyAuthenticationRealm_.value_or(""));
}

// ---- Looking credentials up ----

RQECredentials RQEHTTPRequest::findCredentials() {
    std::optional<std::string> user;
    std::optional<std::string> pass;
    if (url_ && url_->user() && url_->password()) {
        user = url_->user();
        pass = url_->password();
    }
    if (!user || !pass) {
        // The main request's credentials belong to its own origin.
        if (auto main = mainRequest(); main && main->username() && main->password() && main->url() && url_ &&
                                       rqe::detail::originOf(*main->url()) == rqe::detail::originOf(*url_)) {
            user = main->username();
            pass = main->password();
        }
    }
    if ((!user || !pass) && username_ && password_ && credentialsHeldForThisOrigin()) {
        user = username_;
        pass = password_;
    }
    if ((!user || !pass) && useKeychainPersistence_ && url_ && url_->host()) {
        if (auto saved = savedCredentialsForHost(*url_->host(), url_->port().value_or(0), url_->scheme().value_or(""),
                                                 authenticationRealm_.value_or(""))) {
            user = saved->user;
            pass = saved->password;
        }
    }
    if (!user || !pass) return nullptr;
    std::optional<std::string> domain;
    if (requestAuthentication_ && requestAuthentication_->requiresAccountDomain()) {
        std::string d, name;
        if (domain_ && !domain_->empty()) {
            domain = *domain_;
        } else if (splitDomainUser(*user, &d, &name)) {
            domain = d;
            user = name;
        } else {
            domain = "";
        }
    }
    return rqe::detail::makeCredentials(*user, *pass, domain);
}

RQECredentials RQEHTTPRequest::findProxyCredentials() {
    std::optional<std::string> user;
    std::optional<std::string> pass;
    if (auto main = mainRequest(); main && main->proxyUsername() && main->proxyPassword()) {
        user = main->proxyUsername();
        pass = main->proxyPassword();
    }
    if ((!user || !pass) && proxyUsername_ && proxyPassword_) {
        user = proxyUsername_;
        pass = proxyPassword_;
    }
    if ((!user || !pass) && proxyAuthenticationScheme_ == std::string(pf::kHTTPAuthenticationSchemeNTLM) && username_ &&
        password_) {
        user = username_;
        pass = password_;
    }
    if ((!user || !pass) && proxyHost_) {
        if (auto saved =
                savedCredentialsForProxy(*proxyHost_, proxyPort_, "", proxyAuthenticationRealm_.value_or(""))) {
            user = saved->user;
            pass = saved->password;
        }
    }
    if (!user || !pass) return nullptr;
    std::optional<std::string> domain;
    if (proxyAuthentication_ && proxyAuthentication_->requiresAccountDomain()) {
        std::string d, name;
        if (proxyDomain_ && !proxyDomain_->empty()) {
            domain = *proxyDomain_;
        } else if (splitDomainUser(*user, &d, &name)) {
            domain = d;
            user = name;
        } else {
            domain = domain_.value_or("");
        }
    }
    return rqe::detail::makeCredentials(*user, *pass, domain);
}

// ---- Applying ----

bool RQEHTTPRequest::applyCredentials(const RQECredentials& credentials) {
    ++authenticationRetryCount_;
    if (!credentials || !requestAuthentication_ || !request_) return false;
    if (!requestAuthentication_->applyCredentials(*request_, *credentials)) {
        removeAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    if (useKeychainPersistence_) saveCredentialsToKeychain(credentials);
    if (useSessionPersistence_ && url_) {
        auto entry = std::make_shared<RQESessionCredentials>();
        entry->authentication = requestAuthentication_;
        entry->credentials = credentials;
        entry->url = url_->absoluteString();
        entry->authenticationScheme = authenticationScheme_.value_or("");
        entry->authenticationRealm = authenticationRealm_;
        storeAuthenticationCredentialsInSessionStore(entry);
    }
    requestCredentials_ = credentials;
    return true;
}

bool RQEHTTPRequest::applyProxyCredentials(const RQECredentials& credentials) {
    ++proxyAuthenticationRetryCount_;
    if (!credentials || !proxyAuthentication_ || !request_) return false;
    if (!proxyAuthentication_->applyCredentials(*request_, *credentials)) {
        removeProxyAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    if (useKeychainPersistence_) saveProxyCredentialsToKeychain(credentials);
    if (useSessionPersistence_ && proxyHost_) {
        auto entry = std::make_shared<RQESessionCredentials>();
        entry->authentication = proxyAuthentication_;
        entry->credentials = credentials;
        entry->host = *proxyHost_;
        entry->port = proxyPort_;
        entry->authenticationScheme = proxyAuthenticationScheme_.value_or("");
        storeProxyAuthenticationCredentialsInSessionStore(entry);
    }
    proxyCredentials_ = credentials;
    return true;
}

// ---- The challenge ----

void RQEHTTPRequest::failForAuthentication() {
    std::lock_guard lock(cancelledLock_);
    if (error_ || cancelled_) return;
    attemptToApplyCredentialsAndResume();
}

void RQEHTTPRequest::waitForCredentialAnswer() {
    // The answer comes from the main thread; the request is not complete meanwhile, so that it can be cancelled,
    // and waiting does not count towards its time-out.
    complete_ = false;
    lastActivityTime_.reset();
}

// What a server's and a proxy's challenges are answered with.
struct RQEHTTPRequest::ChallengeSide {
    pf::HTTPAuthenticationPtr RQEHTTPRequest::*authentication;
    std::optional<std::string> RQEHTTPRequest::*scheme;
    std::optional<std::string> RQEHTTPRequest::*realm;
    RQECredentials RQEHTTPRequest::*credentials;
    long long RQEHTTPRequest::*retryCount;
    RQECredentials (RQEHTTPRequest::*find)();
    bool (RQEHTTPRequest::*apply)(const RQECredentials&);
    RQESessionCredentialsPtr (RQEHTTPRequest::*findSession)();
    bool (RQEHTTPRequest::*willAskDelegate)();
    bool (RQEHTTPRequest::*showDialog)();
    void (*removeFromSession)(const RQECredentials&);
    const char* applyFailure;
};

void RQEHTTPRequest::attemptToApplyCredentialsAndResume() {
    static const ChallengeSide server{&RQEHTTPRequest::requestAuthentication_,
                                      &RQEHTTPRequest::authenticationScheme_,
                                      &RQEHTTPRequest::authenticationRealm_,
                                      &RQEHTTPRequest::requestCredentials_,
                                      &RQEHTTPRequest::authenticationRetryCount_,
                                      &RQEHTTPRequest::findCredentials,
                                      &RQEHTTPRequest::applyCredentials,
                                      &RQEHTTPRequest::findSessionAuthenticationCredentials,
                                      &RQEHTTPRequest::willAskDelegateForCredentials,
                                      &RQEHTTPRequest::showAuthenticationDialog,
                                      &RQEHTTPRequest::removeAuthenticationCredentialsFromSessionStore,
                                      "Failed to apply credentials to request"};
    static const ChallengeSide proxy{&RQEHTTPRequest::proxyAuthentication_,
                                     &RQEHTTPRequest::proxyAuthenticationScheme_,
                                     &RQEHTTPRequest::proxyAuthenticationRealm_,
                                     &RQEHTTPRequest::proxyCredentials_,
                                     &RQEHTTPRequest::proxyAuthenticationRetryCount_,
                                     &RQEHTTPRequest::findProxyCredentials,
                                     &RQEHTTPRequest::applyProxyCredentials,
                                     &RQEHTTPRequest::findSessionProxyAuthenticationCredentials,
                                     &RQEHTTPRequest::willAskDelegateForProxyCredentials,
                                     &RQEHTTPRequest::showProxyAuthenticationDialog,
                                     &RQEHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore,
                                     "Failed to apply proxy credentials to request"};
    auto keep = self();
    std::lock_guard lock(cancelledLock_);
    if (error_ || cancelled_) return;
    answerChallenge(authenticationNeeded_ == 2 ? proxy : server);
}

void RQEHTTPRequest::answerChallenge(const ChallengeSide& side) {
    auto& authentication = this->*side.authentication;
    auto& credentials = this->*side.credentials;
    auto response = readStream_ ? readStream_->responseHeader() : nullptr;
    if (!authentication) {
        if (response) authentication = pf::HTTPAuthentication::createFromResponse(*response);
        if (!authentication) {
            cancelLoad();
            failWithError(applyingCredentialsError("Failed to get authentication object from response headers"));
            return;
        }
        this->*side.scheme = authentication->method();
    } else if (response) {
        authentication->updateFromResponse(*response);
    }
    (this->*side.realm).reset();
    if (!authentication->requiresAccountDomain()) this->*side.realm = authentication->realm();

    // The session store's answer, applied and sent; false when it has none.
    auto resumeFromSession = [&](std::unique_lock<std::recursive_mutex>& ask) {
        if (!useSessionPersistence_) return false;
        auto entry = (this->*side.findSession)();
        if (!entry || !(this->*side.apply)(entry->credentials)) return false;
        ask.unlock();
        startRequest();
        return true;
    };

    pf::ErrorPtr invalid;
    if (!authentication->isValid(&invalid)) {
        authentication.reset();
        if (invalid && invalid->domain() == pf::kStreamErrorDomainHTTP &&
            (invalid->code() == pf::kStreamErrorHTTPAuthenticationBadUserName ||
             invalid->code() == pf::kStreamErrorHTTPAuthenticationBadPassword)) {
            std::unique_lock ask(credentialStores().delegateAuthenticationLock);
            side.removeFromSession(credentials);
            credentials.reset();
            if (error_ || cancelled_) return;
            if (resumeFromSession(ask)) return;
            lastActivityTime_.reset();
            if ((this->*side.willAskDelegate)() || (this->*side.showDialog)()) {
                waitForCredentialAnswer();
                return;
            }
        }
        cancelLoad();
        failWithError(authenticationError());
        return;
    }

    cancelLoad();
    if (credentials) {
        const bool ntlm = this->*side.scheme == std::string(pf::kHTTPAuthenticationSchemeNTLM);
        const long long retries = this->*side.retryCount;
        if (!ntlm || retries < 2) {
            if ((this->*side.apply)(credentials)) {
                startRequest();
            } else {
                failWithError(applyingCredentialsError(side.applyFailure));
            }
        } else if (retries == 2) {
            failWithError(authenticationError());
        } else {
            failWithError(applyingCredentialsError(side.applyFailure));
        }
        return;
    }
    if (!authentication->requiresUserNameAndPassword()) {
        // Nothing can answer it: the request must not be left waiting.
        failWithError(authenticationError());
        return;
    }
    std::unique_lock ask(credentialStores().delegateAuthenticationLock);
    if (error_ || cancelled_) return;
    if (resumeFromSession(ask)) return;
    if (auto found = (this->*side.find)()) {
        const bool applied = (this->*side.apply)(found);
        ask.unlock();
        if (applied) {
            startRequest();
        } else {
            failWithError(applyingCredentialsError(side.applyFailure));
        }
        return;
    }
    if ((this->*side.willAskDelegate)() || (this->*side.showDialog)()) {
        waitForCredentialAnswer();
        return;
    }
    ask.unlock();
    failWithError(authenticationError());
}

// ---- Asking ----

bool RQEHTTPRequest::willAskDelegateForCredentials() {
    if (isSynchronous_) return false;
    auto receiver = delegate_.lock();
    if (!receiver) receiver = queue_;
    bool answers = receiver && receiver->respondsToSelector(kRQEAuthenticationNeededSelector);
    if (!answers && !blocks_->authenticationNeeded) return false;
    auto me = self();
    rqe::detail::performOnMain([me] { me->askDelegateForCredentials(false); });
    return true;
}

bool RQEHTTPRequest::willAskDelegateForProxyCredentials() {
    if (isSynchronous_) return false;
    auto receiver = delegate_.lock();
    if (!receiver) receiver = queue_;
    bool answers = receiver && receiver->respondsToSelector(kRQEProxyAuthenticationNeededSelector);
    if (!answers && !blocks_->proxyAuthenticationNeeded) return false;
    auto me = self();
    rqe::detail::performOnMain([me] { me->askDelegateForCredentials(true); });
    return true;
}

void RQEHTTPRequest::askDelegateForCredentials(bool proxy) {
    std::shared_ptr<RQEHTTPRequestDelegate> receiver;
    Block block;
    {
        std::lock_guard lock(cancelledLock_);
        receiver = delegate_.lock();
        if (!receiver) receiver = queue_;
        block = proxy ? blocks_->proxyAuthenticationNeeded : blocks_->authenticationNeeded;
    }
    const char* selector = proxy ? kRQEProxyAuthenticationNeededSelector : kRQEAuthenticationNeededSelector;
    if (receiver && receiver->perform(selector, self())) return;
    if (block) block();
}

bool RQEHTTPRequest::showAuthenticationDialog() {
    if (isSynchronous_ || !shouldPresentAuthenticationDialog_) return false;
    auto me = self();
    rqe::detail::performOnMain([me] { RQEAuthenticationDialog::presentAuthenticationDialogForRequest(me); });
    return true;
}

bool RQEHTTPRequest::showProxyAuthenticationDialog() {
    if (isSynchronous_ || !shouldPresentProxyAuthenticationDialog_) return false;
    auto me = self();
    rqe::detail::performOnMain([me] { RQEAuthenticationDialog::presentAuthenticationDialogForRequest(me); });
    return true;
}

// ---- Answers ----

void RQEHTTPRequest::retryUsingSuppliedCredentials() {
    auto me = self();
    performOnRequestLoop([me] {
        std::unique_lock lock(me->cancelledLock_);
        if (me->error_ || me->cancelled_) return;
        if (me->request_) {
            me->attemptToApplyCredentialsAndResume();
        } else {
            me->main();
        }
    });
}

void RQEHTTPRequest::cancelAuthentication() {
    auto me = self();
    performOnRequestLoop([me] { me->failAuthentication(); });
}

void RQEHTTPRequest::failAuthentication() {
    auto keep = self();
    std::lock_guard lock(cancelledLock_);
    if (error_ || cancelled_) return;
    cancelLoad();
    failWithError(authenticationError());
}
