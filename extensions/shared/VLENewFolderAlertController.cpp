/*
 * Shows an alert that asks for a new folder's name and hands the answer to a delegate. The view
 * tree is built in code and registered as a nib, so loading it yields a controller whose outlets
 * are already set; awakeFromNib then fills in the texts and starts two observers. Text changes
 * decide whether Save is enabled, and keyboard changes lift the box through a constant that the
 * root view reads at layout. The stored duplicate name links the pieces: it sets the message and
 * field text and is refused as an answer.
 */
#include "extensions/shared/VLENewFolderAlertController.h"

#include <cstring>

#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/View.h"

namespace {

constexpr double kNewFolderBoxWidth = 270;
constexpr double kNewFolderBoxHeight = 150;

/// The full-screen view of the alert: it keeps the box centred, moved down by
/// the vertical constraint's constant (negative lifts it).
class VLENewFolderAlertRootView : public pf::View {
public:
    using pf::View::View;
    // The frame is computed by hand from the constraint's constant. With bounds of 1024 by 768 and
    // a constant of -100, the box lands at x = (1024 - 270) / 2 = 377 and y = (768 - 150) / 2 -
    // 100 = 209.
    void layoutSubviews() override {
        pf::View::layoutSubviews();
        // Both members are assigned after construction, so a layout pass may come before them.
        if (!box || !center) return;
        const pf::Rect b = bounds();
        box->setFrame(pf::Rect((b.width() - kNewFolderBoxWidth) / 2,
                               (b.height() - kNewFolderBoxHeight) / 2 + center->constant(), kNewFolderBoxWidth,
                               kNewFolderBoxHeight));
    }
    std::shared_ptr<pf::View> box;
    std::shared_ptr<pf::LayoutConstraint> center;
};

// The controller must stay the first object returned, since loadFromNib takes the front one.
std::vector<pf::ObjectPtr> buildNewFolderAlert(const pf::ObjectPtr&) {
    auto controller = std::make_shared<VLENewFolderAlertController>();
    VLENewFolderAlertController::buildAlertViews(controller);
    return {controller};
}

}  // namespace

// Builds the views first and sets the controller's outlets last. Everything awakeFromNib
// dereferences must be assigned here, as it does not check for null.
void VLENewFolderAlertController::buildAlertViews(const std::shared_ptr<VLENewFolderAlertController>& controller) {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    auto root = std::make_shared<VLENewFolderAlertRootView>(pf::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(pf::Color::colorWithWhite(0, 0.4));
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);

    auto box = pf::View::create(pf::Rect(0, 0, kNewFolderBoxWidth, kNewFolderBoxHeight));
    box->setBackgroundColor(pf::Color::whiteColor());
    box->layer()->setCornerRadius(12);
    auto title = pf::Label::create(pf::Rect(10, 12, kNewFolderBoxWidth - 20, 22));
    title->setTextAlignment(pf::TextAlignment::Center);
    title->setFont(pf::Font::boldSystemFontOfSize(17));
    auto message = pf::Label::create(pf::Rect(10, 36, kNewFolderBoxWidth - 20, 34));
    message->setTextAlignment(pf::TextAlignment::Center);
    message->setFont(pf::Font::systemFontOfSize(13));
    message->setNumberOfLines(0);
    auto field = pf::TextField::create(pf::Rect(16, 74, kNewFolderBoxWidth - 32, 28));
    field->setBorderStyle(pf::TextBorderStyle::RoundedRect);
    auto cancel = pf::Button::buttonWithType(pf::ButtonType::System);
    // The buttons fill the bottom of the box: 110 + 40 reaches its height of 150, and each takes
    // 135 of the 270 width.
    cancel->setFrame(pf::Rect(0, 110, kNewFolderBoxWidth / 2, 40));
    auto save = pf::Button::buttonWithType(pf::ButtonType::System);
    save->setFrame(pf::Rect(kNewFolderBoxWidth / 2, 110, kNewFolderBoxWidth / 2, 40));
    for (const auto& v : std::vector<std::shared_ptr<pf::View>>{title, message, field, cancel, save})
        box->addSubview(v);
    root->addSubview(box);

    // The root and the controller share this one object, so a constant changed by the keyboard
    // handler is what the next layout reads.
    auto center = pf::LayoutConstraint::create(0, root);
    root->box = box;
    root->center = center;
    // The controller owns the view and, through it, the buttons; a strong capture here would form
    // a cycle and keep the alert alive.
    cancel->addTarget(
        [weak = std::weak_ptr<VLENewFolderAlertController>(controller)] {
            if (auto c = weak.lock()) c->cancelAction();
        },
        pf::kControlEventTouchUpInside);
    save->addTarget(
        [weak = std::weak_ptr<VLENewFolderAlertController>(controller)] {
            if (auto c = weak.lock()) c->saveAction();
        },
        pf::kControlEventTouchUpInside);

    controller->setView(root);
    controller->folderNameTextField = field;
    controller->titleLabel = title;
    controller->messageLabel = message;
    controller->cancelButton = cancel;
    controller->saveButton = save;
    controller->alertContainer = box;
    controller->centerConstraint = center;
}

