/*
 * Converts notification and activity values between integers, constant names and text for the
 * user, and holds the rules for which notifications are unique, replaceable or dismissible. Name
 * conversions share positional tables, and titles come from one row of texts per activity kind.
 * Messages are built by first reducing a stored activity or a running row to the same small set of
 * facts, then choosing a text by kind. convertDictionaryForActivityNotification maps operation
 * information to activity keys, using ranks to settle collisions. Apart from the templates, which
 * VLNotificationTemplates holds, the code keeps no changing state.
 */
#include "app/notifications/VLNotificationUtils.h"

#include <array>
#include <cstddef>

#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLOperationConstants.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLActivityNotification.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLNotificationTemplates.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PathUtilities.h"

namespace {

// In this and the following tables the position is the value: notifStringOf indexes by it and
// notifValueOf returns it. Entries must stay in the order of the constants, because inserting or
// moving one changes the meaning of the values after it. The last entry names the end marker and
// is converted like the others.
constexpr std::array<const char*, 7> kNotifTypeStrings = {
    "VLNotificationTypeUnknown", "kVLNotificationTypeAlert",    "kVLNotificationTypeWarning", "kVLNotificationTypeTask",
    "kVLNotificationTypeLesson", "kVLNotificationTypeActivity", "VLNotificationTypeCount"};

// These names are also the keys under which VLNotificationTemplates looks up templates, so
// changing a spelling here loses the matching template.
constexpr std::array<const char*, 41> kNotifIdentifierTypeStrings = {
    "kVLNotificationIdentifierTypeUnknown",
    "kVLNotificationIdentifierTypeWelcome",
    "kVLNotificationIdentifierTypeStreamingService",
    "kVLNotificationIdentifierTypeAutoUpload",
    "kVLNotificationIdentifierTypeDRMContent",
    "kVLNotificationIdentifierTypeFerrowynCard",
    "kVLNotificationIdentifierTypeSharedFoldersCard",
    "kVLNotificationIdentifierTypeConnectToTheZRVDevice",
    "kVLNotificationIdentifierTypeOpenConnectToTheInternet",
    "kVLNotificationIdentifierTypePlayAVideo",
    "kVLNotificationIdentifierTypeOpenNotifications",
    "kVLNotificationIdentifierTypeRemoteAccessSetup",
    "kVLNotificationIdentifierTypeDropboxSetup",
    "kVLNotificationIdentifierTypeGoogleDriveSetup",
    "kVLNotificationIdentifierTypeEcoModeSetup",
    "kVLNotificationIdentifierTypeSecuritySetup",
    "kVLNotificationIdentifierTypeFeaturesTour",
    "kVLNotificationIdentifierTypeHelpAndResources",
    "kVLNotificationIdentifierTypeFerrowyn",
    "kVLNotificationIdentifierTypeLowBattery",
    "kVLNotificationIdentifierTypeDatabaseIndexing",
    "kVLNotificationIdentifierTypeLowMemory",
    "kVLNotificationIdentifierTypeMobileDeviceLowDiskSpace",
    "kVLNotificationIdentifierTypeMobileDeviceLowDiskSpaceForAutoUpload",
    "kVLNotificationIdentifierTypeConnectivity",
    "kVLNotificationIdentifierTypeDatabaseNotMounted",
    "kVLNotificationIdentifierTypeFirmwareUpdate",
    "kVLNotificationIdentifierTypeRebootNeeded",
    "kVLNotificationIdentifierTypeSecureWirelessNetwork",
    "kVLNotificationIdentifierTypeSecureRouterConnection",
    "kVLNotificationIdentifierTypeSoftwareUpdate",
    "kVLNotificationIdentifierTypeApplicationRating",
    "kVLNotificationIdentifierTypeDebugOnly",
    "kVLNotificationIdentifierTypeTourOfTheApp",
    "kVLNotificationIdentifierTypeBuildingMediaLibrary",
    "kVLNotificationIdentifierTypeEnjoyMedia",
    "kVLNotificationIdentifierTypeManagingContent",
    "kVLNotificationIdentifierTypeIncompleteActivity",
    "kVLNotificationIdentifierTypeCompleteActivity",
    "kVLNotificationIdentifierTypeAutouploaFailedForLargeFilesActivity",
    "kVLNotificationIdentifierTypeCount"};

// Position 36 has no name. Its empty entry holds the place so that the end marker stays at 37.
constexpr std::array<const char*, 38> kNotifActionTypeStrings = {
    "kVLNotificationActionTypeNone",
    "kVLNotificationActionTypeDismiss",
    "kVLNotificationActionTypeDetailDisplay",
    "kVLNotificationActionTypeLinkSettingsRemoteAccess",
    "kVLNotificationActionTypeLinkHelpRemoteAccess",
    "kVLNotificationActionTypeLinkSettingsDropbox",
    "kVLNotificationActionTypeLinkHelpDropbox",
    "kVLNotificationActionTypeLinkSettingsGoogleDrive",
    "kVLNotificationActionTypeLinkHelpGoogleDrive",
    "kVLNotificationActionTypeLinkSettingsCloudSetup",
    "kVLNotificationActionTypeLinkHelpCloudSetup",
    "kVLNotificationActionTypeLinkSettingsEcoMode",
    "kVLNotificationActionTypeLinkHelpEcoMode",
    "kVLNotificationActionTypeLinkSettingsSecurity",
    "kVLNotificationActionTypeLinkHelpSecurity",
    "kVLNotificationActionTypeLinkHelpSoftwareUpdate",
    "kVLNotificationActionTypeLinkAppStoreRating",
    "kVLNotificationActionTypeLinkHelpTourOfTheApp",
    "kVLNotificationActionTypeLinkHelpBuildingMediaLibrary",
    "kVLNotificationActionTypeLinkHelpEnjoyMedia",
    "kVLNotificationActionTypeAutoUpload",
    "kVLNotificationActionTypeLinkHelpManagingContent",
    "kVLNotificationActionTypeLinkPlayVideo",
    "kVLNotificationActionTypeLinkOpenNotifications",
    "kVLNotificationActionTypeLinkOpenConnectToTheInternet",
    "kVLNotificationActionTypeLinkOpenConnectToTheZRVDevice",
    "kVLNotificationActionTypeLinkStreamingService",
    "kVLNotificationActionTypeLinkOpenWelcome",
    "kVLNotificationActionTypeDRMContent",
    "kVLNotificationActionTypeFerrowynCard",
    "kVLNotificationActionTypeSharedFoldersCard",
    "kVLNotificationActionTypeFerrowynActionSheet",
    "kVLNotificationActionTypeDatabaseIndexingModalDisplay",
    "kVLNotificationActionTypeAutoUploadFailedForLargeItems",
    "kVLNotificationActionTypeSecureWirelessNetwork",
    "kVLNotificationActionTypeSecureRouterConnection",
    "",
    "kVLNotificationActionTypeCount"};

constexpr std::array<const char*, 4> kNotifDetailDisplayTypeStrings = {
    "kVLDetailDisplayTypeNone", "kVLDetailDisplayTypeModal", "kVLDetailDisplayTypePush", "kVLDetailDisplayTypeCount"};

constexpr std::array<const char*, 8> kNotifActivityStatusStrings = {
    "kVLActivityStatusTypeUnknown",  "kVLActivityStatusTypeWaiting",   "kVLActivityStatusTypeInProgress",
    "kVLActivityStatusTypePaused",   "kVLActivityStatusTypeCancelled", "kVLActivityStatusTypeFailed",
    "kVLActivityStatusTypeComplete", "kVLActivityStatusTypeCount"};

// Position 9 is an unnamed gap, kept so that kVLActivityTypeCreateFolder stays at 10 and
// kVLActivityTypeImport at 11.
constexpr std::array<const char*, 13> kNotifActivityTypeStrings = {
    "kVLActivityTypeUnknown",      "kVLActivityTypeUpload",
    "kVLActivityTypeAutoUpload",   "kVLActivityTypeDownload",
    "kVLActivityTypeMove",         "kVLActivityTypeCopy",
    "kVLActivityTypeDelete",       "kVLActivityTypePin",
    "kVLActivityTypeRename",       "",
    "kVLActivityTypeCreateFolder", "kVLActivityTypeImport",
    "kVLActivityTypeCount"};

// Gives an empty string for a negative value or one past the table. The sign is tested before the
// cast, since a negative number cast to std::size_t would turn into a huge index.
template <std::size_t N>
std::string notifStringOf(const std::array<const char*, N>& table, long value) {
    if (value < 0 || static_cast<std::size_t>(value) >= N) return {};
    return table[static_cast<std::size_t>(value)];
}

// The reverse lookup, by exact and case-sensitive match. A result of 0 is ambiguous: it stands for
// the first name in the table and equally for an empty or unknown string. With the activity types,
// "kVLActivityTypeCopy" gives 5 and "Copy" gives 0.
template <std::size_t N>
long notifValueOf(const std::array<const char*, N>& table, std::string_view string) {
    // The empty string is the string of no value (action 36, activity 9).
    if (string.empty()) return 0;
    for (std::size_t i = 0; i < N; ++i)
        if (string == table[i]) return static_cast<long>(i);
    return 0;
}

// Clamps to 0 and not to the nearest bound. The upper limit is inclusive, so the end marker itself
// passes: with a marker of 12, the value 12 stays 12, while 13 and -1 both become 0. The test is
// made on the long long, before narrowing to long.
long notifInRange(long long value, long long endMarker) {
    return value >= 0 && value <= endMarker ? static_cast<long>(value) : 0;
}

// Activity titles: one column per status group.
struct NotifActivityTitles {
    const char* complete;    // 6
    const char* inProgress;  // 0, 2, 3
    const char* queued;      // 1
    const char* cancelled;   // 4
    const char* failed;      // 5, 7
};

// Unknown, in-progress and paused share the default, so a status outside the known range also
// reads as in progress. The end marker is grouped with failure.
const char* notifTitleForStatus(const NotifActivityTitles& row, long status) {
    switch (status) {
        case kVLActivityStatusTypeComplete:
            return row.complete;
        case kVLActivityStatusTypeWaiting:
            return row.queued;
        case kVLActivityStatusTypeCancelled:
            return row.cancelled;
        case kVLActivityStatusTypeFailed:
        case kVLActivityStatusTypeCount:
            return row.failed;
        default:
            return row.inProgress;
    }
}

constexpr NotifActivityTitles kNotifUploadTitles{
    kVLActivityNotificationUploadComplete, kVLActivityNotificationUploadInProgress, kVLActivityNotificationUploadQueued,
    kVLActivityNotificationUploadCancelled, kVLActivityNotificationUploadFailed};
// A finished, failed or cancelled automatic upload is not "in progress": it
// reads as the plain upload does.
constexpr NotifActivityTitles kNotifAutoUploadTitles{
    kVLActivityNotificationUploadComplete, kVLActivityNotificationAutoUploadInProgress,
    kVLActivityNotificationAutoUploadInProgress, kVLActivityNotificationUploadCancelled,
    kVLActivityNotificationUploadFailed};
constexpr NotifActivityTitles kNotifDownloadTitles{
    kVLActivityNotificationDownloadComplete, kVLActivityNotificationDownloadInProgress,
    kVLActivityNotificationDownloadQueued, kVLActivityNotificationDownloadCanceled,
    kVLActivityNotificationDownloadFailed};
constexpr NotifActivityTitles kNotifMoveTitles{kVLActivityNotificationMoveComplete,
                                               kVLActivityNotificationMoveInProgress, kVLActivityNotificationMoveQueued,
                                               kVLActivityNotificationMoveCancelled, kVLActivityNotificationMoveFailed};
// The rows are filled by position, so their texts must follow the field order of
// NotifActivityTitles: complete, in progress, queued, cancelled, failed. All fields have the same
// type, and a swapped pair would compile and show the wrong title.
constexpr NotifActivityTitles kNotifCopyTitles{kVLActivityNotificationCopyComplete,
                                               kVLActivityNotificationCopyInProgress, kVLActivityNotificationCopyQueued,
                                               kVLActivityNotificationCopyCancelled, kVLActivityNotificationCopyFailed};
constexpr NotifActivityTitles kNotifDeleteTitles{
    kVLActivityNotificationDeleteComplete, kVLActivityNotificationDeleteInProgress, kVLActivityNotificationDeleteQueued,
    kVLActivityNotificationDeleteCancelled, kVLActivityNotificationDeleteFailed};
// The catalogue has no in-progress text for a rename; it reads as the others do.
constexpr char kNotifRenameInProgress[] = "Rename in progress";
constexpr NotifActivityTitles kNotifRenameTitles{
    kVLActivityNotificationRenameComplete, kNotifRenameInProgress, kVLActivityNotificationRenameQueued,
    kVLActivityNotificationRenameCancelled, kVLActivityNotificationRenameFailed};

/// A stored list with its delimiters as line breaks, percent escapes decoded.
std::string notifDecodedList(const std::optional<std::string>& joined) {
    if (!joined) return {};
    std::string text = *joined;
    const std::string delimiter = kVLNotificationStringDelimiter;
    // The search resumes one character further on, just past the line break that has replaced the
    // delimiter.
    for (std::size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, at + 1))
        text.replace(at, delimiter.size(), "\n");
    // Decoding comes last so that the split sees only delimiters present in the stored text.
    // Characters that appear through decoding a file name can no longer be taken for one.
    return decodedURLString(text);
}

