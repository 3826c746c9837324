#pragma once

// The import's device list: the devices online now (the application's own
// discovery, then the remote ones; only the drive itself while the phone is
// on its access point), a rescan row, and the remembered devices that are not
// online. A tap on an online device makes it the device the import works
// with; a remembered one only says it is not on the phone's network.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace pf {
class ActivityIndicatorView;
class BarButtonItem;
class Label;
class LayoutConstraint;
class NotificationToken;
}  // namespace pf
class VLEDeviceManager;

class VLDevicesListViewControllerDelegate {
public:
    virtual ~VLDevicesListViewControllerDelegate() = default;
    /// The list's Cancel; a delegate that does not answer leaves it to the list.
    virtual void didCancel() {}
};

class VLDevicesListViewController : public pf::ViewController,
                                    public pf::TableViewDataSource,
                                    public pf::TableViewDelegate {
public:
    static constexpr long kOnlineSection = 0;
    static constexpr long kRescanSection = 1;
    static constexpr long kRememberedSection = 2;

    /// `deviceManager` none: the shared one.
    static std::shared_ptr<VLDevicesListViewController> create(
        std::shared_ptr<VLEDeviceManager> deviceManager = nullptr);
    ~VLDevicesListViewController() override;

    std::weak_ptr<VLDevicesListViewControllerDelegate> delegate;
    const std::vector<VLEZRVDevicePtr>& dataSource() const { return dataSource_; }
    const std::vector<VLEZRVDevicePtr>& rememberedDevicesArray() const { return rememberedDevicesArray_; }
    void setDeviceManager(std::shared_ptr<VLEDeviceManager> manager) { deviceManager_ = std::move(manager); }

    // Outlets.
    std::shared_ptr<pf::BarButtonItem> cancelButton;
    std::shared_ptr<pf::TableView> deviceListTableView;
    std::shared_ptr<pf::Label> onlineSectionLabel;
    std::shared_ptr<pf::ActivityIndicatorView> onlineSectionActivityIndicator;
    std::shared_ptr<pf::LayoutConstraint> topTableConstraint;

    /// Fills the online devices and starts each one's own check.
    const std::vector<VLEZRVDevicePtr>& refreshDataSource();
    void reloadSection(long section);
    void onCancel();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                       long section) override;
    bool shouldHighlightRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                       const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    explicit VLDevicesListViewController(std::shared_ptr<VLEDeviceManager> deviceManager);

private:
    std::shared_ptr<VLEDeviceManager> manager() const;
    void bonjourChanged();

    std::shared_ptr<VLEDeviceManager> deviceManager_;
    std::vector<VLEZRVDevicePtr> dataSource_;
    std::vector<VLEZRVDevicePtr> rememberedDevicesArray_;
    std::shared_ptr<pf::NotificationToken> bonjourServiceObserver_;
    std::shared_ptr<pf::NotificationToken> bonjourServiceResolveObserver_;
};
