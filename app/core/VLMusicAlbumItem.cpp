/*
 * Turns a device album dictionary into an album item with its song items, and back again.
 * setupWithDictionary reads the album's fields first, because the songs then copy the title,
 * thumbnail and fetch identifier from it. Artist, year and song count go through the item's
 * attributes, but the songs live in the songs_ member, so clearing and key lookup handle them
 * separately. convertToDictionary writes a form that setupWithDictionary can read, which is how an
 * album is copied.
 */
#include "app/core/VLMusicAlbumItem.h"

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/core/internal/VLItemSupport.h"
#include "app/foundation/NSString_Additions.h"
#include "platform/foundation/PathUtilities.h"

std::shared_ptr<VLMusicAlbumItem> VLMusicAlbumItem::musicAlbumItem(const Context& context) {
    return insertItem<VLMusicAlbumItem>(kVLMusicAlbumItemEntity, context);
}
std::shared_ptr<VLMusicAlbumItem> VLMusicAlbumItem::musicAlbumItem() {
    return musicAlbumItem(vlitem::mainContext());
}

std::shared_ptr<VLMusicAlbumItem> VLMusicAlbumItem::itemWithDictionary(const pf::Dictionary& dictionary,
                                                                       const Context& context) {
    // Passes the item's own context on, so the songs are made in the same context as their album.
    return insertItem<VLMusicAlbumItem>(kVLMusicAlbumItemEntity, context, [&](VLMusicAlbumItem& item) {
        item.setupWithDictionary(dictionary, item.managedObjectContext());
    });
}
std::shared_ptr<VLMusicAlbumItem> VLMusicAlbumItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

void VLMusicAlbumItem::defaultSetup() {
    VLBaseItem::defaultSetup();
    setArtist(std::nullopt);
    // None means the songs were never built; setupWithDictionary leaves an empty list instead when
    // the dictionary has no songs.
    setSongs(std::nullopt);
    setSongsCount(0);
    setYear(std::nullopt);
}

void VLMusicAlbumItem::setupWithDictionary(const pf::Dictionary& dictionary) {
    setupWithDictionary(dictionary, managedObjectContext());
}

void VLMusicAlbumItem::setupWithDictionary(const pf::Dictionary& d, const Context& context) {
    VLBaseItem::setupWithDictionary(d);
    setArtist(artistFromDictionary(d));
    setYear(yearFromDictionary(d));
    // Taken from the dictionary and not from the list built below, so it can differ from the
    // number of songs held.
    setSongsCount(songsCountFromDictionary(d));
    // Replaces whatever title the base setup read, so it must come after that call.
    setTitle(albumFromDictionary(d, true));
    // Without a new title of its own in the dictionary, the updated title follows the album title
    // just set.
    if (!stringValueForKey(d, kVLBaseItemNewTitle)) setUpdatedTitle(title());

    std::vector<VLMusicSongItemPtr> songs;
    long position = 0;
    if (auto list = songsFromDictionary(d)) {
        for (const pf::Value& entry : *list) {
            // Counted before an entry can be skipped, so the index is the place in the device's
            // list: if the second of three entries is unreadable, the songs get 0 and 2.
            long index = position++;
            // Device lists hold dictionaries; an album's own dictionary holds
            // its song items, which are read through their dictionaries.
            pf::Dictionary songDictionary;
            if (const pf::Dictionary* dictionary = entry.dictionary())
                songDictionary = *dictionary;
            else if (auto item = entry.objectAs<VLBaseItem>())
                songDictionary = item->convertToDictionary();
            else
                continue;
            // A fresh song is made even when the entry already is a song item, so a copied album
            // does not share song objects with its source.
            auto song = VLMusicSongItem::musicSongItem(context);
            if (!song) continue;
            // Comes before the setters below: the extension is derived from the URL it reads, and
            // the album's values must win over the song's own. Only the thumbnail URL is kept when
            // the song has one.
            song->setupWithDictionary(songDictionary);
            song->setFetchIdentifier(fetchIdentifier());
            auto songUrl = song->itemUrl();
            song->setExtensionName(songUrl ? std::optional<std::string>(pf::pathExtension(*songUrl)) : std::nullopt);
            song->setThumbImage(thumbImage());
            song->setAlbum(title());
            song->setIdx(index);
            if (isNilOrEmpty(song->thumbUrl())) song->setThumbUrl(thumbUrl());
            songs.push_back(std::move(song));
        }
    }
    setSongs(std::move(songs));

    setTitleOriginal(stringValueForKey(d, kVLMusicItemAlbum));
    // Last resort when no album name turned up anywhere: a dictionary with just a plain title "X"
    // then gives "X" for all three titles.
    if (!titleOriginal() && !title() && !updatedTitle()) {
        if (auto plain = stringValueForKey(d, kVLBaseItemTitle)) {
            setTitleOriginal(plain);
            setTitle(plain);
            setUpdatedTitle(plain);
        }
    }
}

pf::Dictionary VLMusicAlbumItem::convertToDictionary() {
    pf::Dictionary d = VLBaseItem::convertToDictionary();
    if (auto v = artist()) d.set(kVLMusicItemArtist, *v);
    if (auto v = year()) d.set(kVLMusicItemYear, *v);
    // The list holds the song items themselves, not dictionaries, so the result shares them with
    // this album. The key is left out when songs were never built, but an empty list is written as
    // such.
    if (songs_) {
        pf::Array list;
        for (const auto& song : *songs_) list.emplace_back(song);
        d.set(kVLMusicItemSongs, std::move(list));
    }
    d.set(kVLMusicItemSongCount, static_cast<int>(songsCount()));
    // The device's album name, which a copy reads its original title from.
    if (auto v = titleOriginal()) d.set(kVLMusicItemAlbum, *v);
    return d;
}

unsigned long VLMusicAlbumItem::contentType() const {
    return VLcontentAlbum;
}

std::optional<std::string> VLMusicAlbumItem::artist() const {
    return stringAttribute(kVLMusicItemArtist);
}
void VLMusicAlbumItem::setArtist(std::optional<std::string> v) {
    setStringAttribute(kVLMusicItemArtist, std::move(v));
}
long VLMusicAlbumItem::songsCount() const {
    return longAttribute(kVLMusicItemSongCount);
}
void VLMusicAlbumItem::setSongsCount(long v) {
    setLongAttribute(kVLMusicItemSongCount, v);
}
std::optional<std::string> VLMusicAlbumItem::year() const {
    return stringAttribute(kVLMusicItemYear);
}
void VLMusicAlbumItem::setYear(std::optional<std::string> v) {
    setStringAttribute(kVLMusicItemYear, std::move(v));
}
void VLMusicAlbumItem::setSongs(std::optional<std::vector<VLMusicSongItemPtr>> songs) {
    setMember(kVLMusicItemSongs, songs_, std::move(songs));
}

// The songs cannot be read back from the store, so after this songs() is none until
// setupWithDictionary or setSongs runs again.
void VLMusicAlbumItem::clearInMemoryFields() {
    VLBaseItem::clearInMemoryFields();
    songs_.reset();
}

// Answers the songs key from memory, with null when none were built and otherwise a new array on
// each call; changing that array leaves songs_ as it was. Other keys go to the base item.
pf::Value VLMusicAlbumItem::valueForKey(const std::string& key) const {
    if (key == kVLMusicItemSongs) {
        if (!songs_) return pf::Value();
        pf::Array list;
        for (const auto& song : *songs_) list.emplace_back(song);
        return list;
    }
    return VLBaseItem::valueForKey(key);
}
