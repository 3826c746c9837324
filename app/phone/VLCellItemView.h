#pragma once

// The view of one thumbnail tile, built from the named layout "VLCellItemView":
// image, title, check mark, group corner, cloud badge, incompatibility mark,
// progress view, operation overlay and export spinner. Passive: its
// controller (VLCellItemHelper) sets everything it shows.

#include <memory>
#include <string>

#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLMarrowindOverlayView.h"
#include "app/toolkit/VLProgressView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

inline constexpr char kVLCellItemViewNib[] = "VLCellItemView";

class VLCellItemView : public pf::View {
public:
    using pf::View::View;
    /// `initWithFrame:`: the layout's view at its design size when the
    /// layout's last top-level object is a tile view, else an empty one with
    /// the given frame.
    static std::shared_ptr<VLCellItemView> create(const pf::Rect& frame = {});
    static void registerLayout();

    void showMark(bool show);
    void showGroupIndicator(bool show);
    void showActivityOverlayWithTitle(const std::string& title);
    void hideActivityOverlay();
    /// Fits the view into the rectangle keeping its own aspect ratio.
    void setFrame(const pf::Rect& frame) override;
    void layoutSubviews() override;
    /// Places the progress view: the whole image for a hosted-service video,
    /// else a band at the foot of the image, above the title.
    void updateProgressDisplay();

    std::shared_ptr<pf::ImageView> placeholderImageView;
    std::shared_ptr<pf::Label> titleLabel;
    std::shared_ptr<pf::ImageView> checkMark;
    std::shared_ptr<pf::ImageView> smallFolderIndicatorView;
    std::shared_ptr<pf::ImageView> cloudStorageBadgeImageView;
    std::shared_ptr<pf::ImageView> incompatibilityIndicatorView;
    std::shared_ptr<VLProgressView> progressView;
    std::shared_ptr<VLMarrowindOverlayView> marrowindProgressView;
    std::shared_ptr<VLActivityIOverlayView> activityOverlayView;
    /// 2 points outside the image; the tap flicker animates it.
    std::shared_ptr<pf::Layer> borderLayer;
    bool downloadTypeWAN = false;

private:
    void createObjects();
};
