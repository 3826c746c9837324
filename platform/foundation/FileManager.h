#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PosixFile.h"
#include "platform/foundation/Value.h"

namespace pf {

class URL;
class DirectoryEnumerator;

// Keys of attributesOfItemAtPath.
inline constexpr const char* kFileSize = "NSFileSize";
inline constexpr const char* kFileModificationDate = "NSFileModificationDate";
inline constexpr const char* kFileCreationDate = "NSFileCreationDate";
inline constexpr const char* kFileType = "NSFileType";
inline constexpr const char* kFilePosixPermissions = "NSFilePosixPermissions";
inline constexpr const char* kFileReferenceCount = "NSFileReferenceCount";
inline constexpr const char* kFileOwnerAccountID = "NSFileOwnerAccountID";
inline constexpr const char* kFileGroupOwnerAccountID = "NSFileGroupOwnerAccountID";
inline constexpr const char* kFileSystemNumber = "NSFileSystemNumber";
inline constexpr const char* kFileSystemFileNumber = "NSFileSystemFileNumber";
// Values of kFileType.
inline constexpr const char* kFileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* kFileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* kFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* kFileTypeCharacterSpecial = "NSFileTypeCharacterSpecial";
inline constexpr const char* kFileTypeBlockSpecial = "NSFileTypeBlockSpecial";
inline constexpr const char* kFileTypeSocket = "NSFileTypeSocket";
inline constexpr const char* kFileTypeUnknown = "NSFileTypeUnknown";
// Keys of attributesOfFileSystemForPath.
inline constexpr const char* kFileSystemSize = "NSFileSystemSize";
inline constexpr const char* kFileSystemFreeSize = "NSFileSystemFreeSize";
inline constexpr const char* kFileSystemNodes = "NSFileSystemNodes";
inline constexpr const char* kFileSystemFreeNodes = "NSFileSystemFreeNodes";

/// The platform's standard folders, with its numbers.
enum class SearchPathDirectory : unsigned long {
    Library = 5,
    Document = 9,
    Caches = 13,
    ApplicationSupport = 14,
};
enum class SearchPathDomainMask : unsigned long { User = 1, All = 0xFFFF };

/// Options of enumeratorAtURL.
enum DirectoryEnumerationOptions : unsigned {
    kDirectoryEnumerationSkipsSubdirectoryDescendants = 1 << 0,
    kDirectoryEnumerationSkipsHiddenFiles = 1 << 2,
};

/// The platform's file manager over the real file system. Errors are
/// Cocoa-domain file errors (see FileError). A move or copy never replaces an
/// existing destination.
class FileManager : public Object {
public:
    static std::shared_ptr<FileManager> defaultManager();

    bool fileExistsAtPath(const std::string& path) const;
    bool fileExistsAtPath(const std::string& path, bool* isDirectory) const;

    /// Names in the folder (not "." and ".."), in byte order.
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path,
                                                                      ErrorPtr* error = nullptr) const;
    /// Every path below the folder, relative to it, depth first.
    std::optional<std::vector<std::string>> subpathsOfDirectoryAtPath(const std::string& path,
                                                                      ErrorPtr* error = nullptr) const;
    /// Null when the folder cannot be read.
    std::shared_ptr<DirectoryEnumerator> enumeratorAtPath(const std::string& path) const;
    std::shared_ptr<DirectoryEnumerator> enumeratorAtURL(const URL& url, unsigned options) const;

    /// The item's attributes (of a symbolic link itself, not its target):
    /// size (unsigned), creation date (birth time where the file system keeps
    /// it, else the modification date), modification date, type, permissions,
    /// owner, link count, file system and file numbers.
    std::optional<Dictionary> attributesOfItemAtPath(const std::string& path, ErrorPtr* error = nullptr) const;
    /// Size, free size (what an unprivileged writer may use), node counts.
    std::optional<Dictionary> attributesOfFileSystemForPath(const std::string& path, ErrorPtr* error = nullptr) const;
    /// Sets permissions (kFilePosixPermissions) and modification date.
    bool setAttributes(const Dictionary& attributes, const std::string& path, ErrorPtr* error = nullptr) const;

    /// Without intermediate folders the parent must exist and the folder must
    /// not (516); with them an existing folder is success.
    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                               const Dictionary& attributes = {}, ErrorPtr* error = nullptr) const;
    /// Writes the file atomically (replacing an existing file, as the
    /// platform does), with the attributes.
    bool createFileAtPath(const std::string& path, const std::optional<Data>& contents,
                          const Dictionary& attributes = {}) const;
    /// Removes a file, link or whole folder.
    bool removeItemAtPath(const std::string& path, ErrorPtr* error = nullptr) const;
    /// Moves without replacing: fails with 516 when the destination exists,
    /// also when another mover takes it at the same moment. Across file
    /// systems it copies, then removes the source.
    bool moveItemAtPath(const std::string& path, const std::string& toPath, ErrorPtr* error = nullptr) const;
    /// Copies a file, link or folder; fails with 516 when the destination
    /// exists, and leaves no partial copy behind.
    bool copyItemAtPath(const std::string& path, const std::string& toPath, ErrorPtr* error = nullptr) const;
    /// Puts the item at `newItemPath` in the place of `path` in one step (a
    /// rename within one file system): a reader sees the old item or the new
    /// one, never neither. A missing original is no error; the new item's
    /// path is gone afterwards. On failure both stay as they were.
    bool replaceItemAtPath(const std::string& path, const std::string& newItemPath, ErrorPtr* error = nullptr) const;
    bool removeItemAtURL(const URL& url, ErrorPtr* error = nullptr) const;
    bool moveItemAtURL(const URL& url, const URL& toURL, ErrorPtr* error = nullptr) const;
    bool copyItemAtURL(const URL& url, const URL& toURL, ErrorPtr* error = nullptr) const;

    std::optional<Data> contentsAtPath(const std::string& path) const;
    /// Same type and content (folders: same names with equal contents;
    /// links: same target).
    bool contentsEqualAtPath(const std::string& path1, const std::string& path2) const;

    /// The backup-exclusion flag, kept in a user extended attribute, or in a
    /// hidden file beside the item where the file system has none.
    bool setExcludedFromBackup(const std::string& path, bool excluded, ErrorPtr* error = nullptr) const;
    std::optional<bool> isExcludedFromBackup(const std::string& path, ErrorPtr* error = nullptr) const;

    /// The folder as a directory URL (the user domain only).
    std::vector<std::shared_ptr<URL>> URLsForDirectory(SearchPathDirectory directory,
                                                       SearchPathDomainMask domains) const;
    std::shared_ptr<URL> temporaryDirectory() const;
    std::shared_ptr<URL> containerURLForSecurityApplicationGroupIdentifier(const std::string& group) const;
    std::string currentDirectoryPath() const;

    /// Makes this manager act as on a file system that lacks these (tests).
    void setFileSystemLimitsForTesting(const FileSystemLimits& limits) { limits_ = limits; }
    const FileSystemLimits& fileSystemLimits() const { return limits_; }

    /// Whether a name is the hidden companion file that holds the backup flag.
    static bool isBackupFlagCompanion(const std::string& name);

private:
    static std::string backupFlagCompanionPath(const std::string& path);
    void carryBackupFlag(const std::string& from, const std::string& to, bool keepSource) const;

    FileSystemLimits limits_;
};

/// The platform's paths of a standard folder.
std::vector<std::string> SearchPathForDirectoriesInDomains(SearchPathDirectory directory, SearchPathDomainMask domains,
                                                           bool expandTilde = true);

}  // namespace pf