// An empty string counts as missing, which lets the fallback chain in notifFactsOfRunningRow go on
// to the next key. Values that are not strings are skipped in the same way.
std::optional<std::string> notifStringEntry(const pf::Dictionary& d, std::string_view key) {
    const pf::Value& v = d[key];
    if (const std::string* s = v.string(); s && !s->empty()) return *s;
    return std::nullopt;
}

// The common form for stored activities and running rows. `target` is optional because
// notifFactsOfRunningRow never fills it, and the rename message checks for that.
struct NotifActivityFacts {
    std::string source;
    std::optional<std::string> target;
    long long total = 0;
    long long done = 0;
};

// Takes the name to show from the first usable entry: title, last part of the URL, source files,
// last part of the source folder. If none is usable the source stays empty.
NotifActivityFacts notifFactsOfRunningRow(const pf::Dictionary& info) {
    NotifActivityFacts facts;
    if (auto title = notifStringEntry(info, kVLBaseItemTitle)) {
        facts.source = decodedURLString(*title);
    } else if (auto url = notifStringEntry(info, kVLBaseItemUrl)) {
        facts.source = decodedURLString(pf::lastPathComponent(*url));
    } else if (auto files = notifStringEntry(info, kVLNotificationActivitySourceFilesKey)) {
        facts.source = notifDecodedList(files);
    } else if (auto folder = notifStringEntry(info, kVLNotificationActivitySourceFolderKey)) {
        facts.source = decodedURLString(pf::lastPathComponent(*folder));
    }
    facts.total = info[kVLOperationTotalOperations].integerValue();
    // Zero is treated as "not known", and the next source is asked. With no total and no items in
    // progress but a list of 3 items, the total becomes 3. An earlier count other than zero wins
    // even when the list has a different length.
    if (facts.total == 0) facts.total = info[kVLOperationNumberOfItemsInProgress].integerValue();
    if (facts.total == 0) facts.total = static_cast<long long>(info[kVLOperationItems].count());
    facts.done = info[kVLOperationCompletedOperations].integerValue();
    return facts;
}

