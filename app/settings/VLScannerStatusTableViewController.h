#pragma once

// "Building Media Library": the progress of the device's media scanner in
// one row, as the connection manager's scanner polling reports it; the
// screen closes once the scan ends. Also the row itself. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "app/phone/VLTableViewControlleriPhone.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableViewCell.h"

class VLPelloranConnectionManager;

class VLScanningTableViewCell : public pf::TableViewCell {
public:
    static constexpr double kRowHeight = 120;

    explicit VLScanningTableViewCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Default,
                                     std::string reuseIdentifier = {});

    void activateStage1(bool on) { activateStage(1, on); }
    void activateStage2(bool on) { activateStage(2, on); }
    void activateStage3(bool on) { activateStage(3, on); }
    void activateStage4(bool on) { activateStage(4, on); }
    /// Whether the icon of the stage (1 to 4) shows as active.
    bool isStageActive(long stage) const { return active_.at(static_cast<std::size_t>(stage - 1)); }
    /// The whole row from the connection manager's scanner values.
    void updateProgress();

    const std::shared_ptr<pf::ProgressView>& progressView() const { return progress_; }
    const std::shared_ptr<pf::Label>& percentageLabel() const { return percentage_; }
    const std::shared_ptr<pf::Label>& stageLabel() const { return stage_; }
    const std::shared_ptr<pf::ImageView>& stageImageView(long stage) const {
        return images_.at(static_cast<std::size_t>(stage - 1));
    }

private:
    void activateStage(long stage, bool on);

    std::shared_ptr<pf::ProgressView> progress_;
    std::shared_ptr<pf::Label> percentage_;
    std::shared_ptr<pf::Label> stage_;
    std::array<std::shared_ptr<pf::ImageView>, 4> images_;
    std::array<bool, 4> active_{};
};

class VLScannerStatusTableViewController : public VLTableViewControlleriPhone, public pf::KeyValueObserver {
public:
    static constexpr char kCellIdentifier[] = "cellIdentifierSection1";

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;
    ~VLScannerStatusTableViewController() override;
    /// Page sheet, cross-dissolve.
    static std::shared_ptr<VLScannerStatusTableViewController> initWithNibName(const std::string& name);

    std::string title() const override;
    std::string trackedScreenName() const override { return "Building Media Library"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    unsigned long supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    void scannerStatusFinished(const pf::Notification& notification);
    void updateProgressSectionCell();
    void languageChanged(const pf::Notification& notification);
    void adjustDisplaySizeForOrientation(long orientation);

private:
    std::weak_ptr<VLPelloranConnectionManager> observed_;
};
