#pragma once

// The container of the "Open File" import: landscape either way on a tablet,
// upright otherwise.

#include <memory>

#include "platform/ui/NavigationController.h"

class VLDocumentPickerNavigationController : public pf::NavigationController {
public:
    using pf::NavigationController::NavigationController;
    static std::shared_ptr<VLDocumentPickerNavigationController> create(std::shared_ptr<pf::ViewController> root) {
        return std::make_shared<VLDocumentPickerNavigationController>(std::move(root));
    }

    unsigned long supportedInterfaceOrientations() const override;
    std::string className() const override { return "VLDocumentPickerNavigationController"; }
};
