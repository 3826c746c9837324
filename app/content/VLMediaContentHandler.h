#pragma once

// What the video, photo and document handlers share: the conversion of a
// listing whose entries are items of one kind or category entries.

#include <functional>
#include <memory>

#include "app/content/VLContentHandler.h"

class VLMediaContentHandler : public VLContentHandler {
public:
    using Maker = std::function<std::shared_ptr<VLBaseItem>(const pf::Dictionary&, const pf::ManagedObjectContextPtr&)>;

    std::vector<std::shared_ptr<VLBaseItem>> convertFetchedItemsToPersistentModels(
        const pf::Value& fetchedItems, unsigned long fetchedContent, pf::Range range, VLContentConversion& conversion,
        const pf::ManagedObjectContextPtr& context) override;

protected:
    /// The maker of the items of an answer's content type; none skips them.
    virtual Maker makerForContentType(unsigned long fetchedContent) const = 0;
    /// A category entry (its item content type is the filtering type).
    static Maker categoryMaker();
    template <class T>
    static Maker itemMaker() {
        return [](const pf::Dictionary& d, const pf::ManagedObjectContextPtr& c) -> std::shared_ptr<VLBaseItem> {
            return T::itemWithDictionary(d, c);
        };
    }
};
