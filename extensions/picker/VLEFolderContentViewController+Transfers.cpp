// The folder screen's transfers and new folders: the download of a picked
// file, the upload of the host's file into the current folder, the progress
// overlay and its cancel, the failure alerts with their retry, and folder
// creation with its relist.
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLLanguageSettings.h"
#include "extensions/picker/VLEFolderContentViewController.h"
#include "extensions/shared/VLECopyItemOperationInfo.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "extensions/shared/VLEUtils.h"
#include "extensions/shared/VLEZRVDownloadInfo.h"
#include "extensions/shared/VLEZRVUploadInfo.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"

namespace {

/// The device's refusal of a folder name that exists.
constexpr long kFolderTransfersDuplicateNameCode = 2;

// A template, because downloads and uploads use separate info types with the same setters. Without
// a device the ID is set to nothing, and without authentication the user and password stay as the
// info was constructed with.
template <class Info>
void folderTransfersCredentials(Info& info, const VLEZRVDevicePtr& device) {
    info.setDeviceID(device ? device->zrvDeviceSerial() : std::nullopt);
    if (auto authentication = device ? device->zrvAuthenticationInfo() : nullptr) {
        info.setUser(authentication->user());
        info.setPassword(authentication->password());
    }
}

}  // namespace

// The message is a localization key, not the text itself. Progress goes back to 0 before the
// overlay is shown, because hideTransferOverlay leaves it at 100 and the next transfer would
// otherwise open with a full bar.
void VLEFolderContentViewController::showTransferOverlay(const std::string& message) {
    transferProgressOverlay->setOverlayMessage(VLLocalizedString(message));
    transferProgressOverlay->setProgressValue(0);
    transferProgressOverlay->setHidden(false);
}

void VLEFolderContentViewController::hideTransferOverlay() {
    transferProgressOverlay->setProgressValue(100);
    transferProgressOverlay->setHidden(true);
}

// Cancel has an empty handler, so it merely closes the alert; the retry closure runs from the
// other button. Callers should capture the screen weakly in it, as they do below, so that the
// alert does not keep the screen alive.
void VLEFolderContentViewController::presentTransferFailure(const std::string& message, std::function<void()> retry) {
    auto alert =
        pf::AlertController::alertControllerWithTitle("", VLLocalizedString(message), pf::AlertControllerStyle::Alert);
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLENewFolderAlertCancelButton),
                                                      pf::AlertActionStyle::Cancel, {}));
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLEFolderHierarchyRetryButton),
                                                      pf::AlertActionStyle::Default,
                                                      [retry = std::move(retry)](const auto&) { retry(); }));
    presentViewController(alert, true);
}

void VLEFolderContentViewController::presentUnexpectedErrorAlert() {
    auto alert = pf::AlertController::alertControllerWithTitle(
        "", VLLocalizedString(kVLShareExtensionUnexpectedErrorTitle), pf::AlertControllerStyle::Alert);
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLShareExtensionDismissButtonTitle),
                                                      pf::AlertActionStyle::Default, {}));
    presentViewController(alert, true);
}

// ---- Download (import and open)

void VLEFolderContentViewController::downloadItem(const std::shared_ptr<VLEFileItem>& item) {
    // The table's cast to a file item can give null, which ends here without a message, as does an
    // item without a URL.
    if (!item || !item->url) return;
    // The negative test comes first, because the cast to unsigned would turn -1 into a huge size.
    // A file exactly as large as the free space is refused too: 500 bytes with 500 free gives 500
    // >= 500.
    if (item->size < 0 || static_cast<std::uint64_t>(item->size) >= VLEUtils::getFreeDiskSpace()) {
        // No room on the phone: say so instead of doing nothing.
        auto alert = pf::AlertController::alertControllerWithTitle(
            VLLocalizedString(kVLShareExtensionMobileDeviceSpaceFullTitle),
            VLLocalizedString(kVLShareExtensionFreeUpSomeSpaceTitle), pf::AlertControllerStyle::Alert);
        alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLShareExtensionDismissButtonTitle),
                                                          pf::AlertActionStyle::Default, {}));
        presentViewController(alert, true);
        return;
    }
    startDownloadOfPath(*item->url);
}

void VLEFolderContentViewController::startDownloadOfPath(const std::string& path) {
    // Both the first attempt and Retry enter here. The device and its credentials are read at each
    // start, so a retry uses the device that is current at that time.
    showTransferOverlay(kVLEFolderHierarchyExportingMessage);
    auto info = std::make_shared<VLEZRVDownloadInfo>();
    info->setFilePath(path);
    folderTransfersCredentials(*info, deviceManager->currentDevice());
    operationPerformer->downloadItemWithInfo(
        info, std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this()));
}

