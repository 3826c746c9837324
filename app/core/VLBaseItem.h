#pragma once

// The persistent record of anything the application lists: a file, folder,
// song, album, category or local file of the connected device or of the
// phone. The base of every item kind; an entity of the object store whose
// sub-entities are the kinds, so a fetch of VLBaseItem finds items of every
// kind. Built from a device JSON object (or an item's own dictionary) by
// `itemWithDictionary`, written back as a dictionary by `convertToDictionary`.
//
// An item belongs to the context it was inserted into and is used only on
// that context's queue (the main thread for the main context, perform blocks
// for the threaded one). Every attribute and in-memory field is observable
// under its key constant (VLBaseItemConstants.h).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/VLItemInteractionProtocol.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/Image.h"

class VLBaseItem : public pf::ManagedObject, public VLItemInteractionProtocol {
public:
    using Context = pf::ManagedObjectContextPtr;

    // ---- Construction
    /// A new plain item with its defaults, in `context`; with none, in the
    /// main context on the main thread and in the threaded context elsewhere
    /// (inserted inside a perform-and-wait block of that context).
    static std::shared_ptr<VLBaseItem> baseItem(const Context& context);
    /// The same in the main context.
    static std::shared_ptr<VLBaseItem> baseItem();
    /// A plain item filled from a dictionary; every kind has its own.
    static std::shared_ptr<VLBaseItem> itemWithDictionary(const pf::Dictionary& dictionary, const Context& context);
    static std::shared_ptr<VLBaseItem> itemWithDictionary(const pf::Dictionary& dictionary);
    /// A plain item of content type 8 for a file on the phone; none when no
    /// file is there or its attributes cannot be read (logged).
    static std::shared_ptr<VLBaseItem> localItemWithURL(const std::string& path, const Context& context);
    static std::shared_ptr<VLBaseItem> localItemWithURL(const std::string& path);
    /// The first stored item of any kind whose title or URL equals the given
    /// one (none is taken as the empty text), in the context of the calling
    /// thread; none when nothing matches or the fetch fails.
    static std::shared_ptr<VLBaseItem> findItemByTitle(const std::optional<std::string>& title,
                                                       const std::optional<std::string>& url);

    // ---- Set-up and dictionaries
    /// A new item's defaults; kinds extend it, calling it first.
    virtual void defaultSetup();
    /// Fills the item from a dictionary through the field readers; kinds
    /// extend it, calling it first. Never fails.
    virtual void setupWithDictionary(const pf::Dictionary& dictionary);
    /// The item as a dictionary under the key constants; reading it back with
    /// `itemWithDictionary` of the same kind gives an equal item.
    virtual pf::Dictionary convertToDictionary();

    // ---- Identity
    unsigned long contentType() const override;
    std::optional<std::string> itemUrl() const override;
    std::optional<std::string> itemId() const override;
    /// The title (photos have a stored name of their own).
    virtual std::optional<std::string> name() const;
    /// The supplied identifier, else computed once from `itemUrl`, else the
    /// title, and kept for the object's life.
    virtual std::optional<std::string> uniqueIdentifier();
    void setUniqueIdentifier(std::optional<std::string> identifier);
    /// Both have an id and the ids are equal.
    bool isEqualToItem(const VLBaseItem& other) const;
    /// Both have an item URL and the URLs are equal.
    bool isUrlEqualToItemUrl(const VLBaseItem& other) const;
    /// NO; folders answer for the device's cloud root folders.
    virtual bool isCloudRootFolder() const;

