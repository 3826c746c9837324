#pragma once

// The only place where notifications are inserted into, fetched from,
// counted in and deleted from the object store. It keeps no context: every
// call is given one, and runs on that context's queue (the caller's).
// Device identifiers reach the store as bound values, never as condition
// text. All fetches and deletes work on "VLGenericNotification", which
// includes its sub-entities.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

class VLGenericNotification;
class VLMessageNotification;
class VLActivityNotification;
class VLFlowNotification;

using VLNotificationList = std::vector<std::shared_ptr<VLGenericNotification>>;

inline constexpr char kVLPredicateBlankDeviceID[] = "kVLPredicateBlankDeviceID";
inline constexpr char kVLPredicateExcludeCompleteItems[] = "kVLPredicateExcludeCompleteItems";
/// A grouped count row's number.
inline constexpr char kVLNotificationCountKey[] = "count";

class VLNotificationsPersistenceHandler {
public:
    VLNotificationsPersistenceHandler() { usefulPredicates_.reserve(2); }
    ~VLNotificationsPersistenceHandler();

    // Inserting: the new object (none without a context); with `save` the
    // context is saved afterwards, and the object answered whatever the save said.
    std::shared_ptr<VLGenericNotification> insertNotification(const pf::Dictionary& dictionary,
                                                              const pf::ManagedObjectContextPtr& context, bool save);
    std::shared_ptr<VLMessageNotification> insertMessageNotification(const pf::Dictionary& dictionary,
                                                                     const pf::ManagedObjectContextPtr& context,
                                                                     bool save);
    std::shared_ptr<VLActivityNotification> insertActivityNotification(const pf::Dictionary& dictionary,
                                                                       const pf::ManagedObjectContextPtr& context,
                                                                       bool save);
    /// The flow and a page per dictionary of `details`, in that order; other entries are skipped.
    std::shared_ptr<VLFlowNotification> insertFlowNotification(const pf::Dictionary& dictionary,
                                                               const pf::Array& details,
                                                               const pf::ManagedObjectContextPtr& context, bool save);

    // Fetching: none without a context or on a failed fetch.
    /// Of the type (or, excluding, of every other type); only incomplete ones
    /// with `excludeCompleteItems`. Activities newest completion first, else the default order.
    std::optional<VLNotificationList> fetchNotificationsForType(long type, bool typeExclude, bool excludeCompleteItems,
                                                                const pf::ManagedObjectContextPtr& context);
    std::optional<VLNotificationList> fetchNotificationsForType(long type, bool excludeCompleteItems,
                                                                const pf::ManagedObjectContextPtr& context);
    std::optional<VLNotificationList> fetchNotificationsExcludingType(long type, bool excludeCompleteItems,
                                                                      const pf::ManagedObjectContextPtr& context);
    /// The same for one device (and, with the flag, the notifications of no device); default order.
    std::optional<VLNotificationList> fetchNotificationsForType(long type, bool typeExclude,
                                                                const std::optional<std::string>& deviceID,
                                                                bool includeBlankDeviceIDItems,
                                                                bool excludeCompleteItems,
                                                                const pf::ManagedObjectContextPtr& context);
    std::optional<VLNotificationList> fetchNotificationsForType(long type, const std::optional<std::string>& deviceID,
                                                                bool includeBlankDeviceIDItems,
                                                                bool excludeCompleteItems,
                                                                const pf::ManagedObjectContextPtr& context);
    std::optional<VLNotificationList> fetchNotificationsExcludingType(long type,
                                                                      const std::optional<std::string>& deviceID,
                                                                      bool includeBlankDeviceIDItems,
                                                                      bool excludeCompleteItems,
                                                                      const pf::ManagedObjectContextPtr& context);
    std::optional<VLNotificationList> fetchNotificationsForDeviceID(const std::optional<std::string>& deviceID,
                                                                    bool includeBlankDeviceIDItems,
                                                                    const pf::ManagedObjectContextPtr& context);
    /// Of the identifier type, on every device.
    std::optional<VLNotificationList> fetchNotificationsForIdentifierType(long identifierType,
                                                                          const pf::ManagedObjectContextPtr& context);
    std::optional<VLNotificationList> fetchAllNotificationsMatchigValues(const pf::Dictionary& values,
                                                                         const std::string& entity,
                                                                         const pf::ManagedObjectContextPtr& context);
    std::optional<VLNotificationList> fetchAllNotifications(const pf::ManagedObjectContextPtr& context);

