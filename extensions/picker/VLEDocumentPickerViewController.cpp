/*
 * Runs the picker from preparation to dismissal. prepareForPresentationInMode builds the file
 * utilities and the performer, viewDidAppear embeds the navigation stack, and
 * configureFolderContent hands both objects to the folder screen together with the mode and the
 * host's file. Finished transfers come back through the delegate methods, which dismiss the picker
 * with the resulting URL. Preparation has to come before the first appearance, because the folder
 * screen receives whatever these pointers hold at that moment. Apart from this path, a discovery
 * notification saves the addresses of resolved devices.
 */
#include "extensions/picker/VLEDocumentPickerViewController.h"

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "extensions/picker/VLEPickerStoryboard.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEExtensionAnalytics.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "extensions/shared/VLELanguageSupport.h"
#include "extensions/shared/VLEUTIUtilities.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

constexpr char kPickerDefaultAnalyticsProperty[] = "UA-00000000-1";

}  // namespace

VLEDocumentPickerViewController::VLEDocumentPickerViewController()
    : operationPerformer(VLEZRVOperationPerformer::create()) {}

VLEDocumentPickerViewController::~VLEDocumentPickerViewController() = default;

// The default branch serves the move mode and also a value that matches none of the cases, so an
// unknown mode is reported with the move label.
const char* VLEDocumentPickerViewController::analyticsLabelForMode(unsigned long mode) {
    switch (mode) {
        case kVLEDocumentPickerModeImport:
            return kVLEAnalyticsImportModeLabel;
        case kVLEDocumentPickerModeOpen:
            return kVLEAnalyticsOpenModeLabel;
        case kVLEDocumentPickerModeExportToService:
            return kVLEAnalyticsExportModeLabel;
        default:
            return kVLEAnalyticsMoveModeLabel;
    }
}

// The performer made in the constructor is replaced here by one wired to the file utilities and
// type utilities. The storage URL is set before createStorageFolder is called, since the folder is
// made at that place.
void VLEDocumentPickerViewController::prepareForPresentationInMode(unsigned long mode) {
    fileOperationUtils = VLEFileOperationUtils::create(providerIdentifier());
    fileOperationUtils->setStorageURL(documentStorageURL());
    operationPerformer = VLEZRVOperationPerformer::create();
    operationPerformer->fileOperationUtility = fileOperationUtils;
    operationPerformer->utiUtility = std::make_shared<VLEUTIUtilities>();
    fileOperationUtils->createStorageFolder();

    tracker = VLEExtensionStartTracker(kVLEDocumentPickerAnalyticsPropertyKey, kPickerDefaultAnalyticsProperty);
    tracker->sendEvent(kVLEAnalyticsCategoryActivity, kVLEAnalyticsDocumentProviderStarted, analyticsLabelForMode(mode),
                       std::nullopt);
}

void VLEDocumentPickerViewController::viewDidLoad() {
    pf::DocumentPickerExtensionViewController::viewDidLoad();
    // The observer holds the screen weakly, so a notification that arrives after the screen is
    // gone does nothing. shared_from_this needs a shared owner, which is why this is done here and
    // not in the constructor.
    std::weak_ptr<VLEDocumentPickerViewController> weak =
        std::static_pointer_cast<VLEDocumentPickerViewController>(shared_from_this());
    resolvedObserver_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        VLResolvedABonjourServicesNotification, nullptr, [weak](const pf::Notification& notification) {
            if (auto me = weak.lock()) me->didResolveNetworkService(notification);
        });
    languageSupport = std::make_shared<VLELanguageSupport>();
    languageSupport->setCorrespondingLanguage();
}

