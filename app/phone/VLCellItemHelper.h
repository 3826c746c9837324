#pragma once

// The controller of one thumbnail tile: it owns the tile view, holds the item
// the tile shows and keeps the view in step with it (image, title, marks,
// badges, overlay, download state, export spinner), and turns taps and long
// presses into cell-item delegate calls. Item changes may come on any
// thread; they are coalesced and applied on the main thread.

#include <memory>
#include <atomic>

#include "app/phone/VLCellItemDelegate.h"
#include "app/phone/VLCellItemView.h"
#include "app/toolkit/VLMarrowindOverlayView.h"
#include "app/toolkit/VLProgressView.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Object.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

class VLBaseItem;

class VLCellItemHelper : public pf::Object,
                         public std::enable_shared_from_this<VLCellItemHelper>,
                         public pf::KeyValueObserver,
                         public pf::GestureRecognizerDelegate,
                         public VLProgressViewDelegate,
                         public VLMarrowindOverlayViewDelegate {
public:
    VLCellItemHelper() = default;
    /// `init`.
    static std::shared_ptr<VLCellItemHelper> create();
    ~VLCellItemHelper() override;

    const std::shared_ptr<VLBaseItem>& representedItem() const { return item_; }
    void setRepresentedItem(const std::shared_ptr<VLBaseItem>& item);
    const std::shared_ptr<VLCellItemView>& itemView() const { return itemView_; }
    long listStyle() const { return listStyle_; }
    void setListStyle(long style) { listStyle_ = style; }
    unsigned long contentType() const { return contentType_; }
    void setContentType(unsigned long type) { contentType_ = type; }
    bool isLocalContentFolder() const { return localContentFolder_; }
    void setIsLocalContentFolder(bool local) { localContentFolder_ = local; }
    bool longpressDetectionLocked() const { return longpressLocked_; }
    std::shared_ptr<VLCellItemDelegate> cellItemDelegate() const { return delegate_.lock(); }
    void setCellItemDelegate(const std::shared_ptr<VLCellItemDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<pf::TapGestureRecognizer>& tapRecognizer() const { return tap_; }
    const std::shared_ptr<pf::LongPressGestureRecognizer>& longPressRecognizer() const { return longPress_; }

    void show(bool show);
    void showMark(bool show);
    /// Redraws marks, badges and indicators, on the main thread.
    void update();
    void updateProgressView();
    void setProgres();
    void setFileOperationOverlay();
    void updateCloudStorageImageBadge();
    void setImage(const pf::ImagePtr& image);
    void layoutSubviews();

    void itemTapped(pf::GestureRecognizer& recognizer);
    void longPressAction(pf::GestureRecognizer& recognizer);
    void sendingFileToThirdPartyApp(const pf::Notification& notification);

    void cancelButtonPressed(VLProgressView& view) override;
    void talmetDownloadButtonPressed(VLProgressView& view) override;
    void talmetPlayButtonPressed(VLProgressView& view) override;
    void talmetWaitingButtonPressed(VLProgressView& view) override;
    bool cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) override;

    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    bool hasPendingUpdate() const;

private:
    enum TileChange : unsigned {
        kTileSelected = 1u << 0,
        kTileProgress = 1u << 1,
        kTileDownloading = 1u << 2,
        kTileThumbnail = 1u << 3,
        kTileOperation = 1u << 4,
        kTileOther = 1u << 5,
    };
    void createObjects();
    void applyPendingChanges();
    void applyImage();
    void applyDownloadState(long state);
    void restoreToDefaults();
    void reportTapped();

    std::shared_ptr<VLBaseItem> item_;
    std::shared_ptr<VLCellItemView> itemView_;
    std::shared_ptr<pf::TapGestureRecognizer> tap_;
    std::shared_ptr<pf::LongPressGestureRecognizer> longPress_;
    std::weak_ptr<VLCellItemDelegate> delegate_;
    long listStyle_ = 1;
    unsigned long contentType_ = 0;
    bool localContentFolder_ = false;
    bool longpressLocked_ = false;

    // Set by the observing threads, taken on main: as the rows' pending bits.
    std::atomic<unsigned> pending_{0};
    std::atomic<const void*> pendingSource_{nullptr};
};
