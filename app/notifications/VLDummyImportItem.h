#pragma once

// One import of a file another app handed over, as a row (activity type
// 11). Its title, thumbnail, progress and status come from its upload
// operation; the operation's notices (for this operation only) tell its
// observers that they changed. The notices may come on any thread: the row
// only stores and announces there.

#include "app/notifications/VLDummyActivityItem.h"

namespace pf {
class Image;
}
class VLImportOperationFields;

class VLDummyImportItem : public VLDummyActivityItem {
public:
    static std::shared_ptr<VLDummyImportItem> dummyImportItemWithOperation(
        const std::shared_ptr<VLImportOperationFields>& operation);
    explicit VLDummyImportItem(std::shared_ptr<VLImportOperationFields> operation);
    ~VLDummyImportItem() override;

    const std::shared_ptr<VLImportOperationFields>& importOperation() const { return importOperation_; }

    /// From the operation's upload state.
    long long activityStatus() const override;
    /// Only tells the observers that the status changed.
    void setActivityStatus(long long status) override;
    double progress() const override;
    /// The destination file name, else the source file's title, else empty.
    std::string title() const override;
    /// The source file's thumbnail.
    std::shared_ptr<pf::Image> icon() const;

    void operationDidChangeProgress(const pf::Notification& notification);
    void operationDidFinish(const pf::Notification& notification);
    void operationDidFail(const pf::Notification& notification);
    std::string className() const override { return "VLDummyImportItem"; }

private:
    void observeOperation();

    std::shared_ptr<VLImportOperationFields> importOperation_;
};

using VLDummyImportItemPtr = std::shared_ptr<VLDummyImportItem>;

/// The row status of an upload state: 0 waiting, 1-3 in progress, 4 complete, 5 and 7 failed, 6 cancelled.
long long activityStatusForUploadState(long uploadState);
