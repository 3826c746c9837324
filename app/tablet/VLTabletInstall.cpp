#include "app/tablet/VLTabletInstall.h"

#include "app/core/VLAppDelegateNeighbours.h"
#include "app/tablet/VLGettingStartedViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLTabletAppNeighbours.h"

namespace {

class TabletRootScreenFactory final : public VLRootScreenFactory {
public:
    std::shared_ptr<pf::ViewController> makeRootScreen(bool tablet) override {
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
    // Neighbours installed before (a test's) stay.
    if (!VLTabletNeighboursProvider::current()) {
        VLTabletNeighboursProvider::setCurrent(std::make_shared<VLTabletAppNeighbours>());
    }
}