// The plural text is chosen by the total and not by the number done: 1 of 5 uses `several`, while
// totals of 0 and 1 use `single`. Both texts receive done first and total second, so translations
// have to keep to that argument order.
std::string notifCountedMessage(const char* single, const char* several, const NotifActivityFacts& facts) {
    return localizedStringWithFormat(facts.total > 1 ? several : single,
                                     {pf::Value(facts.done), pf::Value(facts.total)});
}

// Where several information keys give one activity key, the higher rank
// wins whatever the dictionary's order; a key already in the activity form
// ranks above them all.
struct NotifActivityKeyRule {
    const char* informationKey;
    const char* activityKey;
    int rank;
};

// Ranks matter only between rules with the same activity key, and within such a group they must
// differ, or the result would depend on dictionary order. For the source files the order is old
// name (4), title (3), items (2), URL (1). An information dictionary with both a title and an old
// name therefore keeps the old name.
constexpr std::array<NotifActivityKeyRule, 14> kNotifActivityKeyRules = {{
    {kVLBaseItemUrl, kVLNotificationActivitySourceFilesKey, 1},
    {kVLBaseItemContainingFolderName, kVLNotificationActivitySourceFolderKey, 1},
    {kVLBaseItemProgress, kVLNotificationActivityProgressKey, 1},
    {kVLBaseItemDownloadTempURL, kVLNotificationActivityTargetFilesKey, 1},
    {kVLBaseItemStartDateForCurrentOperation, kVLNotificationCreationTimeKey, 1},
    {kVLBaseItemFinishDateForCurrentOperation, kVLNotificationCompletionTimeKey, 1},
    {kVLBaseItemTitle, kVLNotificationActivitySourceFilesKey, 3},
    {kVLOperationDestinationFolderURL, kVLNotificationActivityTargetFolderKey, 1},
    {kVLOperationItems, kVLNotificationActivitySourceFilesKey, 2},
    {kVLOperationNumberOfItemsInProgress, kVLNotificationActivityNrOfSourceItemsKey, 1},
    {kVLWSNewName, kVLNotificationActivityTargetFilesKey, 2},
    {kVLWSOldName, kVLNotificationActivitySourceFilesKey, 4},
    {kVLOperationTotalOperations, kVLNotificationActivityNrOfSourceItemsKey, 2},
    {kVLOperationCompletedOperations, kVLNotificationActivityNrOfCompleteItemsKey, 1},
}};
// Has to stay above the highest rank in the table, which is 4; any new rule must remain below it.
constexpr int kNotifOwnKeyRank = 10;

