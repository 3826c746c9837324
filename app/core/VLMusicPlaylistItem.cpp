#include "app/core/VLMusicPlaylistItem.h"

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/core/VLItemServices.h"
#include "app/core/internal/VLItemSupport.h"

namespace {
constexpr double kSecondsPerMinute = 60.0;
}

std::shared_ptr<VLMusicPlaylistItem> VLMusicPlaylistItem::playlistItem(const Context& context) {
    return insertItem<VLMusicPlaylistItem>(kVLMusicPlaylistItemEntity, context);
}
std::shared_ptr<VLMusicPlaylistItem> VLMusicPlaylistItem::playlistItem() {
    return playlistItem(vlitem::mainContext());
}

std::shared_ptr<VLMusicPlaylistItem> VLMusicPlaylistItem::itemWithDictionary(const pf::Dictionary& dictionary,
                                                                             const Context& context) {
    return insertItem<VLMusicPlaylistItem>(kVLMusicPlaylistItemEntity, context,
                                           [&](VLMusicPlaylistItem& item) { item.setupWithDictionary(dictionary); });
}
std::shared_ptr<VLMusicPlaylistItem> VLMusicPlaylistItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

std::shared_ptr<VLMusicPlaylistItem> VLMusicPlaylistItem::playlistItemWithTitle(const std::optional<std::string>& title,
                                                                                long songCount,
                                                                                const std::optional<std::string>& url,
                                                                                const Context& context) {
    return insertItem<VLMusicPlaylistItem>(kVLMusicPlaylistItemEntity, context, [&](VLMusicPlaylistItem& item) {
        item.setupWithTitle(title, songCount, url);
    });
}
std::shared_ptr<VLMusicPlaylistItem> VLMusicPlaylistItem::playlistItemWithTitle(const std::optional<std::string>& title,
                                                                                long songCount,
                                                                                const std::optional<std::string>& url) {
    return playlistItemWithTitle(title, songCount, url, vlitem::mainContext());
}

void VLMusicPlaylistItem::setupWithTitle(const std::optional<std::string>& title, long songCount,
                                         const std::optional<std::string>& url) {
    setTitle(title);
    setUrl(url);
    setSongsCount(songCount);
    setIsCustom(false);
    setIsShared(false);
    setOwnerId(std::nullopt);
    setVersionNumber(0);
}

void VLMusicPlaylistItem::defaultSetup() {
    VLBaseItem::defaultSetup();
    setupWithTitle(std::nullopt, 0, std::nullopt);
}

void VLMusicPlaylistItem::setupWithDictionary(const pf::Dictionary& d) {
    VLBaseItem::setupWithDictionary(d);
    setFriendlyName(friendlyNameFromDictionary(d));
    setSongsCount(songsCountFromDictionary(d));
    setOwnerId(ownerIdFromDictionary(d));
    setIsShared(isSharedFromDictionary(d));
    setIsCustom(isCustomFromDictionary(d));
    setVersionNumber(versionNumberFromDictionary(d));
    setDuration(durationFromDictionary(d) / kSecondsPerMinute);
    setTitleOriginal(stringValueForKey(d, kVLBaseItemSubclassName));
}

pf::Dictionary VLMusicPlaylistItem::convertToDictionary() {
    pf::Dictionary d = VLBaseItem::convertToDictionary();
    if (auto v = ownerId()) d.set(kVLBaseItemSubclassOwnerID, *v);
    if (auto v = friendlyName()) d.set(kVLBaseItemSubclassFriendlyName, *v);
    d.set(kVLMusicItemSongCount, static_cast<int>(songsCount()));
    d.set(kVLBaseItemSubclassIsShared, isShared());
    d.set(kVLBaseItemSubclassIsCustom, isCustom());
    d.set(kVLBaseItemSubclassVersionNumber, static_cast<int>(versionNumber()));
    // Whole minutes, cut toward zero.
    d.set(kVLBaseItemSubclassDuration, static_cast<int>(duration()));
    // The device's playlist name, which a copy reads its original title from.
    if (auto v = titleOriginal()) d.set(kVLBaseItemSubclassName, *v);
    return d;
}

unsigned long VLMusicPlaylistItem::contentType() const {
    return VLContentPlaylist;
}

bool VLMusicPlaylistItem::isMyCustomPlaylist() const {
    auto owner = ownerId();
    std::string client = itemServices()->clientIdentifier();
    return owner && !client.empty() && owner->find(client) != std::string::npos;
}

bool VLMusicPlaylistItem::isCustomPlaylistEditable() const {
    if (!isCustom()) return false;
    return isShared() || isMyCustomPlaylist();
}

std::optional<std::string> VLMusicPlaylistItem::friendlyName() const {
    return stringAttribute(kVLBaseItemSubclassFriendlyName);
}
void VLMusicPlaylistItem::setFriendlyName(std::optional<std::string> v) {
    setStringAttribute(kVLBaseItemSubclassFriendlyName, std::move(v));
}
long VLMusicPlaylistItem::songsCount() const {
    return longAttribute(kVLMusicItemSongCount);
}
void VLMusicPlaylistItem::setSongsCount(long v) {
    setLongAttribute(kVLMusicItemSongCount, v);
}
bool VLMusicPlaylistItem::isCustom() const {
    return boolAttribute(kVLBaseItemSubclassIsCustom);
}
void VLMusicPlaylistItem::setIsCustom(bool v) {
    setBoolAttribute(kVLBaseItemSubclassIsCustom, v);
}
std::optional<std::string> VLMusicPlaylistItem::ownerId() const {
    return stringAttribute("ownerId");
}
void VLMusicPlaylistItem::setOwnerId(std::optional<std::string> v) {
    setStringAttribute("ownerId", std::move(v));
}
bool VLMusicPlaylistItem::isShared() const {
    return boolAttribute(kVLBaseItemSubclassIsShared);
}
void VLMusicPlaylistItem::setIsShared(bool v) {
    setBoolAttribute(kVLBaseItemSubclassIsShared, v);
}
long VLMusicPlaylistItem::versionNumber() const {
    return longAttribute(kVLBaseItemSubclassVersionNumber);
}
void VLMusicPlaylistItem::setVersionNumber(long v) {
    setLongAttribute(kVLBaseItemSubclassVersionNumber, v);
}
double VLMusicPlaylistItem::duration() const {
    return doubleAttribute(kVLBaseItemSubclassDuration);
}
void VLMusicPlaylistItem::setDuration(double v) {
    setDoubleAttribute(kVLBaseItemSubclassDuration, v);
}
