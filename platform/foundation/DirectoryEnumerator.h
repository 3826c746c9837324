#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

class URL;

/// Walks a folder tree depth first, names in byte order. Symbolic links to
/// folders are listed but not entered.
class DirectoryEnumerator : public Object {
public:
    /// Null when the folder cannot be read. Options are the
    /// DirectoryEnumerationOptions of FileManager.h.
    static std::shared_ptr<DirectoryEnumerator> create(const std::string& root, unsigned options = 0);

    /// The next path, relative to the root; none at the end.
    std::optional<std::string> nextObject();
    /// The next item as a file URL (a folder's ends with "/"); null at the end.
    std::shared_ptr<URL> nextURL();
    /// Does not enter the folder last returned.
    void skipDescendants() { skip_ = true; }
    /// Attributes of the item last returned (see FileManager::attributesOfItemAtPath).
    std::optional<Dictionary> fileAttributes() const;
    /// Depth of the item last returned: 1 for the root's own entries.
    std::size_t level() const { return level_; }

    DirectoryEnumerator(std::string root, unsigned options);

private:
    struct Frame {
        std::string relative;
        std::vector<std::string> names;
        std::size_t index = 0;
    };
    bool pushFolder(const std::string& relative);

    std::string root_;
    unsigned options_;
    std::vector<Frame> stack_;
    std::string current_;
    bool currentIsDirectory_ = false;
    bool skip_ = false;
    std::size_t level_ = 0;
};

}  // namespace pf
