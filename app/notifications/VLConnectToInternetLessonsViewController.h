#pragma once

// The connect-to-the-internet page of the getting-started screens: the
// drive's Wi-Fi networks while the device service is up, else the list of
// devices. It re-evaluates on every device wake-up answer, keeps the shown
// screen when the answer does not change it, and stays put while the phone's
// Wi-Fi is down. Leaving it completes identifier type 8. Main thread only.

#include <memory>

#include "platform/ui/NavigationController.h"

namespace pf {
class Notification;
}
class VLGettingStartedPageDelegate;

class VLConnectToInternetLessonsViewController : public pf::NavigationController {
public:
    static constexpr long kRepresentedType = 8;
    static constexpr long kWifiListButtonTag = 3;
    static constexpr long kDeviceListButtonTag = 4;

    static std::shared_ptr<VLConnectToInternetLessonsViewController> create() {
        return std::make_shared<VLConnectToInternetLessonsViewController>();
    }
    ~VLConnectToInternetLessonsViewController() override;

    std::shared_ptr<VLGettingStartedPageDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLGettingStartedPageDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<pf::ViewController>& currentDisplayedController() const { return current_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void displayScreenDependingOnConenctionType(const pf::ObjectPtr& sender);
    void dismissModals(const pf::ObjectPtr& sender);
    std::string className() const override { return "VLConnectToInternetLessonsViewController"; }

private:
    void wakeUpResult(const pf::Notification& notification);
    void show(const std::shared_ptr<pf::ViewController>& screen, long buttonTag);

    std::weak_ptr<VLGettingStartedPageDelegate> delegate_;
    std::shared_ptr<pf::ViewController> current_;
};
