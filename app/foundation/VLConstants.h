/*
 * Supplies compile-time texts, numbers and status enums, and declares accessors for three texts
 * that are set at run time. The constants are inline, so including the header in many sources
 * still gives one object per name. A text constant is a char array: comparing it with another
 * character pointer by == compares addresses, so compare through std::string or strcmp. Values
 * that look alike may differ in case, area or suffix; refer to the constant rather than retyping
 * or assembling its text.
 */
#pragma once

// Names the whole application agrees on: notification names, user-info,
// settings and request keys, key paths, fixed addresses and numbers. Stored
// settings, the extensions and the device see these values, so they never
// change, irregular spellings included. Most reverse-domain values are
// "com.halvorn.pelloran." + optional area + "." + the constant's own name;
// the exceptions are listed together below.

#include <cstdint>
#include <optional>
#include <string>

// Notification names.
inline constexpr char kVLCacheClearNotification[] = "com.halvorn.pelloran.kVLCacheClearNotification";
// File-operation names are split over two areas: cancelled and confirmed carry none, while
// started, failed and finished have "netmanager" in their values. A name put together from one
// fixed prefix would therefore miss some of them.
inline constexpr char kVLFileOperationCancelledNotification[] =
    "com.halvorn.pelloran.kVLFileOperationCancelledNotification";
inline constexpr char kVLFileOperationConfirmedNotification[] =
    "com.halvorn.pelloran.kVLFileOperationConfirmedNotification";
inline constexpr char kVLGetBatteryStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetBatteryStatusFinishedNotification";
inline constexpr char kVLAdvancedStatusScreenGetChannelNotification[] =
    "com.halvorn.pelloran.kVLAdvancedStatusScreenGetChannelNotification";
inline constexpr char kVLAdvancedStatusScreenGetConnectedClientsNotification[] =
    "com.halvorn.pelloran.kVLAdvancedStatusScreenGetConnectedClientsNotification";
// "Registe" is spelled this way in the value as well as in the constant, so the two have to stay
// alike; a text typed with the full word would be a different notification name.
inline constexpr char kVLAdvancedStatusScreenRegisteClientNotification[] =
    "com.halvorn.pelloran.kVLAdvancedStatusScreenRegisteClientNotification";
inline constexpr char kVLAdvancedStatusScreenGetNetworkInfoNotification[] =
    "com.halvorn.pelloran.kVLAdvancedStatusScreenGetNetworkInfoNotification";
inline constexpr char kVLAdvancedStatusScreenRequestGetDataRatesNotification[] =
    "com.halvorn.pelloran.kVLAdvancedStatusScreenRequestGetDataRatesNotification";
// Not to be confused with kVLGetNetworkSecureFinishedNotification below: "SecurityStatus" and
// "Secure" make two separate names, and an observer of one is not registered for the other.
inline constexpr char kVLGetNetworkSecurityStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetNetworkSecurityStatusFinishedNotification";
// The changing counterpart of the security status name says "Change", whereas the "Secure",
// "Details" and "Preferred" pairs use "Set".
inline constexpr char kVLChangeNetworkSecurityFinishedNotification[] =
    "com.halvorn.pelloran.kVLChangeNetworkSecurityFinishedNotification";
inline constexpr char kVLGetNetworkDetailsFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetNetworkDetailsFinishedNotification";
inline constexpr char kVLSetNetworkDetailsFinishedNotification[] =
    "com.halvorn.pelloran.kVLSetNetworkDetailsFinishedNotification";
inline constexpr char kVLGetNetworkPreferredFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetNetworkPreferredFinishedNotification";
inline constexpr char kVLSetNetworkPreferredFinishedNotification[] =
    "com.halvorn.pelloran.kVLSetNetworkPreferredFinishedNotification";
inline constexpr char kVLGetNetworkSecureFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetNetworkSecureFinishedNotification";
inline constexpr char kVLSetNetworkSecureFinishedNotification[] =
    "com.halvorn.pelloran.kVLSetNetworkSecureFinishedNotification";
// Here the words run "ScreenStatus", while the five names further up that belong to the advanced
// status screen run "StatusScreen". A search for either order misses the other group.
inline constexpr char kVLAdvancedScreenStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLAdvancedScreenStatusFinishedNotification";
inline constexpr char kVLDeleteDownloadedItemNotification[] =
    "com.halvorn.pelloran.kVLDeleteDownloadedItemNotification";
// This value starts with "VL" and not "kVL". The prefix is part of the text, so it matters to
// whoever compares names.
inline constexpr char VLTransferFileBetweenAppsNotification[] =
    "com.halvorn.pelloran.VLTransferFileBetweenAppsNotification";
inline constexpr char kVLDownloadResumedNotification[] = "com.halvorn.pelloran.kVLDownloadResumedNotification";
// Two separate names exist for the end of a WAN download: this one covers finishing or failing,
// the next one finishing alone. Code that has to notice a failure needs this name.
inline constexpr char kVLWANDownloadFinishedOrFailedNotification[] =
    "com.halvorn.pelloran.kVLWANDownloadFinishedOrFailedNotification";
inline constexpr char kVLWANDownloadFinishedNotification[] = "com.halvorn.pelloran.kVLWANDownloadFinishedNotification";
inline constexpr char kVLLanguageChangedNotification[] = "com.halvorn.pelloran.kVLLanguageChangedNotification";
// "Motification" is in the value too. Correcting the constant alone changes nothing at run time,
// but correcting the value parts senders and observers that were built with different texts.
inline constexpr char kVLPrefetchModeChangedMotification[] = "com.halvorn.pelloran.kVLPrefetchModeChangedMotification";
inline constexpr char kVLGetCloudRootFoldersFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetCloudRootFoldersFinishedNotification";
inline constexpr char kVLDisableDropboxFinishedNotification[] =
    "com.halvorn.pelloran.kVLDisableDropboxFinishedNotification";
inline constexpr char kVLGetDropboxFoldersFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetDropboxFoldersFinishedNotification";
inline constexpr char kVLSetDropboxSyncFolderFinishedNotification[] =
    "com.halvorn.pelloran.kVLSetDropboxSyncFolderFinishedNotification";
inline constexpr char kVLGetDropboxSyncFoldersFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetDropboxSyncFoldersFinishedNotification";
inline constexpr char kVLDropboxStartSyncFinishedNotification[] =
    "com.halvorn.pelloran.kVLDropboxStartSyncFinishedNotification";
inline constexpr char kVLCancelDropboxSyncFinishedNotification[] =
    "com.halvorn.pelloran.kVLCancelDropboxSyncFinishedNotification";
// Dropbox has its own authorized name here, and kVLCloudServiceAuthorizedNotification a few lines
// down is a second, service-neutral one. They are distinct texts and cannot stand in for each
// other.
inline constexpr char kVLGetDropboxAuthorizedFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetDropboxAuthorizedFinishedNotification";
inline constexpr char kVLGetDropboxSyncStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetDropboxSyncStatusFinishedNotification";
inline constexpr char kVLCloudServiceAuthorizedNotification[] =
    "com.halvorn.pelloran.kVLCloudServiceAuthorizedNotification";
inline constexpr char kVLCloudServiceSetGoogleTokenFinishedNotification[] =
    "com.halvorn.pelloran.kVLCloudServiceSetGoogleTokenFinishedNotification";
inline constexpr char kVLGetMiniDLNAStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetMiniDLNAStatusFinishedNotification";
inline constexpr char kVLSetSambaStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLSetSambaStatusFinishedNotification";
inline constexpr char kVLGetSambaStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetSambaStatusFinishedNotification";
// The reading side of the econo-mode pair has no "Get" in its name, unlike the Samba and MiniDLNA
// names around it; the writing side below does carry "Set".
inline constexpr char kVLEconoModeStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLEconoModeStatusFinishedNotification";
inline constexpr char kVLSetEconoModeStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLSetEconoModeStatusFinishedNotification";
inline constexpr char kVLSetConcurrentModeFinishedNotification[] =
    "com.halvorn.pelloran.kVLSetConcurrentModeFinishedNotification";
inline constexpr char kVLShowNowPlayingViewNotification[] = "com.halvorn.pelloran.kVLShowNowPlayingViewNotification";
// The seven Wi-Fi and access-point names from here to VLForgetNetworkFinishedNotification have no
// leading "k", in the constant or in the value.
inline constexpr char VLScanWIFINetworksFinishedNotification[] =
    "com.halvorn.pelloran.VLScanWIFINetworksFinishedNotification";
inline constexpr char VLGetConnectedNetworkFinishedNotification[] =
    "com.halvorn.pelloran.VLGetConnectedNetworkFinishedNotification";
inline constexpr char VLGetPasswordForNetworkFinishedNotification[] =
    "com.halvorn.pelloran.VLGetPasswordForNetworkFinishedNotification";
inline constexpr char VLSwitchToAccessPointFinishedNotification[] =
    "com.halvorn.pelloran.VLSwitchToAccessPointFinishedNotification";
inline constexpr char VLJoinWIFINetworkFinishedNotification[] =
    "com.halvorn.pelloran.VLJoinWIFINetworkFinishedNotification";
inline constexpr char VLIsAccessPointFinishedNotification[] =
    "com.halvorn.pelloran.VLIsAccessPointFinishedNotification";
inline constexpr char VLForgetNetworkFinishedNotification[] =
    "com.halvorn.pelloran.VLForgetNetworkFinishedNotification";
inline constexpr char kVLGetScannerStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetScannerStatusFinishedNotification";
inline constexpr char kVLCheckInternetAvailabilityNotification[] =
    "com.halvorn.pelloran.kVLCheckInternetAvailabilityNotification";
// "Resolving ... Finished" and "ResolvedA" are two different names: the first speaks of the
// services as a whole, the second of a single service. Take care to pick the right one when adding
// an observer.
inline constexpr char VLResolvingBonjourServicesFinishedNotification[] =
    "com.halvorn.pelloran.VLResolvingBonjourServicesFinishedNotification";
inline constexpr char VLResolvedABonjourServicesNotification[] =
    "com.halvorn.pelloran.VLResolvedABonjourServicesNotification";
inline constexpr char kVLDocumentPreviewNotification[] = "com.halvorn.pelloran.kVLDocumentPreviewNotification";
inline constexpr char kVLUploadProgressNotification[] = "com.halvorn.pelloran.kVLUploadProgressNotification";
inline constexpr char kVLUploadFailedNotification[] = "com.halvorn.pelloran.kVLUploadFailedNotification";
inline constexpr char kVLUploadFinishedNotification[] = "com.halvorn.pelloran.kVLUploadFinishedNotification";
// The automatic upload has its own progress, canceled, failed and finished names beside those of
// the plain upload. An observer that follows both kinds of upload has to register for both sets.
inline constexpr char kVLAutoUploadProgressNotification[] = "com.halvorn.pelloran.kVLAutoUploadProgressNotification";
inline constexpr char kVLAutoUploadCanceledNotification[] = "com.halvorn.pelloran.kVLAutoUploadCanceledNotification";
inline constexpr char kVLAutoUploadFailedNotification[] = "com.halvorn.pelloran.kVLAutoUploadFailedNotification";
inline constexpr char kVLAutoUploadFinishedNotification[] = "com.halvorn.pelloran.kVLAutoUploadFinishedNotification";
inline constexpr char kVLPrepareForBackgroundNotification[] =
    "com.halvorn.pelloran.kVLPrepareForBackgroundNotification";
inline constexpr char kVLApplicationBecameActiveNotification[] =
    "com.halvorn.pelloran.kVLApplicationBecameActiveNotification";
inline constexpr char kVLPhotoLoopChangedNotification[] = "com.halvorn.pelloran.kVLPhotoLoopChangedNotification";
inline constexpr char kVLPhotoShuffleChangedNotification[] = "com.halvorn.pelloran.kVLPhotoShuffleChangedNotification";
// This name and the next differ by the word "Details" in the middle, so neither is a prefix of the
// other and both have to be compared in full.
inline constexpr char kVLFetchedMediaCategoryItemInRangeNotification[] =
    "com.halvorn.pelloran.kVLFetchedMediaCategoryItemInRangeNotification";
inline constexpr char kVLFetchedMediaCategoryItemDetailsInRangeNotification[] =
    "com.halvorn.pelloran.kVLFetchedMediaCategoryItemDetailsInRangeNotification";
// Starts with "kConnected", without the "VL" that most neighbours carry; the value repeats exactly
// that form.
inline constexpr char kConnectedToADifferentPelloranNotification[] =
    "com.halvorn.pelloran.kConnectedToADifferentPelloranNotification";
// The value says "Restablish", while the failure name kVLReestablishConnectionFailedNotification
// says "Reestablish". Searching the sources or a log for one spelling does not find the other.
inline constexpr char kVLRestablishConnectionWithSameDeviceFinishedNotification[] =
    "com.halvorn.pelloran.kVLRestablishConnectionWithSameDeviceFinishedNotification";
// The suffix order is turned round here: the text ends in "NotificationFinished" and not in
// "FinishedNotification". Code that recognises names by their ending would not match it.
inline constexpr char kVLRemoteAccessSignInNotificationFinished[] =
    "com.halvorn.pelloran.kVLRemoteAccessSignInNotificationFinished";
inline constexpr char kVLUpdateRemoteAccessZRVListNotification[] =
    "com.halvorn.pelloran.kVLUpdateRemoteAccessZRVListNotification";
// A change of reachability and the end of a reachability check are separate names. A check can end
// without the status having changed, so waiting for the change alone may wait for ever.
inline constexpr char kVLZRVDeviceReachabilityStatusChangedNotification[] =
    "com.halvorn.pelloran.kVLZRVDeviceReachabilityStatusChangedNotification";
inline constexpr char kVLZRVDeviceReachabilityStatusCheckFinishedNotification[] =
    "com.halvorn.pelloran.kVLZRVDeviceReachabilityStatusCheckFinishedNotification";
inline constexpr char kDismissTalmetVideoDownloadControllerNotification[] =
    "com.halvorn.pelloran.kDismissTalmetVideoDownloadControllerNotification";
inline constexpr char kVLReestablishConnectionFailedNotification[] =
    "com.halvorn.pelloran.kVLReestablishConnectionFailedNotification";
inline constexpr char kVLStreamingDeviceSeekFinishedNotification[] =
    "com.halvorn.pelloran.kVLStreamingDeviceSeekFinishedNotification";
// A notification name despite the missing "Notification" suffix. The key
// kVLStreamingDevicePlayState further down has a value that is the beginning of this one, so a
// prefix comparison would confuse the two; compare whole strings.
inline constexpr char kVLStreamingDevicePlayStateChanged[] = "com.halvorn.pelloran.kVLStreamingDevicePlayStateChanged";

