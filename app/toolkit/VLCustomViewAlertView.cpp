#include "app/toolkit/VLCustomViewAlertView.h"

#include <algorithm>
#include <cmath>

#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/VLCheckBox.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UIConstants.h"

namespace {

constexpr double kMargin = 10;       // left and right of the content
constexpr double kTopInset = 16;     // above the title
constexpr double kGap = 5;           // between the parts
constexpr double kBottomInset = 15;  // below the buttons
constexpr double kCheckBoxRowExtra = 23;
constexpr double kCheckBoxSide = 18;
constexpr double kMeasureHeight = 1000;
constexpr double kScreenMargin = 20;  // kept free around the alert
constexpr double kFade = 0.2;

struct Player {
    long tag;
    const char* title;
    const char* scheme;
};
constexpr Player kPlayers[] = {
    {1, kVLAcePlayerButtonTitle, kVLURLSchemeAcePlayer},
    {2, kVLGoodPlayerButtonTitle, kVLURLSchemeGoodPlayer},
    {3, kVLVLCPlayerButtonTitle, kVLURLSchemeVlcPlayer},
    {4, kVLInfuse3PlayerButtonTitle, kVLURLSchemeInfuse3Player},
};

void styleAsText(pf::Label& label, const VLFontPtr& font) {
    label.setFont(font);
    label.setBackgroundColor(pf::Color::clearColor());
    label.setTextColor(UIControlsDefaultTextColor());
    label.setTextAlignment(pf::TextAlignment::Center);
    label.setLineBreakMode(pf::LineBreakMode::WordWrapping);
    label.setNumberOfLines(0);
}

pf::Size measure(const std::string& text, const pf::FontPtr& font, double contentWidth) {
    if (text.empty() || !font) return {contentWidth, 0};
    const pf::Rect r =
        pf::boundingRectWithSize(text, {contentWidth, kMeasureHeight},
                                 pf::kStringDrawingUsesLineFragmentOrigin | pf::kStringDrawingUsesFontLeading, *font);
    return {std::max(r.width(), contentWidth), r.height()};
}

}  // namespace

// --- Overlay window and its controller ---

void VLAlertOverlayWindow::makeKeyAndVisible() {
    auto current = pf::Application::sharedApplication()->keyWindow();
    if (current.get() != this) oldKeyWindow = current;
    setWindowLevel(pf::kWindowLevelAlert);
    pf::Window::makeKeyAndVisible();
}

void VLAlertOverlayWindow::resignKey() {
    if (!isKeyWindow()) return;
    auto app = pf::Application::sharedApplication();
    if (oldKeyWindow && !oldKeyWindow->isHidden()) {
        oldKeyWindow->makeKeyWindow();
        return;
    }
    // The old key window is gone: the topmost other visible window takes it.
    std::shared_ptr<pf::Window> next;
    for (const auto& w : app->windows())
        if (w.get() != this && !w->isHidden()) next = w;
    app->setKeyWindow(next);
}

void VLAlertOverlayWindow::drawRect(const pf::Rect&) {
    auto* context = pf::GraphicsGetCurrentContext();
    if (!context) return;
    const pf::Rect b = bounds();
    context->drawLinearGradient({{0, 1, 1, 1, 0.5}, {1, 0, 0, 0, 0.7}}, {b.midX(), b.minY()}, {b.midX(), b.maxY()});
}

void VLAlertViewController::viewDidLoad() {
    view()->setBackgroundColor(pf::Color::clearColor());
}

unsigned long VLAlertViewController::supportedInterfaceOrientations() const {
    return pf::Device::currentDevice()->isPad() ? pf::kInterfaceOrientationMaskLandscape
                                                : pf::kInterfaceOrientationMaskPortrait;
}

bool VLAlertViewController::shouldAutorotate() const {
    return pf::Device::currentDevice()->isPad();
}

void VLAlertViewController::willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation, double duration) {
    auto root = viewIfLoaded();
    if (!root || root->subviews().empty()) return;
    auto alert = std::dynamic_pointer_cast<VLCustomViewAlertView>(root->subviews().back());
    if (!alert) return;
    pf::View::animateWithDuration(duration, [alert, root] {
        alert->sizeToFit();
        alert->centreOnWholePoints(root->bounds().center());
    });
}

// --- The alert ---

VLCustomViewAlertView::VLCustomViewAlertView() : VLCustomViewAlertView(pf::Rect{}) {}

