#pragma once

// The record of a finished (or stopped) transfer or file operation (entity
// "VLActivityNotification"): its activity type and status, progress, item
// counts and the folders and files it worked on. Always of kind Activity.

#include "app/notifications/VLGenericNotification.h"

class VLActivityNotification : public VLGenericNotification {
public:
    static std::shared_ptr<VLActivityNotification> notification(const pf::ManagedObjectContextPtr& context);
    static std::shared_ptr<VLActivityNotification> notificationWithDictionary(
        const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context);

    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    void setupDefaults() override;
    void ensureValidState() override;
    std::string className() const override { return kVLActivityNotificationIdentifier; }

    long activityType() const { return int16("activityType"); }
    void setActivityType(long v) { setInt16("activityType", v); }
    long activityStatus() const { return int16("activityStatus"); }
    void setActivityStatus(long v) { setInt16("activityStatus", v); }
    double activityProgress() const { return real("activityProgress"); }
    void setActivityProgress(double v) { setReal("activityProgress", v); }
    /// Counts above 32,767 are stored as 32,767 (the column is 16 bits wide).
    long nrOfSourceItems() const { return int16("nrOfSourceItems"); }
    void setNrOfSourceItems(long long v) { setInt16("nrOfSourceItems", v); }
    long nrOfCompleteItems() const { return int16("nrOfCompleteItems"); }
    void setNrOfCompleteItems(long long v) { setInt16("nrOfCompleteItems", v); }
    std::optional<std::string> sourceFolder() const { return string("sourceFolder"); }
    void setSourceFolder(const std::optional<std::string>& v) { setString("sourceFolder", v); }
    std::optional<std::string> targetFolder() const { return string("targetFolder"); }
    void setTargetFolder(const std::optional<std::string>& v) { setString("targetFolder", v); }
    std::optional<std::string> targetFiles() const { return string("targetFiles"); }
    void setTargetFiles(const std::optional<std::string>& v) { setString("targetFiles", v); }
    std::optional<std::string> sourceFiles() const { return string("sourceFiles"); }
    void setSourceFiles(const std::optional<std::string>& v) { setString("sourceFiles", v); }

    std::optional<pf::Array> sourceFilesArray() const;
    void setupSourceFilesArray(const std::optional<pf::Array>& files);
    std::optional<pf::Array> targetFilesArray() const;
    void setupTargetFilesArray(const std::optional<pf::Array>& files);

    /// The title and message of the activity's type and status.
    std::string friendlyTitle() const;
    std::string friendlyMessage() const;

protected:
    pf::Dictionary dictionaryRepresentation() const override;
};

using VLActivityNotificationPtr = std::shared_ptr<VLActivityNotification>;
