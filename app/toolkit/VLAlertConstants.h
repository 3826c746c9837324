/*
 * Supplies the fixed strings and numbers from which alerts and in-app notifications are put
 * together; it has no functions and keeps no state that can change. Because each text doubles as
 * its lookup key, rewording one, even by a full stop, also changes the entry it finds in a
 * language table. Some texts carry %@ or %ld slots, which the code that shows them has to fill
 * with the right number of arguments, in the right order and of the right type. The tags at the
 * end are plain numbers that tell one kind of alert from another.
 */
#pragma once

// The alert catalogue's texts (each English text is also the key looked up
// in the in-app language table), its tags, and the notification kinds it
// hands to the in-app notification centre. Texts the catalogue shares with
// other subsystems come from the headers included below.

#include "app/foundation/VLInterfaceTexts.h"
#include "app/webservice/VLWebServiceConstants.h"

// Button vocabulary.
inline constexpr char kVLOk[] = "Ok";
// The arrays are inline constexpr, so including this header in several source files still gives
// one object for each text in the whole program. They are char arrays, so == between two of them
// compares addresses; compare contents with a string type or strcmp.
inline constexpr char kVLCancel[] = "Cancel";
inline constexpr char kVLSave[] = "Save";
inline constexpr char kVLContinue[] = "Continue";
inline constexpr char kVLDownload[] = "Download";
inline constexpr char kVLDelete[] = "Delete";
inline constexpr char kVLRename[] = "Rename";
inline constexpr char kVLReset[] = "Reset";
inline constexpr char kVLResume[] = "Resume";
inline constexpr char kVLPauseDownload[] = "Pause Download";
inline constexpr char kVLForget[] = "Forget";
inline constexpr char kVLAuthenticate[] = "Authenticate";
// Allow and its refusal below are two halves of one question. Keep their wording parallel in the
// language tables too, so that the two buttons still read as opposites after translation.
inline constexpr char kVLAllow[] = "Allow";
inline constexpr char kVLDoNotAllow[] = "Do not allow";
// This label and the next one say nearly the same thing in different words. They are two separate
// keys, so a translation added for one is not found through the other.
inline constexpr char kVLDoNotDisplayThisAgain[] = "Do not display this again";
inline constexpr char kVLDoNotShowAgain[] = "Don't show again";
inline constexpr char kVLPlayLocally[] = "Play Locally";
inline constexpr char kVLUpload[] = "Upload";
// The ampersand is literal text, not a shortcut marker. This label and the next are the two
// answers that the router message further down explains by name, so a change of wording here has
// to be carried over to that message.
inline constexpr char kVLConnectAndTurnOffAccess[] = "Connect & Turn off access";
inline constexpr char kVLConnectWithFullAccess[] = "Connect with Full Access";
inline constexpr char kVLConfirm[] = "Confirm";

// Connection and device reachability.
inline constexpr char kVLConnectionWarning[] = "Connection Warning";
// Takes two names in a fixed order: first the device that was lost, then the one being connected
// to. With "Den" and "Attic" it reads: disconnected from "Den", connecting to "Attic". Both slots
// have the same type, so swapped arguments still format without complaint and simply reverse the
// meaning.
inline constexpr char kVLZRVDisconnectionMessage[] =
    "The media app has been disconnected from \"%@\". Connecting to \"%@\".";
inline constexpr char kVLDownloadPausedDueToConnection[] = "Data connection is lost. Download paused.";
inline constexpr char kVLZRVConnectionLostMessage[] =
    "The connection to the storage device has been lost. Attempting to reconnect.";
// Both slots stand for the device being reconnected, so the same name is passed twice; one
// argument is not enough. The closing note describes what Reset does, so it only makes sense in an
// alert that offers a Reset button.
inline constexpr char kVLReestablishConnectionMessage[] =
    "The app is attempting to reestablish connection with %@. If the issue persists, check your mobile device's Wi-Fi "
    "settings to confirm that %@ is on the network. Also, make certain that the storage device is powered on. NOTE: "
    "Selecting Reset will force the app to exit the current screen.";
inline constexpr char kVLZRVUnresponssiveMessage[] =
    "Your storage device is not responding. Confirm that it is powered on and try again.";
// The slot opens the sentence, so the argument should be something that can begin one, such as a
// device name, and not a lower-case fragment.
inline constexpr char kVLParameterIsTakingLongerThanExpectedToRespond[] =
    "%@ is taking longer than expected to respond.";
