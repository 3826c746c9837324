#pragma once

// The single-choice list of the application's languages, each in its own
// name; the pick takes effect at once (stored, and announced to every
// screen by the language-changed notification).

#include <memory>
#include <string>
#include <vector>

#include "app/phone/VLTableViewControlleriPhone.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"

class VLPelloranConnectionManager;

class VLSelectorTableViewControlleriPhone : public VLTableViewControlleriPhone, public pf::KeyValueObserver {
public:
    enum SelectorType : long { kSelectorTypeLanguage = 1 };
    static constexpr char kCellIdentifier[] = "CellSelectoriPhoneNormal";
    static constexpr char kCheckMarkImage[] = "_checkbox_checkOnly";
    static constexpr double kRowHeight = 42;
    static constexpr double kHeaderHeight = 40;

    VLSelectorTableViewControlleriPhone(pf::TableViewStyle style, long selectorType);
    explicit VLSelectorTableViewControlleriPhone(pf::TableViewStyle style = pf::TableViewStyle::Plain)
        : VLSelectorTableViewControlleriPhone(style, kSelectorTypeLanguage) {}
    ~VLSelectorTableViewControlleriPhone() override;
    static std::shared_ptr<VLSelectorTableViewControlleriPhone> initWithStyle(pf::TableViewStyle style,
                                                                              long selectorType) {
        return std::make_shared<VLSelectorTableViewControlleriPhone>(style, selectorType);
    }

    long selectorType() const { return selectorType_; }
    void setSelectorType(long type) { selectorType_ = type; }
    const std::vector<std::string>& selectorDataSource() const { return selectorDataSource_; }
    long selectedDataSourceIndex() const { return selectedDataSourceIndex_; }

    std::string title() const override;
    std::string trackedScreenName() const override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    unsigned long supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return false; }

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::optional<double> heightForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    void languageChanged(const pf::Notification& notification);

private:
    void readLanguages();

    long selectorType_;
    std::vector<std::string> selectorDataSource_;
    long selectedDataSourceIndex_ = -1;
    std::weak_ptr<VLPelloranConnectionManager> observed_;
};
