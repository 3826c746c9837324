/*
 * Hands three providers their tablet implementations: the factory that builds the root and
 * getting-started screens, the main screen's services and the neighbours of the tablet screens.
 */
#include "app/tablet/VLTabletInstall.h"

#include "app/actionbar/VLActionBarController.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/tablet/VLGettingStartedViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLTabletAppNeighbours.h"

namespace {

/// The main screen's, while there is one (a tablet's); a phone has none, and nothing is asked of it.
class TabletMainScreenServices final : public VLTabletMainScreenServices {
public:
    void enableInteractivePopGesture(bool enabled) override {
        // The main screen is looked up on each call, so this object can be installed before that
        // screen exists.
        if (auto main = VLMainViewController::current()) main->enableInteractivePopGesture(enabled);
    }
};

class TabletRootScreenFactory final : public VLRootScreenFactory {
public:
    std::shared_ptr<pf::ViewController> makeRootScreen(bool tablet) override {
        // Null tells the caller that this factory has no root screen for a phone. The
        // getting-started screen below is built without such a test.
        if (!tablet) return nullptr;
        return VLMainViewController::create();
    }
    std::shared_ptr<pf::ViewController> makeGettingStartedScreen() override {
        return VLGettingStartedViewController::create();
    }
};

}  // namespace

void installTabletRootScreen() {
    VLRootScreenFactoryProvider::setCurrent(std::make_shared<TabletRootScreenFactory>());
    VLTabletMainScreenProvider::setCurrent(std::make_shared<TabletMainScreenServices>());
    VLTabletNeighboursProvider::setCurrent(std::make_shared<VLTabletAppNeighbours>());
}
