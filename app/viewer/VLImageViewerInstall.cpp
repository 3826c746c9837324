/*
 * Registers a factory through which callers obtain the photo viewer without naming its class.
 */
#include "app/viewer/VLImageViewerInstall.h"

#include "app/viewer/VLImageViewerViewController.h"

namespace {

class ImageViewerMaker final : public VLImageViewerServices {
public:
    std::shared_ptr<VLImageViewerScreen> imageViewerWithStyle(long style, const std::shared_ptr<VLBaseItem>& firstItem,
                                                              const VLImageViewerScreen::Items& dataSource) override {
        return VLImageViewerViewController::create(style, firstItem, dataSource);
    }
};

}  // namespace

void VLInstallImageViewer() {
    VLImageViewerServicesProvider::setCurrent(std::make_shared<ImageViewerMaker>());
}

// Clears the provider only while it holds this factory, so another one installed later stays in
// place; with none installed the cast yields null.
void VLUninstallImageViewer() {
    if (std::dynamic_pointer_cast<ImageViewerMaker>(VLImageViewerServicesProvider::current()))
        VLImageViewerServicesProvider::setCurrent(nullptr);
}
