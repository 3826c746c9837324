#pragma once

// The screen that downloads a video reached through the hosted remote-access
// service onto the phone: title, progress, bytes of the total, an estimate of
// the remaining time, and pause, cancel (or delete the watched copy), back and
// play-again buttons. Shown as an overlay on the tablet's category screen,
// modally on the phone. The download records and transfers are the network
// manager's; this screen reaches them through VLVorrelDownloadNeighbours. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLServiceProvider.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"

class VLVideoItem;
namespace pf {
class Button;
class KeyValueObservation;
class Label;
class ProgressView;
class Timer;
}  // namespace pf

/// A video's download record for one hosted-service agent, as the screen reads it.
struct VLVorrelDownloadRecord {
    std::string talmetUID;
    /// 0 while the download runs or waits; 1 when the user paused it.
    long downloadStatus = 0;
    std::string videoItemURL;
    std::string tempItemURL;
};

/// What the screen asks of the downloads and the application around it.
class VLVorrelDownloadNeighbours {
public:
    virtual ~VLVorrelDownloadNeighbours() = default;
    /// Records of the selected hosted-service agent.
    virtual std::optional<VLVorrelDownloadRecord> getVorrelVideoDownloadingItemWithURL(const std::string& itemURL) = 0;
    virtual std::optional<VLVorrelDownloadRecord> getDownloadingItemForTemporaryItemWithURL(
        const std::string& tempURL) = 0;
    virtual std::optional<VLVorrelDownloadRecord> getDownloadingItemFromAllDevicesForTemporaryItemWithURL(
        const std::string& tempURL) = 0;
    virtual void downloadItem(const std::shared_ptr<VLVideoItem>& item) = 0;
    virtual void setStateForItemWithURL(long state, const std::string& itemURL) = 0;
    virtual void cancelItem(const std::shared_ptr<VLVideoItem>& item, bool suspend) = 0;
    virtual void cancelItemDownload(const std::shared_ptr<VLVideoItem>& item, bool suspend) = 0;
    virtual void removeFromDatabaseItem(const std::shared_ptr<VLVideoItem>& item) = 0;
    /// The top screen plays the video again.
    virtual void playVideoAgain(const std::shared_ptr<VLVideoItem>& item) = 0;
};

using VLVorrelDownloadNeighboursProvider = VLServiceProvider<VLVorrelDownloadNeighbours>;

class VLVorrelVideoDownloadViewController : public VLBackgroundPlaybackViewController {
public:
    enum class State { none, waiting, downloading, watched, confirmDeletion };
    static constexpr double kEstimateInterval = 1.0;

    VLVorrelVideoDownloadViewController();
    ~VLVorrelVideoDownloadViewController() override;
    static std::shared_ptr<VLVorrelVideoDownloadViewController> create() {
        return std::make_shared<VLVorrelVideoDownloadViewController>();
    }

    const std::shared_ptr<VLVideoItem>& currentVideoItem() const { return currentVideoItem_; }
    void setCurrentVideoItem(std::shared_ptr<VLVideoItem> item) { currentVideoItem_ = std::move(item); }
    bool presentForLocalContent() const { return presentForLocalContent_; }
    void setPresentForLocalContent(bool local) { presentForLocalContent_ = local; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews();
    bool shouldAutorotate() const override;
    unsigned long supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const override;

    // Actions.
    void onDone(bool withSender);
    void dismissViewAnimated(bool animated);
    void onCancelDownload();
    void onPauseOrResume();
    void onBack(bool withSender = true);
    void onPlayViewAgain();
    void estimateRemainingTime();

    State state() const { return state_; }
    std::uint64_t lastSavedBit() const { return lastSavedBit_; }
    const std::shared_ptr<pf::Label>& currentItemTitleLabel() const { return currentItemTitleLabel_; }
    const std::shared_ptr<pf::Label>& progressLabel() const { return progressLabel_; }
    const std::shared_ptr<pf::Label>& estimationLabel() const { return estimationLabel_; }
    const std::shared_ptr<pf::ProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<pf::Button>& cancelDownloadButton() const { return cancelDownloadButton_; }
    const std::shared_ptr<pf::Button>& resumePauseDownloadButton() const { return resumePauseDownloadButton_; }
    const std::shared_ptr<pf::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<pf::Button>& playVideoAgainButton() const { return playVideoAgainButton_; }
    const std::shared_ptr<pf::Label>& cancelDownloadLabel() const { return cancelDownloadLabel_; }

    std::string className() const override { return "VLVorrelVideoDownloadViewController"; }

private:
    void setStateWaitingForDownload();
    void setStateDownloading();
    void setStateWatchedVideo();
    void setStateConfirmLocalFileDeletion();
    void hideAll();
    void progressChanged();
    void serviceChanged();
    void restartEstimateTimer();
    std::string receivedText() const;
    /// Deletes a file of this item only inside the app's own download and local-content folders.
    static bool deleteOwnFile(const std::optional<std::string>& path);
    std::shared_ptr<VLVorrelDownloadNeighbours> neighbours() const;

    std::shared_ptr<VLVideoItem> currentVideoItem_;
    bool presentForLocalContent_ = false;
    State state_ = State::none;
    std::uint64_t lastSavedBit_ = 0;
    std::shared_ptr<pf::ProgressView> progressView_;
    std::shared_ptr<pf::Label> currentItemTitleLabel_, progressLabel_, estimationLabel_, generationEstimationsLabel_,
        infoLabel_, waitingForDownloadLabel_, cancelDownloadLabel_, pauseDownloadLabel_, deleteLocalFileLabel_,
        dontDeleteLocalFileLabel_, playVideoAgainLabel_;
    std::shared_ptr<pf::Button> cancelDownloadButton_, resumePauseDownloadButton_, backButton_, playVideoAgainButton_,
        closeDownloadOverlayButton_;
    std::shared_ptr<pf::Timer> estimationTimer_;
    std::shared_ptr<pf::KeyValueObservation> progressObservation_, serviceObservation_;
};
