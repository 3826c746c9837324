/*
 * Keeps user names and passwords in the keychain, grouped by protection space. Each space's text
 * key becomes the service attribute of its items, and under that service lies one item per user,
 * holding the password, plus a marker item whose data is the name of the default user. Looking up
 * the default therefore takes two reads, marker first and then that user's item, while storing
 * writes them in the opposite order. The class has no state of its own, so each call goes to the
 * keychain afresh.
 */
#include "platform/net/URLCredentialStorage.h"

#include "platform/foundation/detail/Ascii.h"
#include "platform/system/Keychain.h"

namespace pf {

namespace {

// Goes into the service attribute of stored items, so changing it makes the items already saved
// unreachable.
constexpr const char* kServicePrefix = "url-credential ";
// The account of the item that tells which user is the space's default.
constexpr const char* kDefaultMarkerAccount = "";

// Matches the whole space until an account is added, so a caller that means a single item must set
// kKeychainAttrAccount first.
Dictionary baseQuery(const URLProtectionSpace& space) {
    return Dictionary{{kKeychainClass, std::string(kKeychainClassGenericPassword)},
                      {kKeychainAttrService, kServicePrefix + space.key()}};
}

// Works on a copy of the query, so the caller can use its own again for an update or removal. A
// failed lookup and an item without data both give nullopt.
std::optional<std::string> secretOf(const Dictionary& query) {
    Value result;
    Dictionary q = query;
    q.set(kKeychainReturnData, true);
    if (Keychain::copyMatching(q, &result) != kKeychainSuccess || !result.data()) return std::nullopt;
    return std::string(result.data()->begin(), result.data()->end());
}

// Tries an update first and adds the item only when that fails, so storing twice replaces the
// secret. The accessibility class is set on the add alone; an update passes nothing but the new
// bytes.
void credentialStore(const Dictionary& query, const std::string& secret) {
    Data bytes(secret.begin(), secret.end());
    if (Keychain::update(query, Dictionary{{kKeychainValueData, bytes}}) == kKeychainSuccess) return;
    Dictionary add = query;
    add.set(kKeychainValueData, bytes);
    add.set(kKeychainAttrAccessible, std::string(kKeychainAccessibleAfterFirstUnlockThisDeviceOnly));
    (void)Keychain::add(add);
}

}  // namespace

URLProtectionSpace URLProtectionSpace::server(std::string host, long port, std::string protocol, std::string realm) {
    URLProtectionSpace s;
    s.host = detail::asciiLowercase(std::move(host));
    s.port = port;
    s.protocol = detail::asciiLowercase(std::move(protocol));
    s.realm = std::move(realm);
    return s;
}

URLProtectionSpace URLProtectionSpace::proxy(std::string host, long port, std::string proxyType, std::string realm) {
    URLProtectionSpace s;
    s.host = detail::asciiLowercase(std::move(host));
    s.port = port;
    s.proxyType = std::move(proxyType);
    s.realm = std::move(realm);
    return s;
}

// Server "Host", port 443, "https", realm "a" gives
// "4:host;5:https;0:;1:a;32:NSURLAuthenticationMethodDefault;443". The order and format must stay
// stable, because stored items are found by this text.
std::string URLProtectionSpace::key() const {
    // Each part's length first, so that no two spaces share a key.
    std::string k;
    for (const std::string* part : {&host, &protocol, &proxyType, &realm, &authenticationMethod}) {
        k += std::to_string(part->size()) + ":" + *part + ";";
    }
    return k + std::to_string(port);
}

URLCredentialStorage& URLCredentialStorage::sharedCredentialStorage() {
    static URLCredentialStorage storage;
    return storage;
}

// Gives nullopt when there is no marker, and also when the marker names a user whose password item
// is gone.
std::optional<URLCredential> URLCredentialStorage::defaultCredentialForProtectionSpace(
    const URLProtectionSpace& space) const {
    Dictionary marker = baseQuery(space);
    marker.set(kKeychainAttrAccount, std::string(kDefaultMarkerAccount));
    auto user = secretOf(marker);
    if (!user) return std::nullopt;
    Dictionary item = baseQuery(space);
    item.set(kKeychainAttrAccount, "user " + *user);
    auto password = secretOf(item);
    if (!password) return std::nullopt;
    return URLCredential{*user, *password, URLCredentialPersistence::Permanent};
}

void URLCredentialStorage::setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    // Credentials with None or ForSession are ignored silently: nothing is stored and the default
    // stays as it was.
    if (credential.persistence != URLCredentialPersistence::Permanent) return;
    Dictionary item = baseQuery(space);
    item.set(kKeychainAttrAccount, "user " + credential.user);
    credentialStore(item, credential.password);
    Dictionary marker = baseQuery(space);
    marker.set(kKeychainAttrAccount, std::string(kDefaultMarkerAccount));
    credentialStore(marker, credential.user);
}

// The marker goes only if it names this user: with "ann" as default, removing "bob" leaves it
// alone. A missing marker compares unequal to any name.
void URLCredentialStorage::removeCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    Dictionary item = baseQuery(space);
    item.set(kKeychainAttrAccount, "user " + credential.user);
    (void)Keychain::remove(item);
    Dictionary marker = baseQuery(space);
    marker.set(kKeychainAttrAccount, std::string(kDefaultMarkerAccount));
    if (secretOf(marker) == credential.user) (void)Keychain::remove(marker);
}

std::vector<URLCredential> URLCredentialStorage::credentialsForProtectionSpace(const URLProtectionSpace& space) const {
    std::vector<URLCredential> out;
    Dictionary q = baseQuery(space);
    q.set(kKeychainMatchLimit, std::string(kKeychainMatchLimitAll));
    q.set(kKeychainReturnAttributes, true);
    q.set(kKeychainReturnData, true);
    Value result;
    if (Keychain::copyMatching(q, &result) != kKeychainSuccess || !result.array()) return out;
    for (const auto& entry : *result.array()) {
        auto attributes = entry.dictionary();
        if (!attributes) continue;
        auto account = (*attributes)[kKeychainAttrAccount].stringValue();
        // Only accounts that start with "user " are credentials; "user ann" yields "ann" through
        // substr(5).
        if (account.rfind("user ", 0) != 0) continue;
        auto data = (*attributes)[kKeychainValueData].data();
        if (!data) continue;
        out.push_back(
            {account.substr(5), std::string(data->begin(), data->end()), URLCredentialPersistence::Permanent});
    }
    return out;
}

}  // namespace pf
