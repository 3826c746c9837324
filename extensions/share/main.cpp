// PNXShareExtension: the share extension as the phone hosts it, a process of
// its own. A host's share sheet hands it a request (the items as the host's
// file paths or bytes); the share screen shows in the process's window and
// the request's end is the call's answer. The host drives the screens over
// the extension channel's UI calls.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "extensions/share/VLEShareExtensionCleaning.h"
#include "extensions/share/VLEShareExtensionContext.h"
#include "extensions/share/VLEShareStoryboard.h"
#include "extensions/share/VLEShareViewController.h"
#include "extensions/shared/VLEDeviceManager+Relay.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/ExtensionContext.h"
#include "platform/system/ExtensionMain.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

constexpr char kShareExtensionErrorDomain[] = "PNXShareExtension";

/// One attachment of the host's request: its file in place, or its bytes.
pf::ItemProviderPtr shareProviderFor(const pf::Dictionary& entry) {
    std::vector<std::string> types;
    if (const pf::Array* list = entry[pf::kShareExtensionTypesKey].array())
        for (const pf::Value& type : *list)
            if (type.isString()) types.push_back(*type.string());
    pf::ProvidedItem item;
    if (const pf::Value path = entry[pf::kShareExtensionPathKey]; path.isString())
        item.url = pf::URL::fileURLWithPath(*path.string());
    else if (const pf::Data* bytes = entry[pf::kShareExtensionDataKey].data())
        item.data = *bytes;
    return pf::ItemProvider::scripted(std::move(types), std::move(item));
}

pf::Dictionary shareRequestAnswer(const pf::ExtensionRequestEnd& end) {
    pf::Array returned;
    for (const auto& item : end.items)
        if (item)
            returned.push_back(
                pf::Dictionary{{pf::kShareExtensionAttachmentsKey, static_cast<long long>(item->attachments.size())}});
    return pf::Dictionary{{pf::kShareExtensionCompletedKey, end.completed},
                          {pf::kShareExtensionReturnedItemsKey, std::move(returned)}};
}

class ShareExtensionPrincipal final : public pf::ExtensionPrincipal {
public:
    void handleCall(const std::string& call, const pf::Dictionary& arguments, Reply reply) override {
        if (call != pf::kShareExtensionRequestCall) {
            reply(std::nullopt, pf::Error::create(kShareExtensionErrorDomain, 1, {{"reason", "unknown call " + call}}));
            return;
        }
        pf::RunLoop::main().perform([this, arguments, reply = std::move(reply)] { begin(arguments, reply); });
    }

private:
    void begin(const pf::Dictionary& arguments, const Reply& reply) {
        if (screen_) {
            reply(std::nullopt,
                  pf::Error::create(kShareExtensionErrorDomain, 2, {{"reason", "a request is under way"}}));
            return;
        }
        auto item = std::make_shared<pf::ExtensionItem>();
        if (const pf::Array* entries = arguments[pf::kShareExtensionItemsKey].array())
            for (const pf::Value& entry : *entries)
                if (const pf::Dictionary* fields = entry.dictionary())
                    item->attachments.push_back(shareProviderFor(*fields));
        auto context = std::make_shared<pf::ExtensionContext>(
            std::vector<pf::ExtensionItemPtr>{item}, [this, reply](const pf::ExtensionRequestEnd& end) {
                // The screens go once the call that ended the request has returned; a next request starts afresh.
                pf::RunLoop::main().perform([this] {
                    window_.reset();
                    screen_.reset();
                });
                if (end.completed)
                    reply(shareRequestAnswer(end), nullptr);
                else
                    reply(std::nullopt, end.error ? end.error
                                                  : pf::Error::create(kShareExtensionErrorDomain, 3,
                                                                      {{"reason", "the request was cancelled"}}));
            });
        auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(
            VLEShareStoryboard()->instantiateInitialViewController());
        screen_ = navigation && !navigation->viewControllers().empty()
                      ? std::dynamic_pointer_cast<VLEShareViewController>(navigation->viewControllers().front())
                      : nullptr;
        if (!screen_) {
            context->cancelRequestWithError(
                pf::Error::create(kShareExtensionErrorDomain, 4, {{"reason", "no share screen"}}));
            return;
        }
        screen_->setExtensionContext(std::make_shared<VLEShareExtensionContext>(context));
        window_ = pf::Window::create(pf::Screen::mainScreen()->bounds());
        window_->setRootViewController(navigation);
        window_->makeKeyAndVisible();
    }

    std::shared_ptr<VLEShareViewController> screen_;
    std::shared_ptr<pf::Window> window_;
};

}  // namespace

int main(int argc, char** argv) {
    if (auto answered = pf::ExtensionCommonOptions(argc, argv, "PNXShareExtension", "the share extension"))
        return *answered;
    // No upload of an earlier process can still be running: its bodies go.
    VLEShareExtensionRemoveLeftUploadBodies();
    startExtensionRelay();
    const int status = pf::ExtensionMain(
        []() -> std::shared_ptr<pf::ExtensionPrincipal> { return std::make_shared<ShareExtensionPrincipal>(); });
    endExtensionRelay();
    std::fflush(nullptr);
    // Uploads the host gave up on may still run on their threads: the process
    // ends here without waiting for them, as the phone ends it.
    std::_Exit(status);
}