VLCustomViewAlertView::VLCustomViewAlertView(const pf::Rect& frame) : pf::View(frame) {
    VLAlertView_commonInit();
    if (!frame.isEmpty()) {
        setWidth(frame.width());
        setMaxHeight(frame.height());
    }
}

VLCustomViewAlertView::~VLCustomViewAlertView() {
    if (observingKeyboard_) pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

std::shared_ptr<VLCustomViewAlertView> VLCustomViewAlertView::create(const pf::Rect& frame) {
    return std::make_shared<VLCustomViewAlertView>(frame);
}

std::shared_ptr<VLCustomViewAlertView> VLCustomViewAlertView::create(
    std::string title, std::string message, const std::shared_ptr<VLAlertViewDelegate>& delegate,
    const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles) {
    std::vector<pf::Value> values(otherButtonTitles.begin(), otherButtonTitles.end());
    return createWithTitleValues(std::move(title), std::move(message), delegate, cancelButtonTitle, values);
}

std::shared_ptr<VLCustomViewAlertView> VLCustomViewAlertView::createWithTitleValues(
    std::string title, std::string message, const std::shared_ptr<VLAlertViewDelegate>& delegate,
    const std::string& cancelButtonTitle, const std::vector<pf::Value>& otherButtonTitles) {
    auto alert = create();
    alert->usedForUnsupportedFiles_ = true;
    alert->setTitle(std::move(title));
    alert->setMessage(std::move(message));
    alert->setDelegate(delegate);
    if (!cancelButtonTitle.empty()) {
        alert->addButtonWithTitle(cancelButtonTitle);
        alert->setCancelButtonIndex(0);
    }
    if (!otherButtonTitles.empty()) alert->firstOtherIndex_ = alert->numberOfButtons();
    for (const auto& other : otherButtonTitles) {
        // A title that is not text spoils the whole alert.
        if (!other.isString()) return nullptr;
        alert->addButtonWithTitle(other.stringValue());
    }
    return alert;
}

void VLCustomViewAlertView::VLAlertView_commonInit() {
    setBackgroundColor(pf::Color::clearColor());
    setAutoresizingMask(pf::kAutoresizingFlexibleLeftMargin | pf::kAutoresizingFlexibleRightMargin |
                        pf::kAutoresizingFlexibleTopMargin | pf::kAutoresizingFlexibleBottomMargin);
    style_ = 0;
    buttonLayout_ = 0;
    cancelIndex_ = -1;
    firstOtherIndex_ = -1;
    buttons_.reserve(4);
    setWidth(0);
    setMaxHeight(0);
}

// --- Parts, made on first use ---

const std::shared_ptr<pf::ImageView>& VLCustomViewAlertView::backgroundImageView() const {
    if (!backgroundImageView_) {
        backgroundImageView_ = std::make_shared<pf::ImageView>(nullptr);
        backgroundImageView_->setFrame(pf::Rect{});
        backgroundImageView_->setBackgroundColor(defaultScreenBackgroundColor());
    }
    return backgroundImageView_;
}

const std::shared_ptr<pf::Label>& VLCustomViewAlertView::titleLabel() const {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<pf::Label>(pf::Rect{});
        styleAsText(*titleLabel_, defaultHeadlineTextFont());
    }
    return titleLabel_;
}

const std::shared_ptr<pf::Label>& VLCustomViewAlertView::messageLabel() const {
    if (!messageLabel_) {
        messageLabel_ = std::make_shared<pf::Label>(pf::Rect{});
        styleAsText(*messageLabel_, defaultBodyTextFont());
    }
    return messageLabel_;
}

const std::shared_ptr<pf::TextView>& VLCustomViewAlertView::messageTextView() const {
    if (!messageTextView_) {
        messageTextView_ = pf::TextView::create();
        messageTextView_->setEditable(false);
        messageTextView_->setFont(defaultBodyTextFont());
        messageTextView_->setBackgroundColor(pf::Color::clearColor());
        messageTextView_->setTextColor(UIControlsDefaultTextColor());
        messageTextView_->setTextAlignment(pf::TextAlignment::Left);
        messageTextView_->setBounces(true);
        messageTextView_->setAlwaysBounceVertical(true);
        messageTextView_->layer()->setCornerRadius(5);
    }
    return messageTextView_;
}

