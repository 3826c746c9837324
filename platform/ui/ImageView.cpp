/*
 * Shows one image, or its highlighted variant, placed in the view's bounds by the content mode.
 * displayedImage makes that choice for both drawing and the screen text. Animation state is a flag
 * with a timer keyed to this view, so starting again, stopping and destruction all cancel the
 * timer.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/UIRuntime.h"

namespace pf {

ImageView::ImageView() : ImageView(Rect{}) {}

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(ImagePtr image) : ImageView(Rect(kPointZero, image ? image->size() : kSizeZero)) {
    image_ = std::move(image);
}

ImageView::~ImageView() {
    UIRuntime::cancel(this);
}

void ImageView::setImage(ImagePtr image) {
    // Compares pointers, so changed pixels in the same image object do not trigger a redraw.
    if (image == image_) return;
    setValue("image", image_, std::move(image));
    setNeedsDisplay();
}

Value ImageView::valueForKey(const std::string& key) const {
    if (key == "image") return image_ ? Value(image_) : Value();
    return View::valueForKey(key);
}

ImagePtr ImageView::displayedImage() const {
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

void ImageView::startAnimating() {
    if (animationImages_.empty()) return;
    animating_ = true;
    UIRuntime::cancel(this);
    if (repeatCount_ <= 0) return;
    // Without a duration a round runs at 30 images a second: 15 images take 0.5 seconds, and a
    // repeatCount_ of 3 clears the flag after 1.5.
    double round = animationDuration_ > 0 ? animationDuration_ : static_cast<double>(animationImages_.size()) / 30;
    // Weak, so a pending timer does not keep the view alive.
    std::weak_ptr<ImageView> weak = self<ImageView>();
    UIRuntime::after(round * static_cast<double>(repeatCount_), this, [weak] {
        if (auto me = weak.lock()) me->animating_ = false;
    });
}

void ImageView::stopAnimating() {
    UIRuntime::cancel(this);
    animating_ = false;
}

Size ImageView::sizeThatFits(Size) const {
    return image_ ? image_->size() : Size{};
}

std::string ImageView::screenText() const {
    auto shown = displayedImage();
    if (!shown || shown->name().empty()) return {};
    return "image \"" + shown->name() + "\"";
}

void ImageView::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    const ImagePtr shown = displayedImage();
    if (!context || !shown) return;
    context->drawImage(*shown, rectForContentMode(shown->size(), bounds(), contentMode()));
}

}  // namespace pf
