#pragma once

// The content view of a list row, built from one of three named layouts
// (phone songs, phone, tablet). It holds the row's labels, images, download
// buttons and overlays and passes the download buttons' actions on.

#include <memory>

#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLMarrowindOverlayView.h"
#include "app/toolkit/VLProgressView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class VLBaseItem;

inline constexpr char kVLListStyleCellViewNib[] = "VLListStyleCellView";
inline constexpr char kVLListStyleCellViewiPhoneNib[] = "VLListStyleCellViewiPhone";
inline constexpr char kVLListStyleSongCellViewiPhoneNib[] = "VLListStyleSongCellViewiPhone";

/// Receives the four download buttons' actions; each optional (false: not answered).
class VLListStyleCellViewDelegate {
public:
    virtual ~VLListStyleCellViewDelegate() = default;
    virtual bool onWaiting(const std::shared_ptr<pf::Button>& sender) { return (void)sender, false; }
    virtual bool onDownload(const std::shared_ptr<pf::Button>& sender) { return (void)sender, false; }
    virtual bool onPause(const std::shared_ptr<pf::Button>& sender) { return (void)sender, false; }
    virtual bool onPlay(const std::shared_ptr<pf::Button>& sender) { return (void)sender, false; }
};

class VLListStyleCellView : public pf::View {
public:
    using pf::View::View;

    /// `initWithFrame:forItemType:smallScreen:`: the layout chosen by the item's
    /// class and the flag; an empty view (no subviews) when the layout's last
    /// top-level object is not a content view.
    static std::shared_ptr<VLListStyleCellView> create(const pf::Rect& frame, const VLBaseItem* item, bool smallScreen);
    /// The layout name `create` loads.
    static const char* layoutNameForItem(const VLBaseItem* item, bool smallScreen);
    /// Registers the three layouts (those not registered yet).
    static void registerLayouts();

    void setFrame(const pf::Rect& frame) override;
    void layoutSubviews() override;

    void onWaiting(const std::shared_ptr<pf::Button>& sender);
    void onDownload(const std::shared_ptr<pf::Button>& sender);
    void onPause(const std::shared_ptr<pf::Button>& sender);
    void onPlay(const std::shared_ptr<pf::Button>& sender);

    std::shared_ptr<VLListStyleCellViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLListStyleCellViewDelegate>& d) { delegate_ = d; }

    // Outlets, set by the layout.
    std::shared_ptr<pf::Button> pauseDownloadButton;
    std::shared_ptr<pf::Button> inProgressDownloadButton;
    std::shared_ptr<pf::Button> waitingDownloadButton;
    std::shared_ptr<pf::Button> finishedDownloadButton;
    std::shared_ptr<pf::ImageView> thumbnailImageView;
    std::shared_ptr<pf::ImageView> checkMarkImageView;
    std::shared_ptr<pf::ImageView> unsupportedIndicatorImageView;
    std::shared_ptr<pf::ImageView> cloudStorageSyncIndicatorImageView;
    std::shared_ptr<pf::ImageView> songPlayedIndicator;
    std::shared_ptr<pf::Label> titleLabel;
    std::shared_ptr<pf::Label> representedItemDetailsLabel1;
    std::shared_ptr<pf::Label> representedItemDetailsLabel2;
    std::shared_ptr<pf::Label> representedItemDetailsLabel3;
    std::shared_ptr<pf::Label> itemCountLabel;
    std::shared_ptr<VLActivityIOverlayView> activityOverlayView;
    std::shared_ptr<VLProgressView> progressView;
    std::shared_ptr<VLMarrowindOverlayView> marrowindProgressView;

private:
    std::weak_ptr<VLListStyleCellViewDelegate> delegate_;
};
