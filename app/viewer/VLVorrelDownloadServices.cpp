/*
 * Connects the remote video download screen to the app's network manager through two process-wide
 * providers. One adapter copies the manager's stored records into the small value record the
 * screen reads, and forwards its starts, state changes, cancels and removals; the other only
 * answers whether a video is in the queue. Both fetch the shared manager at each call and hold no
 * state of their own. Playing again goes another way, to the list screen on top of the current
 * navigation. Installing replaces whatever the providers held, while uninstalling clears only
 * these adapters.
 */
#include "app/viewer/VLVorrelDownloadServices.h"

#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "app/tablet/VLListScreenParts.h"
#include "app/transfers/VLDownloadItem.h"
#include "app/viewer/VLVorrelVideoDownloadViewController.h"
#include "platform/ui/NavigationController.h"

namespace {

// The result is a copy, so it does not follow later changes to the stored record. No record stays
// nullopt, which the screen tells apart from a record with status 0: the first lets it start a
// download, the second does not.
std::optional<VLVorrelDownloadRecord> screenRecord(const VLNetManager::RecordPtr& stored) {
    if (!stored) return std::nullopt;
    VLVorrelDownloadRecord record;
    record.downloadStatus = stored->downloadStatus();
    record.videoItemURL = stored->sourceURL().value_or("");
    record.tempItemURL = stored->tempItemURL().value_or("");
    // Only the hosted-service kind of record carries this ID; for other kinds the field keeps its
    // initial value.
    if (const auto hosted = std::dynamic_pointer_cast<VLVorrelVideoDownloadItem>(stored))
        record.talmetUID = hosted->talmetUID().value_or("");
    return record;
}

/// The play dispatcher of the list screen on top of the root screen's content navigation.
std::shared_ptr<VLItemPlayDispatcher> topPlayDispatcher() {
    const auto app = VLAppDelegateProvider::current();
    const auto navigation = app ? app->getCurrentNavigationController() : nullptr;
    // Without an app delegate or a navigation controller a null screen is passed on, so the caller
    // tests the dispatcher before using it.
    return VLListScreenPartsOf(navigation ? navigation->topViewController() : nullptr).dispatcher;
}

class NetManagerVorrelDownloads final : public VLVorrelDownloadNeighbours {
public:
    std::optional<VLVorrelDownloadRecord> getVorrelVideoDownloadingItemWithURL(const std::string& itemURL) override {
        return screenRecord(VLNetManager::sharedInstance()->getVorrelVideoDownloadingItemWithURL(itemURL));
    }
    std::optional<VLVorrelDownloadRecord> getDownloadingItemForTemporaryItemWithURL(
        const std::string& tempURL) override {
        return screenRecord(VLNetManager::sharedInstance()->getDownloadingItemForTemporaryItemWithURL(tempURL));
    }
    std::optional<VLVorrelDownloadRecord> getDownloadingItemFromAllDevicesForTemporaryItemWithURL(
        const std::string& tempURL) override {
        return screenRecord(
            VLNetManager::sharedInstance()->getDownloadingItemFromAllDevicesForTemporaryItemWithURL(tempURL));
    }
    void downloadItem(const std::shared_ptr<VLVideoItem>& item) override {
        if (item) VLNetManager::sharedInstance()->downloadItem(item);
    }
    void setStateForItemWithURL(long state, const std::string& itemURL) override {
        VLNetManager::sharedInstance()->setStateForItemWithURL(state, itemURL);
    }
    void cancelItem(const std::shared_ptr<VLVideoItem>& item, bool suspend) override {
        if (item) VLNetManager::sharedInstance()->cancelItem(item, suspend);
    }
    void cancelItemDownload(const std::shared_ptr<VLVideoItem>& item, bool suspend) override {
        // Giving a download up goes through the data manager, unlike cancelItem above, which the
        // screen uses for pausing.
        if (item) VLDataManager::sharedInstance()->cancelItemDownload(item, suspend);
    }
    void removeFromDatabaseItem(const std::shared_ptr<VLVideoItem>& item) override {
        if (item)
            VLNetManager::sharedInstance()->removeFromDatabaseItem(
                pf::Value(std::static_pointer_cast<VLBaseItem>(item)));
    }
    void playVideoAgain(const std::shared_ptr<VLVideoItem>& item) override {
        const auto dispatcher = topPlayDispatcher();
        // The dispatcher is looked up at the moment of playing, since the top screen can change
        // while the adapter lives. Without a play handler nothing happens.
        if (item && dispatcher && dispatcher->hasVideoPlayHandler()) dispatcher->presentVideoItem(item);
    }
};

/// Whether the hosted-service download queue holds a video.
class NetManagerVorrelLookup final : public VLVorrelDownloadLookup {
public:
    bool hasVorrelVideoDownloadingItemWithURL(const std::string& itemUrl) const override {
        // An empty URL is answered with false before the manager is asked.
        return !itemUrl.empty() && VLNetManager::sharedInstance()->isVorrelVideoDownloadingItemWithURL(itemUrl);
    }
};

}  // namespace

void VLInstallVorrelDownloadServices() {
    VLVorrelDownloadNeighboursProvider::setCurrent(std::make_shared<NetManagerVorrelDownloads>());
    VLVorrelDownloadLookupProvider::setCurrent(std::make_shared<NetManagerVorrelLookup>());
}

void VLUninstallVorrelDownloadServices() {
    // The cast leaves a provider set by someone else in place, and makes a second uninstall do
    // nothing.
    if (std::dynamic_pointer_cast<NetManagerVorrelDownloads>(VLVorrelDownloadNeighboursProvider::current()))
        VLVorrelDownloadNeighboursProvider::setCurrent(nullptr);
    if (std::dynamic_pointer_cast<NetManagerVorrelLookup>(VLVorrelDownloadLookupProvider::current()))
        VLVorrelDownloadLookupProvider::setCurrent(nullptr);
}
