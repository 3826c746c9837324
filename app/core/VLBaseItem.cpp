/*
 * Builds and maintains a managed object whose state is split between stored attributes, reached
 * through its context, and in-memory fields held in the C++ object. Factories pick a context,
 * insert an object, give it defaults and then fill it from a dictionary or a local file;
 * convertToDictionary() goes the other way. Typed getters read through valueForKey(), which
 * answers the in-memory keys before asking the base class. Some setters do more than store: the
 * uploading flag also updates a transfer registry keyed by URL, so the URL must be set first. A
 * cache-clear notice drops the thumbnail images, and turning into a fault drops the in-memory
 * fields.
 */
#include "app/core/VLBaseItem.h"

#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/core/VLItemServices.h"
#include "app/core/internal/VLItemSupport.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/Predicate.h"

namespace {

// The in-memory fields' keys, made into strings once: each change announces
// its key twice, from threads that change items many times a second.
template <const char* Key>
const std::string& baseItemMemberKey() {
    // Each Key instantiates its own function and so its own string. C++ initialises a
    // function-local static once even when threads race to the first call, and the returned
    // reference stays valid afterwards.
    static const std::string key(Key);
    return key;
}

// Transfer type of an upload in the operations manager's registry.
constexpr long kUploadTransferType = 2;

// An absent date becomes an empty value, so a batch write overwrites an older date instead of
// leaving it in place.
pf::Value itemOptionalValue(const std::optional<pf::Date>& d) {
    return d ? pf::Value(*d) : pf::Value();
}

// An absent value leaves the key out of the dictionary altogether; no empty value is stored under
// it.
void setIfPresent(pf::Dictionary& d, const char* key, const std::optional<std::string>& s) {
    if (s) d.set(key, *s);
}
void setIfPresent(pf::Dictionary& d, const char* key, const std::optional<pf::Date>& date) {
    if (date) d.set(key, *date);
}

// Operation type of a file-operation code; none for the codes that keep it.
std::optional<long> operationTypeForFileOperation(long code) {
    // Zero and none are different answers: code 0 resets the operation type to 0, while codes such
    // as 4, 5 or 14 reach the default and leave the type as it was. Code 1 gives type 4, and code
    // 12 gives type 15, so the two numberings cannot be swapped for one another.
    switch (code) {
        case 0:
            return 0;
        case 1:
            return 4;
        case 2:
            return 5;
        case 3:
            return 6;
        case 6:
            return 8;
        case 7:
            return 9;
        case 8:
            return 10;
        case 9:
            return 11;
        case 10:
            return 12;
        case 11:
            return 13;
        case 12:
            return 15;
        case 13:
            return 16;
        default:
            return std::nullopt;
    }
}

}  // namespace

// ---- Construction

VLBaseItem::Context VLBaseItem::resolvedContext(const Context& context) {
    // A context named by the caller wins whatever the thread; the thread decides only when none
    // was given.
    if (context) return context;
    return vlitem::isMainThread() ? vlitem::mainContext() : vlitem::threadedContext();
}

// Returns null when no context can be resolved or the insertion yields no object. The defaults are
// applied before the caller's setup, so setup may overwrite any of them. With a context named by
// the caller, everything runs directly on the calling thread, so the caller must already be where
// that context may be used.
std::shared_ptr<VLBaseItem> VLBaseItem::insertNew(const char* entityName, const Context& context,
                                                  const std::function<void(VLBaseItem&)>& setup) {
    Context target = resolvedContext(context);
    if (!target) return nullptr;
    std::shared_ptr<VLBaseItem> item;
    // Captures by reference are sound here because both ways of running the block finish before
    // insertNew() returns.
    auto insert = [&] {
        item = target->insertNewObject<VLBaseItem>(entityName);
        // A failed insertion skips both the defaults and the caller's setup, and the null pointer
        // is what the caller gets.
        if (!item) return;
        item->defaultSetup();
        if (setup) setup(*item);
    };
    // A caller that names no context and is not on the main thread gets the
    // threaded context, whose objects are touched only on its queue: the
    // new item is set up there too.
    if (!context && target->concurrencyType() == pf::ConcurrencyType::PrivateQueue)
        target->performBlockAndWait(insert);
    else
        insert();
    return item;
}

std::shared_ptr<VLBaseItem> VLBaseItem::baseItem(const Context& context) {
    return insertItem<VLBaseItem>(kVLBaseItemEntity, context);
}

// Names the main context outright, whatever the calling thread; it does not choose by thread as
// findItemByTitle() does.
std::shared_ptr<VLBaseItem> VLBaseItem::baseItem() {
    return baseItem(vlitem::mainContext());
}

std::shared_ptr<VLBaseItem> VLBaseItem::itemWithDictionary(const pf::Dictionary& dictionary, const Context& context) {
    return insertItem<VLBaseItem>(kVLBaseItemEntity, context,
                                  [&](VLBaseItem& item) { item.setupWithDictionary(dictionary); });
}

std::shared_ptr<VLBaseItem> VLBaseItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