void VLEFolderContentViewController::downloadFromPathDidDownloadData(const std::string&, std::int64_t,
                                                                     std::int64_t totalWritten, std::int64_t expected) {
    // A total of zero or less means there is nothing to divide by, and the bar stays where it is.
    // Otherwise 300 of 1200 bytes gives 25.
    if (expected > 0)
        transferProgressOverlay->setProgressValue(static_cast<double>(totalWritten) * 100 /
                                                  static_cast<double>(expected));
}

void VLEFolderContentViewController::downloadFromPathDidFinishDownloadingToURL(const std::string& path,
                                                                               const pf::URLPtr& url) {
    // The progress overlay gives way to the final one before the delegate is told, so the list
    // stays covered while the picker hands over the file. The delegate is weak and may already be
    // gone.
    hideTransferOverlay();
    finalActivityOverlayView->setHidden(false);
    if (auto picker = delegate.lock()) picker->downloadFinishedAtPath(path, url);
}

void VLEFolderContentViewController::downloadFromPathDidFailWithError(const std::string& path, const pf::ErrorPtr&) {
    hideTransferOverlay();
    std::weak_ptr<VLEFolderContentViewController> weak =
        std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this());
    // The path is all that a new attempt needs, so the closure keeps a copy of it and a weak
    // pointer to the screen.
    presentTransferFailure(kVLEFolderHierarchyDownloadFailedMessage, [weak, path] {
        if (auto me = weak.lock()) me->startDownloadOfPath(path);
    });
}

// ---- Upload (export and move)

void VLEFolderContentViewController::chooseCurrentFolder() {
    showTransferOverlay(kVLEFolderHierarchyImportingMessage);
    // Forgets the copy of an earlier upload; otherwise the finish and failure handlers could take
    // that file for this one.
    movedCopyURL_.reset();
    const auto device = deviceManager->currentDevice();
    // Outside export and move, or without a source or a folder, no copy is made. movedCopyURL_
    // then stays empty, and the finish handler reports the URL it is given.
    if (!isExportOrMove() || !exportSourceURL || !currentFolderURL) {
        startUploadOfFile(exportSourceURL);
        return;
    }
    // Both modes upload a copy in the picker's storage, and the host is
    // granted that copy: the upload's own body file is the multipart form.
    auto copy = std::make_shared<VLECopyItemOperationInfo>();
    copy->setDeviceID(device ? device->zrvDeviceSerial() : std::nullopt);
    // The target is the open folder plus the source's file name: "/Docs" and "a.txt" give
    // "/Docs/a.txt".
    copy->setZrvFolderPath(pf::stringByAppendingPathComponent(*currentFolderURL, exportSourceURL->lastPathComponent()));
    copy->setSourceFileURL(exportSourceURL);
    std::weak_ptr<VLEFolderContentViewController> weak =
        std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this());
    fileOperationUtils->copyItemWithCopyInfo(copy, [weak](const pf::URLPtr& url, bool success, const pf::ErrorPtr&) {
        auto me = weak.lock();
        if (!me) return;
        // Success without a URL counts as a failure, since there would be nothing to upload. Retry
        // goes back to the start of chooseCurrentFolder here, because no copy exists yet that
        // could be reused.
        if (!success || !url) {
            me->hideTransferOverlay();
            me->presentTransferFailure(kVLEFolderHierarchyUploadFailedMessage, [weak] {
                if (auto self = weak.lock()) self->chooseCurrentFolder();
            });
            return;
        }
        // Recorded before the upload starts, so that both of its end handlers find the copy.
        me->movedCopyURL_ = url;
        me->startUploadOfFile(url);
    });
}

void VLEFolderContentViewController::startUploadOfFile(const pf::URLPtr& file) {
    auto info = std::make_shared<VLEZRVUploadInfo>();
    // The device and the current folder are read here and not passed in, so a retried upload goes
    // to the folder that is open when Retry is tapped.
    folderTransfersCredentials(*info, deviceManager->currentDevice());
    info->setZrvFolder(currentFolderURL);
    info->setFileURL(file);
    info->setForceWrite(true);
    operationPerformer->uploadItemWithInfo(
        info, std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this()));
}

void VLEFolderContentViewController::multipartUploadToPathDidUploadData(const std::string&, std::int64_t,
                                                                        std::int64_t total, std::int64_t expected,
                                                                        bool building) {
    if (expected <= 0) return;
    // Building the body fills the first quarter of the bar and sending it the other three. Halfway
    // through building gives 0.5 * 25 = 12.5, and halfway through sending gives 25 + 0.5 * 75 =
    // 62.5.
    const double share = static_cast<double>(total) / static_cast<double>(expected);
    // Any thread while building: the overlay moves its drawing to the main queue.
    transferProgressOverlay->setProgressValue(building ? share * 25 : 25 + share * 75);
}

