#pragma once

// The one screen that shows the settings of a settings type: its sections
// of row types, worked out from the device state each time it reloads; the
// cell and texts of each row type; headers, footers and row heights; the
// observers that rebuild it when the device state changes; and its busy
// overlay. The row actions, switches and confirmations are in
// VLSettingsTableViewControlleriPhone+Actions.cpp. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/phone/VLTableViewControlleriPhone.h"
#include "app/settings/VLLabelWithDetailSwitchTableViewCell.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Switch.h"

class VLPelloranConnectionManager;
class VLFolderItem;

/// The rows of the settings screen; a row's type is also its cell's tag and its switch's tag.
enum VLSettingsRowType : long {
    kVLSettingsRowRestart = 1,
    kVLSettingsRowShutDown = 2,
    kVLSettingsRowFactoryReset = 3,
    kVLSettingsRowDeviceName = 4,
    kVLSettingsRowChangeName = 5,
    kVLSettingsRowWifiPassword = 6,
    kVLSettingsRowChangeWifiPassword = 8,
    kVLSettingsRowLanguage = 9,
    kVLSettingsRowCapacity = 11,
    kVLSettingsRowConnectedUsers = 13,
    kVLSettingsRowFirmwareVersion = 14,
    kVLSettingsRowAppVersion = 15,
    kVLSettingsRowClearCache = 22,
    kVLSettingsRowPowerHeader = 23,
    kVLSettingsRowEcoMode = 24,
    kVLSettingsRowDLNA = 25,
    kVLSettingsRowSamba = 26,
    kVLSettingsRowEcoInformationFirst = 27,
    kVLSettingsRowEcoInformationSecond = 28,
    kVLSettingsRowRebuildDatabase = 30,
    kVLSettingsRowAdvanced = 32,
    kVLSettingsRowAutoUpload = 34,
    kVLSettingsRowAutoUploadBackground = 35,
    kVLSettingsRowKeepLocalMedia = 36,
    kVLSettingsRowAttributions = 37,
    kVLSettingsRowFerrowyn = 38,
};

