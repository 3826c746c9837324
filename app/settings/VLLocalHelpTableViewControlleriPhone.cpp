#include "app/settings/VLLocalHelpTableViewControlleriPhone.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLContentTypeTables.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr char kLocalHelpTitle[] = "Help";
constexpr char kLocalHelpQuillonKeyPath[] = "isQuillonDevice";
constexpr pf::Size kLocalHelpContentSize{550, 550};

}  // namespace

VLLocalHelpTableViewControlleriPhone::~VLLocalHelpTableViewControlleriPhone() {
    if (auto manager = observed_.lock()) kvoProxyRemoveObserver(manager, this, kLocalHelpQuillonKeyPath);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

std::string VLLocalHelpTableViewControlleriPhone::title() const {
    return VLLocalizedString(kLocalHelpTitle);
}

std::string VLLocalHelpTableViewControlleriPhone::trackedScreenName() const {
    return kLocalHelpTitle;
}

void VLLocalHelpTableViewControlleriPhone::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    auto table = tableView();
    table->setSectionHeaderHeight(kSectionHeaderFooterHeight);
    table->setSectionFooterHeight(kSectionHeaderFooterHeight);
    setPreferredContentSize(kLocalHelpContentSize);
    navigationItem()->setBackBarButtonItem(
        std::make_shared<pf::BarButtonItem>(title(), pf::BarButtonItemStyle::Plain, nullptr));

    auto manager = VLPelloranConnectionManager::sharedInstance();
    observed_ = manager;
    kvoProxyAddObserver(manager, std::dynamic_pointer_cast<pf::KeyValueObserver>(shared_from_this()),
                        kLocalHelpQuillonKeyPath, pf::KeyValueObservingOptionNew, nullptr);
    pf::NotificationCenter::defaultCenter()->addObserver(
        std::static_pointer_cast<VLLocalHelpTableViewControlleriPhone>(shared_from_this()),
        &VLLocalHelpTableViewControlleriPhone::languageChanged, kVLLanguageChangedNotification);
}

void VLLocalHelpTableViewControlleriPhone::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    tableView()->reloadData();
}

long VLLocalHelpTableViewControlleriPhone::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 1;
}

long VLLocalHelpTableViewControlleriPhone::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    const std::optional<pf::Array> topics = helpArrayFromPlist();
    return topics ? static_cast<long>(topics->size()) : 0;
}

std::shared_ptr<pf::TableViewCell> VLLocalHelpTableViewControlleriPhone::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, kCellIdentifier);
    cell->setBackgroundColor(pf::Color::whiteColor());
    cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
    const auto& label = cell->textLabel();
    label->setBackgroundColor(pf::Color::clearColor());
    label->setFont(defaultCellTextFont());
    label->setNumberOfLines(0);
    label->setLineBreakMode(pf::LineBreakMode::WordWrapping);
    label->setText(titleForHelpIndex(indexPath.row).value_or(""));
    return cell;
}

std::optional<double> VLLocalHelpTableViewControlleriPhone::heightForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>&, const pf::IndexPath&) {
    return kRowHeight;
}

void VLLocalHelpTableViewControlleriPhone::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                   const pf::IndexPath& indexPath) {
    auto page = std::make_shared<VLWebStaticContentViewControlleriPhone>();
    page->setDisplayEnvironment(displayEnvironment() != 0);
    page->setHidesBottomBarWhenPushed(true);
    page->titleString = titleForHelpIndex(indexPath.row).value_or("");
    page->urlString = pathFilenameForHelpIndex(indexPath.row).value_or("");
    page->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void VLLocalHelpTableViewControlleriPhone::observeValueForKeyPath(const std::string&, pf::Observable*,
                                                                  const pf::Dictionary&, void*) {
    if (isViewLoaded()) tableView()->reloadData();
}

void VLLocalHelpTableViewControlleriPhone::languageChanged(const pf::Notification&) {
    setTitle(title());
    if (const auto& back = navigationItem()->backBarButtonItem()) back->setTitle(title());
    tableView()->reloadData();
}
