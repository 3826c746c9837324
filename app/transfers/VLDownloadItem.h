#pragma once

// The stored download records: one per item and device (VLDownloadItem,
// keyed by the device's UID) and one per video downloaded through a hosted
// remote-access agent (VLVorrelVideoDownloadItem, keyed by the agent's ID,
// with a status the user pauses and resumes). The item is kept as a keyed
// archive of its dictionary, read back only through the closed decoder below.

#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"

namespace pf {
class ManagedObjectModel;
}

inline constexpr char kVLDownloadItemEntity[] = "VLDownloadItem";
inline constexpr char kVLVorrelVideoDownloadItemEntity[] = "VLVorrelVideoDownloadItem";

/// The attributes both kinds share, and the one that keys each.
class VLDownloadRecord : public pf::ManagedObject {
public:
    long downloadStatus() const;
    void setDownloadStatus(long status);
    /// The archive as stored; none when the record holds none.
    std::optional<pf::Data> downloadingItem() const;
    /// Archives the dictionary; false (and nothing stored) when it cannot be archived.
    bool setDownloadingItemDictionary(const pf::Dictionary& item);
    /// The archived item dictionary; none when the archive is missing, too
    /// large, not an archive of a plain value tree, or not a dictionary.
    std::optional<pf::Dictionary> downloadingItemDictionary() const;
    std::optional<std::string> tempItemURL() const;
    void setTempItemURL(const std::optional<std::string>& url);
    std::optional<pf::Date> creationDate() const;
    void setCreationDate(const pf::Date& date);
    /// The device URL of the item (itemURL or videoItemURL).
    virtual std::optional<std::string> sourceURL() const = 0;
    virtual bool isHostedVideoRecord() const = 0;
};

class VLDownloadItem : public VLDownloadRecord {
public:
    std::optional<std::string> deviceUID() const;
    void setDeviceUID(const std::optional<std::string>& uid);
    std::optional<std::string> itemURL() const;
    void setItemURL(const std::optional<std::string>& url);
    std::optional<std::string> sourceURL() const override { return itemURL(); }
    bool isHostedVideoRecord() const override { return false; }
    std::string className() const override { return kVLDownloadItemEntity; }
};

class VLVorrelVideoDownloadItem : public VLDownloadRecord {
public:
    std::optional<std::string> talmetUID() const;
    void setTalmetUID(const std::optional<std::string>& uid);
    std::optional<std::string> videoItemURL() const;
    void setVideoItemURL(const std::optional<std::string>& url);
    std::optional<std::string> sourceURL() const override { return videoItemURL(); }
    bool isHostedVideoRecord() const override { return true; }
    std::string className() const override { return kVLVorrelVideoDownloadItemEntity; }
};

/// The largest archive a record's item is read from (an item dictionary is a few hundred bytes).
inline constexpr std::size_t kVLDownloadRecordArchiveLimit = 256 * 1024;

/// Decodes an archived item dictionary with the closed decoder: plain value
/// trees only (dictionary, array, string, number, date, data), bounded in
/// size and depth; none for anything else.
std::optional<pf::Dictionary> VLDecodeDownloadingItem(const pf::Data& archive);

/// Declares both entities and the upload records' (VLCreateObjectModel runs it once it is added).
void VLAddTransferModelEntities(pf::ManagedObjectModel& model);
