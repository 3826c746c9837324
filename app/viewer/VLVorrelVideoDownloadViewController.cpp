/*
 * Shows one video's download and lets the user cancel, pause, delete or replay it. Loading builds
 * the controls, looks the download up through the installed neighbours, starts a transfer if none
 * is under way, and then observes the item's progress and the service. Four states decide what is
 * visible: each hides the state controls, reveals its own set and lays the view out again. A
 * repeating timer turns the growth in received bytes into a remaining time, and its first growth
 * moves the screen from waiting to downloading. Finishing, pausing, confirmed cancelling and
 * losing the service all end in dismissViewAnimated, which stops that timer.
 */
#include "app/viewer/VLVorrelVideoDownloadViewController.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressView.h"

namespace {

bool downloadOnPad() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

/// The screen without the downloads of the network manager: it finds no record and starts nothing.
class VLVorrelDownloadNoNeighbours : public VLVorrelDownloadNeighbours {
public:
    // With no record found, viewDidLoad goes on to downloadItem, which is empty here, so no
    // transfer begins.
    std::optional<VLVorrelDownloadRecord> getVorrelVideoDownloadingItemWithURL(const std::string&) override {
        return std::nullopt;
    }
    std::optional<VLVorrelDownloadRecord> getDownloadingItemForTemporaryItemWithURL(const std::string&) override {
        return std::nullopt;
    }
    std::optional<VLVorrelDownloadRecord> getDownloadingItemFromAllDevicesForTemporaryItemWithURL(
        const std::string&) override {
        return std::nullopt;
    }
    void downloadItem(const std::shared_ptr<VLVideoItem>&) override {}
    void setStateForItemWithURL(long, const std::string&) override {}
    void cancelItem(const std::shared_ptr<VLVideoItem>&, bool) override {}
    void cancelItemDownload(const std::shared_ptr<VLVideoItem>&, bool) override {}
    void removeFromDatabaseItem(const std::shared_ptr<VLVideoItem>&) override {}
    void playVideoAgain(const std::shared_ptr<VLVideoItem>&) override {}
};

// Gives 0 for no path, an empty path or a file that cannot be read. The error_code overload keeps
// a missing partial file from throwing, and the caller then falls back on the item's own progress.
std::uint64_t downloadPartialFileSize(const std::optional<std::string>& path) {
    if (!path || path->empty()) return 0;
    std::error_code ec;
    const auto size = std::filesystem::file_size(*path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

void downloadLog(const char* method, const std::string& message) {
    // The message is passed as an argument and not as the format, so a percent sign in it is
    // printed as it stands.
    VLFileLogFrom("VLVorrelVideoDownloadViewController", method, VLLogLevelInfo, VLLogContextShowC, "%@", message);
}

}  // namespace

VLVorrelVideoDownloadViewController::VLVorrelVideoDownloadViewController() = default;

VLVorrelVideoDownloadViewController::~VLVorrelVideoDownloadViewController() {
    // The timer's callback would notice the dead screen only at its next tick; this ends it at
    // once.
    if (estimationTimer_) estimationTimer_->invalidate();
    progressObservation_.reset();
    serviceObservation_.reset();
}

std::shared_ptr<VLVorrelDownloadNeighbours> VLVorrelVideoDownloadViewController::neighbours() const {
    static const auto none = std::make_shared<VLVorrelDownloadNoNeighbours>();
    auto installed = VLVorrelDownloadNeighboursProvider::current();
    return installed ? installed : none;
}

void VLVorrelVideoDownloadViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    navigationItem()->setTitle(VLLocalizedString("Download details"));
    if (downloadOnPad()) {
        // Added before any label or button, so that it lies behind them.
        auto gradient = pf::GradientLayer::layer();
        gradient->setFrame({0, 0, 500, view()->bounds().height()});
        gradient->setCornerRadius(10);
        gradient->setColors({pf::Color::colorWithWhite(0, 0.7), pf::Color::colorWithWhite(0, 0.6),
                             pf::Color::colorWithWhite(0, 0.5), pf::Color::colorWithWhite(0, 0.4)});
        gradient->setLocations({0, 0.5, 0.8, 1.0});
        view()->layer()->addSublayer(gradient);
    }
    view()->setClipsToBounds(true);
    view()->setBackgroundColor(pf::Color::blackColor());
    // The screen keeps its buttons, observations and timer, and their closures point back to it. A
    // strong pointer in them would form a cycle and the screen would never be destroyed.
    std::weak_ptr<VLVorrelVideoDownloadViewController> weak =
        std::dynamic_pointer_cast<VLVorrelVideoDownloadViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItem(
        pf::BarButtonItem::withTitle(VLLocalizedString("Done"), pf::BarButtonItemStyle::Plain, [weak] {
            if (auto s = weak.lock()) s->onDone(true);
        }));

    // Labels start hidden and are revealed by a state. A null text makes an empty label, filled in
    // later with the title, the byte count or the estimate.
    auto label = [&](const char* text) {
        auto l = pf::Label::create({});
        l->setBackgroundColor(pf::Color::clearColor());
        l->setTextColor(pf::Color::whiteColor());
        l->setHidden(true);
        l->setNumberOfLines(0);
        auto font = defaultFootnoteTextFont();
        l->setFont(font);
        l->setAdjustsFontSizeToFitWidth(true);
        // The factor is relative to the font, so the text shrinks to 8 points at the least: a
        // 16-point font gives 0.5. The size check keeps a zero out of the division.
        if (font && font->pointSize() > 0) l->setMinimumScaleFactor(8 / font->pointSize());
        l->setText(text ? VLLocalizedString(text) : std::string());
        view()->addSubview(l);
        return l;
    };
    currentItemTitleLabel_ = label(nullptr);
    currentItemTitleLabel_->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);
    currentItemTitleLabel_->setFont(defaultBodyTextFont());
    progressLabel_ = label(nullptr);
    estimationLabel_ = label(nullptr);
    estimationLabel_->setTextAlignment(pf::TextAlignment::Right);
    generationEstimationsLabel_ = label("Determining file size and download speed");
    infoLabel_ = label(
        "Your file may be played once it finishes downloading. You may try to play it immediately, but your playback "
        "experience may be poor, depending on your Internet connection.");
    waitingForDownloadLabel_ = label("Download will begin when the current download is completed or canceled");
    cancelDownloadLabel_ = label("Cancel Download");
    pauseDownloadLabel_ = label("Pause Download");
    deleteLocalFileLabel_ = label("Delete the local copy of this file.");
    dontDeleteLocalFileLabel_ = label("Don't delete and return to previous screen.");
    playVideoAgainLabel_ = label("Watch this video again.");

