#include "app/foundation/KeychainItemWrapper.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Strings.h"
#include "platform/system/Keychain.h"

namespace {

constexpr char kSharedKeychainGroupFormat[] = "%@com.quellmarch.sharedKeychain";

std::optional<std::string> textOfBytes(const pf::Data& bytes) {
    std::string text(bytes.begin(), bytes.end());
    // Text that does not survive a round trip through UTF-16 was not valid UTF-8.
    if (pf::utf8(pf::utf16(text)) != text) return std::nullopt;
    return text;
}

std::optional<std::string> keychainStringOf(const pf::Value& value) {
    if (const std::string* s = value.string()) return *s;
    return std::nullopt;
}

}  // namespace

std::shared_ptr<KeychainItemWrapper> KeychainItemWrapper::create(const std::string& identifier,
                                                                 const std::string& username,
                                                                 const std::optional<std::string>& accessGroup) {
    auto wrapper = std::make_shared<KeychainItemWrapper>();
    pf::Dictionary& query = wrapper->genericPasswordQuery_;
    query.set(pf::kKeychainAttrAccount, username);
    query.set(pf::kKeychainClass, pf::kKeychainClassGenericPassword);
    query.set(pf::kKeychainAttrService, identifier);
    if (accessGroup) query.set(pf::kKeychainAttrAccessGroup, *accessGroup);
    query.set(pf::kKeychainMatchLimit, pf::kKeychainMatchLimitOne);
    query.set(pf::kKeychainReturnAttributes, true);

    pf::Value found;
    pf::KeychainStatus status = pf::Keychain::copyMatching(pf::Dictionary(query), &found);
    if (status == pf::kKeychainItemNotFound) {
        wrapper->resetKeychainItem();
        wrapper->keychainItemData_->set(pf::kKeychainAttrService, identifier);
        wrapper->keychainItemData_->set(pf::kKeychainAttrAccount, username);
        if (accessGroup) wrapper->keychainItemData_->set(pf::kKeychainAttrAccessGroup, *accessGroup);
    } else if (status == pf::kKeychainSuccess && found.isDictionary()) {
        wrapper->keychainItemData_ = wrapper->secItemFormatToDictionary(*found.dictionary());
    }
    return wrapper;
}

void KeychainItemWrapper::setObjectForSecKey(const pf::Value& value, const std::string& key) {
    if (!keychainItemData_) return;
    const pf::Value& current = (*keychainItemData_)[key];
    if (value.isNone() && current.isNone()) return;
    if (value.isEqual(current)) return;
    keychainItemData_->set(key, value);  // the absent value removes the key
    writeToKeychain();
}

pf::Value KeychainItemWrapper::objectForSecKey(const std::string& key) const {
    if (!keychainItemData_) return {};
    return (*keychainItemData_)[key];
}

void KeychainItemWrapper::resetKeychainItem() {
    if (keychainItemData_) {
        pf::Keychain::remove(dictionaryToSecItemFormat(*keychainItemData_));
    } else {
        keychainItemData_.emplace();
    }
    keychainItemData_->set(pf::kKeychainAttrLabel, "");
    keychainItemData_->set(pf::kKeychainAttrDescription, "");
    keychainItemData_->set(pf::kKeychainValueData, "");
    // Items stay on this device and are readable once it has been unlocked.
    keychainItemData_->set(pf::kKeychainAttrAccessible, pf::kKeychainAccessibleAfterFirstUnlockThisDeviceOnly);
}

pf::Dictionary KeychainItemWrapper::dictionaryToSecItemFormat(const pf::Dictionary& dictionary) const {
    pf::Dictionary item = dictionary;
    item.set(pf::kKeychainClass, pf::kKeychainClassGenericPassword);
    if (const std::string* password = dictionary[pf::kKeychainValueData].string()) {
        item.set(pf::kKeychainValueData, pf::Data(password->begin(), password->end()));
    }
    return item;
}

