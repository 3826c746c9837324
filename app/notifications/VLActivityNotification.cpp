/*
 * Fills, checks and exports the stored record of one activity. Both ways in, setupDefaults and
 * setupWithDictionary, run the base class step first and end in ensureValidState, so each leaves
 * the fields in range. dictionaryRepresentation writes the same keys that setupWithDictionary
 * reads. File lists are kept as one joined string and split again on request, while titles and
 * messages are worked out on each call.
 */
#include "app/notifications/VLActivityNotification.h"

#include "app/notifications/VLNotificationUtils.h"

namespace {
// Read as the target folder when the dictionary brought none and the record has none yet.
constexpr char kActivityNameFallbackKey[] = "name";
}

std::shared_ptr<VLActivityNotification> VLActivityNotification::notification(
    const pf::ManagedObjectContextPtr& context) {
    return insertInto<VLActivityNotification>(context, kVLActivityNotificationIdentifier);
}

// A failed insert gives null, and the dictionary is then not read.
std::shared_ptr<VLActivityNotification> VLActivityNotification::notificationWithDictionary(
    const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context) {
    auto object = notification(context);
    if (object) object->setupWithDictionary(dictionary);
    return object;
}

// The base step runs first, so the kind set here replaces whatever it chose.
void VLActivityNotification::setupDefaults() {
    VLGenericNotification::setupDefaults();
    setNotificationType(kVLNotificationTypeActivity);
    setActivityType(kVLActivityTypeUnknown);
    setActivityStatus(kVLActivityStatusTypeUnknown);
    setActivityProgress(0);
    setNrOfSourceItems(0);
    setNrOfCompleteItems(0);
    ensureValidState();
}

// An enumeration number that its converter does not return unchanged is replaced by 0, and a
// negative count such as -3 also becomes 0.
void VLActivityNotification::ensureValidState() {
    VLGenericNotification::ensureValidState();
    setNotificationType(kVLNotificationTypeActivity);
    if (activityTypeFromInteger(activityType()) != activityType()) setActivityType(0);
    if (activityStatusTypeFromInteger(activityStatus()) != activityStatus()) setActivityStatus(0);
    // A progress above 1 is left as it is.
    if (activityProgress() < 0) setActivityProgress(0);
    if (nrOfCompleteItems() < 0) setNrOfCompleteItems(0);
    if (nrOfSourceItems() < 0) setNrOfSourceItems(0);
}

void VLActivityNotification::setupWithDictionary(const pf::Dictionary& d) {
    VLGenericNotification::setupWithDictionary(d);
    takeEnumeration(d, kVLNotificationActivityTypeKey, activityTypeFromString);
    takeEnumeration(d, kVLNotificationActivityStatusKey, activityStatusTypeFromString);
    // A missing or non-numeric value leaves the stored progress as it was; the two counts below
    // follow the same rule.
    if (const pf::Value& progress = d[kVLNotificationActivityProgressKey]; progress.isNumber())
        setActivityProgress(static_cast<float>(progress.doubleValue()));
    if (const pf::Value& count = d[kVLNotificationActivityNrOfSourceItemsKey]; count.isNumber())
        setNrOfSourceItems(count.integerValue());
    if (const pf::Value& count = d[kVLNotificationActivityNrOfCompleteItemsKey]; count.isNumber())
        setNrOfCompleteItems(count.integerValue());
    takeString(d, kVLNotificationActivitySourceFilesKey);
    takeString(d, kVLNotificationActivityTargetFilesKey);
    takeString(d, kVLNotificationActivitySourceFolderKey);
    takeString(d, kVLNotificationActivityTargetFolderKey);
    // A folder already set, even an empty one, blocks the fallback. A dictionary with only "name"
    // = "Holiday" gives a fresh record the target folder "Holiday".
    if (!targetFolder())
        if (const std::string* name = d[kActivityNameFallbackKey].string()) setTargetFolder(*name);
    // Must come last, since the values just read are unchecked: a count of -1 is reset to 0 here.
    ensureValidState();
}

pf::Dictionary VLActivityNotification::dictionaryRepresentation() const {
    pf::Dictionary d = VLGenericNotification::dictionaryRepresentation();
    // Type and status are written as text because setupWithDictionary turns them back with the
    // matching FromString functions.
    d.set(kVLNotificationActivityTypeKey, stringFromActivityType(activityType()));
    d.set(kVLNotificationActivityStatusKey, stringFromActivityStatusType(activityStatus()));
    d.set(kVLNotificationActivityProgressKey, static_cast<float>(activityProgress()));
    d.set(kVLNotificationActivityNrOfSourceItemsKey, static_cast<int>(nrOfSourceItems()));
    d.set(kVLNotificationActivityNrOfCompleteItemsKey, static_cast<int>(nrOfCompleteItems()));
    // An absent string adds no key, which keeps it distinct from an empty one.
    if (auto v = sourceFiles()) d.set(kVLNotificationActivitySourceFilesKey, *v);
    if (auto v = targetFiles()) d.set(kVLNotificationActivityTargetFilesKey, *v);
    if (auto v = sourceFolder()) d.set(kVLNotificationActivitySourceFolderKey, *v);
    if (auto v = targetFolder()) d.set(kVLNotificationActivityTargetFolderKey, *v);
    return d;
}

std::optional<pf::Array> VLActivityNotification::sourceFilesArray() const {
    return splitNotificationList(sourceFiles());
}

void VLActivityNotification::setupSourceFilesArray(const std::optional<pf::Array>& files) {
    setSourceFiles(joinNotificationList(files));
}

std::optional<pf::Array> VLActivityNotification::targetFilesArray() const {
    return splitNotificationList(targetFiles());
}

void VLActivityNotification::setupTargetFilesArray(const std::optional<pf::Array>& files) {
    setTargetFiles(joinNotificationList(files));
}

std::string VLActivityNotification::friendlyTitle() const {
    return activityTitleForTypeAndStatus(activityType(), activityStatus(), this);
}

std::string VLActivityNotification::friendlyMessage() const {
    return activityMessageForNotification(this);
}
