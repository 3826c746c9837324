#pragma once

// The document provider's principal screen: it prepares the picker's
// storage, file utilities and device performer, reports the start, embeds
// the navigation stack with the folder screen at its root, records the
// devices found on the local network for the file provider, and ends the
// picker by granting the host the file a finished transfer left in the
// picker's storage.

#include <memory>

#include "extensions/picker/VLEFolderContentViewController.h"
#include "platform/ui/DocumentPickerExtensionViewController.h"

class VLEFileOperationUtils;
class VLELanguageSupport;
class VLEZRVOperationPerformer;
namespace pf {
class AnalyticsTracker;
class Notification;
class NotificationToken;
}  // namespace pf

/// The app-group setting naming the analytics property; a built-in default otherwise.
inline constexpr char kVLEDocumentPickerAnalyticsPropertyKey[] = "VLEDocumentPickerAnalyticsProperty";

class VLEDocumentPickerViewController : public pf::DocumentPickerExtensionViewController,
                                        public VLEFolderContentDelegate {
public:
    VLEDocumentPickerViewController();
    ~VLEDocumentPickerViewController() override;

    void prepareForPresentationInMode(unsigned long mode) override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;

    void downloadFinishedAtPath(const std::string& path, const pf::URLPtr& downloadedFileURL) override;
    void uploadFinishedAtPath(const std::string& path, const pf::URLPtr& uploadedFileURL) override;
    void didResolveNetworkService(const pf::Notification& notification);
    /// The analytics label of a mode.
    static const char* analyticsLabelForMode(unsigned long mode);
    void configureFolderContent(VLEFolderContentViewController& folder);

    std::shared_ptr<VLEFileOperationUtils> fileOperationUtils;
    std::shared_ptr<VLEZRVOperationPerformer> operationPerformer;
    std::shared_ptr<pf::AnalyticsTracker> tracker;
    std::shared_ptr<VLELanguageSupport> languageSupport;
    /// The embedded navigation controller, once the screen has appeared.
    std::shared_ptr<pf::NavigationController> navigation;

    std::string className() const override { return "VLEDocumentPickerViewController"; }

private:
    std::shared_ptr<pf::NotificationToken> resolvedObserver_;
};
