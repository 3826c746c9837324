// The cleaning pass over the files the extensions recorded in the shared lists.
#include <sys/stat.h>

#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "platform/foundation/FileCoordinator.h"
#include "platform/foundation/FileManager.h"

namespace {

std::optional<pf::Date> fileManagerCreationDate(const std::string& path) {
    const std::optional<pf::Dictionary> attributes = pf::FileManager::defaultManager()->attributesOfItemAtPath(path);
    const pf::Value* date = attributes ? attributes->find(pf::kFileCreationDate) : nullptr;
    if (!date || !date->date()) return std::nullopt;
    return *date->date();
}

}  // namespace

void VLEFileOperationUtils::setCreationDateSource(CreationDateSource source) {
    std::lock_guard lock(mutex_);
    creationDateSource_ = std::move(source);
}

bool VLEFileOperationUtils::cleanRecordedFile(const std::string& path, bool cleanAll,
                                              const CreationDateSource& creationDate) {
    const auto manager = pf::FileManager::defaultManager();
    if (!manager->fileExistsAtPath(path)) return true;
    // Only files are ever recorded. The lists come from every extension's
    // process: an entry naming a folder or a link is dropped, never followed.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    if (!cleanAll) {
        const std::optional<pf::Date> created = creationDate(path);
        if (!created || pf::Date::now().timeIntervalSinceDate(*created) <= kPersistedFileMaximumAge) return false;
    }
    bool removed = false;
    coordinateWriting(*pf::URL::fileURLWithPath(path), pf::kFileCoordinatorWritingForDeleting,
                      [&] { removed = manager->removeItemAtPath(path); });
    return removed;
}

void VLEFileOperationUtils::cleanPersistenceFiles(bool cleanAll) {
    CreationDateSource creationDate;
    {
        std::lock_guard lock(mutex_);
        creationDate = creationDateSource_;
    }
    if (!creationDate) creationDate = fileManagerCreationDate;
    for (const std::string& path : persistedTempFilesList().value_or(std::vector<std::string>{})) {
        if (cleanRecordedFile(path, cleanAll, creationDate)) removePersistedTempFilePath(path);
    }
    for (const std::string& path : persistedZRVFilesList().value_or(std::vector<std::string>{})) {
        // A changed file the device does not have yet holds the user's only copy of the change.
        if (isPendingUploadPath(path)) continue;
        if (cleanRecordedFile(path, cleanAll, creationDate)) removePersistedZRVFilePath(path);
    }
}