/// Answers a numeric value: a number, or a string read for its leading digits.
bool notifAnswersNumber(const pf::Value& v) {
    return v.isNumber() || v.isBool() || v.isString();
}

// Brings a value into the type its activity key is stored with. Keys without a rule of their own
// pass through unchanged, and so do values that cannot be read as the number or date wanted, which
// means a caller may still meet an unexpected type.
pf::Value notifActivityValue(const std::string& activityKey, const pf::Value& value) {
    if (activityKey == kVLNotificationActivitySourceFilesKey || activityKey == kVLNotificationActivityTargetFilesKey) {
        // A list becomes one delimited string. An empty list gives an empty string and not a
        // missing value, so the key is still set in the converted dictionary.
        if (const pf::Array* entries = value.array()) return joinNotificationList(*entries).value_or(std::string());
        if (value.isString()) return value;
        return value.description();
    }
    if (activityKey == kVLNotificationActivitySourceFolderKey || activityKey == kVLNotificationActivityTargetFolderKey)
        return value.isString() ? value : pf::Value(value.description());
    if (activityKey == kVLNotificationActivityProgressKey) {
        // A number is returned as it is, keeping its original precision; only other readable
        // values, such as the string "0.5", are converted to float.
        if (value.isNumber()) return value;
        if (notifAnswersNumber(value)) return static_cast<float>(value.doubleValue());
        return value;
    }
    if (activityKey == kVLNotificationCreationTimeKey || activityKey == kVLNotificationCompletionTimeKey) {
        if (value.isDate()) return value;
        // Numbers and numeric strings are taken as seconds since 1970, so 60 means one minute past
        // midnight UTC on 1 January 1970. Milliseconds would land far in the future.
        if (notifAnswersNumber(value)) return pf::Date::dateWithTimeIntervalSince1970(value.doubleValue());
        return value;
    }
    if (activityKey == kVLNotificationActivityNrOfSourceItemsKey ||
        activityKey == kVLNotificationActivityNrOfCompleteItemsKey) {
        if (value.isNumber()) return value;
        if (notifAnswersNumber(value)) return static_cast<long long>(value.integerValue());
        return value;
    }
    return value;
}

}  // namespace

