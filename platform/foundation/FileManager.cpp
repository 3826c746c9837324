/*
 * Answers questions about paths, lists folders, sets attributes, makes directories and maps the
 * standard folders to URLs, mostly by direct Linux calls whose errno becomes a FileError. The
 * backup flag has two homes: an extended attribute on the item, or an empty hidden companion file
 * beside it where attributes cannot be used. Setting, reading, listing and moving must agree on
 * that pair, so the companion's name is built and recognised here. The manager's own state is
 * limits_, which can switch the attribute route off; the rest lives in the file system and may
 * change between two calls.
 */
#include "platform/foundation/FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/foundation/DirectoryEnumerator.h"
#include "platform/foundation/FileError.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/URL.h"

namespace pf {

namespace {

using Op = FileError::Operation;

constexpr const char* kBackupAttribute = "user.pelloran.excluded-from-backup";
constexpr const char* kBackupCompanionSuffix = ".pf-backup-excluded";

// Seconds and nanoseconds are joined in one double: 10 s and 500000000 ns give 10.5. For
// present-day times a double resolves about a quarter of a microsecond, so the last digits of the
// nanoseconds are lost.
Date dateOf(const statx_timestamp& t) {
    return Date::dateWithTimeIntervalSince1970(static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9);
}

const char* typeName(mode_t mode) {
    if (S_ISREG(mode)) return kFileTypeRegular;
    if (S_ISDIR(mode)) return kFileTypeDirectory;
    if (S_ISLNK(mode)) return kFileTypeSymbolicLink;
    if (S_ISCHR(mode)) return kFileTypeCharacterSpecial;
    if (S_ISBLK(mode)) return kFileTypeBlockSpecial;
    if (S_ISSOCK(mode)) return kFileTypeSocket;
    // A FIFO ends up here, as it has no type name of its own.
    return kFileTypeUnknown;
}

}  // namespace

// The hidden file beside an item that holds its backup flag where the file
// system keeps no extended attributes.
std::string FileManager::backupFlagCompanionPath(const std::string& path) {
    return PosixFile::hiddenSibling(path, kBackupCompanionSuffix);
}

namespace {

// EPERM is included because Linux allows user attributes just on regular files and directories and
// answers EPERM for a symbolic link. Such an item then gets a companion file.
bool xattrUnsupported(int e) {
    return e == ENOTSUP || e == EOPNOTSUPP || e == EPERM;
}

}  // namespace

// Callers share one instance, so limits set on it for a test apply to all of them until they are
// set back.
std::shared_ptr<FileManager> FileManager::defaultManager() {
    // Kept for the life of the process: worker threads still ask for it
    // while the program exits.
    static const auto* manager = new std::shared_ptr<FileManager>(std::make_shared<FileManager>());
    return *manager;
}

bool FileManager::isBackupFlagCompanion(const std::string& name) {
    std::string_view suffix = kBackupCompanionSuffix;
    // The length test asks for at least one character between the leading dot and the suffix. The
    // suffix has 19 characters, so the shortest match has 21, as in ".a.pf-backup-excluded"; the
    // suffix alone is an ordinary name.
    return name.size() > suffix.size() + 1 && name[0] == '.' && name.ends_with(suffix);
}

bool FileManager::fileExistsAtPath(const std::string& path) const {
    return fileExistsAtPath(path, nullptr);
}

bool FileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
    // As on the platform, a link is followed: a dangling link does not exist.
    struct stat st;
    // On false, `isDirectory` is left as it was, so the caller must test the result first.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(const std::string& path,
                                                                               ErrorPtr* error) const {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        FileError::fail(error, Op::Read, errno, path);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (auto entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // Companions are an internal detail of the backup flag and stay out of listings. The
        // directory copy reads entries itself and does see them.
        if (name == "." || name == ".." || isBackupFlagCompanion(name)) continue;
        names.push_back(std::move(name));
    }
    ::closedir(dir);
    // readdir promises no order. contentsEqualAtPath relies on this sort when it compares two
    // folders name by name.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::vector<std::string>> FileManager::subpathsOfDirectoryAtPath(const std::string& path,
                                                                               ErrorPtr* error) const {
    auto enumerator = DirectoryEnumerator::create(path);
    if (!enumerator) {
        // The enumerator reports failure just by being null, so errno supplies the reason, with
        // ENOENT when it holds none.
        FileError::fail(error, Op::Read, errno ? errno : ENOENT, path);
        return std::nullopt;
    }
    std::vector<std::string> out;
    while (auto next = enumerator->nextObject()) out.push_back(std::move(*next));
    return out;
}

