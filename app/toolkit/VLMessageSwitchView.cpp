/*
 * Pairs a two-line message with a switch, using an interface file that is built in code.
 * loadFromNib registers the builder under the nib name and returns the view it makes, and
 * awakeFromNib finds the labels and the switch among the subviews. Changing the type refills the
 * labels, while flipping the switch goes through didPerformAction to the delegate. The view keeps
 * weak references to its parts, which the subview list owns.
 */
#include "app/toolkit/VLMessageSwitchView.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Switch.h"

namespace {

constexpr char kNibName[] = "VLMessageSwitchView";
constexpr char kConnectMessage[] = "Connect %@";
constexpr char kSecondLineMessage[] = "\nto wireless networks";

// The interface file: two labels on the left, the switch on the right.
std::vector<pf::ObjectPtr> buildMessageSwitchView(const pf::ObjectPtr&) {
    auto view = std::make_shared<VLMessageSwitchView>(pf::Rect(0, 0, 320, 60));
    auto line1 = pf::Label::create(pf::Rect(15, 8, 220, 22));
    auto line2 = pf::Label::create(pf::Rect(15, 30, 220, 22));
    auto toggle = std::make_shared<pf::Switch>(pf::Rect(250, 14, 51, 31));
    // The order matters: awakeFromNib tells the labels apart by position alone, so adding line2
    // first would swap the two texts.
    view->addSubview(line1);
    view->addSubview(line2);
    view->addSubview(toggle);
    // The view owns the switch and the switch holds the handler, so strong captures would keep
    // both alive for good.
    std::weak_ptr<VLMessageSwitchView> weakView = view;
    std::weak_ptr<pf::Switch> weakSwitch = toggle;
    toggle->addTarget(
        [weakView, weakSwitch] {
            if (auto v = weakView.lock()) v->didPerformAction(weakSwitch.lock());
        },
        pf::kControlEventValueChanged);
    return {view};
}

}  // namespace

VLMessageSwitchView::~VLMessageSwitchView() {
    delegate_.reset();
}

std::shared_ptr<VLMessageSwitchView> VLMessageSwitchView::loadFromNib() {
    // The builder is registered on the first load; later loads find the name and reuse it.
    if (!pf::Nib::exists(kNibName)) pf::Nib::registerNib(kNibName, pf::Size{320, 60}, buildMessageSwitchView);
    for (const auto& object : pf::Nib::loadNibNamed(kNibName, nullptr))
        if (auto view = std::dynamic_pointer_cast<VLMessageSwitchView>(object)) return view;
    return nullptr;
}

void VLMessageSwitchView::awakeFromNib() {
    pf::View::awakeFromNib();
    // The interface file's views, in order: the two lines and the switch.
    for (const auto& sub : subviews()) {
        if (auto label = std::dynamic_pointer_cast<pf::Label>(sub)) {
            if (!messageLabel_.lock())
                messageLabel_ = label;
            else if (!messageLabelLine2_.lock())
                messageLabelLine2_ = label;
        } else if (auto toggle = std::dynamic_pointer_cast<pf::Switch>(sub)) {
            enableSwitch_ = toggle;
        }
    }
    if (auto toggle = enableSwitch()) toggle->setOnTintColor(highlightColor());
}

// Returns null when there is nothing to swap in: either this view already has its subviews, or
// loading failed. Otherwise the caller gets a new view to use in this one's place.
std::shared_ptr<pf::View> VLMessageSwitchView::awakeAfterUsingCoder() {
    if (!subviews().empty()) return nullptr;
    auto loaded = loadFromNib();
    if (!loaded) return nullptr;
    loaded->setFrame(frame());
    loaded->setAutoresizingMask(autoresizingMask());
    loaded->setAlpha(alpha());
    loaded->setHidden(isHidden());
    loaded->setExclusiveTouch(isExclusiveTouch());
    loaded->setClipsToBounds(clipsToBounds());
    loaded->setClearsContextBeforeDrawing(clearsContextBeforeDrawing());
    loaded->setUserInteractionEnabled(isUserInteractionEnabled());
    loaded->setTag(tag());
    loaded->setMessageSwitchDelegate(messageSwitchDelegate());
    // The placeholder's type is applied through the setter, so any type but none also fills the
    // labels of the loaded view.
    loaded->setDefaultType(defaultType());
    return loaded;
}

// For the connect type, the network name replaces %@ in the localized pattern: a device on "Home"
// gives "Connect Home" in English. When no name is known, an empty string takes its place. Types
// without a message give an empty text.
std::string VLMessageSwitchView::defaultMessageForType(long type) {
    if (type == kVLMessageSwitchConnect) {
        const auto facts = VLAlertNeighbour<VLAlertConnectionFacts>();
        auto ssid = facts ? facts->currentDeviceSSID() : std::nullopt;
        return pf::format(VLLocalizedString(kConnectMessage), ssid.value_or(""));
    }
    if (type == kVLMessageSwitchSecondLine) return kSecondLineMessage;
    return "";
}

// The first line depends on the type, while the second gets the same text for each type. A label
// not yet found by awakeFromNib is skipped.
void VLMessageSwitchView::showMessages() {
    if (auto line1 = messageLabel()) line1->setText(defaultMessageForType(defaultType_));
    if (auto line2 = messageLabelLine2()) line2->setText(VLLocalizedString(kSecondLineMessage));
}

void VLMessageSwitchView::localizeStrings() {
    // A view without a type keeps whatever its labels hold when the language changes.
    if (defaultType_ == kVLMessageSwitchNone) return;
    showMessages();
}

void VLMessageSwitchView::setDefaultType(long type) {
    if (type == defaultType_) return;
    defaultType_ = type;
    showMessages();
}

void VLMessageSwitchView::didPerformAction(const pf::ObjectPtr& sender) {
    auto toggle = enableSwitch();
    // Compares object identity, so a null sender or another control is ignored.
    if (!toggle || sender.get() != static_cast<pf::Object*>(toggle.get())) return;
    if (auto d = messageSwitchDelegate()) (void)d->didChangeValue(toggle->isOn(), *this);
}