// Settings keys.
inline constexpr char kUserDefaultsEnableGoogleAnalyticsKey[] =
    "com.halvorn.pelloran.kUserDefaultsEnableGoogleAnalyticsKey";
inline constexpr char kUserDefaultsStreamOnlyRemoteFilesAlertKey[] =
    "com.halvorn.pelloran.kUserDefaultsStreamOnlyRemoteFilesAlertKey";
// Settings constants start with "kUserDefaults" or, as here, with "kVLUserDefaults". The
// difference is carried into the value, and with it into the stored settings.
inline constexpr char kVLUserDefaultsLastDownloadedVideoURL[] =
    "com.halvorn.pelloran.kVLUserDefaultsLastDownloadedVideoURL";
inline constexpr char kUserDefaultsLastShownLowBatteryAlertKey[] =
    "com.halvorn.pelloran.kUserDefaultsLastShownLowBatteryAlertKey";
inline constexpr char kUserDefaultsCaptivePortalKey[] = "com.halvorn.pelloran.kUserDefaultsCaptivePortalKey";
inline constexpr char kUserDefaultsDebugModeKey[] = "com.halvorn.pelloran.kUserDefaultsDebugModeKey";
inline constexpr char kUserDefaultsPrefetchModeKey[] = "com.halvorn.pelloran.kUserDefaultsPrefetchModeKey";
inline constexpr char kUserDefaultsStreamingOrDownloadKey[] =
    "com.halvorn.pelloran.kUserDefaultsStreamingOrDownloadKey";
// No "Key" suffix here, unlike many settings around it, and "Developement" has its extra letter in
// the stored key. A changed text would read as a setting that was never stored.
inline constexpr char kUserDefaultsTalmetDevelopementEnabled[] =
    "com.halvorn.pelloran.kUserDefaultsTalmetDevelopementEnabled";
inline constexpr char kUserDefaultsLogToFileEnabledKey[] = "com.halvorn.pelloran.kUserDefaultsLogToFileEnabledKey";
inline constexpr char kUserDefaultsConcurrentModeEnabledKey[] =
    "com.halvorn.pelloran.kUserDefaultsConcurrentModeEnabledKey";
inline constexpr char kUserDefaultsMiniDLNAStatusEnabledKey[] =
    "com.halvorn.pelloran.kUserDefaultsMiniDLNAStatusEnabledKey";
// Separate from kUserDefaultsDidAutoDisplayGettingStartedKey, which lives under the "userdefaults"
// area. Writing one of the two settings leaves the other as it was.
inline constexpr char kVLUserDefaultsDidAutoDisplayGettingStartedForFirstConnectionToInternetKey[] =
    "com.halvorn.pelloran.kVLUserDefaultsDidAutoDisplayGettingStartedForFirstConnectionToInternetKey";
inline constexpr char kUserDefaultsAutoUploadEnabledKey[] = "com.halvorn.pelloran.kUserDefaultsAutoUploadEnabledKey";
inline constexpr char kUserDefaultsAutoUploadCompletedDateKey[] =
    "com.halvorn.pelloran.kUserDefaultsAutoUploadCompletedDateKey";
inline constexpr char kUserDefaultsAutoUploadBackgroundKey[] =
    "com.halvorn.pelloran.kUserDefaultsAutoUploadBackgroundKey";
inline constexpr char kUserDefaultsAutoUploadDeleteLocalMediaKey[] =
    "com.halvorn.pelloran.kUserDefaultsAutoUploadDeleteLocalMediaKey";
// Address and UID of the last connected device are stored under two keys. They describe the same
// device only if both are written together, so a writer that updates one should consider the
// other.
inline constexpr char kUserDefaultsLastConnectedDeviceAddressKey[] =
    "com.halvorn.pelloran.kUserDefaultsLastConnectedDeviceAddressKey";
inline constexpr char kUserDefaultsLastConnectedDeviceUIDKey[] =
    "com.halvorn.pelloran.kUserDefaultsLastConnectedDeviceUIDKey";
inline constexpr char kUserDefaultsAutoUploadLargeFilesURLArrayKey[] =
    "com.halvorn.pelloran.kUserDefaultsAutoUploadLargeFilesURLArrayKey";
inline constexpr char kUserDefaultsNetworkEncryptionKey[] = "com.halvorn.pelloran.kUserDefaultsNetworkEncryptionKey";
// Written "Username" here and "UserName" in the Talmet key that follows. Settings keys are
// case-sensitive, so the two patterns are not interchangeable.
inline constexpr char kUserDefaultsRemoteAccessUsername[] = "com.halvorn.pelloran.kUserDefaultsRemoteAccessUsername";
inline constexpr char kUserDefaultsTalmetUserName[] = "com.halvorn.pelloran.kUserDefaultsTalmetUserName";
// This is the settings key under which a base URL is kept, not the URL itself. Development and
// production have a key each, so switching between them need not overwrite either value.
inline constexpr char kUserDefaultsTalmetDevelopmentBaseURL[] =
    "com.halvorn.pelloran.kUserDefaultsTalmetDevelopmentBaseURL";
inline constexpr char kUserDefaultsTalmetProductionBaseURL[] =
    "com.halvorn.pelloran.kUserDefaultsTalmetProductionBaseURL";
inline constexpr char kUserDefaultsRemoteAccessSecureMode[] =
    "com.halvorn.pelloran.kUserDefaultsRemoteAccessSecureMode";

// User-info, dictionary and other keys.
inline constexpr char kVLTransferEndedKey[] = "com.halvorn.pelloran.kVLTransferEndedKey";
// A reverse-domain key, unlike the short keys for URLs further down: kURLKey and
// kVLFileOperationsURLs are plain "url". A dictionary filled with one form yields nothing when
// read with the other.
inline constexpr char kVLURLOfItemKey[] = "com.halvorn.pelloran.kVLURLOfItemKey";
inline constexpr char kVLTimeStampKey[] = "com.halvorn.pelloran.kVLTimeStampKey";
// One of four progress constants with three different values: this reverse-domain text, "progress"
// in both kVLProgress and kVLCellProgressKey, and "upload" in kProgressKey. Read a dictionary with
// the same constant that filled it.
inline constexpr char kVLProgressKey[] = "com.halvorn.pelloran.kVLProgressKey";
inline constexpr char kVLApplicationFirstRunDoneKey[] = "com.halvorn.pelloran.kVLApplicationFirstRunDoneKey";
inline constexpr char kVLApplicationVersionKey[] = "com.halvorn.pelloran.kVLApplicationVersionKey";
inline constexpr char kVLEventTypeKey[] = "com.halvorn.pelloran.kVLEventTypeKey";
inline constexpr char kVLEventItemKey[] = "com.halvorn.pelloran.kVLEventItemKey";
inline constexpr char kVLThumbnailCellKey[] = "com.halvorn.pelloran.kVLThumbnailCellKey";
inline constexpr char kVLTitleOfDeletedItemKey[] = "com.halvorn.pelloran.kVLTitleOfDeletedItemKey";
// "Downlod" belongs to the value, and there is no "Key" suffix although it stands among the keys.
inline constexpr char kVLURLOfCurrentExecutingDownlod[] = "com.halvorn.pelloran.kVLURLOfCurrentExecutingDownlod";
inline constexpr char VLAlphaSortSectionsKey[] = "com.halvorn.pelloran.VLAlphaSortSectionsKey";
inline constexpr char kVLNetworkListRetrievalEnabledKey[] = "com.halvorn.pelloran.kVLNetworkListRetrievalEnabledKey";
inline constexpr char kVLCheckInternetAvailabilityForFeatureKey[] =
    "com.halvorn.pelloran.kVLCheckInternetAvailabilityForFeatureKey";