// Returns null, with nothing inserted, when the file does not exist or its attributes cannot be
// read; only the second case is logged. Both checks come before the insertion, so a failure leaves
// no half-filled object in the context.
std::shared_ptr<VLBaseItem> VLBaseItem::localItemWithURL(const std::string& path, const Context& context) {
    auto files = pf::FileManager::defaultManager();
    if (!files->fileExistsAtPath(path)) return nullptr;
    pf::ErrorPtr error;
    auto attributes = files->attributesOfItemAtPath(path, &error);
    if (!attributes) {
        vlitem::log(1, "VLBaseItem", "localItemWithURL",
                    pf::format("Retrieving local asset from Sandbox failed with error: %@", pf::Value(error)));
        return nullptr;
    }
    const unsigned long long size = (*attributes)[pf::kFileSize].unsignedLongLongValue();
    auto fileURL = pf::URL::fileURLWithPath(path);
    // For the path "/a/b/c.mp4" the title becomes "c.mp4" and the containing folder name "b". The
    // URL attribute holds the plain path as given, not a file URL, so later comparisons by URL
    // must use the same form.
    return insertItem<VLBaseItem>(kVLBaseItemEntity, context, [&](VLBaseItem& item) {
        item.setSize(size);
        // If no file URL could be made from the path, the title is cut from the path string
        // instead.
        item.setTitle(fileURL ? fileURL->lastPathComponent() : pf::lastPathComponent(path));
        item.setUrl(path);
        item.setContainingFolderName(pf::lastPathComponent(pf::stringByDeletingLastPathComponent(path)));
        item.setItemContentType(VLContentFolderLocal);
    });
}

std::shared_ptr<VLBaseItem> VLBaseItem::localItemWithURL(const std::string& path) {
    return localItemWithURL(path, vlitem::mainContext());
}

// Looks an item up in the context that suits the calling thread, and returns null when there is no
// context, the fetch fails or nothing matches. Off the main thread the item belongs to the
// threaded context, so further work on it must go through that context's queue.
std::shared_ptr<VLBaseItem> VLBaseItem::findItemByTitle(const std::optional<std::string>& title,
                                                        const std::optional<std::string>& url) {
    bool onMain = vlitem::isMainThread();
    Context context = onMain ? vlitem::mainContext() : vlitem::threadedContext();
    if (!context) return nullptr;
    std::shared_ptr<VLBaseItem> found;
    auto fetch = [&] {
        pf::FetchRequest request(kVLBaseItemEntity);
        // Either match is enough, so the title may come from one item and the URL from another.
        // The request sets no sort order and stops at one result, so with several matches the
        // caller cannot count on which one comes back.
        request.setPredicate(pf::key(kVLBaseItemTitle) == pf::Value(title.value_or("")) ||
                             pf::key(kVLBaseItemUrl) == pf::Value(url.value_or("")));
        request.setFetchLimit(1);
        auto results = context->executeFetchRequest(request);
        if (results && !results->empty()) found = std::dynamic_pointer_cast<VLBaseItem>(results->front());
    };
    // The off-main branch waits for the block, so found is filled in before it is returned.
    if (onMain)
        fetch();
    else
        context->performBlockAndWait(fetch);
    return found;
}

// ---- Set-up and dictionaries

void VLBaseItem::defaultSetup() {
    // The literal types matter: 0L, 0.0 and false make the same long, double and bool values that
    // the single setters for these keys would pass.
    KeyedValue counts[] = {{kVLBaseItemViewCount, 0L},
                           {kVLBaseItemProgress, 0.0},
                           {kVLBaseItemSelected, false},
                           {kVLBaseItemDownloading, false}};
    setValuesForKeys(counts);
    // Goes through the setter and not the batch above because the setter also keeps the transfer
    // registry. While the item has no URL, only the flag is written.
    setUploading(false);
    setIsLibraryAsset(false);
    // Clears the asset URL as well, since setAsset() derives the URL from the asset.
    setAsset(nullptr);
    // Code 0 maps to operation type 0, so this call already resets the type once.
    setCurrentExecutingFileOperation(0);
    setStartDateForCurrentOperation(std::nullopt);
    setFinishDateForCurrentOperation(std::nullopt);
    setCurrentOperationType(0);
    setThumbImage(nullptr);
    setThumbImage2(nullptr);
    setThumbImage3(nullptr);
    applyContentTypeRule();
}

void VLBaseItem::applyContentTypeRule() {
    // Read as unsigned 32 bits, so negative codes are invalid too.
    auto stored = static_cast<std::uint32_t>(itemContentType());
    // The unsigned reading lets one upper bound catch negative codes: -1 becomes 4294967295. A
    // code from 1 up to the last valid one is left alone.
    if (stored == 0 || stored > kVLContentTypeLastValid) setItemContentType(static_cast<long>(contentType()));
}

