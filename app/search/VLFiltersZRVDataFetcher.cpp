/*
 * Builds two requests from the device's base address and turns their JSON answers into category
 * and value objects. Both answers take the same path: parsedFiltersBody, then filtersAnswerOf,
 * then categoriesOf or valuesOf. A transport error, an empty body and an unexpected shape all end
 * in a completion with two empty optionals, so callers cannot tell them apart. The two requests
 * differ in where they complete: categories on the shared session's queue, values on the main
 * queue. The values request also writes its result into the category it was given.
 */
#include "app/search/VLFiltersZRVDataFetcher.h"

#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLSession.h"

namespace {

constexpr char kFilterCategoriesEndpoint[] = "getFilterCategories.psp";
constexpr char kFilterCategoryItemsEndpoint[] = "getFilterCategoryItems.psp";
/// What marks the date category in a category's identifier.
constexpr char kDateCategoryMark[] = "date_created";

/// The in-app language as these requests send it: every "_" a "-", nothing else changed.
std::string filtersRequestLanguage() {
    // "pt_BR" goes out as "pt-BR", while an identifier without "_", such as "en", is sent as it
    // is.
    return pf::stringByReplacingOccurrencesOfString(localeIdentifierForCurrentLanguage(), "_", "-");
}

// None when there is no base address; both requests then report failure without touching the
// network.
std::optional<std::string> deviceBaseText() {
    pf::URLPtr base = quillonBaseURL();
    if (!base) return std::nullopt;
    return base->absoluteString();
}

/// "data" / "items" of an answer (pointing into it) and "data" / "count"
/// (0 when absent); none for any other shape.
struct FiltersAnswer {
    // Borrowed from the parsed root, so the root must outlive the answer. Both response handlers
    // keep it in a local variable until they are done.
    const pf::Array* items = nullptr;
    long count = 0;
};

// An empty "items" array is still a valid answer and gives an empty list; a missing one is a
// failure.
std::optional<FiltersAnswer> filtersAnswerOf(const pf::Value& root) {
    if (!root.isDictionary()) return std::nullopt;
    const pf::Value& data = root["data"];
    if (!data.isDictionary()) return std::nullopt;
    const pf::Array* items = data["items"].array();
    if (!items) return std::nullopt;
    return FiltersAnswer{items, static_cast<long>(data["count"].integerValue())};
}

// The empty value returned on failure is no dictionary, so filtersAnswerOf rejects it and no
// separate error path is needed.
pf::Value parsedFiltersBody(const pf::Data& data, const pf::ErrorPtr& error) {
    if (error || data.empty()) return {};
    return pf::JSON::JSONObjectWithData(data);
}

// Elements that are not dictionaries are skipped, so the list can be shorter than "items". A
// category without a text identifier takes its name as the identifier.
std::optional<VLFiltersCategories> categoriesOf(const FiltersAnswer& answer) {
    VLFiltersCategories categories;
    for (const pf::Value& element : *answer.items) {
        if (!element.isDictionary()) continue;
        const pf::Value& name = element["category"];
        const pf::Value& identifier = element["category_id"];
        auto category = VLFiltersCategory::create(name.isString() ? name.stringValue() : std::string());
        category->categoryID = identifier.isString() ? identifier.stringValue() : category->categoryName;
        // A substring test, so an identifier such as "file_date_created" counts as a date category
        // too.
        category->isIntervalPicker = category->categoryID.find(kDateCategoryMark) != std::string::npos;
        categories.push_back(std::move(category));
    }
    return categories;
}

// Text and numbers become the value's name. Anything else inside a dictionary, a boolean for
// example, stays in the list under the name "Error" rather than being dropped.
std::vector<VLFilterCategoryItemPtr> valuesOf(const FiltersAnswer& answer) {
    std::vector<VLFilterCategoryItemPtr> values;
    values.reserve(answer.items->size());
    for (const pf::Value& element : *answer.items) {
        if (!element.isDictionary()) continue;
        const pf::Value& item = element["item"];
        std::string name = "Error";
        if (item.isString())
            name = item.stringValue();
        else if (item.isNumber() && !item.isBool())
            name = item.stringValue();
        values.push_back(VLFilterCategoryItem::create(std::move(name)));
    }
    return values;
}

}  // namespace