// The volume, muted and play-state texts are keys, whereas the similarly named constants ending in
// "Changed" or "ChangedNotification" are notification names.
inline constexpr char kVLStreamingDeviceVolume[] = "com.halvorn.pelloran.kVLStreamingDeviceVolume";
inline constexpr char kVLStreamingDeviceIsMuted[] = "com.halvorn.pelloran.kVLStreamingDeviceIsMuted";
inline constexpr char kVLStreamingDevicePlayState[] = "com.halvorn.pelloran.kVLStreamingDevicePlayState";
inline constexpr char kVLFileFromExternalSourceReceived[] = "com.halvorn.pelloran.kVLFileFromExternalSourceReceived";

// Network manager: notifications and their user-info keys.
inline constexpr char kVLGetDatabaseRebuilTimeEstimatesFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLGetDatabaseRebuilTimeEstimatesFinishedNotification";
// "Rebuid" here and "Rebuil" in the name above are two different shortenings of the same word,
// both present in the values.
inline constexpr char kVLGetDatabaseRebuidHistoryFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLGetDatabaseRebuidHistoryFinishedNotification";
// The seven music playlist names from here on have seven photo counterparts below, alike except
// for "Photo" in place of "Music". A new playlist operation that concerns both kinds needs a name
// in each group.
inline constexpr char kVLMusicPlaylistEditFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLMusicPlaylistEditFinishedNotification";
inline constexpr char kVLMusicPlaylistRenameFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLMusicPlaylistRenameFinishedNotification";
inline constexpr char kVLMusicPlaylistDeleteFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLMusicPlaylistDeleteFinishedNotification";
inline constexpr char kVLMusicPlaylistGrantAccessFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLMusicPlaylistGrantAccessFinishedNotification";
inline constexpr char kVLMusicPlaylistCreateFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLMusicPlaylistCreateFinishedNotification";
inline constexpr char kVLMusicPlaylistEditFromiPhoneFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLMusicPlaylistEditFromiPhoneFinishedNotification";
// Spelled "Canceled" with one l, as in the upload names, while
// kVLFileOperationCancelledNotification has two. Both spellings are in use, so copy the constant
// and not the word.
inline constexpr char kVLMusicPlaylistAddToExistingCanceledNotification[] =
    "com.halvorn.pelloran.netmanager.kVLMusicPlaylistAddToExistingCanceledNotification";
inline constexpr char kVLPhotoPlaylistEditFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLPhotoPlaylistEditFinishedNotification";
inline constexpr char kVLPhotoPlaylistRenameFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLPhotoPlaylistRenameFinishedNotification";
inline constexpr char kVLPhotoPlaylistDeleteFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLPhotoPlaylistDeleteFinishedNotification";
inline constexpr char kVLPhotoPlaylistGrantAccessFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLPhotoPlaylistGrantAccessFinishedNotification";
inline constexpr char kVLPhotoPlaylistCreateFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLPhotoPlaylistCreateFinishedNotification";
inline constexpr char kVLPhotoPlaylistEditFromiPhoneFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLPhotoPlaylistEditFromiPhoneFinishedNotification";
inline constexpr char kVLPhotoPlaylistAddToExistingCanceledNotification[] =
    "com.halvorn.pelloran.netmanager.kVLPhotoPlaylistAddToExistingCanceledNotification";
inline constexpr char kVLFetchPagesCompleteNotification[] =
    "com.halvorn.pelloran.netmanager.kVLFetchPagesCompleteNotification";
inline constexpr char kVLFetchContentTypeKey[] = "com.halvorn.pelloran.netmanager.kVLFetchContentTypeKey";
// This value is the beginning of kVLFetchItemsAllCount's value below it, so the keys have to be
// compared whole. Neither ends in "Key".
inline constexpr char kVLFetchItems[] = "com.halvorn.pelloran.netmanager.kVLFetchItems";
inline constexpr char kVLFetchItemsAllCount[] = "com.halvorn.pelloran.netmanager.kVLFetchItemsAllCount";
inline constexpr char kVLFetchContentUserInfoKey[] = "com.halvorn.pelloran.netmanager.kVLFetchContentUserInfoKey";
inline constexpr char kVLFetchContentErrorKey[] = "com.halvorn.pelloran.netmanager.kVLFetchContentErrorKey";
// Three success keys exist: this one, kVLRequestSuccessKey in the same area, and the bare
// "success" of kVLSuccessKey. They do not overlap, so a lookup with the wrong one finds no entry
// instead of a false one.
inline constexpr char kVLFetchContentSuccessKey[] = "com.halvorn.pelloran.netmanager.kVLFetchContentSuccessKey";
inline constexpr char kVLFetchContentFileItemsKey[] = "com.halvorn.pelloran.netmanager.kVLFetchContentFileItemsKey";
// "Conten" lacks its last letter in the value, unlike the file-items key just above. The two keys
// therefore do not share a common stem that could be used to build them.
inline constexpr char kVLFetchContenFolderItemsKey[] = "com.halvorn.pelloran.netmanager.kVLFetchContenFolderItemsKey";
inline constexpr char kVLFetchCurrentFolderKey[] = "com.halvorn.pelloran.netmanager.kVLFetchCurrentFolderKey";
inline constexpr char kVLRequestSuccessKey[] = "com.halvorn.pelloran.netmanager.kVLRequestSuccessKey";
inline constexpr char kVLRequestErrCodeKey[] = "com.halvorn.pelloran.netmanager.kVLRequestErrCodeKey";
inline constexpr char kVLPlaylistFetchFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLPlaylistFetchFinishedNotification";
inline constexpr char kVLAlbumsFetchFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLAlbumsFetchFinishedNotification";
inline constexpr char kVLArtistsFetchFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLArtistsFetchFinishedNotification";
inline constexpr char kVLGenreFetchFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLGenreFetchFinishedNotification";
// Failed is in the plural, "FileOperations", and started in the singular, "FileOperation". The
// finished and progress names are listed further down, because their values do not follow the
// constants.
inline constexpr char kVLFileOperationsFailedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLFileOperationsFailedNotification";
inline constexpr char kVLFileOperationStartedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLFileOperationStartedNotification";
inline constexpr char kVLRenameFileOrFolderFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLRenameFileOrFolderFinishedNotification";
inline constexpr char kVLCreateNewFolderFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLCreateNewFolderFinishedNotification";
inline constexpr char kVLFileOperationBatchOperationKey[] =
    "com.halvorn.pelloran.netmanager.kVLFileOperationBatchOperationKey";
inline constexpr char kVLRestoreDefaultActionBarNotification[] =
    "com.halvorn.pelloran.netmanager.kVLRestoreDefaultActionBarNotification";
// A settings key by its name, yet it carries the "netmanager" area. Moving it beside the other
// settings is harmless, but its text has to keep the area or the stored value is no longer found.
inline constexpr char kUserDefaultsNavigationBarKey[] = "com.halvorn.pelloran.netmanager.kUserDefaultsNavigationBarKey";

