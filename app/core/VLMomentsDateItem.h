#pragma once

// One photo or video of a moments day, as the device's media server sent it:
// a kind of VLBaseItem (its url, thumbUrl, title, selection and transfer
// state are the base item's) with the device's unique id, date text, name,
// duration, orientation and type. Used only on its context's queue.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/VLBaseItem.h"

class VLMomentsDateSummary;

class VLMomentsDateItem : public VLBaseItem {
public:
    /// The item of the entry's "UID" among the items of the cache key's days,
    /// refreshed from the entry (url, thumbUrl, title, name, date, duration,
    /// orientation, type, typeId; its selection and transfer state kept); a
    /// new item filled from the entry when the key holds none. None when the
    /// entry has no UID or the key holds it more than once.
    static std::shared_ptr<VLMomentsDateItem> insertMomentDateItemFromDictionary(const pf::Dictionary& dictionary,
                                                                                 const std::string& cacheKey,
                                                                                 const Context& context);

    /// The key's items by UID, found with one fetch for a page of entries
    /// (and kept up to date with the items made from them).
    using Lookup = std::unordered_map<std::string, std::vector<std::shared_ptr<VLMomentsDateItem>>>;
    static Lookup itemsByUid(const std::vector<std::string>& uids, const std::string& cacheKey, const Context& context);
    /// The same as above, looked up in `lookup` instead of a fetch of its own.
    static std::shared_ptr<VLMomentsDateItem> insertMomentDateItemFromDictionary(const pf::Dictionary& dictionary,
                                                                                 const std::string& cacheKey,
                                                                                 const Context& context,
                                                                                 Lookup& lookup);

    /// The shared item reader, then the moments fields (each only when present).
    void updateWithDictionary(const pf::Dictionary& dictionary);
    /// The moments fields alone: what a later answer changes of a stored item.
    void refreshWithDictionary(const pf::Dictionary& dictionary);
    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    /// The moments keys that are set, and always content type, size, selected and downloading.
    pf::Dictionary convertToDictionary() override;
    /// The stored content type: 3 for "PHOTO", 1 for "VIDEO", else what the reader set.
    unsigned long contentType() const override;

    std::optional<std::string> uidString() const;
    void setUidString(std::optional<std::string> value);
    std::optional<std::string> dateString() const;
    void setDateString(std::optional<std::string> value);
    std::optional<double> duration() const;
    void setDuration(std::optional<double> value);
    std::optional<std::string> name() const override;
    void setName(std::optional<std::string> value);
    std::optional<std::string> orientation() const;
    void setOrientation(std::optional<std::string> value);
    std::optional<std::string> type() const;
    void setType(std::optional<std::string> value);
    std::optional<long> typeId() const;
    void setTypeId(std::optional<long> value);
    bool deleting() const;
    void setDeleting(bool value);
    std::shared_ptr<VLMomentsDateSummary> dateParent() const;

    std::string className() const override { return "VLMomentsDateItem"; }

private:
    void applyMomentsFields(const pf::Dictionary& dictionary);
};

using VLMomentsDateItemPtr = std::shared_ptr<VLMomentsDateItem>;

/// A url as the cache keeps it: one that reads the same unescaped is escaped
/// (a space becomes %20); one that already holds escapes stays as received.
std::string VLMomentsStoredURL(const std::string& url);
