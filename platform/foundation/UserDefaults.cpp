#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PropertyList.h"

namespace pf {

namespace {

// Used for the application's own domain when the bundle names no identifier.
const char* const kFallbackDomain = "pelloran";
const char* const kAppGroupPrefix = "group.";

std::mutex gRegistrationMutex;
Dictionary& registrationDomain() {
    static Dictionary domain;
    return domain;
}

Value registered(const std::string& key) {
    std::lock_guard lock(gRegistrationMutex);
    return registrationDomain()[key];
}

std::mutex gObserversMutex;
long gNextObserver = 1;
std::map<long, UserDefaults::ChangeObserver>& observers() {
    static std::map<long, UserDefaults::ChangeObserver> list;
    return list;
}

// What tells one version of a file from the next (an atomic replace always
// gives a new inode).
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long mtimeSeconds = 0;
    long mtimeNanoseconds = 0;

    static FileIdentity of(const std::string& path) {
        FileIdentity id;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return id;
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.mtimeSeconds = st.st_mtim.tv_sec;
        id.mtimeNanoseconds = st.st_mtim.tv_nsec;
        return id;
    }
    bool operator==(const FileIdentity&) const = default;
};

// The file's dictionary; empty when it is missing or unreadable.
Dictionary readDomain(const std::string& path) {
    Value v = PropertyList::propertyListWithContentsOfFile(path);
    if (auto d = v.dictionary()) return *d;
    return {};
}

// Holds the suite's cross-process lock while alive.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace

// One suite's state in this process, shared by all its objects.
class UserDefaults::Store {
public:
    explicit Store(std::string path) : path_(std::move(path)), lockPath_(path_ + ".lock") {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    }

    ~Store() {
        // Changes not yet synchronized still reach the file at normal exit,
        // as long as the folder is still there.
        bool pending;
        {
            std::lock_guard lock(mutex_);
            pending = !pending_.empty();
        }
        std::error_code ec;
        if (pending && std::filesystem::is_directory(std::filesystem::path(path_).parent_path(), ec))
            (void)sync(nullptr);
    }

    const std::string& path() const { return path_; }

    Value get(const std::string& key) {
        std::lock_guard lock(mutex_);
        refreshLocked();
        return values_[key];
    }

    Dictionary all() {
        std::lock_guard lock(mutex_);
        refreshLocked();
        return values_;
    }

    void set(const std::string& key, Value value) {
        std::lock_guard lock(mutex_);
        refreshLocked();
        values_.set(key, value);
        pending_[key] = Change{std::move(value), ++sequence_};
    }

    // Writes the pending changes (and what `body` changes) under the lock.
    // Reports whether `body` changed anything through `bodyChanged`.
    bool sync(const std::function<void(Dictionary&)>* body, bool* bodyChanged = nullptr) {
        std::lock_guard syncLock(syncMutex_);
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
        FileLock fileLock(lockPath_);
        if (!fileLock.held()) return false;

        Dictionary merged = readDomain(path_);
        FileIdentity readIdentity = FileIdentity::of(path_);
        std::map<std::string, Change> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = pending_;
        }
        for (const auto& [key, change] : snapshot) merged.set(key, change.value);

        bool changedByBody = false;
        if (body && *body) {
            Dictionary edited = merged;
            (*body)(edited);
            changedByBody = !edited.isEqual(merged);
            merged = std::move(edited);
        }
        if (bodyChanged) *bodyChanged = changedByBody;

        FileIdentity identity = readIdentity;
        if (!snapshot.empty() || changedByBody) {
            if (!PropertyList::writePropertyList(Value(merged), path_, PropertyList::Format::Binary, true))
                return false;
            identity = FileIdentity::of(path_);
        }

        std::lock_guard lock(mutex_);
        for (const auto& [key, change] : snapshot) {
            auto it = pending_.find(key);
            if (it != pending_.end() && it->second.sequence == change.sequence) pending_.erase(it);
        }
        disk_ = std::move(merged);
        identity_ = identity;
        loaded_ = true;
        rebuildLocked();
        return true;
    }

private:
    struct Change {
        Value value;  // none: removed
        unsigned long long sequence;
    };

    // Picks up a file another process has written since it was last read.
    void refreshLocked() {
        FileIdentity now = FileIdentity::of(path_);
        if (loaded_ && now == identity_) return;
        disk_ = now.exists ? readDomain(path_) : Dictionary();
        identity_ = now;
        loaded_ = true;
        rebuildLocked();
    }

    void rebuildLocked() {
        values_ = disk_;
        for (const auto& [key, change] : pending_) values_.set(key, change.value);
    }

    const std::string path_;
    const std::string lockPath_;
    std::mutex syncMutex_;  // one synchronize at a time
    std::mutex mutex_;      // guards what follows
    bool loaded_ = false;
    FileIdentity identity_;
    Dictionary disk_;
    std::map<std::string, Change> pending_;
    Dictionary values_;
    unsigned long long sequence_ = 0;
};