// Data manager.
inline constexpr char kVLSlideShowItemPathValueKey[] = "com.halvorn.pelloran.datamanager.kVLSlideShowItemPathValueKey";
// "ItemItem" is intended reading for this text: the companion key above has "ItemPath" in the same
// place, one standing for the item's value and the other for its path.
inline constexpr char kVLSlideShowItemItemValueKey[] = "com.halvorn.pelloran.datamanager.kVLSlideShowItemItemValueKey";
// Available and not available are two names, not one name with a flag. Code waiting for a document
// has to observe both, or it will not hear of the negative outcome.
inline constexpr char kVLDocumentBecameAvailableNotification[] =
    "com.halvorn.pelloran.datamanager.kVLDocumentBecameAvailableNotification";
inline constexpr char kVLDocumentNotAvailableNotification[] =
    "com.halvorn.pelloran.datamanager.kVLDocumentNotAvailableNotification";
inline constexpr char kVLDocumentPathKey[] = "com.halvorn.pelloran.datamanager.kVLDocumentPathKey";
inline constexpr char kVLDocumentUrlKey[] = "com.halvorn.pelloran.datamanager.kVLDocumentUrlKey";
inline constexpr char kVLSlideShowImageBecameAvailableNotification[] =
    "com.halvorn.pelloran.datamanager.kVLSlideShowImageBecameAvailableNotification";
inline constexpr char kVLDownloadedForSharingFinishedNotification[] =
    "com.halvorn.pelloran.datamanager.kVLDownloadedForSharingFinishedNotification";

// Application delegate.
inline constexpr char kVLAppDelegateMoviePreparedToPlayNotification[] =
    "com.halvorn.pelloran.appdelegate.kVLAppDelegateMoviePreparedToPlayNotification";
inline constexpr char kVLAppDelegateMovieStoppedNotification[] =
    "com.halvorn.pelloran.appdelegate.kVLAppDelegateMovieStoppedNotification";
inline constexpr char kVLAppDelegateMusicStoppedNotification[] =
    "com.halvorn.pelloran.appdelegate.kVLAppDelegateMusicStoppedNotification";
inline constexpr char kVLPlayButtonPressedInBackgroundNotification[] =
    "com.halvorn.pelloran.appdelegate.kVLPlayButtonPressedInBackgroundNotification";

// Settings kept under the "userdefaults", "language" and "ssid" areas.
inline constexpr char kVLExtendPelloranBatteryLifeKey[] =
    "com.halvorn.pelloran.userdefaults.kVLExtendPelloranBatteryLifeKey";
// Dropbox and Google Drive have a setting each, so the choice to synchronise everything is kept
// per service.
inline constexpr char kVLDropboxSyncAllFolderAndFilesKey[] =
    "com.halvorn.pelloran.userdefaults.kVLDropboxSyncAllFolderAndFilesKey";
inline constexpr char kVLGoogleDriveSyncAllFolderAndFilesKey[] =
    "com.halvorn.pelloran.userdefaults.kVLGoogleDriveSyncAllFolderAndFilesKey";
inline constexpr char kUserDefaultsDidAutoDisplayGettingStartedKey[] =
    "com.halvorn.pelloran.userdefaults.kUserDefaultsDidAutoDisplayGettingStartedKey";
// The transition, loop, shuffle and timer settings of the photo display sit under the "language"
// area. The area is just part of the key and does not tell what the setting is about.
inline constexpr char kUserDefaultsUserTransitionKey[] = "com.halvorn.pelloran.language.kUserDefaultsUserTransitionKey";
inline constexpr char kUserDefaultsUserPhotoLoopKey[] = "com.halvorn.pelloran.language.kUserDefaultsUserPhotoLoopKey";
inline constexpr char kUserDefaultsUserPhotoShuffleKey[] =
    "com.halvorn.pelloran.language.kUserDefaultsUserPhotoShuffleKey";
inline constexpr char kUserDefaultsUserPhotoTimerKey[] = "com.halvorn.pelloran.language.kUserDefaultsUserPhotoTimerKey";
inline constexpr char kUserDefaultsShowedFWUpdateAlertThisSession[] =
    "com.halvorn.pelloran.ssid.kUserDefaultsShowedFWUpdateAlertThisSession";

// Values that differ from the constant's name or area, as stored settings and
// observers already use them.
inline constexpr char kVLNetManProtcolInfoLastAlertKey[] = "com.halvorn.netmanager.kVLNetManProtcolInfoLastAlertKey";
// The constant says "Soure", the value "Source". Rebuilding the value from the constant's name
// would give a key that matches nothing stored under this one.
inline constexpr char kVLEventSoureFrameKey[] = "com.halvorn.pelloran.kVLEventSourceFrameKey";
inline constexpr char kVLGetCloudStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetDropboxStatusFinishedNotification";
// The trailing space is part of the name.
inline constexpr char kVLGetDropboxAuthUrlFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetDropboxAuthUrlFinishedNotification ";
// The value begins with "kSSet" where the constant has "kVLSet"; the matching Get name has a value
// equal to its constant.
inline constexpr char kVLSetMiniDLNAStatusFinishedNotification[] =
    "com.halvorn.pelloran.kSSetMiniDLNAStatusFinishedNotification";
// The value has no prefix at all before "PartitionChanged", and the two client-limit names after
// it follow the same form.
inline constexpr char VLPartitionChangedNotification[] = "com.halvorn.pelloran.PartitionChangedNotification";
inline constexpr char VLGetMaxClientLimitFinishedNotification[] =
    "com.halvorn.pelloran.GetMaxClientLimitFinishedNotification";
inline constexpr char VLSetMaxClientLimitFinishedNotification[] =
    "com.halvorn.pelloran.SetMaxClientLimitFinishedNotification";
// The value drops the leading "k" and, like the constant, has no "Notification" at its end.
inline constexpr char kVLMusicContentWillBePlayed[] = "com.halvorn.pelloran.VLMusicContentWillBePlayed";
// The network name is stored under the "ssid" area with "kVL" added in front of "UserDefaults".
// For the key path of the observed property see kVLPelloranSSID.
inline constexpr char kUserDefaultsSSID[] = "com.halvorn.pelloran.ssid.kVLUserDefaultsSSID";
// The value speaks of deleted items, but the constant stands for file operations in general.
// Whoever sees the raw text in a log should not conclude that a deletion took place.
inline constexpr char kVLFileOperationsFinishedNotification[] =
    "com.halvorn.pelloran.netmanager.kVLDeleteItemsFinishedNotification";
inline constexpr char kVLFileOperationGetProgressNotification[] =
    "com.halvorn.pelloran.netmanager.kVLFileGetProgressNotification";
// The value ends in a doubled s, "Notificationss", and the constant in one.
inline constexpr char kVLHintBarClosedByUserNotifications[] =
    "com.halvorn.pelloran.netmanager.kVLHintBarClosedByUserNotificationss";
// The value says "Cancel" where the constant says "Canceled". The automatic-upload counterpart,
// kVLAutoUploadCanceledNotification, has the same word in both.
inline constexpr char kVLUploadCanceledNotification[] = "com.halvorn.pelloran.kVLUploadCancelNotification";
inline constexpr char kUserDefaultsLastShownFreeSpaceAlertKey[] = "com.halvorn.pelloran.kLastShownFreeSpaceAlertKey";
// Constant and value order their words differently: "AutoUploadDefaultPartition" against
// "DefaultUploadPartition". The constant also has "UserDefault" without its s.
inline constexpr char kUserDefaultAutoUploadDefaultPartitionKey[] =
    "com.halvorn.pelloran.kUserDefaultsDefaultUploadPartitionKey";