// Overwrites the item from a dictionary, writing empty values for optional entries that the
// readers do not find. It is not a merge: older text and dates in those attributes are lost. The
// order of the steps matters, because several setters read attributes written earlier.
void VLBaseItem::setupWithDictionary(const pf::Dictionary& d) {
    // The stored fields in sets of one lock each, in the order the setters
    // ran; the in-memory fields and the transfer registry between them.
    auto text = [](VLOptionalString s) { return s ? pf::Value(std::move(*s)) : pf::Value(); };
    // Read once and kept because it is tested and then used: a missing or empty original title
    // falls back to the name found in the dictionary.
    auto original = titleOriginalFromDictionary(d);
    KeyedValue names[] = {
        {"entityID", text(idFromDictionary(d))},
        {kVLBaseItemTitle, text(titleFromDictionary(d))},
        {"titleOriginal", text(original && !original->empty() ? original : nameFromDictionary(d))},
        {"updatedTitle", text(newTitleFromDictionary(d))},
    };
    setValuesForKeys(names);
    // A missing identifier clears the field, and uniqueIdentifier() then works one out from the
    // new URL or title when next asked.
    setUniqueIdentifier(uniqueIdentifierFromDictionary(d));
    KeyedValue addresses[] = {
        {kVLBaseItemFetchIdentifier, text(fetchIdentifierFromDictionary(d))},
        {"idx", static_cast<long>(indexFromDictionary(d))},
        // Stored as 32 bits, as setItemContentType keeps it.
        {"itemContentType", static_cast<long>(static_cast<std::int32_t>(itemContentTypeFromDictionary(d)))},
        {kVLBaseItemViewCount, static_cast<long>(itemViewCountFromDictionary(d))},
        {kVLBaseItemExtensionName, text(extensionNameFromDictionary(d))},
        {kVLBaseItemSize, static_cast<long long>(sizeFromDictionary(d))},
        {kVLBaseItemUrl, text(urlFromDictionary(d))},
        {kVLBaseItemThumbUrl, text(thumbUrlFromDictionary(d))},
        {kVLBaseItemThumbUrl2, text(thumbUrl2FromDictionary(d))},
    };
    // As setThumbUrl: the cloud root folders keep their service's icon.
    const bool cloudRoot = isCloudRootFolder();
    // Entry 7 is the first thumbnail address and entry 8 the second. For a cloud root, the second
    // is moved over the first and only 8 entries are written, so the stored first address stays
    // untouched while the second is still updated. Adding or reordering entries in the array means
    // changing these indexes and the counts 8 and 9.
    if (cloudRoot) addresses[7] = std::move(addresses[8]);
    setValuesForKeys(std::span<KeyedValue>(addresses, cloudRoot ? 8 : 9));
    setThumbUrl3(thumbUrl3FromDictionary(d));
    setThumbImage(thumbImageFromDictionary(d));
    setThumbImage2(thumbImage2FromDictionary(d));
    setThumbImage3(thumbImage3FromDictionary(d));
    KeyedValue dates[] = {
        {kVLBaseItemFileCreationDate, itemOptionalValue(fileCreationDateFromDictionary(d))},
        {kVLBaseItemLastModifiedDate, itemOptionalValue(lastModifiedDateFromDictionary(d))},
    };
    setValuesForKeys(dates);
    // An asset takes precedence: its URL is worked out by setAsset() and the dictionary's own
    // asset URL is not read. Without one, only the URL is set and the asset field keeps what it
    // had.
    if (auto asset = assetFromDictionary(d))
        setAsset(asset);
    else
        setAssetURL(assetURLFromDictionary(d));
    setContainingFolderName(containingFolderNameFromDictionary(d));
    // After the URL, so the transfer registry sees the item's URL.
    setUploading(uploadingFromDictionary(d));
    KeyedValue states[] = {
        {kVLBaseItemDownloading, static_cast<bool>(downloadingFromDictionary(d))},
        {kVLBaseItemSelected, static_cast<bool>(selectedFromDictionary(d))},
        {kVLBaseItemIsLibraryAsset, static_cast<bool>(isLibraryAssetFromDictionary(d))},
        {kVLBaseItemIsLocalContent, static_cast<bool>(isLocalContentFromDictionary(d))},
        {kVLBaseItemProgress, static_cast<double>(progressFromDictionary(d))},
        {kVLBaseItemDropboxSyncStat, static_cast<long>(dropboxSyncStatFromDictionary(d))},
        {kVLBaseItemGoogleDriveSyncStat, static_cast<long>(googleDriveSyncStatFromDictionary(d))},
    };
    setValuesForKeys(states);
    // The type goes first because the file operation may replace it. With type 7 and file
    // operation 1 the item ends with type 4; with file operation 4, which has no mapping, it keeps
    // 7. A file operation of 0 ends with type 0.
    setCurrentOperationType(static_cast<long>(currentOperationTypeFromDictionary(d)));
    setCurrentExecutingFileOperation(static_cast<long>(currentExecutingFileOperationFromDictionary(d)));
    KeyedValue operation[] = {
        {kVLBaseItemStartDateForCurrentOperation, itemOptionalValue(startDateForCurrentOperationFromDictionary(d))},
        {kVLBaseItemFinishDateForCurrentOperation, itemOptionalValue(finishDateForCurrentOperationFromDictionary(d))},
        {kVLBaseItemDownloadStartedOnAnotherDevice, static_cast<bool>(downloadStartedOnAnotherDeviceFromDictionary(d))},
        {kVLBaseItemDownloadStartedOnWAN, static_cast<bool>(downloadStartedOnWANFromDictionary(d))},
        {kVLBaseItemDownloadTempURL, text(downloadTempURLFromDictionary(d))},
    };
    setValuesForKeys(operation);
    // Must follow the batch that stored the dictionary's content type, since it checks that stored
    // code.
    applyContentTypeRule();
    // The address is read back from the item, not from the dictionary, so a cloud root passes the
    // address it kept.
    itemServices()->mapThumbnailUrlForLocalCopy(thumbUrl(), *this);
}

