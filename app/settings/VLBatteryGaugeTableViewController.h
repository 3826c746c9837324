/*
 * Declares a table controller that answers the table's data-source and layout questions itself and
 * takes battery and language changes through two private notification handlers.
 */
#pragma once

// The battery gauge as a one-row list: the battery percentage. No screen
// opens it yet.

#include <memory>
#include <string>

#include "app/phone/VLTableViewControlleriPhone.h"
#include "platform/foundation/Notification.h"

class VLBatteryGaugeTableViewController : public VLTableViewControlleriPhone {
public:
    // Reuse key for the row's cell. Dequeuing and creating have to name the same string, or the
    // table finds nothing to recycle.
    static constexpr char kCellIdentifier[] = "batteryGaugeCellIdentifier";
    static constexpr double kRowHeight = 40;

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;
    ~VLBatteryGaugeTableViewController() override;

    std::string title() const override;
    void viewDidLoad() override;
    unsigned long supportedInterfaceOrientations() const override;
    // A constant answer, so turning the device does not rotate this screen whatever state it is
    // in.
    bool shouldAutorotate() const override { return false; }

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    // The optional result leaves room for an override to give no value, which a plain double could
    // not express.
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;

private:
    // Takes one const notification and returns nothing, the shape in which the notification centre
    // accepts a member function as an observer.
    void batteryStatusFinished(const pf::Notification& notification);
    void languageChanged(const pf::Notification& notification);
};