// The constant names a ZRV device, the stored key a Talmet device. It is one setting, and the
// double f of "Preffered" is in both.
inline constexpr char kUserDefaultsPrefferedZRVDevice[] = "com.halvorn.pelloran.kUserDefaultsPrefferedTalmetDevice";
// The value has no "pelloran" part, so filtering keys by the application's usual prefix leaves
// this one out. The same holds for kVLNetManProtcolInfoLastAlertKey and for the favourites
// identifiers below.
inline constexpr char kVLIsFolderKey[] = "com.halvorn.userdefaults.kVLIsFolderKey";
inline constexpr char kVLFiltersViewControllerClearAllNotification[] =
    "com.halvorn.pelloran.kVLFiltersViewControllerClearAllAction";
inline constexpr char kVLFavoritesRootViewMomentsIdentifier[] = "com.halvorn.kVLFavoritesRootViewMomentsIdentifier";
inline constexpr char kVLFavoritesRootViewVideosIdentifier[] = "com.halvorn.kVLFavoritesRootViewVideosIdentifier";
inline constexpr char kVLFavoritesRootViewPhotosIdentifier[] = "com.halvorn.kVLFavoritesRootViewPhotosIdentifier";
inline constexpr char kVLFavoritesRootViewMusicIdentifier[] = "com.halvorn.kVLFavoritesRootViewMusicIdentifier";
inline constexpr char kVLFavoritesRootViewDocumentsIdentifier[] = "com.halvorn.kVLFavoritesRootViewDocumentsIdentifier";
inline constexpr char kVLFavoritesRootViewRecentIdentifier[] = "com.halvorn.kVLFavoritesRootViewRecentIdentifier";
inline constexpr char kVLFavoritesRootViewOnZRVIdentifier[] = "com.halvorn.kVLFavoritesRootViewOnZRVIdentifier";
inline constexpr char kVLFavoritesRootViewOnDeviceIdentifier[] = "com.halvorn.kVLFavoritesRootViewOnDeviceIdentifier";
// A keychain service name, separate from kVLKeychainServiceName. The service name is part of how a
// keychain item is found, so an item saved under one is not found under the other, and a changed
// text leaves existing items behind.
inline constexpr char kVLKeychainServiceNameSharedRemoteAccess[] = "com.halvorn.sharedRemoteAccessKeychain";
// For this name and the two after it the value stops at "Changed", while the constant goes on with
// "Notification".
inline constexpr char kVLAvailableStreamingDeviceListChangedNotification[] =
    "com.halvorn.pelloran.kVLAvailableStreamingDeviceListChanged";
inline constexpr char kVLStreamingDeviceConnectionChangedNotification[] =
    "com.halvorn.pelloran.kVLStreamingDeviceConnectionChanged";
inline constexpr char kVLStreamingDeviceVolumeChangedNotification[] =
    "com.halvorn.pelloran.kVLStreamingDeviceVolumeChanged";
// The value uses the lower-case area "vlpellorannetworkitem" and a name starting in lower case
// without "kVL".
inline constexpr char kVLNavigationItemsClassTypeKey[] =
    "com.halvorn.pelloran.vlpellorannetworkitem.navigationItemsClassTypeKey";

// The network layer's ping results use one constant name for two different
// keys; they get distinct names here so both can be used side by side.
/// Result key of a ping request's own result dictionary.
inline constexpr char kVLPingRequestResultKey[] = "com.halvorn.pingapi.kVLPingAPIResultKey";
/// Result key of the ping-result notification the network layer posts.
inline constexpr char kVLNetManPingResultKey[] = "com.halvorn.netman.kVLPingAPIResultKey";
/// The success value under kVLNetManPingResultKey.
inline constexpr char kVLNetManPingOK[] = "NETMAN_PING_OK";
/// Result key of the wake-up ping's own result dictionary (beside the ping's keys).
inline constexpr char kVLNetManWakeUpResultKey[] = "com.halvorn.netman.kVLNetManWakeUpResultKey";
// Differs from kVLNetManPingOK: a wake-up reports "NETMAN_WAKE_UP_OK" and a ping "NETMAN_PING_OK".
// Testing a wake-up result against the ping's value would treat every success as a failure.
inline constexpr char kVLNetManWakeUpOK[] = "NETMAN_WAKE_UP_OK";
inline constexpr char kVLNetManWakeUpFailed[] = "NETMAN_WAKE_UP_FAILED";
/// Posted by the wake-up ping at every failed attempt.
inline constexpr char kVLNetManWakeUpResultNotification[] = "com.halvorn.netman.kVLNetManWakeUpResultNotification";

// Key paths of observed properties (also used as dictionary keys).
inline constexpr char kVLServiceOK[] = "serviceOK";
// A key path has to equal the property's name letter by letter. Here that name is "wifiUP", with a
// small w and i although the constant writes "WiFi".
inline constexpr char kVLWiFiUP[] = "wifiUP";
inline constexpr char kVLPelloranClients[] = "pelloranClients";
inline constexpr char kVLPelloranSSID[] = "pelloranSSID";
// Holds the name of a property. The constant kPelloranIPAddress, without the "VL", holds an actual
// address; both are char arrays, so the compiler does not notice when they are swapped.
inline constexpr char kVLPelloranIPAddress[] = "pelloranIPAddress";
inline constexpr char kVLPelloranSerial[] = "pelloranSerial";
inline constexpr char kVLPelloranWifiStatus[] = "pelloranWifiStatus";
// The property is called plain "internetReachable", without the "Pelloran" of the constant.
inline constexpr char kVLPelloranInternetReachable[] = "internetReachable";
inline constexpr char kVLConnectedNetwork[] = "connectedNetwork";
// Key path of the observed property. The reply key for the charge is
// kVLBatteryStatusChargedPercentageKey with the shorter value "chargedPercentage".
inline constexpr char kVLBatteryStatusChargedPercentage[] = "batteryStatusChargedPercentage";
inline constexpr char kVLIsScanning[] = "isScanning";
inline constexpr char kVLIsFinished[] = "isFinished";
inline constexpr char kVLSelectedAgent[] = "selectedAgent";
inline constexpr char kVLMediaItem[] = "mediaItem";
// The property name, "URLOfCurrentlyPlayedSong", has little in common with the constant, so search
// for both when tracing who observes it.
inline constexpr char kVLCurrentSongURL[] = "URLOfCurrentlyPlayedSong";
inline constexpr char kVLPartitions[] = "partitions";
inline constexpr char kVLPellorans[] = "pellorans";
inline constexpr char kVLAgents[] = "agents";
inline constexpr char kVLWANDevices[] = "WANDevices";
inline constexpr char kVLLANDevices[] = "LANDevices";
inline constexpr char kVLNumberOfAvailableDevices[] = "numberOfAvailableDevices";
// The constant has "Qiullon" and the property "Quillon"; the value is what has to match the
// observed object.
inline constexpr char kVLIsQiullonDevice[] = "isQuillonDevice";
inline constexpr char kVLIsMarrowindDevice[] = "isMarrowindDevice";
inline constexpr char kVLPelloranClientIPs[] = "pelloranClientIPs";
inline constexpr char kVLUID[] = "UID";
inline constexpr char kVLAllowsCommunicationOverDataPlan[] = "allowsCommunicationOverDataPlan";
inline constexpr char kVLProgress[] = "progress";
inline constexpr char kVLOperationCount[] = "operationCount";
inline constexpr char kVLMediaPlaytime[] = "mediaPlaytime";
inline constexpr char kVLMediaArtist[] = "mediaArtist";
inline constexpr char kVLMediaTitle[] = "mediaTitle";
inline constexpr char kVLMediaAlbum[] = "mediaAlbum";
inline constexpr char kVLMediaThumbnail[] = "mediaThumbnail";
inline constexpr char kVLContentSize[] = "contentSize";
inline constexpr char kVLTotalNumberOfDocuments[] = "totalNumberOfDocuments";
// Same text as kVLProgress. The constants keep the cell's dictionary key apart from the observed
// key path, so either can change without touching the other's users.
inline constexpr char kVLCellProgressKey[] = "progress";
inline constexpr char kVLCellDownloadingKey[] = "downloading";
inline constexpr char kVLReceivedContentType[] = "receivedContentType";