// Writes numbers and flags even when they are zero or false, except the partition type, and leaves
// out absent text, dates and assets. The original title and the thumbnail images are not written.
// The method cannot be const because uniqueIdentifier() may fill in its field along the way.
pf::Dictionary VLBaseItem::convertToDictionary() {
    pf::Dictionary d;
    setIfPresent(d, kVLBaseItemId, entityID());
    d.set(kVLBaseItemIndex, static_cast<int>(idx()));
    setIfPresent(d, kVLBaseItemFetchIdentifier, fetchIdentifier());
    setIfPresent(d, kVLBaseItemUniqueIdentifier, uniqueIdentifier());
    d.set(kVLBaseItemContentType, contentType());
    setIfPresent(d, kVLBaseItemExtensionName, extensionName());
    setIfPresent(d, kVLBaseItemTitle, title());
    // An album title of its own, which a copy reads its updated title from.
    if (auto updated = updatedTitle(); updated && updated != title()) d.set(kVLBaseItemNewTitle, *updated);
    setIfPresent(d, kVLBaseItemUrl, url());
    setIfPresent(d, kVLBaseItemThumbUrl, thumbUrl());
    setIfPresent(d, kVLBaseItemThumbUrl2, thumbUrl2());
    setIfPresent(d, kVLBaseItemThumbUrl3, thumbUrl3());
    setIfPresent(d, kVLBaseItemContainingFolderName, containingFolderName());
    // Partition 0 is left out, so a missing key and partition 0 mean the same to whoever reads the
    // dictionary.
    if (partitionType() != 0) d.set(kVLBaseItemPartitionType, static_cast<int>(partitionType()));
    d.set(kVLBaseItemViewCount, static_cast<int>(itemViewCount()));
    d.set(kVLBaseItemProgress, progress());
    d.set(kVLBaseItemSize, size());
    d.set(kVLBaseItemDropboxSyncStat, static_cast<int>(dropboxSyncStat()));
    d.set(kVLBaseItemGoogleDriveSyncStat, static_cast<int>(googleDriveSyncStat()));
    d.set(kVLBaseItemIsLibraryAsset, isLibraryAsset());
    d.set(kVLBaseItemIsLocalContent, isLocalContentItem());
    d.set(kVLBaseItemSelected, selected());
    d.set(kVLBaseItemDownloading, downloading());
    d.set(kVLBaseItemUploading, uploading());
    setIfPresent(d, kVLBaseItemDownloadTempURL, downloadTempURL());
    d.set(kVLBaseItemDownloadStartedOnAnotherDevice, downloadStartedOnAnotherDevice());
    d.set(kVLBaseItemDownloadStartedOnWAN, downloadStartedOnWAN());
    setIfPresent(d, kVLBaseItemFileCreationDate, fileCreationDate());
    setIfPresent(d, kVLBaseItemLastModifiedDate, lastModifiedDate());
    setIfPresent(d, kVLBaseItemStartDateForCurrentOperation, startDateForCurrentOperation());
    setIfPresent(d, kVLBaseItemFinishDateForCurrentOperation, finishDateForCurrentOperation());
    d.set(kVLBaseItemCurrentOperationType, static_cast<unsigned long>(currentOperationType()));
    d.set(kVLBaseItemCurrentExecutingFileOperation, static_cast<unsigned long>(currentExecutingFileOperation()));
    // The asset and its URL are written separately because an item can hold a URL without an
    // asset, as after setupWithDictionary() finds no asset.
    if (asset_) d.set(kVLBaseItemAsset, asset_);
    if (assetURL_) d.set(kVLBaseItemAssetURL, assetURL_);
    return d;
}

// ---- Identity

unsigned long VLBaseItem::contentType() const {
    // Sign-extended, as the stored 32-bit code is read.
    return static_cast<unsigned long>(itemContentType());
}

std::optional<std::string> VLBaseItem::itemUrl() const {
    return url();
}
std::optional<std::string> VLBaseItem::itemId() const {
    return entityID();
}
std::optional<std::string> VLBaseItem::name() const {
    return title();
}

