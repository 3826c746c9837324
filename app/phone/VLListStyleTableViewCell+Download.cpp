// The download look of a list row: the progress bar, and for videos of a
// hosted-service device the record lookup, the partial-file measurement, the
// four buttons, the per-second speed estimate and the slow-download style.

#include <cmath>
#include <exception>

#include "app/core/VLBaseItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/content/VLDataManager.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/phone/VLCellEnvironment.h"
#include "app/phone/VLDownloadRecordQueries.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/FileManager.h"

namespace {

// The estimate takes the bytes gained between two ticks as bytes per second without dividing by
// the interval, so another interval would also change the meaning of the two limits below.
constexpr double kRowSpeedInterval = 1.0;
constexpr double kRowSlowDownloadDelay = 5.0;
// At 9 KiB per second or less a download counts as slow and at 11 or more as fast again. A speed
// of 10 changes nothing, which keeps the style from flickering around a single limit.
constexpr std::uint64_t kRowSlowKiB = 9;
constexpr std::uint64_t kRowFastKiB = 11;

// These values go to the progress view as plain numbers, and setRepresentedItem passes 0 as a
// literal, so they can't be renumbered here alone.
enum RowDownloadStyle : long {
    kRowStyleInProgress = 0,
    kRowStyleEstimating = 1,
    kRowStyleSlow = 2,
    kRowStylePaused = 3,
    kRowStyleWaiting = 4,
};

// Both 1 and 2 count as paused; updateProgressView treats a record with another status as waiting.
bool pausedStatus(long status) {
    return status == 1 || status == 2;
}

}  // namespace

// False without an item, so callers may dereference item_ once this returned true. The selected
// agent is read afresh on each call, so the answer can change while the row keeps its item.
bool VLListStyleTableViewCell::isRemoteVideo() const {
    return item_ && std::dynamic_pointer_cast<VLVideoItem>(item_) && !item_->isLocalContentItem() &&
           VLCellEnvironment::current()->hasSelectedAgent();
}

std::optional<VLVorrelVideoDownloadRecord> VLListStyleTableViewCell::lookUpRecord() const {
    // Needs item_ to be set. A row in local folder mode is looked up by the temporary download
    // URL, other rows by the item's own URL.
    auto queries = VLDownloadRecordQueries::current();
    if (localFolderItem_) return queries->getDownloadingItemForTemporaryItemWithURL(item_->downloadTempURL());
    return queries->getVorrelVideoDownloadingItemWithURL(item_->itemUrl());
}

// Step 9 of showing an item, for every video.
void VLListStyleTableViewCell::runVideoSteps() {
    // Expects item_ to be a video already, as setRepresentedItem checks before the call. It
    // prepares the bar only; the buttons follow at the end of setRepresentedItem through
    // updateProgressView.
    const auto& progress = cellView_->progressView;
    const bool remote = isRemoteVideo();
    if (remote && progress) progress->setTableViewCellType(0);
    contentView()->setBackgroundColor(defaultScreenBackgroundColor());
    std::optional<VLVorrelVideoDownloadRecord> record = lookUpRecord();
    if (record && pausedStatus(record->downloadStatus) && progress)
        progress->changeDownloadProgressWithStyle(kRowStylePaused);
    // A remote video's progress is measured from its partial file, while other videos report their
    // own.
    if (remote)
        measurePartialFile();
    else if (progress)
        progress->setProgress(item_->progress());
}

// Sets the bar to the size of the partial file divided by the expected size. Outside local folder
// mode, 30,000,000 bytes on disk of a recorded 120,000,000 show as 0.25.
void VLListStyleTableViewCell::measurePartialFile() {
    const auto& progress = cellView_->progressView;
    if (!progress) return;
    std::optional<std::string> path =
        VLLocalContentManager::sharedInstance()->tempDownloadPathForUrl(item_->itemUrl(), 1);
    auto files = pf::FileManager::defaultManager();
    // With nothing on disk to measure, the item's own progress is the best value there is.
    if (!path || !files->fileExistsAtPath(*path)) {
        progress->setProgress(item_->progress());
        return;
    }
    try {
        pf::ErrorPtr error;
        std::optional<pf::Dictionary> attributes = files->attributesOfItemAtPath(*path, &error);
        // The bar keeps what it showed before when the file's attributes can't be read.
        if (!attributes) {
            VLFileLog(4, 8, "Error reading file attributes: %@", error ? error->localizedDescription() : std::string());
            return;
        }
        const double onDisk = (*attributes)[pf::kFileSize].doubleValue();
        std::optional<VLVorrelVideoDownloadRecord> record = lookUpRecord();
        // The archived record may decode to a dictionary or to an item, and both forms are tried
        // below. Without a record the value stays empty and the bar isn't touched.
        pf::Value decoded = record
                                ? VLDownloadRecordQueries::current()->unarchiveDownloadingItem(record->downloadingItem)
                                : pf::Value();
        double expected = onDisk;
        if (const pf::Dictionary* dictionary = decoded.dictionary()) expected = (*dictionary)["size"].doubleValue();
        auto decodedItem = decoded.objectAs<VLBaseItem>();
        if ((!record || !localFolderItem_) && decodedItem) expected = static_cast<double>(decodedItem->size());
        // Only a decoded video that is still unfinished brings up the bar. An expected size of
        // zero gives 0 instead of a division by zero.
        if (auto video = std::dynamic_pointer_cast<VLVideoItem>(decodedItem); video && video->progress() < 1) {
            progress->setHidden(false);
            progress->setProgress(expected > 0 ? onDisk / expected : 0);
        }
    } catch (const std::exception& failure) {
        // A record that cannot be read is ignored.
        VLFileLog(4, 8, "Error reading file attributes: %@", std::string(failure.what()));
    }
}