    // The pressed look is found by adding "_down" to the image name, so an image passed here needs
    // a counterpart under that name.
    auto button = [&](const char* image, std::function<void()> action) {
        auto b = pf::Button::buttonWithType(pf::ButtonType::Custom);
        b->setBackgroundImage(pf::Image::imageNamed(image));
        b->setBackgroundImage(pf::Image::imageNamed(std::string(image) + "_down"), pf::kControlStateHighlighted);
        b->setHidden(true);
        b->addTarget(std::move(action), pf::kControlEventTouchUpInside);
        view()->addSubview(b);
        return b;
    };
    cancelDownloadButton_ = button("ico_content_overlay_cancel_opaque", [weak] {
        if (auto s = weak.lock()) s->onCancelDownload();
    });
    resumePauseDownloadButton_ = button("ico_content_overlay_pause_opaque", [weak] {
        if (auto s = weak.lock()) s->onPauseOrResume();
    });
    backButton_ = button("ico_content_overlay_back_opaque", [weak] {
        if (auto s = weak.lock()) s->onBack(true);
    });
    playVideoAgainButton_ = button("ico_content_overlay_back_opaque", [weak] {
        if (auto s = weak.lock()) s->onPlayViewAgain();
    });
    // On the phone this button stays null, which is why layoutSubviews tests it. hideAll leaves it
    // out, so on the tablet the way to close remains visible in each state.
    if (downloadOnPad()) {
        closeDownloadOverlayButton_ = button("ico_download_overlay", [weak] {
            if (auto s = weak.lock()) s->dismissViewAnimated(true);
        });
        closeDownloadOverlayButton_->setHidden(false);
    }
    // layoutSubviews takes this view as the sign that the controls exist, so it has to be created
    // after all of them.
    progressView_ = pf::ProgressView::create(pf::ProgressViewStyle::Bar);
    view()->addSubview(progressView_);
    layoutSubviews();

