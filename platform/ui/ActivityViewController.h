#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

namespace pf {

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

    // The user's part, for tests.
    bool userPerformActivity(const std::string& type);
    bool userCancel();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    bool presentationKeepsPresenterVisible(ModalPresentationStyle style) const override;

private:
    void finish(std::string type, bool completed);

    Array items_;
    std::vector<std::string> excluded_;
    CompletionWithItemsHandler completion_;
    bool finished_ = false;
};

using ActivityViewControllerPtr = std::shared_ptr<ActivityViewController>;

}  // namespace pf