    // ---- Stored attributes
    std::optional<std::string> entityID() const;
    /// Whether it has one, without copying it out: a select all asks every entry.
    bool hasEntityID() const;
    void setEntityID(std::optional<std::string> value);
    long idx() const;
    void setIdx(long value);
    long partitionType() const;
    void setPartitionType(long value);
    std::optional<std::string> fetchIdentifier() const;
    void setFetchIdentifier(std::optional<std::string> value);
    long itemContentType() const;
    void setItemContentType(long value);
    std::optional<std::string> extensionName() const;
    void setExtensionName(std::optional<std::string> value);
    std::optional<std::string> title() const;
    void setTitle(std::optional<std::string> value);
    std::optional<std::string> updatedTitle() const;
    void setUpdatedTitle(std::optional<std::string> value);
    std::optional<std::string> titleOriginal() const;
    void setTitleOriginal(std::optional<std::string> value);
    std::optional<std::string> url() const;
    void setUrl(std::optional<std::string> value);
    std::optional<std::string> thumbUrl() const;
    /// Ignored on a cloud root folder.
    void setThumbUrl(std::optional<std::string> value);
    std::optional<std::string> thumbUrl2() const;
    void setThumbUrl2(std::optional<std::string> value);
    std::optional<std::string> containingFolderName() const;
    void setContainingFolderName(std::optional<std::string> value);
    long itemViewCount() const;
    void setItemViewCount(long value);
    double progress() const override;
    void setProgress(double value) override;
    unsigned long long size() const;
    void setSize(unsigned long long value);
    long dropboxSyncStat() const;
    void setDropboxSyncStat(long value);
    long googleDriveSyncStat() const;
    void setGoogleDriveSyncStat(long value);
    bool isLibraryAsset() const;
    void setIsLibraryAsset(bool value);
    bool isLocalContentItem() const;
    void setIsLocalContentItem(bool value);
    bool selected() const override;
    void setSelected(bool value) override;
    bool uploading() const;
    /// Also keeps the transfer registry's upload record of the item's URL in step.
    void setUploading(bool value);
    bool downloading() const override;
    void setDownloading(bool value) override;
    bool downloadStartedOnAnotherDevice() const;
    void setDownloadStartedOnAnotherDevice(bool value);
    bool downloadStartedOnWAN() const;
    void setDownloadStartedOnWAN(bool value);
    std::optional<std::string> downloadTempURL() const;
    void setDownloadTempURL(std::optional<std::string> value);
    std::optional<pf::Date> fileCreationDate() const;
    void setFileCreationDate(std::optional<pf::Date> value);
    std::optional<pf::Date> lastModifiedDate() const;
    void setLastModifiedDate(std::optional<pf::Date> value);
    std::optional<pf::Date> finishDateForCurrentOperation() const;
    void setFinishDateForCurrentOperation(std::optional<pf::Date> value);
    std::optional<pf::Date> startDateForCurrentOperation() const;
    void setStartDateForCurrentOperation(std::optional<pf::Date> value);

    // ---- In-memory fields (gone when the object turns into a fault)
    std::optional<std::string> thumbUrl3() const { return thumbUrl3_; }
    void setThumbUrl3(std::optional<std::string> value);
    long currentOperationType() const { return currentOperationType_; }
    void setCurrentOperationType(long value);
    long currentExecutingFileOperation() const { return currentExecutingFileOperation_; }
    /// Stores the code and derives the operation type from it.
    void setCurrentExecutingFileOperation(long value);
    /// The photo-library asset of a library item.
    const pf::ObjectPtr& asset() const { return asset_; }
    /// Also sets `assetURL` to the asset's URL (none for no asset).
    void setAsset(pf::ObjectPtr asset);
    const pf::URLPtr& assetURL() const { return assetURL_; }
    void setAssetURL(pf::URLPtr value);
    const pf::ImagePtr& thumbImage() const { return thumbImage_; }
    void setThumbImage(pf::ImagePtr value);
    const pf::ImagePtr& thumbImage2() const { return thumbImage2_; }
    void setThumbImage2(pf::ImagePtr value);
    const pf::ImagePtr& thumbImage3() const { return thumbImage3_; }
    void setThumbImage3(pf::ImagePtr value);

