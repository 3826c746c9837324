#include "app/transfers/VLUploadServices.h"

#include "app/content/VLFetchKeys.h"
#include "app/content/VLOperationServices.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/netmanager/VLNetManager.h"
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
    if (item->isLibraryAsset() && !item->assetURL() && item->url()) item->setAssetURL(pf::URL::URLWithString(*item->url()));
    return item;
}

class NetManagerUploadServices final : public VLOperationServices {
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
};

}  // namespace

void VLInstallUploadServices() {
    VLOperationServicesProvider::setCurrent(std::make_shared<NetManagerUploadServices>());
}

void VLUninstallUploadServices() {
    if (std::dynamic_pointer_cast<NetManagerUploadServices>(VLOperationServicesProvider::current()))
        VLOperationServicesProvider::setCurrent(nullptr);
}
