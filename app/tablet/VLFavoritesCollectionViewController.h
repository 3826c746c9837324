#pragma once

// The favourites: the current device's pins in 15 sections by kind, in
// title order. A tap opens a pin's target after a HEAD check of its file
// (folders and pins without a path skip it), from the stored item or else
// rebuilt from the pin's archive; root-view pins open through the browse
// menu. A long press starts selecting; a target that is gone offers to
// remove the pin. With no pins the empty state fades in. The listing
// follows the connected device: a switch rebuilds the fetched-results
// controller over the new device's pins. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/tablet/VLCollectionViewController.h"

namespace pf {
class ImageView;
class Label;
}  // namespace pf

class VLFavoritesCollectionViewController : public VLCollectionViewController {
public:
    static constexpr char kStoryboardName[] = "VLCollectionViewController";
    static constexpr char kStoryboardIdentifier[] = "VLFavoritesCollectionViewController";
    static constexpr double kEmptyStateDelay = 1.0;
    static constexpr double kEmptyStateFade = 0.3;
    static constexpr long kItemNoLongerAvailableAlertTag = 1068;

    VLFavoritesCollectionViewController();
    ~VLFavoritesCollectionViewController() override;
    static std::shared_ptr<VLFavoritesCollectionViewController> create() {
        return std::make_shared<VLFavoritesCollectionViewController>();
    }

    void setupFetchedResultControllerParameters();
    void setEmptyScreenElementsHidden(bool hidden);
    void handlePlayForItem(const std::shared_ptr<VLFavoriteItem>& favorite);
    void updateTitle() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void didSelectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& collectionView,
                                  const pf::IndexPath& indexPath) override;
    void didDeselectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& collectionView,
                                    const pf::IndexPath& indexPath) override;
    void willDisplayCell(const std::shared_ptr<pf::CollectionView>& collectionView,
                         const std::shared_ptr<pf::CollectionViewCell>& cell, const pf::IndexPath& indexPath) override;
    void longPress(pf::GestureRecognizer& recognizer) override;
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

    // Outlets of the empty state.
    const std::shared_ptr<pf::ImageView>& outletImgStar() const { return outletImgStar_; }
    const std::shared_ptr<pf::Label>& outletTopLabelStar() const { return outletTopLabelStar_; }
    const std::shared_ptr<pf::Label>& outletBottomLabelStar() const { return outletBottomLabelStar_; }
    /// Availability answers that came after their tap had stopped waiting (dropped).
    long droppedAvailabilityAnswers() const { return droppedAnswers_; }
    /// The device whose pins the screen lists.
    const std::optional<std::string>& listedDeviceUID() const { return listedDeviceUID_; }

private:
    void showSelectionCount();

    std::shared_ptr<pf::ImageView> outletImgStar_;
    std::shared_ptr<pf::Label> outletTopLabelStar_;
    std::shared_ptr<pf::Label> outletBottomLabelStar_;
    std::optional<std::string> listedDeviceUID_;
    // Each tap's check is answered only while that tap is still the one waiting.
    std::uint64_t tapGeneration_ = 0;
    long droppedAnswers_ = 0;
};
