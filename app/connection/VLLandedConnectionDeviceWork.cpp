#include "app/connection/VLLandedConnectionDeviceWork.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/netmanager/VLNetManager.h"

namespace {

std::shared_ptr<VLAPIVersionsManager> versions() {
    return VLAPIVersionsManager::sharedInstance();
}

}  // namespace

bool VLLandedConnectionDeviceWork::hasAvailableAPIs() const {
    return versions()->availableAPIs() != nullptr;
}

void VLLandedConnectionDeviceWork::clearAvailableAPIs() {
    versions()->setAvailableAPIs(nullptr);
}

void VLLandedConnectionDeviceWork::getAPIVersions() {
    versions()->getAPIVersions();
}

bool VLLandedConnectionDeviceWork::isScannerStatusSupported() const {
    return versions()->isScannerStatusSupported();
}

bool VLLandedConnectionDeviceWork::isGetHostnameAPIAvailable() const {
    return versions()->isGetHostnameAPIAvailable();
}

void VLLandedConnectionDeviceWork::restoreFileOperations() {
    VLNetManager::sharedInstance()->restoreFileOperations();
}

void VLLandedConnectionDeviceWork::cancelFileOperationsAndProgressWithoutRemovingDBEntry() {
    VLNetManager::sharedInstance()->cancelFileOperationsAndProgressWithoutRemovingDBEntry();
}

void VLInstallLandedConnectionDeviceWork() {
    versions()->installServices();
    VLConnectionDeviceWorkProvider::setCurrent(std::make_shared<VLLandedConnectionDeviceWork>());
}
