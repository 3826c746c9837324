#include "app/core/VLLocalStoreServices.h"

std::shared_ptr<VLLocalStoreServices> localStoreServices() {
    static const auto nothingKnown = std::make_shared<VLLocalStoreServices>();
    auto installed = VLLocalStoreServicesProvider::current();
    return installed ? installed : nothingKnown;
}

std::vector<VLDownloadRecordInfo> VLLocalStoreServices::fetchAllDatabaseDownloadsIgnoreDevice() const {
    auto listings = VLDownloadListingsProvider::current();
    return listings ? listings->fetchAllDatabaseDownloadsIgnoreDevice() : std::vector<VLDownloadRecordInfo>();
}

std::vector<std::optional<std::string>> VLLocalStoreServices::downloadQueueRequestURLs() const {
    auto listings = VLDownloadListingsProvider::current();
    return listings ? listings->downloadQueueRequestURLs() : std::vector<std::optional<std::string>>();
}

bool VLLocalStoreServices::hasHostedDownloadForTemporaryItemWithURL(const std::string& url, bool allDevices) const {
    auto listings = VLDownloadListingsProvider::current();
    return listings && listings->hasHostedDownloadForTemporaryItemWithURL(url, allDevices);
}
