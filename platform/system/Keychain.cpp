/*
 * Implements a keychain of generic passwords: each item call takes one process-wide mutex, checks
 * for an injected failure, turns its dictionary into a match set or a new item, and runs it
 * against the current storage. That storage is a vector in memory, an AES-256-GCM encrypted file,
 * or one that refuses every call, chosen from the environment on first use unless a caller has
 * picked one. Changes go through modify(), which keeps the body's edits only when it reports
 * success and sets the changed flag. Access groups are the scope: a query or new item is tied to a
 * group the program holds before storage is touched.
 */
#include "platform/system/Keychain.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DataFile.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PosixFile.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/detail/OpenSSLLifetime.h"
#include "platform/system/SystemLog.h"

namespace pf {

namespace {

using Items = std::vector<Dictionary>;

// Attributes an item keeps besides its dates and its secret.
constexpr const char* kStoredAttributes[] = {kKeychainAttrService,   kKeychainAttrAccount,     kKeychainAttrAccessGroup,
                                             kKeychainAttrLabel,     kKeychainAttrDescription, kKeychainAttrGeneric,
                                             kKeychainAttrAccessible};
// Keys that steer a call instead of describing an item; parseQuery() skips them so they don't
// become match conditions.
constexpr const char* kControlKeys[] = {kKeychainClass, kKeychainMatchLimit, kKeychainReturnAttributes,
                                        kKeychainReturnData};

// `key` is a std::string, so == compares the text and not the pointers.
bool isOneOf(const std::string& key, const auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* k) { return key == k; });
}
// A query may match on the dates, but applyAttributes() passes over them: add() and update() stamp
// them themselves.
bool isDateKey(const std::string& key) {
    return key == kKeychainAttrCreationDate || key == kKeychainAttrModificationDate;
}

// ---- Storage

class Storage {
public:
    // Storages are deleted through a base pointer, and the encrypted one wipes its keys in its
    // destructor, so this has to be virtual.
    virtual ~Storage() = default;
    // Fills `items` with the whole keychain; filtering by query and group is left to the caller.
    virtual KeychainStatus read(Items& items) = 0;
    /// Runs `body` on the items under the storage's lock; writes them back when it returns true.
    virtual KeychainStatus modify(const std::function<KeychainStatus(Items&, bool& changed)>& body) = 0;
};

// Items live as long as this object, so switching storage drops them. It has no lock of its own
// and relies on gKeychainMutex.
class MemoryStorage final : public Storage {
public:
    KeychainStatus read(Items& items) override {
        items = items_;
        return kKeychainSuccess;
    }
    KeychainStatus modify(const std::function<KeychainStatus(Items&, bool&)>& body) override {
        // The body works on a copy because it can fail halfway: update() may have changed one item
        // before a later one turns out to be a duplicate.
        Items copy = items_;
        bool changed = false;
        KeychainStatus status = body(copy, changed);
        if (status == kKeychainSuccess && changed) items_ = std::move(copy);
        return status;
    }

private:
    Items items_;
};

// The file: magic, version, salt, nonce, ciphertext, tag. Magic, version and
// salt are authenticated with the ciphertext.
constexpr char kMagic[4] = {'P', 'F', 'K', 'C'};
constexpr unsigned char kVersion = 1;
constexpr std::size_t kSaltLength = 16;
constexpr std::size_t kNonceLength = 12;
constexpr std::size_t kTagLength = 16;
// 4 + 1 + 16 = 21 bytes. With a 12-byte nonce and a 16-byte tag, a file under 49 bytes can't be a
// keychain, and load() calls it damaged.
constexpr std::size_t kHeaderLength = sizeof(kMagic) + 1 + kSaltLength;
constexpr std::size_t kKeyLength = 32;
// The setting is meant to hold a random secret; the work factor guards a weak one.
constexpr int kKeyDerivationIterations = 100000;
// Counted in bytes, and applied to the environment setting and to useEncryptedFile() alike.
constexpr std::size_t kMinimumSettingKeyLength = 16;

using FileKey = std::array<unsigned char, kKeyLength>;