void VLEDocumentPickerViewController::viewDidAppear(bool animated) {
    pf::DocumentPickerExtensionViewController::viewDidAppear(animated);
    // The screen can appear more than once, but the stack is embedded a single time. If the
    // storyboard gives no navigation controller, the field stays null and the next appearance
    // tries again.
    if (navigation) return;
    auto storyboard = VLEPickerStoryboard();
    navigation = std::dynamic_pointer_cast<pf::NavigationController>(
        storyboard->instantiateViewControllerWithIdentifier(kVLENavigationControllerIdentifier));
    if (!navigation) return;
    // Configured before the container's view is asked for: that loads its
    // first screen, whose load reads the mode, the performer and the file
    // utilities (the export toolbar, the discovery's delegate, the cleaning).
    if (auto folder = std::dynamic_pointer_cast<VLEFolderContentViewController>(navigation->topViewController()))
        configureFolderContent(*folder);
    // The containment order matters: the child is added first, then its view, and
    // didMoveToParentViewController closes the sequence.
    addChildViewController(navigation);
    navigation->view()->setFrame(view()->bounds());
    view()->addSubview(navigation->view());
    navigation->didMoveToParentViewController(std::static_pointer_cast<pf::ViewController>(shared_from_this()));
}

void VLEDocumentPickerViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                                      const pf::ObjectPtr& sender) {
    pf::DocumentPickerExtensionViewController::prepareForSegue(segue, sender);
    if (segue->identifier() != kVLEPresentFolderHierarchySegue) return;
    if (auto folder = std::dynamic_pointer_cast<VLEFolderContentViewController>(segue->destinationViewController()))
        configureFolderContent(*folder);
}

// The folder screen keeps its delegate weakly, so this screen can own the stack without an
// ownership cycle. For a mode above the move mode the delegate, utilities and performer are still
// set, but controllerMode and exportSourceURL keep their earlier values.
void VLEDocumentPickerViewController::configureFolderContent(VLEFolderContentViewController& folder) {
    folder.acceptanceUTIList = validTypes();
    folder.delegate = std::static_pointer_cast<VLEDocumentPickerViewController>(shared_from_this());
    folder.fileOperationUtils = fileOperationUtils;
    folder.operationPerformer = operationPerformer;
    const unsigned long mode = documentPickerMode();
    if (mode > kVLEDocumentPickerModeMoveToService) return;
    folder.controllerMode = mode;
    if (mode == kVLEDocumentPickerModeExportToService || mode == kVLEDocumentPickerModeMoveToService)
        folder.exportSourceURL = originalURL();
}

void VLEDocumentPickerViewController::downloadFinishedAtPath(const std::string&, const pf::URLPtr& downloadedFileURL) {
    // A download ends the picker in the import and open modes alone; uploadFinishedAtPath is the
    // counterpart for export and move.
    const unsigned long mode = documentPickerMode();
    if (mode == kVLEDocumentPickerModeImport || mode == kVLEDocumentPickerModeOpen)
        dismissGrantingAccessToURL(downloadedFileURL);
}

void VLEDocumentPickerViewController::uploadFinishedAtPath(const std::string&, const pf::URLPtr& uploadedFileURL) {
    const unsigned long mode = documentPickerMode();
    if (mode == kVLEDocumentPickerModeExportToService || mode == kVLEDocumentPickerModeMoveToService)
        dismissGrantingAccessToURL(uploadedFileURL);
}

void VLEDocumentPickerViewController::didResolveNetworkService(const pf::Notification& notification) {
    const pf::Value devices = notification.userInfo()["pellorans"];
    // A payload without the array is ignored as a whole, while a malformed entry is skipped by
    // itself, so the valid ones around it are still saved. The address arrives without a scheme,
    // which is added before saving.
    if (!devices.isArray()) return;
    for (const pf::Value& entry : *devices.array()) {
        if (!entry.isDictionary()) continue;
        const pf::Value serial = (*entry.dictionary())["pelloranSerial"];
        const pf::Value address = (*entry.dictionary())["pelloranIPAddress"];
        if (!serial.isString() || !address.isString()) continue;
        saveAvailableDeviceInfoForDeviceId(serial.stringValue(), "http://" + address.stringValue(), std::nullopt,
                                           std::nullopt, false);
    }
}