// Keys and values of device requests and replies.
inline constexpr char kVLHDDStatisticsInfoKey[] = "info";
// The free, total and used keys give no unit, and "percent_used" is written with an underscore,
// unlike the camel-case keys of the battery status.
inline constexpr char kVLHDDStatisticsFreeKey[] = "free";
inline constexpr char kVLHDDStatisticsPartitionKey[] = "partition";
inline constexpr char kVLHDDStatisticsPercentUsedKey[] = "percent_used";
inline constexpr char kVLHDDStatisticsTotalKey[] = "total";
inline constexpr char kVLHDDStatisticsUsedKey[] = "used";
inline constexpr char kVLBatteryStatusChargingKey[] = "charging";
inline constexpr char kVLBatteryStatusChargedPercentageKey[] = "chargedPercentage";
inline constexpr char kVLBatteryStatusFullChargedKey[] = "fullCharged";
// Singular "playlist" here, whereas kVLDeletePlaylistsNameKey has "items" and
// kVLDeleteAlbumsNameKey "albums". The three deletions do not share a key.
inline constexpr char kVLDeleteCustomPlaylistsKey[] = "playlist";
inline constexpr char kVLCustomPlaylistSongsKey[] = "songs";
// "data" and "count" recur for custom playlists, photo playlists, file operations and Dropbox
// folders. The constants are kept per request, so that one request's key can be altered alone; the
// equal texts mean a mix-up goes unnoticed until they differ.
inline constexpr char kVLCustomPlaylistDataKey[] = "data";
inline constexpr char kVLCustomPlaylistCountKey[] = "count";
// Written with a capital P, while "songs", "files" and "folders" are in lower case. Keys are
// case-sensitive, so "photos" would not match.
inline constexpr char kVLPhotosPlaylistPhotosKey[] = "Photos";
inline constexpr char kVLPhotosPlaylistDataKey[] = "data";
inline constexpr char kVLPhotosPlaylistCountKey[] = "count";
inline constexpr char kVLFileOperationsDataKey[] = "data";
inline constexpr char kVLFileOperationsFilesKey[] = "files";
inline constexpr char kVLFileOperationsFoldersKey[] = "folders";
inline constexpr char kVLFileOperationsCountKey[] = "count";
// The value is "optID", not "operationID" as the constant suggests; the operation's type is under
// "operation".
inline constexpr char kVLFileOperationsOperationID[] = "optID";
inline constexpr char kVLFileOperationsOperationType[] = "operation";
inline constexpr char kVLFileOperationsOperationDestination[] = "destinationUrl";
inline constexpr char kVLFileOperationsFileOverwrite[] = "forceOverwrite";
// A singular key although the constant is in the plural, and the same text as kURLKey.
inline constexpr char kVLFileOperationsURLs[] = "url";
inline constexpr char kVLDeletePlaylistsNameKey[] = "items";
inline constexpr char kVLDeleteAlbumsNameKey[] = "albums";
inline constexpr char kVLDropboxSyncFoldersKey[] = "folders";
inline constexpr char kVLDropboxSyncFoldersDataKey[] = "data";
inline constexpr char kVLDropboxSyncFoldersCountKey[] = "count";
inline constexpr char kVLDropboxSyncFoldersServiceIDKey[] = "serviceID";
inline constexpr char kVLDropboxSyncFoldersDeleteFilesKey[] = "deleteFiles";
// The code is under "code" and, despite the constant's name, kErrorNameKey reads "message". Both
// differ from "error" in kVLErrorKey.
inline constexpr char kErrorCodeKey[] = "code";
inline constexpr char kErrorNameKey[] = "message";
inline constexpr char kVLErrorKey[] = "error";
inline constexpr char kVLSuccessKey[] = "success";
inline constexpr char kVLDropboxAuthUrlKey[] = "auth_url";
inline constexpr char kVLDropboxLocaleKey[] = "locale";
// The code is text. Compare it with a text, or convert first: the number 71 and the string "71"
// are different values in a dictionary.
inline constexpr char kVLRequestIncorrectPasswordCode[] = "71";
// Upper-case "ON" and "OFF" are texts and not booleans. As C++ conditions both arrays are true, so
// "OFF" has to be tested by comparison.
inline constexpr char kVLOnKey[] = "ON";
inline constexpr char kVLOffKey[] = "OFF";
inline constexpr char kURLKey[] = "url";
inline constexpr char kTempUploadURLKey[] = "tempUploadUrl";
// The value is "upload" although the constant speaks of progress; it belongs with the temporary
// upload URL and item size beside it.
inline constexpr char kProgressKey[] = "upload";
inline constexpr char kItemSizeKey[] = "itemSize";

// Settings keys outside the reverse-domain form.
inline constexpr char kRatewellFirstUseDate[] = "kRatewellFirstUseDate";
// The Ratewell constants have values equal to their own names, with no domain in front. A search
// of the settings by reverse-domain prefix does not list them.
inline constexpr char kRatewellUseCount[] = "kRatewellUseCount";
inline constexpr char kRatewellSignificantEventCount[] = "kRatewellSignificantEventCount";
inline constexpr char kRatewellRatedCurrentVersion[] = "kRatewellRatedCurrentVersion";
inline constexpr char kRatewellDeclinedToRate[] = "kRatewellDeclinedToRate";
inline constexpr char kRatewellReminderRequestDate[] = "kRatewellReminderRequestDate";
// "Traking" is in the stored key as well.
inline constexpr char kRatewellTrakingVersion[] = "kRatewellTrakingVersion";
// Two background-upload settings have plain texts that match neither their constants nor the
// reverse-domain form.
inline constexpr char kUserDefaultsAutoUploadInProgress[] = "backgroundUploadInProgress";
inline constexpr char kUserDefaultsBAckgroundSessionNotInitialised[] = "backgroundNSURLSessionNotInitialised";

// Bundle, keychain and system keys.
inline constexpr char kAppInfoGroupIDKey[] = "VLApplicationGroupContainerIdentifier";
// The system's own Info.plist key for the build version. The version shown to users is under a
// different system key, CFBundleShortVersionString.
inline constexpr char kBundleVersion[] = "CFBundleVersion";
inline constexpr char kVLKeychainServiceName[] = "HalvornMedia";
// The leading underscore is part of the key.
inline constexpr char kVLCrashReporterControllerKey[] = "_controller";

