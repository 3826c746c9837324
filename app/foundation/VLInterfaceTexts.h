/*
 * Defines compile-time character arrays and nothing else: no functions and no state. Being inline,
 * each has one definition however many sources include the header. Where a text is also a
 * localization key, as `VLLocalizedString` takes it, editing even its punctuation changes the key,
 * so translations filed under the old wording are no longer found. A text with "%@" has to be
 * looked up as it stands here and expanded afterwards, because the expanded text is not the key.
 * Compare these through `std::string` or `std::string_view`: == between two arrays compares
 * addresses, not characters.
 */
#pragma once

// English interface texts (each is also the key of its localized text),
// device model names and resource names the screens share.

// Device model names, host-name prefixes and connection texts.
inline constexpr char kVLDeviceNameTessaly[] = "Skellan";
inline constexpr char kVLDeviceNameBremtArdent[] = "Bremt Ardent";
// Same characters as `kVLDeviceNameTessaly`, so code that holds just the text cannot tell which of
// the two constants it came from, and both lead to the same localization key.
inline constexpr char kVLDeviceNameHalvornQuillon[] = "Skellan";
inline constexpr char kVLDeviceNameDurnixPelloran[] = "Durnix Pelloran";
inline constexpr char kVLDeviceNameHalvornTalmet[] = "Halvorn Ostrel";
inline constexpr char kVLDeviceNameHalvornBrisola[] = "Halvorn Fenwold";
inline constexpr char kVLDeviceNameMarrowind2[] = "Halvorn Lumen";
// Written without the space that `kVLDeviceNameBremtArdent` has, so the two are unequal as strings
// and cannot stand in for each other in a comparison. `kDurnixPelloran` differs from
// `kVLDeviceNameDurnixPelloran` in the same way.
inline constexpr char kBremtArdent[] = "BremtArdent";
inline constexpr char kHalvornLumen[] = "HalvornLumen";
inline constexpr char kDurnixPelloran[] = "DurnixPelloran";
inline constexpr char kUnknownDevice[] = "Unknown Device";
// This text and the next three are complete strings, not built from a device word and a WAN or LAN
// mark, so each needs a translation of its own. None has a space before the bracket.
inline constexpr char kTalmetWANConnectionString[] = "Connected To Talmet(WAN)";
inline constexpr char kTalmetLANConnectionString[] = "Connected To Talmet(LAN)";
inline constexpr char kBrisolaWANConnectionString[] = "Connected To Brisola(WAN)";
inline constexpr char kBrisolaLANConnectionString[] = "Connected To Brisola(LAN)";
inline constexpr char kAccessPointConnectionString[] = "Access Point Connection";
inline constexpr char kConcurrentConnectionString[] = "Concurrent Connection";

// Resource names (views, images, storyboards).
inline constexpr char kVLGenericHeaderIdentifier[] = "VLGenericHeader";
inline constexpr char kCancelOverlayOpaqueImageName[] = "ico_content_overlay_cancel_opaque";
inline constexpr char kCancelOverlayOpaquePressedImageName[] = "ico_content_overlay_cancel_opaque_down";
// The device suffix is part of the name in this pair, in the lower-case form iOS uses for
// device-specific resources, so there is one constant per kind of device instead of a shared base
// name.
inline constexpr char kVLRemoteStreamingStoryboardiPhone[] = "RemoteStreaming~iphone";
inline constexpr char kVLRemoteStreamingStoryboardiPad[] = "RemoteStreaming~ipad";
// An identifier inside a storyboard, not a file name: it has to equal the ID set there, letter
// case included, for the view controller to be found.
inline constexpr char kVLVideoRemoteStreamingViewControllerStoryboardID[] = "videoStreamingViewController";
inline constexpr char kVLMediaPlayImageWhite[] = "media-play-white";
inline constexpr char kVLMediaPauseImageWhite[] = "media-pause-white";
inline constexpr char kVLiPhoneIcon[] = "icon_iPhone";
inline constexpr char kVLiPadIcon[] = "icon_iPad";
inline constexpr char kVLChromecastIcon[] = "icon_chromecast";
inline constexpr char kVLAppleTVIcon[] = "icon-appletv";
inline constexpr char kVLMediaPlayButton[] = "media-play";
// Does not follow from `kVLMediaPlayButton` by swapping play for pause: that would give
// "media-pause", while this name ends in "pauseIcon".
inline constexpr char kVLMediaPauseButton[] = "media-pauseIcon";