    // Without an item the screen gets no observers and no timer, and its state controls stay
    // hidden.
    if (auto item = currentVideoItem_) {
        auto n = neighbours();
        std::optional<VLVorrelDownloadRecord> record;
        // Local content is known by the URL of its partial file, other items by their remote URL.
        if (presentForLocalContent_)
            record = n->getDownloadingItemForTemporaryItemWithURL(item->downloadTempURL().value_or(""));
        else
            record = n->getVorrelVideoDownloadingItemWithURL(item->itemUrl().value_or(""));
        // No record also reads as 0 here, so the start condition below tests the record itself as
        // well: no record or status 1 can start the item, a record with status 0 cannot.
        const long status = record ? record->downloadStatus : 0;
        // For local content without a record of its own, the search is widened to all devices. A
        // hit there keeps the screen from starting the same file a second time.
        std::optional<VLVorrelDownloadRecord> elsewhere;
        if (!record && presentForLocalContent_)
            elsewhere =
                n->getDownloadingItemFromAllDevicesForTemporaryItemWithURL(item->downloadTempURL().value_or(""));
        // A status of 0 is a download already running or queued; 1 resumes from the partial file.
        if ((!record || status != 0) && !elsewhere && !item->isCompletelyDownloaded()) n->downloadItem(item);
        currentItemTitleLabel_->setText(pf::format(VLLocalizedString("Download %@"), item->title().value_or("")));
        // A finished item passes through this state too; viewWillAppear runs after loading and
        // switches it to the watched state.
        setStateWaitingForDownload();
        progressObservation_ = item->observe("progress", 0, [weak](pf::Observable*, const pf::Dictionary&) {
            if (auto s = weak.lock()) s->progressChanged();
        });
        serviceObservation_ = VLPelloranConnectionManager::sharedInstance()->observe(
            kVLServiceOK, 0, [weak](pf::Observable*, const pf::Dictionary&) {
                if (auto s = weak.lock()) s->serviceChanged();
            });
        // Bytes already here are not one second's progress: the first estimate counts from them. A paused
        // download's item says 0 (its progress goes with the request), its partial file holds them.
        lastSavedBit_ = std::max(static_cast<std::uint64_t>(static_cast<double>(item->size()) * item->progress()),
                                 downloadPartialFileSize(item->downloadTempURL()));
        restartEstimateTimer();
    }
}

// The old timer is stopped first, so two never run side by side. They would share lastSavedBit_,
// and each would see only part of the growth.
void VLVorrelVideoDownloadViewController::restartEstimateTimer() {
    if (estimationTimer_ && estimationTimer_->isValid()) estimationTimer_->invalidate();
    std::weak_ptr<VLVorrelVideoDownloadViewController> weak =
        std::dynamic_pointer_cast<VLVorrelVideoDownloadViewController>(shared_from_this());
    estimationTimer_ = pf::Timer::scheduledTimer(kEstimateInterval, true, [weak](pf::Timer& timer) {
        if (auto s = weak.lock())
            s->estimateRemainingTime();
        else
            timer.invalidate();
    });
}

void VLVorrelVideoDownloadViewController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    auto item = currentVideoItem_;
    if (!item) return;
    // A finished item needs no progress figures and goes straight to the watched state.
    if (item->isCompletelyDownloaded()) {
        setStateWatchedVideo();
        return;
    }
    // Sets the bar and the text now instead of waiting for the next progress report. The label may
    // still be hidden, and then the text is ready when the downloading state reveals it.
    progressView_->setProgress(static_cast<float>(item->progress()));
    progressLabel_->setText(receivedText());
}