inline constexpr char kVLThisVersionsOfTheApplicationDoesNotSupport[] =
    "This version of the media app does not support the connected %@ device. Try upgrading to the latest version of "
    "the media app.";
inline constexpr char kVLNoInternetConnectivity[] = "No Internet Access";
// Ends in a question, so the alert needs one button that agrees and one that declines. The message
// two constants below reports the same condition as a statement, for which a single dismissing
// button is enough.
inline constexpr char kVLNoInternetConnectivityWithAPToConcurentModeSwitchHintMessage[] =
    "You must be connected to the Internet to continue. Connect the device to the Internet?";
inline constexpr char kVLNoInternetConnectivityMessage[] =
    "You must be connected to the Internet to continue. Confirm the Internet connection and try again.";
inline constexpr char kVLConnectToInternet[] = "Connect to Internet";
inline constexpr char kVLConnectToTheInternetConfirmationMessage[] = "Would you like to connect to the internet?";
// A notice about possible charges, not a question: the text leaves the choice to the buttons, so
// an alert that is meant to let the user back out needs a button for that.
inline constexpr char kVLCellularNetworkConnectionMessage[] =
    "You are connected through a cellular network. Data charges may apply.";
inline constexpr char kVLResumeDownload[] = "Resume Download";
inline constexpr char kVLCaptivePortal[] = "Captive portal";
inline constexpr char kVLYouMightBeInsideACaptivePortal[] =
    "You might be inside a captive portal, in order to enable internet access you need to authenticate.";
// Has one slot, for the device whose content would be visible, and four paragraphs' worth of
// advice split by blank lines (\n\n). It describes the two connect choices by their button
// wording, so message and buttons have to be edited and translated together or the advice points
// at labels the user cannot see.
inline constexpr char kVLRouterConnectionMessage[] =
    "You are about to connect to a new router. Anyone connecting to this router may be able to see the content on your "
    "%@.\n\nIf you are on a trusted network, such as at your home, select Connect with Full Access\n\nIf you are on a "
    "public network, such as an airport, hotel or coffee shop, select Connect & Turn Off Access to protect your "
    "content.";
inline constexpr char kVLConnectionFailed[] = "Connection failed.";
inline constexpr char kVLReEnterPassword[] = "Re-enter your password";
// The escaped quotes are part of the text and enclose the network name, which keeps a name with
// spaces in it readable: Forget "Guest Room" to stop automatically joining this network.
inline constexpr char kVLForgetToStopAutomaticallyJoiningThisNetwork[] =
    "Forget \"%@\" to stop automatically joining this network.";
inline constexpr char kVLStreamingNeedsFirmwareUpdate[] = "Please update your %@ firmware to enable streaming support.";
// Takes two names, and here their order does not alter the meaning, since both are asked to join
// the same network. Both are still required.
inline constexpr char kVLStreamingNeedsSameNetwork[] = "Please connect %@ and %@ to the same network.";

// Device settings.
inline constexpr char kVLForgotPassword[] = "Forgot Password?";
// The slot names the device that carries the button. The second sentence is a promise to the user
// that only the password is erased, so it must stay in any shortened or translated form.
inline constexpr char kVLIfYouHaveForgottenYourPasswordPress[] =
    "If you have forgotten your password press and release the Factory Defaults button on the bottom of your %@ to "
    "erase your password. Your files will not be erased";
inline constexpr char kVLInvalidCharacters[] = "Invalid Characters";
// States a stricter rule than the name message below: letters and digits only, with no space. A
// check that shows this text has to refuse a space, or the text and the behaviour disagree.
inline constexpr char kVLPasswordCannotIncludeSpecialCharacters[] =
    "Password cannot include special characters. Use only letters A-Z and numbers 0-9.";
// The allowed set is the password's plus the space character, so "Living Room 2" fits the wording
// while "Living-Room" does not. The slot at the start takes the kind of device whose name is being
// edited.
inline constexpr char kVLNameCannotIncludeSpecialCharacters[] =
    "%@ name cannot include special characters. Use only letters A-Z, numers 0-9 and the space character.";
