/*
 * Stores, finds, counts and deletes notifications in a managed object context that the caller
 * passes in with each call. Most fetches combine small predicates for type, device and completion
 * and end in one of two private helpers, one plain and one limited; most deletions end in a third.
 * A fetch answers nullopt when there is no context or the store fails, and an empty list when
 * nothing matched. Changes stay pending in the context unless the caller asks for a save. Shared
 * predicates and sort orders are built on first use and kept in the handler without locking, so
 * one handler must not be used from several threads at once.
 */
#include "app/notifications/VLNotificationsPersistenceHandler.h"

#include "app/content/VLObjectStoreUtilities.h"
#include "app/notifications/VLActivityNotification.h"
#include "app/notifications/VLFlowNotification.h"
#include "app/notifications/VLMessageNotification.h"
#include "app/notifications/VLNotificationDetail.h"
#include "platform/store/FetchRequest.h"

namespace {

// These names are resolved against the object model at run time, so renaming an attribute there
// without changing it here is not caught by the compiler.
constexpr char kNotifTypeAttribute[] = "notificationType";
constexpr char kNotifIdentifierTypeAttribute[] = "notificationIdentifierType";
constexpr char kNotifDeviceIDAttribute[] = "deviceID";
constexpr char kNotifCompleteAttribute[] = "complete";

// Objects that are not notifications are dropped silently, so the list can be shorter than the
// fetch result; the order of the rest is kept.
VLNotificationList notifListOf(const VLManagedObjects& objects) {
    VLNotificationList list;
    list.reserve(objects.size());
    for (const pf::ManagedObjectPtr& object : objects)
        if (auto notification = std::dynamic_pointer_cast<VLGenericNotification>(object)) list.push_back(notification);
    return list;
}

// Wraps plain numbers as values because the predicates' membership test takes a value array.
pf::Array notifArrayOf(const std::vector<long>& numbers) {
    pf::Array array;
    for (long number : numbers) array.push_back(number);
    return array;
}

// Being a template, it hands back the same concrete type it was given, so one helper serves the
// message, activity and flow inserts alike. A null object passes straight through and triggers no
// save.
template <class T>
std::shared_ptr<T> notifSavedIf(std::shared_ptr<T> object, VLNotificationsPersistenceHandler& handler,
                                const pf::ManagedObjectContextPtr& context, bool save) {
    // The object is answered whatever the save says: it stays in the context
    // and reaches the store with the next save that succeeds.
    if (object && save) (void)handler.saveContextChanges(context);
    return object;
}

}  // namespace

VLNotificationsPersistenceHandler::~VLNotificationsPersistenceHandler() {
    usefulPredicates_.clear();
    defaultSortDescriptors_.clear();
    completedActivitiesSortDescriptors_.clear();
}

// MARK: - Inserting

std::shared_ptr<VLGenericNotification> VLNotificationsPersistenceHandler::insertNotification(
    const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context, bool save) {
    // Without a context nothing is created. With `save` false the new object is only pending,
    // which lets a caller insert several and save once.
    if (!context) return nullptr;
    return notifSavedIf(VLGenericNotification::notificationWithDictionary(dictionary, context), *this, context, save);
}

std::shared_ptr<VLMessageNotification> VLNotificationsPersistenceHandler::insertMessageNotification(
    const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context, bool save) {
    if (!context) return nullptr;
    return notifSavedIf(VLMessageNotification::notificationWithDictionary(dictionary, context), *this, context, save);
}

std::shared_ptr<VLActivityNotification> VLNotificationsPersistenceHandler::insertActivityNotification(
    const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context, bool save) {
    if (!context) return nullptr;
    return notifSavedIf(VLActivityNotification::notificationWithDictionary(dictionary, context), *this, context, save);
}

std::shared_ptr<VLFlowNotification> VLNotificationsPersistenceHandler::insertFlowNotification(
    const pf::Dictionary& dictionary, const pf::Array& details, const pf::ManagedObjectContextPtr& context, bool save) {
    if (!context) return nullptr;
    auto flow = VLFlowNotification::notificationWithDictionary(dictionary, context);
    // Leaving before the pages are made keeps details without a flow out of the context.
    if (!flow) return nullptr;
    // The pages keep the template's order: a set has none of its own.
    long order = 0;
    // An entry that is not a dictionary, or yields no detail, is skipped without using up a
    // number. Given a page, a string and another page, the two pages get orders 0 and 1, with no
    // gap.
    for (const pf::Value& entry : details) {
        const pf::Dictionary* page = entry.dictionary();
        if (!page) continue;
        auto detail = VLNotificationDetail::notificationDetailWithDictionary(*page, context);
        if (!detail) continue;
        detail->setOrder(order++);
        // Both ends of the relation are set here, so flow and page each know the other.
        flow->addDetail(detail);
        detail->setBelongingFlow(flow);
    }
    // The single save comes after the loop, so the flow is never saved by this method before its
    // pages are attached.
    return notifSavedIf(flow, *this, context, save);
}

