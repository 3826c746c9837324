#pragma once

// The "Advanced" screen of the settings: the streaming and prefetch switches,
// and the status of the connected device as the advanced-status helper
// gathers it (how the phone reaches the device, the device's network, its
// clients and their data rates, the phone's own addresses). Inherits the
// settings screen's confirmations and result handling. Main thread only.

#include <memory>
#include <string>

#include "app/connection/VLAdvancedStatusScreenHelper.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VLPelloranNetworkItem;

/// A heading row of the status list.
class VLAdvancedStatusScreenStatusTypeCell : public pf::TableViewCell {
public:
    explicit VLAdvancedStatusScreenStatusTypeCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Default,
                                                  std::string reuseIdentifier = {});
    const std::shared_ptr<pf::Label>& statusTypeLabel() const { return statusTypeLabel_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<pf::Label> statusTypeLabel_;
};

/// A name and value row of the status list; its spinner turns while the value is missing.
class VLAdvancedStatusScreenStatusInfoCell : public pf::TableViewCell {
public:
    explicit VLAdvancedStatusScreenStatusInfoCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Default,
                                                  std::string reuseIdentifier = {});
    const std::shared_ptr<pf::Label>& infoType() const { return infoType_; }
    const std::shared_ptr<pf::Label>& infoValue() const { return infoValue_; }
    const std::shared_ptr<pf::ActivityIndicatorView>& infoValueActivityIndicatorView() const { return spinner_; }
    /// The value shown; the spinner stops once it is not blank.
    void setValue(const std::string& value);
    void layoutSubviews() override;

private:
    std::shared_ptr<pf::Label> infoType_;
    std::shared_ptr<pf::Label> infoValue_;
    std::shared_ptr<pf::ActivityIndicatorView> spinner_;
};

class VLSettingsAdvancedScreenTableViewControlleriPhone : public VLSettingsTableViewControlleriPhone,
                                                          public VLAdvancedStatusScreen {
public:
    enum AdvancedRow : long {
        kRowStreamAndDownload = 0,
        kRowPrefetch = 1,
        kRowConnection = 5,
        kRowServerMAC = 7,
        kRowServerIP = 8,
        kRowServerSSID = 9,
        kRowServerSecurity = 10,
        kRowChannel = 11,
        kRowFirewall = 12,
        kRowClientsHeading = 13,
        kRowClient = 14,
        kRowRatesHeading = 15,
        kRowRate = 16,
        kRowTotal = 17,
        kRowPhoneName = 18,
        kRowClientIP = 19,
        kRowClientMAC = 20,
    };
    static constexpr double kPerformanceRowHeight = 60;
    static constexpr double kStatusRowHeight = 30;
    static constexpr char kNoRate[] = "0.0 B/s";

    using VLSettingsTableViewControlleriPhone::VLSettingsTableViewControlleriPhone;
    ~VLSettingsAdvancedScreenTableViewControlleriPhone() override;

    const std::shared_ptr<VLAdvancedStatusScreenHelper>& advancedStatusScreenManager() const { return helper_; }
    DataSource getDataSourceDictionary() override;
    static std::string getSectionNameForType(long section);
    /// The client's data rate, or "0.0 B/s" without a matching entry.
    std::string getRateForClient(const VLPelloranNetworkItem& client) const;
    /// The total of the rates ("0.0.0.0/0"), or "0.0 B/s".
    std::string totalRate() const;
    /// The connection line (row 5).
    std::string connectionLine() const;
    /// The left text and value of a status row; `index` counts rows of the same type.
    std::pair<std::string, std::string> textsForRow(long rowType, std::size_t index) const;

    std::string title() const override;
    std::string trackedScreenName() const override;
    void reloadTableView() override { VLSettingsTableViewControlleriPhone::reloadTableView(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::shared_ptr<pf::View> viewForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    std::optional<double> heightForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    using VLSettingsTableViewControlleriPhone::switchMoved;
    void switchMoved(const std::shared_ptr<pf::Switch>& sender, VLLabelWithDetailSwitchTableViewCell& cell) override;

private:
    std::shared_ptr<VLAdvancedStatusScreenHelper> helper_;
};