void VLENewFolderAlertController::registerNib() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    pf::Nib::registerNib(kVLENewFolderAlertNibName, screen, buildNewFolderAlert);
}

// Registers the nib on first use, so callers need no setup. Gives null when nothing was loaded or
// the first object is of another class.
std::shared_ptr<VLENewFolderAlertController> VLENewFolderAlertController::loadFromNib() {
    if (!pf::Nib::exists(kVLENewFolderAlertNibName)) registerNib();
    const auto objects = pf::Nib::loadNibNamed(kVLENewFolderAlertNibName, nullptr);
    return objects.empty() ? nullptr : std::dynamic_pointer_cast<VLENewFolderAlertController>(objects.front());
}

VLENewFolderAlertController::VLENewFolderAlertController() = default;

VLENewFolderAlertController::~VLENewFolderAlertController() {
    textObserver_.reset();
    keyboardObserver_.reset();
}

void VLENewFolderAlertController::awakeFromNib() {
    pf::ViewController::awakeFromNib();
    titleLabel->setText(VLLocalizedString(kVLENewFolderAlertTitle));
    messageLabel->setText(VLLocalizedString(kVLENewFolderAlertMessage));
    folderNameTextField->setPlaceholder(VLLocalizedString(kVLENewFolderAlertTextPlaceholder));
    folderNameTextField->setTintColor(pf::Color::darkGrayColor());
    cancelButton->setTitle(VLLocalizedString(kVLENewFolderAlertCancelButton), pf::kControlStateNormal);
    saveButton->setTitle(VLLocalizedString(kVLENewFolderAlertSaveButton), pf::kControlStateNormal);
    // The field starts empty, and an empty name cannot be saved; textDidChange takes over from
    // here.
    saveButton->setEnabled(false);
    folderNameTextField->setDelegate(std::dynamic_pointer_cast<pf::TextFieldDelegate>(shared_from_this()));

    auto center = pf::NotificationCenter::defaultCenter();
    // The observers are members of the controller, so their blocks hold it weakly; otherwise they
    // would keep their own owner from being destroyed.
    std::weak_ptr<VLENewFolderAlertController> weak =
        std::static_pointer_cast<VLENewFolderAlertController>(shared_from_this());
    // Bound to this field, while the keyboard observer below names no sender.
    textObserver_ = center->addObserverForName(pf::kTextFieldTextDidChangeNotification, folderNameTextField,
                                               [weak](const pf::Notification&) {
                                                   if (auto me = weak.lock()) me->textDidChange();
                                               });
    keyboardObserver_ = center->addObserverForName(pf::kKeyboardWillChangeFrameNotification, nullptr,
                                                   [weak](const pf::Notification& n) {
                                                       if (auto me = weak.lock()) me->keyboardWillChangeFrame(n);
                                                   });
}

void VLENewFolderAlertController::viewWillAppear(bool animated) {
    pf::ViewController::viewWillAppear(animated);
    // Applies a name that was set before the views existed. It also resets the field's text each
    // time the alert is about to appear.
    configureForDuplicateFolder(duplicateFolderName_);
}

