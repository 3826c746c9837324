#pragma once

// The device's partitions: the root folders, loaded once for the data
// manager. Its listing is fixed, so the setters of the listing do nothing.

#include "app/content/VLContentHandler.h"

class VLPartitionsContentHandler : public VLContentHandler {
public:
    static std::shared_ptr<VLPartitionsContentHandler> create() {
        return made(std::make_shared<VLPartitionsContentHandler>());
    }
    VLPartitionsContentHandler();

    void setContentType(unsigned long) override {}
    void setFileringContentType(unsigned long) override {}
    void setOrderMode(long) override {}
    void setOrderCriteria(long) override {}
    void setFetchLetter(std::optional<std::string>) override {}
    void setReferenceItem(std::shared_ptr<VLBaseItem>) override {}

    bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                            const std::optional<std::string>& fetchLetter, const std::optional<std::string>& searchKey,
                            const std::shared_ptr<VLBaseItem>& referenceItem, long direction) override;
    void cancelCurrentRequest() override {}
    std::vector<std::shared_ptr<VLBaseItem>> convertFetchedItemsToPersistentModels(
        const pf::Value& fetchedItems, unsigned long fetchedContent, pf::Range range, VLContentConversion& conversion,
        const pf::ManagedObjectContextPtr& context) override;
    void removePersistentItemsSpecificForContentHandler() override;
    std::string className() const override { return "VLPartitionsContentHandler"; }

protected:
    void addInitialObservers() override;
};
