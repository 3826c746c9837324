#include "app/transfers/VLOperationServicesInstall.h"

#include "app/content/VLFetchKeys.h"
#include "app/content/VLOperationServices.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/transfers/VLSaveManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/media/AssetCollection.h"

namespace {

/// The item a dictionary of the selection was made from: the main context's
/// item at its address, else one made anew from the dictionary.
std::shared_ptr<VLBaseItem> uploadItemFromDictionary(const pf::Dictionary& dictionary) {
    const std::string url = dictionary[kVLBaseItemUrl].stringValue();
    std::shared_ptr<VLBaseItem> item = url.empty() ? nullptr : getFromDBItemWithURL(url);
    if (!item) item = VLBaseItem::itemWithDictionary(dictionary);
    if (!item) return nullptr;
    // The dictionary's folder is the one the performer chose for this upload.
    if (dictionary[kVLBaseItemContainingFolderName].isString())
        item->setContainingFolderName(dictionary[kVLBaseItemContainingFolderName].stringValue());
    // A library asset is read through its address, which the store does not keep.
    if (item->isLibraryAsset() && !item->assetURL() && item->url())
        item->setAssetURL(pf::URL::URLWithString(*item->url()));
    return item;
}

class RunningOperationServices final : public VLOperationServices {
public:
    void uploadItems(const pf::Array& itemDictionaries) override {
        // The network manager's uploads and the main context's items belong to the main thread.
        pf::RunLoop::main().perform([itemDictionaries] {
            std::vector<std::shared_ptr<VLBaseItem>> items;
            items.reserve(itemDictionaries.size());
            for (const auto& entry : itemDictionaries)
                if (const auto* d = entry.dictionary())
                    if (auto item = uploadItemFromDictionary(*d)) items.push_back(std::move(item));
            if (!items.empty()) VLNetManager::sharedInstance()->uploadItems(items);
        });
    }
    void uploadAllPHItemsFromGroup(const pf::ObjectPtr& collection) override {
        if (auto album = std::dynamic_pointer_cast<pf::AssetCollection>(collection))
            VLNetManager::sharedInstance()->uploadAllPHItemsFromGroup(album);
    }
    void setIsUploading(bool uploading) override { VLNetManager::sharedInstance()->isUploading = uploading; }
    void cancelUploadForItems(const std::vector<VLBaseItemPtr>& items) override {
        VLNetManager::sharedInstance()->cancelUploadForItems(items);
    }

    // Downloads: the records on whichever context the caller's thread uses, then the queue.
    void addToDatabaseItem(const VLBaseItemPtr& item, bool isLastElement) override {
        if (item) VLNetManager::sharedInstance()->addToDatabaseItem(item, isLastElement);
    }
    void restoreDownload() override { VLNetManager::sharedInstance()->restoreDownload(); }
    void cancelItem(const VLBaseItemPtr& item, bool suspend, bool refreshController) override {
        if (item) VLNetManager::sharedInstance()->cancelItem(item, suspend, refreshController);
    }
    void removeFromDatabaseItem(const VLBaseItemPtr& item) override {
        if (item)
            VLNetManager::sharedInstance()->removeFromDatabaseItem(
                pf::Value(std::static_pointer_cast<pf::Object>(item)));
    }
    void savePictures(const pf::Array& pictures) override {
        std::vector<std::shared_ptr<VLBaseItem>> items;
        items.reserve(pictures.size());
        for (const auto& entry : pictures)
            if (auto item = entry.objectAs<VLBaseItem>()) items.push_back(std::move(item));
        if (!items.empty()) VLSaveManager::sharedInstance()->savePictures(items);
    }

    // The application delegate and its root screen.
    void presentDocumentViewForItem(const VLBaseItemPtr& item) override {
        if (auto delegate = VLPelloranAppDelegate::sharedInstance())
            delegate->presentDocumentViewForItem(item, nullptr);
    }
    void setCurrentItemForSharing(const VLBaseItemPtr& item) override {
        if (auto delegate = VLPelloranAppDelegate::sharedInstance()) delegate->setCurrentItemForSharing(item);
    }
    long activeControllerType() const override {
        auto delegate = VLPelloranAppDelegate::sharedInstance();
        auto root = delegate ? std::dynamic_pointer_cast<VLRootScreen>(delegate->mainViewControllerScreen()) : nullptr;
        return root ? root->activeControllerType() : 0;
    }

    // The in-app activities.
    void addActivityNotification(long type, long status, const pf::Dictionary& info) override {
        VLNotificationsManager::sharedInstance()->addActivityNotification(type, status, info);
    }
    void updateNotificationsUI() override { VLNotificationsManager::sharedInstance()->updateNotificationsUI(); }
};

}  // namespace

void VLInstallOperationServices() {
    VLOperationServicesProvider::setCurrent(std::make_shared<RunningOperationServices>());
}

void VLUninstallOperationServices() {
    if (std::dynamic_pointer_cast<RunningOperationServices>(VLOperationServicesProvider::current()))
        VLOperationServicesProvider::setCurrent(nullptr);
}
