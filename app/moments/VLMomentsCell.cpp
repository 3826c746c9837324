#include "app/moments/VLMomentsCell.h"

#include "app/core/VLBaseItemConstants.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"

VLMomentsCell::VLMomentsCell() {
    imageViewHolder = pf::ImageView::create();
    selectedImageView = pf::ImageView::create();
    fileOperationImageView = pf::ImageView::create();
    activityIndicator = pf::ActivityIndicatorView::create();
    debugLabel = pf::Label::create();
    videoDurationLabel = pf::Label::create();
    downloadProgressView = pf::ProgressView::create();
    for (const auto& v : std::vector<std::shared_ptr<pf::View>>{imageViewHolder, selectedImageView,
                                                                fileOperationImageView, activityIndicator, debugLabel,
                                                                videoDurationLabel, downloadProgressView})
        contentView()->addSubview(v);
    selectedImageView->setHidden(true);
    fileOperationImageView->setHidden(true);
    downloadProgressView->setHidden(true);
}

VLMomentsCell::~VLMomentsCell() {
    if (coreDataItem) kvoProxyRemoveObserver(coreDataItem, this, kVLBaseItemProgress);
}

void VLMomentsCell::setSelected(bool selected) {
    pf::CollectionViewCell::setSelected(selected);
    selectedImageView->setHidden(!selected);
}

void VLMomentsCell::prepareDownloadProgressObserver(const VLMomentsDateItemPtr& item) {
    if (coreDataItem) kvoProxyRemoveObserver(coreDataItem, this, kVLBaseItemProgress);
    coreDataItem = item;
    if (coreDataItem)
        kvoProxyAddObserver(coreDataItem, std::static_pointer_cast<pf::KeyValueObserver>(self<VLMomentsCell>()),
                            kVLBaseItemProgress, 0, nullptr);
}

void VLMomentsCell::observeValueForKeyPath(const std::string&, pf::Observable* object, const pf::Dictionary&, void*) {
    auto item = dynamic_cast<VLBaseItem*>(object);
    if (!item || !coreDataItem || item->itemUrl() != coreDataItem->itemUrl()) return;
    const double progress = item->progress();
    downloadProgressView->setHidden(progress >= 1);
    if (progress > 0) downloadProgressView->setProgress(progress);
}

void VLMomentsCell::didMoveToSuperview() {
    pf::CollectionViewCell::didMoveToSuperview();
    layoutIfNeeded();
}

void VLMomentsCell::layoutSubviews() {
    pf::CollectionViewCell::layoutSubviews();
    const pf::Rect b = contentView()->bounds();
    imageViewHolder->setFrame(b);
    selectedImageView->setFrame(b);
    fileOperationImageView->setFrame(pf::Rect{{b.size.width - 24, 4}, {20, 20}});
    activityIndicator->setFrame(pf::Rect{{b.size.width / 2 - 10, b.size.height / 2 - 10}, {20, 20}});
    videoDurationLabel->setFrame(pf::Rect{{4, b.size.height - 18}, {b.size.width - 8, 16}});
    downloadProgressView->setFrame(pf::Rect{{4, b.size.height - 6}, {b.size.width - 8, 2}});
    debugLabel->setFrame(pf::Rect{{0, 0}, {0, 0}});
}

std::string VLMomentsCell::screenText() const {
    return videoDurationLabel->text();
}