// Falls back from the URL to the title and keeps the result, so later changes to either do not
// alter it until the field is set again or cleared. The first read can therefore announce a
// change. With neither a URL nor a title it returns none and tries again on the next call.
std::optional<std::string> VLBaseItem::uniqueIdentifier() {
    if (!uniqueIdentifier_) {
        auto computed = itemUrl();
        if (!computed) computed = title();
        if (computed) setUniqueIdentifier(computed);
    }
    return uniqueIdentifier_;
}

void VLBaseItem::setUniqueIdentifier(std::optional<std::string> identifier) {
    setMember(baseItemMemberKey<kVLBaseItemUniqueIdentifier>(), uniqueIdentifier_, std::move(identifier));
}

// Two missing IDs do not count as equal, so an item without an ID is not equal even to itself.
bool VLBaseItem::isEqualToItem(const VLBaseItem& other) const {
    auto mine = entityID(), theirs = other.entityID();
    return mine && theirs && *mine == *theirs;
}

// As with IDs, a missing URL on either side gives false. The text is compared exactly: a plain
// path and a file URL for the same file differ.
bool VLBaseItem::isUrlEqualToItemUrl(const VLBaseItem& other) const {
    auto mine = itemUrl(), theirs = other.itemUrl();
    return mine && theirs && *mine == *theirs;
}

// Where this answers true, setThumbUrl() drops its value and setupWithDictionary() leaves the
// stored first thumbnail address alone.
bool VLBaseItem::isCloudRootFolder() const {
    return false;
}

// ---- Stored attributes

std::optional<std::string> VLBaseItem::stringAttribute(const std::string& key) const {
    // A value that is not text gives none, just as an empty one does, so the caller cannot tell
    // the two apart.
    pf::Value v = valueForKey(key);
    // The value is a copy of its own: its text is moved out, not copied again.
    if (std::string* s = v.mutableString()) return std::move(*s);
    return std::nullopt;
}
// None is written as an empty value under the key, which replaces earlier text; the write is not
// skipped.
void VLBaseItem::setStringAttribute(std::string_view key, std::optional<std::string> value) {
    setValueForKey(value ? pf::Value(std::move(*value)) : pf::Value(), key);
}
long VLBaseItem::longAttribute(const std::string& key) const {
    return static_cast<long>(valueForKey(key).integerValue());
}
void VLBaseItem::setLongAttribute(std::string_view key, long value) {
    setValueForKey(value, key);
}
double VLBaseItem::doubleAttribute(const std::string& key) const {
    return valueForKey(key).doubleValue();
}
void VLBaseItem::setDoubleAttribute(std::string_view key, double value) {
    setValueForKey(value, key);
}
bool VLBaseItem::boolAttribute(const std::string& key) const {
    return valueForKey(key).boolValue();
}
void VLBaseItem::setBoolAttribute(std::string_view key, bool value) {
    setValueForKey(value, key);
}
std::optional<pf::Date> VLBaseItem::dateAttribute(const std::string& key) const {
    pf::Value v = valueForKey(key);
    // The pointer leads into the local value, so the date is copied out before that value goes
    // away.
    if (const pf::Date* d = v.date()) return *d;
    return std::nullopt;
}
void VLBaseItem::setDateAttribute(std::string_view key, const std::optional<pf::Date>& value) {
    setValueForKey(itemOptionalValue(value), key);
}

