#include "app/core/VLMusicGenreItem.h"

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/core/internal/VLItemSupport.h"

std::shared_ptr<VLMusicGenreItem> VLMusicGenreItem::musicGenreItem(const Context& context) {
    return insertItem<VLMusicGenreItem>(kVLMusicGenreItemEntity, context);
}
std::shared_ptr<VLMusicGenreItem> VLMusicGenreItem::musicGenreItem() {
    return musicGenreItem(vlitem::mainContext());
}

std::shared_ptr<VLMusicGenreItem> VLMusicGenreItem::itemWithDictionary(const pf::Dictionary& dictionary,
                                                                       const Context& context) {
    return insertItem<VLMusicGenreItem>(kVLMusicGenreItemEntity, context,
                                        [&](VLMusicGenreItem& item) { item.setupWithDictionary(dictionary); });
}
std::shared_ptr<VLMusicGenreItem> VLMusicGenreItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

void VLMusicGenreItem::setupWithDictionary(const pf::Dictionary& d) {
    VLBaseItem::setupWithDictionary(d);
    if (!title()) setTitle(genreFromDictionary(d));
    setAlbumCount(albumCountFromDictionary(d));
    setSongsCount(songsCountFromDictionary(d));
    setAlbums(albumsFromDictionary(d));
    setTitleOriginal(stringValueForKey(d, kVLMusicItemGenre));
}

pf::Dictionary VLMusicGenreItem::convertToDictionary() {
    pf::Dictionary d = VLBaseItem::convertToDictionary();
    d.set(kVLMusicItemAlbumCount, static_cast<int>(albumCount()));
    d.set(kVLMusicItemSongCount, static_cast<int>(songsCount()));
    if (albums_) d.set(kVLMusicItemAlbums, *albums_);
    // The device's genre name, which a copy reads its original title from.
    if (auto v = titleOriginal()) d.set(kVLMusicItemGenre, *v);
    return d;
}

unsigned long VLMusicGenreItem::contentType() const {
    return VLContentGenre;
}

long VLMusicGenreItem::albumCount() const {
    return longAttribute(kVLMusicItemAlbumCount);
}
void VLMusicGenreItem::setAlbumCount(long v) {
    setLongAttribute(kVLMusicItemAlbumCount, v);
}
long VLMusicGenreItem::songsCount() const {
    return longAttribute(kVLMusicItemSongCount);
}
void VLMusicGenreItem::setSongsCount(long v) {
    setLongAttribute(kVLMusicItemSongCount, v);
}
void VLMusicGenreItem::setAlbums(std::optional<pf::Array> albums) {
    setMember(kVLMusicItemAlbums, albums_, std::move(albums));
}

void VLMusicGenreItem::clearInMemoryFields() {
    VLBaseItem::clearInMemoryFields();
    albums_.reset();
}

pf::Value VLMusicGenreItem::valueForKey(const std::string& key) const {
    if (key == kVLMusicItemAlbums) return albums_ ? pf::Value(*albums_) : pf::Value();
    return VLBaseItem::valueForKey(key);
}
