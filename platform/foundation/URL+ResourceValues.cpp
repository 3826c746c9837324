// Resource values of file URLs.

#include <sys/stat.h>

#include <cerrno>

#include "platform/foundation/FileError.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/URL.h"

namespace pf {

// The name and hidden keys are answered from the URL text alone and the backup key by FileManager.
// Every other key needs a successful stat first, so even an unknown key sets the error when the
// item is missing.
Value URL::resourceValueForKey(std::string_view key, ErrorPtr* error) const {
    if (!isFileURL()) return {};
    std::string p = path();
    auto fm = FileManager::defaultManager();
    if (key == kURLIsExcludedFromBackupKey) {
        auto flag = fm->isExcludedFromBackup(p, error);
        return flag ? Value(*flag) : Value();
    }
    if (key == kURLNameKey) return lastPathComponent();
    if (key == kURLIsHiddenKey) return !lastPathComponent().empty() && lastPathComponent()[0] == '.';
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) {
        FileError::fail(error, FileError::Operation::Read, errno, p);
        return {};
    }
    if (key == kURLIsDirectoryKey) return S_ISDIR(st.st_mode);
    if (key == kURLFileSizeKey) return static_cast<unsigned long long>(st.st_size);
    // st_blocks counts units of 512 bytes whatever the block size of the file system, so 8 blocks
    // give 4096 bytes.
    if (key == kURLTotalFileAllocatedSizeKey) return static_cast<unsigned long long>(st.st_blocks) * 512ull;
    if (key == kURLContentModificationDateKey || key == kURLCreationDateKey) {
        auto attributes = fm->attributesOfItemAtPath(p, error);
        if (!attributes) return {};
        return (*attributes)[key == kURLCreationDateKey ? kFileCreationDate : kFileModificationDate];
    }
    return {};
}

// An unsupported key or a URL of another scheme fails with EINVAL before FileManager is reached,
// so nothing on disk changes.
bool URL::setResourceValue(const Value& value, std::string_view key, ErrorPtr* error) const {
    if (!isFileURL() || key != kURLIsExcludedFromBackupKey) {
        return FileError::fail(error, FileError::Operation::Write, EINVAL, absoluteString());
    }
    return FileManager::defaultManager()->setExcludedFromBackup(path(), value.boolValue(), error);
}

}  // namespace pf
