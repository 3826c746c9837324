/*
 * Keeps titles, colours and images per control state and shows those of the current state through
 * one label and one image view. Most setters and every state change go through refresh(), which
 * hands the current values to these two parts, adds or removes them as subviews and asks for
 * layout. layoutSubviews() then sets them side by side, image first, within the content insets.
 */
#include "platform/ui/Button.h"

#include <algorithm>

namespace pf {

namespace {

constexpr double kSystemButtonFontSize = 15;

}  // namespace

Button::Button(ButtonType type) : Control(Rect{}), type_(type) {
    titleLabel_ = Label::create();
    titleLabel_->setFont(
        Font::systemFontOfSize(type == ButtonType::System ? kSystemButtonFontSize : Font::buttonFontSize()));
    titleLabel_->setLineBreakMode(LineBreakMode::TruncatingMiddle);
    imageView_ = ImageView::create();
    imageView_->setContentMode(ContentMode::Center);
}

// Delegating first means the label and image view exist before the frame is set.
Button::Button(const Rect& frame) : Button(ButtonType::Custom) {
    setFrame(frame);
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto b = std::make_shared<Button>(type);
    // Done here and not in the constructor, because refresh() needs the button's shared pointer to
    // attach its parts, and that exists only after make_shared.
    b->refresh();
    return b;
}

void Button::setTitle(std::string title, unsigned long state) {
    // An empty title removes the entry, so the state counts as unset and not as set to nothing.
    if (title.empty())
        titles_.erase(state);
    else
        titles_[state] = std::move(title);
    refresh();
}

std::string Button::titleForState(unsigned long state) const {
    return lookup(titles_, state);
}

void Button::setTitleColor(ColorPtr color, unsigned long state) {
    titleColors_[state] = std::move(color);
    refresh();
}

ColorPtr Button::titleColorForState(unsigned long state) const {
    // A null colour counts as unset and moves on to the defaults by type.
    if (auto c = lookup(titleColors_, state)) return c;
    // Unset: white for a custom button, the tint (grey when disabled) for the others.
    if (type_ == ButtonType::Custom) return Color::whiteColor();
    // The state is a set of bits, so disabled together with selected is grey too.
    if (state & kControlStateDisabled) return Color::colorWithWhite(0.4, 0.35);
    return tintColor();
}

void Button::setTitleShadowColor(ColorPtr color, unsigned long state) {
    shadowColors_[state] = std::move(color);
}

ColorPtr Button::titleShadowColorForState(unsigned long state) const {
    return lookup(shadowColors_, state);
}

void Button::setImage(ImagePtr image, unsigned long state) {
    images_[state] = std::move(image);
    refresh();
}

ImagePtr Button::imageForState(unsigned long state) const {
    return lookup(images_, state);
}

void Button::setBackgroundImage(ImagePtr image, unsigned long state) {
    backgrounds_[state] = std::move(image);
    refresh();
}

ImagePtr Button::backgroundImageForState(unsigned long state) const {
    return lookup(backgrounds_, state);
}

void Button::setContentEdgeInsets(EdgeInsets e) {
    contentInsets_ = e;
    setNeedsLayout();
}
void Button::setTitleEdgeInsets(EdgeInsets e) {
    titleInsets_ = e;
    setNeedsLayout();
}
void Button::setImageEdgeInsets(EdgeInsets e) {
    imageInsets_ = e;
    setNeedsLayout();
}

void Button::stateDidChange() {
    refresh();
}

void Button::refresh() {
    std::string title = currentTitle();
    titleLabel_->setText(title);
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(currentTitleShadowColor());
    imageView_->setImage(currentImage());
    // The parts are subviews only while they show something, as on the platform.
    auto me = self<Button>();
    if (me) {
        // Comparing the superview first makes refresh() repeatable: a part already in place is not
        // added again, and one that sits elsewhere is not removed.
        if (!title.empty() && titleLabel_->superview() != me) addSubview(titleLabel_);
        if (title.empty() && titleLabel_->superview() == me) titleLabel_->removeFromSuperview();
        // Index 0 puts the image behind the button's other subviews, the title among them.
        if (currentImage() && imageView_->superview() != me) insertSubviewAtIndex(imageView_, 0);
        if (!currentImage() && imageView_->superview() == me) imageView_->removeFromSuperview();
    }
    setNeedsLayout();
    setNeedsDisplay();
}

// Widths add up and the taller part gives the height: an image of 20 x 20 and a title of 40 x 18
// make 60 x 20.
Size Button::contentSize() const {
    Size image = currentImage() ? currentImage()->size() : Size{};
    Size title = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({0, 0});
    return {image.width + title.width, std::max(image.height, title.height)};
}

void Button::layoutSubviews() {
    // Catches a title set before the button had a shared pointer: the label has its text but no
    // superview yet. Once it is attached the condition is false, so layout does not keep
    // refreshing.
    if (!titleLabel_->superview() && !currentTitle().empty()) refresh();
    Rect content = bounds().insetBy(contentInsets_);
    Size image = currentImage() ? currentImage()->size() : Size{};
    Size title = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({0, 0});
    double available = std::max(0.0, content.width() - image.width);
    // The image keeps its width and the title gives way: in a content width of 100, an image of 30
    // leaves a title of 90 only 70, and the label truncates in the middle.
    title.width = std::min(title.width, available);
    double total = image.width + title.width;
    double x;
    switch (contentHorizontalAlignment()) {
        case ControlContentHorizontalAlignment::Left:
            x = content.minX();
            break;
        case ControlContentHorizontalAlignment::Right:
            x = content.maxX() - total;
            break;
        case ControlContentHorizontalAlignment::Fill:
            x = content.minX();
            // The title takes all the width the image leaves, even when its text needs less.
            title.width = std::max(0.0, content.width() - image.width);
            break;
        default:
            // Centres both parts as one block: with content from 0 to 100, an image of 20 and a
            // title of 40, x is 50 - 30 = 20 and the title starts at 40.
            x = content.midX() - total / 2;
            break;
    }
    // Each part is aligned by its own height, so in a content height of 40 an image of 20 starts
    // 10 down and a title of 30 starts 5 down.
    auto yFor = [&](double h) {
        switch (contentVerticalAlignment()) {
            case ControlContentVerticalAlignment::Top:
                return content.minY();
            case ControlContentVerticalAlignment::Bottom:
                return content.maxY() - h;
            default:
                return content.midY() - h / 2;
        }
    };
    // A part's own insets apply after both are placed, so changing them for one leaves the other
    // where it is.
    imageView_->setFrame(Rect(x, yFor(image.height), image.width, image.height).insetBy(imageInsets_));
    titleLabel_->setFrame(Rect(x + image.width, yFor(title.height), title.width, title.height).insetBy(titleInsets_));
}

Size Button::sizeThatFits(Size) const {
    // The proposed size is ignored, and only the content insets count, not those of the title or
    // image.
    Size c = contentSize();
    return {c.width + contentInsets_.left + contentInsets_.right,
            c.height + contentInsets_.top + contentInsets_.bottom};
}

std::string Button::screenText() const {
    std::string s = "button";
    std::string title = currentTitle();
    // Names one thing only, the first found of title, image name and background name, then adds
    // the state, as in: button "OK" (disabled).
    if (!title.empty())
        s += " \"" + title + "\"";
    else if (auto image = currentImage(); image && !image->name().empty())
        s += " image:" + image->name();
    else if (auto bg = currentBackgroundImage(); bg && !bg->name().empty())
        s += " image:" + bg->name();
    if (!isEnabled()) s += " (disabled)";
    if (isSelected()) s += " (selected)";
    return s;
}

}  // namespace pf
