/*
 * Declares the documents variant of VLMediaContentHandler, which overrides page fetching, request
 * cancelling and the choice of a Maker for the fetched content.
 */
#pragma once

// Documents: all documents, their albums and the documents of each.

#include "app/content/VLMediaContentHandler.h"

class VLDocumentsContentHandler : public VLMediaContentHandler {
public:
    // Passes the new object through made() before handing it out; an instance from a bare
    // std::make_shared misses that step.
    static std::shared_ptr<VLDocumentsContentHandler> create() {
        return made(std::make_shared<VLDocumentsContentHandler>());
    }

    bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                            const std::optional<std::string>& fetchLetter, const std::optional<std::string>& searchKey,
                            const std::shared_ptr<VLBaseItem>& referenceItem, long direction) override;
    void cancelCurrentRequest() override;
    std::string className() const override { return "VLDocumentsContentHandler"; }

protected:
    Maker makerForContentType(unsigned long fetchedContent) const override;
};
