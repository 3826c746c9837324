#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class VLProgressView;

/// Each call optional.
class VLProgressViewDelegate {
public:
    virtual ~VLProgressViewDelegate() = default;
    virtual void cancelButtonPressed(VLProgressView& view) { (void)view; }
    virtual void talmetDownloadButtonPressed(VLProgressView& view) { (void)view; }
    virtual void talmetPlayButtonPressed(VLProgressView& view) { (void)view; }
    virtual void talmetWaitingButtonPressed(VLProgressView& view) { (void)view; }
};

/// The download of one item in a list row (a bordered bar) or over a
/// thumbnail (a veil with a pause, play or waiting button, cell types 2 and 5).
/// The owner pushes progress, style and state; the view observes nothing.
/// The state calls and `returnControlsToDefault` may come from any thread:
/// off the main thread they are handed to it, without waiting.
class VLProgressView : public pf::View {
public:
    VLProgressView(const pf::Rect& frame, long type);
    /// `initWithFrame:andType:`.
    static std::shared_ptr<VLProgressView> create(const pf::Rect& frame, long type = 4);
    ~VLProgressView() override;

    long tableViewCellType() const { return type_; }
    void setTableViewCellType(long type);
    void configureForType(long type, bool atInit);
    void resetStyleDependentUI();
    void returnControlsToDefault();

    double progress() const { return progress_; }
    /// Clamped to [0, 1]; NaN counts as 0.
    void setProgress(double progress);
    long downloadProgressStyle() const { return style_; }
    /// Stores the value only.
    void setDownloadProgressStyle(long style) { style_ = style; }
    /// 0 to 4; any other value changes nothing.
    void changeDownloadProgressWithStyle(long style);

    // Type 2 only.
    void setDownloadingState();
    void setPausedState();
    void setDownloadFinishedState();
    void setWaitingState();
    /// Any type.
    void setClearState();
    // Any type: the view and its overlay shown.
    void setMovingItemsState();
    void setDeletingItemsState();
    void setCopyingItemsState();
    void setWaitingForFileOperationItemsState();

    void layoutSubviews() override;

    const std::shared_ptr<pf::Button>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<pf::ImageView>& emptyBar() const { return emptyBar_; }
    const std::shared_ptr<pf::ImageView>& progressBar() const { return progressBar_; }
    const std::shared_ptr<pf::ImageView>& progressBarIndicator() const { return indicator_; }
    const std::shared_ptr<pf::View>& talmetDownloadProgressView() const { return overlay_; }
    const std::shared_ptr<pf::Button>& talmetDownloadButton() const { return downloadButton_; }
    const std::shared_ptr<pf::Button>& talmetPlayButton() const { return playButton_; }
    const std::shared_ptr<pf::Button>& talmetWatingDownloadButton() const { return waitingButton_; }
    std::shared_ptr<VLProgressViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLProgressViewDelegate>& d) { delegate_ = d; }
    bool hideCancelButton() const { return hideCancelButton_; }
    void setHideCancelButton(bool h) { hideCancelButton_ = h; }

protected:
    void setupDefaults();

private:
    /// Off the main thread: queues the call there and answers true.
    bool handedToMain(void (VLProgressView::*method)());
    void hideAllControls();
    void showOverlayForFileOperation();
    void createObjectIfNeeded();
    void setBarImages(const char* empty, const char* filled, const char* indicator);

    std::shared_ptr<pf::Button> cancelButton_;
    std::shared_ptr<pf::ImageView> progressBar_;
    std::shared_ptr<pf::ImageView> emptyBar_;
    std::shared_ptr<pf::ImageView> indicator_;
    std::shared_ptr<pf::View> overlay_;
    std::shared_ptr<pf::Button> downloadButton_;
    std::shared_ptr<pf::Button> playButton_;
    std::shared_ptr<pf::Button> waitingButton_;
    long type_ = 4;
    long style_ = 0;
    double progress_ = 0;
    std::weak_ptr<VLProgressViewDelegate> delegate_;
    bool hideCancelButton_ = false;
};
