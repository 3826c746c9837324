#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace pf {

class TabBar;
class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(const std::shared_ptr<TabBarController>& tabBarController,
                                            const std::shared_ptr<ViewController>& viewController) {
        (void)tabBarController;
        (void)viewController;
        return true;
    }
    virtual void didSelectViewController(const std::shared_ptr<TabBarController>& tabBarController,
                                         const std::shared_ptr<ViewController>& viewController) {
        (void)tabBarController;
        (void)viewController;
    }
};

/// Controllers under a bar of tabs; one of them shows at a time.
class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;
    static std::shared_ptr<TabBarController> create() { return std::make_shared<TabBarController>(); }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    /// -1 when there are none.
    long selectedIndex() const { return selected_; }
    void setSelectedIndex(long index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);
    const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TabBarControllerDelegate>& d) { delegate_ = d; }

    /// A tap on a tab: asks the delegate, selects, tells the delegate. False when refused.
    bool tapTab(long index);

    void loadView() override;
    void layoutContent();

protected:
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;
    bool passesAppearanceCallsOn() const override { return true; }

private:
    void select(long index);
    void refreshBar();

    std::shared_ptr<TabBar> tabBar_;
    long selected_ = -1;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace pf
