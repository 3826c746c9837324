#pragma once

// Recently viewed items (content type 12) of one filtering type, from the
// device's recent-items list or, on older devices, its summary. The total is
// the number of items received for the filtering type.

#include "app/content/VLContentHandler.h"

class VLRecentsContentHandler : public VLContentHandler {
public:
    static std::shared_ptr<VLRecentsContentHandler> create() {
        return made(std::make_shared<VLRecentsContentHandler>());
    }
    VLRecentsContentHandler();

    bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                            const std::optional<std::string>& fetchLetter, const std::optional<std::string>& searchKey,
                            const std::shared_ptr<VLBaseItem>& referenceItem, long direction) override;
    void cancelCurrentRequest() override;
    std::vector<std::shared_ptr<VLBaseItem>> convertFetchedItemsToPersistentModels(
        const pf::Value& fetchedItems, unsigned long fetchedContent, pf::Range range, VLContentConversion& conversion,
        const pf::ManagedObjectContextPtr& context) override;
    VLContentConversion conversionForDirection(long direction) const override;
    unsigned long totalItemCountReceived(unsigned long) override { return totalItemCount_; }
    unsigned long totalItemCountForUnrevelledData(unsigned long) override { return totalItemCount_; }
    /// The fetch key of the listing with the received type as filtering type.
    std::string fetchKeyForReceivedContent(unsigned long contentType, long direction) const;
    static void storeInDBItemCount(long count, const std::string& fetchKey);
    std::string className() const override { return "VLRecentsContentHandler"; }

protected:
    void addInitialObservers() override;
};