inline constexpr char kVLChangeName[] = "Change Name";
// The slot sits in the middle of a phrase, "Enter a New ... Name", so it takes a product word
// rather than the name the user gave the device.
inline constexpr char kVLEnterANewName[] = "Enter a New %@ Name before proceeding.";
inline constexpr char kVLTooManyCharacters[] = "Too Many Characters";
// "Must not exceed" makes thirty-two the last accepted length: a name of 32 characters passes and
// one of 33 is refused. The limit is spelled out in words, so a changed limit has to be changed
// here by hand and in each translation.
inline constexpr char kVLTheNameMustNotExceedThirtyTwoCharacters[] =
    "The %@ name must not exceed thirty two characters";
inline constexpr char kVLNotEnoughCharacters[] = "Not Enough Characters";
// The lower end of the same range, also inclusive: four characters are accepted and three are not.
// Together with the message above, the wording allows lengths from 4 to 32.
inline constexpr char kVLTheNameMustContainAtLeastFourCharacters[] =
    "The %@ name must contain at least four characters.";
// Concerns a name typed twice, where the two entries differ. It is not the message for a new name
// equal to the old one; that is the next constant.
inline constexpr char kVLTheNamesEnteredDoNotMatch[] = "The %@ names entered do not match.";
// Has no slot, unlike the other name messages around it, so it is shown as it stands and needs no
// formatting step.
inline constexpr char kVLSameSSIDMessage[] =
    "The new device name you entered is the same as the old one. Please enter a different device name.";
inline constexpr char kVLChangePassword[] = "Change Password";
inline constexpr char kVLEnterTheOldPasswordBeforeProceeding[] = "Enter the old password before proceeding.";
// Inclusive as well: a password of eight characters is enough and one of seven is not. The number
// is part of the words, so it does not follow a limit set elsewhere.
inline constexpr char kVLYourPasswordMustContainAtLeastEightCharacters[] =
    "Your password must contain at least eight characters.";
inline constexpr char kVLPasswordsDoNotMatch[] = "Passwords Do Not Match.";
inline constexpr char kVLPleaseTryAgain[] = "Please try again";
inline constexpr char kVLDisconnecting[] = "Disconnecting";
// Two slots, and the words "choose your" before the second one mean that both take the kind of
// device, as in "your Drive ... choose your Drive".
inline constexpr char kVLYouWillTemporarilyLoseTheWiFiToReconnectChooseYour[] =
    "You will temporarily lose the WiFi connection with your %@. To reconnect choose your %@ from the list of "
    "available WiFi networks.";
// Differs from the text above only in dropping "your" before the second slot. That lets the second
// argument be a network name: "connection with your Drive. To reconnect choose Attic-5 from the
// list". The arguments are therefore not interchangeable here.
inline constexpr char kVLYouWillTemporarilyLoseTheWiFiToReconnectChoose[] =
    "You will temporarily lose the WiFi connection with your %@. To reconnect choose %@ from the list of available "
    "WiFi networks.";
inline constexpr char kVLClearCache[] = "Clear Cache";
inline constexpr char kVLClearCacheConfirmationMessage[] = "Would you like to clear the cache?";

// Remote access and usage-data consent (the three consent texts are keys of the language tables).
inline constexpr char kVLSignOutFromRemoteAccessAccount[] = "Sign out of %@ Account %@?";
// This text and the next two are identifiers, not sentences. Elsewhere the key can serve as
// readable English by itself, but these three need a table entry in the English table as well,
// because showing the key would put the identifier on screen.
inline constexpr char kVLTelemetryAlertTitle[] = "TelemetryAlertTitle";
inline constexpr char kVLTelemetryAlertMessage[] = "TelemetryAlertMessage";
inline constexpr char kVLTelemetryAlertLink[] = "TelemetryAlertLink";

// Device error replies.
inline constexpr char kVLVideoOperationFailed[] = "Video operation failed";
inline constexpr char kVLFileWithSameExists[] = "File with same exists.";
inline constexpr char kVLAnErrorHasOccurredInCommunicatingWithHalvornMediaServer[] =
    "An error has occurred while communicating with the app. Wait a moment and try again. If the error persists, "
    "confirm that your storage device is powered on and running.";
inline constexpr char kVLErrorOccured[] = "Error occured";
// The rule it explains covers both deleting and modifying, so it fits a refusal of either
// operation, on playlists made somewhere other than on this mobile device.
inline constexpr char kVLPlaylistDeleteRestrictedToOwnerMessage[] =
    "Only playlists created from this mobile device can be deleted or modified. Please connect to your computer to "
    "complete the operation.";
