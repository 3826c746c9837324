/*
 * Supplies the artwork and the localized texts of the card that announces automatic upload. The
 * artwork is set at each appearance, but its height is reduced once per card.
 */
#include "app/notifications/VLAutoUploadController.h"

#include "app/content/VLContentTypeTables.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace {

// On a phone the artwork stands this much shorter than laid out.
constexpr double kPhoneArtworkTrim = 5;

}  // namespace

void VLAutoUploadController::viewWillAppear(bool animated) {
    VLGettingStartedCard::viewWillAppear(animated);
    auto art = cardBackground();
    if (!art) return;
    art->setImage(pf::Image::imageNamed("atrwork-auto-upload"));
    // The frame keeps its new height between appearances, so the flag stops it from shrinking
    // again. Artwork laid out 200 high becomes 195 on a phone and stays 195; without the flag the
    // second appearance would make it 190. Tablets keep the full height.
    if (!gettingStartedNeighbours()->isTablet() && !artworkTrimmed_) {
        pf::Rect frame = art->frame();
        frame.size.height -= kPhoneArtworkTrim;
        art->setFrame(frame);
        artworkTrimmed_ = true;
    }
}

std::string VLAutoUploadController::titleText() const {
    return localizedStringWithFormat("Now supporting Auto Upload", {pf::Value(productName().value_or(""))});
}

std::string VLAutoUploadController::explanationText() const {
    // The first placeholder takes the application name, the second the asset collection name, so
    // their order matters.
    const std::string supports = localizedStringWithFormat(
        "%@ now supports automatic upload to your storage device. Sync your photos and videos from your %@ now.",
        {pf::Value(mediaApplicationName()), pf::Value(gettingStartedNeighbours()->currentAssetCollectionName())});
    return pf::format("%@ %@", supports, VLLocalizedString("Requires more than 1 GB of free space on your iOS device"));
}
