/*
 * Fills and styles the centred song-count line: styling covers both labels, while the count and
 * duration go into the text label alone. The labels and the image view are checked for null before
 * use.
 */
#include "app/tablet/VLMusicSongCountTableHeader.h"

#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

std::shared_ptr<VLMusicSongCountTableHeader> VLMusicSongCountTableHeader::create() {
    auto header = std::make_shared<VLMusicSongCountTableHeader>();
    // The base constructor styles with the base's style; this one replaces it.
    header->setupStyle();
    return header;
}

void VLMusicSongCountTableHeader::setupStyle() {
    for (const auto& label : {textLabel(), detailTextLabel()}) {
        if (!label) continue;
        label->setBackgroundColor(pf::Color::clearColor());
        label->setFont(defaultSubheadTextFont());
        label->setTextAlignment(pf::TextAlignment::Center);
        label->setBaselineAdjustment(pf::BaselineAdjustment::AlignCenters);
        label->setTextColor(defaultTextColor());
        label->setShadowOffset({0, 1});
        label->setShadowColor(pf::Color::whiteColor());
    }
}

void VLMusicSongCountTableHeader::clearData() {
    if (imageView()) imageView()->setImage(nullptr);
    if (textLabel()) textLabel()->setText("");
    if (detailTextLabel()) detailTextLabel()->setText("");
}

void VLMusicSongCountTableHeader::setupWithDuration(double minutes, long totalCount) {
    if (!textLabel()) return;
    // Only a count of exactly 1 takes the singular, so 0 reads "0 Songs". Singular and plural are
    // looked up as whole formats, so a translation can place the number where it needs it.
    const std::string count = pf::format(VLLocalizedString(totalCount == 1 ? "%ld Song" : "%ld Songs"), totalCount);
    // The caller's minutes become seconds here: 4.0 minutes are handed on as 240.
    textLabel()->setText(count + pf::format(", %@", displayFileDuration(minutes * 60, 2)));
}
