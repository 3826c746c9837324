#pragma once

// Operations on arrays that lists, players and device requests share: media
// filters over item arrays, the alphabetical sectioning the browse screens
// show with a section index, wrap-around windows, batches, set differences,
// and the request bodies of playlist, album, file-operation and cloud-sync
// requests. Arrays hold any values; items are object values. None of these
// keeps state or changes its input.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Range.h"
#include "platform/foundation/Value.h"

/// What `getCloudFolderUrls` reads of a cloud folder record (the cloud
/// service folder items implement it).
class VLCloudFolderURLSource {
public:
    virtual ~VLCloudFolderURLSource() = default;
    virtual std::optional<std::string> cloudFolderURL() const = 0;
};

/// A sectioned representation is a dictionary holding section i's items under
/// the decimal text of i ("0", "1", ...) and the section titles, title i at
/// position i, under VLAlphaSortSectionsKey. The key of section `index`:
std::string VLSectionKey(std::size_t index);

// Letters.
/// "#", then "A" to "Z".
std::vector<std::string> arrayWithLettersOfTheAlphabet();
/// The letter list, "Z" to "A" then "#" when reversed.
std::vector<std::string> arrayWithLettersOfTheAlphabetReversed(bool reversed);

// Media filters: new arrays in the input's order, of the items of the named
// kind whose item URL, lower-cased, ends in "." (pictures and videos also
// "=") and one of the list's extensions. Items without a URL never match.
pf::Array getAllFolders(const pf::Array& array);
pf::Array getAllFoldersAndPictures(const pf::Array& array);
pf::Array getAllPictures(const pf::Array& array);
pf::Array getAllFoldersAndMusic(const pf::Array& array);
/// Every song while a cast receiver is connected.
pf::Array getAllSupportedMusic(const pf::Array& array);
pf::Array getAllFoldersAndDocuments(const pf::Array& array);
pf::Array getAllDocuments(const pf::Array& array);
pf::Array getAllFoldersAndVideos(const pf::Array& array);
pf::Array getAllVideos(const pf::Array& array);
pf::Array getCompatibleVideos(const pf::Array& array);
pf::Array getNotCompatibleVideos(const pf::Array& array);
pf::Array getCompatibleMusic(const pf::Array& array);
pf::Array getNotCompatibleMusic(const pf::Array& array);
/// The input itself, unfiltered, while a cast receiver is connected.
pf::Array getCompatiblePhotos(const pf::Array& array);
pf::Array getNotCompatiblePhotos(const pf::Array& array);
pf::Array getCompatibleDocuments(const pf::Array& array);
pf::Array getNotCompatibleDocuments(const pf::Array& array);

// Sections. The sectioning groups, it does not sort: items keep their order,
// and a key that comes back after another opens a section of its own.
/// Items with an original title, grouped by its upper-cased first character:
/// a letter, or "#"/"?" for titles that start otherwise before/after the
/// first letter section in ascending order (mirrored in descending order,
/// order mode 2). None for no titled items.
std::optional<pf::Dictionary> alphabeticalRepresentationOfItemsWithOrderMode(const pf::Array& array, long orderMode);
/// The extra sections first (title -> an item or an array of items, in the
/// dictionary's order), then the alphabetical ones. Always a dictionary.
pf::Dictionary alphabeticalRepresentationOfItemsInsertingItems(const pf::Array& array,
                                                               const std::optional<pf::Dictionary>& extraSections,
                                                               long orderMode);
/// Extends a representation made by the two operations above (with
/// `extraSectionCount` extra sections in front) by items that follow those it
/// was made from, as if it had been made over all of them.
void appendToAlphabeticalRepresentation(pf::Dictionary& sections, std::size_t extraSectionCount, const pf::Array& items,
                                        long orderMode);
/// At most two sections titled " ": the given one, then the whole array.
pf::Dictionary sectionedDataWithSection(const pf::Array& array, const std::optional<pf::Array>& section);
/// How many different first characters the titled songs have ("#" for all
/// that are no letter).
std::size_t numberOfDifferentFirstLettersInSongItems(const pf::Array& array);

// Windows and sets.
pf::Array reverse(const pf::Array& array);
/// The entries from `range.location`, `range.length` of them (at most the
/// count), continuing at the start when the end is reached. An array of fewer
/// than 2 entries comes back whole; a location past the end gives nothing.
pf::Array repeatingSubArrayWithRange(const pf::Array& array, pf::Range range);
/// The same window running backwards from the entry at `range.location`,
/// continuing at the end when the start is passed.
pf::Array reverseRepeatingArrayWithRange(const pf::Array& array, pf::Range range);
/// Up to `count` entries of `array` from `index` on (all the rest when the
/// array is not longer than `count`); nothing for an index past the end.
pf::Array getABatchOfItems(long count, const pf::Array& array, long index);
/// The entries equal to none of `other`'s, in order, duplicates kept.
pf::Array objectsNotInArray(const pf::Array& array, const pf::Array& other);
/// Whether both hold the same entries the same number of times, in any order.
bool isCurrentArrayEqualToArray(const pf::Array& array, const pf::Array& other);
/// The URLs of the cloud folder records and the strings, in order.
std::vector<std::string> getCloudFolderUrls(const pf::Array& array);

// Request bodies: {"data": {"count": the input's count, ...}}. Entries that
// lack the value to collect are skipped but still counted.
/// "items": the items' URLs (or the dictionaries' "url").
pf::Dictionary dictionaryForMusicPlaylistsDeletion(const pf::Array& array);
/// "items": the input.
pf::Dictionary dictionaryForPhotoPlaylistsDeletion(const pf::Array& array);
/// "albums": the items' titles (or the dictionaries' "title").
pf::Dictionary dictionaryForAlbumsDeletion(const pf::Array& array);
/// "files" and "folders": folders' absolute URLs, other items' URLs or titles.
pf::Dictionary dictionaryForFileOperations(const pf::Array& array);
/// "songs": the input.
pf::Dictionary dictionaryForPlaylistDeletion(const pf::Array& array);
pf::Dictionary dictionaryForCustomMusicPlaylist(const pf::Array& array);
/// "Photos": the input.
pf::Dictionary dictionaryForCustomPhotoPlaylist(const pf::Array& array);
/// "folders": the input.
pf::Dictionary dictionaryForMarrowindDropboxSyncFolders(const pf::Array& array);
/// "serviceID": the cloud type, "folders": the input.
pf::Dictionary dictionaryForCloudSyncFoldersForCloudType(const pf::Array& array, long cloudType);
/// "deleteFiles": the flag, "folders": the input.
pf::Dictionary dictionaryForDropboxSyncFoldersWithDeleteFiles(const pf::Array& array, bool deleteFiles);
