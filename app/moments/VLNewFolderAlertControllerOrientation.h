#pragma once

// The import screen's new-folder alert: the extension core's alert, loaded
// from the application's own interface file of this name. It keeps the base's
// orientation rules (portrait on a phone, landscape on a tablet).

#include <memory>
#include <string>

#include "app/moments/VLDocumentPickerConstants.h"
#include "extensions/shared/VLENewFolderAlertController.h"

class VLNewFolderAlertControllerOrientation : public VLENewFolderAlertController {
public:
    /// The first object of the interface file (registered on first use).
    static std::shared_ptr<VLNewFolderAlertControllerOrientation> loadFromNib();

    std::string className() const override { return "VLNewFolderAlertControllerOrientation"; }
};
