#include "app/tablet/VLMusicSongCountTableHeader.h"

#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Format.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

std::shared_ptr<VLMusicSongCountTableHeader> VLMusicSongCountTableHeader::create() {
    return std::make_shared<VLMusicSongCountTableHeader>();
}

void VLMusicSongCountTableHeader::clearData() {
    if (imageView()) imageView()->setImage(nullptr);
    if (textLabel()) textLabel()->setText("");
    if (detailTextLabel()) detailTextLabel()->setText("");
}

void VLMusicSongCountTableHeader::setupWithDuration(double minutes, long totalCount) {
    if (!textLabel()) return;
    const std::string count = pf::format(VLLocalizedString(totalCount == 1 ? "%ld Song" : "%ld Songs"), totalCount);
    textLabel()->setText(count + pf::format(", %@", displayFileDuration(minutes * 60, 2)));
}