// Bytes received are derived from the fraction: a size of 200,000,000 at progress 0.25 gives
// 50,000,000. Needs an item, which both callers check first.
std::string VLVorrelVideoDownloadViewController::receivedText() const {
    const auto& item = currentVideoItem_;
    const auto size = item->size();
    const auto received = static_cast<std::uint64_t>(static_cast<double>(size) * item->progress());
    return pf::format(VLLocalizedString("%@ of %@"), humanReadableStringWithBytesValue(received),
                      humanReadableStringWithBytesValue(size));
}

// Takes the growth since the last tick as the speed. With a size of 1,000,000, 400,000 bytes at
// the last tick and 500,000 now, the growth is 100,000 and the 500,000 left give an estimate of 5.
void VLVorrelVideoDownloadViewController::estimateRemainingTime() {
    auto item = currentVideoItem_;
    if (!item) return;
    const double size = static_cast<double>(item->size());
    const auto received = static_cast<std::uint64_t>(size * item->progress());
    // Nothing reported yet (a resumed request's first report is still to come): the bytes counted stay.
    if (received == 0) return;
    // If progress falls back, the growth counts as 0 instead of wrapping round in the unsigned
    // subtraction. The lower count is still saved, so the next tick measures from there.
    const std::uint64_t delta = received > lastSavedBit_ ? received - lastSavedBit_ : 0;
    lastSavedBit_ = received;
    // A tick without growth leaves the last estimate standing, and the return also keeps a zero
    // out of the division below.
    if (delta == 0 || !item->downloading()) return;
    // This label is visible in the waiting state alone, so the switch happens once, at the first
    // growth. An open deletion question is not swept away by a tick, because the label is hidden
    // there.
    if (!generationEstimationsLabel_->isHidden()) setStateDownloading();
    const std::uint64_t total = item->size();
    // The division drops the fraction: 250 bytes left at 100 a tick count as 2.
    const std::uint64_t remaining = (total > lastSavedBit_ ? total - lastSavedBit_ : 0) / delta;
    estimationLabel_->setText(
        pf::format(VLLocalizedString("%@ est"), displayFileDuration(static_cast<double>(remaining), 0)));
}

void VLVorrelVideoDownloadViewController::progressChanged() {
    auto item = currentVideoItem_;
    if (!item) return;
    const double fraction = item->progress();
    progressView_->setProgress(static_cast<float>(fraction), false);
    // A finished download closes the screen; the watched state is shown when the item is opened
    // again.
    if (fraction == 1.0) {
        onDone(true);
        return;
    }
    progressLabel_->setText(receivedText());
}

void VLVorrelVideoDownloadViewController::serviceChanged() {
    // Other changes of the service value leave the screen open.
    if (VLPelloranConnectionManager::sharedInstance()->serviceOK() == 0 && isViewLoaded()) onDone(true);
}

// ---- States

void VLVorrelVideoDownloadViewController::hideAll() {
    // A label or button that belongs to a state must be listed here, or it would stay visible in
    // the next one. The progress bar is not listed and so shows in all states.
    for (const auto& l : {currentItemTitleLabel_, progressLabel_, estimationLabel_, generationEstimationsLabel_,
                          infoLabel_, waitingForDownloadLabel_, cancelDownloadLabel_, pauseDownloadLabel_,
                          deleteLocalFileLabel_, dontDeleteLocalFileLabel_, playVideoAgainLabel_})
        l->setHidden(true);
    for (const auto& b : {cancelDownloadButton_, resumePauseDownloadButton_, backButton_, playVideoAgainButton_})
        b->setHidden(true);
}

