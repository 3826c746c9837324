#pragma once

// The alert catalogue: the one place the application words what it tells
// the user in a modal alert. Each operation builds one alert of a fixed kind
// (its tag), looks its texts up in the in-app language table and hands it to
// the alert queue, which shows it or, during the usage-data consent
// question, holds it. A few connection events become in-app notifications.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLBaseItem.h"
#include "app/toolkit/VLAlertConstants.h"

namespace pf {
class AlertView;
class AlertViewDelegate;
class Error;
class QueuedAlert;
}  // namespace pf
class VLAlertViewDelegate;

using VLAlertDelegatePtr = std::shared_ptr<pf::AlertViewDelegate>;

// Mechanism.
/// A plain alert with the single "Ok" button; nothing while an alert of a
/// tag other than 0 is queued. Title and message are already localised.
void showAlertWithTitle(const std::string& title, const std::string& message, const VLAlertDelegatePtr& delegate,
                        long tag);
void showAlertWithTitle(const std::string& title, const std::string& message);
/// Queues the alert and shows it, unless the consent question is open.
void showOrAddToQueueAlert(const std::shared_ptr<pf::QueuedAlert>& alert);
/// Every queued or shown alert with the alert's tag goes.
void dismissOrRemoveFromQueueAlert(const std::shared_ptr<pf::QueuedAlert>& alert, long clickedButtonIndex,
                                   bool animated);
/// The first platform alert view found in the windows' direct subviews, or none.
std::shared_ptr<pf::AlertView> getUIAlertViewIfShown();
/// The consent alert while it is on screen, or none.
std::shared_ptr<pf::QueuedAlert> shownTelemetryAlertView();
/// The text of a key in the in-app language table.
std::string localizedAlertText(const std::string& key);

// Connection and device reachability.
void showAlertDisconnectedFromDeviceAndConnectedToDevice(const std::optional<std::string>& oldDeviceName,
                                                         const std::optional<std::string>& newDeviceName);
void showConnectionLostWhileDownloadingAlertView();
void showConnectionLostWithMediaServerAlertView();
void showReestablishingConnectionAlertWithDelegate(const VLAlertDelegatePtr& delegate);
void showConnectionNotEstablishedAlertView();
void closeConnectionNotEstablishedAlertView(bool forget);
void showWakeUpFailedAlertViewDelegate(const VLAlertDelegatePtr& delegate);
void showIncompatibleProtocolAlertView();

// Internet access, Wi-Fi, cellular and routers.
void showInternetConnectivityRequiredAlertWithDelegate(const VLAlertDelegatePtr& delegate);
void showWouldLikeToConnectToInternetAlertView();
void showConnectedToInternetAlertView();
void showSwitchingBetweenWiFiAndDataPlanAlertWithDelegate(const VLAlertDelegatePtr& delegate);
void showResumeDownloadAlert(const VLAlertDelegatePtr& delegate);
void showCaptivePortalAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showConnectToPublicRouterAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showConnectionToRouterFailed();
void showForgetNetworkAlertForNetworkName(const std::string& networkName, const VLAlertDelegatePtr& delegate);
void streamingNotSupportedTo(const std::string& receiverName);

// Device settings.
void showForgotPasswordAlertView();
void showPasswordHasSpecialCharsAlertView();
void showSSIDHasSpecialCharsAlertView();
void showEmptySSIDFieldAlertView();
void showSSIDTooManyCharactersAlertView();
void showSSIDNotEnoughCharactersAlertView();
void showSSIDsDoNotMatchAlertView();
void showSameSSIDAlertView();
void showEmptyOldPasswordFieldAlertView();
void showEmptyPasswordFieldAlertView();
void showPasswordsDoNotMatchAlertView();
void showReconnectInstructionAlertViewSSID(const std::optional<std::string>& networkName,
                                           const VLAlertDelegatePtr& delegate, long tag);
void showClearCacheAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);

// Remote access, analytics and usage-data consent.
void showSignOutFromRemoteAccess(const std::string& serviceName, const std::string& accountName,
                                 const VLAlertDelegatePtr& delegate);
