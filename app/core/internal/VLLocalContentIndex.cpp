/*
 * Keeps two maps in step, path by URL and URLs by path: each stored URL appears in the set of its
 * path, so a change to one map needs the matching change to the other.
 */
#include "app/core/internal/VLLocalContentIndex.h"

VLLocalContentIndex VLLocalContentIndex::fromDictionary(const pf::Dictionary& dictionary) {
    VLLocalContentIndex index;
    for (const auto& [url, value] : dictionary)
        if (const std::string* path = value.string()) index.set(url, *path);
    return index;
}

pf::Dictionary VLLocalContentIndex::toDictionary() const {
    pf::Dictionary dictionary;
    for (const auto& [url, path] : byURL_) dictionary.set(url, path);
    return dictionary;
}

std::optional<std::string> VLLocalContentIndex::pathForURL(const std::string& url) const {
    auto it = byURL_.find(url);
    if (it == byURL_.end()) return std::nullopt;
    return it->second;
}

void VLLocalContentIndex::set(const std::string& url, const std::string& path) {
    // Takes the URL out of its former path's set first; emplace would also leave an existing entry
    // as it was.
    removeURL(url);
    byURL_.emplace(url, path);
    byPath_[path].insert(url);
}

void VLLocalContentIndex::removeURL(const std::string& url) {
    auto it = byURL_.find(url);
    if (it == byURL_.end()) return;
    auto owners = byPath_.find(it->second);
    if (owners != byPath_.end()) {
        owners->second.erase(url);
        // An empty set must not stay behind, because containsPath only tests whether the path has
        // an entry.
        if (owners->second.empty()) byPath_.erase(owners);
    }
    byURL_.erase(it);
}

std::size_t VLLocalContentIndex::removePath(const std::string& path) {
    auto owners = byPath_.find(path);
    if (owners == byPath_.end()) return 0;
    // Counted before the set is erased.
    std::size_t removed = owners->second.size();
    for (const auto& url : owners->second) byURL_.erase(url);
    byPath_.erase(owners);
    return removed;
}

void VLLocalContentIndex::clear() {
    byURL_.clear();
    byPath_.clear();
}
