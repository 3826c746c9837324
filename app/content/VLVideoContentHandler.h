/*
 * Declares the video handler, which adds its own requests, cancelling and item makers to
 * VLMediaContentHandler.
 */
#pragma once

// Videos: all videos, their genres, years and albums, and the videos of each.

#include "app/content/VLMediaContentHandler.h"

// It sets no content type of its own: contentType_ must hold one that fetchPageWithRange knows, or
// no request goes out.
class VLVideoContentHandler : public VLMediaContentHandler {
public:
    static std::shared_ptr<VLVideoContentHandler> create() { return made(std::make_shared<VLVideoContentHandler>()); }

    bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                            const std::optional<std::string>& fetchLetter, const std::optional<std::string>& searchKey,
                            const std::shared_ptr<VLBaseItem>& referenceItem, long direction) override;
    void cancelCurrentRequest() override;
    std::string className() const override { return "VLVideoContentHandler"; }

protected:
    Maker makerForContentType(unsigned long fetchedContent) const override;
};