inline constexpr char kVLPlaylistOperationFailed[] = "Playlist operation failed";
inline constexpr char kVLPlaylistYouAreTryingToSaveHasBeenAltered[] =
    "The playlist you are trying to save has been altered by another user.";
inline constexpr char kVLSlideshowOperationFailed[] = "Error attempting the Slideshow operation";
inline constexpr char kVLSlideshowWithSameNameExists[] = "A Slideshow with the same name already exists.";
inline constexpr char kVLPlaylistWithSameNameExists[] = "Playlist with same name exists.";
inline constexpr char kVLOperationFailedOnFilesystemDB[] = "Operation failed on Filesystem/DB.";
// The slot comes near the end and is followed by the word "device", so an argument that already
// ends in that word would repeat it.
inline constexpr char kVLFileWithGivenUrlDoesntExistOnDevice[] = "File with given url doesn't exist on %@ device.";
inline constexpr char kVLTheOperationCouldntBeCompleted[] = "The operation couldn't be completed";
inline constexpr char kVLInvalidPlaylistURLGiven[] = "Invalid playlist URL given or playlist has been renamed/deleted.";
inline constexpr char kVLStartOrStopServiceOperationIsInProgress[] = "Start or stop service operation is in progress";
// Reads as an explanation to go with the short text above it and would make little sense as a
// message alone. Several of the service replies below come in the same way, as a brief heading
// text followed by a sentence of detail.
inline constexpr char kVLIfAnyOperationIsInProgressLikeStartOrStop[] =
    "If any operation is in progress like start or stop.";
inline constexpr char kVLInvalidStatusParameterValue[] = "Invalid status parameter value";
inline constexpr char kVLIfParameterValueIsInvalid[] = "If parameter value is invalid.";
inline constexpr char kVLStatusParameterIsMissing[] = "Status parameter is missing";
inline constexpr char kVLIfStatusParameterIsNotPassed[] = "If status parameter is not passed.";
inline constexpr char kVLPhotoOperationFailed[] = "Photo operation failed";
inline constexpr char kVLEquipmentNameNotProvided[] = "Equipment name not provided.";
inline constexpr char kVLDateIsNotProvided[] = "Date is not provided.";
inline constexpr char kVLPhotoAlbumNameNotProvided[] = "Photo album name not provided.";
inline constexpr char kVLNameParameterVideoGenreMissingInRequest[] = "Name parameter (video genre) missing in request.";
inline constexpr char kVLYearNotProvided[] = "Year not provided.";
inline constexpr char kVLDirectorNotProvided[] = "Director not provided.";
inline constexpr char kVLCloudService[] = "Cloud Service";
inline constexpr char kVLCloudServiceNotReachable[] = "Could not connect to Cloud Services";
inline constexpr char kVLCloudServiceNoCloudServiceAccountLinked[] = "Link a Cloud Services account to get started.";
inline constexpr char kVLSynchronizationAlreadyInProgress[] = "Synchronization already in progress";
inline constexpr char kVLIfThisAPIHasBeenCalledBefore[] =
    "If this API has been called before, FW will throw this error mentioning that synchronization is already in "
    "progress.";
inline constexpr char kVLCloudServiceCloudFolderDoesNotExist[] =
    "Invalid Url. Folder does not exists on Cloud Services";
// Has no full stop, while another text just below has the same words with one. The two are
// different keys, so both need their own entry in a language table and neither can stand in for
// the other.
inline constexpr char kVLSyncIsAlreadyStopped[] = "Sync is already stopped";
inline constexpr char kVLIfNoSyncActivityIsRunningAPIReturnThisError[] =
    "If no sync activity is running, API call will return this error.";
// The form with the full stop. Merging it with the one above would leave the table entries of one
// of the two without a user.
inline constexpr char kVLCloudServiceSyncHasAlreadyStopped[] = "Sync is already stopped.";
inline constexpr char kVLBatteryStatusAPIfailed[] = "Battery Status API failed";
inline constexpr char kVLFailedToGetBatteryStatus[] = "Failed to get battery status.";
inline constexpr char kVLChangeNetworkSecurityFailed[] = "Change Network Security failed";
inline constexpr char kVLTheSecurityArgumentIsNotProvided[] =
    "The security argument is not provided or has invalid value.";
