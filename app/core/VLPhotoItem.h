/*
 * Extends VLBaseItem with the photo fields of a listing, each an optional text so that a missing
 * value differs from an empty one. The static factories create an item in a given context, or in
 * the main one, and fill it through one of the two setup methods; convertToDictionary is the way
 * back.
 */
#pragma once

// A photo of a device listing, or a picture file on the phone. Its fields are
// texts as the device sends them.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLBaseItem.h"

class VLPhotoItem : public VLBaseItem {
public:
    // Each factory comes in a pair: this form names the context, the one without it forwards here
    // with the main context.
    static std::shared_ptr<VLPhotoItem> photoItem(const Context& context);
    static std::shared_ptr<VLPhotoItem> photoItem();
    static std::shared_ptr<VLPhotoItem> itemWithDictionary(const pf::Dictionary& dictionary, const Context& context);
    static std::shared_ptr<VLPhotoItem> itemWithDictionary(const pf::Dictionary& dictionary);
    // For callers that hold separate values instead of a listing dictionary.
    static std::shared_ptr<VLPhotoItem> photoItemWithId(const std::optional<std::string>& id,
                                                        const std::optional<std::string>& title,
                                                        const std::optional<std::string>& url,
                                                        const std::optional<std::string>& thumbUrl,
                                                        const std::optional<pf::Date>& date, long viewCount,
                                                        unsigned long long size, const Context& context);
    static std::shared_ptr<VLPhotoItem> photoItemWithId(const std::optional<std::string>& id,
                                                        const std::optional<std::string>& title,
                                                        const std::optional<std::string>& url,
                                                        const std::optional<std::string>& thumbUrl,
                                                        const std::optional<pf::Date>& date, long viewCount,
                                                        unsigned long long size);
    // Can also be called on an existing item; fields it has no argument for are left alone.
    void setupWithId(const std::optional<std::string>& id, const std::optional<std::string>& title,
                     const std::optional<std::string>& url, const std::optional<std::string>& thumbUrl,
                     const std::optional<pf::Date>& date, long viewCount, unsigned long long size);

    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    // Not const, so a caller needs a mutable item even just to read it out.
    pf::Dictionary convertToDictionary() override;
    unsigned long contentType() const override;

    /// The photo's own stored name.
    std::optional<std::string> name() const override;
    void setName(std::optional<std::string> value);
    std::optional<std::string> equipment() const;
    void setEquipment(std::optional<std::string> value);
    std::optional<std::string> approxCreationTime() const;
    void setApproxCreationTime(std::optional<std::string> value);
    // A text, kept apart from the byte count that setupWithId passes to setSize; setting one does
    // not update the other.
    std::optional<std::string> approxFileSize() const;
    void setApproxFileSize(std::optional<std::string> value);
    std::optional<std::string> dateTaken() const;
    void setDateTaken(std::optional<std::string> value);
    std::optional<std::string> orientation() const;
    void setOrientation(std::optional<std::string> value);
    std::optional<std::string> dirId() const;
    void setDirId(std::optional<std::string> value);
    // A text from the dictionary, unrelated to the number contentType() returns.
    std::optional<std::string> type() const;
    void setType(std::optional<std::string> value);

    std::string className() const override { return "VLPhotoItem"; }
};

using VLPhotoItemPtr = std::shared_ptr<VLPhotoItem>;
