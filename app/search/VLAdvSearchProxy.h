#pragma once

// The advanced search's model: one per browse screen, kept and reused each
// time that screen opens the search. It holds the category, the device's
// media-server base, the folder the caller showed, the last results of the
// category and of everywhere, and the class operations the result screens
// and the browse screens share (search types, row texts, icons, navigation
// to aggregate hits). Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class VLAdvancedSearchDelegate;
class VLAdvSearchMainVC;
class VLNotRotatingNavigationController;

/// A result section of the media server's answer: "type", "count", "items".
using VLAdvSearchSections = std::vector<pf::Dictionary>;

inline constexpr char kVLAdvSearchRecentSearchesKey[] =
    "com.halvorn.pelloran.VLFiletrsProxy.UserDefaultsRecentSearchesKey";
inline constexpr char kVLAdvSearchLastSearchStringKey[] =
    "com.halvorn.pelloran.VLFiletrsProxy.UserDefaultsLastSearchStringKey";
inline constexpr char kVLAdvancedSearchStoryboardName[] = "VLAdvancedSearch";
inline constexpr char kVLAdvSearchMainVCStoryboardID[] = "VLAdvSearchMainVCStoryboardID";

class VLAdvSearchProxy : public pf::Object {
public:
    static std::shared_ptr<VLAdvSearchProxy> initWithFilterType(long long filterType,
                                                                const std::string& zrvDeviceBaseURL,
                                                                const std::optional<std::string>& itemPath);
    /// The browse screen opens the search again: a new category, or the
    /// files category (whose folder may have changed), makes the category
    /// results stale. The caches themselves stay.
    void updateWithFilterType(long long filterType, const std::string& zrvDeviceBaseURL,
                              const std::optional<std::string>& itemPath);

    long long categoryType = 0;
    /// The content type of the screen the search was opened from.
    long callerContentType = 0;
    void setCallerContentType(long contentType) { callerContentType = contentType; }
    std::optional<std::string> searchText;
    std::optional<std::string> currentPath;
    std::string zrvDeviceBaseURL;
    std::optional<VLAdvSearchSections> cachedSearchResults;
    std::optional<VLAdvSearchSections> cachedSearchResultsEverywhere;
    bool everywhereSearch = false;
    bool needsToClearCategoryCachedResults = false;
    bool preventScreenRefresh = false;
    std::weak_ptr<VLAdvancedSearchDelegate> delegate;

    static long maxItemsPerCategory() { return 5; }
    static long maxResultsPageSize() { return 180; }

    /// Newest first; none when nothing is stored.
    static std::optional<std::vector<std::string>> loadRecentSarches();
    /// None removes the key.
    static void storeRecentSearches(const std::optional<std::vector<std::string>>& searches);
    /// Puts the text first, without a second copy, keeping at most 10.
    static void addRecentSearch(const std::string& text);

    /// A new search screen from the storyboard "VLAdvancedSearch".
    static std::shared_ptr<VLAdvSearchMainVC> advancedSearchRootViewController();
    /// The storyboard's initial controller, the navigation controller of the search screens.
    static std::shared_ptr<VLNotRotatingNavigationController> advancedSearchNavigationController();

    /// "Any", "Videos", ... localized; "Category" for any other type.
    static std::string titleForSearchSubContentType(long long type);
    /// The category a caller's content type searches; 1 outside 1 to 37.
    static long long searchTypeForContentType(long long contentType);

    // Rows and aggregate navigation (VLAdvSearchProxy+Rows.cpp).
    /// "title" and "subtitle", empty texts for what the hit does not give.
    static pf::Dictionary cellItemInfoForContentType(long long type, const pf::Dictionary& item);
    static bool itemIsIncompatible(long long type, const std::optional<pf::Dictionary>& item);
    static std::string imageNameForCompatibleItemOfType(long long type, const pf::Dictionary& item);
    static std::string imageNameForIncompatibleItemOfType(long long type, const pf::Dictionary& item);
    /// The kinds whose hits are files.
    static bool isCategoryEditable(long long type);
    static long long itemContentTypeForContentType(long long type);
    static long long contentTypeForAggregateSearchResult(long long type);
    static long long navigationTagForSearchContentType(long long type);
    /// Rebuilds the current device's navigation stack for an aggregate hit:
    /// the holder (unless skipped), then the aggregate; empty and stored for
    /// any other kind.
    static void prepareNavigationStackForAggregateItemType(long long type, const pf::Dictionary& item, bool skipHolder);
    /// The navigation item of a folder, music album, artist, playlist, genre
    /// or photo slideshow hit; none for other kinds.
    static std::optional<pf::Dictionary> dictionaryForIrregularContent(const pf::Dictionary& item, long long type);

    std::string className() const override { return "VLAdvSearchProxy"; }
};

using VLAdvSearchProxyPtr = std::shared_ptr<VLAdvSearchProxy>;
