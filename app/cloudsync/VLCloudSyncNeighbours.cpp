#include "app/cloudsync/VLCloudSyncNeighbours.h"

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

namespace {

std::shared_ptr<VLPelloranAppDelegate> cloudAppDelegate() {
    if (auto installed = VLAppDelegateProvider::current()) return installed;
    return VLPelloranAppDelegate::sharedInstance();
}

// The label-and-switch cells of the cloud screens: the label on the left, the
// switch at the trailing edge.
constexpr double kSwitchCellHeight = 60;
constexpr double kSwitchCellWidth = 320;
constexpr double kSwitchWidth = 51;
constexpr double kSwitchHeight = 31;
constexpr double kSwitchCellMargin = 15;
constexpr double kFolderIconSize = 30;

VLCloudSwitchCell switchCell(const std::string& reuseIdentifier, bool withFolderIcon) {
    VLCloudSwitchCell made;
    made.cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, reuseIdentifier);
    made.cell->setFrame({0, 0, kSwitchCellWidth, kSwitchCellHeight});
    const auto content = made.cell->contentView();
    double labelX = kSwitchCellMargin;
    if (withFolderIcon) {
        auto icon = std::make_shared<pf::ImageView>(
            pf::Rect{kSwitchCellMargin, (kSwitchCellHeight - kFolderIconSize) / 2, kFolderIconSize, kFolderIconSize});
        icon->setImage(pf::Image::imageNamed("ico_thumbnail_folder"));
        content->addSubview(icon);
        labelX += kFolderIconSize + kSwitchCellMargin;
    }
    const double switchX = kSwitchCellWidth - kSwitchCellMargin - kSwitchWidth;
    made.label =
        std::make_shared<pf::Label>(pf::Rect{labelX, 0, switchX - labelX - kSwitchCellMargin, kSwitchCellHeight});
    made.label->setNumberOfLines(0);
    made.toggle = std::make_shared<pf::Switch>(
        pf::Rect{switchX, (kSwitchCellHeight - kSwitchHeight) / 2, kSwitchWidth, kSwitchHeight});
    content->addSubview(made.label);
    content->addSubview(made.toggle);
    return made;
}

}  // namespace

void VLCloudSyncAppNeighbours::markNotificationAsCompleteForIdentifier(long identifierType) {
    // Through the centre's seam: nothing is made where no centre was installed.
    if (auto centre = VLNotificationCentreServicesProvider::current())
        centre->markNotificationAsCompleted(identifierType, true);
}

void VLCloudSyncAppNeighbours::reloadDataForCurrentController(bool animated) {
    if (auto delegate = cloudAppDelegate()) delegate->reloadDataForCurrentController(animated);
}

void VLCloudSyncAppNeighbours::refreshCurrentController() {
    if (auto delegate = cloudAppDelegate()) delegate->refreshCurrentController();
}

std::shared_ptr<pf::Window> VLCloudSyncAppNeighbours::applicationWindow() const {
    auto delegate = cloudAppDelegate();
    return delegate ? delegate->window() : nullptr;
}

std::shared_ptr<pf::ViewController> VLCloudSyncAppNeighbours::makeWebPageScreen(const std::string& url,
                                                                                const std::string& title,
                                                                                bool isModal) {
    auto page = std::make_shared<VLWebStaticContentViewControlleriPhone>();
    page->urlString = url;
    page->titleString = title;
    page->isModal = isModal;
    return page;
}

VLCloudSwitchCell VLCloudSyncAppNeighbours::makeLabelAndSwitchCell(const std::string& reuseIdentifier) {
    return switchCell(reuseIdentifier, false);
}

VLCloudSwitchCell VLCloudSyncAppNeighbours::makeLabelImageViewAndSwitchCell(const std::string& reuseIdentifier) {
    return switchCell(reuseIdentifier, true);
}

std::shared_ptr<VLCloudSyncNeighbours> cloudSyncNeighbours() {
    return VLCloudSyncNeighboursProvider::requiredOr<VLCloudSyncAppNeighbours>();
}