void VLFiltersZRVDataFetcher::getCategoriesFromZRVForProxy(const VLFiltersProxyPtr& proxy,
                                                           CategoriesCompletion completion) {
    auto session = pf::URLSession::sharedSession();
    std::optional<std::string> base = deviceBaseText();
    pf::URLPtr url;
    if (base && proxy) {
        // With filter type 2 and French the query reads "filterType=2&languageID=fr-FR". The
        // address is escaped in one go after it is put together; what is inserted is the base, a
        // number and a language identifier.
        const std::string text = pf::format("%@?filterType=%ld&languageID=%@",
                                            pf::format("%@/%@", *base, std::string(kFilterCategoriesEndpoint)),
                                            proxy->currentFilterType, filtersRequestLanguage());
        url = pf::URL::URLWithString(pf::stringByAddingLegacyPercentEscapes(text));
    }
    if (!url) {
        // No device to ask: the same single failure call, on the same kind of queue.
        session->delegateQueue()->async([completion] { completion(std::nullopt, std::nullopt); });
        return;
    }
    session
        ->dataTaskWithRequest(
            pf::URLRequest::requestWithURL(url),
            [completion](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
                const pf::Value root = parsedFiltersBody(data, error);
                std::optional<FiltersAnswer> answer = filtersAnswerOf(root);
                if (!answer) return completion(std::nullopt, std::nullopt);
                // The count is the device's own figure, not the size of the list, and the two can
                // differ.
                completion(categoriesOf(*answer), answer->count);
            })
        ->resume();
}

void VLFiltersZRVDataFetcher::getCategoryItems(const VLFiltersCategoryPtr& category, const VLFiltersProxyPtr& proxy,
                                               pf::Range range, ItemsCompletion completion) {
    std::optional<std::string> base = deviceBaseText();
    pf::URLPtr url;
    if (base) url = pf::URL::URLWithString(pf::format("%@/%@", *base, std::string(kFilterCategoryItemsEndpoint)));
    // Checked before the body is built, because that reads both pointers. The failure is queued on
    // the main queue, so the completion arrives there as it does after a real request and not
    // inside this call.
    if (!url || !category || !proxy) {
        pf::OperationQueue::mainQueue()->addOperationWithBlock(
            [completion] { completion(std::nullopt, std::nullopt); });
        return;
    }
    // Each value is encoded as one: a device-supplied name holding "&" or "="
    // must not add parameters of its own.
    std::string body = pf::format("filterType=%@&filterCategory=%@&languageID=%@",
                                  encodedURLParameterString(std::to_string(proxy->currentFilterType)),
                                  encodedURLParameterString(category->categoryName),
                                  encodedURLParameterString(filtersRequestLanguage()));
    // The category's own selection is left out, so what is already picked in it does not narrow
    // its own values. With nothing selected elsewhere the parameter is omitted.
    std::optional<std::string> filters = proxy->formatedArgumentForSelectedFiltersExcludingCategory(category);
    if (filters && !filters->empty()) body += "&filters=" + *filters;
    // A range of length 50 at location 100 adds "&count=50&offset=100". With length 0 the location
    // is ignored and a count of -1 is sent without an offset.
    if (range.length > 0)
        body += pf::format("&count=%lu&offset=%lu", static_cast<unsigned long>(range.length),
                           static_cast<unsigned long>(range.location));
    else
        body += "&count=-1";

    auto request = pf::URLRequest::requestWithURL(url);
    request->setHTTPMethod("POST");
    request->setHTTPBody(pf::Data(body.begin(), body.end()));
    // A session of its own whose completions come on the main queue; its task
    // holds it, so it goes when the task has ended.
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration(),
                                                            {}, pf::OperationQueue::mainQueue());
    session
        ->dataTaskWithRequest(
            request,
            [category, completion](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
                const pf::Value root = parsedFiltersBody(data, error);
                std::optional<FiltersAnswer> answer = filtersAnswerOf(root);
                if (!answer) return completion(std::nullopt, std::nullopt);
                std::vector<VLFilterCategoryItemPtr> values = valuesOf(*answer);
                // Done before the completion, which can therefore rely on the category being up to
                // date. A failure returns earlier and leaves the previous values in place. A
                // caller that gathers several pages must collect them itself.
                category->items = values;
                completion(values, answer->count);
            })
        ->resume();
}