void VLEFolderContentViewController::multipartUploadToPathDidFinishUploadingFromURL(const std::string& path,
                                                                                    const pf::URLPtr& url) {
    hideTransferOverlay();
    finalActivityOverlayView->setHidden(false);
    // For export and move the delegate gets the copy recorded by chooseCurrentFolder; the URL
    // reported by the upload is used when no copy was recorded.
    if (auto picker = delegate.lock())
        picker->uploadFinishedAtPath(path, isExportOrMove() && movedCopyURL_ ? movedCopyURL_ : url);
}

void VLEFolderContentViewController::multipartUploadToPathDidFailUploadingFromURL(const std::optional<std::string>&,
                                                                                  const pf::URLPtr&,
                                                                                  const pf::ErrorPtr&) {
    hideTransferOverlay();
    std::weak_ptr<VLEFolderContentViewController> weak =
        std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this());
    presentTransferFailure(kVLEFolderHierarchyUploadFailedMessage, [weak] {
        auto me = weak.lock();
        if (!me) return;
        // The failure has hidden the overlay, so it is brought back with progress at 0 before the
        // second attempt.
        me->showTransferOverlay(kVLEFolderHierarchyImportingMessage);
        // The copy made the first time, nothing copied again.
        me->startUploadOfFile(me->movedCopyURL_ ? me->movedCopyURL_ : me->exportSourceURL);
    });
}

void VLEFolderContentViewController::didDissmissOverlay() {
    // An export can be cancelled in either of its phases, while the local copy is made or while
    // the upload runs, so both are told to stop.
    operationPerformer->cancelTransfers();
    if (fileOperationUtils) fileOperationUtils->cancelFileOperations();
}

// ---- New folders

void VLEFolderContentViewController::createNewFolder() {
    startCreateFolderWithDuplicateName(std::nullopt);
}

// Serves the first request, without a name, and the repeat after the device has refused a name
// that exists; the alert is then given the refused name.
void VLEFolderContentViewController::startCreateFolderWithDuplicateName(const std::optional<std::string>& name) {
    auto alert = VLENewFolderAlertController::loadFromNib();
    alert->delegate = std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this());
    if (name) alert->setDuplicateFolderName(name);
    presentViewController(alert, false);
}

void VLEFolderContentViewController::controllerDidCancel() {
    // After a refused name the activity overlay is still up beneath the alert, left there by
    // controllerDidSaveWithFolderName. Cancelling has to take it away, or the list would stay
    // covered.
    activityOverlay->setHidden(true);
    dismissViewControllerAnimated(false);
}

void VLEFolderContentViewController::controllerDidSaveWithFolderName(const std::string& name) {
    // The name alert is closed first, since the answer may present another alert on this screen.
    dismissViewControllerAnimated(false);
    activityOverlay->setHidden(false);
    // The name is URL-encoded before it is joined to the folder's path. With no folder listed yet,
    // the root path stands in.
    const std::string path = pf::stringByAppendingPathComponent(currentFolderURL.value_or("/"), encodedURLString(name));
    const auto device = deviceManager->currentDevice();
    std::weak_ptr<VLEFolderContentViewController> weak =
        std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this());
    operationPerformer->createNewfolderWithPath(
        path, device ? device->zrvAuthenticationInfo() : nullptr,
        [weak](const std::string& made, const pf::Value&, const pf::ErrorPtr& error) {
            auto me = weak.lock();
            if (!me) return;
            if (!error) {
                // The activity overlay stays up through the delay and the relist; the end of
                // fetchHierarchyInFolder takes it down. The folder is read when the delay is over,
                // so the one open at that time is listed.
                pf::DispatchQueue::main().after(kVLEFolderContentRelistDelay, [weak] {
                    if (auto self = weak.lock()) self->fetchHierarchyInFolder(self->currentFolderItem);
                });
                return;
            }
            // Domain and code are compared together, as a code has a meaning only within its
            // domain. The refused name is recovered from the last component of the path in the
            // answer.
            if (error->domain() == VLECreateFolderErrorDomain && error->code() == kFolderTransfersDuplicateNameCode) {
                me->startCreateFolderWithDuplicateName(pf::lastPathComponent(made));
                return;
            }
            // Not left covered: the overlay goes and the user hears of it.
            me->activityOverlay->setHidden(true);
            me->presentUnexpectedErrorAlert();
        });
}