    // Counting (saved notifications only).
    /// One row per kind present: the kind under "notificationType", the number under "count".
    std::optional<std::vector<pf::Dictionary>> fetchNotificationTypesCountForDeviceID(
        const std::optional<std::string>& deviceID, bool includeBlankDeviceIDItems, bool excludeCompleteItems,
        const pf::ManagedObjectContextPtr& context);
    /// On every device; 0 when none is stored.
    long fetchNotificationCountForType(long type, bool excludeCompleteItems,
                                       const pf::ManagedObjectContextPtr& context);
    /// Whether one of the kind is stored on any device, complete or not: one row looked up.
    bool hasNotificationsOfType(long type, const pf::ManagedObjectContextPtr& context);
    /// Whether an open one of the identifier types is stored on any device: one row looked up.
    bool hasOpenNotificationsOfIdentifierTypes(const std::vector<long>& identifierTypes,
                                               const pf::ManagedObjectContextPtr& context);

    // The badge's look-ups into the panel's list without loading it: the open
    // notifications that are not activities, of the device and of none.
    /// Its first `limit` rows, in the default order.
    std::optional<VLNotificationList> fetchFirstNonActivityNotifications(const std::optional<std::string>& deviceID,
                                                                         std::size_t limit,
                                                                         const pf::ManagedObjectContextPtr& context);
    /// Its message notifications of the identifier types, at most `limit`.
    std::optional<VLNotificationList> fetchOpenMessageNotifications(const std::vector<long>& identifierTypes,
                                                                    const std::optional<std::string>& deviceID,
                                                                    std::size_t limit,
                                                                    const pf::ManagedObjectContextPtr& context);

    // Deleting: YES on success (with `save`, the save's answer); NO when nothing could be fetched.
    bool deleteNotification(const std::shared_ptr<VLGenericNotification>& notification,
                            const pf::ManagedObjectContextPtr& context, bool save);
    bool deleteNotificationsForIdentifierType(long identifierType, const pf::ManagedObjectContextPtr& context,
                                              bool save);
    bool deleteNotificationsForType(long type, const pf::ManagedObjectContextPtr& context, bool save);
    /// An absent identifier matches none.
    bool deleteNotificationsForType(long type, const std::optional<std::string>& deviceID,
                                    const pf::ManagedObjectContextPtr& context, bool save);
    bool deleteNotificationsForDeviceID(const std::optional<std::string>& deviceID,
                                        const pf::ManagedObjectContextPtr& context, bool save);
    /// NO, deleting nothing, for no or no values: deleteAllNotificationsUsingContext deletes all.
    bool deleteNotificationsMatchigValues(const std::optional<pf::Dictionary>& values,
                                          const pf::ManagedObjectContextPtr& context, bool save);
    bool deleteAllNotificationsUsingContext(const pf::ManagedObjectContextPtr& context, bool save);

    /// Saves directly on the main thread, else through the application delegate's threaded save.
    bool saveContextChanges(const pf::ManagedObjectContextPtr& context);

    // Building blocks.
    pf::Predicate deviceIDPredicateForValue(const std::optional<std::string>& deviceID, bool includeBlankDeviceIDs);
    const pf::Predicate& blankDeviceIDPredicate();
    const pf::Predicate& excludeCompleteItemsPredicate();
    /// Kind, then identifier type ascending, then newest first.
    const std::vector<pf::SortDescriptor>& defaultSortDescriptors();
    /// Newest completion first.
    const std::vector<pf::SortDescriptor>& completedActivitiesSortDescriptors();

private:
    std::optional<VLNotificationList> fetch(const pf::ManagedObjectContextPtr& context, const pf::Predicate& predicate,
                                            const std::vector<pf::SortDescriptor>& order);
    /// At most `limit` objects of the entity (and its sub-entities).
    std::optional<VLNotificationList> fetchLimited(const pf::ManagedObjectContextPtr& context, const char* entity,
                                                   const pf::Predicate& predicate,
                                                   const std::vector<pf::SortDescriptor>& order, std::size_t limit);
    pf::Predicate openNonActivityPredicate(const std::optional<std::string>& deviceID);
    bool deleteMatching(const pf::ManagedObjectContextPtr& context, const pf::Predicate& predicate, bool save);
    pf::Predicate typePredicate(long type, bool typeExclude) const;

    std::vector<std::pair<std::string, pf::Predicate>> usefulPredicates_;
    std::vector<pf::SortDescriptor> defaultSortDescriptors_;
    std::vector<pf::SortDescriptor> completedActivitiesSortDescriptors_;
};
