/*
 * Builds grouping entries in the store, either from a device's dictionary or from a fixed
 * aggregate code, and turns them back into dictionaries. The static makers hand their setup to
 * insertItem as a callback, and the forms without a context use the main one. Version, owner,
 * shared flag and friendly name live in stored attributes, while the item count lives in a plain
 * member. That is why valueForKey and clearInMemoryFields treat the count separately from what the
 * base class handles.
 */
#include "app/core/VLMediaCategoryItem.h"

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/core/VLItemServices.h"
#include "app/core/internal/VLItemSupport.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PathUtilities.h"

namespace {

// Titles of the aggregate entries.
std::optional<std::string> aggregateTitle(unsigned long type) {
    // Several codes share a title: the document, video, music and photo album views are all
    // "Albums". The title therefore can't tell two aggregates apart; the content type has to. A
    // code not listed gives none, which the caller takes as "leave the title alone".
    switch (type) {
        case VLContentTypeAggregateDocumentAlbums:
            return "Albums";
        case VLContentTypeAggregateVideoYears:
            return "Years";
        case VLContentTypeAggregateVideoGenre:
            return "Genres";
        case VLContentTypeAggregateVideoAlbums:
            return "Albums";
        case VLContentTypeAggregateHomeVideos:
            return "Home Videos";
        case VLContentTypeAggregateMusicAlbums:
            return "Albums";
        case VLContentTypeAggregateMusicArtists:
            return "Artists";
        case VLContentTypeAggregateMusicPlaylists:
            return "Playlists";
        case VLContentTypeAggregateMusicGenre:
            return "Genres";
        case VLContentTypeAggregatePhotoAlbums:
            return "Albums";
        case VLContentTypeAggregatePhotoPlaylists:
            return "Slideshows";
        case VLContentTypeAggregatePhotoDayTaken:
            return "Date Taken";
        default:
            return std::nullopt;
    }
}

// What "%@" prints of an optional text: "(null)" for none.
pf::Value described(const std::optional<std::string>& text) {
    return text ? pf::Value(*text) : pf::Value();
}

}  // namespace

std::shared_ptr<VLMediaCategoryItem> VLMediaCategoryItem::mediaCategoryItem(const Context& context) {
    return insertItem<VLMediaCategoryItem>(kVLMediaCategoryItemEntity, context);
}
std::shared_ptr<VLMediaCategoryItem> VLMediaCategoryItem::mediaCategoryItem() {
    return mediaCategoryItem(vlitem::mainContext());
}

std::shared_ptr<VLMediaCategoryItem> VLMediaCategoryItem::itemWithDictionary(const pf::Dictionary& dictionary,
                                                                             const Context& context) {
    return insertItem<VLMediaCategoryItem>(kVLMediaCategoryItemEntity, context,
                                           [&](VLMediaCategoryItem& item) { item.setupWithDictionary(dictionary); });
}
std::shared_ptr<VLMediaCategoryItem> VLMediaCategoryItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

std::shared_ptr<VLMediaCategoryItem> VLMediaCategoryItem::mediaAggregateType(unsigned long type,
                                                                             const Context& context) {
    return insertItem<VLMediaCategoryItem>(kVLMediaCategoryItemEntity, context,
                                           [&](VLMediaCategoryItem& item) { item.setupWithAggregateType(type); });
}
std::shared_ptr<VLMediaCategoryItem> VLMediaCategoryItem::mediaAggregateType(unsigned long type) {
    return mediaAggregateType(type, vlitem::mainContext());
}

void VLMediaCategoryItem::setupWithDictionary(const pf::Dictionary& d) {
    // The base reader runs first, so the original title set at the end has the last word. The
    // setters below run whether or not the dictionary holds their key, so a second setup replaces
    // earlier values with what the readers give for an absent key.
    VLBaseItem::setupWithDictionary(d);
    setFriendlyName(friendlyNameFromDictionary(d));
    setNumberOfItems(numberOfItemsFromDictionary(d));
    setIsShared(isSharedFromDictionary(d));
    setOwnerId(ownerIdFromDictionary(d));
    setVersionNumber(versionNumberFromDictionary(d));
    setTitleOriginal(stringValueForKey(d, kVLMusicItemAlbum));
}

void VLMediaCategoryItem::setupWithAggregateType(unsigned long type) {
    // The code is stored even when it has no title of its own, and an existing title then stays as
    // it was. The home videos code, for example, stores its number and sets "Home Videos".
    setItemContentType(static_cast<long>(type));
    if (auto title = aggregateTitle(type)) setTitle(title);
}

