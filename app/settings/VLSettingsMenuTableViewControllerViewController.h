#pragma once

// The entry to all settings: two sections of settings types that fit the
// connected device ("General" and "Other"), rebuilt each time the menu comes
// on screen and when the language changes. A row opens the settings screen
// of its type, or the accounts list, the cloud screen, the problem report or
// help. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "app/phone/VLTableViewControlleriPhone.h"
#include "platform/foundation/Notification.h"

class VLSettingsTableViewControlleriPhone;

class VLSettingsMenuTableViewControllerViewController : public VLTableViewControlleriPhone {
public:
    static constexpr char kCellIdentifier[] = "CellSettingsiPhoneValue2";
    static constexpr double kRowHeight = 60;
    static constexpr double kHeaderHeight = 40;
    static constexpr char kTrackedAppFlowStep[] = "Settings Screen";
    /// The functionality the internet check opens afterwards: help.
    static constexpr long kHelpFunctionality = 1;

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;
    ~VLSettingsMenuTableViewControllerViewController() override;

    /// Section 0 and section 1, each an ordered list of settings types.
    const std::vector<std::vector<long>>& datasourceTags() const { return datasourceTags_; }
    void createDatasource();
    /// The types the current device state gives, without touching the menu.
    static std::vector<std::vector<long>> settingsTypesForCurrentDevice();

    void handleRowSelectionAtIndexPath(const pf::IndexPath& indexPath);
    std::shared_ptr<VLSettingsTableViewControlleriPhone> openSettingsTableViewControllerForSelectedItem(
        long type, bool fromBatteryGauge);
    /// The cloud authorisation call is older than its second revision.
    static bool shouldDisplayUpdateFWScreenForCloud();
    void languageChanged(const pf::Notification& notification);

    std::string title() const override;
    std::string trackedScreenName() const override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

private:
    long typeAtIndexPath(const pf::IndexPath& indexPath) const;
    void pushScreen(const std::shared_ptr<pf::ViewController>& screen);
    void reportAProblem();
    void openHelp();

    std::vector<std::vector<long>> datasourceTags_;
};