inline constexpr char kVLFailedToEnableNetworkSecurityFlag[] = "Failed to enable network security flag";
inline constexpr char kVLFailedToDisableNetworkSecurityFlag[] = "Failed to disable network security flag.";
inline constexpr char kVLNetworkSecurityIsBeingChangedByAnotherProcess[] =
    "Network security is being changed by another process.";
inline constexpr char kVLRenameError[] = "Rename Error";
inline constexpr char kVLRequiredArgumentIsMissingInRequest[] = "Required argument is missing in request.";
inline constexpr char kVLInvalidSourceUrlGiven[] = "Invalid source url given";
inline constexpr char kVLOperationFailedDueToSystemError[] = "Operation Failed due to system error.";
inline constexpr char kVLFileWithTheSameNameAlreadyExistAtTheDestinationLocation[] =
    "File with the same name already exist at the destination location";
inline constexpr char kVLVideo[] = "Video";
inline constexpr char kVLUnableToViewVideosPleaseTryAgain[] = "Unable to view videos. Please try again.";
inline constexpr char kVLPhotos[] = "Photos";
inline constexpr char kVLUnableToViewPhotosPleaseTryAgain[] = "Unable to view photos. Please try again.";
inline constexpr char kVLUnableToViewPlaylistsPleaseTryAgain[] = "Unable to view playlists. Please try again.";
inline constexpr char kVLFiles[] = "Files";
inline constexpr char kVLUnableToViewFilesPleaseTryAgain[] = "Unable to view files. Please try again.";
inline constexpr char kVLAnErrorHasOccuredPleaseTryAgain[] = "An error has occured. Please try again.";

// Content, playback, playlists and item operations.
inline constexpr char kVLDeviceIsFull[] = "Device is full";
// Covers two causes in one message, a full device and storage that cannot be written, so it can be
// shown without first finding out which it was. It also tells the user that the app tries again by
// itself, which only holds while the code showing it does retry.
inline constexpr char kVLStoreUnavailableMessage[] =
    "The app cannot keep its data: the device has no space left, or its storage cannot be written. Free up "
    "some space; the app tries again.";
inline constexpr char kVLDownloadIssueDueToFreeSpaceMessage[] =
    "In order to download the file, please free up some space.";
inline constexpr char kVLMissingApplication[] = "Missing Application";
// Both slots refer to the application that is needed: "This requires Player to be installed. For
// playback issues, please work with Player developer." The name is therefore passed twice.
inline constexpr char kVLThisRequiresToBeInstalled[] =
    "This requires %@ to be installed. For playback issues, please work with %@ developer.";
inline constexpr char kVLUnsupportedMedia[] = "Unsupported media";
// Ends in a colon that announces a list, so it needs the choice of apps directly after it, for
// instance as the alert's buttons. Without any app to list, a different text is needed.
inline constexpr char kVLUnsupportedVideoFormatPlayingIssueMessage[] =
    "This video format is not supported by the native player and some third-party apps may not work with the media "
    "app. Try to play the video by selecting one of the following apps:";
inline constexpr char kVLUnsupportedMediaMessage[] = "This media file is not supported or the URL is not correct";
// Unlike the message above, this one asks for a download before another player can open the file,
// so it goes with an action that downloads and not with a list of apps.
inline constexpr char kVLUnsupportedFileFormatMessage[] =
    "This file is not supported by native player and needs to be downloaded in order to open it with 3rd party "
    "players.";
inline constexpr char kVLVideoURL[] = "Video URL";
inline constexpr char kVLMusicURL[] = "Music URL";
inline constexpr char kVLUnableToPlayFilePleaseTry[] = "Unable to play file. Please try again or try a different file.";
inline constexpr char kVLMobileSafari[] = "Mobile Safari";
inline constexpr char kVLMobileSafariOpenIssueDRMContentMessage[] =
    "Mobile Safari was unable to open the media file containing DRM content. Authorize your iOS device with your "
    "iTunes account and try again.";