pf::Dictionary VLMediaCategoryItem::convertToDictionary() {
    // Absent texts are left out of the dictionary, but the count, the version and the shared flag
    // are written in any case, so a reader sees 0 or false rather than a missing key. Both numbers
    // are narrowed to int and must fit in it.
    pf::Dictionary d = VLBaseItem::convertToDictionary();
    if (auto v = friendlyName()) d.set(kVLBaseItemSubclassFriendlyName, *v);
    if (auto v = ownerId()) d.set(kVLBaseItemSubclassOwnerID, *v);
    d.set(kVLBaseItemSubclassNumberOfItems, static_cast<int>(numberOfItems()));
    d.set(kVLBaseItemSubclassVersionNumber, static_cast<int>(versionNumber()));
    d.set(kVLBaseItemSubclassIsShared, isShared());
    // The device's album name, which a copy reads its original title from.
    if (auto v = titleOriginal()) d.set(kVLMusicItemAlbum, *v);
    return d;
}

std::optional<std::string> VLMediaCategoryItem::name() const {
    auto t = title();
    if (!t) return std::nullopt;
    // The order matters: decode, cut, then take the last component. "Lists/Road_Trip_12" is cut at
    // its last underscore to "Lists/Road_Trip" and gives "Road_Trip". Without an underscore the
    // decoded title goes uncut to the last step.
    std::string decoded = decodedURLString(*t);
    auto cut = decoded.rfind('_');
    if (cut != std::string::npos) decoded.resize(cut);
    return pf::lastPathComponent(decoded);
}

std::optional<std::string> VLMediaCategoryItem::uniqueIdentifier() {
    if (auto u = url()) return u;
    return title();
}

std::string VLMediaCategoryItem::description() const {
    // The getters return long, so both numbers are cast to int to match "%d".
    return pf::format(
        "Media Category Item: %@ # of items: %d thumbURL: %@ Is Shared: %c, Owner ID: %@, URL: %@ Version number: %d",
        described(title()), static_cast<int>(numberOfItems()), described(thumbUrl()), static_cast<char>(isShared()),
        described(ownerId()), described(url()), static_cast<int>(versionNumber()));
}

bool VLMediaCategoryItem::isMyCustomPlaylist() const {
    auto owner = ownerId();
    std::string client = itemServices()->clientIdentifier();
    // An empty identifier would be found at position 0 of any owner text, making each owned
    // playlist count as this installation's, so it is ruled out first. The match is a substring:
    // identifier "ab12" is found in owner "user-ab12".
    return owner && !client.empty() && owner->find(client) != std::string::npos;
}

bool VLMediaCategoryItem::isCustomPlaylistEditable() const {
    return isShared() || isMyCustomPlaylist();
}

void VLMediaCategoryItem::setNumberOfItems(long v) {
    // Passes the member itself along with its key, unlike the setters below, because the count is
    // held in numberOfItems_ and not in a stored attribute.
    setMember(kVLBaseItemSubclassNumberOfItems, numberOfItems_, v);
}
long VLMediaCategoryItem::versionNumber() const {
    return longAttribute(kVLBaseItemSubclassVersionNumber);
}
void VLMediaCategoryItem::setVersionNumber(long v) {
    setLongAttribute(kVLBaseItemSubclassVersionNumber, v);
}
bool VLMediaCategoryItem::isShared() const {
    return boolAttribute(kVLBaseItemSubclassIsShared);
}
void VLMediaCategoryItem::setIsShared(bool v) {
    setBoolAttribute(kVLBaseItemSubclassIsShared, v);
}
std::optional<std::string> VLMediaCategoryItem::ownerId() const {
    // The attribute name is a literal here and in the setter, and the two must stay equal. The
    // dictionary key used by convertToDictionary is a separate constant.
    return stringAttribute("ownerId");
}
void VLMediaCategoryItem::setOwnerId(std::optional<std::string> v) {
    setStringAttribute("ownerId", std::move(v));
}
std::optional<std::string> VLMediaCategoryItem::friendlyName() const {
    return stringAttribute(kVLBaseItemSubclassFriendlyName);
}
void VLMediaCategoryItem::setFriendlyName(std::optional<std::string> v) {
    setStringAttribute(kVLBaseItemSubclassFriendlyName, std::move(v));
}

void VLMediaCategoryItem::clearInMemoryFields() {
    VLBaseItem::clearInMemoryFields();
    // The base class can't reach this private member, so a count left out here would outlive the
    // clearing of the other in-memory fields.
    numberOfItems_ = 0;
}

pf::Value VLMediaCategoryItem::valueForKey(const std::string& key) const {
    // A keyed read of the count has to be answered from the member; the base class gets the
    // remaining keys.
    if (key == kVLBaseItemSubclassNumberOfItems) return numberOfItems_;
    return VLBaseItem::valueForKey(key);
}