std::shared_ptr<DirectoryEnumerator> FileManager::enumeratorAtPath(const std::string& path) const {
    return DirectoryEnumerator::create(path);
}

std::shared_ptr<DirectoryEnumerator> FileManager::enumeratorAtURL(const URL& url, unsigned options) const {
    if (!url.isFileURL()) return nullptr;
    return DirectoryEnumerator::create(url.path(), options);
}

std::optional<Dictionary> FileManager::attributesOfItemAtPath(const std::string& path, ErrorPtr* error) const {
    struct statx stx;
    // Asking for the birth time does not guarantee it: the call can succeed without it, and
    // stx_mask tells which fields were filled.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0) {
        FileError::fail(error, Op::Read, errno, path);
        return std::nullopt;
    }
    Date modified = dateOf(stx.stx_mtime);
    Dictionary out;
    out.set(kFileSize, static_cast<unsigned long long>(stx.stx_size));
    out.set(kFileModificationDate, modified);
    out.set(kFileCreationDate, (stx.stx_mask & STATX_BTIME) ? dateOf(stx.stx_btime) : modified);
    out.set(kFileType, typeName(stx.stx_mode));
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky:
    // 0100644 becomes 0644.
    out.set(kFilePosixPermissions, static_cast<unsigned long long>(stx.stx_mode & 07777));
    out.set(kFileReferenceCount, static_cast<unsigned long long>(stx.stx_nlink));
    out.set(kFileOwnerAccountID, static_cast<unsigned long long>(stx.stx_uid));
    out.set(kFileGroupOwnerAccountID, static_cast<unsigned long long>(stx.stx_gid));
    // statx gives the device in two parts. makedev joins them into the form of st_dev, so this
    // number can be compared with the one from attributesOfFileSystemForPath.
    out.set(kFileSystemNumber, static_cast<unsigned long long>(makedev(stx.stx_dev_major, stx.stx_dev_minor)));
    out.set(kFileSystemFileNumber, static_cast<unsigned long long>(stx.stx_ino));
    return out;
}

std::optional<Dictionary> FileManager::attributesOfFileSystemForPath(const std::string& path, ErrorPtr* error) const {
    struct statvfs vfs;
    struct stat st;
    // Both calls follow links, so a link is answered for the file system of its target. The second
    // is skipped when the first fails, which keeps the errno that is reported.
    if (::statvfs(path.c_str(), &vfs) != 0 || ::stat(path.c_str(), &st) != 0) {
        FileError::fail(error, Op::Read, errno, path);
        return std::nullopt;
    }
    using U = unsigned long long;
    Dictionary out;
    // Block counts are in units of f_frsize. The cast comes before the multiplication, so the
    // product is formed in 64 bits: 1000000 blocks of 4096 give 4096000000, too much for 32 bits.
    out.set(kFileSystemSize, static_cast<U>(vfs.f_blocks) * vfs.f_frsize);
    out.set(kFileSystemFreeSize, static_cast<U>(vfs.f_bavail) * vfs.f_frsize);
    out.set(kFileSystemNodes, static_cast<U>(vfs.f_files));
    out.set(kFileSystemFreeNodes, static_cast<U>(vfs.f_favail));
    out.set(kFileSystemNumber, static_cast<U>(st.st_dev));
    return out;
}