const std::shared_ptr<pf::ImageView>& VLCustomViewAlertView::messageTextViewMaskView() const {
    if (!messageTextViewMaskImageView_) {
        auto image = pf::Image::imageNamed(kVLCustomViewAlertViewMessageShadowImage);
        messageTextViewMaskImageView_ =
            std::make_shared<pf::ImageView>(image ? image->stretchableImageWithLeftCapWidth(6, 7) : nullptr);
        messageTextViewMaskImageView_->setUserInteractionEnabled(false);
        messageTextViewMaskImageView_->setClipsToBounds(true);
        messageTextViewMaskImageView_->layer()->setCornerRadius(6);
    }
    return messageTextViewMaskImageView_;
}

const std::shared_ptr<pf::TextField>& VLCustomViewAlertView::inputTextField() const {
    if (!inputTextField_) {
        inputTextField_ = pf::TextField::create();
        inputTextField_->setBorderStyle(pf::TextBorderStyle::RoundedRect);
    }
    return inputTextField_;
}

const std::shared_ptr<VLCheckBox>& VLCustomViewAlertView::checkBox() const {
    if (!checkBox_) {
        checkBox_ = VLCheckBox::create();
        // Added after the box's own toggle, so the rebuild sees the new state.
        std::weak_ptr<VLCustomViewAlertView> weak = self<VLCustomViewAlertView>();
        checkBox_->addTarget(
            [weak] {
                if (auto me = weak.lock()) me->checkMarkTapped();
            },
            pf::kControlEventTouchUpInside);
    }
    return checkBox_;
}

const std::shared_ptr<pf::Label>& VLCustomViewAlertView::checkBoxLabel() const {
    if (!checkBoxLabel_) {
        checkBoxLabel_ = std::make_shared<pf::Label>(pf::Rect{});
        styleAsText(*checkBoxLabel_, defaultBodyTextFont());
        checkBoxLabel_->setText(VLLocalizedString(kVLDisplayOnlySupportedPlayers));
    }
    return checkBoxLabel_;
}

// --- Texts and buttons ---

void VLCustomViewAlertView::setTitle(std::string title) {
    titleLabel()->setText(std::move(title));
    setNeedsLayout();
}

void VLCustomViewAlertView::setMessage(std::string message) {
    messageLabel()->setText(message);
    messageTextView()->setText(std::move(message));
    setNeedsLayout();
}

void VLCustomViewAlertView::setMessageTextColor(const pf::ColorPtr& color) {
    messageLabel()->setTextColor(color);
    messageTextView()->setTextColor(color);
}

std::shared_ptr<pf::Button> VLCustomViewAlertView::makeButton(const std::string& title, long tag) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button->setTitle(title, pf::kControlStateNormal);
    button->setTitleColor(UIControlsDefaultTextColor(), pf::kControlStateNormal);
    button->titleLabel()->setFont(defaultButtonTextFont());
    button->setTag(tag);
    std::weak_ptr<VLCustomViewAlertView> weak = self<VLCustomViewAlertView>();
    std::weak_ptr<pf::Button> weakButton = button;
    button->addTarget(
        [weak, weakButton] {
            auto me = weak.lock();
            auto b = weakButton.lock();
            if (me && b) me->onButtonPress(b);
        },
        pf::kControlEventTouchUpInside);
    return button;
}

long VLCustomViewAlertView::addButtonWithTitle(const std::string& title, long tag) {
    buttons_.push_back(makeButton(title, tag));
    setNeedsLayout();
    return numberOfButtons() - 1;
}

std::string VLCustomViewAlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<std::size_t>(index)]->titleForState(pf::kControlStateNormal);
}

void VLCustomViewAlertView::setCancelButtonIndex(long index) {
    if (index < 0 || index >= numberOfButtons()) return;
    cancelIndex_ = index;
    buttons_[static_cast<std::size_t>(index)]->setTitleColor(UIControlsDefaultTextColor(), pf::kControlStateNormal);
}

// --- Width, height, style ---

double VLCustomViewAlertView::width() const {
    if (auto parent = superview()) return std::min(width_, parent->bounds().width() - kScreenMargin);
    return width_;
}

void VLCustomViewAlertView::setWidth(double width) {
    // NaN and infinity count as unset too: the sizing needs a real width.
    if (!(width > 0) || !std::isfinite(width)) width = kDefaultWidth;
    width_ = std::max(width, backgroundImageView()->frame().width());
}

double VLCustomViewAlertView::maxHeight() const {
    if (auto parent = superview()) return std::min(maxHeight_, parent->bounds().height() - kScreenMargin);
    return maxHeight_;
}

