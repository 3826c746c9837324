#pragma once

// The table row that shows one item in list mode: texts per item kind, the
// thumbnail, check mark, cloud badge, file-operation or sync overlay, the
// now-playing mark of songs, unsupported-media marks, the download bar and,
// for videos of a hosted-service device, the download look with its four
// buttons (VLListStyleTableViewCell+Download.cpp). It follows its item by
// observation: changes may come on any thread; they are coalesced and applied
// on the main thread, and the changing thread never waits for it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/phone/VLCellItemDelegate.h"
#include "app/phone/VLListStyleCellView.h"
#include "app/toolkit/VLMarrowindOverlayView.h"
#include "app/toolkit/VLProgressView.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"

class VLBaseItem;

inline constexpr char kVLListStyleTableViewCellIdentifier[] = "VLListStyleTableViewCell";
/// Row heights (points).
inline constexpr double kVLListStyleRowHeightPhone = 60;
inline constexpr double kVLListStyleRowHeightTablet = 50;
/// The date format of the rows: the calendar year, and the 12-hour clock the
/// AM/PM mark belongs to (midnight is "12:00 AM", never "00:00 AM").
inline constexpr char kVLListStyleDateFormat[] = "yyyy-MM-dd hh:mm a";

class VLListStyleTableViewCell : public pf::TableViewCell,
                                 public pf::KeyValueObserver,
                                 public pf::GestureRecognizerDelegate,
                                 public VLProgressViewDelegate,
                                 public VLMarrowindOverlayViewDelegate,
                                 public VLListStyleCellViewDelegate {
public:
    VLListStyleTableViewCell(pf::TableViewCellStyle style, std::string reuseIdentifier, bool smallScreen);
    /// `initWithStyle:reuseIdentifier:forRepresentedItem:smallScreen:`; the item only chooses the layout.
    static std::shared_ptr<VLListStyleTableViewCell> create(pf::TableViewCellStyle style,
                                                            const std::string& reuseIdentifier, const VLBaseItem* item,
                                                            bool smallScreen);
    ~VLListStyleTableViewCell() override;

    std::shared_ptr<VLCellItemDelegate> delegate() const { return delegate_.lock(); }
    /// The screen; it may also answer VLEventHandlingProtocol.
    void setDelegate(const std::shared_ptr<VLCellItemDelegate>& delegate) { delegate_ = delegate; }

    const std::shared_ptr<VLBaseItem>& representedItem() const { return item_; }
    void setRepresentedItem(const std::shared_ptr<VLBaseItem>& item);
    const std::shared_ptr<VLListStyleCellView>& listStyleCellView() const { return cellView_; }
    bool smallScreen() const { return smallScreen_; }
    bool isTableViewEditingMode() const { return editingMode_; }
    void setIsTableViewEditingMode(bool editing);
    bool isLocalFolderItem() const { return localFolderItem_; }
    void setIsLocalFolderItem(bool local) { localFolderItem_ = local; }
    bool isHomeVideosScreen() const { return homeVideosScreen_; }
    void setIsHomeVideosScreen(bool home) { homeVideosScreen_ = home; }
    bool longpressDetectionLocked() const { return longpressLocked_; }
    bool downloadStartedForRepresentedItem() const { return downloadStarted_; }
    const std::shared_ptr<pf::Timer>& downloadSpeedTimer() const { return speedTimer_; }
    const std::shared_ptr<pf::Timer>& countdownTimer() const { return countdownTimer_; }
    const std::shared_ptr<pf::LongPressGestureRecognizer>& longPressRecognizer() const { return longPress_; }
    const std::shared_ptr<pf::TapGestureRecognizer>& tapRecognizer() const { return tap_; }

    void showMark(bool show);
    void activityIndicatorIsOn(bool on);
    void stopActivityIndicator();

    void prepareForReuse() override;
    void setFrame(const pf::Rect& frame) override;

    // ---- Observation (any thread)
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    /// Main-thread updates queued and not yet run (at most one).
    bool hasPendingUpdate() const;

    // ---- Gestures
    void userTap(pf::GestureRecognizer& recognizer);
    void longPressAction(pf::GestureRecognizer& recognizer);
    bool shouldReceiveTouch(const std::shared_ptr<pf::GestureRecognizer>& recognizer,
                            const std::shared_ptr<pf::Touch>& touch) override;
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(
        const std::shared_ptr<pf::GestureRecognizer>& recognizer,
        const std::shared_ptr<pf::GestureRecognizer>& other) override;

    // ---- Delegates of the content view, progress view and overlay
    bool onWaiting(const std::shared_ptr<pf::Button>& sender) override;
    bool onDownload(const std::shared_ptr<pf::Button>& sender) override;
    bool onPause(const std::shared_ptr<pf::Button>& sender) override;
    bool onPlay(const std::shared_ptr<pf::Button>& sender) override;
    void cancelButtonPressed(VLProgressView& view) override;
    bool cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) override;

    // ---- Notifications
    void sendingFileToThirdPartyApp(const pf::Notification& notification);
    void updateCellProgressViewforDownloadState(const pf::Notification& notification);
    void documentPreviewed(const pf::Notification& notification);

    // ---- Partial refreshes
    void updateMarrowindProgressView();
    void updateUtilityView();
    void updateCloudStorageImageBadge();
    void adjustVisibilityForCurrentPlayingSongIndicator();
    void setThumbnailImage(const pf::ImagePtr& image);

    // ---- Download look (VLListStyleTableViewCell+Download.cpp)
    /// A hosted-service device is selected, the item is a video and not local content.
    bool isRemoteVideo() const;
    void updateProgressView();
    void showPauseButton();
    void showDownloadButton();
    void showWaitingButton();
    void showPlayButton();
    void setClearState();
    void estimateDownloadSpeed();
    void resetEstimateRemainingDurationTimer();
    void stopEstimateRemainingDurationTimer();
    void startCountdownTimer();
    void stopCountdownTimer();
    void changeProgressStyleForSlowDownload();