std::string stringFromNotificationType(long value) {
    return notifStringOf(kNotifTypeStrings, value);
}
std::string stringFromNotificationIdentifierType(long value) {
    return notifStringOf(kNotifIdentifierTypeStrings, value);
}
std::string stringFromNotificationActionType(long value) {
    return notifStringOf(kNotifActionTypeStrings, value);
}
std::string stringFromDetailDisplayType(long value) {
    return notifStringOf(kNotifDetailDisplayTypeStrings, value);
}
std::string stringFromActivityStatusType(long value) {
    return notifStringOf(kNotifActivityStatusStrings, value);
}
std::string stringFromActivityType(long value) {
    return notifStringOf(kNotifActivityTypeStrings, value);
}
// Detail kinds have no name table: this gives an empty string for any value, and
// detailTypeFromString gives 0 for any string. They can be exchanged only as integers.
std::string stringFromDetailType(long) {
    return {};
}

long notificationTypeFromString(std::string_view s) {
    return notifValueOf(kNotifTypeStrings, s);
}
long notificationIdentifierTypeFromString(std::string_view s) {
    return notifValueOf(kNotifIdentifierTypeStrings, s);
}
long notificationActionTypeFromString(std::string_view s) {
    return notifValueOf(kNotifActionTypeStrings, s);
}
long detailDisplayTypeFromString(std::string_view s) {
    return notifValueOf(kNotifDetailDisplayTypeStrings, s);
}
long activityStatusTypeFromString(std::string_view s) {
    return notifValueOf(kNotifActivityStatusStrings, s);
}
long activityTypeFromString(std::string_view s) {
    return notifValueOf(kNotifActivityTypeStrings, s);
}
long detailTypeFromString(std::string_view) {
    return 0;
}

