#pragma once

// The connection manager's device work as the landed parts do it: the device
// calls, scanner, battery and registration on the connection manager, the
// API list and the gates read from it on the API versions manager, the
// network's kind and the host name on the network manager, the restore
// and stop of the file-operation queue on the network manager, and the
// notices and set-up tasks on the notification centre, the partitions on the
// data manager and the indexes on the cache manager. The application
// installs it at launch.

#include <memory>

#include "app/connection/VLConnectionNeighbours.h"

class VLLandedConnectionDeviceWork : public VLConnectionDeviceWork {
public:
    // Device calls of the connection manager.
    void getSSID() override;
    void getHDDStatistics() override;
    void getCategoryCount() override;
    void getTelemetry() override;
    void getBatteryStatus() override;
    void handleClientDeviceRegistration() override;
    void performCloudCalls() override;
    void startScannerStatusTimer() override;
    void stopScannerStatusTimer() override;
    void cancelStatusRequests() override;
    bool isAutoNavigationAllowed() const override;
    // API versions.
    bool hasAvailableAPIs() const override;
    void clearAvailableAPIs() override;
    void getAPIVersions() override;
    bool isScannerStatusSupported() const override;
    bool isGetHostnameAPIAvailable() const override;
    // Web file manager, firmware and backup-status report.
    void resetFerrowynInfo() override;
    void isFerrowynAppInstalledRequest() override;
    void getBrisolaFWVersionRequest() override;
    void addUpdateFirmwareNotificationIfNeeded() override;
    void startBackupStatusSupport(const std::shared_ptr<VLPelloranNetworkItem>& device) override;
    void stopBackupStatusSupport(const std::shared_ptr<VLPelloranNetworkItem>& device) override;
    // Downloads and uploads, through the transfers' hooks once installed.
    void resumeUploadQueues() override;
    void restoreDownload() override;
    bool hasStoredDownloads() const override;
    std::optional<std::string> firstItemToResumeURLString() const override;
    void setStateForAllDownloads(long state) override;
    void cancelAllAutoUploads() override;
    void cancelAllItemsAndSuspend(bool suspend) override;
    void cancelAllImageItemsAndSuspend(bool suspend) override;
    void restartUpload() override;
    // File-operation queue.
    void restoreFileOperations() override;
    void cancelFileOperationsAndProgressWithoutRemovingDBEntry() override;
    // The data manager's partitions and the cache manager's indexes.
    void flushPartitions() override;
    void removeAllPartitions() override;
    bool hasPartitions() const override;
    void setSelectedPartitionIndex(long index) override;
    void clearAllIndexes() override;
    // The filters' stored selections, through the web service's filters.
    void clearAllFiltersForAllTypes() override;
    // The notification centre's notices and set-up tasks.
    void setupTasks() override;
    // The cloud-sync manager's reset for a new device.
    void clearCloudForNewPelloranCommunication() override;
    void addLowBatteryNotification(long percentage) override;
    void removeLowBatteryNotification() override;
    void removeDatabaseIndexingNotification() override;
    // Device settings of the network manager.
    void isNetworkAccessPoint() override;
    void getConnectedNetwork() override;
    void getHostname() override;
};

/// Installs the landed device work (and the API versions manager's gates) for the connection manager.
void VLInstallLandedConnectionDeviceWork();
