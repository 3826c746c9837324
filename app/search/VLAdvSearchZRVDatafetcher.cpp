#include "app/search/VLAdvSearchZRVDatafetcher.h"

#include <algorithm>

#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLSession.h"

namespace {

constexpr char kAdvancedSearchEndpoint[] = "advancedSearch.psp";

/// Base, endpoint, then the format and the text. Every value that comes from
/// the user or the device is encoded on its own as a query value, so an "&",
/// "=", "+" or "#" in it stays part of it.
std::string advSearchQueryStart(const std::string& base, const std::string& text) {
    return pf::format("%@/%@?format=json&text=%@", base, std::string(kAdvancedSearchEndpoint),
                      encodedURLParameterString(text));
}

std::string advSearchPathArgument(const std::string& path) {
    return "&url=" + encodedURLParameterString(path);
}

void advSearchStart(const std::string& urlText, VLAdvSearchZRVDatafetcher::Completion completion) {
    auto session = pf::URLSession::sharedSession();
    pf::URLPtr url = pf::URL::URLWithString(urlText);
    if (!url) {
        // Not a URL (a base that is none): the same single failure, on the same queue.
        session->delegateQueue()->async([completion] { completion(std::nullopt); });
        return;
    }
    session
        ->dataTaskWithRequest(
            pf::URLRequest::requestWithURL(url),
            [completion](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
                if (error || data.empty()) return completion(std::nullopt);
                completion(VLAdvSearchZRVDatafetcher::sectionsFromData(data));
            })
        ->resume();
}

bool advSearchIsSection(const pf::Value& v) {
    return v.isDictionary() && v["items"].isArray();
}

}  // namespace

bool VLAdvSearchZRVDatafetcher::shouldAppendPathArgument(const std::optional<std::string>& path, bool isEverywhere,
                                                         long long searchType) {
    return path && !path->empty() && (searchType == 601 || searchType == 602) && !isEverywhere;
}

std::string VLAdvSearchZRVDatafetcher::summaryURLString(const std::string& text, const std::string& deviceBaseURL,
                                                        bool searchEverywhere, long long searchType,
                                                        const std::optional<std::string>& currentFolderPath) {
    const bool everywhere = searchEverywhere || searchType == 6;
    std::string url = advSearchQueryStart(deviceBaseURL, text);
    url += everywhere ? std::string("&everywhere=true") : pf::format("&searchType=%ld", static_cast<long>(searchType));
    url += pf::format("&count=%ld&offset=0", VLAdvSearchProxy::maxItemsPerCategory());
    // The files category searches everywhere, narrowed to the folder the caller showed.
    if (!searchEverywhere && searchType == 6 && currentFolderPath && !currentFolderPath->empty())
        url += advSearchPathArgument(*currentFolderPath);
    return url;
}

std::string VLAdvSearchZRVDatafetcher::detailsURLString(const std::string& text, const std::string& deviceBaseURL,
                                                        bool searchEverywhere, long long searchType, pf::Range range,
                                                        const std::optional<std::string>& currentFolderPath) {
    std::string url = advSearchQueryStart(deviceBaseURL, text);
    url += pf::format("&searchType=%ld&count=%lu&offset=%lu", static_cast<long>(searchType),
                      static_cast<unsigned long>(range.length), static_cast<unsigned long>(range.location));
    if (shouldAppendPathArgument(currentFolderPath, searchEverywhere, searchType))
        url += advSearchPathArgument(*currentFolderPath);
    return url;
}

std::optional<VLAdvSearchSections> VLAdvSearchZRVDatafetcher::sectionsFromData(const pf::Data& data) {
    pf::Value root = pf::JSON::JSONObjectWithData(data);
    const pf::Value& stat = root["stat"];
    if (!stat.isString() || stat.stringValue() != "ok") return std::nullopt;
    if (!root.isDictionary() || !root["data"].isDictionary()) return std::nullopt;
    // The parsed answer is ours alone: its sections move out rather than being copied.
    pf::Dictionary* members = root.mutableDictionary()->find("data")->mutableDictionary();
    VLAdvSearchSections sections;
    for (const std::string& key : members->keys()) {
        pf::Value* value = members->find(key);
        if (!value || !value->isDictionary()) continue;
        if (value->dictionary()->contains("items")) {
            if (advSearchIsSection(*value)) sections.push_back(std::move(*value->mutableDictionary()));
            continue;
        }
        // One level of grouping: the sections of a category under its key.
        pf::Dictionary* group = value->mutableDictionary();
        for (const std::string& innerKey : group->keys()) {
            pf::Value* inner = group->find(innerKey);
            if (inner && advSearchIsSection(*inner)) sections.push_back(std::move(*inner->mutableDictionary()));
        }
    }
    if (sections.empty()) return std::nullopt;
    std::stable_sort(sections.begin(), sections.end(), [](const pf::Dictionary& a, const pf::Dictionary& b) {
        return a["type"].integerValue() < b["type"].integerValue();
    });
    return sections;
}

void VLAdvSearchZRVDatafetcher::searchForString(const std::string& text, const std::string& deviceBaseURL,
                                                bool searchEverywhere, long long searchType,
                                                const std::optional<std::string>& currentFolderPath,
                                                Completion completion) {
    advSearchStart(summaryURLString(text, deviceBaseURL, searchEverywhere, searchType, currentFolderPath),
                   std::move(completion));
}

void VLAdvSearchZRVDatafetcher::searchDetailsForString(const std::string& text, const std::string& deviceBaseURL,
                                                       bool searchEverywhere, long long searchType, pf::Range range,
                                                       const std::optional<std::string>& currentFolderPath,
                                                       Completion completion) {
    if (searchType <= 200) {
        completion(std::nullopt);
        return;
    }
    advSearchStart(detailsURLString(text, deviceBaseURL, searchEverywhere, searchType, range, currentFolderPath),
                   std::move(completion));
}