// Chooses the bar's visibility and the button from the stored record. The first setHidden is a
// default that the branches for a remote video may override.
void VLListStyleTableViewCell::updateProgressView() {
    const auto& progress = cellView_->progressView;
    if (!progress) return;
    progress->setHidden(!(item_ && item_->downloading()));
    if (!isRemoteVideo()) {
        setClearState();
        return;
    }
    // A finished video needs no record lookup, so this returns before the query.
    if (item_->isCompletelyDownloaded()) {
        showPlayButton();
        return;
    }
    std::optional<VLVorrelVideoDownloadRecord> record = lookUpRecord();
    // Hides the buttons first, because the last branch may end without showing one.
    setClearState();
    if (record && pausedStatus(record->downloadStatus)) {
        showDownloadButton();
        progress->changeDownloadProgressWithStyle(kRowStylePaused);
        progress->setHidden(false);
    } else if (record) {
        // The waiting button stays until progressChanged sees a value between 0 and 1 and puts the
        // pause button in its place.
        showWaitingButton();
        progress->setHidden(false);
        resetEstimateRemainingDurationTimer();
    } else {
        // A missing URL is tested as an empty string.
        if (VLLocalContentManager::isURLATemporaryFile(item_->itemUrl().value_or("")))
            showWaitingButton();
        else
            progress->setHidden(true);
        stopEstimateRemainingDurationTimer();
        stopCountdownTimer();
    }
    // Bytes have to arrive again after a state change before a low speed can start the
    // slow-download countdown.
    downloadStarted_ = false;
}

// Runs on the main thread from applyPendingChanges. A value of 0 just moves the bar; values
// strictly between 0 and 1 mean a running download, and exactly 1 a finished one.
void VLListStyleTableViewCell::progressChanged(double value) {
    const auto& progress = cellView_->progressView;
    if (!progress) return;
    progress->setProgress(value);
    const bool video = std::dynamic_pointer_cast<VLVideoItem>(item_) != nullptr;
    if (value > 0 && value < 1) {
        const auto& resume = cellView_->inProgressDownloadButton;
        // While the resume button is visible the row shows a paused download, and a progress
        // change must not swap that button for pause.
        if ((!resume || resume->isHidden()) && video) showPauseButton();
        if (progress->downloadProgressStyle() != kRowStyleInProgress)
            progress->changeDownloadProgressWithStyle(kRowStyleInProgress);
    } else if (value == 1 && video) {
        showPlayButton();
    }
}

void VLListStyleTableViewCell::updateCellProgressViewforDownloadState(const pf::Notification& notification) {
    const auto& progress = cellView_->progressView;
    if (!progress) return;
    progress->setHidden(!(item_ && item_->downloading()));
    // The notification reaches all rows, so only the row whose item has this URL reacts, and only
    // if it was waiting. An item without a URL compares unequal to any string.
    const pf::Value& url = notification.userInfo()[kVLURLOfCurrentExecutingDownlod];
    if (item_ && url.isString() && item_->itemUrl() == url.stringValue() &&
        progress->downloadProgressStyle() == kRowStyleWaiting)
        progress->changeDownloadProgressWithStyle(kRowStyleEstimating);
}

// ---- The four buttons

namespace {

// The four buttons share one frame, so at most one may be visible. Passing null hides them all,
// since no existing button equals null.
void showOnly(VLListStyleCellView& view, const std::shared_ptr<pf::Button>& shown) {
    for (const auto& button : {view.pauseDownloadButton, view.inProgressDownloadButton, view.waitingDownloadButton,
                               view.finishedDownloadButton})
        if (button) button->setHidden(button != shown);
}

}  // namespace

