#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace pf {

/// Shows an image (or its highlighted one); can cycle through animation
/// images, for animationRepeatCount rounds on the kit's clock (0: until stopped).
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(ImagePtr image);
    ~ImageView() override;
    static std::shared_ptr<ImageView> create(ImagePtr image = nullptr) {
        return std::make_shared<ImageView>(std::move(image));
    }

    /// Observable ("image").
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    const ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    /// What it shows now.
    ImagePtr displayedImage() const;

    const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<ImagePtr> images) { animationImages_ = std::move(images); }
    /// One round; 0 means 1/30 s per image.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double d) { animationDuration_ = d; }
    long animationRepeatCount() const { return repeatCount_; }
    void setAnimationRepeatCount(long n) { repeatCount_ = n; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    Size sizeThatFits(Size size) const override;
    /// The displayed image placed by the content mode.
    void drawRect(const Rect& rect) override;
    std::string screenText() const override;
    Value valueForKey(const std::string& key) const override;

private:
    ImagePtr image_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
    std::vector<ImagePtr> animationImages_;
    double animationDuration_ = 0;
    long repeatCount_ = 0;
    bool animating_ = false;
};

using ImageViewPtr = std::shared_ptr<ImageView>;

}  // namespace pf
