#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

/// One generic-password keychain item, named by a service and an account,
/// mirrored in an attribute dictionary; every change is written through to
/// the keychain at once. Attribute keys are the keychain's (`pf::kKeychain…`).
///
/// The class methods keep each password twice, in the keychain access group
/// shared with the app extensions and in the program's own default group,
/// and read back the more recently modified of the two.
class KeychainItemWrapper : public pf::Object {
public:
    /// `initWithIdentifier:username:accessGroup:`: loads the item of the
    /// service and account (in the group when one is given) or prepares a new
    /// one; the keychain is not written.
    static std::shared_ptr<KeychainItemWrapper> create(const std::string& identifier, const std::string& username,
                                                       const std::optional<std::string>& accessGroup);

    /// `setObject:forSecKey:`: changes one attribute (none removes it) and
    /// writes the item; an unchanged value writes nothing.
    void setObjectForSecKey(const pf::Value& value, const std::string& key);
    /// The attribute as the wrapper knows it (no keychain access).
    pf::Value objectForSecKey(const std::string& key) const;
    // Subscripting: the same two with attribute keys as subscripts.
    void setObjectForKeyedSubscript(const pf::Value& value, const std::string& key) { setObjectForSecKey(value, key); }
    pf::Value objectForKeyedSubscript(const std::string& key) const { return objectForSecKey(key); }

    /// Deletes the item from the keychain and empties its label, description and password.
    void resetKeychainItem();

    /// The keychain form of the wrapper's dictionary: the class set, the password as UTF-8 bytes.
    pf::Dictionary dictionaryToSecItemFormat(const pf::Dictionary& dictionary) const;
    /// The wrapper's form of found attributes, with the password read from the keychain as text.
    pf::Dictionary secItemFormatToDictionary(const pf::Dictionary& attributes) const;
    void writeToKeychain();

    // Convenience accessors.
    std::optional<std::string> username() const;
    void setUsername(const std::optional<std::string>& username);
    /// None when the item has none or it is not valid UTF-8.
    std::optional<std::string> password() const;
    void setPassword(const std::optional<std::string>& password);
    std::optional<pf::Date> modificationDate() const;

    /// The item in the program's own default group.
    static std::shared_ptr<KeychainItemWrapper> keychainItemWithIdentifier(const std::string& service,
                                                                           const std::string& username);
    /// The item in the shared access group.
    static std::shared_ptr<KeychainItemWrapper> sharedKeychainItemWithIdentifier(const std::string& service,
                                                                                 const std::string& username);
    /// The password of the more recently modified of the two items; none when neither is stored.
    static std::optional<std::string> passwordForService(const std::string& service, const std::string& username);
    /// `setUsername:andPassword:forService:`: stores the password in both items.
    static void setUsernameAndPasswordForService(const std::string& username,
                                                 const std::optional<std::string>& password,
                                                 const std::string& service);

    /// The group shared by the application and its extensions: the Info value
    /// "ApplicationIdentifierPrefix" followed by "com.quellmarch.sharedKeychain";
    /// formed once per process.
    static const std::string& sharedAccessGroup();

    /// Names the item, never its password.
    std::string description() const override;

    KeychainItemWrapper() = default;

private:
    pf::Dictionary genericPasswordQuery_;
    /// None when the keychain could not be searched: reads give none, writes do nothing.
    std::optional<pf::Dictionary> keychainItemData_;
};
