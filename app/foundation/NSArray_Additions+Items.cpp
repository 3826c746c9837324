// The array operations that look into items: media filters, sectioning,
// cloud folder URLs and the request bodies.

#include <algorithm>
#include <set>

#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Strings.h"

namespace {

// ---- Media filters

// The whole lower-cased URL: something, a separator, one of the extensions.
class ExtensionList {
public:
    ExtensionList(const char* separators, const char* extensions)
        : pattern_(pf::RegularExpression::create(std::string(".+[") + separators + "](" + extensions + ")")) {}

    bool matches(const VLBaseItem& item) const {
        auto url = item.itemUrl();
        return url && pattern_ && pattern_->matchesEntirely(pf::lowercaseString(*url));
    }

private:
    std::shared_ptr<pf::RegularExpression> pattern_;
};

const ExtensionList& allPictures() {
    static const ExtensionList list(".=", "tiff|tif|jpg|jpeg|gif|png|bmp|bmpf|ico|cur|xbm|heic|heif");
    return list;
}
const ExtensionList& compatiblePictures() {
    static const ExtensionList list(".=", "tiff|tif|jpg|jpeg|gif|png|bmp|bmpf|cur|xbm|heic|heif");
    return list;
}
const ExtensionList& allVideos() {
    static const ExtensionList list(".=", "mov|mpeg|mpg|mp4|mpv|m4v|3gp|wmv|avi|mkv|vob|xvid|ts|flv|webm|m2ts|mts");
    return list;
}
const ExtensionList& compatibleVideos() {
    static const ExtensionList list(".=", "mov|mp4|mpv|3gp|m4v");
    return list;
}
const ExtensionList& allMusic() {
    static const ExtensionList list(".", "aac|ac3|aiff|mp3|wav|wma|caf|m4a|m4p|ogg");
    return list;
}
const ExtensionList& supportedMusic() {
    static const ExtensionList list(".", "aac|aiff|mp3|wav|caf|m4a|m4p");
    return list;
}
const ExtensionList& compatibleMusic() {
    static const ExtensionList list(".", "aac|m4a|m4b|m4p|m4v|m4r|lbc|ima4|l16|wav|aiff|au|pcm|mp3|ulaw|alaw");
    return list;
}
const ExtensionList& allDocuments() {
    static const ExtensionList list(".", "pdf|doc|docx|txt|xls|xlsx|ppt|pptx|rtf|epub|cbr|cbz|htm|html|ods|csv");
    return list;
}
const ExtensionList& compatibleDocuments() {
    static const ExtensionList list(".",
                                    "pdf|doc|docx|txt|xls|xlsx|ppt|pptx|rtf|pages|numbers|keynote|htm|html|epub|csv");
    return list;
}

bool castReceiverConnected() {
    auto casting = VLCastingServicesProvider::current();
    return casting && casting->isConnected();
}

// The items of kind T for which `keep` holds, in order.
template <class T, class Keep>
pf::Array itemsOfKind(const pf::Array& array, Keep keep) {
    pf::Array out;
    for (const auto& value : array)
        if (auto item = value.objectAs<T>(); item && keep(*item)) out.push_back(value);
    return out;
}

template <class T>
pf::Array matching(const pf::Array& array, const ExtensionList& list) {
    return itemsOfKind<T>(array, [&](const T& item) { return list.matches(item); });
}

template <class T>
pf::Array notMatching(const pf::Array& array, const ExtensionList& list) {
    return itemsOfKind<T>(array, [&](const T& item) { return !list.matches(item); });
}

pf::Array foldersThen(const pf::Array& array, pf::Array rest) {
    pf::Array out = getAllFolders(array);
    out.insert(out.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return out;
}

// ---- Sections

// The key of a title: its first UTF-16 unit, upper-cased.
std::string firstUnitKey(const std::string& title) {
    return pf::uppercaseString(pf::stringWithCharacter(pf::characterAtIndex(title, 0)));
}

bool isInLetterList(const std::string& key) {
    if (key == "#") return true;
    return key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z';
}

pf::Dictionary withTitles(pf::Dictionary sections, std::vector<std::string> titles) {
    pf::Array list;
    for (auto& t : titles) list.emplace_back(std::move(t));
    sections.set(VLAlphaSortSectionsKey, std::move(list));
    return sections;
}

// ---- Request bodies

pf::Dictionary body(const char* dataKey, const char* countKey, std::size_t count,
                    std::initializer_list<std::pair<const char*, pf::Value>> fields) {
    pf::Dictionary data;
    data.set(countKey, static_cast<unsigned long>(count));
    for (const auto& [key, value] : fields) data.set(key, value);
    return pf::Dictionary{{dataKey, std::move(data)}};
}

// A base item's value, or a dictionary's value under `key`; none otherwise.
template <class Getter>
pf::Array collected(const pf::Array& array, const char* key, Getter fromItem) {
    pf::Array out;
    for (const auto& value : array) {
        if (auto item = value.objectAs<VLBaseItem>()) {
            if (auto v = fromItem(*item)) out.emplace_back(*v);
        } else if (const pf::Dictionary* dictionary = value.dictionary()) {
            const pf::Value& v = (*dictionary)[key];
            if (v.hasValue()) out.push_back(v);
        }
    }
    return out;
}

}  // namespace

std::string VLSectionKey(std::size_t index) {
    return std::to_string(index);
}

// ---- Media filters

pf::Array getAllFolders(const pf::Array& array) {
    return itemsOfKind<VLFolderItem>(array, [](const VLFolderItem&) { return true; });
}
pf::Array getAllFoldersAndPictures(const pf::Array& array) {
    return foldersThen(array, getAllPictures(array));
}
pf::Array getAllPictures(const pf::Array& array) {
    return matching<VLPhotoItem>(array, allPictures());
}
pf::Array getAllFoldersAndMusic(const pf::Array& array) {
    return foldersThen(array, matching<VLMusicSongItem>(array, allMusic()));
}
pf::Array getAllSupportedMusic(const pf::Array& array) {
    // A receiver plays what the phone cannot; asked per song that does not match.
    return itemsOfKind<VLMusicSongItem>(
        array, [](const VLMusicSongItem& song) { return supportedMusic().matches(song) || castReceiverConnected(); });
}
pf::Array getAllFoldersAndDocuments(const pf::Array& array) {
    return foldersThen(array, getAllDocuments(array));
}
pf::Array getAllDocuments(const pf::Array& array) {
    return matching<VLDocumentItem>(array, allDocuments());
}
pf::Array getAllFoldersAndVideos(const pf::Array& array) {
    return foldersThen(array, getAllVideos(array));
}
pf::Array getAllVideos(const pf::Array& array) {
    return matching<VLVideoItem>(array, allVideos());
}
pf::Array getCompatibleVideos(const pf::Array& array) {
    return matching<VLVideoItem>(array, compatibleVideos());
}
pf::Array getNotCompatibleVideos(const pf::Array& array) {
    return notMatching<VLVideoItem>(array, compatibleVideos());
}
pf::Array getCompatibleMusic(const pf::Array& array) {
    return matching<VLMusicSongItem>(array, compatibleMusic());
}
pf::Array getNotCompatibleMusic(const pf::Array& array) {
    return notMatching<VLMusicSongItem>(array, compatibleMusic());
}
pf::Array getCompatiblePhotos(const pf::Array& array) {
    if (castReceiverConnected()) return array;
    return matching<VLPhotoItem>(array, compatiblePictures());
}
pf::Array getNotCompatiblePhotos(const pf::Array& array) {
    return notMatching<VLPhotoItem>(array, compatiblePictures());
}
pf::Array getCompatibleDocuments(const pf::Array& array) {
    return matching<VLDocumentItem>(array, compatibleDocuments());
}
pf::Array getNotCompatibleDocuments(const pf::Array& array) {
    return notMatching<VLDocumentItem>(array, compatibleDocuments());
}

// ---- Sections

std::optional<pf::Dictionary> alphabeticalRepresentationOfItemsWithOrderMode(const pf::Array& array, long orderMode) {
    if (array.empty()) return std::nullopt;
    std::vector<std::pair<pf::Value, std::string>> titled;
    for (const auto& value : array) {
        auto item = value.objectAs<VLBaseItem>();
        if (!item) continue;
        auto title = item->titleOriginal();
        if (isNilOrEmpty(title)) continue;
        titled.emplace_back(value, *title);
    }
    if (titled.empty()) return std::nullopt;

    const bool descending = orderMode == 2;
    const std::string leading = descending ? "?" : "#";
    const std::string trailing = descending ? "#" : "?";
    // Clear until the first letter section: symbols before it are "leading".
    bool pastFirstRun = false;
    auto keyOf = [&](const std::string& title) {
        std::string key = firstUnitKey(title);
        if (!isInLetterList(key)) key = pastFirstRun ? trailing : leading;
        return key;
    };

    std::string firstKey = firstUnitKey(titled.front().second);
    pastFirstRun = isInLetterList(firstKey);
    if (!pastFirstRun) firstKey = leading;

    pf::Dictionary sections;
    std::vector<std::string> titles{firstKey};
    pf::Array current{titled.front().first};
    std::size_t number = 0;
    for (std::size_t i = 1; i < titled.size(); ++i) {
        std::string key = keyOf(titled[i].second);
        if (key == titles.back()) {
            current.push_back(titled[i].first);
            continue;
        }
        sections.set(VLSectionKey(number), current);
        current = pf::Array{titled[i].first};
        titles.push_back(key);
        ++number;
        pastFirstRun = true;
    }
    sections.set(VLSectionKey(number), std::move(current));
    return withTitles(std::move(sections), std::move(titles));
}

void appendToAlphabeticalRepresentation(pf::Dictionary& sections, std::size_t extraSectionCount, const pf::Array& items,
                                        long orderMode) {
    // Only the last section and the titles are touched: a listing of many
    // sections is extended at the cost of the new items alone.
    pf::Value titles = pf::Value::none();
    if (pf::Value* held = sections.find(VLAlphaSortSectionsKey); held && held->isArray()) titles = std::move(*held);
    sections.remove(VLAlphaSortSectionsKey);
    if (!titles.isArray()) titles = pf::Value(pf::Array{});
    pf::Array& list = *titles.mutableArray();
    const std::size_t own = list.size() > extraSectionCount ? list.size() - extraSectionCount : 0;
    if (own == 0) {
        // Nothing titled yet: the new items are sectioned as the first ones.
        if (auto fresh = alphabeticalRepresentationOfItemsWithOrderMode(items, orderMode)) {
            const pf::Array* freshTitles = (*fresh)[VLAlphaSortSectionsKey].array();
            for (std::size_t i = 0; freshTitles && i < freshTitles->size(); ++i) {
                sections.set(VLSectionKey(list.size()), (*fresh)[VLSectionKey(i)]);
                list.emplace_back((*freshTitles)[i].stringValue());
            }
        }
        sections.set(VLAlphaSortSectionsKey, std::move(titles));
        return;
    }
    const bool descending = orderMode == 2;
    const std::string leading = descending ? "?" : "#";
    const std::string trailing = descending ? "#" : "?";
    // As the full sectioning would stand after the items already sectioned.
    bool pastFirstRun = own > 1 || isInLetterList(list[extraSectionCount].stringValue());
    std::string lastTitle = list.back().stringValue();
    for (const auto& value : items) {
        auto item = value.objectAs<VLBaseItem>();
        if (!item) continue;
        auto title = item->titleOriginal();
        if (isNilOrEmpty(title)) continue;
        std::string key = firstUnitKey(*title);
        if (!isInLetterList(key)) key = pastFirstRun ? trailing : leading;
        if (key == lastTitle) {
            if (pf::Value* last = sections.find(VLSectionKey(list.size() - 1)); last && last->isArray()) {
                last->mutableArray()->push_back(value);
                continue;
            }
        }
        sections.set(VLSectionKey(list.size()), pf::Array{value});
        list.emplace_back(key);
        lastTitle = std::move(key);
        pastFirstRun = true;
    }
    sections.set(VLAlphaSortSectionsKey, std::move(titles));
}

pf::Dictionary alphabeticalRepresentationOfItemsInsertingItems(const pf::Array& array,
                                                               const std::optional<pf::Dictionary>& extraSections,
                                                               long orderMode) {
    pf::Dictionary result;
    std::vector<std::string> titles;
    std::size_t number = 0;
    if (extraSections) {
        for (const auto& [title, value] : *extraSections) {
            pf::Array section;
            if (value.objectAs<VLBaseItem>())
                section.push_back(value);
            else if (const pf::Array* items = value.array(); items && !items->empty())
                section = *items;
            else
                continue;
            result.set(VLSectionKey(number++), std::move(section));
            titles.push_back(title);
        }
    }
    if (auto own = alphabeticalRepresentationOfItemsWithOrderMode(array, orderMode)) {
        const pf::Array* ownTitles = (*own)[VLAlphaSortSectionsKey].array();
        for (std::size_t i = 0; ownTitles && i < ownTitles->size(); ++i) {
            result.set(VLSectionKey(number++), (*own)[VLSectionKey(i)]);
            titles.push_back((*ownTitles)[i].stringValue());
        }
    }
    return withTitles(std::move(result), std::move(titles));
}

pf::Dictionary sectionedDataWithSection(const pf::Array& array, const std::optional<pf::Array>& section) {
    pf::Dictionary result;
    std::vector<std::string> titles;
    if (section && !section->empty()) {
        result.set(VLSectionKey(titles.size()), *section);
        titles.emplace_back(" ");
    }
    if (!array.empty()) {
        result.set(VLSectionKey(titles.size()), array);
        titles.emplace_back(" ");
    }
    return withTitles(std::move(result), std::move(titles));
}

std::size_t numberOfDifferentFirstLettersInSongItems(const pf::Array& array) {
    std::set<std::string> letters;
    for (const auto& value : array) {
        auto song = value.objectAs<VLMusicSongItem>();
        if (!song) continue;
        auto title = song->title();
        if (!title || title->empty()) continue;
        std::string key = firstUnitKey(*title);
        letters.insert(isInLetterList(key) ? key : "#");
    }
    return letters.size();
}

// ---- Cloud folders

std::vector<std::string> getCloudFolderUrls(const pf::Array& array) {
    std::vector<std::string> urls;
    for (const auto& value : array) {
        if (const std::string* text = value.string()) {
            urls.push_back(*text);
        } else if (auto folder = std::dynamic_pointer_cast<VLCloudFolderURLSource>(value.object())) {
            if (auto url = folder->cloudFolderURL()) urls.push_back(*url);
        }
    }
    return urls;
}

// ---- Request bodies

pf::Dictionary dictionaryForMusicPlaylistsDeletion(const pf::Array& array) {
    auto urls = collected(array, kVLBaseItemUrl, [](const VLBaseItem& item) { return item.url(); });
    return body(kVLFileOperationsDataKey, kVLFileOperationsCountKey, array.size(),
                {{kVLDeletePlaylistsNameKey, std::move(urls)}});
}

pf::Dictionary dictionaryForPhotoPlaylistsDeletion(const pf::Array& array) {
    return body(kVLFileOperationsDataKey, kVLFileOperationsCountKey, array.size(),
                {{kVLDeletePlaylistsNameKey, array}});
}

pf::Dictionary dictionaryForAlbumsDeletion(const pf::Array& array) {
    auto titles = collected(array, kVLBaseItemTitle, [](const VLBaseItem& item) { return item.title(); });
    return body(kVLFileOperationsDataKey, kVLFileOperationsCountKey, array.size(),
                {{kVLDeleteAlbumsNameKey, std::move(titles)}});
}

pf::Dictionary dictionaryForFileOperations(const pf::Array& array) {
    pf::Array files, folders;
    for (const auto& value : array) {
        if (auto folder = value.objectAs<VLFolderItem>()) {
            if (auto url = folder->folderAbsUrl()) folders.emplace_back(*url);
        } else if (auto item = value.objectAs<VLBaseItem>()) {
            auto name = item->itemUrl();
            if (!name) name = item->title();
            if (name) files.emplace_back(*name);
        } else if (const pf::Dictionary* d = value.dictionary()) {
            if (const pf::Value& v = (*d)[kVLFolderItemFolderAbsUrl]; v.hasValue())
                folders.push_back(v);
            else if (const pf::Value& u = (*d)["url"]; u.hasValue())
                files.push_back(u);
            else if (const pf::Value& t = (*d)["title"]; t.hasValue())
                files.push_back(t);
        }
    }
    return body(kVLFileOperationsDataKey, kVLFileOperationsCountKey, array.size(),
                {{kVLFileOperationsFilesKey, std::move(files)}, {kVLFileOperationsFoldersKey, std::move(folders)}});
}

pf::Dictionary dictionaryForPlaylistDeletion(const pf::Array& array) {
    return body(kVLCustomPlaylistDataKey, kVLCustomPlaylistCountKey, array.size(),
                {{kVLCustomPlaylistSongsKey, array}});
}

pf::Dictionary dictionaryForCustomMusicPlaylist(const pf::Array& array) {
    return body(kVLCustomPlaylistDataKey, kVLCustomPlaylistCountKey, array.size(),
                {{kVLCustomPlaylistSongsKey, array}});
}

pf::Dictionary dictionaryForCustomPhotoPlaylist(const pf::Array& array) {
    return body(kVLPhotosPlaylistDataKey, kVLPhotosPlaylistCountKey, array.size(),
                {{kVLPhotosPlaylistPhotosKey, array}});
}

pf::Dictionary dictionaryForMarrowindDropboxSyncFolders(const pf::Array& array) {
    return body(kVLDropboxSyncFoldersDataKey, kVLDropboxSyncFoldersCountKey, array.size(),
                {{kVLDropboxSyncFoldersKey, array}});
}

pf::Dictionary dictionaryForCloudSyncFoldersForCloudType(const pf::Array& array, long cloudType) {
    return body(kVLDropboxSyncFoldersDataKey, kVLDropboxSyncFoldersCountKey, array.size(),
                {{kVLDropboxSyncFoldersServiceIDKey, cloudType}, {kVLDropboxSyncFoldersKey, array}});
}

pf::Dictionary dictionaryForDropboxSyncFoldersWithDeleteFiles(const pf::Array& array, bool deleteFiles) {
    return body(kVLDropboxSyncFoldersDataKey, kVLDropboxSyncFoldersCountKey, array.size(),
                {{kVLDropboxSyncFoldersDeleteFilesKey, deleteFiles}, {kVLDropboxSyncFoldersKey, array}});
}
