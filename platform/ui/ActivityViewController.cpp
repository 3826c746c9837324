#include "platform/ui/ActivityViewController.h"

#include <algorithm>

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/SheetView.h"

namespace pf {

namespace {

std::vector<std::string> defaultActivities() {
    return {kActivityTypeCopyToPasteboard, kActivityTypeMail, kActivityTypeMessage, kActivityTypePrint};
}

std::vector<std::string>& available() {
    static std::vector<std::string> types = defaultActivities();
    return types;
}

}  // namespace

ActivityViewController::ActivityViewController(Array activityItems) : items_(std::move(activityItems)) {}

ActivityViewController::~ActivityViewController() = default;

void ActivityViewController::setAvailableActivityTypes(std::vector<std::string> types) {
    available() = std::move(types);
}

const std::vector<std::string>& ActivityViewController::availableActivityTypes() {
    return available();
}

void ActivityViewController::resetForTesting() {
    available() = defaultActivities();
}

std::string ActivityViewController::titleForActivityType(const std::string& type) {
    if (type == kActivityTypeMail) return "Mail";
    if (type == kActivityTypeMessage) return "Message";
    if (type == kActivityTypeCopyToPasteboard) return "Copy";
    if (type == kActivityTypePrint) return "Print";
    if (type == kActivityTypeSaveToCameraRoll) return "Save Image";
    if (type == kActivityTypeAssignToContact) return "Assign to Contact";
    return type;
}

std::vector<std::string> ActivityViewController::offeredActivityTypes() const {
    std::vector<std::string> out;
    for (auto& t : available())
        if (std::find(excluded_.begin(), excluded_.end(), t) == excluded_.end()) out.push_back(t);
    return out;
}

void ActivityViewController::loadView() {
    std::weak_ptr<ActivityViewController> weak = self<ActivityViewController>();
    std::vector<internal::SheetButton> buttons;
    for (auto& t : offeredActivityTypes())
        buttons.push_back({titleForActivityType(t), [weak, t] {
                               if (auto me = weak.lock()) me->userPerformActivity(t);
                           }});
    buttons.push_back({kCancelTitle, [weak] {
                           if (auto me = weak.lock()) me->userCancel();
                       }});
    Size s = Screen::mainScreen()->bounds().size;
    setView(internal::makeSheetView(Rect(0, 0, s.width, s.height), {}, buttons));
}

void ActivityViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    finished_ = false;
}

bool ActivityViewController::presentationKeepsPresenterVisible(ModalPresentationStyle) const {
    return true;
}

void ActivityViewController::finish(std::string type, bool completed) {
    finished_ = true;
    std::weak_ptr<ActivityViewController> weak = self<ActivityViewController>();
    dismissViewControllerAnimated(true, [weak, type, completed] {
        auto me = weak.lock();
        if (me && me->completion_) me->completion_(type, completed, {}, nullptr);
    });
}

bool ActivityViewController::userPerformActivity(const std::string& type) {
    if (finished_ || !presentingViewController()) return false;
    auto offered = offeredActivityTypes();
    if (std::find(offered.begin(), offered.end(), type) == offered.end()) return false;
    finish(type, true);
    return true;
}

bool ActivityViewController::userCancel() {
    if (finished_ || !presentingViewController()) return false;
    finish("", false);
    return true;
}

}  // namespace pf
