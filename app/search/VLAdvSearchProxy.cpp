/*
 * Holds the settings of one advanced search and maintains the list of recent search texts. A proxy
 * is built once with category, device base and path, and updateWithFilterType later overwrites
 * these and raises a flag when the category results are stale. The recent searches belong to no
 * single proxy: they sit under one user defaults key, and addRecentSearch loads the list, edits it
 * and stores it whole. Two constant tables translate search types into titles and content types
 * into search types.
 */
#include "app/search/VLAdvSearchProxy.h"

#include <algorithm>
#include <map>

#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr std::size_t kMaximumRecentSearches = 10;

}  // namespace

std::shared_ptr<VLAdvSearchProxy> VLAdvSearchProxy::initWithFilterType(long long filterType,
                                                                       const std::string& zrvDeviceBaseURL,
                                                                       const std::optional<std::string>& itemPath) {
    auto proxy = std::make_shared<VLAdvSearchProxy>();
    proxy->categoryType = filterType;
    proxy->zrvDeviceBaseURL = zrvDeviceBaseURL;
    proxy->currentPath = itemPath;
    return proxy;
}

void VLAdvSearchProxy::updateWithFilterType(long long filterType, const std::string& baseURL,
                                            const std::optional<std::string>& itemPath) {
    // This must run before categoryType is overwritten below. Going from 2 to 3 marks the results
    // stale and 2 to 2 does not, but 6 to 6 does, since only the path may differ then.
    if (filterType == 6 || filterType != categoryType) {
        needsToClearCategoryCachedResults = true;
        preventScreenRefresh = false;
    }
    categoryType = filterType;
    zrvDeviceBaseURL = baseURL;
    currentPath = itemPath;
}

std::optional<std::vector<std::string>> VLAdvSearchProxy::loadRecentSarches() {
    std::optional<pf::Array> stored =
        pf::UserDefaults::standardUserDefaults()->arrayForKey(kVLAdvSearchRecentSearchesKey);
    if (!stored) return std::nullopt;
    std::vector<std::string> out;
    // Entries that are not strings are skipped. A stored empty array gives an empty vector, which
    // differs from the none returned for a missing key.
    for (const pf::Value& v : *stored)
        if (v.isString()) out.push_back(v.stringValue());
    return out;
}

void VLAdvSearchProxy::storeRecentSearches(const std::optional<std::vector<std::string>>& searches) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    if (!searches) {
        defaults->removeObjectForKey(kVLAdvSearchRecentSearchesKey);
        return;
    }
    pf::Array array(searches->begin(), searches->end());
    defaults->setObject(pf::Value(std::move(array)), kVLAdvSearchRecentSearchesKey);
}

void VLAdvSearchProxy::addRecentSearch(const std::string& text) {
    std::vector<std::string> searches = loadRecentSarches().value_or(std::vector<std::string>{});
    // Removing the text before inserting it moves a repeated search to the front: a, b, c plus b
    // becomes b, a, c. The match is exact, so texts that differ only in case are separate entries.
    searches.erase(std::remove(searches.begin(), searches.end(), text), searches.end());
    searches.insert(searches.begin(), text);
    if (searches.size() > kMaximumRecentSearches) searches.resize(kMaximumRecentSearches);
    storeRecentSearches(searches);
}

std::string VLAdvSearchProxy::titleForSearchSubContentType(long long type) {
    // The hundreds digit of a three-digit type is its category, so 302 belongs to 3. The table
    // holds untranslated texts, and the translation is looked up on each call.
    static const std::map<long long, const char*> titles = {
        {1, "Any"},
        {2, "Videos"},
        {3, "Photos"},
        {4, "Music"},
        {5, "Documents"},
        {6, "Files"},
        {7, "Moments"},
        {201, "Videos"},
        {202, "Video albums"},
        {203, "Video Genre"},
        {204, "Video Years"},
        {301, "Photos"},
        {302, "Photo Albums"},
        {303, "Photo slideshows"},
        {304, "Date Taken"},
        {305, "Photo Equipment"},
        {401, "Songs"},
        {402, "Music Albums"},
        {403, "Music Artists"},
        {404, "Music Genres"},
        {405, "Music Playlists"},
        {501, "Documents"},
        {502, "Document albums"},
        {601, "Files"},
        {602, "Folders"},
        {701, "Moments Videos"},
        {702, "Moments Photos"},
    };
    auto found = titles.find(type);
    return VLLocalizedString(found == titles.end() ? "Category" : found->second);
}

long long VLAdvSearchProxy::searchTypeForContentType(long long contentType) {
    // The two numberings differ even where they overlap: content type 5 gives search type 7, and 7
    // gives 6. A type without an entry, such as 6, falls back to 1, "Any".
    static const std::map<long long, long long> table = {
        {1, 2},    {2, 4},    {3, 3},    {4, 5},    {5, 7},    {7, 6},    {14, 405}, {16, 403}, {18, 402},
        {20, 404}, {30, 303}, {31, 302}, {32, 304}, {33, 203}, {34, 204}, {35, 202}, {37, 502},
    };
    auto found = table.find(contentType);
    return found == table.end() ? 1 : found->second;
}