inline constexpr char kVLStreamOnlyRemoteFiles[] = "You can only stream files stored on your storage device.";
inline constexpr char kVLImagesUnavailable[] = "Images Unavailable";
inline constexpr char kVLTheSelectedImagesAreNotAvailable[] = "The selected images are not available.";
inline constexpr char kVLPreviewError[] = "Preview error";
inline constexpr char kVLUnsupportedFileFormat[] = "Unsupported file format.";
inline constexpr char kVLAlertPreviewUnavailableTitle[] = "Preview Unavailable";
inline constexpr char kVLAlertPreviewUnavailableBody[] = "Image can't be previewed on this device.";
inline constexpr char kVLAlertNoExternalAppTitle[] = "Unable to find the app";
inline constexpr char kVLAlertNoExternalAppBody[] = "Format not supported by currently installed applications.";
inline constexpr char kVLAccessDenied[] = "Access Denied";
// Contains curly quotation marks, each of which takes three bytes in UTF-8. The file has to stay
// saved as UTF-8, and the table key must use the same marks: straight quotes would make a
// different key, and the lookup would miss it.
inline constexpr char kVLAssetLibraryPhotoPrivacyPermissionMessage[] =
    "In order to access your assets library you must go in “Settings”-> “Privacy”-> “Photos” and turn ON the switch "
    "for our application.";
inline constexpr char kVLCantSendEmailTitle[] = "Mail unavailable";
inline constexpr char kVLCantSendEmailMessage[] =
    "This device cannot send mail. Set up a mail account in the device's settings and try again.";
inline constexpr char kVLMusicPlaylist[] = "Music playlist";
inline constexpr char kVLAddToExistingPlaylist[] = "Add to existing Playlist";
inline constexpr char kVLSaveasNewPlaylist[] = "Save as New Playlist";
inline constexpr char kVLPhotoPlaylist[] = "Photo slideshow";
inline constexpr char kVLAddToExistingPhotoSlideshow[] = "Add to an existing slideshow";
inline constexpr char kVLSaveAsNewSlideshow[] = "Save as a new slideshow";
inline constexpr char kVLNewPlaylist[] = "New Playlist";
inline constexpr char kVLEnteraNameForThisPlaylist[] = "Enter a name for this playlist.";
inline constexpr char kVLNewPhotoPlaylist[] = "New photo slideshow";
inline constexpr char kVLEnteraNameForThisPhotoPlaylist[] = "Enter a name for this photo slideshow.";
inline constexpr char kVLRenamePlaylist[] = "Rename playlist";
inline constexpr char kVLEnteraNewNameForThisPlaylist[] = "Enter a new name for this playlist.";
inline constexpr char kVLRenameSlideshow[] = "Rename the slideshow";
inline constexpr char kVLEnteraNewNameForThisPhotoPlaylist[] = "Enter a new name for this photo slideshow.";
inline constexpr char kVLDeletePlaylist[] = "Delete playlist";
inline constexpr char kVLDeletePlaylistConfirmMessage[] = "Are you sure you want to delete this playlist?";
// A title built round the name of the item, so with "Trip" it reads "Delete Trip". The plain
// Delete button label at the top is a separate key without a slot.
inline constexpr char kVLDeleteWithParameter[] = "Delete %@";
// The album's name goes into the question, and the second sentence limits what the deletion
// touches. Showing this text for an operation that also removes the songs would mislead the user.
inline constexpr char kVLDeleteAlbumConfirmMessage[] =
    "Are you sure you want to delete album %@? The songs will not be deleted";
inline constexpr char kVLDeleteSlideshow[] = "Delete slideshow";
inline constexpr char kVLDeletSlideshowConfirmMessage[] = "Delete the slideshow?";
// An empty name is what this text refuses: one character is enough, in contrast to the minimum of
// four for a device name.
inline constexpr char kVLYourPlaylistNameMustHaveAtLeastOneCharacter[] =
    "Your playlist name must have at least one character.";
inline constexpr char kVLYourSlideshowNameMustHaveAtLeastOneCharacter[] =
    "A slideshow name must have at least one character.";
inline constexpr char kVLFollowingCharactersAreNotAllowedInPlaylist[] =
    "The following characters are not allowed in a playlist name: / \\ : * ? \" < > | Please enter a new one and try "
    "again.";
// Lists the same nine characters for slideshows. The full stop after | closes the sentence and is
// not one of the forbidden characters. If the set changes, both texts change with it.
inline constexpr char kVLFollowingCharactersAreNotAllowedInSlideshow[] =
    "The following characters are not allowed in a slideshow name: / \\ : * ? \" < > |. Enter a name.";