// MARK: - Building blocks

pf::Predicate VLNotificationsPersistenceHandler::deviceIDPredicateForValue(const std::optional<std::string>& deviceID,
                                                                           bool includeBlankDeviceIDs) {
    // An absent identifier equals no stored one.
    pf::Predicate exact =
        deviceID ? pf::key(kNotifDeviceIDAttribute) == pf::Value(*deviceID) : pf::Predicate::falsePredicate();
    // With no device identifier and no blanks wanted, the predicate matches nothing. A fetch then
    // gives an empty list, and a deletion built on it removes nothing.
    if (!includeBlankDeviceIDs) return exact;
    // Blank records are those tied to no device. For device "A" this matches the records of "A"
    // and the blank ones, but not those of "B"; for an absent device only the blank ones remain.
    return blankDeviceIDPredicate() || exact;
}

// Looks the predicate up by name and builds it only when it is not yet there, so a name is stored
// once. The reference points into the cache and should not be held across a call that may add
// another entry; the callers here combine it into a new predicate at once.
const pf::Predicate& VLNotificationsPersistenceHandler::blankDeviceIDPredicate() {
    for (const auto& [name, predicate] : usefulPredicates_)
        if (name == kVLPredicateBlankDeviceID) return predicate;
    // Both forms are tested because a record without a device may hold no value or an empty
    // string, and an equality test alone would cover just one of them.
    usefulPredicates_.emplace_back(kVLPredicateBlankDeviceID, pf::key(kNotifDeviceIDAttribute).isNil() ||
                                                                  pf::key(kNotifDeviceIDAttribute) == pf::Value(""));
    return usefulPredicates_.back().second;
}

// Shares the cache with the blank-device predicate under its own name and follows the same rule
// about holding the reference.
const pf::Predicate& VLNotificationsPersistenceHandler::excludeCompleteItemsPredicate() {
    for (const auto& [name, predicate] : usefulPredicates_)
        if (name == kVLPredicateExcludeCompleteItems) return predicate;
    usefulPredicates_.emplace_back(kVLPredicateExcludeCompleteItems, pf::key(kNotifCompleteAttribute) == false);
    return usefulPredicates_.back().second;
}

// Sorts by type, then identifier type, both ascending, then newest first. A record of type 1 and
// identifier 9 comes before one of type 2 and identifier 3; between two that agree on both, the
// later created comes first, so the last of them is the oldest. Code that takes the first or last
// result depends on this.
const std::vector<pf::SortDescriptor>& VLNotificationsPersistenceHandler::defaultSortDescriptors() {
    if (defaultSortDescriptors_.empty()) {
        defaultSortDescriptors_.emplace_back(kNotifTypeAttribute, true);
        defaultSortDescriptors_.emplace_back(kNotifIdentifierTypeAttribute, true);
        defaultSortDescriptors_.emplace_back("creationTime", false);
    }
    return defaultSortDescriptors_;
}

// The most recently completed activity comes first; creation time plays no part here.
const std::vector<pf::SortDescriptor>& VLNotificationsPersistenceHandler::completedActivitiesSortDescriptors() {
    if (completedActivitiesSortDescriptors_.empty())
        completedActivitiesSortDescriptors_.emplace_back("completionTime", false);
    return completedActivitiesSortDescriptors_;
}

pf::Predicate VLNotificationsPersistenceHandler::typePredicate(long type, bool typeExclude) const {
    return typeExclude ? pf::key(kNotifTypeAttribute) != pf::Value(type)
                       : pf::key(kNotifTypeAttribute) == pf::Value(type);
}

