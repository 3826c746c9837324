#include "extensions/shared/VLEUtils.h"

#include <mutex>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"

namespace {

std::mutex freeSpaceSourceMutex;
VLEUtils::FreeSpaceSource freeSpaceSource;

std::optional<std::uint64_t> documentsFreeSpace() {
    const std::optional<pf::Dictionary> attributes =
        pf::FileManager::defaultManager()->attributesOfFileSystemForPath(pf::Home::documents());
    const pf::Value* free = attributes ? attributes->find(pf::kFileSystemFreeSize) : nullptr;
    if (!free || !free->isNumber()) return std::nullopt;
    return free->unsignedLongLongValue();
}

}  // namespace

std::uint64_t VLEUtils::getFreeDiskSpace() {
    FreeSpaceSource source;
    {
        std::lock_guard lock(freeSpaceSourceMutex);
        source = freeSpaceSource;
    }
    return (source ? source() : documentsFreeSpace()).value_or(0);
}

bool VLEUtils::hasFreeDiskSpaceForSize(std::uint64_t size) {
    return size < getFreeDiskSpace();
}

void VLEUtils::setFreeDiskSpaceSource(FreeSpaceSource source) {
    std::lock_guard lock(freeSpaceSourceMutex);
    freeSpaceSource = std::move(source);
}