inline constexpr char kVLTheNewNameMustHaveValidCharacters[] = "The new name must have valid characters.";
inline constexpr char kVLAlbums[] = "Albums";
// Ends without a full stop, unlike most of the similar texts here. Since the text is the key, the
// table entry has to leave it out too.
inline constexpr char kVLUnableToViewAlbumsPleaseTryAgain[] = "Unable to view Albums. Please try again";
inline constexpr char kVLArtists[] = "Artists";
inline constexpr char kVLUnableToViewArtistsPleaseTryAgain[] = "Unable to view Artists. Please try again.";
inline constexpr char kVLAlbumSongs[] = "Album Songs";
inline constexpr char kVLUnableToViewAlbumSongsPleaseTryAgain[] = "Unable to view Album songs. Please try again.";
inline constexpr char kVLArtistSongs[] = "Artist songs";
inline constexpr char kVLUnableToViewArtistSongsPleaseTryAgain[] = "Unable to view Artist songs. Please try again.";
inline constexpr char kVLGenreSongs[] = "Genre songs";
inline constexpr char kVLUnableToViewGenreSongsPleaseTryAgain[] = "Unable to view Genre songs. Please try again.";
inline constexpr char kVLPlaylistSongs[] = "Playlist Songs";
inline constexpr char kVLUnableToViewPlaylistSongsPleaseTryAgain[] = "Unable to view Playlist songs. Please try again.";
inline constexpr char kVLDocuments[] = "Documents";
inline constexpr char kVLUnableToShowDocumentsPleaseTryAgain[] = "Unable to show documents. Please try again.";
inline constexpr char kVLFolderContent[] = "Folder content";
inline constexpr char kVLUnableToViewFoldersPleaseTryAgain[] = "Unable to view folders. Please try again.";
inline constexpr char kVLGenres[] = "Genres";
inline constexpr char kVLUnableToViewGenresPleaseTryAgain[] = "Unable to view Genres. Please try again.";
inline constexpr char kVLMusic[] = "Music";
inline constexpr char kVLUnableToViewMusicPleaseTryAgain[] = "Unable to view music. Please try again.";
inline constexpr char kVLRecentlyViewedContent[] = "Recently Viewed content";
inline constexpr char kVLUnableToViewRecentlyViewedContentPleaseTryAgain[] =
    "Unable to view Recently Viewed content. Please try again.";
inline constexpr char kVLActivityNotificationDeleteFailed[] = "Delete failed";
// One item gets its own fixed text because the counted form below is worded in the plural. A count
// of 1 should come here; from 2 upwards the next text fits.
inline constexpr char kVLDeleteOneItemPermission[] = "You do not have permission to delete 1 item.";
// The slot is %ld, so the argument has to be a long: with 3L the result is "You do not have
// permission to delete 3 items." Passing an int or a size_t through a variable argument list does
// not match the format, so cast the count first.
inline constexpr char kVLDeleteItemsPermission[] = "You do not have permission to delete %ld items.";
inline constexpr char kVLAnErrorHasOccuredWillTryingToShare[] =
    "An error has occured will trying to share the file. Please try again.";
inline constexpr char kVLAutoUploadFailedForLargeFiles[] = "Please keep the app in foreground and retry.";

// Text-field alerts.
inline constexpr char kVLCreateFolder[] = "Create Folder";
inline constexpr char kVLCreateFolderAlertViewMessage[] = "Enter the name of the new folder";

// In-app notification types and identifier types.
inline constexpr long kVLNotificationTypeAlert = 1;
inline constexpr long kVLNotificationTypeWarning = 2;
inline constexpr long kVLNotificationIdentifierTypeConnectivity = 24;
inline constexpr long kVLNotificationIdentifierTypeDatabaseNotMounted = 25;
inline constexpr long kVLNotificationIdentifierTypeDebugOnly = 32;

