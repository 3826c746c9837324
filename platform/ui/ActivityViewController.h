#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

namespace pf {

class ExtensionHost;
class ExtensionScreenView;

/// The call a share extension's process answers to take a share request:
/// the items, each its type identifiers and a path (a file of the host's) or
/// bytes. Its result tells whether the request was completed and the items
/// it returned (each with its number of attachments); its error, or the
/// process's end, is a cancel.
inline constexpr char kShareExtensionRequestCall[] = "beginShareRequest";
inline constexpr char kShareExtensionItemsKey[] = "items";
inline constexpr char kShareExtensionTypesKey[] = "types";
inline constexpr char kShareExtensionPathKey[] = "path";
inline constexpr char kShareExtensionDataKey[] = "data";
inline constexpr char kShareExtensionCompletedKey[] = "completed";
inline constexpr char kShareExtensionReturnedItemsKey[] = "returnedItems";
inline constexpr char kShareExtensionAttachmentsKey[] = "attachments";

inline constexpr const char* kActivityTypeMail = "UIActivityTypeMail";
inline constexpr const char* kActivityTypeMessage = "UIActivityTypeMessage";
inline constexpr const char* kActivityTypeCopyToPasteboard = "UIActivityTypeCopyToPasteboard";
inline constexpr const char* kActivityTypePrint = "UIActivityTypePrint";
inline constexpr const char* kActivityTypeSaveToCameraRoll = "UIActivityTypeSaveToCameraRoll";
inline constexpr const char* kActivityTypeAssignToContact = "UIActivityTypeAssignToContact";

/// The share sheet for some items: a button per activity the system offers
/// (a stand-in setting, less the excluded ones) and Cancel. The user's
/// choice dismisses the sheet and then calls the completion handler.
class ActivityViewController : public ViewController {
public:
    static constexpr const char* kCancelTitle = "Cancel";
    using CompletionWithItemsHandler = std::function<void(const std::string& activityType, bool completed,
                                                          const Array& returnedItems, const ErrorPtr& error)>;

    /// Application activities of the app's own are not modelled.
    explicit ActivityViewController(Array activityItems);
    ~ActivityViewController() override;
    static std::shared_ptr<ActivityViewController> create(Array activityItems) {
        return std::make_shared<ActivityViewController>(std::move(activityItems));
    }

    const Array& activityItems() const { return items_; }
    const std::vector<std::string>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<std::string> types) { excluded_ = std::move(types); }
    void setCompletionWithItemsHandler(CompletionWithItemsHandler handler) { completion_ = std::move(handler); }
    /// What the sheet offers.
    std::vector<std::string> offeredActivityTypes() const;

    // Stand-in settings (reset by UITestDriver::reset): the system's activities, by default
    // copy, mail, message and print.
    static void setAvailableActivityTypes(std::vector<std::string> types);
    static const std::vector<std::string>& availableActivityTypes();
    static void resetForTesting();
    /// The title of an activity's button.
    static std::string titleForActivityType(const std::string& type);

    /// A share extension that runs as a process of its own: the sheet offers
    /// it (after the system's activities) under its activity type, and
    /// picking it hands the items to that process; the sheet closes when the
    /// extension ends the request.
    struct ShareExtension {
        std::shared_ptr<ExtensionHost> host;
        std::string title;
    };
    static void registerShareExtension(const std::string& activityType, ShareExtension extension);
    static void unregisterShareExtension(const std::string& activityType);
    /// The channel form of the items: file URLs as paths, images as PNG bytes,
    /// bytes and text as they are, and item providers as what they load.
    static Array shareRequestItems(const Array& activityItems);

    // The user's part, for tests.
    bool userPerformActivity(const std::string& type);
    bool userCancel();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    bool presentationKeepsPresenterVisible(ModalPresentationStyle style) const override;

private:
    void finish(std::string type, bool completed, Array returnedItems = {}, ErrorPtr error = nullptr);
    void handToShareExtension(const std::string& type, const ShareExtension& extension);

    Array items_;
    std::vector<std::string> excluded_;
    CompletionWithItemsHandler completion_;
    bool finished_ = false;
    std::shared_ptr<ExtensionScreenView> extensionScreen_;
};

using ActivityViewControllerPtr = std::shared_ptr<ActivityViewController>;

}  // namespace pf
