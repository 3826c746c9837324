#pragma once

// Photos: all photos, slideshows, albums and days taken, and the photos of each.

#include "app/content/VLMediaContentHandler.h"

class VLPhotosContentHandler : public VLMediaContentHandler {
public:
    static std::shared_ptr<VLPhotosContentHandler> create() { return made(std::make_shared<VLPhotosContentHandler>()); }

    bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                            const std::optional<std::string>& fetchLetter, const std::optional<std::string>& searchKey,
                            const std::shared_ptr<VLBaseItem>& referenceItem, long direction) override;
    void cancelCurrentRequest() override;
    std::string className() const override { return "VLPhotosContentHandler"; }

protected:
    Maker makerForContentType(unsigned long fetchedContent) const override;
};