void VLVorrelVideoDownloadViewController::setStateWaitingForDownload() {
    hideAll();
    state_ = State::waiting;
    for (const auto& l :
         {currentItemTitleLabel_, generationEstimationsLabel_, waitingForDownloadLabel_, cancelDownloadLabel_})
        l->setHidden(false);
    // The watched and deletion states put another text on this same label, so it is set back here.
    cancelDownloadLabel_->setText(VLLocalizedString("Cancel Download"));
    cancelDownloadButton_->setHidden(false);
    layoutSubviews();
}

// Needs an item, since its title is read. Entered at the first measured growth, or from onBack
// when bytes have already been counted.
void VLVorrelVideoDownloadViewController::setStateDownloading() {
    hideAll();
    state_ = State::downloading;
    auto item = currentVideoItem_;
    currentItemTitleLabel_->setText(pf::format(VLLocalizedString("Downloading %@"), item->title().value_or("")));
    for (const auto& l : {currentItemTitleLabel_, progressLabel_, estimationLabel_, infoLabel_, pauseDownloadLabel_,
                          cancelDownloadLabel_})
        l->setHidden(false);
    cancelDownloadLabel_->setText(VLLocalizedString("Cancel Download"));
    resumePauseDownloadButton_->setHidden(false);
    cancelDownloadButton_->setHidden(false);
    // Has to come after the visibility changes, because the place of the cancel button depends on
    // whether the pause button is hidden.
    layoutSubviews();
}

void VLVorrelVideoDownloadViewController::setStateWatchedVideo() {
    hideAll();
    state_ = State::watched;
    auto item = currentVideoItem_;
    currentItemTitleLabel_->setText(pf::format(VLLocalizedString("Watched %@"), item->title().value_or("")));
    estimationLabel_->setText(VLLocalizedString("Done"));
    progressLabel_->setText(humanReadableStringWithBytesValue(item->size()));
    for (const auto& l :
         {currentItemTitleLabel_, progressLabel_, estimationLabel_, cancelDownloadLabel_, playVideoAgainLabel_})
        l->setHidden(false);
    // The cancel button doubles as the delete button here. onCancelDownload sees a completely
    // downloaded item and deletes it without asking first.
    cancelDownloadLabel_->setText(VLLocalizedString("Delete the local copy of this file."));
    cancelDownloadButton_->setHidden(false);
    playVideoAgainButton_->setHidden(false);
    layoutSubviews();
}

// Asks before an unfinished download is thrown away. The cancel button now confirms, and the
// visible back button is what tells onCancelDownload that the question has been put.
void VLVorrelVideoDownloadViewController::setStateConfirmLocalFileDeletion() {
    hideAll();
    state_ = State::confirmDeletion;
    auto item = currentVideoItem_;
    // An item that is not downloading at this moment gets the "Watched" title.
    currentItemTitleLabel_->setText(pf::format(VLLocalizedString(item->downloading() ? "Downloading %@" : "Watched %@"),
                                               item->title().value_or("")));
    estimationLabel_->setText(VLLocalizedString("Done"));
    progressLabel_->setText(humanReadableStringWithBytesValue(item->size()));
    for (const auto& l :
         {currentItemTitleLabel_, progressLabel_, estimationLabel_, cancelDownloadLabel_, dontDeleteLocalFileLabel_})
        l->setHidden(false);
    cancelDownloadLabel_->setText(VLLocalizedString("Delete the local copy of this file."));
    cancelDownloadButton_->setHidden(false);
    backButton_->setHidden(false);
    layoutSubviews();
}

// ---- Layout