// The FromInteger functions check integers from outside before they are used as one of the
// constants; whatever lies outside the range becomes 0.
long notificationTypeFromInteger(long long v) {
    return notifInRange(v, VLNotificationTypeCount);
}
long notificationIdentifierTypeFromInteger(long long v) {
    return notifInRange(v, kVLNotificationIdentifierTypeCount);
}
long notificationActionTypeFromInteger(long long v) {
    return notifInRange(v, kVLNotificationActionTypeCount);
}
long detailDisplayTypeFromInteger(long long v) {
    return notifInRange(v, kVLDetailDisplayTypeCount);
}
long activityStatusTypeFromInteger(long long v) {
    return notifInRange(v, kVLActivityStatusTypeCount);
}
long activityTypeFromInteger(long long v) {
    return notifInRange(v, kVLActivityTypeCount);
}
long detailTypeFromInteger(long long v) {
    // Subtracting 1 shuts out the end marker, which the other FromInteger functions let through.
    return notifInRange(v, kVLNotificationDetailTypeCount - 1);
}

// Several operation codes fold into one activity kind: 3 and 5 to 10 all count as a deletion. The
// mapping cannot be reversed, and codes without a case, such as 12 and 13, become
// kVLActivityTypeUnknown.
long activityTypeFromFileOperationType(long fileOperationType) {
    switch (fileOperationType) {
        case 1:
            return kVLActivityTypeMove;
        case 2:
            return kVLActivityTypeCopy;
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            return kVLActivityTypeDelete;
        case 4:
            return kVLActivityTypePin;
        case 11:
            return kVLActivityTypeRename;
        case 14:
            return kVLActivityTypeCreateFolder;
        default:
            return kVLActivityTypeUnknown;
    }
}

// For most kinds this picks a catalogue key by status and localises it once at the end; a null key
// gives an empty title, as for kVLActivityTypePin. `activity` is used only for the folder name and
// may be null, because a dynamic_cast of null is null and the default name then stays.
std::string activityTitleForTypeAndStatus(long activityType, long activityStatus, const pf::Object* activity) {
    const char* key = nullptr;
    switch (activityType) {
        case kVLActivityTypeUpload:
            key = notifTitleForStatus(kNotifUploadTitles, activityStatus);
            break;
        case kVLActivityTypeAutoUpload:
            key = notifTitleForStatus(kNotifAutoUploadTitles, activityStatus);
            break;
        case kVLActivityTypeDownload:
            key = notifTitleForStatus(kNotifDownloadTitles, activityStatus);
            break;
        case kVLActivityTypeMove:
            key = notifTitleForStatus(kNotifMoveTitles, activityStatus);
            break;
        case kVLActivityTypeCopy:
            key = notifTitleForStatus(kNotifCopyTitles, activityStatus);
            break;
        case kVLActivityTypeDelete:
            key = notifTitleForStatus(kNotifDeleteTitles, activityStatus);
            break;
        case kVLActivityTypeRename:
            key = notifTitleForStatus(kNotifRenameTitles, activityStatus);
            break;
        case kVLActivityTypeCreateFolder: {
            // A folder that could not be made is not reported as created.
            if (activityStatus == kVLActivityStatusTypeCancelled)
                return VLLocalizedString(kVLActivityNotificationCreateFolderCancelled);
            if (activityStatus == kVLActivityStatusTypeFailed || activityStatus == kVLActivityStatusTypeCount)
                return VLLocalizedString(kVLActivityNotificationCreateFolderFailed);
            // The generic new-folder name stands in unless the activity is a stored one with a
            // target folder. A running row therefore always shows the generic name.
            std::string folder = kVLActivityNotificationNewFolderName;
            if (auto stored = dynamic_cast<const VLActivityNotification*>(activity))
                if (auto target = stored->targetFolder()) folder = *target;
            return VLLocalizedString(pf::format(kVLActivityNotificationFolderCreated, folder));
        }
        case kVLActivityTypeImport:
            // Imports have titles only for completed and cancelled. With any other status, failure
            // included, the key stays null and the title is empty.
            if (activityStatus == kVLActivityStatusTypeComplete) key = kVLActivityNotificationImportComplete;
            if (activityStatus == kVLActivityStatusTypeCancelled) key = kVLActivityNotificationImportCancelled;
            break;
        default:
            break;
    }
    return key ? VLLocalizedString(key) : std::string();
}

