// The answers to the video handler's alerts.

#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLUtils.h"
#include "app/netmanager/VLNetManager.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/toolkit/VLCustomViewAlertView.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

namespace {

// Carries out what the user chose in the alerts about a video that cannot simply be played:
// download it, hand it to another player, open a store page or give up. The outside-player alert
// reports through a small delegate object to answerOutsidePlayerAlert, while the other alerts
// arrive at clickedButtonAtIndex, which tells them apart by tag. The branches share
// currentVideoItem, which returnToDefault clears, so music, download and player steps that need
// the video run before that reset.
class VLVideoOutsidePlayerAnswers : public VLAlertViewDelegate {
public:
    // The handler owns this object through outsidePlayerAnswers_, so a strong pointer back would
    // keep both alive for good.
    explicit VLVideoOutsidePlayerAnswers(std::weak_ptr<VLVideoPlayHandler> handler) : handler_(std::move(handler)) {}
    void clickedButtonAtIndex(VLCustomViewAlertView& alert, long index) override {
        // Both title and index are passed on, because the download button is recognised by
        // position and the players by title.
        if (auto h = handler_.lock()) h->answerOutsidePlayerAlert(alert.buttonTitleAtIndex(index), index);
    }

private:
    std::weak_ptr<VLVideoPlayHandler> handler_;
};

struct VLOutsidePlayer {
    const char* title;
    const char* scheme;
    const char* storeLink;
};
/// In the order the tapped button's title is compared.
constexpr VLOutsidePlayer kVLOutsidePlayers[] = {
    {kVLGoodPlayerButtonTitle, kVLURLSchemeGoodPlayer, kVLITunesURLGoodPlayer},
    {kVLAcePlayerButtonTitle, kVLURLSchemeAcePlayer, kVLITunesURLAcePlayer},
    {kVLVLCPlayerButtonTitle, kVLURLSchemeVlcPlayer, kVLITunesURLVLCPlayer},
    {kVLInfuse3PlayerButtonTitle, kVLURLSchemeInfuse3Player, kVLITunesURLInfuse3Player},
};

/// Until the user turns it off, a missing player is reported.
bool showsPlayerNotInstalledAlert() {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const pf::Value stored = defaults->objectForKey(kUserDefaultsShowPlayerNotInstalledAlertKey);
    // A missing or null setting counts as yes, so it is tested before the stored flag is read.
    if (stored.isNone() || stored.isNull()) return true;
    return defaults->boolForKey(kUserDefaultsShowPlayerNotInstalledAlertKey);
}

std::string withoutHTTPPrefixes(std::string link) {
    static constexpr std::string_view kPrefix = "http://";
    for (auto at = link.find(kPrefix); at != std::string::npos; at = link.find(kPrefix, at))
        link.erase(at, kPrefix.size());
    return link;
}

}  // namespace

std::shared_ptr<VLAlertViewDelegate> VLVideoPlayHandler::outsidePlayerAnswers() {
    // Made on first use and kept for later alerts. The handler must already be held by a
    // shared_ptr, otherwise weak_from_this is empty and the answers would go nowhere.
    if (!outsidePlayerAnswers_) outsidePlayerAnswers_ = std::make_shared<VLVideoOutsidePlayerAnswers>(weak_from_this());
    return outsidePlayerAnswers_;
}

void VLVideoPlayHandler::resumeMusicR() {
    auto music = VLAppDelegateProvider::current();
    // Music that has reached its end is not started again. Unlike resumeMusicR2, this works after
    // currentVideoItem has been cleared.
    if (music && music->isPaused() && music->shouldResumeMusic && music->mediaPlaytime() < music->mediaDuration())
        music->play();
}

// Does nothing without a current video, so call it before returnToDefault.
void VLVideoPlayHandler::resumeMusicR2() {
    auto music = VLAppDelegateProvider::current();
    if (currentVideoItem && music && music->isPaused() && music->shouldResumeMusic) music->play();
}

void VLVideoPlayHandler::downloadCurrentVideo() {
    if (!currentVideoItem) return;
    // A file exactly as large as the free space is still downloaded; only a larger one brings up
    // the disk alert.
    if (currentVideoItem->size() > VLUtils::getFreeDiskSpace())
        showDiskIsFullAlertView();
    else
        VLNetManager::sharedInstance()->downloadItem(currentVideoItem);
}

void VLVideoPlayHandler::backToDefault() {
    returnToDefault();
    if (auto d = videoPlayHandlerDelegate()) d->returnToDefaultDisplay();
}