// The attribute is named by a literal, while convertToDictionary() writes the same text under
// kVLBaseItemId; changing one name does not change the other.
std::optional<std::string> VLBaseItem::entityID() const {
    return stringAttribute("entityID");
}
// Tests only whether the attribute holds text, so an ID of no characters still counts as present.
// It saves making the optional string that entityID() returns.
bool VLBaseItem::hasEntityID() const {
    // A stored attribute: none of the in-memory keys this class answers first.
    static const std::string key("entityID");
    return pf::ManagedObject::valueForKey(key).string() != nullptr;
}
void VLBaseItem::setEntityID(std::optional<std::string> v) {
    setStringAttribute("entityID", std::move(v));
}
long VLBaseItem::idx() const {
    return longAttribute("idx");
}
void VLBaseItem::setIdx(long v) {
    setLongAttribute("idx", v);
}
long VLBaseItem::partitionType() const {
    return longAttribute(kVLBaseItemPartitionType);
}
void VLBaseItem::setPartitionType(long v) {
    setLongAttribute(kVLBaseItemPartitionType, v);
}
std::optional<std::string> VLBaseItem::fetchIdentifier() const {
    return stringAttribute(kVLBaseItemFetchIdentifier);
}
void VLBaseItem::setFetchIdentifier(std::optional<std::string> v) {
    setStringAttribute(kVLBaseItemFetchIdentifier, std::move(v));
}
long VLBaseItem::itemContentType() const {
    return longAttribute("itemContentType");
}
// Where long has 64 bits, 4294967297 is stored as 1 and 2147483648 as -2147483648. The batch in
// setupWithDictionary() bypasses this setter and so repeats the same cast.
void VLBaseItem::setItemContentType(long v) {
    // Stored as 32 bits; a larger code keeps its low bits as the platform's would.
    setLongAttribute("itemContentType", static_cast<std::int32_t>(v));
}
std::optional<std::string> VLBaseItem::extensionName() const {
    return stringAttribute(kVLBaseItemExtensionName);
}
void VLBaseItem::setExtensionName(std::optional<std::string> v) {
    setStringAttribute(kVLBaseItemExtensionName, std::move(v));
}
std::optional<std::string> VLBaseItem::title() const {
    return stringAttribute(kVLBaseItemTitle);
}
void VLBaseItem::setTitle(std::optional<std::string> v) {
    setStringAttribute(kVLBaseItemTitle, std::move(v));
}
std::optional<std::string> VLBaseItem::updatedTitle() const {
    return stringAttribute("updatedTitle");
}
void VLBaseItem::setUpdatedTitle(std::optional<std::string> v) {
    setStringAttribute("updatedTitle", std::move(v));
}
std::optional<std::string> VLBaseItem::titleOriginal() const {
    return stringAttribute("titleOriginal");
}
void VLBaseItem::setTitleOriginal(std::optional<std::string> v) {
    setStringAttribute("titleOriginal", std::move(v));
}
std::optional<std::string> VLBaseItem::url() const {
    return stringAttribute(kVLBaseItemUrl);
}
void VLBaseItem::setUrl(std::optional<std::string> v) {
    setStringAttribute(kVLBaseItemUrl, std::move(v));
}
std::optional<std::string> VLBaseItem::thumbUrl() const {
    return stringAttribute(kVLBaseItemThumbUrl);
}
void VLBaseItem::setThumbUrl(std::optional<std::string> v) {
    // The cloud root folders show their service's icon, never a device thumbnail.
    if (isCloudRootFolder()) return;
    setStringAttribute(kVLBaseItemThumbUrl, std::move(v));
}
std::optional<std::string> VLBaseItem::thumbUrl2() const {
    return stringAttribute(kVLBaseItemThumbUrl2);
}
void VLBaseItem::setThumbUrl2(std::optional<std::string> v) {
    setStringAttribute(kVLBaseItemThumbUrl2, std::move(v));
}
std::optional<std::string> VLBaseItem::containingFolderName() const {
    return stringAttribute(kVLBaseItemContainingFolderName);
}
void VLBaseItem::setContainingFolderName(std::optional<std::string> v) {
    setStringAttribute(kVLBaseItemContainingFolderName, std::move(v));
}
long VLBaseItem::itemViewCount() const {
    return longAttribute(kVLBaseItemViewCount);
}
void VLBaseItem::setItemViewCount(long v) {
    setLongAttribute(kVLBaseItemViewCount, v);
}
double VLBaseItem::progress() const {
    return doubleAttribute(kVLBaseItemProgress);
}
void VLBaseItem::setProgress(double v) {
    setDoubleAttribute(kVLBaseItemProgress, v);
}
unsigned long long VLBaseItem::size() const {
    // Kept in a signed 64-bit attribute; the bits are the unsigned size.
    return static_cast<unsigned long long>(valueForKey(kVLBaseItemSize).integerValue());
}
// A size above the signed range is stored as a negative number: 18446744073709551615 is kept as
// -1, and size() casts it back. Code reading the raw attribute must make the same cast.
void VLBaseItem::setSize(unsigned long long v) {
    setValueForKey(static_cast<long long>(v), kVLBaseItemSize);
}
long VLBaseItem::dropboxSyncStat() const {
    return longAttribute(kVLBaseItemDropboxSyncStat);
}
void VLBaseItem::setDropboxSyncStat(long v) {
    setLongAttribute(kVLBaseItemDropboxSyncStat, v);
}
long VLBaseItem::googleDriveSyncStat() const {
    return longAttribute(kVLBaseItemGoogleDriveSyncStat);
}
void VLBaseItem::setGoogleDriveSyncStat(long v) {
    setLongAttribute(kVLBaseItemGoogleDriveSyncStat, v);
}
bool VLBaseItem::isLibraryAsset() const {
    return boolAttribute(kVLBaseItemIsLibraryAsset);
}
void VLBaseItem::setIsLibraryAsset(bool v) {
    setBoolAttribute(kVLBaseItemIsLibraryAsset, v);
}
bool VLBaseItem::isLocalContentItem() const {
    return boolAttribute(kVLBaseItemIsLocalContent);
}
void VLBaseItem::setIsLocalContentItem(bool v) {
    setBoolAttribute(kVLBaseItemIsLocalContent, v);
}
bool VLBaseItem::selected() const {
    return boolAttribute(kVLBaseItemSelected);
}
void VLBaseItem::setSelected(bool v) {
    setBoolAttribute(kVLBaseItemSelected, v);
}
bool VLBaseItem::uploading() const {
    return boolAttribute(kVLBaseItemUploading);
}
// Stores the flag and then adds or removes the item's entry in the registry of transfers. The
// entry goes by the URL held at the time of the call, so set the URL before raising the flag and
// clear the flag before changing the URL. Without a URL only the flag changes.
void VLBaseItem::setUploading(bool v) {
    setBoolAttribute(kVLBaseItemUploading, v);
    auto address = url();
    if (!address) return;
    auto services = itemServices();
    if (v)
        services->addItemWithURL(*address, kUploadTransferType, services->calculateDownloadProgress(*this));
    else
        services->removeFromArrayItemWithURL(*address, kUploadTransferType);
}
bool VLBaseItem::downloading() const {
    return boolAttribute(kVLBaseItemDownloading);
}
// Unlike setUploading(), this stores the flag alone and does not touch the transfer registry.
void VLBaseItem::setDownloading(bool v) {
    setBoolAttribute(kVLBaseItemDownloading, v);
}
bool VLBaseItem::downloadStartedOnAnotherDevice() const {
    return boolAttribute(kVLBaseItemDownloadStartedOnAnotherDevice);
}
void VLBaseItem::setDownloadStartedOnAnotherDevice(bool v) {
    setBoolAttribute(kVLBaseItemDownloadStartedOnAnotherDevice, v);
}
bool VLBaseItem::downloadStartedOnWAN() const {
    return boolAttribute(kVLBaseItemDownloadStartedOnWAN);
}
void VLBaseItem::setDownloadStartedOnWAN(bool v) {
    setBoolAttribute(kVLBaseItemDownloadStartedOnWAN, v);
}
std::optional<std::string> VLBaseItem::downloadTempURL() const {
    return stringAttribute(kVLBaseItemDownloadTempURL);
}
void VLBaseItem::setDownloadTempURL(std::optional<std::string> v) {
    setStringAttribute(kVLBaseItemDownloadTempURL, std::move(v));
}
std::optional<pf::Date> VLBaseItem::fileCreationDate() const {
    return dateAttribute(kVLBaseItemFileCreationDate);
}
void VLBaseItem::setFileCreationDate(std::optional<pf::Date> v) {
    setDateAttribute(kVLBaseItemFileCreationDate, v);
}
std::optional<pf::Date> VLBaseItem::lastModifiedDate() const {
    return dateAttribute(kVLBaseItemLastModifiedDate);
}
void VLBaseItem::setLastModifiedDate(std::optional<pf::Date> v) {
    setDateAttribute(kVLBaseItemLastModifiedDate, v);
}
std::optional<pf::Date> VLBaseItem::finishDateForCurrentOperation() const {
    return dateAttribute(kVLBaseItemFinishDateForCurrentOperation);
}
void VLBaseItem::setFinishDateForCurrentOperation(std::optional<pf::Date> v) {
    setDateAttribute(kVLBaseItemFinishDateForCurrentOperation, v);
}
std::optional<pf::Date> VLBaseItem::startDateForCurrentOperation() const {
    return dateAttribute(kVLBaseItemStartDateForCurrentOperation);
}
void VLBaseItem::setStartDateForCurrentOperation(std::optional<pf::Date> v) {
    setDateAttribute(kVLBaseItemStartDateForCurrentOperation, v);
}