// progressChanged asks for buttons on any video, so the check here and in the methods below keeps
// them off videos that aren't remote.
void VLListStyleTableViewCell::showPauseButton() {
    if (isRemoteVideo()) showOnly(*cellView_, cellView_->pauseDownloadButton);
}
// This button is the one offered for a paused record.
void VLListStyleTableViewCell::showDownloadButton() {
    if (isRemoteVideo()) showOnly(*cellView_, cellView_->inProgressDownloadButton);
}
void VLListStyleTableViewCell::showWaitingButton() {
    if (isRemoteVideo()) showOnly(*cellView_, cellView_->waitingDownloadButton);
}
void VLListStyleTableViewCell::showPlayButton() {
    if (isRemoteVideo()) showOnly(*cellView_, cellView_->finishedDownloadButton);
}
void VLListStyleTableViewCell::setClearState() {
    if (isRemoteVideo()) showOnly(*cellView_, nullptr);
}

// ---- Speed estimate and slow-download countdown

void VLListStyleTableViewCell::estimateDownloadSpeed() {
    if (!item_) return;
    // Bytes so far are the size times the progress. With 10,485,760 bytes, a step from 0.5 to
    // 0.5005 is 5,242 bytes in a second, or 5 KiB after truncation, which counts as slow.
    const double downloaded = static_cast<double>(item_->size()) * item_->progress();
    const double delta = downloaded - static_cast<double>(lastSavedBit_);
    // Progress can fall back when a download restarts; such a step counts as zero, because a
    // negative value can't be converted to an unsigned one.
    const std::uint64_t bytes = delta > 0 ? static_cast<std::uint64_t>(delta) : 0;
    if (bytes > 0) downloadStarted_ = true;
    lastSavedBit_ = downloaded > 0 ? static_cast<std::uint64_t>(downloaded) : 0;
    const std::uint64_t kib = static_cast<std::uint64_t>(static_cast<double>(bytes) * (1.0 / 1024));
    const auto& progress = cellView_->progressView;
    if (!progress) return;
    // A countdown starts only after bytes have arrived at least once, so a download that hasn't
    // begun isn't called slow. The timer check keeps later ticks from starting the five seconds
    // over.
    if (kib <= kRowSlowKiB && downloadStarted_ && progress->downloadProgressStyle() == kRowStyleInProgress &&
        !countdownTimer_) {
        startCountdownTimer();
        return;
    }
    // Ends the slow look once the speed has recovered.
    if (kib >= kRowFastKiB && item_->downloading()) progress->setDownloadProgressStyle(kRowStyleInProgress);
}

void VLListStyleTableViewCell::resetEstimateRemainingDurationTimer() {
    // Stopping first guarantees that a row never has two estimates running, which would split each
    // second's bytes between them.
    stopEstimateRemainingDurationTimer();
    // The timer holds the row weakly, so a running estimate never keeps it alive.
    std::weak_ptr<VLListStyleTableViewCell> weak = self();
    speedTimer_ = pf::Timer::scheduledTimer(kRowSpeedInterval, true, [weak](pf::Timer&) {
        if (auto cell = weak.lock()) cell->estimateDownloadSpeed();
    });
}

void VLListStyleTableViewCell::stopEstimateRemainingDurationTimer() {
    if (speedTimer_ && speedTimer_->isValid()) speedTimer_->invalidate();
    speedTimer_.reset();
}

// Waits five seconds before the slow style appears, once per start.
void VLListStyleTableViewCell::startCountdownTimer() {
    stopCountdownTimer();
    std::weak_ptr<VLListStyleTableViewCell> weak = self();
    countdownTimer_ = pf::Timer::scheduledTimer(kRowSlowDownloadDelay, false, [weak](pf::Timer&) {
        auto cell = weak.lock();
        if (!cell) return;
        // The estimate reads a set timer as a countdown in progress, so a fired one must be
        // cleared or no further countdown could start.
        cell->countdownTimer_.reset();
        cell->changeProgressStyleForSlowDownload();
    });
}

void VLListStyleTableViewCell::stopCountdownTimer() {
    if (countdownTimer_ && countdownTimer_->isValid()) countdownTimer_->invalidate();
    countdownTimer_.reset();
}

void VLListStyleTableViewCell::changeProgressStyleForSlowDownload() {
    if (cellView_->progressView) cellView_->progressView->changeDownloadProgressWithStyle(kRowStyleSlow);
}

// ---- Cancel

void VLListStyleTableViewCell::cancelButtonPressed(VLProgressView& view) {
    view.changeDownloadProgressWithStyle(kRowStyleInProgress);
    if (!item_) return;
    // The copy keeps this item alive and unchanged for the calls below, even if one of them leads
    // to the row showing another item.
    auto item = item_;
    if (std::dynamic_pointer_cast<VLPhotoItem>(item)) VLDownloadRecordQueries::current()->cancelImageItem(item, false);
    item->setProgress(0);
    item->setDownloading(false);
    VLDataManager::sharedInstance()->cancelItemDownload(item, false);
    // Brings the overlay in line with the item's state after the cancel.
    updateMarrowindProgressView();
}