// Button 1 downloads whatever its title. Any other button is matched by title, and one that
// matches no player, such as a cancel button, sends the user back to the default display.
void VLVideoPlayHandler::answerOutsidePlayerAlert(const std::string& buttonTitle, long buttonIndex) {
    resumeMusicR2();
    if (buttonIndex == 1) {
        downloadCurrentVideo();
        returnToDefault();
        return;
    }
    for (const VLOutsidePlayer& player : kVLOutsidePlayers) {
        if (buttonTitle != player.title) continue;
        // Read now, since returnToDefault drops the video.
        const std::string extension = currentVideoItem ? currentVideoItem->extensionName().value_or("") : "";
        const bool opened = openPlayer(player.title, player.scheme, player.storeLink);
        if (auto app = VLAppDelegateProvider::current())
            app->sendEvent("Video", "Video Player",
                           pf::format("Tried to open %@ video file with %@ player %@", extension, player.title,
                                      opened ? kVLPlayerInstalled : kVLPlayerNoInstalled));
        returnToDefault();
        return;
    }
    backToDefault();
}

// Returns true only when the other player really opened. If its scheme cannot be opened, the user
// may get the not-installed alert, and the result is false either way.
bool VLVideoPlayHandler::openPlayer(const std::string& title, const std::string& scheme, const std::string& storeLink) {
    auto application = pf::Application::sharedApplication();
    if (application->canOpenURL(pf::URL::URLWithString(scheme))) {
        // The link is the scheme followed directly by the video's absolute URL. Without a video or
        // a URL for it, the scheme stands alone and just opens the player.
        const auto device =
            currentVideoItem ? quillonAbsoluteURLForRelativePath(currentVideoItem->url().value_or("")) : nullptr;
        std::string link = scheme + (device ? device->absoluteString() : "");
        if (scheme == kVLURLSchemeInfuse3Player) link = withoutHTTPPrefixes(link);
        const auto url = pf::URL::URLWithString(link);
        const bool opened = url && application->openURL(url);
        if (opened && currentVideoItem) VLNetManager::sharedInstance()->incViewCountOfItem(pf::Value(currentVideoItem));
        return opened;
    }
    if (showsPlayerNotInstalledAlert()) {
        // Parked in the app delegate because the alert's answer comes later, in
        // clickedButtonAtIndex, which knows the tag and button but not the player.
        if (auto app = VLAppDelegateProvider::current()) app->thirdPartyPlayerLink = storeLink;
        showPlayerNotInstalledAlertViewForPlayer(title, shared_from_this());
    }
    return false;
}

void VLVideoPlayHandler::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
    // A null alert is treated like one with tag 0: music may resume and the handler is reset.
    const long tag = alertView ? alertView->tag() : 0;
    switch (tag) {
        case 0:
            resumeMusicR();
            returnToDefault();
            return;
        case kVLAlertTagUnsupportedMediaDownload:
            resumeMusicR2();
            if (buttonIndex == 1) downloadCurrentVideo();
            returnToDefault();
            return;
        case kVLAlertTagPlayerNotInstalled:
            if (buttonIndex == 0) {
                backToDefault();
                return;
            }
            if (buttonIndex == 1) {
                // Button 1 opens the store link that openPlayer left behind; button 2 below turns
                // this alert off for later attempts.
                auto app = VLAppDelegateProvider::current();
                if (app && app->thirdPartyPlayerLink)
                    pf::Application::sharedApplication()->openURL(pf::URL::URLWithString(*app->thirdPartyPlayerLink));
            } else if (buttonIndex == 2) {
                pf::UserDefaults::standardUserDefaults()->setBool(false, kUserDefaultsShowPlayerNotInstalledAlertKey);
            }
            returnToDefault();
            return;
        case kVLAlertTagStreamOnlyRemoteFilesPlayLocally: {
            if (buttonIndex == 0) {
                const auto list = dataManager->localPlaylists();
                // An empty list or a first entry that is not a video gives null, and the handler
                // then resets. When a video is found the early return skips that reset, which
                // would wipe the state of the video just presented.
                temporaryVideoItem = list.empty() ? nullptr : std::dynamic_pointer_cast<VLVideoItem>(list.front());
                if (temporaryVideoItem) {
                    presentVideoItem(temporaryVideoItem, true);
                    return;
                }
            }
            returnToDefault();
            return;
        }
        default:
            returnToDefault();
            return;
    }
}
