// The notification centre's enumerations, texts and rules: every string form
// both ways, the integer ranges, the uniqueness, replacement and dismissal
// table, the file-operation map, the activity titles and messages, the
// conversion of a transfer's information dictionary, and the templates of
// the bundle resource as the project's reader and Python's plistlib read them.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "NotificationTestSupport.h"
#include "app/notifications/VLNotificationConstants.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

namespace {

using namespace notiftest;

// MARK: - String forms

struct NotifStringCase {
    // Holds end markers as well as real values, because the conversions are expected to accept
    // both.
    long value;
    // Must not be null, since the loops compare, stream and dereference it. An empty string marks
    // a value with no string form, as activity type 9 has below.
    const char* string;
};

// The strings for 0 and 6 lack the "k" that 1 to 5 carry, so the table spells each one in full
// instead of joining a shared prefix to a name as the identifier and action tests do.
TEST(NotificationRulesTest, NotificationTypesConvertBothWaysWithTheEndMarkerAndNoLeadingKForZeroAndSix) {
    const NotifStringCase cases[] = {
        {0, "VLNotificationTypeUnknown"}, {1, "kVLNotificationTypeAlert"},  {2, "kVLNotificationTypeWarning"},
        {3, "kVLNotificationTypeTask"},   {4, "kVLNotificationTypeLesson"}, {5, "kVLNotificationTypeActivity"},
        {6, "VLNotificationTypeCount"},
    };
    // Each row goes through three conversions: integer to string, string to integer, and integer
    // to checked integer. Row 6 passes all three, so the accepted range is 0 to 6 with the end
    // marker included.
    for (const auto& c : cases) {
        EXPECT_EQ(stringFromNotificationType(c.value), c.string) << c.value;
        EXPECT_EQ(notificationTypeFromString(c.string), c.value) << c.string;
        EXPECT_EQ(notificationTypeFromInteger(c.value), c.value);
    }
    // Integers just outside either end of the range give an empty string.
    EXPECT_EQ(stringFromNotificationType(7), "");
    EXPECT_EQ(stringFromNotificationType(-1), "");
    // An unrecognised string reads as 0, the same answer that "VLNotificationTypeUnknown" gives,
    // so a caller cannot tell the two apart from the result.
    EXPECT_EQ(notificationTypeFromString("kVLNotificationTypeNothing"), 0);
    EXPECT_EQ(notificationTypeFromString(""), 0);
    // Out-of-range integers fall to 0 and not to the nearest end: 7 becomes 0, not 6, and -3
    // becomes 0 as well.
    EXPECT_EQ(notificationTypeFromInteger(7), 0);
    EXPECT_EQ(notificationTypeFromInteger(-3), 0);
}

// The position of a name in the array is its integer value, so the order of the list is part of
// what is tested. A name inserted in the middle moves all later ones by one and makes their rows
// fail.
TEST(NotificationRulesTest, EveryIdentifierTypeHasItsStringExactlySo) {
    const char* names[] = {"Unknown",
                           "Welcome",
                           "StreamingService",
                           "AutoUpload",
                           "DRMContent",
                           "FerrowynCard",
                           "SharedFoldersCard",
                           "ConnectToTheZRVDevice",
                           "OpenConnectToTheInternet",
                           "PlayAVideo",
                           "OpenNotifications",
                           "RemoteAccessSetup",
                           "DropboxSetup",
                           "GoogleDriveSetup",
                           "EcoModeSetup",
                           "SecuritySetup",
                           "FeaturesTour",
                           "HelpAndResources",
                           "Ferrowyn",
                           "LowBattery",
                           "DatabaseIndexing",
                           "LowMemory",
                           "MobileDeviceLowDiskSpace",
                           "MobileDeviceLowDiskSpaceForAutoUpload",
                           "Connectivity",
                           "DatabaseNotMounted",
                           "FirmwareUpdate",
                           "RebootNeeded",
                           "SecureWirelessNetwork",
                           "SecureRouterConnection",
                           "SoftwareUpdate",
                           "ApplicationRating",
                           "DebugOnly",
                           "TourOfTheApp",
                           "BuildingMediaLibrary",
                           "EnjoyMedia",
                           "ManagingContent",
                           "IncompleteActivity",
                           "CompleteActivity",
                           "AutouploaFailedForLargeFilesActivity",
                           "Count"};
    // The loop below indexes the array up to 40, so the size is asserted first; a shorter list
    // would otherwise be read past its end.
    ASSERT_EQ(std::size(names), 41u);
    // 40 is the end marker and converts like the rest. Value 12, for example, must give
    // "kVLNotificationIdentifierTypeDropboxSetup" and that string must give 12 again.
    for (long value = 0; value <= 40; ++value) {
        const std::string string = std::string("kVLNotificationIdentifierType") + names[value];
        EXPECT_EQ(stringFromNotificationIdentifierType(value), string);
        EXPECT_EQ(notificationIdentifierTypeFromString(string), value);
        EXPECT_EQ(notificationIdentifierTypeFromInteger(value), value);
    }
    // 41 is the first integer past the end marker: no string, and 0 when checked as an integer.
    EXPECT_EQ(stringFromNotificationIdentifierType(41), "");
    EXPECT_EQ(notificationIdentifierTypeFromInteger(41), 0);
    EXPECT_EQ(
        notificationIdentifierTypeFromString("kVLNotificationIdentifierTypeAutouploadFailedForLargeFilesActivity"), 0)
        << "only the spelling with \"Autouploa\" is known";
}

// As with the identifiers, the array index is the value. The null entry holds place 36 open, so
// that "Count" stays at 37 and the names before it keep their numbers.
TEST(NotificationRulesTest, ActionTypesConvertBothWaysAndThirtySixHasTheEmptyString) {
    const char* names[] = {"None",
                           "Dismiss",
                           "DetailDisplay",
                           "LinkSettingsRemoteAccess",
                           "LinkHelpRemoteAccess",
                           "LinkSettingsDropbox",
                           "LinkHelpDropbox",
                           "LinkSettingsGoogleDrive",
                           "LinkHelpGoogleDrive",
                           "LinkSettingsCloudSetup",
                           "LinkHelpCloudSetup",
                           "LinkSettingsEcoMode",
                           "LinkHelpEcoMode",
                           "LinkSettingsSecurity",
                           "LinkHelpSecurity",
                           "LinkHelpSoftwareUpdate",
                           "LinkAppStoreRating",
                           "LinkHelpTourOfTheApp",
                           "LinkHelpBuildingMediaLibrary",
                           "LinkHelpEnjoyMedia",
                           "AutoUpload",
                           "LinkHelpManagingContent",
                           "LinkPlayVideo",
                           "LinkOpenNotifications",
                           "LinkOpenConnectToTheInternet",
                           "LinkOpenConnectToTheZRVDevice",
                           "LinkStreamingService",
                           "LinkOpenWelcome",
                           "DRMContent",
                           "FerrowynCard",
                           "SharedFoldersCard",
                           "FerrowynActionSheet",
                           "DatabaseIndexingModalDisplay",
                           "AutoUploadFailedForLargeItems",
                           "SecureWirelessNetwork",
                           "SecureRouterConnection",
                           nullptr,
                           "Count"};
    // 37 is the highest index the loop reads, so 38 entries are needed before it may run.
    ASSERT_EQ(std::size(names), 38u);
    for (long value = 0; value <= 37; ++value) {
        // The null entry has to be tested before the join, because adding a null pointer to a
        // std::string is undefined. For 36 the expected text is therefore empty, without even the
        // prefix.
        const std::string string = names[value] ? std::string("kVLNotificationActionType") + names[value] : "";
        EXPECT_EQ(stringFromNotificationActionType(value), string) << value;
        // The way back from a string is checked only where there is a name. For 36 it cannot hold:
        // 36 gives "", and "" gives 0.
        if (names[value]) {
            EXPECT_EQ(notificationActionTypeFromString(string), value) << string;
        }
        // The integer check covers 36 too, so a value kept as a number survives where one kept as
        // a string would come back as 0.
        EXPECT_EQ(notificationActionTypeFromInteger(value), value);
    }
    EXPECT_EQ(notificationActionTypeFromString(""), 0) << "the empty string of 36 reads as None";
    // Ties the gap in the table to its constant; if the enumerator moved, the null entry would
    // have to move with it.
    EXPECT_EQ(kVLNotificationActionRetryImport, 36);
    EXPECT_EQ(stringFromNotificationActionType(38), "");
    EXPECT_EQ(notificationActionTypeFromInteger(38), 0);
}

// Three more enumerations follow the same pattern as the notification types: each end marker has a
// string and is in range, and the first integer after it reads as 0. The detail types at the end
// have integers only.
TEST(NotificationRulesTest, DisplayStatusActivityAndDetailTypesConvertWithTheirEndMarkers) {
    const NotifStringCase display[] = {{0, "kVLDetailDisplayTypeNone"},
                                       {1, "kVLDetailDisplayTypeModal"},
                                       {2, "kVLDetailDisplayTypePush"},
                                       {3, "kVLDetailDisplayTypeCount"}};
    for (const auto& c : display) {
        EXPECT_EQ(stringFromDetailDisplayType(c.value), c.string);
        EXPECT_EQ(detailDisplayTypeFromString(c.string), c.value);
    }
    // The end marker here is 3, so 4 is the first value to be refused.
    EXPECT_EQ(detailDisplayTypeFromInteger(4), 0);
    const NotifStringCase status[] = {
        {0, "kVLActivityStatusTypeUnknown"},    {1, "kVLActivityStatusTypeWaiting"},
        {2, "kVLActivityStatusTypeInProgress"}, {3, "kVLActivityStatusTypePaused"},
        {4, "kVLActivityStatusTypeCancelled"},  {5, "kVLActivityStatusTypeFailed"},
        {6, "kVLActivityStatusTypeComplete"},   {7, "kVLActivityStatusTypeCount"},
    };
    for (const auto& c : status) {
        EXPECT_EQ(stringFromActivityStatusType(c.value), c.string);
        EXPECT_EQ(activityStatusTypeFromString(c.string), c.value);
    }
    // 7 is the end marker of the statuses, which makes 8 the first one out of range.
    EXPECT_EQ(activityStatusTypeFromInteger(8), 0);
    const NotifStringCase activity[] = {
        {0, "kVLActivityTypeUnknown"},       {1, "kVLActivityTypeUpload"},
        {2, "kVLActivityTypeAutoUpload"},    {3, "kVLActivityTypeDownload"},
        {4, "kVLActivityTypeMove"},          {5, "kVLActivityTypeCopy"},
        {6, "kVLActivityTypeDelete"},        {7, "kVLActivityTypePin"},
        {8, "kVLActivityTypeRename"},        {9, ""},
        {10, "kVLActivityTypeCreateFolder"}, {11, "kVLActivityTypeImport"},
        {12, "kVLActivityTypeCount"},
    };
    // Row 9 is checked in one direction only. Its expected string is empty, and an empty string
    // reads back as 0, so the reverse check is skipped for it.
    for (const auto& c : activity) {
        EXPECT_EQ(stringFromActivityType(c.value), c.string) << c.value;
        if (*c.string) {
            EXPECT_EQ(activityTypeFromString(c.string), c.value);
        }
    }
    EXPECT_EQ(activityTypeFromString(""), 0);
    EXPECT_EQ(activityTypeFromInteger(9), 9) << "9 is in range, it only has no string";
    EXPECT_EQ(activityTypeFromInteger(13), 0);
    // Detail types have no string form.
    EXPECT_EQ(stringFromDetailType(0), "");
    // 1 is a valid detail type, as the integer check below shows, and still has no string. An
    // empty string here therefore does not mean that the value was out of range.
    EXPECT_EQ(stringFromDetailType(1), "");
    EXPECT_EQ(detailTypeFromString("anything"), 0);
    // The range is 0 to 1: 1 is kept and 2 falls to 0.
    EXPECT_EQ(detailTypeFromInteger(1), 1);
    EXPECT_EQ(detailTypeFromInteger(2), 0);
}

// MARK: - Rules

/// The rules that read stored notifications.
class NotificationRulesStoreTest : public NotificationStoreFixture {};

// Three rules are read for each identifier type. In the table every replaceable type is also
// unique, and the types that may not be dismissed (18, 19, 20, 27 and 28) are all replaceable
// ones. The types that need not be unique are 0, 32, 37, 38 and 40.
TEST_F(NotificationRulesStoreTest, UniquenessReplacementAndDismissalFollowTheTable) {
    // U: unique, R: replaceable, D: may be dismissed without completing it
    // (for a non-compulsory notification whose action is not DetailDisplay).
    const struct {
        // Equal to the row's position, but written out so that a row can be read alone and a
        // failure can name it.
        long identifier;
        bool unique, replaceable, dismissable;
    } table[] = {
        {0, false, false, true},  {1, true, false, true},   {2, true, false, true},   {3, true, false, true},
        {4, true, false, true},   {5, true, false, true},   {6, true, false, true},   {7, true, false, true},
        {8, true, false, true},   {9, true, false, true},   {10, true, false, true},  {11, true, false, true},
        {12, true, false, true},  {13, true, false, true},  {14, true, false, true},  {15, true, false, true},
        {16, true, false, true},  {17, true, false, true},  {18, true, true, false},  {19, true, true, false},
        {20, true, true, false},  {21, true, true, true},   {22, true, false, true},  {23, true, false, true},
        {24, true, true, true},   {25, true, true, true},   {26, true, true, true},   {27, true, true, false},
        {28, true, true, false},  {29, true, true, true},   {30, true, true, true},   {31, true, false, true},
        {32, false, false, true}, {33, true, false, true},  {34, true, false, true},  {35, true, false, true},
        {36, true, false, true},  {37, false, false, true}, {38, false, false, true}, {39, true, false, true},
        {40, false, false, true},
    };
    // One row for each identifier type from 0 to the end marker 40, so a type added to the
    // enumeration needs a row here as well.
    ASSERT_EQ(std::size(table), 41u);
    // One unsaved notification serves all rows. Each pass therefore has to set identifier,
    // compulsory flag and action anew, or it would inherit the compulsory state that the previous
    // row left behind.
    auto notification = VLMessageNotification::notification(context());
    VLMessageNotification& unsaved = *notification;
    for (const auto& row : table) {
        // Uniqueness and replacement depend on the identifier alone and take the bare integer;
        // dismissal also looks at the compulsory flag and the action, so it needs the whole
        // object.
        EXPECT_EQ(notificationIdentifierRequiresUniqueness(row.identifier), row.unique) << row.identifier;
        EXPECT_EQ(notificationIdentifierCanBeReplaced(row.identifier), row.replaceable) << row.identifier;
        unsaved.setNotificationIdentifierType(row.identifier);
        // With the flag off and a plain dismiss action, nothing but the identifier can forbid the
        // dismissal, so the answer must equal the table's column.
        unsaved.setCompulsory(false);
        unsaved.setActionType(kVLNotificationActionTypeDismiss);
        EXPECT_EQ(canDismissNotificationWithoutCompletion(&unsaved), row.dismissable) << row.identifier;
        // Only the action changes here. It must turn the answer to false even for rows such as 1,
        // where the identifier would allow dismissal.
        unsaved.setActionType(kVLNotificationActionTypeDetailDisplay);
        EXPECT_FALSE(canDismissNotificationWithoutCompletion(&unsaved)) << row.identifier;
        // The action is put back before the flag is set, so that a false answer can only come from
        // the flag or the identifier and not from the detail display.
        unsaved.setActionType(kVLNotificationActionTypeDismiss);
        unsaved.setCompulsory(true);
        EXPECT_FALSE(canDismissNotificationWithoutCompletion(&unsaved)) << row.identifier;
    }
    // No notification at all answers false and must not be dereferenced.
    EXPECT_FALSE(canDismissNotificationWithoutCompletion(nullptr));
}

// Completion follows from the type for tasks and lessons, and from the identifier for 21. The row
// with 21 is an alert, and the other alert, 24, does not complete, so the identifier must be what
// decides there.
TEST_F(NotificationRulesStoreTest, DismissingTasksLessonsAndLowMemoryCompletesThem) {
    const struct {
        long type, identifier;
        bool completes;
    } cases[] = {
        {kVLNotificationTypeAlert, 24, false}, {kVLNotificationTypeWarning, 22, false},
        {kVLNotificationTypeTask, 12, true},   {kVLNotificationTypeLesson, 33, true},
        {kVLNotificationTypeAlert, 21, true},  {kVLNotificationTypeActivity, 38, false},
        {VLNotificationTypeUnknown, 0, false},
    };
    auto notification = VLMessageNotification::notification(context());
    VLMessageNotification& unsaved = *notification;
    for (const auto& c : cases) {
        // Both attributes are set on every pass because the same object is reused; a task type
        // left over from an earlier row would make a later one complete.
        unsaved.setNotificationType(c.type);
        unsaved.setNotificationIdentifierType(c.identifier);
        EXPECT_EQ(notificationUserDismissalTriggersNotificationCompletion(&unsaved), c.completes) << c.identifier;
    }
    EXPECT_FALSE(notificationUserDismissalTriggersNotificationCompletion(nullptr));
    // A dummy item stands for a row in the list and not for a message notification, so dismissing
    // it has nothing to complete. The rule must accept such an object and answer false.
    auto row = VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeDownloadsGroup);
    EXPECT_FALSE(notificationUserDismissalTriggersNotificationCompletion(row.get()));
}