// MARK: - Fetching

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetch(
    const pf::ManagedObjectContextPtr& context, const pf::Predicate& predicate,
    const std::vector<pf::SortDescriptor>& order) {
    // Keeping nullopt apart from an empty list lets a caller tell "could not look" from "none
    // stored", which matters before adding something only when it is missing.
    if (!context) return std::nullopt;
    std::optional<VLManagedObjects> found =
        coreDataItemsForPredicateAndSortDescriptors(context, kVLGenericNotificationIdentifier, predicate, order);
    if (!found) return std::nullopt;
    return notifListOf(*found);
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchNotificationsForType(
    long type, bool typeExclude, bool excludeCompleteItems, const pf::ManagedObjectContextPtr& context) {
    pf::Predicate predicate = typePredicate(type, typeExclude);
    if (excludeCompleteItems) predicate = predicate && excludeCompleteItemsPredicate();
    // The completion order applies only when activities themselves are asked for. Excluding the
    // activity type passes the same `type` value but returns the other kinds, so those keep the
    // default order.
    const bool activities = type == kVLNotificationTypeActivity && !typeExclude;
    return fetch(context, predicate, activities ? completedActivitiesSortDescriptors() : defaultSortDescriptors());
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchNotificationsForType(
    long type, bool excludeCompleteItems, const pf::ManagedObjectContextPtr& context) {
    // The one flag here is `excludeCompleteItems`, whereas the second argument of the
    // four-argument form is `typeExclude`. Adding or dropping an argument at a call therefore
    // changes what the flag means without a compile error.
    return fetchNotificationsForType(type, false, excludeCompleteItems, context);
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchNotificationsExcludingType(
    long type, bool excludeCompleteItems, const pf::ManagedObjectContextPtr& context) {
    return fetchNotificationsForType(type, true, excludeCompleteItems, context);
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchNotificationsForType(
    long type, bool typeExclude, const std::optional<std::string>& deviceID, bool includeBlankDeviceIDItems,
    bool excludeCompleteItems, const pf::ManagedObjectContextPtr& context) {
    // A record must pass both the device and the type condition; completion is added below only on
    // request.
    pf::Predicate predicate =
        deviceIDPredicateForValue(deviceID, includeBlankDeviceIDItems) && typePredicate(type, typeExclude);
    if (excludeCompleteItems) predicate = predicate && excludeCompleteItemsPredicate();
    // Activities fetched by device come in the default order too, unlike those from the overload
    // without a device.
    return fetch(context, predicate, defaultSortDescriptors());
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchNotificationsForType(
    long type, const std::optional<std::string>& deviceID, bool includeBlankDeviceIDItems, bool excludeCompleteItems,
    const pf::ManagedObjectContextPtr& context) {
    return fetchNotificationsForType(type, false, deviceID, includeBlankDeviceIDItems, excludeCompleteItems, context);
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchNotificationsExcludingType(
    long type, const std::optional<std::string>& deviceID, bool includeBlankDeviceIDItems, bool excludeCompleteItems,
    const pf::ManagedObjectContextPtr& context) {
    return fetchNotificationsForType(type, true, deviceID, includeBlankDeviceIDItems, excludeCompleteItems, context);
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchNotificationsForDeviceID(
    const std::optional<std::string>& deviceID, bool includeBlankDeviceIDItems,
    const pf::ManagedObjectContextPtr& context) {
    // Takes no completion flag, so completed notifications of the device are included.
    return fetch(context, deviceIDPredicateForValue(deviceID, includeBlankDeviceIDItems), defaultSortDescriptors());
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchNotificationsForIdentifierType(
    long identifierType, const pf::ManagedObjectContextPtr& context) {
    // Neither device nor completion is considered: a completed record, or one stored for another
    // device, is found as well. A caller that checks whether one exists before adding must expect
    // this.
    return fetch(context, pf::key(kNotifIdentifierTypeAttribute) == pf::Value(identifierType),
                 defaultSortDescriptors());
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchAllNotificationsMatchigValues(
    const pf::Dictionary& values, const std::string& entity, const pf::ManagedObjectContextPtr& context) {
    if (!context) return std::nullopt;
    // The caller picks the entity, but the order is fixed, so the entity needs the type,
    // identifier type and creation time attributes that the default order sorts by.
    std::optional<VLManagedObjects> found =
        coreDataItemsMatchingValues(context, entity, values, defaultSortDescriptors());
    if (!found) return std::nullopt;
    return notifListOf(*found);
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchAllNotifications(
    const pf::ManagedObjectContextPtr& context) {
    return fetch(context, pf::Predicate::truePredicate(), defaultSortDescriptors());
}

// MARK: - Counting

std::optional<std::vector<pf::Dictionary>> VLNotificationsPersistenceHandler::fetchNotificationTypesCountForDeviceID(
    const std::optional<std::string>& deviceID, bool includeBlankDeviceIDItems, bool excludeCompleteItems,
    const pf::ManagedObjectContextPtr& context) {
    if (!context) return std::nullopt;
    // Device and completion decide which records are counted, while the type is just the grouping
    // key, so one call gives the counts of the different types together.
    pf::Predicate predicate = deviceIDPredicateForValue(deviceID, includeBlankDeviceIDItems);
    if (excludeCompleteItems) predicate = predicate && excludeCompleteItemsPredicate();
    // Groups come out by kind; the other keys of the default order do not apply to a group.
    return coreDataItemsGroupCount(kVLGenericNotificationIdentifier, context, kNotifTypeAttribute, predicate,
                                   {pf::SortDescriptor(kNotifTypeAttribute, true)});
}

long VLNotificationsPersistenceHandler::fetchNotificationCountForType(long type, bool excludeCompleteItems,
                                                                      const pf::ManagedObjectContextPtr& context) {
    if (!context) return 0;
    pf::Predicate predicate = typePredicate(type, false);
    if (excludeCompleteItems) predicate = predicate && excludeCompleteItemsPredicate();
    pf::FetchRequest request(kVLGenericNotificationIdentifier);
    request.setPredicate(predicate);
    const std::optional<std::size_t> count = context->countForFetchRequest(request);
    // A failed count gives 0, the same as no match, so 0 does not prove that nothing is stored.
    return count ? static_cast<long>(*count) : 0;
}

bool VLNotificationsPersistenceHandler::hasNotificationsOfType(long type, const pf::ManagedObjectContextPtr& context) {
    if (!context) return false;
    pf::FetchRequest request(kVLGenericNotificationIdentifier);
    request.setPredicate(typePredicate(type, false));
    // One match settles the question, so the count is capped. With 40 stored records it need not
    // exceed 1, which makes it unfit as a total. Completed records count here, since only the type
    // is tested.
    request.setFetchLimit(1);
    const std::optional<std::size_t> count = context->countForFetchRequest(request);
    return count && *count > 0;
}

bool VLNotificationsPersistenceHandler::hasOpenNotificationsOfIdentifierTypes(
    const std::vector<long>& identifierTypes, const pf::ManagedObjectContextPtr& context) {
    // An empty list can match nothing, so it is answered without asking the store.
    if (!context || identifierTypes.empty()) return false;
    pf::FetchRequest request(kVLGenericNotificationIdentifier);
    request.setPredicate(pf::key(kNotifIdentifierTypeAttribute).in(notifArrayOf(identifierTypes)) &&
                         excludeCompleteItemsPredicate());
    // Only existence matters here as well, so one open record of the listed types is enough,
    // whichever device it belongs to.
    request.setFetchLimit(1);
    const std::optional<std::size_t> count = context->countForFetchRequest(request);
    return count && *count > 0;
}

// Defines an open notification for both limited fetches below, so the two agree: not an activity,
// not complete, and belonging to the given device or to none. Without a device, only the blank
// ones qualify.
pf::Predicate VLNotificationsPersistenceHandler::openNonActivityPredicate(const std::optional<std::string>& deviceID) {
    return typePredicate(kVLNotificationTypeActivity, true) && deviceIDPredicateForValue(deviceID, true) &&
           excludeCompleteItemsPredicate();
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchFirstNonActivityNotifications(
    const std::optional<std::string>& deviceID, std::size_t limit, const pf::ManagedObjectContextPtr& context) {
    // The limit cuts the list after sorting, so a limit of 2 gives the two that lead the default
    // order, not two arbitrary matches.
    return fetchLimited(context, kVLGenericNotificationIdentifier, openNonActivityPredicate(deviceID),
                        defaultSortDescriptors(), limit);
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchOpenMessageNotifications(
    const std::vector<long>& identifierTypes, const std::optional<std::string>& deviceID, std::size_t limit,
    const pf::ManagedObjectContextPtr& context) {
    // Fetching on the message entity narrows the result beyond the identifier types: a record of a
    // listed type that was stored as an activity is not returned.
    return fetchLimited(
        context, kVLMessageNotificationIdentifier,
        pf::key(kNotifIdentifierTypeAttribute).in(notifArrayOf(identifierTypes)) && openNonActivityPredicate(deviceID),
        defaultSortDescriptors(), limit);
}

std::optional<VLNotificationList> VLNotificationsPersistenceHandler::fetchLimited(
    const pf::ManagedObjectContextPtr& context, const char* entity, const pf::Predicate& predicate,
    const std::vector<pf::SortDescriptor>& order, std::size_t limit) {
    if (!context) return std::nullopt;
    pf::FetchRequest request(entity);
    request.setPredicate(predicate);
    // Order and limit travel in the same request, because the limit only means "the first ones"
    // when the store sorts before it cuts.
    request.setSortDescriptors(order);
    request.setFetchLimit(limit);
    std::optional<VLManagedObjects> found = context->executeFetchRequest(request);
    if (!found) return std::nullopt;
    return notifListOf(*found);
}

// MARK: - Deleting

bool VLNotificationsPersistenceHandler::deleteMatching(const pf::ManagedObjectContextPtr& context,
                                                       const pf::Predicate& predicate, bool save) {
    if (!context) return false;
    // No sort order is passed, since the matches are only going to be deleted.
    std::optional<VLManagedObjects> found =
        coreDataItemsForPredicateAndSortDescriptors(context, kVLGenericNotificationIdentifier, predicate);
    // False means no context, a failed fetch or a failed save. Finding no match is still a
    // success, so true does not show that something was removed.
    if (!found) return false;
    for (const pf::ManagedObjectPtr& object : *found) context->deleteObject(object);
    // Without a save, true only says that the deletions are pending in the context; they reach the
    // store with a later save.
    return save ? saveContextChanges(context) : true;
}

bool VLNotificationsPersistenceHandler::deleteNotification(const std::shared_ptr<VLGenericNotification>& notification,
                                                           const pf::ManagedObjectContextPtr& context, bool save) {
    // A null notification is refused with false, in contrast to the matching deletions, which
    // answer true when there was nothing to delete.
    if (!notification || !context) return false;
    context->deleteObject(notification);
    return save ? saveContextChanges(context) : true;
}

bool VLNotificationsPersistenceHandler::deleteNotificationsForIdentifierType(long identifierType,
                                                                             const pf::ManagedObjectContextPtr& context,
                                                                             bool save) {
    // Removes the identifier type for all devices, open and completed alike.
    return deleteMatching(context, pf::key(kNotifIdentifierTypeAttribute) == pf::Value(identifierType), save);
}

bool VLNotificationsPersistenceHandler::deleteNotificationsForType(long type,
                                                                   const pf::ManagedObjectContextPtr& context,
                                                                   bool save) {
    return deleteMatching(context, typePredicate(type, false), save);
}

bool VLNotificationsPersistenceHandler::deleteNotificationsForType(long type,
                                                                   const std::optional<std::string>& deviceID,
                                                                   const pf::ManagedObjectContextPtr& context,
                                                                   bool save) {
    // Blank records are left out on purpose of the match, so deleting for device "A" keeps
    // notifications that belong to no device. With an absent device nothing matches, and the call
    // can still answer true.
    return deleteMatching(context, typePredicate(type, false) && deviceIDPredicateForValue(deviceID, false), save);
}

bool VLNotificationsPersistenceHandler::deleteNotificationsForDeviceID(const std::optional<std::string>& deviceID,
                                                                       const pf::ManagedObjectContextPtr& context,
                                                                       bool save) {
    // The same exact device match without regard to type: of records for "A", "B" and no device,
    // deleting for "A" removes just the first.
    return deleteMatching(context, deviceIDPredicateForValue(deviceID, false), save);
}

bool VLNotificationsPersistenceHandler::deleteNotificationsMatchigValues(const std::optional<pf::Dictionary>& values,
                                                                         const pf::ManagedObjectContextPtr& context,
                                                                         bool save) {
    // No values would match every notification; deleting all is asked for by name.
    if (!values || values->empty() || !context) return false;
    return deleteCoreDataItemsMatchigValues(values, kVLGenericNotificationIdentifier, context, save);
}

bool VLNotificationsPersistenceHandler::deleteAllNotificationsUsingContext(const pf::ManagedObjectContextPtr& context,
                                                                           bool save) {
    // Goes through the same fetch-then-delete path as the narrower deletions, so each stored
    // notification is loaded before it is deleted.
    return deleteMatching(context, pf::Predicate::truePredicate(), save);
}

// Saves the context as a whole, so other changes pending in it are written along with the
// notification that prompted the save. Callers batching work with `save` false can finish with
// this one call.
bool VLNotificationsPersistenceHandler::saveContextChanges(const pf::ManagedObjectContextPtr& context) {
    return saveManagedObjectContext(context);
}
