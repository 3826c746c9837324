#pragma once

// What a browse screen does to start an import and to tell that one started:
// the import's navigation controller from the storyboard "MainInterface",
// its screen given the picked file and the browse screen as delegate; and
// the toast "Importing files..." over the browse screen's area.

#include <memory>
#include <string>

#include "app/moments/VLDocumentPickerUploaderViewController.h"

namespace pf {
class View;
}

/// "DocumentPickerNavigationController", its visible screen given `url` and `delegate`; none when it cannot be made.
std::shared_ptr<pf::ViewController> VLMakeImportController(
    const pf::URLPtr& url, const std::weak_ptr<VLDocumentPickerUploaderViewControllerDelegate>& delegate);

/// Hands the picked file to the import screen `controller` shows (none: nothing changes).
void VLSetImportSourceFileURL(const std::shared_ptr<pf::ViewController>& controller, const pf::URLPtr& url);
/// Makes `delegate` the one the import screen that `controller` shows tells of its end.
void VLSetImportDelegate(const std::shared_ptr<pf::ViewController>& controller,
                         const std::weak_ptr<VLDocumentPickerUploaderViewControllerDelegate>& delegate);

/// The toast of a started import over `host` (the browse screen view's superview), its frame the host's bounds.
void VLShowImportToast(const std::shared_ptr<pf::View>& host);
/// As above, with the caller's texts.
void VLShowImportToast(const std::shared_ptr<pf::View>& host, const std::string& title, const std::string& message);