// Owns a descriptor, with -1 for none. Closing it also releases the flock taken on it, so the lock
// ends on every return path. Copying is deleted because two owners would close the same number
// twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Holds the whole keychain in one file that is read and decrypted again on each call, so changes
// made by other processes are seen. Only the secret and the keys derived from it stay in memory
// between calls.
class EncryptedFileStorage final : public Storage {
public:
    EncryptedFileStorage(std::string path, std::string key) : path_(std::move(path)), secret_(std::move(key)) {}
    ~EncryptedFileStorage() override {
        // A plain memset just before destruction could be optimised away; OPENSSL_cleanse is not.
        OPENSSL_cleanse(secret_.data(), secret_.size());
        for (auto& [salt, key] : keys_) OPENSSL_cleanse(key.data(), key.size());
    }

    KeychainStatus read(Items& items) override {
        Fd lock(openLock());
        // A shared lock lets several processes read at once but keeps a writer out until they
        // finish.
        if (lock.get() < 0 || ::flock(lock.get(), LOCK_SH) != 0) return kKeychainIO;
        Data salt;
        // Ignored after the load: reading a damaged file reports the decode error and leaves the
        // file in place. Only modify() sets files aside.
        bool damaged = false;
        return load(items, salt, damaged);
    }

    KeychainStatus modify(const std::function<KeychainStatus(Items&, bool&)>& body) override {
        Fd lock(openLock());
        // Held from the load to the end of the store. If it were released in between, two
        // processes could load the same items and the later write would lose the earlier one's
        // change.
        if (lock.get() < 0 || ::flock(lock.get(), LOCK_EX) != 0) return kKeychainIO;
        Items items;
        Data salt;
        bool damaged = false;
        if (KeychainStatus status = load(items, salt, damaged); status != kKeychainSuccess) {
            // A file that is no keychain at all is kept aside, never written over;
            // one that may be readable with another key (or a later version) stays.
            if (!damaged) return status;
            if (KeychainStatus aside = setAside(); aside != kKeychainSuccess) return aside;
            items.clear();
            salt.clear();
        }
        // A body that changes nothing, or fails, costs no encryption and leaves the file
        // unwritten.
        bool changed = false;
        KeychainStatus status = body(items, changed);
        if (status != kKeychainSuccess || !changed) return status;
        // An empty salt means there was no file to read, or it was just set aside. An existing
        // file keeps its salt, so the cached key goes on fitting it and the slow derivation is not
        // repeated.
        if (salt.empty()) {
            salt.resize(kSaltLength);
            if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return kKeychainIO;
        }
        return store(items, salt);
    }

private:
    // The lock sits on a file of its own because the keychain file may not exist yet and
    // setAside() can rename it, which would carry a lock on it away. O_CLOEXEC stops an exec'd
    // program from inheriting the descriptor and holding the lock on.
    int openLock() const { return ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }

    // Runs PBKDF2 once per salt and remembers the result. The returned pointer stays good after
    // later insertions because std::map doesn't move its nodes. A failed derivation gives null and
    // caches nothing.
    const FileKey* keyForSalt(const Data& salt) {
        std::string id(salt.begin(), salt.end());
        auto found = keys_.find(id);
        if (found != keys_.end()) return &found->second;
        FileKey key{};
        if (PKCS5_PBKDF2_HMAC(secret_.data(), static_cast<int>(secret_.size()), salt.data(),
                              static_cast<int>(salt.size()), kKeyDerivationIterations, EVP_sha256(),
                              static_cast<int>(key.size()), key.data()) != 1) {
            return nullptr;
        }
        return &keys_.emplace(std::move(id), key).first->second;
    }