void VLCustomViewAlertView::setMaxHeight(double maxHeight) {
    if (!(maxHeight > 0) || !std::isfinite(maxHeight)) maxHeight = kDefaultMaxHeight;
    maxHeight_ = std::max(maxHeight, backgroundImageView()->frame().height());
}

void VLCustomViewAlertView::setStyle(long style) {
    if (style == style_) return;
    style_ = style;
    if (style == 1 && !observingKeyboard_) {
        auto me = self<VLCustomViewAlertView>();
        if (!me) return;
        auto center = pf::NotificationCenter::defaultCenter();
        center->addObserver(me, &VLCustomViewAlertView::onKeyboardWillShow, pf::kKeyboardWillShowNotification);
        center->addObserver(me, &VLCustomViewAlertView::onKeyboardWillHide, pf::kKeyboardWillHideNotification);
        observingKeyboard_ = true;
    }
    setNeedsLayout();
}

// --- Sizing ---

pf::Size VLCustomViewAlertView::titleLabelSize() const {
    return measure(title(), titleLabel()->font(), width() - 2 * kMargin);
}

pf::Size VLCustomViewAlertView::messageLabelSize() const {
    return measure(message(), messageLabel()->font(), width() - 2 * kMargin);
}

pf::Size VLCustomViewAlertView::inputTextFieldSize() const {
    if (style_ != 1) return {};
    const double w = width() - 2 * kMargin;
    return {w, inputTextField()->sizeThatFits({w, 0}).height};
}

pf::Size VLCustomViewAlertView::buttonsAreaSize_SideBySide() const {
    if (buttons_.empty()) return {};
    return {width() - 2 * kMargin, buttons_.front()->sizeThatFits({width(), 0}).height};
}

pf::Size VLCustomViewAlertView::buttonsAreaSize_Stacked() const {
    // Every user adds a button; with none the area is simply empty.
    if (buttons_.empty()) return {};
    const double b = buttons_.front()->sizeThatFits({width(), 0}).height;
    const double n = static_cast<double>(buttons_.size());
    return {width() - 2 * kMargin, n * b + (n - 1) * kGap};
}

VLCustomViewAlertView::Metrics VLCustomViewAlertView::recalcSizeAndLayout() const {
    Metrics m;
    m.title = titleLabelSize();
    m.message = messageLabelSize();
    m.textField = inputTextFieldSize();
    m.buttonHeight = buttons_.empty() ? 0 : buttons_.front()->sizeThatFits({width(), 0}).height;
    m.sideBySide = buttonLayout_ == 0 && buttons_.size() == 2;
    const double area = (m.sideBySide ? buttonsAreaSize_SideBySide() : buttonsAreaSize_Stacked()).height;
    double h = kTopInset + m.title.height + kGap + m.message.height + kGap +
               (style_ == 1 ? m.textField.height + kGap : 0) + area + kBottomInset;
    if (usedForUnsupportedFiles_ && !checkBox()->checked()) h += kCheckBoxRowExtra;
    const double limit = maxHeight();
    if (h > limit) {
        usesMessageTextView_ = true;
        // What is left for the message once the rest is placed, never negative.
        m.message.height = std::max(0.0, limit - (h - m.message.height));
        h = limit;
    }
    m.total = {width(), h};
    return m;
}

pf::Size VLCustomViewAlertView::sizeThatFits(pf::Size) const {
    return recalcSizeAndLayout().total;
}

void VLCustomViewAlertView::layoutSubviews() {
    const Metrics m = recalcSizeAndLayout();
    const double w = m.total.width;
    auto place = [this](const std::shared_ptr<pf::View>& view, const pf::Rect& frame) {
        view->setFrame(frame);
        // Adding again would only ask for another layout pass.
        if (view->superview().get() != this) addSubview(view);
    };
    double y = kTopInset;
    if (!title().empty()) {
        place(titleLabel(), {kMargin, kTopInset, m.title.width, m.title.height});
        y = kTopInset + m.title.height + kGap;
    }
    if (!message().empty()) {
        const pf::Rect frame(kMargin, y, m.message.width, m.message.height);
        if (usesMessageTextView_) {
            messageLabel()->removeFromSuperview();
            place(messageTextView(), frame);
            place(messageTextViewMaskView(), frame);
        } else {
            place(messageLabel(), frame);
        }
        y += m.message.height + kGap;
    }
    if (usedForUnsupportedFiles_) {
        place(checkBox(), {kMargin, y + 2, kCheckBoxSide, kCheckBoxSide});
        // The caption takes the title's size.
        place(checkBoxLabel(), {kMargin + kCheckBoxSide, y + 2, m.title.width - kCheckBoxSide, m.title.height});
        y += m.title.height + kGap;
    }
    if (style_ == 1) {
        place(inputTextField(), {kMargin, y, w - 2 * kMargin, m.textField.height});
        y += m.textField.height + kGap;
    }
    const double b = m.buttonHeight;
    double bottom = y;
    if (m.sideBySide) {
        const double bw = (w - 30) / 2;
        double x = kMargin;
        for (const auto& button : buttons_) {
            place(button, {x, y, bw, b});
            x += bw + kMargin;
        }
        bottom = y + b + kGap;
    } else {
        for (const auto& button : buttons_) {
            place(button, {kMargin, y, w - 2 * kMargin, b});
            y += b + kGap;
        }
        bottom = y;
    }
    place(backgroundImageView(), {0, 0, w, bottom + 10});
    sendSubviewToBack(backgroundImageView());
}

