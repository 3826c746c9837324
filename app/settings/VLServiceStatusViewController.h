#pragma once

// The five facts of the device's last ping (API and firmware versions,
// connected clients, uptime, wireless security), refreshed after every
// ping. Shown as a pop-over, or on a phone with its own Done button.

#include <memory>
#include <string>

#include "app/phone/VLTableViewControlleriPhone.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/Geometry.h"

class VLServiceStatusViewController : public VLTableViewControlleriPhone {
public:
    static constexpr long kRowCount = 5;
    static constexpr double kRowHeight = 44;
    /// The phone presentation's bar: its tint and the Done button's place.
    static constexpr double kBarTintWhite = 0.4;
    static constexpr pf::Rect kDoneButtonFrame{{0, 7}, {60, 30}};

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;
    ~VLServiceStatusViewController() override;

    bool startedForiPhone() const { return startedForiPhone_; }
    void setStartedForiPhone(bool on) { startedForiPhone_ = on; }
    /// The title and the detail of a row.
    static std::pair<std::string, std::string> textsForRow(long row);

    std::string title() const override;
    std::string trackedScreenName() const override { return "Connectivity"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    unsigned long supportedInterfaceOrientations() const override;
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    void pong(const pf::Notification& notification);
    void cancelBarButtonItemClicked();

private:
    bool startedForiPhone_ = false;
};