bool FileManager::setAttributes(const Dictionary& attributes, const std::string& path, ErrorPtr* error) const {
    // A missing key or a value of another type is passed over without an error. The steps are not
    // undone: when the date fails below, the new permissions stay.
    if (const Value* mode = attributes.find(kFilePosixPermissions); mode && mode->isNumber()) {
        if (::chmod(path.c_str(), static_cast<mode_t>(mode->integerValue() & 07777)) != 0)
            return FileError::fail(error, Op::Write, errno, path);
    }
    if (const Value* date = attributes.find(kFileModificationDate); date && date->isDate()) {
        double t = date->date()->timeIntervalSince1970();
        timespec times[2];
        times[0].tv_sec = 0;
        // Leaves the access time unchanged; the seconds beside it are then ignored.
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(t >= 0 ? t : t - 1);
        times[1].tv_nsec = static_cast<long>((t - static_cast<double>(times[1].tv_sec)) * 1e9);
        if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return FileError::fail(error, Op::Write, errno, path);
    }
    return true;
}

bool FileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                                        const Dictionary& attributes, ErrorPtr* error) const {
    if (path.empty()) return FileError::fail(error, Op::CreateDirectory, ENOENT, path);
    if (!withIntermediateDirectories) {
        // An existing folder fails here with EEXIST, while the loop below accepts it.
        if (::mkdir(path.c_str(), 0777) != 0) return FileError::fail(error, Op::CreateDirectory, errno, path);
        return setAttributes(attributes, path, error);
    }
    // Each missing ancestor in turn; one that appears meanwhile is fine.
    std::size_t position = 0;
    while (position != std::string::npos) {
        // Starting one past the last slash skips a leading "/". For "/a/b" the prefixes are "/a"
        // and then, once find gives npos, the whole path, which also ends the loop.
        position = path.find('/', position + 1);
        std::string prefix = path.substr(0, position);
        // Doubled and trailing slashes give a prefix ending in "/", whose folder was handled in
        // the round before: "a//b" makes "a", skips "a/" and makes "a//b".
        if (prefix.empty() || prefix.back() == '/') continue;
        if (::mkdir(prefix.c_str(), 0777) == 0) continue;
        int e = errno;
        struct stat st;
        // stat follows links, so a link to a folder serves as an ancestor. A plain file in the way
        // keeps its EEXIST, reported with the prefix that failed.
        if (e == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        return FileError::fail(error, Op::CreateDirectory, e, prefix);
    }
    return setAttributes(attributes, path, error);
}

bool FileManager::setExcludedFromBackup(const std::string& path, bool excluded, ErrorPtr* error) const {
    struct stat st;
    // Checked first so that a missing item fails, instead of leaving a companion beside nothing.
    if (::lstat(path.c_str(), &st) != 0) return FileError::fail(error, Op::Write, errno, path);
    std::string companion = backupFlagCompanionPath(path);
    if (!limits_.noXattrs) {
        int r = excluded ? ::lsetxattr(path.c_str(), kBackupAttribute, "1", 1, 0)
                         : ::lremovexattr(path.c_str(), kBackupAttribute);
        int e = r == 0 ? 0 : errno;
        // Clearing a flag that was not set counts as success. The companion goes in both cases,
        // since isExcludedFromBackup would still find it once the attribute is gone.
        if (e == 0 || (!excluded && e == ENODATA)) {
            ::unlink(companion.c_str());  // a flag left by an earlier fallback
            return true;
        }
        // Just a lack of support leads on to the companion file; other errors, such as a full
        // disk, are reported.
        if (!xattrUnsupported(e)) return FileError::fail(error, Op::Write, e, path);
    }
    if (!excluded) {
        if (::unlink(companion.c_str()) != 0 && errno != ENOENT) return FileError::fail(error, Op::Write, errno, path);
        return true;
    }
    // The file's existence is the flag and its content is not read. Without O_EXCL, setting the
    // flag twice succeeds.
    int fd = ::open(companion.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return FileError::fail(error, Op::Write, errno, path);
    ::close(fd);
    return true;
}

std::optional<bool> FileManager::isExcludedFromBackup(const std::string& path, ErrorPtr* error) const {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        FileError::fail(error, Op::Read, errno, path);
        return std::nullopt;
    }
    if (!limits_.noXattrs) {
        char value[8];
        ssize_t n = ::lgetxattr(path.c_str(), kBackupAttribute, value, sizeof value);
        // An attribute that is present decides alone, without a look at the companion: "1" is
        // true, an empty or different value is false.
        if (n >= 0) return n > 0 && value[0] == '1';
        // No attribute, or no support for one, is not an answer yet: the flag may still be in the
        // companion, whose existence is tested last.
        if (errno != ENODATA && !xattrUnsupported(errno)) {
            FileError::fail(error, Op::Read, errno, path);
            return std::nullopt;
        }
    }
    return ::lstat(backupFlagCompanionPath(path).c_str(), &st) == 0;
}

void FileManager::carryBackupFlag(const std::string& from, const std::string& to, bool keepSource) const {
    std::string source = backupFlagCompanionPath(from);
    struct stat st;
    // Without a companion there is nothing to carry. A flag kept as an attribute moves with the
    // item on a rename, and the tree copy handles it otherwise.
    if (::lstat(source.c_str(), &st) != 0) return;
    std::string target = backupFlagCompanionPath(to);
    // A copy gets an empty file of its own; a move renames the existing one. Neither reports
    // failure, as the item itself has already been moved or copied.
    if (keepSource) {
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    } else {
        ::rename(source.c_str(), target.c_str());
    }
}

std::vector<std::string> SearchPathForDirectoriesInDomains(SearchPathDirectory directory, SearchPathDomainMask domains,
                                                           bool) {
    // All contains the User bit, so it gives the user's folders too; a mask without that bit gives
    // an empty list.
    if (!(static_cast<unsigned long>(domains) & static_cast<unsigned long>(SearchPathDomainMask::User))) return {};
    switch (directory) {
        case SearchPathDirectory::Document:
            return {Home::documents()};
        case SearchPathDirectory::Library:
            return {Home::library()};
        case SearchPathDirectory::Caches:
            return {Home::caches()};
        case SearchPathDirectory::ApplicationSupport: {
            // This folder is made on request, one level below the library. The result of mkdir is
            // not used, so an existing folder is no problem and the path is returned either way.
            std::string path = Home::library() + "/Application Support";
            ::mkdir(path.c_str(), 0777);
            return {path};
        }
    }
    return {};
}

std::vector<std::shared_ptr<URL>> FileManager::URLsForDirectory(SearchPathDirectory directory,
                                                                SearchPathDomainMask domains) const {
    std::vector<std::shared_ptr<URL>> out;
    for (const auto& path : SearchPathForDirectoriesInDomains(directory, domains))
        out.push_back(URL::fileURLWithPath(path, true));
    return out;
}

std::shared_ptr<URL> FileManager::temporaryDirectory() const {
    return URL::fileURLWithPath(Home::temporaryDirectory(), true);
}

std::shared_ptr<URL> FileManager::containerURLForSecurityApplicationGroupIdentifier(const std::string& group) const {
    // The name becomes one part of a path, so a name that could lead to another folder is refused:
    // "a/b" and ".." give null.
    if (group.empty() || group.find('/') != std::string::npos || group == "." || group == "..") return nullptr;
    return URL::fileURLWithPath(Home::appGroupContainer(group), true);
}

std::string FileManager::currentDirectoryPath() const {
    char buffer[PATH_MAX];
    // getcwd fails, for example, when the current folder has been removed; the root stands in for
    // it then.
    return ::getcwd(buffer, sizeof buffer) ? buffer : "/";
}

}  // namespace pf
