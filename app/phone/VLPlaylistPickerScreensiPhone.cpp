/*
 * Turns a picker request into a configured screen that the caller still has to present. The
 * content type picks the class, the common settings are applied through the shared base, and the
 * selection is then handed over separately because the two classes keep it in different members.
 */
#include "app/phone/VLPlaylistPickerScreensiPhone.h"

#include "app/content/VLDisplayProxy.h"
#include "app/phone/VLItemMusicBaseViewControlleriPhone.h"
#include "app/phone/VLItemPhotosViewControlleriPhone.h"

namespace {

/// The settings every picker takes from the request.
void setUpPicker(VLItemBaseViewControlleriPhone& picker, const VLPlaylistPickerRequest& request) {
    picker.displayProxy()->setContentType(request.contentType);
    picker.forcePersistenceClearWhenModal = request.forcePersistenceClearWhenModal;
    picker.setDisplayEnvironment(request.displayEnvironment);
    picker.playlistHandlerDelegate = request.playlistHandlerDelegate;
    picker.setInAddingItemsToExistingPlaylist(request.inAddingItemsToExistingPlaylist);
}

}  // namespace

std::shared_ptr<pf::ViewController> VLPlaylistPickerScreensiPhone::pickerForRequest(
    const VLPlaylistPickerRequest& request) {
    if (request.contentType == kVLPlaylistPickerMusicPlaylists) {
        auto picker = VLItemBaseViewControlleriPhone::create<VLItemMusicBaseViewControlleriPhone>();
        setUpPicker(*picker, request);
        picker->musicItemsToAdd = request.items;
        return picker;
    }
    if (request.contentType == kVLPlaylistPickerPhotoSlideshows) {
        auto picker = VLItemBaseViewControlleriPhone::create<VLItemPhotosViewControlleriPhone>();
        setUpPicker(*picker, request);
        picker->photoItems = request.items;
        return picker;
    }
    // Any other content type yields null, so a caller must check the result before presenting it.
    return nullptr;
}