class VLSettingsTableViewControlleriPhone : public VLTableViewControlleriPhone,
                                            public pf::KeyValueObserver,
                                            public VLLabelWithDetailSwitchTableViewCellProtocol,
                                            public pf::ActionSheetDelegate,
                                            public pf::AlertViewDelegate {
public:
    /// Section number as a decimal string → the section's row types in order.
    using DataSource = std::map<std::string, std::vector<long>>;

    static constexpr double kRowHeight = 60;
    static constexpr double kPowerHeaderHeight = 80;
    static constexpr double kFirstHeaderHeight = 40;
    static constexpr double kFooterHeight = 44;
    /// The eco-mode status that has not come back by then is given up.
    static constexpr double kEcoModeStatusTimeout = 35;
    static constexpr char kDefaultCellIdentifier[] = "CellSettingsValue2";
    static constexpr char kOtherCellIdentifier[] = "CellSettingsNormal";
    /// The device is asked again this long after a restart, shut-down or reset.
    static constexpr double kWakeUpPingDelay = 5;

    /// What a confirmation sheet asks before (its tag).
    enum ConfirmationType : long {
        kConfirmationRestart = 0,
        kConfirmationShutDown = 1,
        kConfirmationFactoryReset = 2,
        kConfirmationRebuildDatabase = 3,
    };

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;
    ~VLSettingsTableViewControlleriPhone() override;

    long type() const { return type_; }
    void setType(long type) { type_ = type; }

    /// The sections of the current device state.
    virtual DataSource getDataSourceDictionary();
    const DataSource& dataSourceDictionary() const { return dataSourceDictionary_; }
    void setDataSourceDictionary(DataSource dataSource) { dataSourceDictionary_ = std::move(dataSource); }
    /// The row type at the index path, -1 for none.
    long rowTypeAtIndexPath(const pf::IndexPath& indexPath) const;
    /// Rebuilt and reloaded, the vertical scroll position kept.
    void reloadTableView();

    void displayActivityIndicator();
    void hideActivityIndicator();
    const std::shared_ptr<pf::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    const std::shared_ptr<pf::View>& activityBackgroundView() const { return activityBackgroundView_; }

    const std::string& cameraRollDeletionAuthorisationKey() const { return cameraRollDeletionAuthorisationKey_; }
    /// The footer height of each automatic-upload section.
    const std::map<long, double>& uistateTransformation() const { return uistateTransformation_; }

    /// The capacity text of the data manager's partitions ("" while the values have not arrived).
    static std::string capacityText();
    /// The storage line of one partition.
    static std::string storageTextForPartition(const VLFolderItem& partition);
    static double heightForHDDStatisticsCell(std::size_t partitions, bool tablet);
    /// The automatic-upload footer text of a section.
    static std::string footerTextForAutoUploadSection(long section);
    /// Automatic upload is on and the photo library may be read.
    static bool isAutoUploadEnabledAndAuthorised();

    std::string title() const override;
    std::string trackedScreenName() const override;
    void languageChanged(const pf::Notification& notification);
    void getHDDStatisticsFinished(const pf::Notification& notification);
    void applicationWillResignActive(const pf::Notification& notification);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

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
    std::optional<double> heightForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::shared_ptr<pf::View> viewForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;

    // ---- Actions (VLSettingsTableViewControlleriPhone+Actions.cpp)
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    /// The tap on a row of this type, once the service gate let it through.
    virtual void handleTapOnRowType(long rowType);
    /// The target of every switch of the screen.
    virtual void switchMoved(const std::shared_ptr<pf::Switch>& sender);
    void switchMoved(const std::shared_ptr<pf::Switch>& sender, VLLabelWithDetailSwitchTableViewCell& cell) override;
    /// Dismisses the confirmation on screen, if any, as if cancelled.
    virtual void hideActionSheets();
    virtual void netManagerActionFinishedNotification(const pf::Notification& notification);
    void econoModeStatusFinishedNotification(const pf::Notification& notification);
    void setEconoModeStatusFinishedNotification(const pf::Notification& notification);
    void setMiniDLNAStatusFinishedNotification(const pf::Notification& notification);
    void setSambaStatusFinishedNotification(const pf::Notification& notification);
    /// A DLNA or file-sharing switch's answer: a failure alerts and leaves, else the eco status is read again.
    void serviceSwitchFinished(const pf::Notification& notification, const char* name);

    void showConfirmationForActionType(long type);
    static std::string titleForConfirmationType(long type);
    static std::string redButtonTitleForConfirmationType(long type);
    void activateActionForConfirmationType(long type);
    const std::shared_ptr<pf::ActionSheet>& confirmationActionSheet() const { return confirmationActionSheet_; }
    using pf::ActionSheetDelegate::clickedButtonAtIndex;
    using pf::AlertViewDelegate::didDismissWithButtonIndex;
    void didDismissWithButtonIndex(const std::shared_ptr<pf::ActionSheet>& sheet, long buttonIndex) override;
    void clearCacheTapped();
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alert, long buttonIndex) override;
    /// Pushes a screen opened from a row: the right bar button item, animated.
    void pushScreenFromRow(const std::shared_ptr<pf::ViewController>& screen, bool withDisplayEnvironment = true);

protected:
    /// Fills a cell of the row type (the tag, texts and looks).
    virtual std::shared_ptr<pf::TableViewCell> cellForRowType(const std::shared_ptr<pf::TableView>& tableView,
                                                              long rowType);
    virtual std::optional<double> heightForRowType(long rowType);
    void askForEconoModeStatus();
    /// Pops to the navigation root, or is dismissed by its presenter without one.
    void leaveScreen();

private:
    void wireSwitch(const std::shared_ptr<pf::Switch>& control);
    void fillCapacityCell(pf::TableViewCell& cell);
    void ecoModeStatusTimedOut();

    long type_ = 0;
    DataSource dataSourceDictionary_;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<pf::View> activityBackgroundView_;
    std::string cameraRollDeletionAuthorisationKey_;
    std::map<long, double> uistateTransformation_;
    std::weak_ptr<VLPelloranConnectionManager> observed_;
    bool observingKeyPaths_ = false;
    bool awaitingEcoModeStatus_ = false;
    std::vector<std::weak_ptr<pf::Switch>> wiredSwitches_;
    std::shared_ptr<pf::ActionSheet> confirmationActionSheet_;
    /// The device actions (restart, shut-down, reset) this screen asked for and not yet heard back.
    std::vector<long> sentDeviceActions_;
};
