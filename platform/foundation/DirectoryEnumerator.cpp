/*
 * Walks a folder tree with a stack that has one frame for each folder being listed, holding its
 * sorted names and the index of the next one. nextObject enters the folder it returned last only
 * when it is called again, which gives the caller the chance to call skipDescendants in between.
 * nextURL and fileAttributes build on the state that nextObject leaves behind.
 */
#include "platform/foundation/DirectoryEnumerator.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PosixFile.h"
#include "platform/foundation/URL.h"

namespace pf {

std::shared_ptr<DirectoryEnumerator> DirectoryEnumerator::create(const std::string& root, unsigned options) {
    auto enumerator = std::make_shared<DirectoryEnumerator>(root, options);
    if (!enumerator->pushFolder({})) return nullptr;
    return enumerator;
}

DirectoryEnumerator::DirectoryEnumerator(std::string root, unsigned options)
    : root_(std::move(root)), options_(options) {}

bool DirectoryEnumerator::pushFolder(const std::string& relative) {
    DIR* dir = ::opendir(PosixFile::childPath(root_, relative).c_str());
    if (!dir) return false;
    Frame frame{relative, {}, 0};
    while (auto entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || FileManager::isBackupFlagCompanion(name)) continue;
        if ((options_ & kDirectoryEnumerationSkipsHiddenFiles) && name[0] == '.') continue;
        frame.names.push_back(std::move(name));
    }
    ::closedir(dir);
    // The names are read in full and the folder is closed before the walk goes on, so a deep tree
    // keeps no descriptors open.
    std::sort(frame.names.begin(), frame.names.end());
    stack_.push_back(std::move(frame));
    return true;
}

std::optional<std::string> DirectoryEnumerator::nextObject() {
    if (currentIsDirectory_ && !skip_ && !(options_ & kDirectoryEnumerationSkipsSubdirectoryDescendants))
        pushFolder(current_);  // an unreadable folder is listed but not entered
    currentIsDirectory_ = false;
    skip_ = false;
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        if (top.index == top.names.size()) {
            stack_.pop_back();
            continue;
        }
        current_ = PosixFile::childPath(top.relative, top.names[top.index++]);
        // The root's frame alone makes level 1; an entry of "a/b" has three frames below it and
        // level 3.
        level_ = stack_.size();
        struct stat st;
        // lstat looks at a link itself, not its target, so a link back to a parent folder cannot
        // make the walk endless. A failed lstat counts as no folder.
        currentIsDirectory_ = ::lstat(PosixFile::childPath(root_, current_).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return current_;
    }
    return std::nullopt;
}

std::shared_ptr<URL> DirectoryEnumerator::nextURL() {
    auto next = nextObject();
    if (!next) return nullptr;
    return URL::fileURLWithPath(PosixFile::childPath(root_, *next), currentIsDirectory_);
}

std::optional<Dictionary> DirectoryEnumerator::fileAttributes() const {
    if (current_.empty()) return std::nullopt;
    return FileManager::defaultManager()->attributesOfItemAtPath(PosixFile::childPath(root_, current_));
}

}  // namespace pf
