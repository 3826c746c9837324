#include "app/notifications/VLStreamingServiceController.h"

#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

void VLStreamingServiceController::viewWillAppear(bool animated) {
    VLGettingStartedCard::viewWillAppear(animated);
    if (auto art = cardBackground())
        art->setImage(pf::Image::imageNamed(gettingStartedNeighbours()->isTablet() ? "streaming-artwork-ipad"
                                                                                   : "streaming-artwork-ipod"));
}

std::string VLStreamingServiceController::titleText() const {
    return localizedStringWithFormat("Now supporting streaming", {pf::Value(productName().value_or(""))});
}

std::string VLStreamingServiceController::explanationText() const {
    return VLLocalizedString(
        "Start streaming through Google Chromecast, LG Smart TVs and Roku devices by tapping the icon.");
}
