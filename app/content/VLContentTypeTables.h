#pragma once

// What the screens and content handlers need to know about a content-type
// code: list titles, analytics names, yes/no tables, sort, index and group
// rules, and the aggregate entries shown on top of media lists. Without
// state of their own; an unknown code gives the neutral answer (NO, nil, the
// empty name, 0 or -1). The code's name is `stringFromContentType` of
// app/core/VLContentTypes.h. Visible texts are looked up in the in-app
// language table by their English text.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLContentTypes.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/SortDescriptor.h"

class VLBaseItem;
class VLMediaCategoryItem;
namespace pf {
class Object;
}

// Names and titles.
/// The title of a list screen, or none.
std::optional<std::string> screenTitleForContent(unsigned long contentType, unsigned long filteringContentType,
                                                 bool firstInNavigation, const std::shared_ptr<VLBaseItem>& item,
                                                 const std::optional<std::string>& searchText);
/// "Videos", "Music", "Photos", "Documents", "Media Library" (localised), else "".
std::string titleForFilteringType(unsigned long code);
/// The analytics screen name (not localised), or none: no screen event.
std::optional<std::string> screenNameForContentTypeandActiveControllerType(unsigned long contentType,
                                                                           long controllerType);

// Yes/no tables.
bool searchIsAvailable(unsigned long code);
bool shouldForwardRefreshesToDelegateForContent(unsigned long code);
bool isMusicContent(unsigned long code);
bool isPhotoContent(unsigned long code);
bool isAggregateItemsAvailableForContentType(unsigned long code);
bool isAggregatedIntoAggregateItems(unsigned long code);
bool isGroupContent(unsigned long code);
/// Whether a change to items of the media kind (1 video, 2 music, 3 photo,
/// 4 document) concerns a list of the type.
bool contentTypeIsAffectedBySubcontent(unsigned long listType, unsigned long kind);
/// The folder listing's file-type argument for a filtering type; -1 for none.
long toolbarStateType(unsigned long code);

// Sorting and the letter index.
long orderModeForSortingType(long sortingType);
long reverseOrderMode(long mode);
/// "#" for ascending, "Z" for descending, else none.
std::optional<std::string> referenceLetterForOrderMode(long mode);
/// On "name" (criterion 1), "size" (3) or "lastModifiedDate"; ascending for mode 1.
pf::SortDescriptor sortDescriptorForOrderMode(long mode, long criterion);
bool isSortAvailable(long mode, long criterion, unsigned long contentType);
bool isIndexingAvailableAPIBased(unsigned long contentType);
bool isIndexingEnabledFor(unsigned long contentType, unsigned long filteringContentType, long criterion,
                          long totalCount, long threshold);

// Groups and aggregates.
/// A base item whose content type is a group content type.
bool isGroupItem(const pf::Object* object);
bool isGroupAvailable(unsigned long code);
/// The group menu: action-bar button types.
std::vector<long> groupsForContent(unsigned long code);
/// A media-category item of an aggregate type (45 to 56).
bool isAggregateItem(const pf::Object* object);
bool isAggregateItemsAvailableForContentAndSearch(unsigned long code, bool searching);
/// The aggregate entry types of a media list, in order, as the device allows.
std::vector<unsigned long> aggregateItemTypesForContentType(unsigned long code);
/// The number of aggregate entries a listing shows (added to its total).
long aggregateItemCountForContentType(unsigned long code);
/// A new media-category item in the context for each aggregate type.
std::vector<std::shared_ptr<VLMediaCategoryItem>> aggregateItemsForContentType(
    unsigned long code, const pf::ManagedObjectContextPtr& context);

// Help, links and small functions (VLContentTypeTables+Help.cpp).
/// The "Help" resource's entries; none without the resource.
std::optional<pf::Array> helpArrayFromPlist();
/// The entry's file name with blanks for "_", localised; none for an index
/// outside the entries.
std::optional<std::string> titleForHelpIndex(long index);
/// The stored page ("<language table>/<file>.html") without internet, else
/// the online manual's page; none for an index outside the entries.
std::optional<std::string> pathFilenameForHelpIndex(long index);
/// The phone has no way to the internet for the help pages.
bool isAPMode();
/// The online manual of the brand the application runs as.
std::string onlineBaseUrlWithCurrentApplicationTarget();
/// The privacy statement's address for a brand (0 or 1) and language index.
std::string privacyPolicyAddress(long flavour, long languageIndex);
void showHalvornPrivacyPolicy();
void showBremtPrivacyPolicy();
std::string mediaApplicationName();
/// Stores the prefetch switch, writes the defaults and posts the change.
void setPrefetchMode(bool enabled);
/// Shortens one line (or the first of two) to the maximum length (at least 4).
std::string adjustLengthForString(const std::string& text, long maximumLength);
/// Orders folder items by folder name (plain comparison): -1, 0 or 1.
int folderSort(const VLBaseItem& first, const VLBaseItem& second, void* context);