private:
    enum PendingChange : unsigned {
        kPendingSong = 1u << 0,
        kPendingOperation = 1u << 1,
        kPendingProgress = 1u << 2,
        kPendingDownloading = 1u << 3,
        kPendingSelected = 1u << 4,
        kPendingThumbnail = 1u << 5,
        kPendingSync = 1u << 6,
    };
    void setUp(const VLBaseItem* item);
    void addObserversForItem(const std::shared_ptr<VLBaseItem>& item);
    void removeObserversForItem(const std::shared_ptr<VLBaseItem>& item);
    void applyPendingChanges();
    void requestThumbnail(const std::shared_ptr<VLBaseItem>& item);
    void adjustLibraryAssetThumbnailForRepresentedItem(const std::shared_ptr<VLBaseItem>& item);
    void markUnsupportedMedia();
    void setTextColorForTitle();
    void matchFileOperations();
    void addLongPressGestureRecognizerToView();
    std::shared_ptr<VLListStyleTableViewCell> self();
    // Download look.
    void runVideoSteps();
    void measurePartialFile();
    std::optional<struct VLVorrelVideoDownloadRecord> lookUpRecord() const;
    void progressChanged(double progress);

    std::weak_ptr<VLCellItemDelegate> delegate_;
    std::shared_ptr<VLBaseItem> item_;
    std::shared_ptr<VLListStyleCellView> cellView_;
    std::shared_ptr<pf::TapGestureRecognizer> tap_;
    std::shared_ptr<pf::LongPressGestureRecognizer> longPress_;
    std::shared_ptr<pf::DateFormatter> formatter_;
    std::string formatterLocale_;
    std::shared_ptr<pf::Observable> observedDelegate_;
    std::shared_ptr<pf::Timer> speedTimer_;
    std::shared_ptr<pf::Timer> countdownTimer_;
    std::uint64_t lastSavedBit_ = 0;
    bool smallScreen_ = true;
    bool editingMode_ = false;
    bool localFolderItem_ = false;
    bool homeVideosScreen_ = false;
    bool longpressLocked_ = false;
    bool downloadStarted_ = false;

    // Written by the observing threads, read on main. The bits are the flag:
    // the change that sets the first one queues the update, the others only
    // store their values before setting theirs.
    std::atomic<unsigned> pending_{0};
    std::atomic<const void*> pendingSource_{nullptr};
    std::atomic<double> pendingProgress_{0};
};