// Interface texts; those with placeholders are format strings.
inline constexpr char kVLCloseText[] = "Close";
inline constexpr char kVLNextText[] = "Next";
inline constexpr char kVLErrorWhileVideoStreaming[] =
    "The app cannot stream the file. Download the file to your mobile device and try another media player.";
inline constexpr char kVLVideoBufferingState[] = "Wait while the app buffers enough data to start playback.";
inline constexpr char kVLErrorScanningContent[] = "An error has occurred scanning the content.";
// Takes one argument, the bare name: "Skellan" gives "Your Skellan device is performing a system
// health check", so an argument that already ends in "device" would repeat the word.
inline constexpr char kVLPerformingHealthCheck[] = "Your %@ device is performing a system health check";
inline constexpr char kVLSBrowseLocalContent[] = "Tap to browse local content only.";
inline constexpr char kVLNoStorageDeviceFound[] = "No storage devices found on this network.";
inline constexpr char kVLImportToastNotificationTitle[] = "Importing files...";
inline constexpr char kVLImportToastNotificationMessage[] = "Go to notifications to view progress";
inline constexpr char kDownloadAndPlayText[] = "Stream and Download";
inline constexpr char kDownloadAndPlayBetaText[] = "Stream and Download (Beta)";
inline constexpr char kVLRebuildDatabaseText[] = "Rebuild Database";
inline constexpr char kVLCannotRebuildDatabaseTitle[] = "Cannot perform requested operation";
inline constexpr char kVLCannotRebuildDatabaseMessage[] = "The database is indexing";
// Three arguments, filled in from left to right: "iPad", "Skellan" and "Home" give "iPad connected
// to Skellan via Home". The direct form below has no place for the third.
inline constexpr char kVLAdvancedScreenConnectToString[] = "%@ connected to %@ via %@";
inline constexpr char kVLAdvancedScreenConnectToDirectlyString[] = "%@ connected to %@ directly";
inline constexpr char kVLAdvancedScreenConnectedClientsString[] = "Connected Clients";
inline constexpr char kVLAdvancedScreenServerNameString[] = "Server Name";
inline constexpr char kVLAdvancedScreenServerMACString[] = "Server MAC";
inline constexpr char kVLAdvancedScreenServerIPString[] = "Server IP";
inline constexpr char kVLAdvancedScreenServerSSIDString[] = "Server SSID";
inline constexpr char kVLAdvancedScreenServerSecurityString[] = "Server Security";
inline constexpr char kVLAdvancedScreenWiFiChannelString[] = "WiFi Channel";
inline constexpr char kVLAdvancedScreenFirewallStatusString[] = "Server Firewall status";
inline constexpr char kVLAdvancedScreenClientIPString[] = "Client IP";
inline constexpr char kVLAdvancedScreenClientMACString[] = "Client MAC";
inline constexpr char kVLAdvancedScreenSecurityStatusNoneString[] = "None";
inline constexpr char kVLAdvancedScreenSecurityStatusWPAString[] = "WPA";
inline constexpr char kVLAdvancedScreenSecurityStatusUnknownString[] = "Unknown";
inline constexpr char kVLAdvancedScreenClientsDataRatesString[] = "Data Rates";
inline constexpr char kVLAdvancedScreenZeroBytesRate[] = "0.0 B/s";
inline constexpr char kVLPlayOnStreamingDeviceString[] = "Now Streaming";
inline constexpr char kVLHintUserToUseRemoteControlString[] = "Use your %@ remote to control playback";
inline constexpr char kVLPleaseWaitForLogAttachement[] = "Please wait while the firmware logs are being attached...";
inline constexpr char kVLCancelButtonText[] = "Cancel";
inline constexpr char kVLDownloadButtonText[] = "Download";
inline constexpr char kVLDisplayOnlySupportedPlayers[] = "Only display installed players";
inline constexpr char kVLDisplayAllPlayers[] = "Display all supported players";
inline constexpr char kVLPlaylistEditByOthersKey[] = "Edit by others:";
inline constexpr char kVLPlaylistEditByOthersOnKey[] = "On";
inline constexpr char kVLPlaylistEditByOthersOffKey[] = "Off";
inline constexpr char kGoogleAnalyticsAlertTitle[] = "Google Analytics";
inline constexpr char kGoogleAnalyticsAlertMessage[] = "Accept Google Analytics?";
// Same characters as `kVLCancelButtonText`, so both share one key and one translation; wording
// them differently in any language needs a different key first.
inline constexpr char kUIAlertButtonCancel[] = "Cancel";
inline constexpr char kUIAlertButtonOK[] = "OK";
inline constexpr char kOverlaySearchingTitle[] = "Searching...";
inline constexpr char kVLConnectDirectToNetwork[] = "Connect to the Internet before using the remote access feature";
// Adjacent literals join into one string at compile time with nothing added between them. The
// space that ends the first piece is what keeps "address" and "and" apart.
inline constexpr char kVLAccessRemotleyYourHalvornOstrelDevice[] =
    "If you own a Halvorn Ostrel or Halvorn Fenwold device, you can access it remotely by entering your email address "
    "and password here.";
