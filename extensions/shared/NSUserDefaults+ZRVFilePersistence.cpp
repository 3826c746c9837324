#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"

#include <algorithm>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// A list that is not an array of strings reads as empty; its other entries are skipped.
std::vector<std::string> zrvListPaths(const pf::Value& value) {
    std::vector<std::string> paths;
    if (const pf::Array* array = value.array()) {
        for (const pf::Value& entry : *array) {
            if (const std::string* path = entry.string()) paths.push_back(*path);
        }
    }
    return paths;
}

pf::Array zrvListValue(const std::vector<std::string>& paths) {
    pf::Array array;
    array.reserve(paths.size());
    for (const std::string& path : paths) array.emplace_back(path);
    return array;
}

std::optional<std::vector<std::string>> zrvPersistedList(const char* key) {
    const pf::Value value = sharedContainer()->objectForKey(key);
    if (value.isNone()) return std::nullopt;
    return zrvListPaths(value);
}

void zrvSaveList(const char* key, const std::vector<std::string>& list) {
    sharedContainer()->transaction([&](pf::Dictionary& values) { values.set(key, zrvListValue(list)); });
}

void zrvAddToList(const char* key, const std::string& path) {
    sharedContainer()->transaction([&](pf::Dictionary& values) {
        std::vector<std::string> paths = zrvListPaths(values[key]);
        paths.push_back(path);
        values.set(key, zrvListValue(paths));
    });
}

void zrvRemoveFromList(const char* key, const std::string& path) {
    sharedContainer()->transaction([&](pf::Dictionary& values) {
        if (!values.contains(key)) return;
        std::vector<std::string> paths = zrvListPaths(values[key]);
        paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
        values.set(key, zrvListValue(paths));
    });
}

}  // namespace

std::shared_ptr<pf::UserDefaults> sharedContainer() {
    return sharedUserDefaults();
}

std::optional<std::vector<std::string>> persistedTempFilesList() {
    return zrvPersistedList(kVLETempFilesListKey);
}
std::optional<std::vector<std::string>> persistedZRVFilesList() {
    return zrvPersistedList(kVLEZRVFilesListKey);
}
void savePersistedTempFilesList(const std::vector<std::string>& list) {
    zrvSaveList(kVLETempFilesListKey, list);
}
void savePersistedZRVFilesList(const std::vector<std::string>& list) {
    zrvSaveList(kVLEZRVFilesListKey, list);
}
void addPersistedTempFilePath(const std::string& path) {
    zrvAddToList(kVLETempFilesListKey, path);
}
void addPersistedZRVFilePath(const std::string& path) {
    zrvAddToList(kVLEZRVFilesListKey, path);
}
void removePersistedTempFilePath(const std::string& path) {
    zrvRemoveFromList(kVLETempFilesListKey, path);
}
void removePersistedZRVFilePath(const std::string& path) {
    zrvRemoveFromList(kVLEZRVFilesListKey, path);
}

std::vector<std::string> pendingUploadPaths() {
    return zrvPersistedList(kVLEPendingUploadsListKey).value_or(std::vector<std::string>{});
}

long addPendingUploadPath(const std::string& path) {
    long change = 0;
    sharedContainer()->transaction([&](pf::Dictionary& values) {
        std::vector<std::string> paths = zrvListPaths(values[kVLEPendingUploadsListKey]);
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
            paths.push_back(path);
            values.set(kVLEPendingUploadsListKey, zrvListValue(paths));
        }
        pf::Dictionary changes = values[kVLEPendingUploadsChangesKey].dictionary()
                                     ? *values[kVLEPendingUploadsChangesKey].dictionary()
                                     : pf::Dictionary{};
        change = changes[path].integerValue() + 1;
        changes.set(path, change);
        values.set(kVLEPendingUploadsChangesKey, std::move(changes));
    });
    return change;
}

std::optional<long> pendingUploadChange(const std::string& path) {
    const auto defaults = sharedContainer();
    const std::vector<std::string> paths = zrvListPaths(defaults->objectForKey(kVLEPendingUploadsListKey));
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) return std::nullopt;
    return static_cast<long>(defaults->objectForKey(kVLEPendingUploadsChangesKey)[path].integerValue());
}

namespace {

/// Drops the path from the list and its count, when `change` is none or its latest.
bool zrvDropPending(const std::string& path, std::optional<long> change) {
    bool dropped = false;
    sharedContainer()->transaction([&](pf::Dictionary& values) {
        if (!values.contains(kVLEPendingUploadsListKey)) return;
        pf::Dictionary changes = values[kVLEPendingUploadsChangesKey].dictionary()
                                     ? *values[kVLEPendingUploadsChangesKey].dictionary()
                                     : pf::Dictionary{};
        if (change && changes[path].integerValue() != *change) return;
        std::vector<std::string> paths = zrvListPaths(values[kVLEPendingUploadsListKey]);
        const auto end = std::remove(paths.begin(), paths.end(), path);
        dropped = end != paths.end();
        paths.erase(end, paths.end());
        values.set(kVLEPendingUploadsListKey, zrvListValue(paths));
        if (changes.contains(path)) {
            changes.remove(path);
            values.set(kVLEPendingUploadsChangesKey, std::move(changes));
        }
    });
    return dropped;
}

}  // namespace

void removePendingUploadPath(const std::string& path) {
    zrvDropPending(path, std::nullopt);
}

bool removePendingUploadPath(const std::string& path, long change) {
    return zrvDropPending(path, change);
}

bool isPendingUploadPath(const std::string& path) {
    const std::vector<std::string> paths = pendingUploadPaths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}