// ---- In-memory fields

void VLBaseItem::setThumbUrl3(std::optional<std::string> v) {
    setMember(baseItemMemberKey<kVLBaseItemThumbUrl3>(), thumbUrl3_, std::move(v));
}
void VLBaseItem::setCurrentOperationType(long v) {
    setMember(baseItemMemberKey<kVLBaseItemCurrentOperationType>(), currentOperationType_, v);
}
// Stores the code first and then, where the code has a mapping, replaces the operation type: code
// 3 sets type 6, and code 5 leaves the type alone. A caller that wants a type of its own must set
// it after this call.
void VLBaseItem::setCurrentExecutingFileOperation(long v) {
    setMember(baseItemMemberKey<kVLBaseItemCurrentExecutingFileOperation>(), currentExecutingFileOperation_, v);
    if (auto type = operationTypeForFileOperation(v)) setCurrentOperationType(*type);
}
void VLBaseItem::setAsset(pf::ObjectPtr asset) {
    // Worked out before the asset is moved into its field, because the parameter can no longer be
    // relied on after the move. A null asset gives a null address, so both fields are cleared
    // together.
    pf::URLPtr address = asset ? itemServices()->assetURL(*asset) : nullptr;
    setMember(baseItemMemberKey<kVLBaseItemAsset>(), asset_, std::move(asset));
    setAssetURL(std::move(address));
}
// Sets the address alone; the asset field is not checked against it or cleared.
void VLBaseItem::setAssetURL(pf::URLPtr v) {
    setMember(baseItemMemberKey<kVLBaseItemAssetURL>(), assetURL_, std::move(v));
}
void VLBaseItem::setThumbImage(pf::ImagePtr v) {
    setMember(baseItemMemberKey<kVLBaseItemThumbImage>(), thumbImage_, std::move(v));
}
void VLBaseItem::setThumbImage2(pf::ImagePtr v) {
    setMember(baseItemMemberKey<kVLBaseItemThumbImage2>(), thumbImage2_, std::move(v));
}
void VLBaseItem::setThumbImage3(pf::ImagePtr v) {
    setMember(baseItemMemberKey<kVLBaseItemThumbImage3>(), thumbImage3_, std::move(v));
}