void VLVorrelVideoDownloadViewController::layoutSubviews() {
    // Does nothing until viewDidLoad has built the controls, so an early call is allowed.
    if (!progressView_) return;
    const double W = view()->bounds().width();
    // Half the width between the 15-point margins. A width of 320 gives 145, so the received text
    // spans 15 to 160 and the estimate 160 to 305.
    const double h = std::floor((W - 30) / 2);
    const bool pad = downloadOnPad();
    if (closeDownloadOverlayButton_) closeDownloadOverlayButton_->setFrame({W - 45, 20, 25, 25});
    // On the tablet the title ends at W - 60, clear of the close button that begins at W - 45.
    currentItemTitleLabel_->setFrame({15, 15, pad ? W - 75 : W - 30, 30});
    progressView_->setFrame({15, 45, W - 30, progressView_->frame().height()});
    progressLabel_->setFrame({15, 45, h, 30});
    estimationLabel_->setFrame({W - 15 - h, 45, h, 30});
    generationEstimationsLabel_->setFrame({15, 75, W - 30, 40});
    infoLabel_->setFrame({15, 115, W - 30, 80});
    waitingForDownloadLabel_->setFrame({15, 115, W - 30, 80});
    deleteLocalFileLabel_->setFrame({95, 205, W - 140, 60});
    const double w = pad ? (W - 140) / 2 : W - 140;
    resumePauseDownloadButton_->setFrame({15, 205, 60, 60});
    pauseDownloadLabel_->setFrame({95, 205, w, 60});
    // The cancel button has three places. Without a pause button it takes that button's place in
    // the first row; beside a visible one it moves to the right half on the tablet, and to a
    // second row on the phone.
    if (resumePauseDownloadButton_->isHidden()) {
        cancelDownloadButton_->setFrame({15, 205, 60, 60});
        cancelDownloadLabel_->setFrame({95, 205, W - 140, 60});
    } else if (pad) {
        cancelDownloadButton_->setFrame({h + 15, 205, 60, 60});
        cancelDownloadLabel_->setFrame({h + 95, 205, w, 60});
    } else {
        cancelDownloadButton_->setFrame({15, 275, 60, 60});
        cancelDownloadLabel_->setFrame({95, 275, W - 140, 60});
    }
    // The back and replay controls can share one place because no state shows both. The phone's
    // second-row cancel button is there only in the downloading state, which shows neither.
    backButton_->setFrame({15, 275, 60, 60});
    playVideoAgainButton_->setFrame({15, 275, 60, 60});
    dontDeleteLocalFileLabel_->setFrame({95, 275, W - 140, 60});
    playVideoAgainLabel_->setFrame({95, 275, W - 140, 60});
}

bool VLVorrelVideoDownloadViewController::shouldAutorotate() const {
    return downloadOnPad();
}

unsigned long VLVorrelVideoDownloadViewController::supportedInterfaceOrientations() const {
    return downloadOnPad() ? pf::kInterfaceOrientationMaskLandscape : pf::kInterfaceOrientationMaskPortrait;
}

// Keeps to the same rule as the mask above: the tablet turns down both portrait orientations, and
// the phone accepts upright portrait alone.
bool VLVorrelVideoDownloadViewController::shouldAutorotateToInterfaceOrientation(
    pf::InterfaceOrientation orientation) const {
    const bool portrait = orientation == pf::InterfaceOrientation::Portrait ||
                          orientation == pf::InterfaceOrientation::PortraitUpsideDown;
    return downloadOnPad() ? !portrait : orientation == pf::InterfaceOrientation::Portrait;
}

// ---- Actions

void VLVorrelVideoDownloadViewController::onDone(bool withSender) {
    dismissViewAnimated(withSender);
}

void VLVorrelVideoDownloadViewController::dismissViewAnimated(bool) {
    // Stopped before closing, since the timer would go on ticking for as long as anything still
    // holds the screen.
    if (estimationTimer_) estimationTimer_->invalidate();
    if (downloadOnPad()) {
        // On the tablet the screen does not take itself down; that is left to whoever observes
        // this notification.
        pf::NotificationCenter::defaultCenter()->postNotificationName(kDismissTalmetVideoDownloadControllerNotification,
                                                                      nullptr, {});
        return;
    }
    // The phone's close never animates.
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(false);
}

