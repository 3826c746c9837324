#pragma once

// The keychain: generic-password items, each named by service, account and
// access group, with a secret value and a few attributes.
//
// Queries and attribute sets are dictionaries under the keys below. A query
// matches the items whose attributes equal every attribute it names. A
// program may reach only the access groups it holds (`setAccessGroups`, the
// stand-in for its signing entitlements); the first of them is its default
// group, where an item without a group is added and where a query without a
// group looks.
//
// Secret values are never stored in the clear: by default items live in this
// process's memory only; with `useEncryptedFile` they live in a file that the
// application and its extensions share, encrypted with AES-256-GCM under a
// key derived from a setting, mode 0600 after every write, each change made
// under a cross-process lock so that no program loses another's items. A
// file that cannot be read is an error, never an empty keychain: one that no
// key could read (empty, cut short, not a keychain) is set aside and logged
// by the next change, one that fails to decrypt is left alone.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace pf {

/// Result codes of keychain calls (the platform's numbers).
using KeychainStatus = int;
inline constexpr KeychainStatus kKeychainSuccess = 0;
inline constexpr KeychainStatus kKeychainParam = -50;
inline constexpr KeychainStatus kKeychainIO = -36;
inline constexpr KeychainStatus kKeychainDuplicateItem = -25299;
inline constexpr KeychainStatus kKeychainItemNotFound = -25300;
/// No keychain can be used (the settings name one that cannot be).
inline constexpr KeychainStatus kKeychainNotAvailable = -25291;
inline constexpr KeychainStatus kKeychainDecode = -26275;
inline constexpr KeychainStatus kKeychainMissingEntitlement = -34018;

// Item class.
inline constexpr const char* kKeychainClass = "class";
inline constexpr const char* kKeychainClassGenericPassword = "genericPassword";
// Attributes.
inline constexpr const char* kKeychainAttrService = "service";
inline constexpr const char* kKeychainAttrAccount = "account";
inline constexpr const char* kKeychainAttrAccessGroup = "accessGroup";
inline constexpr const char* kKeychainAttrLabel = "label";
inline constexpr const char* kKeychainAttrDescription = "description";
inline constexpr const char* kKeychainAttrGeneric = "generic";
inline constexpr const char* kKeychainAttrAccessible = "accessible";
/// Kept by the keychain: set when an item is added or updated, ignored in attribute sets.
inline constexpr const char* kKeychainAttrCreationDate = "creationDate";
inline constexpr const char* kKeychainAttrModificationDate = "modificationDate";
/// The secret (data).
inline constexpr const char* kKeychainValueData = "valueData";
// Accessibility classes.
inline constexpr const char* kKeychainAccessibleAfterFirstUnlockThisDeviceOnly = "afterFirstUnlockThisDeviceOnly";
inline constexpr const char* kKeychainAccessibleAfterFirstUnlock = "afterFirstUnlock";
inline constexpr const char* kKeychainAccessibleWhenUnlocked = "whenUnlocked";
// Search controls.
inline constexpr const char* kKeychainMatchLimit = "matchLimit";
inline constexpr const char* kKeychainMatchLimitOne = "one";
inline constexpr const char* kKeychainMatchLimitAll = "all";
inline constexpr const char* kKeychainReturnAttributes = "returnAttributes";
inline constexpr const char* kKeychainReturnData = "returnData";

class Keychain {
public:
    /// Finds the items of a query. With match limit one (the default) the
    /// result is the first item: its attributes (a dictionary) when
    /// attributes are asked for, with the secret under `kKeychainValueData`
    /// when data is asked for too, or the secret alone (data) when only data
    /// is; with match limit all, an array of those. `result` may be null.
    static KeychainStatus copyMatching(const Dictionary& query, Value* result);
    /// Adds an item; `kKeychainDuplicateItem` when one with the same service,
    /// account and group exists.
    static KeychainStatus add(const Dictionary& attributes);
    /// Changes every item the query matches; the attributes must not name the class.
    static KeychainStatus update(const Dictionary& query, const Dictionary& attributesToUpdate);
    /// Deletes every item the query matches.
    static KeychainStatus remove(const Dictionary& query);

    /// The access groups this program holds, its default group first. Until
    /// set, they come from the main bundle: the Info array
    /// "PFKeychainAccessGroups", else the group of its application identifier
    /// ("ApplicationIdentifierPrefix" followed by the bundle identifier).
    static std::vector<std::string> accessGroups();
    static void setAccessGroups(std::vector<std::string> groups);

    /// Items in this process's memory (forgets every item).
    static void useInMemoryStorage();
    /// Items in an encrypted file shared between programs. `key` is the
    /// setting's secret (at least 16 bytes); the file key is derived from it
    /// with PBKDF2-HMAC-SHA256 and the file's salt. False when the key is too
    /// short or the folder cannot be made.
    [[nodiscard]] static bool useEncryptedFile(const std::string& path, const std::string& key);
    /// The storage of the settings: an encrypted file when PELLORAN_KEYCHAIN_KEY
    /// is set (at PELLORAN_KEYCHAIN_FILE, or "keychain" in the folder
    /// "<home>-Keychain"), memory when it is unset or empty. A key shorter
    /// than 16 bytes, or a folder that cannot be made, is logged and every
    /// call then answers `kKeychainNotAvailable`. Used on first use.
    static void useStorageFromSettings();

    /// Makes every call answer this status (tests); none ends it.
    static void setFailureStatusForTesting(std::optional<KeychainStatus> status);
};

}  // namespace pf