// Stored activities and running rows are reduced to NotifActivityFacts first, so the switch below
// treats both alike. Any other object, and null, gives an empty message.
std::string activityMessageForNotification(const pf::Object* object) {
    NotifActivityFacts facts;
    long type = 0;
    if (auto stored = dynamic_cast<const VLActivityNotification*>(object)) {
        facts.source = notifDecodedList(stored->sourceFiles());
        if (auto target = stored->targetFiles()) facts.target = notifDecodedList(target);
        facts.total = stored->nrOfSourceItems();
        facts.done = stored->nrOfCompleteItems();
        type = stored->activityType();
    } else if (auto row = dynamic_cast<const VLDummyActivityItem*>(object)) {
        facts = notifFactsOfRunningRow(row->activityUserInfo());
        type = row->activityType();
    } else {
        return {};
    }
    switch (type) {
        case kVLActivityTypeUpload:
        case kVLActivityTypeDownload:
        case kVLActivityTypeImport:
            // Transfers show the names themselves and no count; for a stored activity with several
            // files that is one name per line.
            return facts.source;
        case kVLActivityTypeMove:
            return notifCountedMessage(kVLActivityNotificationFileMoved, kVLActivityNotificationFilesMoved, facts);
        case kVLActivityTypeCopy:
            return notifCountedMessage(kVLActivityNotificationFileCopied, kVLActivityNotificationFilesCopied, facts);
        case kVLActivityTypeDelete:
            return notifCountedMessage(kVLActivityNotificationFileDeleted, kVLActivityNotificationFilesDeleted, facts);
        case kVLActivityTypeRename: {
            // Without a new name there is nothing to put after the old one, so only the old name
            // is shown. Running rows always take this path, since their facts carry no target.
            if (!facts.target || facts.target->empty()) return facts.source;
            std::string target = *facts.target;
            const std::string extension = pf::pathExtension(facts.source);
            // The new name is completed with the extension of the old one: source "photo.jpg" and
            // target "beach" are shown as "photo.jpg" and "beach.jpg". A source without an
            // extension leaves the target as it is.
            if (!extension.empty()) target += "." + extension;
            return localizedStringWithFormat(kVLActivityNotificationRenamed,
                                             {pf::Value(facts.source), pf::Value(target)});
        }
        case kVLActivityTypeCreateFolder:
            return VLLocalizedString(kVLActivityNotificationOneFolderCreated);
        default:
            return {};
    }
}

// True for positions 1 to 39 of the identifier table except 32, 37 and 38. The bounds are compared
// as numbers, so a new identifier placed between them becomes unique by default, and one added
// after the last bound does not until the bound is moved.
bool notificationIdentifierRequiresUniqueness(long identifierType) {
    if (identifierType < kVLNotificationIdentifierTypeWelcome ||
        identifierType > kVLNotificationIdentifierTypeAutouploaFailedForLargeFilesActivity)
        return false;
    return identifierType != kVLNotificationIdentifierTypeDebugOnly &&
           identifierType != kVLNotificationIdentifierTypeIncompleteActivity &&
           identifierType != kVLNotificationIdentifierTypeCompleteActivity;
}

// Covers two runs of the identifier table, 18 to 21 and 24 to 30. The two low-disk-space
// identifiers at 22 and 23 lie between them and are not replaceable, so the runs cannot be merged.
// Reordering the constants would change the answer without any error.
bool notificationIdentifierCanBeReplaced(long identifierType) {
    if (identifierType >= kVLNotificationIdentifierTypeFerrowyn &&
        identifierType <= kVLNotificationIdentifierTypeLowMemory)
        return true;
    return identifierType >= kVLNotificationIdentifierTypeConnectivity &&
           identifierType <= kVLNotificationIdentifierTypeSoftwareUpdate;
}

