/*
 * Declares the handler for device searches, which overrides how a page is fetched, cancelled and
 * converted and leaves the rest to VLContentHandler.
 */
#pragma once

// Search results (content type 13) of one filtering type: always asked of
// the device, never served from the store.

#include "app/content/VLContentHandler.h"

class VLSearchContentHandler : public VLContentHandler {
public:
    // Passes the new handler through made, a step that a bare constructor call would skip.
    static std::shared_ptr<VLSearchContentHandler> create() { return made(std::make_shared<VLSearchContentHandler>()); }
    VLSearchContentHandler();

    bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                            const std::optional<std::string>& fetchLetter, const std::optional<std::string>& searchKey,
                            const std::shared_ptr<VLBaseItem>& referenceItem, long direction) override;
    void cancelCurrentRequest() override;
    // The fetchedContent argument is ignored; the conversion's filtering type decides which items
    // are made.
    std::vector<std::shared_ptr<VLBaseItem>> convertFetchedItemsToPersistentModels(
        const pf::Value& fetchedItems, unsigned long fetchedContent, pf::Range range, VLContentConversion& conversion,
        const pf::ManagedObjectContextPtr& context) override;
    std::string className() const override { return "VLSearchContentHandler"; }
};