inline constexpr char kVLRemoteAccessSetUpWithEmailAndPassword[] =
    "To use the remote access feature, each user on Halvorn Ostrel or Halvorn Fenwold must set up with an email "
    "address and password.";
inline constexpr char kVLRemoteAccessIncludeEmailAndPassword[] =
    "If you did not include an email address and password when you set up your user name, update your user "
    "information.";
inline constexpr char kVLAutoUploadSettingsFooterText[] =
    "Your Photos and Videos from your %@ will be automatically uploaded to your storage device.";
// The amount is wording only and enforces nothing. If the required space changes, this text has to
// change with it, and so does its key. "More than" leaves out exactly 1 GB.
inline constexpr char kVLAutoUploadAvailableSpaceRequiredInfo[] =
    "Requires more than 1 GB of free space on your iOS device";
inline constexpr char kVLAutoUploadSettingsBackground[] = "Background";
inline constexpr char kVLAutoUploadSettingsKeepLocalMedia[] = "Keep Local Media";
// Describes the off position of the setting: on keeps the files, off deletes them after a
// successful upload. The constant's name speaks of deleting, so mind the direction when tying this
// text to a flag.
inline constexpr char kVLAutoUploadSettingsDeleteLocalMediaFooter[] =
    "If this feature is turned off, media files from Camera Roll will be deleted after a successful upload to free up "
    "space on your iphone";
inline constexpr char kVLAutoUploadSettingsLocationAccess[] =
    "The application needs access to your location to automatically upload in the background.";
// The limit of 180 is written into the sentence, not passed as an argument, so a new limit means a
// new text and a new key in the translations.
inline constexpr char kVLFavoritesViewItemsMaxNumberReached[] =
    "You may not add more than 180 favorite items. Please remove some items from the Favorites view before adding "
    "more.";
inline constexpr char kVLFavoritesViewItemNoLongerAvailable[] =
    "This item has been moved or deleted. Remove this shortcut?";
inline constexpr char kVLExportToThirdPartyAppText[] = "Exporting file...";
inline constexpr char kVLStreaming[] = "Streaming";
inline constexpr char kVLReadyToCast[] = "Ready to cast videos from this app";
inline constexpr char kVLUnavailableDuringStreaming[] = "Unavailable during streaming";
inline constexpr char kVLSelectDeviceToStream[] = "Select a device to stream to.";
// Has a lower-case "to", unlike the "Connected To" texts above, so a case-sensitive match on one
// form misses the other.
inline constexpr char kVLConnectivityTypeDirectDeviceConnection[] = "Connected to %@";
inline constexpr char kVLUpdate[] = "Update";
inline constexpr char kVLConnectDeviceToInternetAlert[] =
    "Please connect your %@ to Internet for automatic firmware update.";
inline constexpr char kVLFirmwareAvailableTitle[] = "New Firmware Available";
inline constexpr char kVLFirmwareAvailableBody[] = "Restart the storage device to update";
inline constexpr char kVLUnsecuredWirelessNetworkTitle[] = "Security";
inline constexpr char kVLUnsecuredWirelessNetworkBody[] = "Secure Your Device";
inline constexpr char kVLUnsecuredWirelessRouterConnectionBody[] =
    "You are connected to an unsecured network. Other users may have access to your data.";
inline constexpr char kVLFerrowynGSCardTitle[] = "Enhanced Support for Fenwold";
inline constexpr char kVLSharedFoldersGSCardTitle[] = "Add Private Folders from Fenwold";
