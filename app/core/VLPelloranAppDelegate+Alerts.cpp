// The alerts the application delegate answers, and the connection manager's
// alert calls it shows from the catalogue.
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLAlertManager.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"

namespace {
/// The unsupported-media offer of the music player.
constexpr long kUnsupportedMediaDownloadTag = 1024;
// The item dictionary's size and URL keys.
constexpr char kPlayingItemSizeKey[] = "size";
constexpr char kItemURLKey[] = "url";
}  // namespace

// Only unpacks the tag; the decision lies in `respondToAlert`, which takes the tag separately and
// therefore also copes with a null alert view.
void VLPelloranAppDelegate::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
    if (!alertView) return;
    respondToAlert(alertView->tag(), buttonIndex, alertView);
}

// Maps an alert's tag and the pressed button to an action. Button indexes mean something different
// for each tag, so a change to an alert's buttons has to be matched in its case here. Unknown tags
// are ignored.
void VLPelloranAppDelegate::respondToAlert(long tag, long buttonIndex,
                                           const std::shared_ptr<pf::AlertView>& alertView) {
    const std::shared_ptr<VLAppDelegateNeighbours> n = neighbours_;
    auto defaults = pf::UserDefaults::standardUserDefaults();
    switch (tag) {
        case kVLAlertTagCaptivePortal:
            if (buttonIndex == 1) n->openSupportPage(supportLink());
            break;
        case kUnsupportedMediaDownloadTag:
            if (buttonIndex == 1) {
                // With no current media item an empty dictionary stands in, so the lookups below
                // find nothing and no download starts.
                const pf::Dictionary playing = mediaItem_.value_or(pf::Dictionary{});
                const pf::Value size = playing[kPlayingItemSizeKey];
                // A missing or non-numeric size counts as 0. The disk check then passes, because
                // free space is not below 0, and the download is still tried. With 500 bytes free
                // and a size of 800 the disk-full alert appears instead.
                const unsigned long long bytes = size.isNumber() ? size.unsignedLongLongValue() : 0;
                if (n->freeDiskSpace() < bytes) {
                    n->showDiskIsFullAlert();
                } else if (const pf::Value url = playing[kItemURLKey]; url.isString()) {
                    n->downloadItemWithURL(url.stringValue());
                }
            }
            // Runs for either button: on a tablet the now-playing popover closes whether or not
            // the download was accepted.
            if (isTablet())
                if (auto root = rootScreen()) root->dismissNowPlayingPopover(true);
            break;
        case kVLAlertTagSwitchingBetweenWiFiAndDataPlan:
            // Any button but 0 allows the data plan. The setting is stored before the connection
            // calls, so that they already run under the new choice.
            if (buttonIndex != 0) {
                setAllowsCommunicationOverDataPlan(true);
                if (n->isRelayDeviceSelected()) {
                    n->reconnectRelayAfterDataPlanAllowed();
                } else {
                    n->validateAvailabilityOfIPAddress();
                }
            } else {
                setAllowsCommunicationOverDataPlan(false);
                n->dropConnectionForDataPlan();
            }
            break;
        case kVLAlertTagResumeDownload:
            // Button 1 resumes and leaves by its own `break`, which skips the queue reset and the
            // key removal below. The first item is asked for after `restoreDownload`, and a null
            // value is stored when there is none.
            if (buttonIndex == 1) {
                n->setStateForAllDownloads(0);
                n->restoreDownload();
                const std::optional<std::string> first = n->firstItemToResumeURLString();
                defaults->setObject(first ? pf::Value(*first) : pf::Value(), lastDownloadedVideoURLDefaultsKey());
                defaults->synchronize();
                break;
            }
            // Button 2 keeps the downloads and only changes their state; the remaining buttons, 0
            // included, remove the current device's items. Both paths then reset the queue and
            // forget the last download address.
            if (buttonIndex == 2) {
                n->setStateForAllDownloads(2);
            } else {
                n->removeAllItemsForCurrentTalmetDevice();
            }
            n->resetItemQueue();
            defaults->removeObjectForKey(lastDownloadedVideoURLDefaultsKey());
            defaults->synchronize();
            break;
        case kVLAlertTagConnectionNotEstablished:
            // The alert goes without animation before the Wi-Fi screen is presented. The null
            // check matters because the tag can arrive without its view.
            if (alertView) alertView->dismissWithClickedButtonIndex(0, false);
            if (auto root = rootScreen()) root->presentWiFiConnections(false);
            break;
        default:
            break;
    }
}

void VLPelloranAppDelegate::dismissReestablishingConnectionAlert() {
    VLAlertManager::sharedManager()->discardAlertWithTag(kVLAlertTagReestablishingConnection);
}

void VLPelloranAppDelegate::showReestablishingConnectionAlert() {
    showReestablishingConnectionAlertWithDelegate(alertDelegate());
}

void VLPelloranAppDelegate::showSwitchingBetweenWiFiAndDataPlanAlert() {
    showSwitchingBetweenWiFiAndDataPlanAlertWithDelegate(alertDelegate());
}

// The leading `::` selects the free function; the unqualified name would find this member, which
// takes no argument.
void VLPelloranAppDelegate::showResumeDownloadAlert() {
    ::showResumeDownloadAlert(alertDelegate());
}