    /// Reads the items. A missing file is an empty keychain; one that cannot be
    /// read is an error, and `damaged` says whether no key could ever read it
    /// (empty, too short for a keychain, or not one at all).
    KeychainStatus load(Items& items, Data& salt, bool& damaged) {
        items.clear();
        damaged = false;
        ErrorPtr error;
        std::optional<Data> contents = dataWithContentsOfFile(path_, &error);
        // For a missing file `salt` is left as the caller passed it, still empty, which tells
        // modify() to make a new one. Any other read failure is an I/O error and isn't `damaged`,
        // so the file isn't moved.
        if (!contents) return error && error->code() == kFileReadNoSuchFileError ? kKeychainSuccess : kKeychainIO;
        const Data& file = *contents;
        // The size check also protects the `cipherLength` subtraction below, which is unsigned and
        // would wrap round for a shorter file.
        if (file.size() < kHeaderLength + kNonceLength + kTagLength ||
            std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
            damaged = true;
            return kKeychainDecode;
        }
        // Not marked damaged: another version's file may hold good items, so modify() must refuse
        // instead of setting it aside.
        if (file[sizeof kMagic] != kVersion) return kKeychainDecode;
        salt.assign(file.begin() + sizeof kMagic + 1, file.begin() + kHeaderLength);
        const FileKey* key = keyForSalt(salt);
        if (!key) return kKeychainIO;

        const unsigned char* nonce = file.data() + kHeaderLength;
        const unsigned char* cipher = nonce + kNonceLength;
        std::size_t cipherLength = file.size() - kHeaderLength - kNonceLength - kTagLength;
        const unsigned char* tag = cipher + cipherLength;
        // The 16 spare bytes keep the buffer non-empty even for an empty ciphertext, so its
        // pointer stays valid.
        Data plain(cipherLength + 16);
        int length = 0;
        int finalLength = 0;
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
        // The order matters: the nonce length is set before key and nonce, the header goes in with
        // a null output as authenticated-only data, and the tag is set before the final call,
        // which succeeds only if the tag matches. The && chain stops at the first failing step.
        bool ok =
            ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key->data(), nonce) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &length, file.data(), kHeaderLength) == 1 &&
            EVP_DecryptUpdate(ctx.get(), plain.data(), &length, cipher, static_cast<int>(cipherLength)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, const_cast<unsigned char*>(tag)) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), plain.data() + length, &finalLength) == 1;
        // A wrong key and altered content look the same here, so the file isn't called damaged.
        // The buffer may already hold decrypted bytes that failed authentication; they are wiped
        // and not parsed.
        if (!ok) {
            OPENSSL_cleanse(plain.data(), plain.size());
            return kKeychainDecode;
        }
        Value list = PropertyList::propertyListWithData(std::string_view(
            reinterpret_cast<const char*>(plain.data()), static_cast<std::size_t>(length + finalLength)));
        // Wiped before the type check, so the early return below leaves no plain text in this
        // buffer either.
        OPENSSL_cleanse(plain.data(), plain.size());
        if (!list.isArray()) return kKeychainDecode;
        for (const Value& item : *list.array()) {
            // Entries that aren't dictionaries are skipped, so later code can treat each item as
            // one.
            if (const Dictionary* d = item.dictionary()) items.push_back(*d);
        }
        return kKeychainSuccess;
    }

    KeychainStatus store(const Items& items, const Data& salt) {
        const FileKey* key = keyForSalt(salt);
        if (!key) return kKeychainIO;
        Array list;
        for (const Dictionary& item : items) list.emplace_back(item);
        std::optional<Data> plain =
            PropertyList::dataWithPropertyList(Value(std::move(list)), PropertyList::Format::Binary);
        // A list that can't be serialised is reported as a bad parameter, before the file is
        // touched.
        if (!plain) return kKeychainParam;

        // One buffer in file order. For a 100-byte property list it has 21 + 12 + 100 + 16 = 149
        // bytes: the nonce starts at 21, the ciphertext at 33 and the tag at 133.
        Data file(kHeaderLength + kNonceLength + plain->size() + kTagLength);
        std::memcpy(file.data(), kMagic, sizeof kMagic);
        file[sizeof kMagic] = kVersion;
        std::copy(salt.begin(), salt.end(), file.begin() + sizeof kMagic + 1);
        unsigned char* nonce = file.data() + kHeaderLength;
        // Each write needs a new nonce: the salt, and so the key, stays the same between writes,
        // and GCM loses its protection when a nonce repeats under one key.
        if (RAND_bytes(nonce, kNonceLength) != 1) {
            OPENSSL_cleanse(plain->data(), plain->size());
            return kKeychainIO;
        }
        int length = 0;
        int finalLength = 0;
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
        unsigned char* cipher = file.data() + kHeaderLength + kNonceLength;
        // Mirrors the steps in load(): the same header bytes are authenticated, or decryption
        // would fail. The tag exists only after the final call and is written straight behind the
        // ciphertext.
        bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLength, nullptr) == 1 &&
                  EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key->data(), nonce) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), nullptr, &length, file.data(), kHeaderLength) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), cipher, &length, plain->data(), static_cast<int>(plain->size())) == 1 &&
                  EVP_EncryptFinal_ex(ctx.get(), cipher + length, &finalLength) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, cipher + length + finalLength) == 1;
        OPENSSL_cleanse(plain->data(), plain->size());
        if (!ok) return kKeychainIO;
        file.resize(kHeaderLength + kNonceLength + static_cast<std::size_t>(length + finalLength) + kTagLength);

        // Private whatever mode the file had; the old content stays until the new one is whole.
        if (!writeToFileWithPermissions(file, path_, 0600, nullptr)) return kKeychainIO;
        return kKeychainSuccess;
    }

    /// Moves an unreadable file to a name of its own beside it ("keychain.unreadable",
    /// "keychain.unreadable-2", ...) and logs where it went.
    KeychainStatus setAside() {
        // Names already taken are passed over, so files set aside earlier survive. If all 999 are
        // taken the result is an I/O error, and modify() returns it without writing.
        for (int n = 1; n < 1000; ++n) {
            std::string aside = path_ + ".unreadable" + (n > 1 ? "-" + std::to_string(n) : std::string());
            int e = PosixFile::renameNoReplace(path_, aside);
            if (e == EEXIST) continue;
            if (e != 0) {
                SystemLog::log("Keychain: the file " + path_ + " cannot be read and cannot be set aside (" +
                               std::strerror(e) + "); it is left as it is");
                return kKeychainIO;
            }
            SystemLog::log("Keychain: the file " + path_ + " cannot be read; it was set aside as " + aside +
                           " and a new keychain begins");
            return kKeychainSuccess;
        }
        return kKeychainIO;
    }

    std::string path_;
    std::string secret_;
    std::map<std::string, FileKey> keys_;
};

