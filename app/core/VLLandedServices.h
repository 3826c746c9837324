#pragma once

// The services of the connection, network and data managers that the
// request objects, the API-version loader, the content tables, the firmware
// assistant and the remote-access managers reach through their seams: each
// answered by the managers that own it.

#include <functional>
#include <memory>
#include <string>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/content/VLContentServices.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "app/webservice/VLFileOperationServices.h"

/// The work a new API list starts, by the managers that own each call.
class VLLandedAPIVersionsFollowUps final : public VLAPIVersionsFollowUps {
public:
    void handleClientDeviceRegistration() override;
    void getHostname() override;
    void setDeviceTime() override;
    void econoModeStatus() override;
    void getTelemetry() override;
    void performCloudCalls() override;
    void setupTasks() override;
    void setDebugStatus(long status) override;
    void getConnectedNetwork() override;
};

/// The cloud sign-in of the device's cloud sync and the API list's revisions.
class VLLandedContentServices final : public VLContentServices {
public:
    bool isLoggedIn(long cloudType) const override;
    bool isRevisionOfAPI(const std::string& api, const std::string& revision) const override;
};

/// This phone's owner identifier and the alert for the items it may not delete.
class VLLandedDeviceOwnership final : public VLDeviceOwnership {
public:
    std::string ownerID() const override;
    void showUnableToDeleteItems(unsigned long count) override;
};

/// The connection manager's current device and its navigation stack.
class VLLandedRenameServices final : public VLRenameServices {
public:
    bool hasCurrentDevice() const override;
    void setRenameInProgress(const pf::Value& item, long screen) override;
    pf::Value lastNavigationItem() const override;
    long retreiveLastAccsessedMainScreenType() const override;
    bool isRevisionOfAPI(const std::string& api, const std::string& revision) const override;
};

/// The relay connection manager's selected device and its reconnection.
class VLLandedWebServiceRelay final : public VLWebServiceRelay {
public:
    bool hasSelectedDevice() const override;
    void reconnectWithCompletionHandler(std::function<void(bool success)> completion) override;
};

/// Installs the services above.
void VLInstallLandedServices();
