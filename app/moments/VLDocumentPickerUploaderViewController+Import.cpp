// Import: the picked file is copied into the temporary folder off the main
// thread and the copy handed to the network manager's import upload, while
// the application's connection switches to the device and the screen closes.
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLDeviceHardwareUtils.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/moments/VLDocumentPickerConstants.h"
#include "app/moments/VLDocumentPickerUploaderViewController.h"
#include "app/transfers/VLNetManager+Import.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFolderItem.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/UUID.h"
#include "platform/system/Analytics.h"
#include "platform/ui/AlertController.h"

// Reports one of three outcomes: lacksSpace set, error set, or path set. The caller tests path
// first, so it must stay empty on both failures.
VLDocumentPickerUploaderViewController::CopyResult VLDocumentPickerUploaderViewController::copyToTemporaryFolder(
    const std::string& sourcePath) {
    CopyResult result;
    if (!VLDeviceHardwareUtils::hasEnoughDiskSpaceToCopyFileAtPath(sourcePath)) {
        result.lacksSpace = true;
        return result;
    }
    const std::string extension = pf::pathExtension(sourcePath);
    // A fresh UUID keeps two imports of the same file from colliding in the temporary folder,
    // while the extension is kept: "photo.jpg" becomes the UUID plus ".jpg", and "README" becomes
    // the bare UUID without a trailing dot.
    const std::string name = pf::UUID().UUIDString() + (extension.empty() ? "" : "." + extension);
    const std::string destination = pf::stringByAppendingPathComponent(pf::Home::temporaryDirectory(), name);
    // A copy that fails leaves nothing behind.
    if (!pf::FileManager::defaultManager()->copyItemAtPath(sourcePath, destination, &result.error)) {
        // Makes sure a failed copy carries an error even when the file manager gave none.
        if (!result.error) result.error = pf::Error::create(pf::kCocoaErrorDomain, pf::kFileWriteUnknownError);
        return result;
    }
    result.path = destination;
    return result;
}

// A failed copy gets an untitled alert with the general error text; a full phone gets a title and
// the advice to free some space. The single button only dismisses.
std::shared_ptr<pf::AlertController> VLDocumentPickerUploaderViewController::spaceProblemAlert(bool copyFailed) {
    auto alert =
        copyFailed ? pf::AlertController::alertControllerWithTitle(
                         "", VLLocalizedString(kVLShareExtensionUnexpectedErrorTitle), pf::AlertControllerStyle::Alert)
                   : pf::AlertController::alertControllerWithTitle(
                         VLLocalizedString(kVLShareExtensionMobileDeviceSpaceFullTitle),
                         VLLocalizedString(kVLShareExtensionFreeUpSomeSpaceTitle), pf::AlertControllerStyle::Alert);
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLShareExtensionDismissButtonTitle),
                                                      pf::AlertActionStyle::Default));
    return alert;
}

// The alert goes to the delegate because onImport has already begun closing this screen by the
// time the copy's result arrives. Without a delegate nothing is shown.
void VLDocumentPickerUploaderViewController::didEncounterSpaceProblem(bool copyFailed) {
    if (auto d = delegate()) d->didEncounterSpaceProblemWithAlert(spaceProblemAlert(copyFailed));
}

// Device, address, folder and credentials are all read here, before the work is queued and before
// the connection switches. The background work uses these values and not the screen's state, so
// later changes to the selection cannot redirect the upload.
void VLDocumentPickerUploaderViewController::onImport() {
    if (!sourceFileURL_) return;
    if (auto app = VLAppDelegateProvider::current(); app && app->googleDataFormatTracker())
        app->googleDataFormatTracker()->sendEvent(kVLEAnalyticsCategoryActivity, kVLImportAnalyticsAction,
                                                  kVLImportAnalyticsLabel, std::nullopt);
    const VLEZRVDevicePtr device = deviceManager()->currentDevice();
    const std::optional<std::string> address = deviceAddressForDevice(device);
    // Until a folder with a URL has been opened, the file goes to the root of the partition.
    const std::string folderPath =
        currentFolder() && currentFolder()->url ? *currentFolder()->url : rootPartitionPath();
    const auto authentication = device ? device->zrvAuthenticationInfo() : nullptr;
    // The work holds the screen until it ends, and lets it go on the main thread.
    auto keep = self<VLDocumentPickerUploaderViewController>();
    std::weak_ptr<VLDocumentPickerUploaderViewController> weak = keep;
    pf::DispatchQueue::global().async(
        [weak, keep = std::move(keep), source = sourceFileURL_, address, authentication, folderPath]() mutable {
            // The block is mutable so that keep is really moved out of it. In a const block the
            // move would be a copy, and the block's own reference could be the last one, released
            // on the background thread.
            copyAndUpload(weak, std::move(keep), source, address, authentication, folderPath);
        });
    // Does not wait for the copy, which may still be running; the upload was given its address
    // above and does not read it from the switched connection.
    if (device) connectToSelectedDevice(device);
    // The delegate puts the application's root screen back.
    onCancel();
}

// Runs on a background queue. Each way out, whether failure, no address or upload, passes keep to
// a block on the main queue, and a new exit must do the same.
void VLDocumentPickerUploaderViewController::copyAndUpload(const std::weak_ptr<VLDocumentPickerUploaderViewController>&,
                                                           std::shared_ptr<VLDocumentPickerUploaderViewController> keep,
                                                           pf::URLPtr source, std::optional<std::string> address,
                                                           std::shared_ptr<VLEZRVAuthenticationInfo> authentication,
                                                           std::string folderPath) {
    const std::string sourcePath = source->path();
    const CopyResult copy = copyToTemporaryFolder(sourcePath);
    if (copy.path.empty()) {
        // Nothing to upload: the user hears why.
        if (!copy.lacksSpace)
            VLFileLog(VLLogLevelError, VLLogContextSys, "Import copy failed: %@",
                      copy.error ? copy.error->description() : std::string());
        // The flag is inverted: lacksSpace true becomes copyFailed false, which selects the alert
        // about space.
        pf::DispatchQueue::main().async(
            [keep = std::move(keep), lacksSpace = copy.lacksSpace] { keep->didEncounterSpaceProblem(!lacksSpace); });
        return;
    }
    if (!address) {
        // No device took the file: its copy goes again.
        pf::FileManager::defaultManager()->removeItemAtPath(copy.path);
        // The empty block exists for its capture alone: it carries the reference to the main
        // queue, so the screen is not destroyed on this thread.
        pf::DispatchQueue::main().async([keep = std::move(keep)] {});
        return;
    }
    // The temporary copy has a random name, so the original one is taken from the source path and
    // passed along. The copy is not removed here once it is handed over.
    VLNetManagerImport::sharedInstance()->uploadTemporaryFile(copy.path, pf::lastPathComponent(sourcePath), *address,
                                                              authentication, folderPath);
    // The notice follows the hand-over by one second, not the end of the upload, and says nothing
    // of its success. The screen is held until then because the delegate is looked up only when
    // the block runs.
    pf::DispatchQueue::main().after(kVLImportChosenFolderNoticeDelay, [keep = std::move(keep)] {
        if (auto d = keep->delegate()) d->didChooseAFolder();
    });
}
