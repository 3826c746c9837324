#include "app/foundation/VLDeviceHardwareUtils.h"

#include "app/foundation/VLUtils.h"
#include "platform/foundation/FileManager.h"

bool VLDeviceHardwareUtils::hasEnoughDiskSpaceToCopyFileAtPath(const std::string& path) {
    pf::ErrorPtr error;
    auto attributes = pf::FileManager::defaultManager()->attributesOfItemAtPath(path, &error);
    if (!attributes) return error && error->code() == pf::kFileReadNoSuchFileError;
    return VLUtils::getFreeDiskSpace() > (*attributes)[pf::kFileSize].unsignedLongLongValue();
}