// Alert tags: each names one kind of alert.
enum VLAlertTag : long {
    // The values are written out and not left to count up, so inserting or removing a tag leaves
    // the others as they are. They are distinct but not continuous: 1005, 1007, 1018 and 1056 to
    // 1059, for example, are not in use here, so do not loop from the first to the last. The enum
    // is unscoped with long as its base, so a tag converts to long without a cast; turning a long
    // back into a tag needs one.
    kVLAlertTagForgetNetwork = 1002,
    kVLAlertTagUnableToShow = 1003,
    kVLAlertTagCopyOrMoveToMyself = 1004,
    kVLAlertTagWakeUpFailed = 1006,
    kVLAlertTagConnectToPublicRouter = 1008,
    kVLAlertTagMusicPlaylistOptions = 1009,
    kVLAlertTagMusicPlaylistCreate = 1010,
    kVLAlertTagMusicPlaylistRename = 1011,
    kVLAlertTagPhotoPlaylistOptions = 1012,
    kVLAlertTagPhotoPlaylistCreate = 1013,
    kVLAlertTagPhotoPlaylistRename = 1014,
    kVLAlertTagFileOrFolderRename = 1015,
    kVLAlertTagCreateFolder = 1016,
    kVLAlertTagPlaylistDeletion = 1017,
    kVLAlertTagCaptivePortal = 1019,
    kVLAlertTagUnsupportedVideoFormat = 1020,
    // The photo and music variants have separate tags, here as for the options, create and rename
    // alerts above. A handler that reacts to only one of a pair leaves the other kind of playlist
    // unanswered.
    kVLAlertTagNotAllowedSymbolsInPhotoPlaylistName = 1022,
    kVLAlertTagNotAllowedSymbolsInMusicPlaylistName = 1023,
    kVLAlertTagPlayerNotInstalled = 1025,
    kVLAlertTagSwitchingBetweenWiFiAndDataPlan = 1026,
    kVLAlertTagResumeDownload = 1027,
    kVLAlertTagTelemetry = 1029,
    kVLAlertTagWouldLikeToConnectToInternet = 1030,
    kVLAlertTagClearCache = 1031,
    kVLAlertTagGoogleAnalytics = 1032,
    kVLAlertTagInternetConnectivityRequired = 1034,
    kVLAlertTagDiskIsFull = 1035,
    kVLAlertTagNoImageAvailable = 1036,
    kVLAlertTagForgotPassword = 1037,
    kVLAlertTagIncompatibleProtocol = 1038,
    kVLAlertTagMobileSafariDRM = 1039,
    kVLAlertTagPreviewDocumentError = 1040,
    kVLAlertTagLargeImagePreview = 1041,
    kVLAlertTagUnsupportedMedia = 1042,
    kVLAlertTagNoExternalApp = 1043,
    kVLAlertTagSpecialCharacters = 1044,
    kVLAlertTagPasswordsDoNotMatch = 1045,
    kVLAlertTagEmptyOldPassword = 1046,
    kVLAlertTagEmptyPassword = 1047,
    kVLAlertTagInvalidMediaUrl = 1048,
    kVLAlertTagSSIDLength = 1049,
    kVLAlertTagSSIDsDoNotMatch = 1050,
    kVLAlertTagConnectedToInternet = 1051,
    kVLAlertTagIncorrectPlaylistName = 1052,
    kVLAlertTagIncorrectFileOrFolderName = 1053,
    kVLAlertTagUnableToDeleteItems = 1054,
    kVLAlertTagConnectionNotEstablished = 1055,
    kVLAlertTagReestablishingConnection = 1060,
    // This tag and the next belong to related alerts but stay apart, so that a handler can tell
    // the one that offers local playback from the one that does not. Button positions should be
    // interpreted only after the tag is known.
    kVLAlertTagStreamOnlyRemoteFilesPlayLocally = 1061,
    kVLAlertTagStreamOnlyRemoteFiles = 1062,
    kVLAlertTagConnectionToRouterFailed = 1063,
    kVLAlertTagSignOutFromRemoteAccess = 1064,
    kVLAlertTagConnectToANetworkDirectly = 1065,
    kVLAlertTagAccessToAssetsLibraryDenied = 1066,
    kVLAlertTagFavoritesMaxNumberReached = 1067,
    kVLAlertTagFavoritesItemNoLongerAvailable = 1068,
    kVLAlertTagShareTargetError = 1069,
    kVLAlertTagAutoUploadFailedForLargeFiles = 1070,
    kVLAlertTagIncorrectSlideshowName = 1071,
    kVLAlertTagPlaylistWithSameName = 1072,
    kVLAlertTagCantSendEmail = 1073,
    // Holds the highest value so far, so a new tag can take 1075 without meeting an existing one.
    kVLAlertTagStoreUnavailable = 1074,
};