pf::Dictionary KeychainItemWrapper::secItemFormatToDictionary(const pf::Dictionary& attributes) const {
    pf::Dictionary item = attributes;
    item.set(pf::kKeychainReturnData, true);
    item.set(pf::kKeychainClass, pf::kKeychainClassGenericPassword);
    pf::Value secret;
    if (pf::Keychain::copyMatching(item, &secret) == pf::kKeychainSuccess) {
        item.remove(pf::kKeychainReturnData);
        item.remove(pf::kKeychainValueData);
        if (const pf::Data* bytes = secret.data()) {
            if (auto text = textOfBytes(*bytes)) item.set(pf::kKeychainValueData, *text);
        }
    }
    return item;
}

void KeychainItemWrapper::writeToKeychain() {
    if (!keychainItemData_) return;
    pf::Value found;
    if (pf::Keychain::copyMatching(genericPasswordQuery_, &found) != pf::kKeychainSuccess || !found.isDictionary()) {
        pf::Keychain::add(dictionaryToSecItemFormat(*keychainItemData_));
        return;
    }
    pf::Dictionary search = *found.dictionary();
    search.set(pf::kKeychainClass, genericPasswordQuery_[pf::kKeychainClass]);
    pf::Dictionary changes = dictionaryToSecItemFormat(*keychainItemData_);
    changes.remove(pf::kKeychainClass);
    pf::Keychain::update(search, changes);
}

std::optional<std::string> KeychainItemWrapper::username() const {
    return keychainStringOf(objectForSecKey(pf::kKeychainAttrAccount));
}

void KeychainItemWrapper::setUsername(const std::optional<std::string>& username) {
    setObjectForSecKey(username ? pf::Value(*username) : pf::Value(), pf::kKeychainAttrAccount);
}

std::optional<std::string> KeychainItemWrapper::password() const {
    return keychainStringOf(objectForSecKey(pf::kKeychainValueData));
}

void KeychainItemWrapper::setPassword(const std::optional<std::string>& password) {
    setObjectForSecKey(password ? pf::Value(*password) : pf::Value(), pf::kKeychainValueData);
}

std::optional<pf::Date> KeychainItemWrapper::modificationDate() const {
    pf::Value date = objectForSecKey(pf::kKeychainAttrModificationDate);
    if (const pf::Date* d = date.date()) return *d;
    return std::nullopt;
}

std::shared_ptr<KeychainItemWrapper> KeychainItemWrapper::keychainItemWithIdentifier(const std::string& service,
                                                                                     const std::string& username) {
    return create(service, username, std::nullopt);
}

std::shared_ptr<KeychainItemWrapper> KeychainItemWrapper::sharedKeychainItemWithIdentifier(
    const std::string& service, const std::string& username) {
    return create(service, username, sharedAccessGroup());
}

std::optional<std::string> KeychainItemWrapper::passwordForService(const std::string& service,
                                                                   const std::string& username) {
    auto shared = sharedKeychainItemWithIdentifier(service, username);
    auto own = keychainItemWithIdentifier(service, username);
    auto sharedDate = shared->modificationDate();
    auto ownDate = own->modificationDate();
    // Neither is stored: a fresh wrapper's empty password is not a stored one.
    if (!sharedDate && !ownDate) return std::nullopt;
    // A missing date counts as earlier than any date.
    bool sharedIsNewer = sharedDate && (!ownDate || *sharedDate > *ownDate);
    return (sharedIsNewer ? shared : own)->password();
}

void KeychainItemWrapper::setUsernameAndPasswordForService(const std::string& username,
                                                           const std::optional<std::string>& password,
                                                           const std::string& service) {
    sharedKeychainItemWithIdentifier(service, username)->setPassword(password);
    keychainItemWithIdentifier(service, username)->setPassword(password);
}

const std::string& KeychainItemWrapper::sharedAccessGroup() {
    static const std::string group = [] {
        pf::Value prefix = pf::Bundle::mainBundle()->objectForInfoDictionaryKey("ApplicationIdentifierPrefix");
        return pf::format(kSharedKeychainGroupFormat, prefix.isString() ? *prefix.string() : std::string());
    }();
    return group;
}

std::string KeychainItemWrapper::description() const {
    return pf::format("<KeychainItemWrapper service: %@, account: %@, group: %@>",
                      genericPasswordQuery_[pf::kKeychainAttrService], genericPasswordQuery_[pf::kKeychainAttrAccount],
                      genericPasswordQuery_[pf::kKeychainAttrAccessGroup]);
}
