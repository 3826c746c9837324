#pragma once

// One row of the upload screen: the file's title, its progress while it
// uploads, and a retry button once it failed, was cancelled or had no room.

#include <memory>

#include "extensions/share/VLEUploadOperation.h"
#include "extensions/shared/VLEBaseItem.h"
#include "extensions/shared/VLEProgressView.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class VLEUploadTableViewCell;

class VLEUploadTableViewCellDelegate {
public:
    virtual ~VLEUploadTableViewCellDelegate() = default;
    virtual void retryButtonTappedOnCell(const std::shared_ptr<VLEUploadTableViewCell>& /*cell*/) {}
};

inline constexpr char kVLEUploadCellIdentifier[] = "UploadCellIdentifier";

class VLEUploadTableViewCell : public pf::TableViewCell {
public:
    VLEUploadTableViewCell();
    ~VLEUploadTableViewCell() override;

    std::shared_ptr<pf::ImageView> contentImageView;
    std::shared_ptr<pf::Label> contentTitleLabel;
    std::shared_ptr<VLEProgressView> contentProgressView;
    std::shared_ptr<pf::Button> retryButton;
    std::weak_ptr<VLEUploadTableViewCellDelegate> delegate;

    const std::shared_ptr<VLEUploadOperation>& uploadOperation() const { return uploadOperation_; }
    /// Shows the operation's file and follows its state and progress.
    void setUploadOperation(std::shared_ptr<VLEUploadOperation> operation);
    void onRetryButton();
    /// The item's thumbnail from the shared manager at the image's width in
    /// pixels: the cached or default one now, the real one when it is made,
    /// on the cell the table then shows at that row (none off screen).
    void showThumbnailOfItem(const std::shared_ptr<VLEBaseItem>& item, const std::shared_ptr<pf::TableView>& table,
                             const pf::IndexPath& indexPath);

    std::string className() const override { return "VLEUploadTableViewCell"; }

private:
    void stateChanged(std::int64_t state);
    void progressChanged(double progress);

    std::shared_ptr<VLEUploadOperation> uploadOperation_;
    std::shared_ptr<pf::KeyValueObservation> stateObservation_;
    std::shared_ptr<pf::KeyValueObservation> progressObservation_;
};
