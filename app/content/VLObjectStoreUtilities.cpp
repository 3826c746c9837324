/*
 * Builds predicates and runs fetches, grouped counts, deletions and saves against a managed object
 * context. Value dictionaries become one AND of equalities, which the matching fetch and the
 * deletion share, but they treat missing values in opposite ways: the fetch refuses, the deletion
 * takes the whole entity. An empty optional means the fetch was refused or gave no result, which
 * is different from an empty list.
 */
#include "app/content/VLObjectStoreUtilities.h"

#include <array>

#include "app/core/internal/VLItemSupport.h"
#include "platform/store/FetchRequest.h"

namespace {

using Op = pf::Predicate::Operator;

// One row holds the same comparison twice, as format text and as operator with options. Both must
// be changed together, or the text and the built predicate stop agreeing.
struct MatchType {
    const char* comparator;
    Op op;
    unsigned options;
};

constexpr unsigned kC = pf::Predicate::CaseInsensitive;
constexpr unsigned kD = pf::Predicate::DiacriticInsensitive;

// Indexed by match type 1 to 12; three kinds with no option, [c], [d], [cd].
constexpr std::array<MatchType, 12> kMatchTypes = {{
    {"BEGINSWITH", Op::BeginsWith, 0},
    {"LIKE", Op::Like, 0},
    {"CONTAINS", Op::Contains, 0},
    {"BEGINSWITH[c]", Op::BeginsWith, kC},
    {"LIKE[c]", Op::Like, kC},
    {"CONTAINS[c]", Op::Contains, kC},
    {"BEGINSWITH[d]", Op::BeginsWith, kD},
    {"LIKE[d]", Op::Like, kD},
    {"CONTAINS[d]", Op::Contains, kD},
    {"BEGINSWITH[cd]", Op::BeginsWith, kC | kD},
    {"LIKE[cd]", Op::Like, kC | kD},
    {"CONTAINS[cd]", Op::Contains, kC | kD},
}};

// Match types start at 1 and the table at 0, so 1 reads row 0 and 12 reads row 11. Anything
// outside that range gives null, which callers turn into plain equality.
const MatchType* matchTypeFor(long matchType) {
    if (matchType < 1 || matchType > static_cast<long>(kMatchTypes.size())) return nullptr;
    return &kMatchTypes[static_cast<std::size_t>(matchType - 1)];
}

// The key under which a group's count appears in the result dictionaries.
constexpr char kCountKey[] = "count";

}  // namespace

// For example 5 gives "LIKE[c]" and 8 gives "LIKE[d]", while 0 and 13 give "==".
std::string predicateComparatorForMatchType(long matchType) {
    const MatchType* m = matchTypeFor(matchType);
    return m ? m->comparator : "==";
}

pf::Predicate predicateForMatchType(const std::string& keyPath, const pf::Value& value, long matchType) {
    const MatchType* m = matchTypeFor(matchType);
    if (!m) return pf::Predicate::comparison(keyPath, Op::Equal, value);
    return pf::Predicate::comparison(keyPath, m->op, value, m->options);
}

// A missing predicate is refused instead of fetching everything; pass a true predicate for that.
// The context is called directly, unlike in coreDataItemsGroupCount, so being on its queue is up
// to the caller.
std::optional<VLManagedObjects> coreDataItemsForPredicateAndSortDescriptors(
    const pf::ManagedObjectContextPtr& context, const std::string& entityName,
    const std::optional<pf::Predicate>& predicate, const std::vector<pf::SortDescriptor>& sortDescriptors) {
    if (!context || entityName.empty() || !predicate) return std::nullopt;
    auto request = pf::FetchRequest::fetchRequestWithEntityName(entityName);
    request->setPredicate(*predicate);
    request->setSortDescriptors(sortDescriptors);
    return context->executeFetchRequest(*request);
}

namespace {

// Joins the pairs with AND: {a: 1, b: 2} becomes a == 1 AND b == 2. No values give no predicate,
// and the caller decides what that means.
std::optional<pf::Predicate> equalityOfValues(const std::optional<pf::Dictionary>& values) {
    if (!values || values->empty()) return std::nullopt;
    std::vector<pf::Predicate> equalities;
    for (const auto& [key, value] : *values) equalities.push_back(pf::Predicate::comparison(key, Op::Equal, value));
    return pf::Predicate::andPredicate(std::move(equalities));
}

}  // namespace

// Without values there is no predicate, so the result is nullopt and not the whole entity.
std::optional<VLManagedObjects> coreDataItemsMatchingValues(const pf::ManagedObjectContextPtr& context,
                                                            const std::string& entityName,
                                                            const std::optional<pf::Dictionary>& values,
                                                            const std::vector<pf::SortDescriptor>& sortDescriptors) {
    if (!context || entityName.empty()) return std::nullopt;
    return coreDataItemsForPredicateAndSortDescriptors(context, entityName, equalityOfValues(values), sortDescriptors);
}

// Counts objects per distinct value of the property: values A, A and B give one dictionary with
// count 2 for A and one with count 1 for B.
std::optional<std::vector<pf::Dictionary>> coreDataItemsGroupCount(
    const std::string& entityName, const pf::ManagedObjectContextPtr& context, const std::string& propertyName,
    const std::optional<pf::Predicate>& predicate, const std::vector<pf::SortDescriptor>& sortDescriptors) {
    if (entityName.empty() || !context || propertyName.empty()) return std::nullopt;
    auto request = pf::FetchRequest::fetchRequestWithEntityName(entityName);
    request->setPropertiesToFetch(
        {propertyName,
         pf::ExpressionDescription(kCountKey, pf::Expression::count(propertyName), pf::AttributeType::Integer32)});
    request->setPropertiesToGroupBy({propertyName});
    if (predicate) request->setPredicate(*predicate);
    if (!sortDescriptors.empty()) request->setSortDescriptors(sortDescriptors);
    std::optional<std::vector<pf::Dictionary>> result;
    // The block fills a local by reference, so the call has to wait for it to finish.
    context->performBlockAndWait([&] { result = context->executeFetchRequestForDictionaries(*request); });
    return result;
}

// Finding nothing still counts as success. With save false the deletions stay pending in the
// context until someone saves it.
bool deleteCoreDataItemsMatchigValues(const std::optional<pf::Dictionary>& values, const std::string& entityName,
                                      const pf::ManagedObjectContextPtr& context, bool save) {
    if (entityName.empty() || !context) return false;
    std::optional<VLManagedObjects> found;
    if (std::optional<pf::Predicate> condition = equalityOfValues(values)) {
        found = coreDataItemsForPredicateAndSortDescriptors(context, entityName, condition);
    } else {
        // No values: every object of the entity (clearing a whole store).
        found = coreDataItemsForPredicateAndSortDescriptors(context, entityName, pf::Predicate::truePredicate());
    }
    if (!found) return false;
    for (auto& object : *found) context->deleteObject(object);
    return save ? saveManagedObjectContext(context) : true;
}

// A null context stands for the main context on the main thread and for the threaded one
// elsewhere.
bool saveManagedObjectContext(const pf::ManagedObjectContextPtr& given) {
    bool onMain = vlitem::isMainThread();
    pf::ManagedObjectContextPtr context = given ? given : (onMain ? vlitem::mainContext() : vlitem::threadedContext());
    if (!context) return false;
    // Off the main thread a passed context also goes through the threaded save, not through the
    // block below.
    if (!onMain) return vlitem::saveThreadedContext(context);
    // Inside the context's queue: directly for the main context, waited for
    // a private one.
    bool saved = false;
    context->performBlockAndWait([&] { saved = context->save(); });
    return saved;
}
