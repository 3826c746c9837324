#pragma once

// Pins for the collection and favourites screens: records of the favourite
// entity filled as the data manager fills them, in a context of the test's
// choice, and the pictures the cells name registered as images.

#include <memory>
#include <optional>
#include <string>

#include "TabletTestSupport.h"
#include "app/content/VLFavoriteItem.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLObjectModel.h"
#include "app/foundation/VLUtils.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/Image.h"

namespace favtest {

/// A pin of the item (read where it lives) for the device, inserted into `context` (not saved).
inline std::shared_ptr<VLFavoriteItem> pinItem(const std::shared_ptr<VLBaseItem>& item,
                                               const pf::ManagedObjectContextPtr& context,
                                               const std::string& deviceUID = "UID-1") {
    auto pin = context->insertNewObject<VLFavoriteItem>(kVLFavoriteItemEntity);
    pin->setDeviceUID(deviceUID);
    (void)pin->setItemDictionary(item->convertToDictionary());
    pin->setItemClass(item->className());
    pin->setUrl(item->url());
    pin->setTitleForCell(item->title());
    pin->setUniqueIdentifier(item->uniqueIdentifier());
    const auto type = static_cast<unsigned long>(item->itemContentType() < 0 ? 0 : item->itemContentType());
    pin->setContentTypeName(VLUtils::nameForContentType(type));
    pin->setPinItemContentType(VLUtils::favoritesSortingPriorityForContentType(type));
    return pin;
}

/// The pictures the cells name, registered so a test can read which one a view shows.
inline void registerCellPictures() {
    for (const char* name :
         {"unsupported-photo-thumbnail", "unsupported-photo-thumbnail-over", "unsupported-document-thumbnail",
          "unsupported-music-nothumb-thumbnail", "unsupported-music-thumbnail", "unsupported-video-nothumb-thumbnail",
          "unsupported-video-thumbnail", "default-homevideos-thumbnail"}) {
        pf::Image::registerNamed(name, {10, 10});
    }
}

/// The tablet over the application's whole model, favourites included.
class FavoritesTest : public tablettest::TabletTest {
protected:
    VLPelloranAppDelegate::ModelFactory modelFactory() const override { return VLCreateObjectModel; }
};

inline std::string imageName(const pf::ImagePtr& image) {
    return image ? image->name() : std::string();
}

}  // namespace favtest