// Null and compulsory notifications are refused before anything else is looked at. The listed
// identifiers are refused whatever their action; the rest may be dismissed unless their action
// opens a detail display. detailIconTypeForGenericNotification relies on this to choose between a
// dismiss and a disclosure button.
bool canDismissNotificationWithoutCompletion(const VLGenericNotification* notification) {
    if (!notification || notification->compulsory()) return false;
    switch (notification->notificationIdentifierType()) {
        case kVLNotificationIdentifierTypeFerrowyn:
        case kVLNotificationIdentifierTypeLowBattery:
        case kVLNotificationIdentifierTypeDatabaseIndexing:
        case kVLNotificationIdentifierTypeRebootNeeded:
        case kVLNotificationIdentifierTypeSecureWirelessNetwork:
            return false;
        default:
            return notification->actionType() != kVLNotificationActionTypeDetailDisplay;
    }
}

// Tasks and lessons are completed when the user dismisses them. The low-memory identifier is a
// further case that counts whatever the notification's type. Objects that are not stored
// notifications, and null, give false.
bool notificationUserDismissalTriggersNotificationCompletion(const pf::Object* object) {
    auto notification = dynamic_cast<const VLGenericNotification*>(object);
    if (!notification) return false;
    const long type = notification->notificationType();
    return type == kVLNotificationTypeTask || type == kVLNotificationTypeLesson ||
           notification->notificationIdentifierType() == kVLNotificationIdentifierTypeLowMemory;
}

// Renames each entry by the rule table and converts its value, while `ranks` remembers how strong
// the entry now held under each activity key is. Keys without a rule keep their name and take
// kNotifOwnKeyRank. The outcome does not depend on the order of the input, because a stronger
// entry overwrites a weaker one and a weaker one is skipped.
pf::Dictionary convertDictionaryForActivityNotification(const pf::Dictionary& information) {
    pf::Dictionary converted;
    pf::Dictionary ranks;
    for (const auto& [key, value] : information) {
        if (!value.hasValue()) continue;
        std::string activityKey = key;
        int rank = kNotifOwnKeyRank;
        for (const NotifActivityKeyRule& rule : kNotifActivityKeyRules) {
            if (key == rule.informationKey) {
                activityKey = rule.activityKey;
                rank = rule.rank;
                break;
            }
        }
        // With a title (rank 3) already held as source files, a URL (rank 1) is skipped here,
        // whereas an old name (rank 4) goes on and replaces it.
        if (const pf::Value* held = ranks.find(activityKey); held && held->integerValue() >= rank) continue;
        pf::Value result = notifActivityValue(activityKey, value);
        if (!result.hasValue()) continue;
        converted.set(activityKey, std::move(result));
        // The rank is recorded only together with a stored value, so an entry dropped above cannot
        // block a weaker one that comes later.
        ranks.set(activityKey, rank);
    }
    return converted;
}

std::optional<pf::Dictionary> dictionaryRepresentationForIdentifierType(long identifierType) {
    return VLNotificationTemplates::templateForIdentifierType(identifierType);
}

// Missing and blank input give none and not an empty list. Otherwise empty parts are kept: with D
// as the delimiter, "aDbD" gives "a", "b" and an empty entry, so the result always has one part
// more than there are delimiters.
std::optional<pf::Array> splitNotificationList(const std::optional<std::string>& joined) {
    if (!joined || isBlankNotificationString(*joined)) return std::nullopt;
    pf::Array parts;
    const std::string delimiter = kVLNotificationStringDelimiter;
    std::size_t start = 0;
    for (std::size_t at = joined->find(delimiter); at != std::string::npos; at = joined->find(delimiter, start)) {
        parts.push_back(joined->substr(start, at - start));
        start = at + delimiter.size();
    }
    // The remainder after the last delimiter is a part too; for a string without any delimiter it
    // is the whole string.
    parts.push_back(joined->substr(start));
    return parts;
}

// The counterpart of splitNotificationList; a missing or empty list gives none. Entries are joined
// by their description, so anything that is not a string comes back from a split as text. Nothing
// is escaped, so a list survives the round trip only if no entry contains the delimiter.
std::optional<std::string> joinNotificationList(const std::optional<pf::Array>& entries) {
    if (!entries || entries->empty()) return std::nullopt;
    std::string joined;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        if (i) joined += kVLNotificationStringDelimiter;
        joined += (*entries)[i].description();
    }
    return joined;
}

// An empty string counts as blank, since the loop finds nothing against it. Only the six ASCII
// white-space characters are recognised; a no-break space in UTF-8 makes the string non-blank.
bool isBlankNotificationString(std::string_view string) {
    for (char c : string)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
    return true;
}