/// Stands for a keychain the settings ask for but which cannot be used: every call fails.
class UnavailableStorage final : public Storage {
public:
    KeychainStatus read(Items&) override { return kKeychainNotAvailable; }
    KeychainStatus modify(const std::function<KeychainStatus(Items&, bool&)>&) override {
        return kKeychainNotAvailable;
    }
};

/// Makes the folder and those above it that are missing, each made one 0700;
/// folders that exist keep their mode.
bool makePrivateFolders(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, meaning the current folder, so there is nothing
    // to make.
    if (folder.empty()) return true;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    // Parents are made first, from the top down. A root folder is its own parent, and the
    // comparison ends the recursion there.
    if (folder.has_parent_path() && folder.parent_path() != folder && !makePrivateFolders(folder.parent_path())) {
        return false;
    }
    // mkdir's mode is reduced by the umask, so chmod sets the exact 0700.
    if (::mkdir(folder.c_str(), 0700) == 0) return ::chmod(folder.c_str(), 0700) == 0;
    // Another process may have made the folder since the check above; that counts as success if it
    // really is a folder.
    return errno == EEXIST && std::filesystem::is_directory(folder, ec);
}

// ---- Process state

std::mutex gKeychainMutex;
// Null until the first item call or until one of the use... functions sets it.
std::unique_ptr<Storage> gStorage;
// Unset means the bundle hasn't been asked yet; an empty list is a settled answer, that the
// program holds no group.
std::optional<std::vector<std::string>> gGroups;
std::optional<KeychainStatus> gFailure;

// The order counts, since the first group is the default. An array in the bundle wins even when it
// is empty; otherwise the one group is prefix plus identifier, so "TEAM." and "com.example.app"
// give "TEAM.com.example.app".
std::vector<std::string> groupsFromBundle() {
    auto bundle = Bundle::mainBundle();
    Value listed = bundle->objectForInfoDictionaryKey("PFKeychainAccessGroups");
    std::vector<std::string> groups;
    if (const Array* array = listed.array()) {
        for (const Value& v : *array) {
            if (v.isString() && !v.string()->empty()) groups.push_back(*v.string());
        }
        return groups;
    }
    Value prefix = bundle->objectForInfoDictionaryKey("ApplicationIdentifierPrefix");
    auto identifier = bundle->bundleIdentifier();
    if (identifier) groups.push_back((prefix.isString() ? *prefix.string() : std::string()) + *identifier);
    return groups;
}

// Callers hold gKeychainMutex.
const std::vector<std::string>& groupsLocked() {
    if (!gGroups) gGroups = groupsFromBundle();
    return *gGroups;
}

