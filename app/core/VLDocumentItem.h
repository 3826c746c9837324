/*
 * Declares the document kind of VLBaseItem, with static factories that return shared pointers and
 * overrides for dictionary conversion and content type. The factories come in pairs, one taking a
 * store context and one using the main context. An item can start blank, be filled from a
 * dictionary, or be filled from separate values.
 */
#pragma once

// A document of a device listing, or a document file on the phone.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLBaseItem.h"

class VLDocumentItem : public VLBaseItem {
public:
    static std::shared_ptr<VLDocumentItem> documentItem(const Context& context);
    static std::shared_ptr<VLDocumentItem> documentItem();
    static std::shared_ptr<VLDocumentItem> itemWithDictionary(const pf::Dictionary& dictionary, const Context& context);
    static std::shared_ptr<VLDocumentItem> itemWithDictionary(const pf::Dictionary& dictionary);
    static std::shared_ptr<VLDocumentItem> documentItemWithId(const std::optional<std::string>& id,
                                                              const std::optional<std::string>& title,
                                                              const std::optional<std::string>& url,
                                                              const std::optional<pf::Date>& date, long viewCount,
                                                              unsigned long long size, const Context& context);
    static std::shared_ptr<VLDocumentItem> documentItemWithId(const std::optional<std::string>& id,
                                                              const std::optional<std::string>& title,
                                                              const std::optional<std::string>& url,
                                                              const std::optional<pf::Date>& date, long viewCount,
                                                              unsigned long long size);
    // Can also be called on an existing item, where it overwrites all six fields; passing none for
    // an optional argument stores none instead of keeping the old value.
    void setupWithId(const std::optional<std::string>& id, const std::optional<std::string>& title,
                     const std::optional<std::string>& url, const std::optional<pf::Date>& date, long viewCount,
                     unsigned long long size);

    /// The original title is the device's "name" alone.
    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    // The counterpart of setupWithDictionary: keys written here must stay the ones read there, or
    // copies made through a dictionary lose fields.
    pf::Dictionary convertToDictionary() override;
    unsigned long contentType() const override;

    // Must stay in step with the class name if the class is renamed.
    std::string className() const override { return "VLDocumentItem"; }
};

using VLDocumentItemPtr = std::shared_ptr<VLDocumentItem>;
