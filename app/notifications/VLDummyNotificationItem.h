#pragma once

// A row of the notification lists that is never stored: a group of running
// or finished work ("Downloads", "Importing 3 files" ...), or, as its
// subclasses, one running activity or import.

#include <atomic>
#include <memory>
#include <string>

#include "platform/foundation/Observable.h"

/// Kinds of rows.
enum VLDummyNotificationItemType : long long {
    kVLDummyNotificationItemTypeCompleteActivities = 1,
    kVLDummyNotificationItemTypeUploadsGroup = 2,
    kVLDummyNotificationItemTypeAutoUploadsGroup = 3,
    kVLDummyNotificationItemTypeDownloadsGroup = 4,
    kVLDummyNotificationItemTypeFileOperationsGroup = 5,
    kVLDummyNotificationItemTypeActivity = 6,
    kVLDummyNotificationItemTypeImportsGroup = 7,
};

inline constexpr char kVLDummyNotificationItemTypeCompleteActivitiesTitle[] = "Complete Activities";
inline constexpr char kVLDummyNotificationItemTypeUploadsGroupTitle[] = "Uploads";
inline constexpr char kVLDummyNotificationItemTypeAutoUploadsGroupTitle[] = "Auto Uploads";
inline constexpr char kVLDummyNotificationItemTypeDownloadsGroupsTitle[] = "Downloads";
inline constexpr char kVLDummyNotificationItemTypeFileOperationsGroupTitle[] = "File Operations";
inline constexpr char kVLDummyNotificationItemTypeImportsGroupTitleSingle[] = "Importing 1 file";
inline constexpr char kVLDummyNotificationItemTypeImportsGroupTitleMore[] = "Importing %@ files";

class VLDummyNotificationItem : public pf::Observable, public std::enable_shared_from_this<VLDummyNotificationItem> {
public:
    static std::shared_ptr<VLDummyNotificationItem> dummyItemWithType(long long type);
    explicit VLDummyNotificationItem(long long type = 0) : dummyNotificationType_(type) {}

    long long dummyNotificationType() const { return dummyNotificationType_; }
    void setDummyNotificationType(long long type) { dummyNotificationType_ = type; }
    /// Rows of automatic uploads: their message carries a prefix.
    bool isAutoUpload() const { return isAutoUpload_; }
    void setIsAutoUpload(bool on) { isAutoUpload_ = on; }
    /// Running imports, for the imports group.
    long long importsCount() const { return importsCount_; }
    void setImportsCount(long long count) { importsCount_ = count; }

    /// The kind's title localised; for the imports group the text with its
    /// placeholder still in it (the row functions fill it). Empty for kinds without one.
    virtual std::string title() const;
    virtual std::string message() const { return {}; }
    std::string className() const override { return "VLDummyNotificationItem"; }

private:
    long long dummyNotificationType_ = 0;
    std::atomic<bool> isAutoUpload_{false};
    long long importsCount_ = 0;
};

using VLDummyNotificationItemPtr = std::shared_ptr<VLDummyNotificationItem>;
