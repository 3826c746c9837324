#include "app/toolkit/UIImage_Halvorn.h"

#include <mutex>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

std::shared_ptr<pf::Image> stretchableBundleImage(const char* name, long leftCap, long topCap) {
    auto image = pf::Image::imageNamed(name);
    return image ? image->stretchableImageWithLeftCapWidth(leftCap, topCap) : nullptr;
}

// Built once; a missing bundle image is looked for again on the next call.
#define VL_KEPT_IMAGE(expression)           \
    static std::mutex mutex;                \
    static std::shared_ptr<pf::Image> kept; \
    std::lock_guard lock(mutex);            \
    if (!kept) kept = (expression);         \
    return kept

std::shared_ptr<pf::Image> navigationBarBackgroundImageFlatStyleTheme() {
    VL_KEPT_IMAGE(stretchableBundleImage("iOS7StyleSmallNavigation", 0, 0));
}

std::shared_ptr<pf::Image> navigationBarBackButtonImageiPhone() {
    VL_KEPT_IMAGE(stretchableBundleImage(kActionBarReturnButtonImageDefault, 18, 0));
}

std::shared_ptr<pf::Image> navigationBarForwardButtonImageiPhone() {
    VL_KEPT_IMAGE(stretchableBundleImage("forwardNavButton", 18, 0));
}

#undef VL_KEPT_IMAGE

std::shared_ptr<pf::Image> fillWithColor(const pf::Image& image, const pf::Color& color) {
    if (!image.bitmap()) return nullptr;
    auto context = pf::GraphicsContext::createImageContext(image.size(), false, image.scale());
    if (!context) return nullptr;
    const pf::Rect all{{0, 0}, image.size()};
    context->drawImage(image, all);
    context->setFillColor(color);
    context->setBlendMode(pf::BlendMode::SourceAtop);
    context->fillRect(all);
    return context->makeImage();
}
