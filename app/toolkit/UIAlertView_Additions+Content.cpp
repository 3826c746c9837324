// The catalogue's content alerts: downloads, playback, outside players, the
// photo library, playlists and slideshows, lists that failed to load, item
// operations, favourites, sharing and uploads.

#include <string>
#include <vector>

#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/foundation/NSObject_Additions.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLAlertView.h"
#include "app/foundation/VLApplicationDelegateServices.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/toolkit/VLCustomViewAlertView.h"
#include "app/toolkit/VLTextfieldAlertView.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/MailComposeViewController.h"

namespace {

std::shared_ptr<VLAlertManager> queue() {
    return VLAlertManager::sharedManager();
}
std::string L(const std::string& key) {
    return localizedAlertText(key);
}
// Takes strings only and wraps each one as a value for the format. A number goes to
// localizedStringWithFormat directly, as the delete message does.
std::string LF(const std::string& key, const std::vector<std::string>& arguments) {
    std::vector<pf::Value> values(arguments.begin(), arguments.end());
    return localizedStringWithFormat(key, values);
}
// Looked up at each call. When the application facts are not available the result is null, and the
// alert is made without a delegate.
VLAlertDelegatePtr appAlertDelegate() {
    const auto facts = VLAlertNeighbour<VLAlertApplicationFacts>();
    return facts ? facts->alertDelegate() : nullptr;
}

// Expects texts that are already translated, as they go into the alert unchanged. The tag is both
// the alert's identity for its delegate and the key that keeps a second one out of the queue.
void queueAlert(long tag, const std::string& title, const std::string& message, const VLAlertDelegatePtr& delegate,
                const std::string& cancel, const std::vector<std::string>& others = {}) {
    // While an alert with this tag is queued, a new request is dropped whole. The earlier alert
    // keeps its own texts and delegate, so the delegate passed here hears nothing.
    if (queue()->isQueuingAlertWithTag(tag)) return;
    auto alert = VLAlertView::create(title, message, delegate, cancel, others);
    alert->setTag(tag);
    showOrAddToQueueAlert(alert);
}

// Unlike queueAlert, this takes table keys for the title, message and button and translates them
// itself. Text that is already translated would be looked up a second time.
void queueTextfieldAlert(long tag, const std::string& title, const std::string& message,
                         const VLAlertDelegatePtr& delegate, const std::string& ok,
                         const std::optional<std::string>& presetName) {
    if (queue()->isQueuingAlertWithTag(tag)) return;
    auto alert = VLTextfieldAlertView::create(L(title), L(message), delegate, L(kVLCancel), L(ok));
    alert->setTag(tag);
    // No preset leaves the field as the alert made it; an empty string counts as a preset and is
    // written.
    if (presetName) alert->textField()->setText(*presetName);
    showOrAddToQueueAlert(alert);
}

/// The rename alerts: the current name as placeholder and text, the caller's
/// delegate also the field's, and the field's tag the length of the parent path.
void queueRenameAlert(long tag, const std::string& title, const std::string& message,
                      const VLAlertDelegatePtr& delegate, const VLBaseItemPtr& item,
                      const std::optional<std::string>& currentName) {
    if (queue()->isQueuingAlertWithTag(tag)) return;
    auto alert = VLTextfieldAlertView::create(L(title), L(message), delegate, L(kVLCancel), L(kVLRename));
    alert->setTag(tag);
    const auto& field = alert->textField();
    // The placeholder keeps the old name in view after the user clears the text. An item without a
    // name leaves both empty.
    field->setPlaceholder(currentName.value_or(""));
    field->setText(currentName.value_or(""));
    // The alert's delegate serves the field too if it is a text field delegate; otherwise the
    // field gets none.
    field->setDelegate(std::dynamic_pointer_cast<pf::TextFieldDelegate>(delegate));
    if (item) {
        const std::string url = item->url().value_or("");
        // A url of one component has no parent, so the field's tag is left alone. For "/Music/Mix"
        // the parent is "/Music" and the tag 6. The length counts UTF-16 units, so "é" adds 1
        // although it takes two bytes in UTF-8; code that reads this tag has to count the same
        // way.
        if (pf::pathComponents(url).size() > 1)
            field->setTag(static_cast<long>(pf::utf16Length(pf::stringByDeletingLastPathComponent(url))));
    }
    showOrAddToQueueAlert(alert);
}

// The lists that fail to load share one tag. If albums and then artists fail while the first alert
// is still queued, the user sees the albums alert and the second is dropped. Title and message are
// table keys.
void unableToShow(const char* title, const char* message, bool withAppDelegate = true) {
    queueAlert(kVLAlertTagUnableToShow, L(title), L(message), withAppDelegate ? appAlertDelegate() : nullptr, L(kVLOk));
}

}  // namespace