std::unique_ptr<Storage> storageFromSettings() {
    const char* key = std::getenv("PELLORAN_KEYCHAIN_KEY");
    // An empty setting counts as unset, and items then last only as long as the process.
    if (!key || !*key) return std::make_unique<MemoryStorage>();
    // Items the user meant to keep never live in memory alone without a word.
    if (std::strlen(key) < kMinimumSettingKeyLength) {
        SystemLog::log(
            "Keychain: PELLORAN_KEYCHAIN_KEY is shorter than 16 bytes; the keychain refuses every call "
            "(give it a longer random secret, or unset it to keep items in memory)");
        return std::make_unique<UnavailableStorage>();
    }
    const char* file = std::getenv("PELLORAN_KEYCHAIN_FILE");
    // The suffix is added to the root's own name, so a root of "/data/home" gives
    // "/data/home-Keychain/keychain", beside the home folder and not in it.
    std::string path = file && *file ? file : Home::root() + "-Keychain/keychain";
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!makePrivateFolders(folder)) {
        SystemLog::log("Keychain: the folder " + folder.string() + " cannot be made (" + std::strerror(errno) +
                       "); the keychain refuses every call");
        return std::make_unique<UnavailableStorage>();
    }
    return std::make_unique<EncryptedFileStorage>(path, key);
}

// Callers hold gKeychainMutex. The environment is read at first need and the choice kept; later
// changes to it count only after useStorageFromSettings().
Storage& storageLocked() {
    if (!gStorage) gStorage = storageFromSettings();
    return *gStorage;
}

// ---- Queries

/// The group a query or new item names, or the default group; none (with the
/// status) when the program does not hold it.
std::optional<std::string> groupFor(const Dictionary& dictionary, KeychainStatus& status) {
    const auto& groups = groupsLocked();
    const Value& named = dictionary[kKeychainAttrAccessGroup];
    // With no group named, the first one held is used; if none is held the call is refused.
    if (named.isNone()) {
        if (groups.empty()) {
            status = kKeychainMissingEntitlement;
            return std::nullopt;
        }
        return groups.front();
    }
    if (!named.isString()) {
        status = kKeychainParam;
        return std::nullopt;
    }
    // A group the program doesn't hold is refused outright, not reported as an empty search.
    if (std::find(groups.begin(), groups.end(), *named.string()) == groups.end()) {
        status = kKeychainMissingEntitlement;
        return std::nullopt;
    }
    return *named.string();
}

// Generic passwords are the one class accepted; a missing class is a bad parameter too.
KeychainStatus checkClass(const Dictionary& dictionary) {
    const Value& cls = dictionary[kKeychainClass];
    if (!cls.isString() || *cls.string() != kKeychainClassGenericPassword) return kKeychainParam;
    return kKeychainSuccess;
}

struct Query {
    Dictionary match;  // attributes to compare, the group included
    bool all = false;
    bool attributes = false;
    bool data = false;
};

KeychainStatus parseQuery(const Dictionary& query, Query& parsed) {
    if (KeychainStatus status = checkClass(query); status != kKeychainSuccess) return status;
    for (const auto& [key, value] : query) {
        if (isOneOf(key, kControlKeys) || key == kKeychainValueData) continue;
        // An unknown key is an error and isn't ignored: dropping a misspelled attribute would
        // widen the match, and remove() could then delete more than was meant.
        if (!isOneOf(key, kStoredAttributes) && !isDateKey(key)) return kKeychainParam;
        parsed.match.set(key, value);
    }
    KeychainStatus status = kKeychainSuccess;
    auto group = groupFor(query, status);
    if (!group) return status;
    // The resolved group becomes part of the match, so a query without one searches the default
    // group alone. With groups A and B held, items in B are found only when the query names B.
    parsed.match.set(kKeychainAttrAccessGroup, *group);
    // No limit means one result. The limit matters to copyMatching() only; update() and remove()
    // act on all matches.
    const Value& limit = query[kKeychainMatchLimit];
    if (limit.isString()) {
        if (*limit.string() == kKeychainMatchLimitAll) {
            parsed.all = true;
        } else if (*limit.string() != kKeychainMatchLimitOne) {
            return kKeychainParam;
        }
    } else if (!limit.isNone()) {
        return kKeychainParam;
    }
    parsed.attributes = query[kKeychainReturnAttributes].boolValue();
    parsed.data = query[kKeychainReturnData].boolValue();
    return kKeychainSuccess;
}

