#include "app/cloudsync/VLCloudSyncInstall.h"

#include <memory>

#include "app/cloudsync/VLCloudServiceConnectionManager.h"
#include "app/cloudsync/VLCloudServiceRequestFactory.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/content/VLDataManager.h"
#include "app/foundation/VLCloudFolderServices.h"

namespace {

class InstalledCloudFolderServices final : public VLCloudFolderServices {
public:
    std::string selectedPartition() const override { return VLDataManager::sharedInstance()->selectedPartition(); }
    std::optional<std::string> cloudRootFolderUrlForType(long cloudType) const override {
        return VLCloudServiceConnectionManager::sharedInstance()->cloudRootFolderUrlForType(cloudType);
    }
};

/// The connection seam asks the manager of the moment, so a reset manager is the one used.
class InstalledCloudConnection final : public VLCloudServiceConnection {
public:
    bool isDropboxLoggedIn() const override { return manager()->isDropboxLoggedIn(); }
    bool isGoogleDriveLoggedIn() const override { return manager()->isGoogleDriveLoggedIn(); }
    void getCloudStatus() override { manager()->getCloudStatus(); }
    void getCloudRootFolders() override { manager()->getCloudRootFolders(); }
    void startGetCloudSyncStatusTimer() override { manager()->startGetCloudSyncStatusTimer(); }
    void stopGetCloudSyncStatusTimer() override { manager()->stopGetCloudSyncStatusTimer(); }
    void clearForNewPelloranCommunication() override { manager()->clearForNewPelloranCommunication(); }
    bool duringSyncForCloudType(long cloudType) const override { return manager()->duringSyncForCloudType(cloudType); }
    std::optional<std::string> cloudRootFolderUrlForType(long cloudType) const override {
        return manager()->cloudRootFolderUrlForType(cloudType);
    }

private:
    static std::shared_ptr<VLCloudServiceConnectionManager> manager() {
        return VLCloudServiceConnectionManager::sharedInstance();
    }
};

}  // namespace

void VLInstallCloudSync() {
    VLCloudRequestFactoryProvider::setCurrent(std::make_shared<VLCloudServiceRequestFactory>());
    VLCloudServiceConnectionProvider::setCurrent(std::make_shared<InstalledCloudConnection>());
    VLCloudFolderServicesProvider::setCurrent(std::make_shared<InstalledCloudFolderServices>());
}

void VLUninstallCloudSync() {
    VLCloudRequestFactoryProvider::setCurrent(nullptr);
    VLCloudServiceConnectionProvider::setCurrent(nullptr);
    VLCloudFolderServicesProvider::setCurrent(nullptr);
}
