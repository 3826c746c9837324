#pragma once

// The contents of a device folder (or the root): its folders, then its
// files. While a move or copy destination is chosen it can put the entry
// that leads one level up in front, and it shows the items pending move or
// copy batches are bringing into the folder.

#include "app/content/VLContentHandler.h"

class VLFolderItem;

class VLFolderContentHandler : public VLContentHandler {
public:
    using FileMaker =
        std::function<std::shared_ptr<VLBaseItem>(const pf::Dictionary&, const pf::ManagedObjectContextPtr&)>;

    static std::shared_ptr<VLFolderContentHandler> create() { return made(std::make_shared<VLFolderContentHandler>()); }

    bool fetchFoldersOnly() const { return fetchFoldersOnly_; }
    void setFetchFoldersOnly(bool value);
    bool addNavigationFolderToFetchedData() const { return addNavigationFolderToFetchedData_; }
    void setAddNavigationFolderToFetchedData(bool value);

    bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                            const std::optional<std::string>& fetchLetter, const std::optional<std::string>& searchKey,
                            const std::shared_ptr<VLBaseItem>& referenceItem, long direction) override;
    void cancelCurrentRequest() override;
    void pagesFetched(const pf::Notification& notification) override;
    unsigned long totalItemCountForUnrevelledData(unsigned long total) override;
    std::vector<std::shared_ptr<VLBaseItem>> convertFetchedItemsToPersistentModels(
        const pf::Value& fetchedItems, unsigned long fetchedContent, pf::Range range, VLContentConversion& conversion,
        const pf::ManagedObjectContextPtr& context) override;
    pf::Value processDataForRequesterInFriendlyFormat(const pf::Value& items, bool addAggregateItems,
                                                      const pf::ManagedObjectContextPtr& context) override;
    void removePersistentItemsSpecificForContentHandler() override;

    /// The stored navigation entry, made (and saved) once; none without a context.
    static std::shared_ptr<VLFolderItem> reusableNavigationFolderItem(const pf::ManagedObjectContextPtr& context);
    static std::shared_ptr<VLFolderItem> reusableNavigationFolderItem();
    pf::Array addNavigationFolderToCurrentFolderData(const pf::Array& list) const;
    pf::Array folderItemsUnderMoveOrCopyOperation() const;
    pf::Array addFolderItemsUnderMoveOrCopyOperation(const pf::Array& list) const;
    std::string className() const override { return "VLFolderContentHandler"; }

    /// Folder entries (dictionaries or paths) then file entries made by
    /// `fileMaker`, positions continuing across both; none when the answer
    /// is neither a dictionary nor an array.
    static std::optional<std::vector<std::shared_ptr<VLBaseItem>>> convertFolderAnswer(
        const pf::Value& fetched, pf::Range range, const VLContentConversion& conversion,
        const pf::ManagedObjectContextPtr& context, const FileMaker& fileMaker);

protected:
    /// A folder's listing is kept between pages; the root's partitions are
    /// sifted for repeats and the items moving in change between pages, so
    /// those are read whole each time.
    bool keepsListing() const override;

private:
    bool fetchFoldersOnly_ = false;
    bool addNavigationFolderToFetchedData_ = false;
    /// The folders of the answer being taken: the device counts only its files.
    unsigned long answerFolders_ = 0;
    /// The sub-folders leading the listing, which the device sends along
    /// with every page and leaves out of its positions; none until known.
    std::optional<unsigned long> listingFolders_;
    /// The device's position of a later page: the listing's, less its folders.
    unsigned long devicePosition(unsigned long location);
};