void VLENewFolderAlertController::viewDidAppear(bool animated) {
    pf::ViewController::viewDidAppear(animated);
    // Taking focus brings up the keyboard, which can in turn lift the box through
    // keyboardWillChangeFrame.
    folderNameTextField->becomeFirstResponder();
}

void VLENewFolderAlertController::setDuplicateFolderName(std::optional<std::string> name) {
    // Kept as well as applied, because viewWillAppear and textDidChange read it later.
    duplicateFolderName_ = std::move(name);
    configureForDuplicateFolder(duplicateFolderName_);
}

// Built on first use and kept, so the returned reference stays valid as long as the controller.
const pf::AttributedString& VLENewFolderAlertController::duplicateMessage() {
    if (!duplicateMessage_) {
        pf::AttributedString message(VLLocalizedString(kVLENewFolderAlertMessage) + "\r\n");
        pf::AttributedString duplicate(VLLocalizedString(kVLENewFolderDuplicateNameMessage));
        // The range counts from the start of this piece alone, so it is coloured before being
        // joined to the message.
        duplicate.setColor(pf::TextRange{0, duplicate.length()}, pf::Color::redColor());
        message.append(duplicate);
        duplicateMessage_ = std::move(message);
    }
    return *duplicateMessage_;
}

// A name goes back into the field for editing, with the duplicate notice below the usual message;
// none empties the field and restores the plain message.
void VLENewFolderAlertController::configureForDuplicateFolder(const std::optional<std::string>& name) {
    if (!folderNameTextField) return;  // not loaded from its nib yet: applied before it shows
    folderNameTextField->setText(name.value_or(""));
    messageLabel->setText(name ? duplicateMessage().string() : VLLocalizedString(kVLENewFolderAlertMessage));
}

void VLENewFolderAlertController::textDidChange() {
    const std::string& text = folderNameTextField->text();
    // The comparison is exact: after a duplicate "Photos", typing "Photos" keeps Save off, while
    // "Photos2" or "photos" turns it on.
    saveButton->setEnabled(!text.empty() && (!duplicateFolderName_ || text != *duplicateFolderName_));
}

// Looks only at the text being inserted. A deletion inserts nothing and passes, while a paste
// holding one refused character is rejected whole.
bool VLENewFolderAlertController::shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>&, pf::Range,
                                                                const std::string& replacementString) {
    return replacementString.find_first_of(kVLENewFolderRefusedCharacters) == std::string::npos;
}

// Neither action hides the alert itself; that is left to the delegate. The delegate is held
// weakly, and once it is gone a tap does nothing.
void VLENewFolderAlertController::cancelAction() {
    if (auto d = delegate.lock()) d->controllerDidCancel();
}

void VLENewFolderAlertController::saveAction() {
    if (auto d = delegate.lock()) d->controllerDidSaveWithFolderName(folderNameTextField->text());
}

// Lifts the box just enough to clear the keyboard. A notification without a usable end frame is
// ignored.
void VLENewFolderAlertController::keyboardWillChangeFrame(const pf::Notification& notification) {
    auto end = std::dynamic_pointer_cast<pf::GeometryValue>(
        notification.userInfo()[pf::kKeyboardFrameEndUserInfoKey].object());
    if (!end || !alertContainer || !centerConstraint) return;
    auto root = view();
    // Brings the box's frame up to date, including any earlier lift, before it is measured.
    root->layoutIfNeeded();
    const double keyboard = end->rectValue().height();
    // Room below the box. In a root 768 high an unlifted box ends at 459, leaving 309; a keyboard
    // of 352 then lifts it by 43, so it ends at 416, right at the keyboard's top edge.
    const double free = root->bounds().height() - alertContainer->frame().maxY();
    if (keyboard <= free) return;
    auto constraint = centerConstraint;
    // Laying out inside the block makes the box's move part of the animation. The captured
    // pointers keep the root and the constraint alive until the block has run.
    pf::View::animateWithDuration(0.25, [constraint, root, lift = keyboard - free] {
        constraint->setConstant(constraint->constant() - lift);
        root->layoutIfNeeded();
    });
}

unsigned long VLENewFolderAlertController::supportedInterfaceOrientations() const {
    if (pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad)
        return pf::kInterfaceOrientationMaskLandscape;
    return pf::kInterfaceOrientationMaskPortrait;
}