// Folder names, paths, addresses and versions.
inline constexpr char kTempMovieFolderName[] = "VideoTemp";
// Bare folder names without separators; the code that builds a path has to add them and choose the
// parent folder.
inline constexpr char kTempMusicFolderName[] = "MusicTemp";
inline constexpr char kTempPicturesFolderName[] = "PicturesTemp";
inline constexpr char kTempDocumentsFolderName[] = "DocumentsTemp";
inline constexpr char kTempOtherFolderName[] = "OtherTemp";
// Equal to kVLDropboxFolderAbsPath below; if the device's folder moved, both would have to change.
// There is no slash at the end, so a child path needs one: "/static/Data/1/Dropbox" plus "/a.txt".
inline constexpr char kVLThumbnailItemViewDropboxPath[] = "/static/Data/1/Dropbox";
inline constexpr char kVLThumbnailItemViewGoogleDrivePath[] = "/static/Data/1/GoogleDrive";
inline constexpr char kVLDropboxFolderAbsPath[] = "/static/Data/1/Dropbox";
inline constexpr char kReportProblemAppLogFile[] = "Media_App.txt";
inline constexpr char kVLEmailMIMEType[] = "text/plain";
inline constexpr char kPelloranIPAddress[] = "192.168.0.1";
inline constexpr char kPrefferedPelloranIPAddress[] = "172.25.0.1";
// Ends in "://", so a host can be appended directly. The address constants above carry no scheme
// of their own.
inline constexpr char kPelloranProtocol[] = "http://";
// A printf-style format and not a usable address: %d takes the port as an int, so port 8080 makes
// the text end in ":8080".
inline constexpr char kVLRemoteAccessPortMappingAddress[] = "127.0.0.1:%d";
// The host without a port. An address built from the format above is longer, so testing it for
// equality with this constant fails; compare the host part.
inline constexpr char kVLRemoteAccessAddress[] = "127.0.0.1";
// Includes the dot, so it is appended to a base name as it stands: "index" becomes "index.html".
inline constexpr char kHTML[] = ".html";
inline constexpr char kURLEndpoint[] = "urlEndpoint";
inline constexpr char kFilename[] = "filename";
inline constexpr char kVLiOSSystemVersion8[] = "8.0";
// Versions are texts and must be compared by number. In plain character order "10.0" comes before
// "8.0", because '1' is less than '8'.
inline constexpr char kVLiOSSystemVersion10[] = "10.0";

// Numbers and sizes.

/// Time-out (milliseconds) of an authenticated relay session.
inline constexpr std::int32_t kVLRemoteAccessTimeoutInterval = 15000;
// A signed long, so subtracting a larger count gives a negative rest and does not wrap round: 180
// - 200 is -20.
inline constexpr long kVLFavoritesMaximumItems = 180;
/// Seconds between checks of the remaining playback time.
inline constexpr double kVLPollingTimeout = 10;
/// Seconds after a wake-up result before the video player tries again.
inline constexpr double kVLWakeUpTimeout = 20;
// Largest files opened in the in-app preview, in bytes.
inline constexpr unsigned long long kVLMaxDocumentSizeForQuickLook = 20971520;
// Counted in binary megabytes: 40 * 1024 * 1024 = 41943040, twice the document limit of 20971520.
// The type is unsigned, so a negative size compared with it turns into a huge number and counts as
// too large.
inline constexpr unsigned long long kVLMaxMusicSizeiPhoneForQuickLook = 41943040;
// 25 * 1024 * 1024 = 26214400 bytes, between the document and the music limit.
inline constexpr unsigned long long kVLMaxPhotoSizeForQuickLook = 26214400;
/// Free space (bytes) the phone needs for automatic upload to start or resume.
inline constexpr unsigned long long kVLOneGigaByte = 1073741824;
/// Size (bytes) from which a photo-library item is a large file for automatic upload.
inline constexpr unsigned long long kVLOneHundredMegabytes = 104857600;
/// Border width (points) of the battery indicator views.
inline constexpr double kBatteryViewBorderWidth = 2;
/// Seconds before the advanced status request polls again.
inline constexpr double kVLPoolingTime = 2;
// Length of both interval tables below. Raising it without adding values fills the new places with
// 0, which would be an interval of no time; lowering it stops the tables from compiling.
inline constexpr long kVLSlideshowTimerValuesCount = 5;
/// Slideshow interval choices in seconds, on the phone and while casting.
inline constexpr double kVLSlideshowTimerValuesForNonStreaming[kVLSlideshowTimerValuesCount] = {5, 10, 15, 20, 30};
// Differs from the table above in its first entry alone, 7 seconds in place of 5; positions 1 to 4
// are 10, 15, 20 and 30 in both. A stored position therefore stays meaningful when casting starts,
// but a stored 5 has no match here.
inline constexpr double kVLSlideshowTimerValuesForStreaming[kVLSlideshowTimerValuesCount] = {7, 10, 15, 20, 30};

/// A width and height in points.
struct VLConstantSize {
    // Comes first in the brace lists: {320, 420} is 320 wide and 420 high. Swapping the members
    // would silently turn the sizes below.
    double width;
    double height;
};
/// Default content size of popovers on a tablet.
inline constexpr VLConstantSize kVLDefaultPopoverContentSize = {320, 420};
/// Content size of phone-style screens shown in a popover.
inline constexpr VLConstantSize kVLDefaultiPhoneContentSizeInPopover = {320, 416};

// Values the deployment supplies (set once at launch); empty until set.

/// The support address problem reports are mailed to.
std::string kReportProblemMailAddress();
// May be called again; the new text replaces the old one for later reads, while strings already
// returned keep what they had.
void setReportProblemMailAddress(std::string address);
/// The web address the getting-started pages redirect to.
std::string kGettingStartedRedirectingURL();
// Takes the text by value, so a caller that no longer needs its string can move it in.
void setGettingStartedRedirectingURL(std::string url);

// Status values and their names (for diagnostic descriptions).

enum VLServiceStatus : long {
    // Zero, so a status that was merely zero-initialised reads as down and not as unknown.
    VLServiceStatusDown = 0,
    VLServiceStatusUp = 1,
    // A third state: testing for non-zero would count an incompatible service as up, so compare
    // with VLServiceStatusUp.
    VLServiceStatusIncompatible = 2,
};

/// Wi-Fi security of the device's network.
enum VLWIFIStatus : long {
    // The numbers do not line up with VLServiceStatus: 1 is "up" there and "no security" here.
    // Both enums convert to long without a cast, so the compiler does not object to a mix-up.
    VLWIFIStatusUnknown = 0,
    // A known state, the network being open, as opposed to the unknown state before it.
    VLWIFIStatusNone = 1,
    VLWIFIStatusWPA = 2,
};

/// The status's enumerator name; the empty text for any other value.
std::string stringFromServiceStatus(long status);
// Follows the same rule for Wi-Fi: 1 gives "VLWIFIStatusNone" and 7 gives the empty text. Since
// the parameter is a plain long, passing a service status compiles and yields a Wi-Fi name.
std::string stringFromWiFiStatus(long status);

/// Code of the in-app language: the string table every localized text is
/// looked up in. None until the language is chosen at launch.
std::optional<std::string> selectedLanguageTable();
// Passing no value returns to the state before a language was chosen. An empty text is not the
// same: it is stored as a value, and the getter then returns an engaged optional.
void setSelectedLanguageTable(std::optional<std::string> table);
