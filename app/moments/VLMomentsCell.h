#pragma once

// An item cell of the moments screens: the thumbnail, a spinner while the
// item is not held yet, the selection mark, a video's duration, the
// pending-delete mark and the download bar, which follows the item's
// progress.

#include <memory>

#include "app/core/VLMomentsDateItem.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/ui/CollectionViewCell.h"

namespace pf {
class ActivityIndicatorView;
class ImageView;
class Label;
class ProgressView;
}  // namespace pf

class VLMomentsCell : public pf::CollectionViewCell, public pf::KeyValueObserver {
public:
    VLMomentsCell();
    ~VLMomentsCell() override;

    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator;
    std::shared_ptr<pf::Label> debugLabel;
    std::shared_ptr<pf::ImageView> imageViewHolder;
    std::shared_ptr<pf::ImageView> selectedImageView;
    std::shared_ptr<pf::Label> videoDurationLabel;
    std::shared_ptr<pf::ImageView> fileOperationImageView;
    std::shared_ptr<pf::ProgressView> downloadProgressView;
    VLMomentsDateItemPtr coreDataItem;

    void prepareDownloadProgressObserver(const VLMomentsDateItemPtr& item);
    void setSelected(bool selected) override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;
    std::string screenText() const override;
};
