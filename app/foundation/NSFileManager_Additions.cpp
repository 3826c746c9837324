#include "app/foundation/NSFileManager_Additions.h"

#include "platform/foundation/FileManager.h"

bool pathExistsAndCreateIfNeeded(const pf::FileManager&, const std::string& path, pf::ErrorPtr* error) {
    auto manager = pf::FileManager::defaultManager();
    if (error) *error = nullptr;
    bool isDirectory = false;
    if (manager->fileExistsAtPath(path, &isDirectory)) {
        if (isDirectory) return true;
        if (!manager->removeItemAtPath(path, error)) return false;
    }
    return manager->createDirectoryAtPath(path, false, {}, error);
}