// The map is not one to one: operations 3 and 5 to 10 all become activity 6, the delete type, so
// the operation cannot be recovered from the activity. 12, 13 and 15 become 0, as do the
// out-of-range -1 and 99.
TEST(NotificationRulesTest, FileOperationTypesMapToActivityTypes) {
    const struct {
        long operation, activity;
    } map[] = {{0, 0}, {1, 4},  {2, 5},  {3, 6},  {4, 7},  {5, 6},   {6, 6},  {7, 6},  {8, 6},
               {9, 6}, {10, 6}, {11, 8}, {12, 0}, {13, 0}, {14, 10}, {15, 0}, {-1, 0}, {99, 0}};
    // The operation is streamed into the message because several rows expect the same activity,
    // and the expected value alone would not tell which one failed.
    for (const auto& m : map) EXPECT_EQ(activityTypeFromFileOperationType(m.operation), m.activity) << m.operation;
}

// MARK: - Activity texts

TEST(NotificationRulesTest, ActivityTitlesByTypeAndStatusIncludeTheirOwnFailureTexts) {
    // Columns: status 6, 0, 2, 3, 1, 4, 5, 7.
    const struct {
        // The types are not in numeric order: 7, 9 and 0 come last, as those with no title for any
        // status.
        long type;
        // One title per status, in the column order given above and not in numeric order. For type
        // 1 the fifth text belongs to status 1 and is "Upload queued". The comparison is exact,
        // down to the single "l" in "Download canceled".
        const char* texts[8];
    } table[] = {
        {1,
         {"Upload complete", "Upload in progress", "Upload in progress", "Upload in progress", "Upload queued",
          "Upload cancelled", "Upload failed", "Upload failed"}},
        // Finished automatic uploads read as plain uploads do.
        {2,
         {"Upload complete", "Auto Upload in Progress", "Auto Upload in Progress", "Auto Upload in Progress",
          "Auto Upload in Progress", "Upload cancelled", "Upload failed", "Upload failed"}},
        {3,
         {"Download complete", "Download in progress", "Download in progress", "Download in progress",
          "Download queued", "Download canceled", "Download failed", "Download failed"}},
        {4,
         {"Move complete", "Move in progress", "Move in progress", "Move in progress", "Move queued", "Move cancelled",
          "Move failed", "Move failed"}},
        {5,
         {"Copy complete", "Copy in progress", "Copy in progress", "Copy in progress", "Copy queued", "Copy cancelled",
          "Copy failed", "Copy failed"}},
        {6,
         {"Delete complete", "Delete in progress", "Delete in progress", "Delete in progress", "Delete queued",
          "Delete cancelled", "Delete failed", "Delete failed"}},
        {8,
         {"Rename complete", "Rename in progress", "Rename in progress", "Rename in progress", "Rename queued",
          "Rename cancelled", "Rename failed", "Rename failed"}},
        {10,
         {"New folder created", "New folder created", "New folder created", "New folder created", "New folder created",
          "Create folder cancelled", "Create folder failed", "Create folder failed"}},
        {11, {"Import complete", "", "", "", "", "Import cancelled", "", ""}},
        {7, {"", "", "", "", "", "", "", ""}},
        {9, {"", "", "", "", "", "", "", ""}},
        {0, {"", "", "", "", "", "", "", ""}},
    };
    // Must stay in the same order as the columns, since one index picks both the status and the
    // expected text. Status 7, the end marker, reads like a failure in the types that have a
    // failure text.
    const long statuses[8] = {6, 0, 2, 3, 1, 4, 5, 7};
    for (const auto& row : table) {
        // The third argument is null, so no notification can supply a folder name. That is why
        // type 10 expects the general "New folder created"; the next test covers the title with a
        // name.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(activityTitleForTypeAndStatus(row.type, statuses[i], nullptr), row.texts[i])
                << "type " << row.type << " status " << statuses[i];
    }
}

