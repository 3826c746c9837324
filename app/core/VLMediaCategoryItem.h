#pragma once

// A grouping of media rather than a file: an entry of a device category
// listing (a video, photo or document category, a photo playlist or album)
// or one of the fixed aggregate entries (codes 45 to 56) a media screen shows
// on top of its lists. Its content type is the stored code.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLBaseItem.h"

class VLMediaCategoryItem : public VLBaseItem {
public:
    static std::shared_ptr<VLMediaCategoryItem> mediaCategoryItem(const Context& context);
    static std::shared_ptr<VLMediaCategoryItem> mediaCategoryItem();
    static std::shared_ptr<VLMediaCategoryItem> itemWithDictionary(const pf::Dictionary& dictionary,
                                                                   const Context& context);
    static std::shared_ptr<VLMediaCategoryItem> itemWithDictionary(const pf::Dictionary& dictionary);
    static std::shared_ptr<VLMediaCategoryItem> mediaAggregateType(unsigned long type, const Context& context);
    static std::shared_ptr<VLMediaCategoryItem> mediaAggregateType(unsigned long type);

    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    /// Stores the code and, for an aggregate view (45 to 56), its title.
    void setupWithAggregateType(unsigned long type);
    pf::Dictionary convertToDictionary() override;

    /// The decoded title's last path component, cut before its last "_".
    std::optional<std::string> name() const override;
    /// The URL, else the title; computed on every call.
    std::optional<std::string> uniqueIdentifier() override;
    std::string description() const override;

    /// The owner text contains this installation's client identifier.
    bool isMyCustomPlaylist() const;
    /// Shared, or this installation's own.
    bool isCustomPlaylistEditable() const;

    /// In memory only: 0 on an object read from the store.
    long numberOfItems() const { return numberOfItems_; }
    void setNumberOfItems(long value);
    long versionNumber() const;
    void setVersionNumber(long value);
    bool isShared() const;
    void setIsShared(bool value);
    std::optional<std::string> ownerId() const;
    void setOwnerId(std::optional<std::string> value);
    std::optional<std::string> friendlyName() const;
    void setFriendlyName(std::optional<std::string> value);

    std::string className() const override { return "VLMediaCategoryItem"; }

    pf::Value valueForKey(const std::string& key) const override;

protected:
    void clearInMemoryFields() override;

private:
    long numberOfItems_ = 0;
};

using VLMediaCategoryItemPtr = std::shared_ptr<VLMediaCategoryItem>;
