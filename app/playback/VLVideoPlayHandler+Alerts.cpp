// The answers to the video handler's alerts.

#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLUtils.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/toolkit/VLCustomViewAlertView.h"

namespace {

class VLVideoOutsidePlayerAnswers : public VLAlertViewDelegate {
public:
    explicit VLVideoOutsidePlayerAnswers(std::weak_ptr<VLVideoPlayHandler> handler) : handler_(std::move(handler)) {}
    void clickedButtonAtIndex(VLCustomViewAlertView&, long index) override {
        if (auto h = handler_.lock()) h->answerOutsidePlayerAlert(index);
    }

private:
    std::weak_ptr<VLVideoPlayHandler> handler_;
};

}  // namespace

std::shared_ptr<VLAlertViewDelegate> VLVideoPlayHandler::outsidePlayerAnswers() {
    if (!outsidePlayerAnswers_) outsidePlayerAnswers_ = std::make_shared<VLVideoOutsidePlayerAnswers>(weak_from_this());
    return outsidePlayerAnswers_;
}

void VLVideoPlayHandler::resumeMusicR() {
    auto music = VLAppDelegateProvider::current();
    if (music && music->isPaused() && music->shouldResumeMusic && music->mediaPlaytime() < music->mediaDuration())
        music->play();
}

void VLVideoPlayHandler::resumeMusicR2() {
    auto music = VLAppDelegateProvider::current();
    if (currentVideoItem && music && music->isPaused() && music->shouldResumeMusic) music->play();
}

void VLVideoPlayHandler::downloadCurrentVideo() {
    if (!currentVideoItem) return;
    if (currentVideoItem->size() > VLUtils::getFreeDiskSpace()) showDiskIsFullAlertView();
    // The download queue itself comes with the device downloads.
}

void VLVideoPlayHandler::backToDefault() {
    returnToDefault();
    if (auto d = videoPlayHandlerDelegate()) d->returnToDefaultDisplay();
}

void VLVideoPlayHandler::answerOutsidePlayerAlert(long buttonIndex) {
    resumeMusicR2();
    if (buttonIndex == 1) {
        downloadCurrentVideo();
        returnToDefault();
        return;
    }
    // The outside players' buttons come with their links; the cancel button goes back.
    backToDefault();
}

void VLVideoPlayHandler::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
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
        case kVLAlertTagStreamOnlyRemoteFilesPlayLocally: {
            if (buttonIndex == 0) {
                const auto list = dataManager->localPlaylists();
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
