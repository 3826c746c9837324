#pragma once

// What the import tells the browse screen that presented it; kept apart from
// the import screen so the browse screens take only this.

#include <memory>

namespace pf {
class AlertController;
}  // namespace pf

/// The browse screen that presented the import; every message is optional.
class VLDocumentPickerUploaderViewControllerDelegate {
public:
    virtual ~VLDocumentPickerUploaderViewControllerDelegate() = default;
    /// A second after the upload was handed over.
    virtual void didChooseAFolder() {}
    /// The import ended, by Import or by Cancel.
    virtual void didFinishActivity() {}
    /// The phone lacks the space for the copy (or the copy failed): the alert to present.
    virtual void didEncounterSpaceProblemWithAlert(const std::shared_ptr<pf::AlertController>& alert) { (void)alert; }
};