// With a stored activity at hand, the title of a finished folder creation takes the folder's name
// from it, in place of the "New" used when there is none.
TEST_F(NotificationRulesStoreTest, TheCreateFolderTitleNamesTheStoredTargetFolder) {
    auto activity = VLActivityNotification::notification(context());
    activity->setActivityType(kVLActivityTypeCreateFolder);
    activity->setActivityStatus(kVLActivityStatusTypeComplete);
    activity->setTargetFolder("Holidays");
    EXPECT_EQ(activity->friendlyTitle(), "Holidays folder created");
    // The message says "1 folder created" although no item counts were set on this activity, so it
    // does not depend on them.
    EXPECT_EQ(activity->friendlyMessage(), "1 folder created");
    // The same object with only its status changed: the failure title leaves out the folder name
    // even though the target folder is still set.
    activity->setActivityStatus(kVLActivityStatusTypeFailed);
    EXPECT_EQ(activity->friendlyTitle(), "Create folder failed");
}

// Move, copy and delete give a count, with "file" or "files" chosen by the total: 0 of 1 gives
// "file", 2 of 3 gives "files". Upload, download and import list the source names instead,
// percent-decoded and one per line. A rename shows both names, and type 7 has no message.
TEST_F(NotificationRulesStoreTest, StoredActivityMessagesCountFilesDoneBeforeTotalAndKeepTheRenameExtension) {
    const struct {
        const char* name;
        long type;
        // Total comes first in the row but second in the message: 3 and 2 read as "2 of 3 files
        // moved".
        long total, done;
        // An empty optional leaves the attribute without a value. For a rename this matters: with
        // no target the message is the source name alone, without quotes or "to". With
        // "Old%20Name.mp4" and "New" it borrows ".mp4" from the source and gives 'New.mp4'.
        std::optional<std::string> source, target;
        const char* message;
    } cases[] = {
        {"one moved", 4, 1, 1, "a.mp4", std::nullopt, "1 of 1 file moved"},
        {"two of three moved", 4, 3, 2, "a.mp4", std::nullopt, "2 of 3 files moved"},
        {"copied", 5, 5, 2, std::nullopt, std::nullopt, "2 of 5 files copied"},
        {"deleted", 6, 1, 0, std::nullopt, std::nullopt, "0 of 1 file deleted"},
        {"upload gives the source", 1, 1, 1, "Beach%20Day.jpg", std::nullopt, "Beach Day.jpg"},
        {"download, two files", 3, 2, 2, "a.mp4#$#b.mp4", std::nullopt, "a.mp4\nb.mp4"},
        {"rename with extension", 8, 1, 1, "Old%20Name.mp4", "New", "'Old Name.mp4' to 'New.mp4'"},
        {"rename without target", 8, 1, 1, "Old.mp4", std::nullopt, "Old.mp4"},
        {"create folder", 10, 1, 1, std::nullopt, "Holidays", "1 folder created"},
        {"import", 11, 1, 1, "IMG_1.jpg", std::nullopt, "IMG_1.jpg"},
        {"pin", 7, 1, 1, "x", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // A fresh activity for each row, so no source, target or count can carry over from the one
        // before.
        auto activity = VLActivityNotification::notification(context());
        activity->setActivityType(c.type);
        activity->setNrOfSourceItems(c.total);
        activity->setNrOfCompleteItems(c.done);
        activity->setSourceFiles(c.source);
        // Creating a folder keeps its target in the folder attribute; the other types keep theirs
        // in the target files. The table has one column for both, so the type decides where it
        // goes.
        if (c.type == 10)
            activity->setTargetFolder(c.target);
        else
            activity->setTargetFiles(c.target);
        EXPECT_EQ(activityMessageForNotification(activity.get()), c.message) << c.name;
    }
    EXPECT_EQ(activityMessageForNotification(nullptr), "");
    // A message notification is a valid object but carries no activity, and the function answers
    // with an empty text instead of failing.
    auto notActivity = VLMessageNotification::notification(context());
    EXPECT_EQ(activityMessageForNotification(notActivity.get()), "") << "an unrecognised object";
}

// A running row takes its text from an information dictionary instead of stored attributes. The
// first rows each drop the source before them, so "title" wins over "url" when both are present.
// Paths are cut to their last component and decoded: "/static/Data/Movies/Big%20Film.mkv" reads
// "Big Film.mkv".
TEST(NotificationRulesTest, RunningRowMessagesFallBackFromTitleToURLToSourceFilesToSourceFolder) {
    const struct {
        const char* name;
        long type;
        // For the counting types the total can come from "totalOperations", from
        // "itemsInProgressCount", or from the length of "items", which gives 3 for a, b and c. A
        // missing "completedOperations" counts as 0, hence "0 of 1 file moved".
        pf::Dictionary info;
        const char* message;
    } cases[] = {
        {"title", 3, pf::Dictionary{{"title", "My%20Song.mp3"}, {"url", "/static/Data/other.mp3"}}, "My Song.mp3"},
        {"url", 3, pf::Dictionary{{"url", "/static/Data/Movies/Big%20Film.mkv"}}, "Big Film.mkv"},
        {"sourceFiles", 1, pf::Dictionary{{"sourceFiles", "a.jpg#$#b.jpg"}}, "a.jpg\nb.jpg"},
        {"sourceFolder", 1, pf::Dictionary{{"sourceFolder", "/static/Data/Holiday%20Photos"}}, "Holiday Photos"},
        {"nothing", 1, pf::Dictionary{}, ""},
        {"total", 5, pf::Dictionary{{"totalOperations", 4}, {"completedOperations", 1}}, "1 of 4 files copied"},
        {"in progress count", 4, pf::Dictionary{{"itemsInProgressCount", 1}}, "0 of 1 file moved"},
        {"items", 6,
         pf::Dictionary{{"items", pf::Array{pf::Value("a"), pf::Value("b"), pf::Value("c")}},
                        {"completedOperations", 3}},
         "3 of 3 files deleted"},
        {"rename without target", 8, pf::Dictionary{{"title", "Clip.mov"}}, "Clip.mov"},
    };
    for (const auto& c : cases) {
        // Each row is built in progress with its own dictionary, and then goes through the same
        // message function that stored activities use.
        auto row = VLDummyActivityItem::dummyActivityItemWithType(c.type, kVLActivityStatusTypeInProgress, 0, c.info);
        EXPECT_EQ(activityMessageForNotification(row.get()), c.message) << c.name;
    }
}

// MARK: - Information dictionaries

TEST(NotificationRulesTest, InformationDictionariesBecomeActivityDictionariesWithTheirCoercions) {
    // Passed in as a date already, so this row shows that a date comes out as it went in, beside
    // the finish date that arrives as a number.
    const pf::Date start = pf::Date::dateWithTimeIntervalSince1970(1000);
    const struct {
        const char* name;
        pf::Dictionary information;
        // The complete result and not a selection of it, because the number of entries is compared
        // too.
        pf::Dictionary expected;
    } cases[] = {
        {"url and progress", pf::Dictionary{{"url", "/static/Data/a.mp4"}, {"progress", 0.5}},
         pf::Dictionary{{"sourceFiles", "/static/Data/a.mp4"}, {"activityProgress", 0.5}}},
        {"total as a whole-number string", pf::Dictionary{{"totalOperations", "12"}},
         pf::Dictionary{{"nrOfSourceItems", 12}}},
        {"progress as a string", pf::Dictionary{{"progress", "0.25"}}, pf::Dictionary{{"activityProgress", 0.25}}},
        {"items joined", pf::Dictionary{{"items", pf::Array{pf::Value("a"), pf::Value("b")}}},
         pf::Dictionary{{"sourceFiles", "a#$#b"}}},
        {"folders", pf::Dictionary{{"containingFolderName", "Music"}, {"destinationFolderURL", 7}},
         pf::Dictionary{{"sourceFolder", "Music"}, {"targetFolder", "7"}}},
        {"dates", pf::Dictionary{{"startDateForCurrentOperation", start}, {"finishDateForCurrentOperation", 2000}},
         pf::Dictionary{{"creationTime", start}, {"completionTime", pf::Date::dateWithTimeIntervalSince1970(2000)}}},
        {"rename", pf::Dictionary{{"oldName", "a.mp4"}, {"newName", "b"}, {"completedOperations", 1}},
         pf::Dictionary{{"sourceFiles", "a.mp4"}, {"targetFiles", "b"}, {"nrOfCompleteItems", 1}}},
        {"download temp", pf::Dictionary{{"downloadTempURL", "/tmp/a.part"}},
         pf::Dictionary{{"targetFiles", "/tmp/a.part"}}},
        {"unknown keys pass", pf::Dictionary{{"operationType", 2}, {"progressID", 99}},
         pf::Dictionary{{"operationType", 2}, {"progressID", 99}}},
        {"a value that is no number passes", pf::Dictionary{{"progress", pf::Array{}}},
         pf::Dictionary{{"activityProgress", pf::Array{}}}},
    };
    for (const auto& c : cases) {
        const pf::Dictionary converted = convertDictionaryForActivityNotification(c.information);
        // The loop below visits only the expected keys, so this is the check that catches an extra
        // one, such as an old key left in beside its new name.
        EXPECT_EQ(converted.size(), c.expected.size()) << c.name;
        for (const auto& [key, value] : c.expected) {
            const pf::Value& got = converted[key];
            // Numbers are compared as doubles, so it makes no difference whether a count came out
            // as a whole number or as a floating-point one. Dates are kept out of this branch and
            // must be equal as dates.
            if (value.isNumber() && !value.isDate()) {
                EXPECT_DOUBLE_EQ(got.doubleValue(), value.doubleValue()) << c.name << " " << key;
            } else {
                // Strings, dates and arrays are compared as whole values; the description is
                // printed because they would not be readable otherwise.
                EXPECT_TRUE(got.isEqual(value)) << c.name << " " << key << ": " << got.description();
            }
        }
    }
}

// The winning key stands last in some of the dictionaries and first in others, so the outcome
// cannot rest on the order in which the keys were written. A key that already has its activity
// name outranks every information key: "sourceFiles" beats "oldName".
TEST(NotificationRulesTest, SeveralInformationKeysForOneActivityKeyFollowAFixedPrecedence) {
    // sourceFiles: oldName > title > items > url; targetFiles: newName >
    // downloadTempURL; nrOfSourceItems: totalOperations > itemsInProgressCount.
    const struct {
        const char* name;
        pf::Dictionary information;
        // Just the one key in dispute is looked up; the rest of the converted dictionary is the
        // previous test's concern.
        const char* key;
        pf::Value expected;
    } cases[] = {
        {"oldName over all",
         pf::Dictionary{{"url", "u"}, {"title", "t"}, {"items", pf::Array{pf::Value("i")}}, {"oldName", "o"}},
         "sourceFiles", "o"},
        {"title over items and url", pf::Dictionary{{"url", "u"}, {"items", pf::Array{pf::Value("i")}}, {"title", "t"}},
         "sourceFiles", "t"},
        {"items over url", pf::Dictionary{{"url", "u"}, {"items", pf::Array{pf::Value("i")}}}, "sourceFiles", "i"},
        {"newName over the temporary file", pf::Dictionary{{"newName", "n"}, {"downloadTempURL", "d"}}, "targetFiles",
         "n"},
        {"total over in progress", pf::Dictionary{{"itemsInProgressCount", 3}, {"totalOperations", 9}},
         "nrOfSourceItems", 9},
        {"an activity key given itself wins", pf::Dictionary{{"sourceFiles", "s"}, {"oldName", "o"}}, "sourceFiles",
         "s"},
    };
    for (const auto& c : cases) {
        const pf::Dictionary converted = convertDictionaryForActivityNotification(c.information);
        EXPECT_TRUE(converted[c.key].isEqual(c.expected)) << c.name << ": " << converted[c.key].description();
    }
}

// MARK: - Lists

TEST(NotificationRulesTest, ParameterListsJoinAndSplitOnTheDelimiter) {
    EXPECT_EQ(kVLNotificationStringDelimiter, std::string("#$#"));
    // Elements that are not strings are written in their string form, so the number 2 becomes "2",
    // and splitting the text again would give a string in its place.
    EXPECT_EQ(joinNotificationList(pf::Array{pf::Value("a"), pf::Value(2), pf::Value("c")}), "a#$#2#$#c");
    EXPECT_EQ(joinNotificationList(pf::Array{}), std::nullopt);
    EXPECT_EQ(joinNotificationList(std::nullopt), std::nullopt);
    const auto split = splitNotificationList(std::string("x#$#y"));
    // The optional is asserted before it is dereferenced, and the size before the elements are
    // indexed.
    ASSERT_TRUE(split);
    ASSERT_EQ(split->size(), 2u);
    EXPECT_EQ((*split)[0].stringValue(), "x");
    EXPECT_EQ((*split)[1].stringValue(), "y");
    // Text made only of spaces counts as empty, so it does not become a list with one blank
    // element.
    EXPECT_EQ(splitNotificationList(std::string("  ")), std::nullopt);
    EXPECT_EQ(splitNotificationList(std::string()), std::nullopt);
    EXPECT_EQ(splitNotificationList(std::nullopt), std::nullopt);
}

// MARK: - Templates

/// The identifier types that the adders and the seeding look up.
const long kNotifTemplateIdentifiers[] = {1,  2,  3,  4,  7,  8,  9,  10, 12, 13, 18,
                                          19, 20, 21, 22, 23, 31, 33, 34, 35, 36, 39};

TEST(NotificationRulesTest, TheBundleHoldsATemplateForEveryIdentifierTypeLookedUp) {
    // The path is static state shared by the whole process. Clearing it first makes this test read
    // the bundle's resource, whichever test ran before it.
    VLNotificationTemplates::setResourcePathForTesting(std::nullopt);
    for (long identifier : kNotifTemplateIdentifiers) {
        const auto entry = dictionaryRepresentationForIdentifierType(identifier);
        // Asserted and not merely expected, because the lines below dereference the entry.
        ASSERT_TRUE(entry) << identifier;
        // The entry has to name the identifier it was looked up by, which catches a template filed
        // under the wrong key.
        EXPECT_EQ((*entry)[kVLNotificationIdentifierTypeKey].stringValue(),
                  stringFromNotificationIdentifierType(identifier));
        EXPECT_FALSE((*entry)[kVLNotificationTitleKey].stringValue().empty()) << identifier;
        EXPECT_EQ((*entry)[kVLNotificationDeviceIDKey].stringValue(), "") << "blank: every device";
        // An unknown or missing type string reads as 0, so the lower bound of 1 rejects a misspelt
        // type. The upper bound of 4 keeps out activities, which are 5, and the end marker.
        const long type = notificationTypeFromString((*entry)[kVLNotificationTypeKey].stringValue());
        EXPECT_GE(type, kVLNotificationTypeAlert) << identifier;
        EXPECT_LE(type, kVLNotificationTypeLesson) << identifier;
        // A template may leave the class blank; if it gives one, it must be one of these two.
        const std::string className = (*entry)[kVLNotificationClassKey].stringValue();
        EXPECT_TRUE(className.empty() || className == kVLMessageNotificationIdentifier ||
                    className == kVLFlowNotificationIdentifier)
            << identifier;
    }
    // Lessons and getting-started cards are lessons, the cloud set-up tasks are tasks.
    for (long lesson : {1L, 2L, 3L, 4L, 7L, 8L, 9L, 10L, 33L, 34L, 35L, 36L, 39L})
        EXPECT_EQ((*dictionaryRepresentationForIdentifierType(lesson))[kVLNotificationTypeKey].stringValue(),
                  "kVLNotificationTypeLesson");
    for (long task : {12L, 13L})
        EXPECT_EQ((*dictionaryRepresentationForIdentifierType(task))[kVLNotificationTypeKey].stringValue(),
                  "kVLNotificationTypeTask");
    // The low-battery message takes the level, the low-memory one the device name three times.
    EXPECT_NE((*dictionaryRepresentationForIdentifierType(19))[kVLNotificationMessageKey].stringValue().find("%@"),
              std::string::npos);
    const std::string lowMemory =
        (*dictionaryRepresentationForIdentifierType(21))[kVLNotificationMessageKey].stringValue();
    std::size_t placeholders = 0;
    // Each search starts two characters on, just behind the "%@" found last, so no placeholder is
    // counted twice and the loop is sure to advance.
    for (std::size_t at = lowMemory.find("%@"); at != std::string::npos; at = lowMemory.find("%@", at + 2))
        ++placeholders;
    EXPECT_EQ(placeholders, 3u);
    // 32 is a valid identifier type with a string of its own, so a lookup can fail for a known
    // type and callers have to test the result.
    EXPECT_FALSE(dictionaryRepresentationForIdentifierType(32)) << "no template for the debug notices";
    EXPECT_FALSE(dictionaryRepresentationForIdentifierType(0));
    EXPECT_FALSE(dictionaryRepresentationForIdentifierType(41));
}

// The same file is read by the project's reader and by Python, and both are turned into the same
// lines of key, type, action and title. A difference in any of these fields shows up as a
// difference between two texts.
TEST(NotificationRulesTest, TheTemplateResourceIsAnXMLPropertyListPythonReadsTheSame) {
    const auto path = pf::Bundle::mainBundle()->pathForResource("Notifications", "plist");
    ASSERT_TRUE(path);
    {
        std::ifstream in(*path);
        std::string head;
        std::getline(in, head);
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix. A property list in binary form would fail it.
        EXPECT_EQ(head.rfind("<?xml", 0), 0u) << "an XML property list";
    }
    const pf::Value ours = pf::PropertyList::propertyListWithContentsOfFile(*path);
    // The dictionary is dereferenced further down, so any other root has to end the test here.
    ASSERT_TRUE(ours.isDictionary());
    // Python's reader lists every entry with its type, title and action.
    const std::string script =
        "import plistlib,sys\n"
        "d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "for k in sorted(d): print(k, d[k]['notificationType'], d[k]['actionType'], d[k]['title'], sep='|')\n";
    const std::string scriptPath = pf::Home::root() + "/read_templates.py";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the script before Python is started on it.
    std::ofstream(scriptPath) << script;
    std::string out;
    // Error output is merged into the text, so a Python traceback appears in the failed
    // comparison. If the process cannot be started, the text stays empty and the comparison fails
    // as well. The quotes keep paths with spaces in one piece.
    if (FILE* p = popen(("/usr/bin/python3 '" + scriptPath + "' '" + *path + "' 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    std::string expected;
    std::vector<std::string> keys;
    for (const auto& [key, value] : *ours.dictionary()) keys.push_back(key);
    // The script prints its keys sorted, so these have to be sorted too; the order in which the
    // dictionary is walked is not relied upon.
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
        const pf::Value& entry = (*ours.dictionary())[key];
        // Has to match the script's print call exactly: the same four fields, "|" between them and
        // a newline at the end.
        expected += key + "|" + entry["notificationType"].stringValue() + "|" + entry["actionType"].stringValue() +
                    "|" + entry["title"].stringValue() + "\n";
    }
    EXPECT_EQ(out, expected);
    // The earlier test shows that each listed identifier has a template; the equal count adds that
    // the resource holds no others. A new template therefore needs an entry in the list as well.
    EXPECT_EQ(keys.size(), std::size(kNotifTemplateIdentifiers));
}

// Three ways for the resource to be unusable: no file, a file cut off in the middle of a key, and
// a well-formed property list whose root is an array. Each must answer with no template and
// without an error reaching the caller.
TEST(NotificationRulesTest, AMissingOrMalformedResourceAnswersNoTemplate) {
    pftest::TempHome home;
    const std::string missing = home.path() + "/Nothing.plist";
    const std::string malformed = home.path() + "/Broken.plist";
    std::ofstream(malformed) << "<?xml version=\"1.0\"?><plist><dict><key>kVLNotificationIdentifierTypeWelcome";
    const std::string wrongKind = home.path() + "/Array.plist";
    std::ofstream(wrongKind)
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>";
    for (const std::string& path : {missing, malformed, wrongKind}) {
        // The new path has to take effect at once. If templates loaded earlier were still served
        // after this call, the lookups below would succeed and the test would fail.
        VLNotificationTemplates::setResourcePathForTesting(path);
        // Both identifiers do have a template in the bundle, so an empty answer can only come from
        // the replaced resource.
        EXPECT_FALSE(dictionaryRepresentationForIdentifierType(kVLNotificationIdentifierTypeWelcome)) << path;
        EXPECT_FALSE(dictionaryRepresentationForIdentifierType(kVLNotificationIdentifierTypeLowBattery)) << path;
    }
    // Puts the bundle's resource back for the tests that follow, since the path outlives this one.
    // The lookup after it also shows that the earlier failures are not remembered.
    VLNotificationTemplates::setResourcePathForTesting(std::nullopt);
    EXPECT_TRUE(dictionaryRepresentationForIdentifierType(kVLNotificationIdentifierTypeWelcome));
}

// A lookup hands out a copy. Callers fill in the device and the message parameters on it, and
// those values must not reach the next caller through a shared template.
TEST(NotificationRulesTest, ALookupAnswersTheSameEveryTimeAndACopyDoesNotChangeTheTemplate) {
    VLNotificationTemplates::setResourcePathForTesting(std::nullopt);
    auto first = dictionaryRepresentationForIdentifierType(kVLNotificationIdentifierTypeLowBattery);
    ASSERT_TRUE(first);
    // One key that the template already has, though blank, and one that it lacks, so both
    // overwriting and adding are tried.
    first->set(kVLNotificationDeviceIDKey, "UID-A");
    first->set(kVLNotificationMessageParametersKey, "15");
    const auto second = dictionaryRepresentationForIdentifierType(kVLNotificationIdentifierTypeLowBattery);
    ASSERT_TRUE(second);
    // The device is blank again, and not "UID-A" from the first copy.
    EXPECT_EQ((*second)[kVLNotificationDeviceIDKey].stringValue(), "");
    // The parameters must be absent altogether; a blank string left in their place would fail this
    // check.
    EXPECT_FALSE((*second)[kVLNotificationMessageParametersKey].hasValue());
}

}  // namespace