bool matches(const Dictionary& item, const Dictionary& match) {
    for (const auto& [key, value] : match) {
        const Value* own = item.find(key);
        // An attribute the item lacks counts as a mismatch, so each added key can only narrow the
        // result.
        if (!own || !own->isEqual(value)) return false;
    }
    return true;
}

// Service, account and group together identify an item; label, description and the other
// attributes may differ without making it a new one.
bool sameIdentity(const Dictionary& a, const Dictionary& b) {
    for (const char* key : {kKeychainAttrService, kKeychainAttrAccount, kKeychainAttrAccessGroup}) {
        if (!a[key].isEqual(b[key])) return false;
    }
    return true;
}

Value resultFor(const Dictionary& item, const Query& query) {
    // Data alone gives the bare bytes; otherwise a dictionary is built, holding the secret only if
    // data was asked for. An item stored without a secret yields empty data, so the caller still
    // gets a data value.
    if (query.data && !query.attributes) {
        const Value& secret = item[kKeychainValueData];
        return secret.isData() ? secret : Value(Data{});
    }
    Dictionary out;
    out.set(kKeychainClass, kKeychainClassGenericPassword);
    for (const auto& [key, value] : item) {
        if (key == kKeychainValueData && !query.data) continue;
        out.set(key, value);
    }
    if (query.data && !out.contains(kKeychainValueData)) out.set(kKeychainValueData, Data{});
    return out;
}

/// Copies the settable attributes into an item; a bad key or value gives its status.
KeychainStatus applyAttributes(const Dictionary& attributes, Dictionary& item, bool allowClass) {
    for (const auto& [key, value] : attributes) {
        if (key == kKeychainClass) {
            // update() passes false: an item's class can't be changed.
            if (!allowClass) return kKeychainParam;
            continue;
        }
        if (isDateKey(key)) continue;
        if (key == kKeychainValueData) {
            if (!value.isData()) return kKeychainParam;
            item.set(key, value);
            continue;
        }
        if (key == kKeychainAttrAccessGroup) continue;  // resolved by the caller
        if (!isOneOf(key, kStoredAttributes)) return kKeychainParam;
        if (!value.isString() && !value.isData()) return kKeychainParam;
        item.set(key, value);
    }
    return kKeychainSuccess;
}

}  // namespace

KeychainStatus Keychain::copyMatching(const Dictionary& query, Value* result) {
    std::lock_guard lock(gKeychainMutex);
    // Cleared first, so a failing call doesn't leave an earlier result behind.
    if (result) *result = Value();
    if (gFailure) return *gFailure;
    Query parsed;
    if (KeychainStatus status = parseQuery(query, parsed); status != kKeychainSuccess) return status;
    Items items;
    if (KeychainStatus status = storageLocked().read(items); status != kKeychainSuccess) return status;
    Array found;
    for (const Dictionary& item : items) {
        if (!matches(item, parsed.match)) continue;
        found.push_back(resultFor(item, parsed));
        // Without the match-all limit the first match in stored order wins, and add() appends at
        // the end.
        if (!parsed.all) break;
    }
    if (found.empty()) return kKeychainItemNotFound;
    // When neither attributes nor data are asked for, the result stays none and the status alone
    // says whether the item exists.
    if (result && (parsed.attributes || parsed.data)) *result = parsed.all ? Value(std::move(found)) : found.front();
    return kKeychainSuccess;
}

KeychainStatus Keychain::add(const Dictionary& attributes) {
    std::lock_guard lock(gKeychainMutex);
    if (gFailure) return *gFailure;
    if (KeychainStatus status = checkClass(attributes); status != kKeychainSuccess) return status;
    KeychainStatus status = kKeychainSuccess;
    auto group = groupFor(attributes, status);
    if (!group) return status;
    Dictionary item;
    // Defaults that applyAttributes() may overwrite. They give every new item a full identity, so
    // two adds that both omit the account collide as duplicates.
    item.set(kKeychainAttrService, "");
    item.set(kKeychainAttrAccount, "");
    item.set(kKeychainAttrAccessGroup, *group);
    if (KeychainStatus bad = applyAttributes(attributes, item, true); bad != kKeychainSuccess) return bad;
    Date now = Date::now();
    item.set(kKeychainAttrCreationDate, now);
    item.set(kKeychainAttrModificationDate, now);
    return storageLocked().modify([&](Items& items, bool& changed) {
        for (const Dictionary& other : items) {
            if (sameIdentity(other, item)) return kKeychainDuplicateItem;
        }
        items.push_back(item);
        changed = true;
        return kKeychainSuccess;
    });
}