// --- Showing and going ---

pf::Rect VLCustomViewAlertView::untransformedFrame() const {
    const pf::Size size = bounds().size;
    return {center().x - size.width / 2, center().y - size.height / 2, size.width, size.height};
}

void VLCustomViewAlertView::centreOnWholePoints(pf::Point centre) {
    // Rounded as the frame would be without the pulse's scale.
    setCenter(centre);
    const pf::Rect whole = untransformedFrame().integral();
    setBounds({0, 0, whole.width(), whole.height()});
    setCenter(whole.center());
}

void VLCustomViewAlertView::show() {
    if (isVisible()) return;
    dismissing_ = false;
    // Pending events first.
    if (pf::RunLoop::isMainThread()) pf::RunLoop::main().runReadyWork();
    auto me = self<VLCustomViewAlertView>();
    auto controller = std::make_shared<VLAlertViewController>();
    auto screen = pf::Screen::mainScreen();
    const pf::Rect area = screen ? screen->bounds() : pf::Rect(0, 0, 320, 568);
    ow_ = std::make_shared<VLAlertOverlayWindow>(area);
    ow_->setAlpha(0);
    ow_->setBackgroundColor(pf::Color::clearColor());
    ow_->setRootViewController(controller);
    ow_->makeKeyAndVisible();
    auto window = ow_;
    pf::View::animateWithDuration(kFade, [window] { window->setAlpha(1); });

    auto root = controller->view();
    root->addSubview(me);
    sizeToFit();
    centreOnWholePoints(root->bounds().center());
    pulse();
    if (style_ == 1) {
        setNeedsLayout();
        inputTextField()->becomeFirstResponder();
    }
}

void VLCustomViewAlertView::pulse() {
    std::weak_ptr<VLCustomViewAlertView> weak = self<VLCustomViewAlertView>();
    auto step = [weak](double scale) {
        return [weak, scale] {
            if (auto me = weak.lock()) me->setTransform(pf::AffineTransform::makeScale(scale, scale));
        };
    };
    setTransform(pf::AffineTransform::makeScale(0.6, 0.6));
    pf::View::animateWithDuration(kFade, step(1.1), [weak, step](bool) {
        if (!weak.lock()) return;
        pf::View::animateWithDuration(1.0 / 15, step(0.9), [weak, step](bool) {
            if (!weak.lock()) return;
            pf::View::animateWithDuration(2.0 / 15, step(1.0));
        });
    });
}

void VLCustomViewAlertView::dismissWithClickedButtonIndex(long index, bool animated) {
    auto keep = self<VLCustomViewAlertView>();
    // Going already: the delegate hears of one dismissal only.
    if (dismissing_) return;
    dismissing_ = true;
    if (style_ == 1 && inputTextField()->isFirstResponder()) inputTextField()->resignFirstResponder();
    auto d = delegate_.lock();
    if (d) d->willDismissWithButtonIndex(*this, index);
    // The queue lets go now, so the same kind of alert may be queued again at once.
    if (auto handler = std::move(dismissalHandler_)) {
        dismissalHandler_ = nullptr;
        handler();
    }
    auto window = ow_;
    if (!window) {
        // Never shown: it can be shown later.
        dismissing_ = false;
        if (d) d->didDismissWithButtonIndex(*this, index);
        return;
    }
    if (animated) {
        window->setBackgroundColor(pf::Color::clearColor());
        window->setAlpha(1);
        std::weak_ptr<VLCustomViewAlertView> weak = keep;
        pf::View::animateWithDuration(
            kFade,
            [window] {
                window->resignKey();
                window->setAlpha(0);
            },
            [weak, index](bool) {
                if (auto me = weak.lock()) me->releaseWindow(index);
            });
        return;
    }
    window->setAlpha(0);
    window->resignKey();
    releaseWindow(index);
}

