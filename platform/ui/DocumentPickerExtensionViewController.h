#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/ui/ViewController.h"

namespace pf {

/// The principal screen of a document provider: the system (or its host,
/// `ExtensionHost`) makes it, gives it the mode, the types the host accepts
/// and, for export and move, the host's file, then calls
/// `prepareForPresentationInMode` and shows it. The provider ends it by
/// granting the host access to one file inside its storage.
class DocumentPickerExtensionViewController : public ViewController {
public:
    using Grant = std::function<void(const URLPtr& url)>;

    DocumentPickerExtensionViewController() = default;

    /// 0 import, 1 open, 2 export to service, 3 move to service (the value as the host gave it).
    unsigned long documentPickerMode() const { return mode_; }
    const std::vector<std::string>& validTypes() const { return validTypes_; }
    /// The host's file in export and move modes.
    const URLPtr& originalURL() const { return originalURL_; }
    /// The folder the provider's granted files live in.
    const URLPtr& documentStorageURL() const { return documentStorageURL_; }
    const std::string& providerIdentifier() const { return providerIdentifier_; }

    /// Called once before the screen is shown.
    virtual void prepareForPresentationInMode(unsigned long mode) { (void)mode; }
    /// Ends the presentation, the host getting `url`; later calls do nothing.
    void dismissGrantingAccessToURL(const URLPtr& url);
    bool isDismissed() const { return dismissed_; }

    // For the host.
    void setDocumentPickerMode(unsigned long mode) { mode_ = mode; }
    void setValidTypes(std::vector<std::string> types) { validTypes_ = std::move(types); }
    void setOriginalURL(URLPtr url) { originalURL_ = std::move(url); }
    void setDocumentStorageURL(URLPtr url) { documentStorageURL_ = std::move(url); }
    void setProviderIdentifier(std::string identifier) { providerIdentifier_ = std::move(identifier); }
    /// What a grant does (the host's side); runs on the thread that grants.
    void setGrantHandler(Grant grant) { grant_ = std::move(grant); }

    std::string className() const override { return "DocumentPickerExtensionViewController"; }

private:
    unsigned long mode_ = 0;
    std::vector<std::string> validTypes_;
    URLPtr originalURL_;
    URLPtr documentStorageURL_;
    std::string providerIdentifier_;
    Grant grant_;
    bool dismissed_ = false;
};

}  // namespace pf
