#include "app/settings/VLSelectorTableViewControlleriPhone.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UITableViewCell_Additiions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr char kLanguageSelectorTitle[] = "Language";
constexpr pf::Size kSelectorContentSize{550, 550};

}  // namespace

VLSelectorTableViewControlleriPhone::VLSelectorTableViewControlleriPhone(pf::TableViewStyle style, long selectorType)
    : VLTableViewControlleriPhone(style), selectorType_(selectorType) {
    readLanguages();
}

VLSelectorTableViewControlleriPhone::~VLSelectorTableViewControlleriPhone() {
    if (auto manager = observed_.lock()) kvoProxyRemoveObserver(manager, this, kVLPelloranWifiStatus);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void VLSelectorTableViewControlleriPhone::readLanguages() {
    selectedDataSourceIndex_ = currentVLLanguage();
    selectorDataSource_ = supportedLanguages();
}

std::string VLSelectorTableViewControlleriPhone::title() const {
    return VLLocalizedString(kLanguageSelectorTitle);
}

std::string VLSelectorTableViewControlleriPhone::trackedScreenName() const {
    return kLanguageSelectorTitle;
}

void VLSelectorTableViewControlleriPhone::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    setTitle(title());
    auto table = tableView();
    table->setSeparatorStyle(pf::TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorColor(cellSeparatorColor());
    table->setBackgroundView(nullptr);
    table->setRowHeight(kRowHeight);
    table->setBackgroundColor(tableScreenBackgroundColor());
    setPreferredContentSize(kSelectorContentSize);

    auto manager = VLPelloranConnectionManager::sharedInstance();
    observed_ = manager;
    kvoProxyAddObserver(manager, std::dynamic_pointer_cast<pf::KeyValueObserver>(shared_from_this()),
                        kVLPelloranWifiStatus, pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld,
                        nullptr);
    pf::NotificationCenter::defaultCenter()->addObserver(
        std::static_pointer_cast<VLSelectorTableViewControlleriPhone>(shared_from_this()),
        &VLSelectorTableViewControlleriPhone::languageChanged, kVLLanguageChangedNotification);
}

void VLSelectorTableViewControlleriPhone::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    if (displayEnvironment() == 0) VLSettingsThemeNavigationBarOnPhone(*this);
}

unsigned long VLSelectorTableViewControlleriPhone::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskPortrait;
}

long VLSelectorTableViewControlleriPhone::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 1;
}

long VLSelectorTableViewControlleriPhone::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return static_cast<long>(selectorDataSource_.size());
}

std::shared_ptr<pf::TableViewCell> VLSelectorTableViewControlleriPhone::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, kCellIdentifier);
    setupDefaultStyle(*cell);
    const long row = indexPath.row;
    if (row >= 0 && static_cast<std::size_t>(row) < selectorDataSource_.size())
        cell->textLabel()->setText(nameOfVLLanguage(languageForCode(selectorDataSource_[row])));
    if (row == selectedDataSourceIndex_) {
        cell->setAccessoryView(pf::ImageView::create(pf::Image::imageNamed(kCheckMarkImage)));
        cell->textLabel()->setTextColor(highlightTextColor());
    } else {
        cell->setAccessoryView(nullptr);
    }
    return cell;
}

std::optional<double> VLSelectorTableViewControlleriPhone::heightForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>&, const pf::IndexPath&) {
    return kRowHeight;
}

std::optional<double> VLSelectorTableViewControlleriPhone::heightForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    return kHeaderHeight;
}

std::optional<double> VLSelectorTableViewControlleriPhone::heightForFooterInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    return 0;
}

void VLSelectorTableViewControlleriPhone::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                  const pf::IndexPath& indexPath) {
    const long previous = selectedDataSourceIndex_;
    selectedDataSourceIndex_ = indexPath.row;
    std::vector<pf::IndexPath> reload;
    if (previous >= 0 && previous != selectedDataSourceIndex_)
        reload.push_back(pf::IndexPath::indexPathForRow(previous, 0));
    reload.push_back(indexPath);
    tableView->reloadRowsAtIndexPaths(reload, pf::TableViewRowAnimation::None);
    setVLLanguage(indexPath.row);
}

void VLSelectorTableViewControlleriPhone::observeValueForKeyPath(const std::string&, pf::Observable*,
                                                                 const pf::Dictionary&, void*) {
    readLanguages();
    if (isViewLoaded()) tableView()->reloadData();
}

void VLSelectorTableViewControlleriPhone::languageChanged(const pf::Notification&) {
    const std::string back = backButtonTitle();
    backButton()->setTitle(back, pf::kControlStateNormal);
    backButton()->setTitle(back, pf::kControlStateHighlighted);
    setTitle(title());
    updateDefaultControlsForLanguageChange(std::static_pointer_cast<pf::ViewController>(shared_from_this()));
}
