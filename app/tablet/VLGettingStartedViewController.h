#pragma once

// The getting-started pages in a page-curl container, one step per page,
// turned forward only, then the hand-over to the two lessons over the live
// screens. It carries the app-wide flag that holds back prompts and
// auto-navigation while the flow runs. The pages, lessons and due steps
// belong to the in-app notifications. Main thread only.

#include <memory>
#include <vector>

#include "app/core/VLAppDelegateNeighbours.h"
#include "app/notifications/VLGettingStartedPageDelegate.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/ui/PageViewController.h"

namespace pf {
class Notification;
}

class VLGettingStartedViewController : public VLBackgroundPlaybackViewController,
                                       public VLGettingStartedScreen,
                                       public VLGettingStartedPageDelegate,
                                       public pf::PageViewControllerDataSource,
                                       public pf::PageViewControllerDelegate {
public:
    // Steps (identifier types of the in-app notifications).
    static constexpr long kStepConnectToDrive = 7;
    static constexpr long kStepPlayAVideoLesson = 9;
    static constexpr long kStepNotificationsLesson = 10;
    // Redirection actions of the two lessons.
    static constexpr long kActionPlayAVideoLesson = 22;
    static constexpr long kActionNotificationsLesson = 23;

    static std::shared_ptr<VLGettingStartedViewController> create() {
        return std::make_shared<VLGettingStartedViewController>();
    }
    VLGettingStartedViewController() = default;
    ~VLGettingStartedViewController() override;

    bool isDuringGettingStartedFlow() const override { return isDuringGettingStartedFlow_; }
    void setIsDuringGettingStartedFlow(bool value) { isDuringGettingStartedFlow_ = value; }
    const std::shared_ptr<pf::PageViewController>& pageViewController() const { return pageViewController_; }
    const std::vector<std::shared_ptr<pf::ViewController>>& modelArray() const { return modelArray_; }
    unsigned long long lastSwipedIndex() const { return lastSwipedIndex_; }
    /// The page shown, or none.
    std::shared_ptr<pf::ViewController> shownPage() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void jumpToNextLessonInPageViewController() override;
    void dismissModals(const pf::ObjectPtr& sender) override;
    void presentGSLesson() override;
    void netManWakeUpResultNotification(const pf::Notification& notification);

    // Stored here by the router while a lesson shows.
    const std::shared_ptr<pf::ViewController>& playAVideoLessonViewController() const { return playAVideoLesson_; }
    void setPlayAVideoLessonViewController(std::shared_ptr<pf::ViewController> c) { playAVideoLesson_ = std::move(c); }
    const std::shared_ptr<pf::ViewController>& notificationsLessonViewController() const {
        return notificationsLesson_;
    }
    void setNotificationsLessonViewController(std::shared_ptr<pf::ViewController> c) {
        notificationsLesson_ = std::move(c);
    }

    std::shared_ptr<pf::ViewController> viewControllerBeforeViewController(
        const std::shared_ptr<pf::PageViewController>& pageViewController,
        const std::shared_ptr<pf::ViewController>& viewController) override;
    std::shared_ptr<pf::ViewController> viewControllerAfterViewController(
        const std::shared_ptr<pf::PageViewController>& pageViewController,
        const std::shared_ptr<pf::ViewController>& viewController) override;

private:
    long indexOf(const std::shared_ptr<pf::ViewController>& page) const;
    bool isConnectToDrivePage(long index) const;
    void showPage(long index);

    std::shared_ptr<pf::PageViewController> pageViewController_;
    std::vector<std::shared_ptr<pf::ViewController>> modelArray_;
    /// The step of each page.
    std::vector<long> pageSteps_;
    unsigned long long lastSwipedIndex_ = 0;
    bool isDuringGettingStartedFlow_ = false;
    std::shared_ptr<pf::ViewController> playAVideoLesson_;
    std::shared_ptr<pf::ViewController> notificationsLesson_;
};
