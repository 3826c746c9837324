#include "app/toolkit/UIResponder_Additions.h"

#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"

namespace {

/// The last probe's find; main thread only, as the probe is synchronous.
std::weak_ptr<pf::Responder>& probed() {
    static std::weak_ptr<pf::Responder> found;
    return found;
}

}  // namespace

void findFirstResponder(pf::Responder& responder) {
    probed() = responder.weak_from_this();
}

std::shared_ptr<pf::Responder> currentFirstResponder() {
    probed().reset();
    pf::Application::sharedApplication()->sendAction([](pf::Responder& responder) {
        findFirstResponder(responder);
        return true;
    });
    return probed().lock();
}
