#pragma once

// The help topics that ship with the application ("Help"); a topic opens in
// the web page screen, from its local page without internet or in access-
// point mode, else from the online manual.

#include <memory>
#include <string>

#include "app/phone/VLTableViewControlleriPhone.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"

class VLPelloranConnectionManager;

class VLLocalHelpTableViewControlleriPhone : public VLTableViewControlleriPhone, public pf::KeyValueObserver {
public:
    static constexpr char kCellIdentifier[] = "GettingStartedCelliPhone";
    static constexpr double kRowHeight = 55;
    static constexpr double kSectionHeaderFooterHeight = 20;

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;
    ~VLLocalHelpTableViewControlleriPhone() override;

    std::string title() const override;
    std::string trackedScreenName() const override;
    std::string backButtonTitle() const override { return title(); }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    void languageChanged(const pf::Notification& notification);

private:
    std::weak_ptr<VLPelloranConnectionManager> observed_;
};