    // ---- Local copy, transfer and cloud-sync state (VLBaseItem+LocalCopy.cpp)
    /// The kind's local content folder plus the item's file name.
    std::string downloadDestinationURLString() const;
    /// The kind's folder of unfinished downloads plus the item's file name.
    std::string tempDownloadDestinationURLString() const;
    /// The item's local copy in its kind's folder (same name or a collision
    /// name of it, same size), or none.
    virtual std::optional<std::string> pathToDownloadedItem() const;
    virtual bool isCompletelyDownloaded() const;
    /// A file is at `downloadTempURL`.
    bool isPartiallyDownloaded() const;
    /// The size of the unfinished download file, else the item's size.
    unsigned long long calculateDownloadProgress() const;
    /// The item is the one being handed to another app.
    bool isExportingToThirdPartyApp() const;
    virtual bool isCloudFileOrFolderItem() const;
    virtual std::vector<long> cloudStoragesItemIsTargettedForSync() const;
    virtual bool isCloudFileOrFolderItemCurrentlyUndeSync() const;
    /// Plain items always answer an array (empty when nothing syncs).
    virtual std::optional<std::vector<long>> cloudStoragesItemIsUnderSync() const;
    bool isCloudFileOrFolderItemTargettedForSync() const;
    /// `string:hasPrefix:caseInsensitive:`: false for no prefix.
    static bool stringHasPrefix(std::string_view string, const std::optional<std::string>& prefix,
                                bool caseInsensitive);

    // ---- Observers
    /// Clears the thumbnails when the caches are cleared.
    void addInitialObservers();
    void removeInitialObservsers();
    void clearThumbnail();

    // ---- Store hooks
    /// Attributes from the store, in-memory fields from the object.
    pf::Value valueForKey(const std::string& key) const override;
    void awakeFromInsert() override;
    void awakeFromFetch() override;
    void didTurnIntoFault() override;

    std::string className() const override { return "VLBaseItem"; }

protected:
    /// The context a constructor uses (see `baseItem`).
    static Context resolvedContext(const Context& context);
    /// Inserts a new object of the entity into the context and runs
    /// `defaultSetup`, then `setup`; both inside a perform-and-wait block when
    /// the context was chosen for a caller off the main thread.
    template <class T>
    static std::shared_ptr<T> insertItem(const char* entityName, const Context& context,
                                         const std::function<void(T&)>& setup = {}) {
        std::function<void(VLBaseItem&)> typed;
        if (setup)
            typed = [&setup](VLBaseItem& item) {
                if (auto* t = dynamic_cast<T*>(&item)) setup(*t);
            };
        return std::dynamic_pointer_cast<T>(insertNew(entityName, context, typed));
    }
    static std::shared_ptr<VLBaseItem> insertNew(const char* entityName, const Context& context,
                                                 const std::function<void(VLBaseItem&)>& setup);

    /// The content-type rule: an unset or invalid stored code becomes the kind's.
    void applyContentTypeRule();

    // Typed attribute access.
    std::optional<std::string> stringAttribute(const std::string& key) const;
    void setStringAttribute(std::string_view key, std::optional<std::string> value);
    long longAttribute(const std::string& key) const;
    void setLongAttribute(std::string_view key, long value);
    double doubleAttribute(const std::string& key) const;
    void setDoubleAttribute(std::string_view key, double value);
    bool boolAttribute(const std::string& key) const;
    void setBoolAttribute(std::string_view key, bool value);
    std::optional<pf::Date> dateAttribute(const std::string& key) const;
    void setDateAttribute(std::string_view key, const std::optional<pf::Date>& value);

    /// Sets an in-memory field, announcing the change to observers.
    template <class T, class V>
    void setMember(const std::string& key, T& member, V&& value) {
        willChangeValueForKey(key);
        member = std::forward<V>(value);
        didChangeValueForKey(key);
    }
    /// Drops the in-memory fields; kinds extend it for their own.
    virtual void clearInMemoryFields();

private:
    void cacheCleared(const pf::Notification& notification);

    std::optional<std::string> uniqueIdentifier_;
    std::optional<std::string> thumbUrl3_;
    long currentOperationType_ = 0;
    long currentExecutingFileOperation_ = 0;
    pf::ObjectPtr asset_;
    pf::URLPtr assetURL_;
    pf::ImagePtr thumbImage_;
    pf::ImagePtr thumbImage2_;
    pf::ImagePtr thumbImage3_;
    bool observing_ = false;
};

using VLBaseItemPtr = std::shared_ptr<VLBaseItem>;