// Downloads, playback and outside players.

void showDiskIsFullAlertView() {
    showAlertWithTitle(L(kVLDeviceIsFull), L(kVLDownloadIssueDueToFreeSpaceMessage), nullptr, kVLAlertTagDiskIsFull);
}

void showPlayerNotInstalledAlertViewForPlayer(const std::string& playerName, const VLAlertDelegatePtr& delegate) {
    // The format receives the player's name twice. "Continue" and "Do not display this again"
    // follow "Cancel" in this order, so a delegate that goes by button position depends on it.
    queueAlert(kVLAlertTagPlayerNotInstalled, L(kVLMissingApplication),
               LF(kVLThisRequiresToBeInstalled, {playerName, playerName}), delegate, L(kVLCancel),
               {L(kVLContinue), L(kVLDoNotDisplayThisAgain)});
}

// Offers other players for a video that cannot be played here. Two guards keep it single: the
// queue is asked first, then the application delegate, which holds the last alert of this kind and
// can tell whether it is still visible.
void showUnsupportedVideoFormatAlertViewWithDelegate(const std::shared_ptr<VLAlertViewDelegate>& delegate) {
    if (queue()->isQueuingAlertWithTag(kVLAlertTagUnsupportedVideoFormat)) return;
    if (auto app = appDelegate()) {
        // A held alert stops the new one only if it has this tag and is on screen. One that was
        // closed, or that has another tag, is simply replaced further down.
        if (auto held = app->customViewAlert();
            held && held->alertTag() == kVLAlertTagUnsupportedVideoFormat && held->isAlertVisible())
            return;
    }
    auto alert = VLCustomViewAlertView::create(L(kVLUnsupportedMedia), L(kVLUnsupportedVideoFormatPlayingIssueMessage),
                                               delegate, L(kVLCancel), {L(kVLDownload)});
    // Each player button carries its player as tag, so a delegate can tell
    // the players apart however the check box reorders or filters them.
    struct Player {
        const char* title;
        long tag;
    };
    // The tags do not follow the button order: the buttons are added as 1, 2, 4, 3. A delegate has
    // to go by the tag, and a new player needs a number not used here.
    for (Player p : {Player{kVLAcePlayerButtonTitle, 1}, Player{kVLGoodPlayerButtonTitle, 2},
                     Player{kVLInfuse3PlayerButtonTitle, 4}, Player{kVLVLCPlayerButtonTitle, 3}})
        alert->addButtonWithTitle(p.title, p.tag);
    alert->setTag(kVLAlertTagUnsupportedVideoFormat);
    // Stored before it is shown, so that the visibility check above finds this alert on the next
    // call. Without an application delegate, the queue check is the one guard left.
    if (auto app = appDelegate()) app->setCustomViewAlert(alert);
    showOrAddToQueueAlert(alert);
}

void showUnsupportedMediaAlertView() {
    showAlertWithTitle(L(kVLUnsupportedMedia), L(kVLUnsupportedMediaMessage), nullptr, kVLAlertTagUnsupportedMedia);
}

// The tag comes from the caller, so requests with different tags can wait side by side and a
// delegate can tell them apart. Requests with the same tag still merge into one.
void showUnsupportedMediaAlertViewWithDelegate(const VLAlertDelegatePtr& delegate, long tag) {
    queueAlert(tag, L(kVLUnsupportedMedia), L(kVLUnsupportedFileFormatMessage), delegate, L(kVLOk), {L(kVLDownload)});
}

void showInvalidMovieUrlAlertView() {
    // Movie and music addresses share this tag and have no delegate; the title is what tells the
    // two alerts apart.
    showAlertWithTitle(L(kVLVideoURL), L(kVLUnableToPlayFilePleaseTry), nullptr, kVLAlertTagInvalidMediaUrl);
}

void showInvalidMusicUrlAlertView() {
    showAlertWithTitle(L(kVLMusicURL), L(kVLUnableToPlayFilePleaseTry), nullptr, kVLAlertTagInvalidMediaUrl);
}

void showMobileSafariCannotOpenDRMContent() {
    showAlertWithTitle(L(kVLMobileSafari), L(kVLMobileSafariOpenIssueDRMContentMessage), nullptr,
                       kVLAlertTagMobileSafariDRM);
}

void showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    // "Play locally" sits in the cancel slot and "OK" among the other buttons. A delegate must
    // therefore not take the cancel button as a plain dismissal: here it is the choice to play.
    queueAlert(kVLAlertTagStreamOnlyRemoteFilesPlayLocally, "", L(kVLStreamOnlyRemoteFiles), delegate,
               L(kVLPlayLocally), {L(kVLOk)});
}

void showStreamOnlyRemoteFilesAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    // The message is the one of the alert above, but the tag differs, so both can be queued. The
    // cancel slot holds "Do not show again", which the delegate has to act on; "OK" is the other
    // button.
    queueAlert(kVLAlertTagStreamOnlyRemoteFiles, "", L(kVLStreamOnlyRemoteFiles), delegate, L(kVLDoNotShowAgain),
               {L(kVLOk)});
}

// Previews, images and the photo library.

void showNoImageAvailableAlertView() {
    queueAlert(kVLAlertTagNoImageAvailable, L(kVLImagesUnavailable), L(kVLTheSelectedImagesAreNotAvailable), nullptr,
               L(kVLOk));
}

void showPreviewDocumentError() {
    showAlertWithTitle(L(kVLPreviewError), L(kVLUnsupportedFileFormat), nullptr, kVLAlertTagPreviewDocumentError);
}

void showLargeImagePreviewAlertView() {
    showAlertWithTitle(L(kVLAlertPreviewUnavailableTitle), L(kVLAlertPreviewUnavailableBody), nullptr,
                       kVLAlertTagLargeImagePreview);
}

void showNoExternalAppAlertView() {
    // The line break is joined on after the lookup, since the table key does not contain it. It
    // sets the body one line lower under the title.
    showAlertWithTitle(L(kVLAlertNoExternalAppTitle), "\n" + L(kVLAlertNoExternalAppBody), nullptr,
                       kVLAlertTagNoExternalApp);
}

// The flag is shared by both kinds of call. A call with false ignores it but still sets it, so
// after any call a later one with true shows nothing.
void showAccessToAssetsLibraryDeniedAlertViewWithShowOnlyOnce(bool onlyOnce) {
    if (onlyOnce && didShowAccessDeniedAlert()) return;
    // The accessor returns a reference, which is why it can be assigned to. The flag is set before
    // the queue is asked, so a request that is dropped as a duplicate counts as shown.
    didShowAccessDeniedAlert() = true;
    auto alert =
        VLAlertView::create(L(kVLAccessDenied), L(kVLAssetLibraryPhotoPrivacyPermissionMessage), nullptr, L(kVLOk));
    alert->setTag(kVLAlertTagAccessToAssetsLibraryDenied);
    if (!queue()->isQueuingAlertWithTag(kVLAlertTagAccessToAssetsLibraryDenied)) showOrAddToQueueAlert(alert);
}

void showCantSendEmailError() {
    // The mail screen is made and let go as before; the user is now told why nothing opens.
    // Without a mail account no composer is made at all, so there is nothing to let go.
    auto mail = pf::MailComposeViewController::create();
    if (mail) mail->setExtendedLayoutIncludesOpaqueBars(true);
    mail.reset();
    showAlertWithTitle(L(kVLCantSendEmailTitle), L(kVLCantSendEmailMessage), nullptr, kVLAlertTagCantSendEmail);
}

// Playlists and photo slideshows.

void showMusicPlaylistOptionsMenuAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    // The message is empty, as the title and the buttons carry the whole question. The existing
    // playlist comes before the new one, and the delegate sees them in that order.
    queueAlert(kVLAlertTagMusicPlaylistOptions, L(kVLMusicPlaylist), "", delegate, L(kVLCancel),
               {L(kVLAddToExistingPlaylist), L(kVLSaveasNewPlaylist)});
}

void showPhotoPlaylistOptionsMenuAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    queueAlert(kVLAlertTagPhotoPlaylistOptions, L(kVLPhotoPlaylist), "", delegate, L(kVLCancel),
               {L(kVLAddToExistingPhotoSlideshow), L(kVLSaveAsNewSlideshow)});
}

void showMusicPlaylistCreateAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    // No preset name: the field is left as created. The overload below uses the same tag, so the
    // two cannot wait in the queue together, and whichever came first decides what the field
    // holds.
    queueTextfieldAlert(kVLAlertTagMusicPlaylistCreate, kVLNewPlaylist, kVLEnteraNameForThisPlaylist, delegate, kVLSave,
                        std::nullopt);
}

void showMusicPlaylistCreateAlertViewWithDelegate(const VLAlertDelegatePtr& delegate, const std::string& playlistName) {
    queueTextfieldAlert(kVLAlertTagMusicPlaylistCreate, kVLNewPlaylist, kVLEnteraNameForThisPlaylist, delegate, kVLSave,
                        playlistName);
}

void showPhotoPlaylistCreateAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    queueTextfieldAlert(kVLAlertTagPhotoPlaylistCreate, kVLNewPhotoPlaylist, kVLEnteraNameForThisPhotoPlaylist,
                        delegate, kVLSave, std::nullopt);
}

void showPhotoPlaylistCreateAlertViewWithDelegate(const VLAlertDelegatePtr& delegate, const std::string& playlistName) {
    queueTextfieldAlert(kVLAlertTagPhotoPlaylistCreate, kVLNewPhotoPlaylist, kVLEnteraNameForThisPhotoPlaylist,
                        delegate, kVLSave, playlistName);
}

void showMusicPlaylistRenameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate, const VLBaseItemPtr& playlist) {
    std::optional<std::string> name;
    // An item of another class leaves the name unset. The rename alert still appears with an empty
    // field, and the parent path length is still taken from the item.
    if (auto p = std::dynamic_pointer_cast<VLMusicPlaylistItem>(playlist)) name = p->friendlyName();
    queueRenameAlert(kVLAlertTagMusicPlaylistRename, kVLRenamePlaylist, kVLEnteraNewNameForThisPlaylist, delegate,
                     playlist, name);
}

void showPhotoPlaylistRenameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate, const VLBaseItemPtr& playlist) {
    std::optional<std::string> name;
    // Slideshows are media category items, not music playlist items; casting to the wrong one of
    // the two would leave the field empty.
    if (auto p = std::dynamic_pointer_cast<VLMediaCategoryItem>(playlist)) name = p->friendlyName();
    queueRenameAlert(kVLAlertTagPhotoPlaylistRename, kVLRenameSlideshow, kVLEnteraNewNameForThisPhotoPlaylist, delegate,
                     playlist, name);
}

void showPlaylistDeletionConfirmationAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    // This tag serves all four deletion questions, for playlists and for slideshows, named or not.
    // While one is queued the others are dropped, and a delegate cannot tell from the tag which
    // kind is to be deleted, so it has to know that itself.
    queueAlert(kVLAlertTagPlaylistDeletion, L(kVLDeletePlaylist), L(kVLDeletePlaylistConfirmMessage), delegate,
               L(kVLCancel), {L(kVLDelete)});
}

void showPlaylistDeletionConfirmationAlertViewWithDelegate(const VLAlertDelegatePtr& delegate,
                                                           const std::string& playlistName) {
    // The name goes into both the title and the message, each through the format lookup.
    queueAlert(kVLAlertTagPlaylistDeletion, LF(kVLDeleteWithParameter, {playlistName}),
               LF(kVLDeleteAlbumConfirmMessage, {playlistName}), delegate, L(kVLCancel), {L(kVLDelete)});
}

void showPhotoPlaylistDeletionConfirmationAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    queueAlert(kVLAlertTagPlaylistDeletion, L(kVLDeleteSlideshow), L(kVLDeletSlideshowConfirmMessage), delegate,
               L(kVLCancel), {L(kVLDelete)});
}

void showPhotoPlaylistDeletionConfirmationAlertViewWithDelegate(const VLAlertDelegatePtr& delegate,
                                                                const std::string& playlistName) {
    // Only the title takes the name here; the message is the fixed slideshow text and goes through
    // the plain lookup.
    queueAlert(kVLAlertTagPlaylistDeletion, LF(kVLDeleteWithParameter, {playlistName}),
               L(kVLDeletSlideshowConfirmMessage), delegate, L(kVLCancel), {L(kVLDelete)});
}

void showIncorectPlaylistNameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    showAlertWithTitle(L(kVLNotEnoughCharacters), L(kVLYourPlaylistNameMustHaveAtLeastOneCharacter), delegate,
                       kVLAlertTagIncorrectPlaylistName);
}

void showIncorectSlideshowNameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    showAlertWithTitle(L(kVLNotEnoughCharacters), L(kVLYourSlideshowNameMustHaveAtLeastOneCharacter), delegate,
                       kVLAlertTagIncorrectSlideshowName);
}

void showNotAllowedSymbolsInMusicPlaylistNameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    // Playlists and slideshows have separate tags for this refusal, unlike the deletion questions,
    // so both can be queued and a delegate can tell them apart.
    queueAlert(kVLAlertTagNotAllowedSymbolsInMusicPlaylistName, L(kVLInvalidCharacters),
               L(kVLFollowingCharactersAreNotAllowedInPlaylist), delegate, L(kVLOk));
}

