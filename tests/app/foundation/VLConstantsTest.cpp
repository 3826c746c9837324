/*
 * Checks the application's shared constants and the small process-wide settings kept beside them.
 * Notification names and settings keys are compared by their text, so that no two in a list
 * coincide, and the status functions must return the enumerator names, or an empty string for
 * unknown values. The language table and the deployment settings are global state that outlives a
 * test, so the checks on their initial values need a process in which nothing has set them yet.
 * The table is also read and written from two threads at once.
 */
#include "app/foundation/VLConstants.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/foundation/VLAnalyticsConstants.h"

namespace {

// Two notifications under one name would reach each other's observers.
TEST(VLConstantsTest, NotificationNamesAreDistinct) {
    // The list is kept by hand: a name takes part in the comparison only if it is entered here, so
    // a new notification constant needs a line of its own. Entering a constant twice makes the
    // test fail just as two constants with the same text do. The elements are std::string, so what
    // is compared is the text and not the address of a constant.
    const std::vector<std::string> names = {kVLCacheClearNotification,
                                            kVLFileOperationCancelledNotification,
                                            kVLFileOperationConfirmedNotification,
                                            kVLGetBatteryStatusFinishedNotification,
                                            kVLAdvancedStatusScreenGetChannelNotification,
                                            kVLAdvancedStatusScreenGetConnectedClientsNotification,
                                            kVLAdvancedStatusScreenRegisteClientNotification,
                                            kVLAdvancedStatusScreenGetNetworkInfoNotification,
                                            kVLAdvancedStatusScreenRequestGetDataRatesNotification,
                                            kVLGetNetworkSecurityStatusFinishedNotification,
                                            kVLChangeNetworkSecurityFinishedNotification,
                                            kVLGetNetworkDetailsFinishedNotification,
                                            kVLSetNetworkDetailsFinishedNotification,
                                            kVLGetNetworkPreferredFinishedNotification,
                                            kVLSetNetworkPreferredFinishedNotification,
                                            kVLGetNetworkSecureFinishedNotification,
                                            kVLSetNetworkSecureFinishedNotification,
                                            kVLAdvancedScreenStatusFinishedNotification,
                                            kVLDeleteDownloadedItemNotification,
                                            VLTransferFileBetweenAppsNotification,
                                            kVLDownloadResumedNotification,
                                            kVLWANDownloadFinishedOrFailedNotification,
                                            kVLWANDownloadFinishedNotification,
                                            kVLLanguageChangedNotification,
                                            kVLPrefetchModeChangedMotification,
                                            kVLGetCloudRootFoldersFinishedNotification,
                                            kVLDisableDropboxFinishedNotification,
                                            kVLGetDropboxFoldersFinishedNotification,
                                            kVLSetDropboxSyncFolderFinishedNotification,
                                            kVLGetDropboxSyncFoldersFinishedNotification,
                                            kVLDropboxStartSyncFinishedNotification,
                                            kVLCancelDropboxSyncFinishedNotification,
                                            kVLGetDropboxAuthorizedFinishedNotification,
                                            kVLGetDropboxSyncStatusFinishedNotification,
                                            kVLCloudServiceAuthorizedNotification,
                                            kVLCloudServiceSetGoogleTokenFinishedNotification,
                                            kVLGetMiniDLNAStatusFinishedNotification,
                                            kVLSetSambaStatusFinishedNotification,
                                            kVLGetSambaStatusFinishedNotification,
                                            kVLEconoModeStatusFinishedNotification,
                                            kVLSetEconoModeStatusFinishedNotification,
                                            kVLSetConcurrentModeFinishedNotification,
                                            kVLShowNowPlayingViewNotification,
                                            VLScanWIFINetworksFinishedNotification,
                                            VLGetConnectedNetworkFinishedNotification,
                                            VLGetPasswordForNetworkFinishedNotification,
                                            VLSwitchToAccessPointFinishedNotification,
                                            VLJoinWIFINetworkFinishedNotification,
                                            VLIsAccessPointFinishedNotification,
                                            VLForgetNetworkFinishedNotification,
                                            kVLGetScannerStatusFinishedNotification,
                                            kVLCheckInternetAvailabilityNotification,
                                            VLResolvingBonjourServicesFinishedNotification,
                                            VLResolvedABonjourServicesNotification,
                                            kVLDocumentPreviewNotification,
                                            kVLUploadProgressNotification,
                                            kVLUploadFailedNotification,
                                            kVLUploadFinishedNotification,
                                            kVLAutoUploadProgressNotification,
                                            kVLAutoUploadCanceledNotification,
                                            kVLAutoUploadFailedNotification,
                                            kVLAutoUploadFinishedNotification,
                                            kVLPrepareForBackgroundNotification,
                                            kVLApplicationBecameActiveNotification,
                                            kVLPhotoLoopChangedNotification,
                                            kVLPhotoShuffleChangedNotification,
                                            kVLFetchedMediaCategoryItemInRangeNotification,
                                            kVLFetchedMediaCategoryItemDetailsInRangeNotification,
                                            kConnectedToADifferentPelloranNotification,
                                            kVLRestablishConnectionWithSameDeviceFinishedNotification,
                                            kVLRemoteAccessSignInNotificationFinished,
                                            kVLUpdateRemoteAccessZRVListNotification,
                                            kVLZRVDeviceReachabilityStatusChangedNotification,
                                            kVLZRVDeviceReachabilityStatusCheckFinishedNotification,
                                            kDismissTalmetVideoDownloadControllerNotification,
                                            kVLReestablishConnectionFailedNotification,
                                            kVLStreamingDeviceSeekFinishedNotification,
                                            kVLStreamingDevicePlayStateChanged,
                                            kVLGetDatabaseRebuilTimeEstimatesFinishedNotification,
                                            kVLGetDatabaseRebuidHistoryFinishedNotification,
                                            kVLMusicPlaylistEditFinishedNotification,
                                            kVLMusicPlaylistRenameFinishedNotification,
                                            kVLMusicPlaylistDeleteFinishedNotification,
                                            kVLMusicPlaylistGrantAccessFinishedNotification,
                                            kVLMusicPlaylistCreateFinishedNotification,
                                            kVLMusicPlaylistEditFromiPhoneFinishedNotification,
                                            kVLMusicPlaylistAddToExistingCanceledNotification,
                                            kVLPhotoPlaylistEditFinishedNotification,
                                            kVLPhotoPlaylistRenameFinishedNotification,
                                            kVLPhotoPlaylistDeleteFinishedNotification,
                                            kVLPhotoPlaylistGrantAccessFinishedNotification,
                                            kVLPhotoPlaylistCreateFinishedNotification,
                                            kVLPhotoPlaylistEditFromiPhoneFinishedNotification,
                                            kVLPhotoPlaylistAddToExistingCanceledNotification,
                                            kVLFetchPagesCompleteNotification,
                                            kVLPlaylistFetchFinishedNotification,
                                            kVLAlbumsFetchFinishedNotification,
                                            kVLArtistsFetchFinishedNotification,
                                            kVLGenreFetchFinishedNotification,
                                            kVLFileOperationsFailedNotification,
                                            kVLFileOperationStartedNotification,
                                            kVLRenameFileOrFolderFinishedNotification,
                                            kVLCreateNewFolderFinishedNotification,
                                            kVLRestoreDefaultActionBarNotification,
                                            kVLDocumentBecameAvailableNotification,
                                            kVLDocumentNotAvailableNotification,
                                            kVLSlideShowImageBecameAvailableNotification,
                                            kVLDownloadedForSharingFinishedNotification,
                                            kVLAppDelegateMoviePreparedToPlayNotification,
                                            kVLAppDelegateMovieStoppedNotification,
                                            kVLAppDelegateMusicStoppedNotification,
                                            kVLPlayButtonPressedInBackgroundNotification,
                                            kVLGetCloudStatusFinishedNotification,
                                            kVLGetDropboxAuthUrlFinishedNotification,
                                            kVLSetMiniDLNAStatusFinishedNotification,
                                            VLPartitionChangedNotification,
                                            VLGetMaxClientLimitFinishedNotification,
                                            VLSetMaxClientLimitFinishedNotification,
                                            kVLFileOperationsFinishedNotification,
                                            kVLFileOperationGetProgressNotification,
                                            kVLHintBarClosedByUserNotifications,
                                            kVLUploadCanceledNotification,
                                            kVLFiltersViewControllerClearAllNotification,
                                            kVLAvailableStreamingDeviceListChangedNotification,
                                            kVLStreamingDeviceConnectionChangedNotification,
                                            kVLStreamingDeviceVolumeChangedNotification,
                                            kVLMusicContentWillBePlayed};
    // A set keeps equal strings once, so a shared name makes it smaller than the list: with three
    // names of which two are equal, the set has 2 elements and the list 3. A failure reports the
    // two sizes and not the name, which then has to be looked up in the list.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

// Two settings under one key would overwrite each other.
TEST(VLConstantsTest, SettingsKeysAreDistinct) {
    // Works like the list of notification names, and a new settings key has to be added here as
    // well to be covered. The comparison is exact and case-sensitive, so two keys that differ in a
    // single capital letter count as distinct. Keys are compared only with each other and not with
    // the notification names, so a text used once in each list passes.
    const std::vector<std::string> keys = {kRatewellDeclinedToRate,
                                           kRatewellFirstUseDate,
                                           kRatewellRatedCurrentVersion,
                                           kRatewellReminderRequestDate,
                                           kRatewellSignificantEventCount,
                                           kRatewellTrakingVersion,
                                           kRatewellUseCount,
                                           kUserDefaultAutoUploadDefaultPartitionKey,
                                           kUserDefaultsAutoUploadBackgroundKey,
                                           kUserDefaultsAutoUploadCompletedDateKey,
                                           kUserDefaultsAutoUploadDeleteLocalMediaKey,
                                           kUserDefaultsAutoUploadEnabledKey,
                                           kUserDefaultsAutoUploadInProgress,
                                           kUserDefaultsAutoUploadLargeFilesURLArrayKey,
                                           kUserDefaultsBAckgroundSessionNotInitialised,
                                           kUserDefaultsCaptivePortalKey,
                                           kUserDefaultsConcurrentModeEnabledKey,
                                           kUserDefaultsDebugModeKey,
                                           kUserDefaultsDidAutoDisplayGettingStartedKey,
                                           kUserDefaultsEnableGoogleAnalyticsKey,
                                           kUserDefaultsLastConnectedDeviceAddressKey,
                                           kUserDefaultsLastConnectedDeviceUIDKey,
                                           kUserDefaultsLastShownFreeSpaceAlertKey,
                                           kUserDefaultsLastShownLowBatteryAlertKey,
                                           kUserDefaultsLogToFileEnabledKey,
                                           kUserDefaultsMiniDLNAStatusEnabledKey,
                                           kUserDefaultsNavigationBarKey,
                                           kUserDefaultsNetworkEncryptionKey,
                                           kUserDefaultsPrefetchModeKey,
                                           kUserDefaultsPrefferedZRVDevice,
                                           kUserDefaultsRemoteAccessSecureMode,
                                           kUserDefaultsRemoteAccessUsername,
                                           kUserDefaultsSSID,
                                           kUserDefaultsShowedFWUpdateAlertThisSession,
                                           kUserDefaultsStreamOnlyRemoteFilesAlertKey,
                                           kUserDefaultsStreamingOrDownloadKey,
                                           kUserDefaultsTalmetDevelopementEnabled,
                                           kUserDefaultsTalmetDevelopmentBaseURL,
                                           kUserDefaultsTalmetProductionBaseURL,
                                           kUserDefaultsTalmetUserName,
                                           kUserDefaultsUserPhotoLoopKey,
                                           kUserDefaultsUserPhotoShuffleKey,
                                           kUserDefaultsUserPhotoTimerKey,
                                           kUserDefaultsUserTransitionKey,
                                           kVLDropboxSyncAllFolderAndFilesKey,
                                           kVLExtendPelloranBatteryLifeKey,
                                           kVLGoogleDriveSyncAllFolderAndFilesKey,
                                           kVLUserDefaultsDidAutoDisplayGettingStartedForFirstConnectionToInternetKey,
                                           kVLUserDefaultsLastBaterryLevel,
                                           kVLUserDefaultsLastDownloadedVideoURL};
    // Sizes are equal only if no key occurs twice; one pair of equal keys leaves the set one
    // element short.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
}

TEST(VLConstantsTest, PingResultKeysOfTheTwoLayersStayApart) {
    // Wrapping both in std::string makes this a comparison of contents. Two character pointers
    // would be compared by address and could differ even with the same text behind them.
    EXPECT_NE(std::string(kVLPingRequestResultKey), std::string(kVLNetManPingResultKey));
}

// Builds one braced row: the name the function returns, then the enumerator as written in the
// source. STATUS_CASE(stringFromWiFiStatus, VLWIFIStatusNone) becomes {
// stringFromWiFiStatus(VLWIFIStatusNone), "VLWIFIStatusNone" }. The expected text therefore
// follows a renamed enumerator by itself, while the text inside the function has to be changed by
// hand, and the test fails until it is.
#define STATUS_CASE(fn, status) \
    { fn(status), #status }

TEST(VLConstantsTest, StatusNamesAreTheEnumeratorNames) {
    // The first string of a pair is the actual result and the second the expected one. The
    // functions run while the list is being built, so the loop only compares finished strings. An
    // enumerator added to either status needs its own row to be checked.
    const std::vector<std::pair<std::string, std::string>> cases = {
        STATUS_CASE(stringFromServiceStatus, VLServiceStatusDown),
        STATUS_CASE(stringFromServiceStatus, VLServiceStatusUp),
        STATUS_CASE(stringFromServiceStatus, VLServiceStatusIncompatible),
        STATUS_CASE(stringFromWiFiStatus, VLWIFIStatusUnknown),
        STATUS_CASE(stringFromWiFiStatus, VLWIFIStatusNone),
        STATUS_CASE(stringFromWiFiStatus, VLWIFIStatusWPA),
    };
    // EXPECT_EQ does not end the test, so one wrong name does not hide the others, and both
    // strings are printed, which is enough to find the row.
    for (const auto& [name, expected] : cases) EXPECT_EQ(name, expected);
}

TEST(VLConstantsTest, UnknownStatusHasEmptyName) {
    // One negative value and two positive ones that neither status defines. Both functions take a
    // plain number, so values outside the enumerations can reach them and must give an empty
    // string, not a neighbouring name. The value is added to the message, since an empty string
    // alone would not show which of the three failed.
    for (long status : {-1L, 3L, 100L}) {
        EXPECT_EQ(stringFromServiceStatus(status), "") << status;
        EXPECT_EQ(stringFromWiFiStatus(status), "") << status;
    }
}

TEST(VLConstantsTest, LanguageTableIsNoneUntilChosen) {
    // Holds only while nothing in the process has chosen a language, so this check has to come
    // before any setter call.
    EXPECT_FALSE(selectedLanguageTable().has_value());
    setSelectedLanguageTable("zh-Hant");
    // An optional equals a string only if it holds a value and that value matches, so this covers
    // both conditions at once.
    EXPECT_EQ(selectedLanguageTable(), "zh-Hant");
    // An empty optional is a valid argument and takes the choice back. It also returns the global
    // table to the state this test started from.
    setSelectedLanguageTable(std::nullopt);
    EXPECT_FALSE(selectedLanguageTable().has_value());
}

// Localized lookups read the table from any thread while launch sets it.
TEST(VLConstantsTest, LanguageTableReadsWhileSetFromAnotherThread) {
    // The complete set of values that either thread stores. A read that mixed two writes, or
    // caught one half done, would give a string that is not in it.
    const std::set<std::string> written = {"en", "fr", "pt-BR"};
    std::thread writer([] {
        // Even steps store "pt-BR" and odd ones "fr", so the last step, 1999, stores "fr". The two
        // differ in length, 5 and 2 characters, so each write changes the size of the string as
        // well as its contents.
        for (int i = 0; i < 2000; ++i) setSelectedLanguageTable(i % 2 ? "fr" : "pt-BR");
    });
    // Done on the reading thread before its first read, because the writer may not have run yet.
    // From here on a value is present whatever the order of the threads, as neither of them stores
    // an empty optional; without this line the first read could find none.
    setSelectedLanguageTable("en");
    for (int i = 0; i < 2000; ++i) {
        // Reads once and keeps the result, so both checks and the printed text refer to the same
        // value. Calling the getter again for each of them could return a different language every
        // time, as the writer goes on in between.
        auto table = selectedLanguageTable();
        // Has to stop here on failure, since the next line dereferences the optional and that is
        // undefined when it is empty.
        ASSERT_TRUE(table.has_value());
        ASSERT_TRUE(written.count(*table)) << *table;
    }
    // A std::thread that is still joinable when it is destroyed ends the program, so the writer
    // has to be waited for before the test returns.
    writer.join();
}

TEST(VLConstantsTest, DeploymentSettingsAreEmptyUntilSet) {
    // These accessors return an empty string, not an error, while nothing is configured, so a
    // caller can test for emptiness. The three checks need to run before any of the setters has
    // been called in this process.
    EXPECT_EQ(kReportProblemMailAddress(), "");
    EXPECT_EQ(kGettingStartedRedirectingURL(), "");
    EXPECT_EQ(kGoogleAnalyticsDeveloperDataTrackingId(), "");

    // All three are set before any is read back, and each gets a different value. A setter that
    // wrote into another setting's place would therefore show up as a wrong string below. The test
    // sets nothing back, so a later test in the same process cannot count on empty settings.
    setReportProblemMailAddress("support@example.org");
    setGettingStartedRedirectingURL("https://example.org/videos");
    setGoogleAnalyticsDeveloperDataTrackingId("UA-000000-1");
    EXPECT_EQ(kReportProblemMailAddress(), "support@example.org");
    EXPECT_EQ(kGettingStartedRedirectingURL(), "https://example.org/videos");
    EXPECT_EQ(kGoogleAnalyticsDeveloperDataTrackingId(), "UA-000000-1");
}

}  // namespace