// Decides where a key lives: the in-memory fields are answered here and the rest goes to the base
// class. A new in-memory field needs a line here and one in clearInMemoryFields().
pf::Value VLBaseItem::valueForKey(const std::string& key) const {
    auto text = [](const std::optional<std::string>& s) { return s ? pf::Value(*s) : pf::Value(); };
    auto object = [](const pf::ObjectPtr& o) { return o ? pf::Value(o) : pf::Value(); };
    // Compared as views, which tell keys of another length apart without reading them:
    // every stored attribute read passes here first.
    const std::string_view k(key);
    // Returns the field as it stands; unlike uniqueIdentifier(), a read by key does not work out a
    // missing identifier.
    if (k == std::string_view(kVLBaseItemUniqueIdentifier)) return text(uniqueIdentifier_);
    if (k == std::string_view(kVLBaseItemThumbUrl3)) return text(thumbUrl3_);
    if (k == std::string_view(kVLBaseItemCurrentOperationType)) return currentOperationType_;
    if (k == std::string_view(kVLBaseItemCurrentExecutingFileOperation)) return currentExecutingFileOperation_;
    if (k == std::string_view(kVLBaseItemAsset)) return object(asset_);
    if (k == std::string_view(kVLBaseItemAssetURL)) return object(assetURL_);
    if (k == std::string_view(kVLBaseItemThumbImage)) return object(thumbImage_);
    if (k == std::string_view(kVLBaseItemThumbImage2)) return object(thumbImage2_);
    if (k == std::string_view(kVLBaseItemThumbImage3)) return object(thumbImage3_);
    return pf::ManagedObject::valueForKey(key);
}

// Resets the fields directly and not through their setters, so no change is announced and no
// service is called while the object is turning into a fault.
void VLBaseItem::clearInMemoryFields() {
    uniqueIdentifier_.reset();
    thumbUrl3_.reset();
    currentOperationType_ = 0;
    currentExecutingFileOperation_ = 0;
    asset_.reset();
    assetURL_.reset();
    thumbImage_.reset();
    thumbImage2_.reset();
    thumbImage3_.reset();
}

// ---- Observers and store hooks

void VLBaseItem::addInitialObservers() {
    // Insertion and fetching both come here, and the flag keeps a second call from registering the
    // item twice.
    if (observing_) return;
    // shared_from_this() needs the object to be owned by a shared pointer already, so this cannot
    // run from a constructor. If the cast fails, the flag stays false and a later call can try
    // again.
    auto self = std::dynamic_pointer_cast<VLBaseItem>(shared_from_this());
    if (!self) return;
    observing_ = true;
    pf::NotificationCenter::defaultCenter()->addObserver(self, &VLBaseItem::cacheCleared, kVLCacheClearNotification);
}

void VLBaseItem::removeInitialObservsers() {
    // Lowering the flag lets addInitialObservers() register the item again when it is next
    // fetched.
    observing_ = false;
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Uses the setters so that the changes are announced. Only the images go; their addresses stay and
// the images can be loaded again. The first image goes last, so whoever reacts to it finds the
// other two already cleared.
void VLBaseItem::clearThumbnail() {
    setThumbImage2(nullptr);
    setThumbImage3(nullptr);
    setThumbImage(nullptr);
}

void VLBaseItem::cacheCleared(const pf::Notification&) {
    auto context = managedObjectContext();
    // An item that no longer belongs to a context has no queue to work on, so the notice is
    // ignored.
    if (!context) return;
    // The notice may come on any thread; the item changes only on its context's queue.
    if (context->concurrencyType() == pf::ConcurrencyType::MainQueue && vlitem::isMainThread()) {
        // Already on the right thread, so the images are gone before the handler returns; the
        // other path only queues the work.
        clearThumbnail();
        return;
    }
    // The weak pointer keeps the queued block from prolonging the item's life. If the item is gone
    // when the block runs, lock() gives null, the cast gives null and nothing happens.
    std::weak_ptr<pf::ManagedObject> weak = weak_from_this();
    context->performBlock([weak] {
        if (auto item = std::dynamic_pointer_cast<VLBaseItem>(weak.lock())) item->clearThumbnail();
    });
}

void VLBaseItem::awakeFromInsert() {
    addInitialObservers();
}
// A fault dropped its observer in didTurnIntoFault(), so an item whose data is fetched again has
// to register afresh.
void VLBaseItem::awakeFromFetch() {
    addInitialObservers();
}

// Stops observing before the fields are emptied. An identifier that was set by hand is lost here
// too, and the next uniqueIdentifier() call derives one from the URL or title.
void VLBaseItem::didTurnIntoFault() {
    removeInitialObservsers();
    clearInMemoryFields();
}