KeychainStatus Keychain::update(const Dictionary& query, const Dictionary& attributesToUpdate) {
    std::lock_guard lock(gKeychainMutex);
    if (gFailure) return *gFailure;
    Query parsed;
    if (KeychainStatus status = parseQuery(query, parsed); status != kKeychainSuccess) return status;
    std::optional<std::string> newGroup;
    // Resolved on its own because applyAttributes() leaves the group to its caller; moving an item
    // needs the target group to be held too.
    if (attributesToUpdate.contains(kKeychainAttrAccessGroup)) {
        KeychainStatus status = kKeychainSuccess;
        newGroup = groupFor(attributesToUpdate, status);
        if (!newGroup) return status;
    }
    // The new attributes are checked once into an empty item before storage is opened, so a bad
    // key fails even when nothing would match.
    Dictionary probe;
    if (KeychainStatus bad = applyAttributes(attributesToUpdate, probe, false); bad != kKeychainSuccess) return bad;
    Date now = Date::now();
    return storageLocked().modify([&](Items& items, bool& changed) {
        bool any = false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!matches(items[i], parsed.match)) continue;
            any = true;
            Dictionary next = items[i];
            next.addEntries(probe);
            if (newGroup) next.set(kKeychainAttrAccessGroup, *newGroup);
            next.set(kKeychainAttrModificationDate, now);
            // Compared with the list as changed so far. If accounts "a" and "b" both match and the
            // update sets the account to "c", the first becomes "c" and the second then collides;
            // the error makes modify() drop both edits.
            for (std::size_t j = 0; j < items.size(); ++j) {
                if (j != i && sameIdentity(items[j], next)) return kKeychainDuplicateItem;
            }
            items[i] = std::move(next);
        }
        if (!any) return kKeychainItemNotFound;
        changed = true;
        return kKeychainSuccess;
    });
}

KeychainStatus Keychain::remove(const Dictionary& query) {
    std::lock_guard lock(gKeychainMutex);
    if (gFailure) return *gFailure;
    Query parsed;
    if (KeychainStatus status = parseQuery(query, parsed); status != kKeychainSuccess) return status;
    return storageLocked().modify([&](Items& items, bool& changed) {
        auto kept = std::remove_if(items.begin(), items.end(),
                                   [&](const Dictionary& item) { return matches(item, parsed.match); });
        // remove_if returns the end when nothing matched, and the storage is then not rewritten.
        if (kept == items.end()) return kKeychainItemNotFound;
        items.erase(kept, items.end());
        changed = true;
        return kKeychainSuccess;
    });
}

std::vector<std::string> Keychain::accessGroups() {
    std::lock_guard lock(gKeychainMutex);
    return groupsLocked();
}

void Keychain::setAccessGroups(std::vector<std::string> groups) {
    std::lock_guard lock(gKeychainMutex);
    // An empty list leaves the program with no group, and item calls then get the
    // missing-entitlement status.
    gGroups = std::move(groups);
}

void Keychain::useInMemoryStorage() {
    std::lock_guard lock(gKeychainMutex);
    gStorage = std::make_unique<MemoryStorage>();
}

bool Keychain::useEncryptedFile(const std::string& path, const std::string& key) {
    if (path.empty() || key.size() < kMinimumSettingKeyLength) return false;
    // The folders are made before the lock is taken and before the storage is replaced, so a false
    // return leaves the current storage in use.
    if (!makePrivateFolders(std::filesystem::path(path).parent_path())) return false;
    std::lock_guard lock(gKeychainMutex);
    gStorage = std::make_unique<EncryptedFileStorage>(path, key);
    return true;
}

void Keychain::useStorageFromSettings() {
    std::lock_guard lock(gKeychainMutex);
    // Reads the environment again at once. In-memory items of the old storage are lost even if the
    // settings choose memory again.
    gStorage = storageFromSettings();
}

void Keychain::setFailureStatusForTesting(std::optional<KeychainStatus> status) {
    std::lock_guard lock(gKeychainMutex);
    // While set, item calls return it before looking at their arguments or the storage; none
    // restores normal work.
    gFailure = status;
}

}  // namespace pf
