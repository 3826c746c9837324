#include "app/core/VLMusicArtistItem.h"

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/core/internal/VLItemSupport.h"

std::shared_ptr<VLMusicArtistItem> VLMusicArtistItem::musicArtistItem(const Context& context) {
    return insertItem<VLMusicArtistItem>(kVLMusicArtistItemEntity, context);
}
std::shared_ptr<VLMusicArtistItem> VLMusicArtistItem::musicArtistItem() {
    return musicArtistItem(vlitem::mainContext());
}

std::shared_ptr<VLMusicArtistItem> VLMusicArtistItem::itemWithDictionary(const pf::Dictionary& dictionary,
                                                                         const Context& context) {
    return insertItem<VLMusicArtistItem>(kVLMusicArtistItemEntity, context,
                                         [&](VLMusicArtistItem& item) { item.setupWithDictionary(dictionary); });
}
std::shared_ptr<VLMusicArtistItem> VLMusicArtistItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

void VLMusicArtistItem::setupWithName(const std::optional<std::string>& name, long albumCount, long songsCount) {
    setTitle(name);
    setAlbumCount(albumCount);
    setSongsCount(songsCount);
}

void VLMusicArtistItem::setupWithDictionary(const pf::Dictionary& d) {
    VLBaseItem::setupWithDictionary(d);
    if (!title()) setTitle(artistFromDictionary(d));
    setAlbumCount(albumCountFromDictionary(d));
    setSongsCount(songsCountFromDictionary(d));
    setTitleOriginal(stringValueForKey(d, kVLMusicItemArtist));
}

pf::Dictionary VLMusicArtistItem::convertToDictionary() {
    pf::Dictionary d = VLBaseItem::convertToDictionary();
    d.set(kVLMusicItemAlbumCount, static_cast<int>(albumCount()));
    d.set(kVLMusicItemSongCount, static_cast<int>(songsCount()));
    // The device's artist name, which a copy reads its original title from.
    if (auto v = titleOriginal()) d.set(kVLMusicItemArtist, *v);
    return d;
}

unsigned long VLMusicArtistItem::contentType() const {
    return VLContentArtist;
}

long VLMusicArtistItem::albumCount() const {
    return longAttribute(kVLMusicItemAlbumCount);
}
void VLMusicArtistItem::setAlbumCount(long v) {
    setLongAttribute(kVLMusicItemAlbumCount, v);
}
long VLMusicArtistItem::songsCount() const {
    return longAttribute(kVLMusicItemSongCount);
}
void VLMusicArtistItem::setSongsCount(long v) {
    setLongAttribute(kVLMusicItemSongCount, v);
}
