#include "app/core/VLLocalStoreServices.h"

namespace {

/// The answers once the missing services are reported: nothing playing, shown or handed over.
class UnavailableLocalStoreServices final : public VLListingsLocalStoreServices {
public:
    void removeFromPlaylistSongWithPath(const std::optional<std::string>&) override {}
    void showLocalContentSubfolderWithFileURLFrom3rdPartyApps(const std::string&) override {}
    pf::Dictionary URLsTransferedBetweenApps() const override { return {}; }
    void clearImageLoaderMemoryCache() override {}
    void clearImageLoaderDiskCache() override {}
    void cancelAllImageItemsAndSuspend(bool) override {}
};

}  // namespace

std::shared_ptr<VLLocalStoreServices> localStoreServices() {
    if (auto installed = VLLocalStoreServicesProvider::required()) return installed;
    static const auto unavailable = std::make_shared<UnavailableLocalStoreServices>();
    return unavailable;
}

std::vector<VLDownloadRecordInfo> VLListingsLocalStoreServices::fetchAllDatabaseDownloadsIgnoreDevice() const {
    auto listings = VLDownloadListingsProvider::current();
    return listings ? listings->fetchAllDatabaseDownloadsIgnoreDevice() : std::vector<VLDownloadRecordInfo>();
}

std::vector<std::optional<std::string>> VLListingsLocalStoreServices::downloadQueueRequestURLs() const {
    auto listings = VLDownloadListingsProvider::current();
    return listings ? listings->downloadQueueRequestURLs() : std::vector<std::optional<std::string>>();
}

bool VLListingsLocalStoreServices::hasHostedDownloadForTemporaryItemWithURL(const std::string& url,
                                                                            bool allDevices) const {
    auto listings = VLDownloadListingsProvider::current();
    return listings && listings->hasHostedDownloadForTemporaryItemWithURL(url, allDevices);
}