namespace {

std::mutex gStoresMutex;
std::map<std::string, std::shared_ptr<UserDefaults::Store>>& stores() {
    static std::map<std::string, std::shared_ptr<UserDefaults::Store>> byPath;
    return byPath;
}

std::shared_ptr<UserDefaults::Store> storeFor(const std::string& path) {
    std::lock_guard lock(gStoresMutex);
    auto& slot = stores()[path];
    if (!slot) slot = std::make_shared<UserDefaults::Store>(path);
    return slot;
}

bool usableSuiteName(const std::string& name) {
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos && name != "." && name != "..";
}

std::string suitePath(const std::string& suite) {
    if (suite.rfind(kAppGroupPrefix, 0) == 0)
        return Home::appGroupContainer(suite) + "/Library/Preferences/" + suite + ".plist";
    return Home::library() + "/Preferences/" + suite + ".plist";
}

std::string applicationDomain() {
    auto identifier = Bundle::mainBundle()->bundleIdentifier();
    if (identifier && !identifier->empty() && usableSuiteName(*identifier)) return *identifier;
    return kFallbackDomain;
}

std::mutex gStandardMutex;
std::shared_ptr<UserDefaults> gStandard;

}  // namespace

UserDefaults::UserDefaults(std::string suiteName, std::shared_ptr<Store> store)
    : suiteName_(std::move(suiteName)), store_(std::move(store)) {}

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() {
    std::string path = suitePath(applicationDomain());
    std::lock_guard lock(gStandardMutex);
    if (!gStandard || gStandard->filePath() != path) gStandard = std::make_shared<UserDefaults>("", storeFor(path));
    return gStandard;
}

std::shared_ptr<UserDefaults> UserDefaults::create(const std::optional<std::string>& suiteName) {
    if (!suiteName || suiteName->empty())
        return std::make_shared<UserDefaults>("", storeFor(suitePath(applicationDomain())));
    if (!usableSuiteName(*suiteName)) return nullptr;
    return std::make_shared<UserDefaults>(*suiteName, storeFor(suitePath(*suiteName)));
}

const std::string& UserDefaults::filePath() const {
    return store_->path();
}

void UserDefaults::registerDefaults(const Dictionary& registrationDictionary) {
    std::lock_guard lock(gRegistrationMutex);
    registrationDomain().addEntries(registrationDictionary);
}

Value UserDefaults::objectForKey(const std::string& key) const {
    Value v = store_->get(key);
    return v.isNone() ? registered(key) : v;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    Value v = objectForKey(key);
    if (v.isString() || v.isNumber()) return v.stringValue();
    return std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(const std::string& key) const {
    Value v = objectForKey(key);
    if (auto a = v.array()) return *a;
    return std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const {
    Value v = objectForKey(key);
    if (auto d = v.dictionary()) return *d;
    return std::nullopt;
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const {
    Value v = objectForKey(key);
    if (auto d = v.data()) return *d;
    return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return (v.isNumber() || v.isString()) && v.boolValue();
}

long UserDefaults::integerForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return v.isNumber() || v.isString() ? static_cast<long>(v.integerValue()) : 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return v.isNumber() || v.isString() ? v.doubleValue() : 0.0;
}

bool UserDefaults::setObject(const Value& value, const std::string& key) {
    if (!value.isNone() && !PropertyList::propertyListIsValid(value)) return false;
    store_->set(key, value);
    changed();
    return true;
}

void UserDefaults::setBool(bool value, const std::string& key) {
    (void)setObject(Value(value), key);
}
void UserDefaults::setInteger(long value, const std::string& key) {
    (void)setObject(Value(value), key);
}
void UserDefaults::setDouble(double value, const std::string& key) {
    (void)setObject(Value(value), key);
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    store_->set(key, Value());
    changed();
}

Dictionary UserDefaults::dictionaryRepresentation() const {
    Dictionary out;
    {
        std::lock_guard lock(gRegistrationMutex);
        out = registrationDomain();
    }
    out.addEntries(store_->all());
    return out;
}

bool UserDefaults::synchronize() {
    return store_->sync(nullptr);
}

bool UserDefaults::transaction(const std::function<void(Dictionary& values)>& body) {
    bool bodyChanged = false;
    bool ok = store_->sync(&body, &bodyChanged);
    if (ok && bodyChanged) changed();
    return ok;
}

long UserDefaults::addChangeObserver(ChangeObserver observer) {
    std::lock_guard lock(gObserversMutex);
    long token = gNextObserver++;
    observers().emplace(token, std::move(observer));
    return token;
}

void UserDefaults::removeChangeObserver(long token) {
    std::lock_guard lock(gObserversMutex);
    observers().erase(token);
}

void UserDefaults::changed() {
    std::vector<ChangeObserver> toCall;
    {
        std::lock_guard lock(gObserversMutex);
        for (const auto& [token, observer] : observers())
            if (observer) toCall.push_back(observer);
    }
    auto self = shared_from_this();
    for (const auto& observer : toCall) observer(self);
}

std::string UserDefaults::description() const {
    return "<UserDefaults " + (suiteName_.empty() ? std::string("(application)") : suiteName_) + ">";
}

}  // namespace pf