// Deletes only what lies below the content manager's base path, and returns true only if something
// was really removed. An empty path, a path that cannot be resolved and a missing file all give
// false.
bool VLVorrelVideoDownloadViewController::deleteOwnFile(const std::optional<std::string>& path) {
    if (!path || path->empty()) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Both paths are resolved before they are compared, so that ".." parts and symbolic links
    // cannot make an outside file look like an inside one. The weak form also accepts a path whose
    // last parts do not exist.
    const fs::path file = fs::weakly_canonical(*path, ec);
    if (ec) return false;
    const fs::path base = fs::weakly_canonical(VLLocalContentManager::basePath(), ec);
    if (ec) return false;
    auto rel = file.lexically_relative(base);
    // With the base /data/dl, the file /data/dl/a.mp4 gives "a.mp4" and passes, while
    // /data/dl/../x/a.mp4 resolves to /data/x/a.mp4, gives "../x/a.mp4" and is refused. A lone "."
    // is the base folder itself, and an empty result means the two have no common root.
    if (rel.empty() || *rel.begin() == ".." || rel == ".") {
        downloadLog("deleteOwnFile", "refused to delete a file outside the download folders");
        return false;
    }
    return fs::remove(file, ec);
}

void VLVorrelVideoDownloadViewController::onCancelDownload() {
    auto item = currentVideoItem_;
    if (!item) return;
    // The first tap on an unfinished item only puts the question. The second finds the back button
    // visible and goes on; a finished item skips the question.
    if (backButton_->isHidden() && !item->isCompletelyDownloaded()) {
        setStateConfirmLocalFileDeletion();
        return;
    }
    item->setProgress(0);
    auto n = neighbours();
    // A running transfer is cancelled for good, with suspend false, and its record is removed as
    // well, so that it is not found again as a download to continue.
    if (item->downloading()) {
        n->cancelItemDownload(item, false);
        n->removeFromDatabaseItem(item);
    } else if (item->isCompletelyDownloaded()) {
        item->removeFromWatchedList();
        const auto path = item->pathToDownloadedItem();
        // The local content entry is dropped only when the file was really removed.
        if (deleteOwnFile(path)) VLLocalContentManager::sharedInstance()->deleteLocalItemWithPath(path);
        item->setDownloading(item->downloading());
        // Listeners learn which item went by its URL, which is empty if the item has none.
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLDeleteDownloadedItemNotification, nullptr,
            pf::Dictionary{{kVLTitleOfDeletedItemKey, item->url().value_or("")}});
    } else {
        // A failed removal of the partial file is ignored.
        (void)deleteOwnFile(item->downloadTempURL());
        // This branch is for a download neither running nor finished, such as a paused one. Its
        // record goes along with the partial file.
        n->removeFromDatabaseItem(item);
    }
    dismissViewAnimated(true);
}

// The action pauses and closes the screen. Resuming happens on opening it again: the status 1
// stored here makes viewDidLoad call downloadItem.
void VLVorrelVideoDownloadViewController::onPauseOrResume() {
    auto item = currentVideoItem_;
    if (!item) return;
    auto n = neighbours();
    n->setStateForItemWithURL(1, item->itemUrl().value_or(""));
    // Suspend is true here, while giving the download up passes false.
    n->cancelItem(item, true);
    item->setDownloading(false);
    dismissViewAnimated(true);
}

// Leaves the deletion question for the state that fits the item now, worked out afresh and not
// remembered. Counted bytes come first and lead to downloading, then a finished item to watched,
// and anything else to waiting. Without a sender it goes directly to watched.
void VLVorrelVideoDownloadViewController::onBack(bool withSender) {
    if (!withSender) {
        setStateWatchedVideo();
    } else if (lastSavedBit_ != 0) {
        setStateDownloading();
    } else if (currentVideoItem_ && currentVideoItem_->isCompletelyDownloaded()) {
        setStateWatchedVideo();
    } else {
        setStateWaitingForDownload();
    }
}

void VLVorrelVideoDownloadViewController::onPlayViewAgain() {
    // Closes first, because the replay is handed to the list screen's dispatcher and not presented
    // from here.
    dismissViewAnimated(false);
    if (currentVideoItem_) neighbours()->playVideoAgain(currentVideoItem_);
}