void showNotAllowedSymbolsInPhotoPlaylistNameAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    queueAlert(kVLAlertTagNotAllowedSymbolsInPhotoPlaylistName, L(kVLInvalidCharacters),
               L(kVLFollowingCharactersAreNotAllowedInSlideshow), delegate, L(kVLOk));
}

void showIncorectFileOrFolderNameAlertView() {
    showAlertWithTitle(L(kVLInvalidCharacters), L(kVLTheNewNameMustHaveValidCharacters), nullptr,
                       kVLAlertTagIncorrectFileOrFolderName);
}

// Lists that failed to load.

void showUnableToFetchAlbums() {
    unableToShow(kVLAlbums, kVLUnableToViewAlbumsPleaseTryAgain);
}
void showUnableToFetchArtists() {
    unableToShow(kVLArtists, kVLUnableToViewArtistsPleaseTryAgain);
}
void showUnableToFetchAlbumSongs() {
    unableToShow(kVLAlbumSongs, kVLUnableToViewAlbumSongsPleaseTryAgain);
}
void showUnableToFetchArtistSongs() {
    unableToShow(kVLArtistSongs, kVLUnableToViewArtistSongsPleaseTryAgain);
}
void showUnableToFetchGenreSongs() {
    unableToShow(kVLGenreSongs, kVLUnableToViewGenreSongsPleaseTryAgain);
}
void showUnableToFetchPlaylistSongs() {
    unableToShow(kVLPlaylistSongs, kVLUnableToViewPlaylistSongsPleaseTryAgain);
}
void showUnableToFetchDocuments() {
    // The one list alert that asks for no delegate, so no application code is told when its button
    // is pressed.
    unableToShow(kVLDocuments, kVLUnableToShowDocumentsPleaseTryAgain, false);
}
void showUnableToFetchFolderContents() {
    unableToShow(kVLFolderContent, kVLUnableToViewFoldersPleaseTryAgain);
}
void showUnableToFetchGenres() {
    unableToShow(kVLGenres, kVLUnableToViewGenresPleaseTryAgain);
}
void showUnableToFetchMusic() {
    unableToShow(kVLMusic, kVLUnableToViewMusicPleaseTryAgain);
}
void showUnableToFetchRecentlyViewed() {
    unableToShow(kVLRecentlyViewedContent, kVLUnableToViewRecentlyViewedContentPleaseTryAgain);
}

// Item operations, favourites, sharing and uploads.

void showUnableToDeleteItems(long count) {
    // One item has a sentence of its own without a number. Any other count goes into the plural
    // format, so 3 shows as a number in the text, and so would 0.
    const std::string message = count == 1 ? L(kVLDeleteOneItemPermission)
                                           : localizedStringWithFormat(kVLDeleteItemsPermission, {pf::Value(count)});
    showAlertWithTitle(L(kVLActivityNotificationDeleteFailed), message, nullptr, kVLAlertTagUnableToDeleteItems);
}

void showUnableToCopyOrMoveToMyselfAlert() {
    // Has one button and no delegate: it reports the name clash and offers no choice such as
    // replacing the file.
    queueAlert(kVLAlertTagCopyOrMoveToMyself, L(kVLErrorOccured),
               L(kVLFileWithTheSameNameAlreadyExistAtTheDestinationLocation), nullptr, L(kVLOk));
}

void showFavoritesViewItemsMaxNumberReachedAlertView() {
    showAlertWithTitle("", L(kVLFavoritesViewItemsMaxNumberReached), nullptr, kVLAlertTagFavoritesMaxNumberReached);
}

void showFavoritesViewItemNoLongerAvailableAlertViewWithDelegate(const VLAlertDelegatePtr& delegate) {
    // "Cancel" and "OK" are separate buttons here, so the delegate has a real choice to read,
    // unlike the one-button notices around it.
    queueAlert(kVLAlertTagFavoritesItemNoLongerAvailable, "", L(kVLFavoritesViewItemNoLongerAvailable), delegate,
               L(kVLCancel), {L(kVLOk)});
}

void showShareTargetErrorAlertView() {
    showAlertWithTitle("", L(kVLAnErrorHasOccuredWillTryingToShare), nullptr, kVLAlertTagShareTargetError);
}

void showAutoUploadFailedForLargeFilesAlertWithDelegate(const VLAlertDelegatePtr& delegate) {
    // The empty title leaves the message to stand alone. Repeated failures while this alert is
    // queued add no further alerts, so a run of large files does not stack them up.
    queueAlert(kVLAlertTagAutoUploadFailedForLargeFiles, "", L(kVLAutoUploadFailedForLargeFiles), delegate,
               L(kVLCancel), {L(kVLOk)});
}
