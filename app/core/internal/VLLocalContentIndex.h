#pragma once

// One kind's download index: device URL -> absolute local path, with the
// reverse map, so that "is this path taken" and "drop every URL of this
// path" cost the entries involved, not the whole index.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/foundation/Value.h"

class VLLocalContentIndex {
public:
    /// The string pairs of a property-list dictionary (other values are not index entries).
    static VLLocalContentIndex fromDictionary(const pf::Dictionary& dictionary);
    /// The entries by URL, for the index file.
    pf::Dictionary toDictionary() const;

    std::size_t size() const { return byURL_.size(); }
    bool empty() const { return byURL_.empty(); }
    bool containsURL(const std::string& url) const { return byURL_.count(url) != 0; }
    std::optional<std::string> pathForURL(const std::string& url) const;
    /// Some URL is stored under the path.
    bool containsPath(const std::string& path) const { return byPath_.count(path) != 0; }

    void set(const std::string& url, const std::string& path);
    void removeURL(const std::string& url);
    /// Removes every URL stored under the path; how many there were.
    std::size_t removePath(const std::string& path);
    void clear();

private:
    std::map<std::string, std::string> byURL_;  // ordered, so index files come out the same
    std::unordered_map<std::string, std::set<std::string>> byPath_;
};