void VLCustomViewAlertView::releaseWindow(long index) {
    auto keep = self<VLCustomViewAlertView>();
    // Kept until the alert goes; it no longer covers the screen or takes touches.
    removeFromSuperview();
    if (ow_) ow_->setHidden(true);
    if (auto d = delegate_.lock()) d->didDismissWithButtonIndex(*this, index);
    if (ow_) ow_->resignKey();
}

void VLCustomViewAlertView::dismissCustomAlertWithAnimation(bool animated) {
    reportAlertButtonClicked(0);
    dismissWithClickedButtonIndex(0, animated);
}

void VLCustomViewAlertView::cancelBySystem() {
    auto keep = self<VLCustomViewAlertView>();
    if (auto d = delegate_.lock()) {
        d->clickedButtonAtIndex(*this, cancelIndex_);
        d->alertViewCancel(*this);
    }
    dismissWithClickedButtonIndex(cancelIndex_, false);
}

void VLCustomViewAlertView::onButtonPress(const std::shared_ptr<pf::Button>& button) {
    auto keep = self<VLCustomViewAlertView>();
    auto found = std::find(buttons_.begin(), buttons_.end(), button);
    if (found == buttons_.end()) return;
    const long index = static_cast<long>(found - buttons_.begin());
    if (auto d = delegate_.lock()) {
        d->clickedButtonAtIndex(*this, index);
        if (index == cancelIndex_) d->alertViewCancel(*this);
    }
    dismissWithClickedButtonIndex(index, true);
}

bool VLCustomViewAlertView::isAlertDelegatedTo(const void* identity) const {
    return identity && identity == delegateIdentity_;
}

void VLCustomViewAlertView::reportAlertButtonClicked(long index) {
    if (auto d = delegate_.lock()) d->clickedButtonAtIndex(*this, index);
}

// --- The player list ---

bool VLCustomViewAlertView::canOpenScheme(const char* scheme) const {
    return pf::Application::sharedApplication()->canOpenURL(pf::URL::URLWithString(scheme));
}

void VLCustomViewAlertView::checkMarkTapped() {
    auto keep = self<VLCustomViewAlertView>();
    while (!subviews().empty()) subviews().back()->removeFromSuperview();
    const bool checked = checkBox()->checked();
    checkBoxLabel()->setText(VLLocalizedString(checked ? kVLDisplayAllPlayers : kVLDisplayOnlySupportedPlayers));
    buttons_.clear();
    addButtonWithTitle(VLLocalizedString(kVLCancelButtonText));
    setCancelButtonIndex(0);
    addButtonWithTitle(VLLocalizedString(kVLDownloadButtonText));
    for (const Player& player : kPlayers) {
        if (!checked || canOpenScheme(player.scheme)) addButtonWithTitle(player.title, player.tag);
    }
    setNeedsLayout();
}

// --- The keyboard ---

void VLCustomViewAlertView::onKeyboardWillShow(const pf::Notification& notification) {
    auto parent = superview();
    auto value = notification.userInfo()[pf::kKeyboardFrameEndUserInfoKey].objectAs<pf::GeometryValue>();
    if (!parent || !value) return;
    const pf::Rect keyboard = parent->convertRectFromView(value->rectValue(), nullptr);
    if (!keyboard.intersects(untransformedFrame())) return;
    const double top = keyboard.minY();
    if (bounds().height() > top - kScreenMargin) {
        // The keyboard's limit holds even below the background's current height.
        maxHeight_ = top - kScreenMargin;
        sizeToFit();
        setNeedsLayout();
    }
    auto me = self<VLCustomViewAlertView>();
    pf::View::animateWithDuration(kFade, [me, top] { me->centreOnWholePoints({me->center().x, top / 2}); });
}

void VLCustomViewAlertView::onKeyboardWillHide(const pf::Notification&) {
    auto parent = superview();
    if (!parent) return;
    auto me = self<VLCustomViewAlertView>();
    pf::View::animateWithDuration(kFade, [me, parent] { me->centreOnWholePoints(parent->bounds().center()); });
}
