// The duration index (memory, written on leaving the foreground) and the
// video progress store (a file read and written whole on each use).

#include <cmath>

#include "app/core/VLBaseItem.h"
#include "app/core/VLCacheManager.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/PropertyList.h"

namespace {

// All callers drop the result, so a failed write goes unreported.
bool writeAtomically(const pf::Dictionary& dictionary, const std::string& path) {
    return pf::PropertyList::writePropertyList(pf::Value(dictionary), path, pf::PropertyList::Format::XML, true);
}

// The outcomes are kept apart because callers differ: saveProgress may start a new store on
// Missing but stops on Unreadable, lookup and removal go on only after Read, and the prune treats
// both failures as an empty store.
enum class ProgressFile { Read, Missing, Unreadable };

/// The progress store as a dictionary. A missing file is an empty store; a
/// file that is there but cannot be read as one is reported as such.
ProgressFile readProgress(const std::string& path, pf::Dictionary& out) {
    if (!pf::FileManager::defaultManager()->fileExistsAtPath(path)) {
        out = {};
        return ProgressFile::Missing;
    }
    pf::Value plist = pf::PropertyList::propertyListWithContentsOfFile(path);
    if (!plist.isDictionary()) return ProgressFile::Unreadable;
    out = *plist.dictionary();
    return ProgressFile::Read;
}

}  // namespace

// ---- Durations

std::string VLCacheManager::durationIndexPath() {
    return pf::stringByAppendingPathComponent(cacheRootPath(), kVLDurationIndexFileName);
}

// Without a readable dictionary on disk the index starts empty and is written out at once.
// syncDurationIndex locks mutex_ again while it is held here, so the mutex has to be one that a
// thread may lock twice.
void VLCacheManager::loadDurationIndex() {
    std::lock_guard lock(mutex_);
    pf::Value plist = pf::PropertyList::propertyListWithContentsOfFile(durationIndexPath());
    if (plist.isDictionary()) {
        durationIndex_ = *plist.dictionary();
        return;
    }
    durationIndex_ = {};
    syncDurationIndex();
}

// Changes memory only; the value reaches the disk with the next syncDurationIndex. Zero is refused
// because fetchDurationForUrl answers 0 when it has no URL to look up.
void VLCacheManager::cacheDuration(double seconds, const std::string& url) {
    if (!(seconds > 0)) return;  // also NaN
    std::lock_guard lock(mutex_);
    durationIndex_.set(url, seconds);
}

double VLCacheManager::fetchDurationForUrl(const std::optional<std::string>& url) const {
    if (!url) return 0;
    std::lock_guard lock(mutex_);
    return durationIndex_[*url].doubleValue();
}

// The lock is held through the write, so the dictionary cannot change while it is being written.
void VLCacheManager::syncDurationIndex() {
    std::lock_guard lock(mutex_);
    (void)writeAtomically(durationIndex_, durationIndexPath());
}

void VLCacheManager::persistCachedInformation() {
    syncDurationIndex();
}

// File and memory go under one lock; otherwise a sync in between could write the old entries back.
void VLCacheManager::clearDurationIndex() {
    std::lock_guard lock(mutex_);
    (void)pf::FileManager::defaultManager()->removeItemAtPath(durationIndexPath());
    durationIndex_ = {};
}

// ---- Video positions

std::string VLCacheManager::getPathForProgressDataFile() const {
    return pf::stringByAppendingPathComponent(cacheRootPath(), kVLVideoProgressFileName);
}

void VLCacheManager::saveProgress(double seconds, const VLBaseItem* item) {
    if (!item) return;
    // Held from the read to the write: two saves that overlapped would each write the whole store,
    // and the later one would lose the other's entry.
    std::lock_guard lock(mutex_);
    const std::string path = getPathForProgressDataFile();
    pf::Dictionary store;
    // A position saved before the file exists (first run, before the launch
    // prune made it) starts the store; an unreadable file is left alone.
    if (readProgress(path, store) == ProgressFile::Unreadable) return;
    auto url = item->url();
    if (isNilOrEmpty(url)) return;
    // A later save for the same URL replaces the position and renews the time stamp, which
    // restarts the entry's age for the prune.
    store.set(*url,
              pf::Dictionary{{kVLProgressKey, seconds}, {kVLTimeStampKey, pf::Date::now().timeIntervalSince1970()}});
    (void)writeAtomically(store, path);
}

double VLCacheManager::checkForProgressForVideoItem(const VLBaseItem* item) {
    if (!item) return 0;
    auto url = item->url();
    if (!url) return 0;
    std::lock_guard lock(mutex_);
    pf::Dictionary store;
    if (readProgress(getPathForProgressDataFile(), store) != ProgressFile::Read) return 0;
    // An entry that is not a dictionary gives a null pointer here and counts as position 0, the
    // start of the video.
    const pf::Dictionary* entry = store[*url].dictionary();
    return entry ? (*entry)[kVLProgressKey].doubleValue() : 0;
}

void VLCacheManager::removeProgressForVideoItem(const VLBaseItem* item) {
    if (!item) return;
    auto url = item->url();
    if (isNilOrEmpty(url)) return;
    std::lock_guard lock(mutex_);
    const std::string path = getPathForProgressDataFile();
    pf::Dictionary store;
    // With no store there is nothing to remove, and returning here also avoids writing an empty
    // store over an unreadable file.
    if (readProgress(path, store) != ProgressFile::Read) return;
    store.remove(*url);
    (void)writeAtomically(store, path);
}

void VLCacheManager::removeVideoProgressForOutdatedItems() {
    std::lock_guard lock(mutex_);
    const std::string path = getPathForProgressDataFile();
    pf::Dictionary store;
    // Unlike saveProgress, this replaces an unreadable file: the empty store is written below, so
    // later saves can work again.
    if (readProgress(path, store) != ProgressFile::Read) store = {};
    const double now = pf::Date::now().timeIntervalSince1970();
    pf::Dictionary kept;
    for (const auto& [url, entry] : store) {
        const pf::Dictionary* fields = entry.dictionary();
        // An entry that is not a dictionary gets stamp 0, which makes its age the whole time since
        // 1970.
        const double stamp = fields ? (*fields)[kVLTimeStampKey].doubleValue() : 0;
        // An entry whose age equals the maximum is dropped too. With a maximum of 100 s and now at
        // 1000, stamp 900 goes and stamp 901 stays.
        if (now - stamp >= kVLVideoProgressMaxAge) continue;
        kept.set(url, entry);
    }
    (void)writeAtomically(kept, path);
}