void showConnectToANetworkDirectlyAlertView();
void showGoogleAnalyticsAlert();
void showTelemetryAlertView();

// Device error replies: an alert, an in-app notification or nothing, by the code.
void showAlertForError(const std::shared_ptr<pf::Error>& error, const VLAlertDelegatePtr& delegate);
void showAlertForError(const std::shared_ptr<pf::Error>& error);

// Downloads, playback and outside players.
void showDiskIsFullAlertView();
void showPlayerNotInstalledAlertViewForPlayer(const std::string& playerName, const VLAlertDelegatePtr& delegate);
/// The player-choice alert in its own window; each player button carries its player's tag.
void showUnsupportedVideoFormatAlertViewWithDelegate(const std::shared_ptr<VLAlertViewDelegate>& delegate);
void showUnsupportedMediaAlertView();
void showUnsupportedMediaAlertViewWithDelegate(const VLAlertDelegatePtr& delegate, long tag);
void showInvalidMovieUrlAlertView();
void showInvalidMusicUrlAlertView();
void showMobileSafariCannotOpenDRMContent();
void showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showStreamOnlyRemoteFilesAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);

// Previews, images and the photo library.
void showNoImageAvailableAlertView();
void showPreviewDocumentError();
void showLargeImagePreviewAlertView();
void showNoExternalAppAlertView();
void showAccessToAssetsLibraryDeniedAlertViewWithShowOnlyOnce(bool onlyOnce);
/// Mail cannot be sent: a plain alert says so.
void showCantSendEmailError();

// Playlists and photo slideshows.
void showMusicPlaylistOptionsMenuAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showPhotoPlaylistOptionsMenuAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showMusicPlaylistCreateAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showMusicPlaylistCreateAlertViewWithDelegate(const VLAlertDelegatePtr& delegate, const std::string& playlistName);
void showPhotoPlaylistCreateAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showPhotoPlaylistCreateAlertViewWithDelegate(const VLAlertDelegatePtr& delegate, const std::string& playlistName);
void showMusicPlaylistRenameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate, const VLBaseItemPtr& playlist);
void showPhotoPlaylistRenameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate, const VLBaseItemPtr& playlist);
void showPlaylistDeletionConfirmationAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showPlaylistDeletionConfirmationAlertViewWithDelegate(const VLAlertDelegatePtr& delegate,
                                                           const std::string& playlistName);
void showPhotoPlaylistDeletionConfirmationAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showPhotoPlaylistDeletionConfirmationAlertViewWithDelegate(const VLAlertDelegatePtr& delegate,
                                                                const std::string& playlistName);
void showIncorectPlaylistNameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showIncorectSlideshowNameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showNotAllowedSymbolsInMusicPlaylistNameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showNotAllowedSymbolsInPhotoPlaylistNameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showIncorectFileOrFolderNameAlertView();

// Lists that failed to load (all share one tag).
void showUnableToFetchAlbums();
void showUnableToFetchArtists();
void showUnableToFetchAlbumSongs();
void showUnableToFetchArtistSongs();
void showUnableToFetchGenreSongs();
void showUnableToFetchPlaylistSongs();
void showUnableToFetchDocuments();
void showUnableToFetchFolderContents();
void showUnableToFetchGenres();
void showUnableToFetchMusic();
void showUnableToFetchRecentlyViewed();

// Item operations, favourites, sharing and uploads.
void showUnableToDeleteItems(long count);
void showUnableToCopyOrMoveToMyselfAlert();
void showFavoritesViewItemsMaxNumberReachedAlertView();
void showFavoritesViewItemNoLongerAvailableAlertViewWithDelegate(const VLAlertDelegatePtr& delegate);
void showShareTargetErrorAlertView();
void showAutoUploadFailedForLargeFilesAlertWithDelegate(const VLAlertDelegatePtr& delegate);

/// The consent answer (button 0 allows): tells the device through the
/// connection manager, then discards every alert held meanwhile.
void telemetryAlertAnswered(long buttonIndex);
/// Set the first time the photo-library denial alert is built; kept for the run.
bool& didShowAccessDeniedAlert();
/// Forgets the process-wide memory of the catalogue (tests only).
void resetAlertCatalogueState();
