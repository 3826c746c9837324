#include "app/core/VLMusicSongItem.h"

#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/core/internal/VLItemSupport.h"
#include "app/foundation/NSString_Additions+Formatting.h"

std::shared_ptr<VLMusicSongItem> VLMusicSongItem::musicSongItem(const Context& context) {
    return insertItem<VLMusicSongItem>(kVLMusicSongItemEntity, context);
}
std::shared_ptr<VLMusicSongItem> VLMusicSongItem::musicSongItem() {
    return musicSongItem(vlitem::mainContext());
}

std::shared_ptr<VLMusicSongItem> VLMusicSongItem::itemWithDictionary(const pf::Dictionary& dictionary,
                                                                     const Context& context) {
    return insertItem<VLMusicSongItem>(kVLMusicSongItemEntity, context,
                                       [&](VLMusicSongItem& item) { item.setupWithDictionary(dictionary); });
}
std::shared_ptr<VLMusicSongItem> VLMusicSongItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

std::shared_ptr<VLMusicSongItem> VLMusicSongItem::musicItemWithId(const std::optional<std::string>& id,
                                                                  const std::optional<std::string>& title,
                                                                  const std::optional<std::string>& url,
                                                                  const std::optional<pf::Date>& date, long viewCount,
                                                                  unsigned long long size, const Context& context) {
    return insertItem<VLMusicSongItem>(kVLMusicSongItemEntity, context, [&](VLMusicSongItem& item) {
        item.setupWithId(id, title, url, date, viewCount, size);
    });
}
std::shared_ptr<VLMusicSongItem> VLMusicSongItem::musicItemWithId(const std::optional<std::string>& id,
                                                                  const std::optional<std::string>& title,
                                                                  const std::optional<std::string>& url,
                                                                  const std::optional<pf::Date>& date, long viewCount,
                                                                  unsigned long long size) {
    return musicItemWithId(id, title, url, date, viewCount, size, vlitem::mainContext());
}

void VLMusicSongItem::setupWithId(const std::optional<std::string>& id, const std::optional<std::string>& title,
                                  const std::optional<std::string>& url, const std::optional<pf::Date>& date,
                                  long viewCount, unsigned long long size) {
    setEntityID(id);
    setTitle(title);
    setUrl(url);
    setFileCreationDate(date);
    setItemViewCount(viewCount);
    setSize(size);
    setFileName(std::nullopt);
    setDuration(0);
}

void VLMusicSongItem::setupWithDictionary(const pf::Dictionary& d) {
    VLBaseItem::setupWithDictionary(d);
    setDuration(hoursAndMinutesToSeconds(durationStringFromDictionary(d)));
    setArtist(artistFromDictionary(d));
    setAlbum(albumFromDictionary(d, false));
    setGenre(genreFromDictionary(d));
    setFileName(fileNameFromDictionary(d));
}

pf::Dictionary VLMusicSongItem::convertToDictionary() {
    pf::Dictionary d = VLBaseItem::convertToDictionary();
    d.set(kVLBaseItemSubclassDuration, duration());
    if (auto v = artist()) d.set(kVLMusicItemArtist, *v);
    if (auto v = album()) d.set(kVLMusicItemAlbum, *v);
    if (auto v = genre()) d.set(kVLMusicItemGenre, *v);
    if (auto v = fileName()) d.set(kVLMusicItemFileName, *v);
    return d;
}

unsigned long VLMusicSongItem::contentType() const {
    return VLContentMusic;
}

std::optional<std::string> VLMusicSongItem::artist() const {
    return stringAttribute(kVLMusicItemArtist);
}
void VLMusicSongItem::setArtist(std::optional<std::string> v) {
    setStringAttribute(kVLMusicItemArtist, std::move(v));
}
std::optional<std::string> VLMusicSongItem::album() const {
    return stringAttribute(kVLMusicItemAlbum);
}
void VLMusicSongItem::setAlbum(std::optional<std::string> v) {
    setStringAttribute(kVLMusicItemAlbum, std::move(v));
}
std::optional<std::string> VLMusicSongItem::genre() const {
    return stringAttribute(kVLMusicItemGenre);
}
void VLMusicSongItem::setGenre(std::optional<std::string> v) {
    setStringAttribute(kVLMusicItemGenre, std::move(v));
}
std::optional<std::string> VLMusicSongItem::fileName() const {
    return stringAttribute(kVLMusicItemFileName);
}
void VLMusicSongItem::setFileName(std::optional<std::string> v) {
    setStringAttribute(kVLMusicItemFileName, std::move(v));
}
double VLMusicSongItem::duration() const {
    return doubleAttribute(kVLBaseItemSubclassDuration);
}
void VLMusicSongItem::setDuration(double v) {
    setDoubleAttribute(kVLBaseItemSubclassDuration, v);
}
