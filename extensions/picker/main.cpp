// PNXDocumentProvider: the document picker as the phone hosts it, a process
// of its own. The host's present call shows the picker in the process's
// window and is answered with the file the picker grants; the host drives
// the screens over the extension channel's UI calls.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "extensions/picker/VLEDocumentPickerViewController.h"
#include "extensions/shared/VLEDeviceManager+Relay.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/ExtensionMain.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

class DocumentProviderPrincipal final : public pf::ExtensionPrincipal {
public:
    void handleCall(const std::string& call, const pf::Dictionary& arguments, Reply reply) override {
        if (call != pf::kDocumentProviderPresentCall) {
            reply(std::nullopt, pf::Error::create("PNXDocumentProvider", 1, {{"reason", "unknown call " + call}}));
            return;
        }
        pf::RunLoop::main().perform([this, arguments, reply = std::move(reply)] { present(arguments, reply); });
    }

private:
    void present(const pf::Dictionary& arguments, const Reply& reply) {
        if (picker_) {
            reply(std::nullopt, pf::Error::create("PNXDocumentProvider", 2, {{"reason", "already presented"}}));
            return;
        }
        auto picker = std::make_shared<VLEDocumentPickerViewController>();
        const pf::Value mode = arguments[pf::kDocumentProviderModeKey];
        picker->setDocumentPickerMode(mode.isNumber() ? static_cast<unsigned long>(mode.integerValue()) : 0);
        std::vector<std::string> types;
        if (const pf::Array* list = arguments[pf::kDocumentProviderTypesKey].array())
            for (const pf::Value& type : *list)
                if (type.isString()) types.push_back(*type.string());
        picker->setValidTypes(types);
        if (const pf::Value original = arguments[pf::kDocumentProviderOriginalURLKey]; original.isString())
            picker->setOriginalURL(pf::URL::fileURLWithPath(*original.string()));
        if (const pf::Value storage = arguments[pf::kDocumentProviderStorageKey]; storage.isString())
            picker->setDocumentStorageURL(pf::URL::fileURLWithPath(*storage.string(), true));
        if (const pf::Value identifier = arguments[pf::kDocumentProviderIdentifierKey]; identifier.isString())
            picker->setProviderIdentifier(*identifier.string());
        picker->setGrantHandler([reply](const pf::URLPtr& url) {
            if (url)
                reply(pf::Dictionary{{pf::kDocumentProviderGrantedURLKey, url->path()}}, nullptr);
            else
                reply(std::nullopt, pf::Error::create("PNXDocumentProvider", 3, {{"reason", "nothing granted"}}));
        });
        picker->prepareForPresentationInMode(picker->documentPickerMode());
        picker_ = picker;
        window_ = pf::Window::create(pf::Screen::mainScreen()->bounds());
        window_->setRootViewController(picker);
        window_->makeKeyAndVisible();
    }

    std::shared_ptr<VLEDocumentPickerViewController> picker_;
    std::shared_ptr<pf::Window> window_;
};

}  // namespace

int main(int argc, char** argv) {
    if (auto answered = pf::ExtensionCommonOptions(argc, argv, "PNXDocumentProvider", "the document picker extension"))
        return *answered;
    startExtensionRelay();
    const int status = pf::ExtensionMain(
        []() -> std::shared_ptr<pf::ExtensionPrincipal> { return std::make_shared<DocumentProviderPrincipal>(); });
    endExtensionRelay();
    std::fflush(nullptr);
    // Transfers the host gave up on may still run on their threads: the
    // process ends here without waiting for them, as the phone ends it.
    std::_Exit(status);
}
