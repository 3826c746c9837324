// The playlist and slideshow commands of the operation performer and the
// dialogue of alerts they open. The performer checks names and picks the
// alerts; the device work and its outcome go through its playlist
// operation handler, which calls the screen's completion block.

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/foundation/NSString_Additions.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/toolkit/VLTextfieldAlertView.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/Device.h"

namespace {

/// A whole name holding a character the device refuses in a file name, or starting with a full stop.
constexpr char kRefusedNamePattern[] = R"(^(?:.*[/\\:*?"<>|].*|\..*)$)";

// False for a null item too, since a dynamic_cast of a null pointer gives null. Callers rely on
// this as their null check before they use the item.
bool isPlaylistOrSlideshow(const VLBaseItemPtr& item) {
    return dynamic_cast<VLMusicPlaylistItem*>(item.get()) || dynamic_cast<VLMediaCategoryItem*>(item.get());
}

// Reads the application's own text field when the alert is a VLTextfieldAlertView, otherwise the
// alert's first built-in field. A null alert or one without a field gives an empty string, which
// the create and rename steps answer with the empty-name alert.
std::string enteredTextOf(const std::shared_ptr<pf::AlertView>& alert) {
    if (auto field = std::dynamic_pointer_cast<VLTextfieldAlertView>(alert)) return field->enteredText();
    if (alert) {
        if (auto text = alert->textFieldAtIndex(0)) return text->text();
    }
    return {};
}

}  // namespace

// The pattern spans the whole name: "a/b" matches by its slash and ".mix" by its leading full
// stop, while "mix.1" passes. An empty name matches neither alternative, so emptiness has to be
// tested separately.
bool VLOperationPerformer::hasRefusedPlaylistCharacters(const std::string& name) {
    return pf::evaluateMatches(pf::lowercaseString(name), kRefusedNamePattern);
}

// Joins both tests for callers that need a single answer. The create and rename methods below run
// them one by one, because each failure opens a different alert.
bool VLOperationPerformer::isRefusedPlaylistName(const std::string& name) {
    return isNilOrEmpty(name) || hasRefusedPlaylistCharacters(name);
}

// Without a screen this is an empty block, so the handler is still called but gets nothing to run
// on completion.
VLPlaylistOperationCompletionBlock VLOperationPerformer::screenBlock() const {
    auto d = delegate();
    return d ? d->playlistOperationCompletionBlock() : VLPlaylistOperationCompletionBlock();
}

// ---- Commands

void VLOperationPerformer::handlePlaylistAddition(const pf::ObjectPtr& sender) {
    // Types 14 and 30 go straight to the name prompt. The other listed types first open the
    // options menu, where the user chooses between an existing playlist and a new one. Any other
    // type, including the 0 that stands for no screen, does nothing.
    switch (filteringContentType()) {
        case 2:
        case 3:
        case 15:
        case 17:
        case 19:
        case 21:
        case 42:
        case 43:
        case 44:
            onCreatePlaylist(sender);
            break;
        case 14:
        case 30:
            onAddNewPlaylist(sender);
            break;
        default:
            break;
    }
}

void VLOperationPerformer::onCreatePlaylist(const pf::ObjectPtr&) {
    // The menu's answer comes back through clickedButtonAtIndex under one of the two options tags,
    // which is why this performer is passed as the alert's delegate.
    switch (filteringContentType()) {
        case 2:
        case 15:
        case 17:
        case 19:
        case 21:
            showMusicPlaylistOptionsMenuAlertViewWithDelegate(asAlertDelegate());
            break;
        case 3:
        case 42:
        case 43:
        case 44:
            showPhotoPlaylistOptionsMenuAlertViewWithDelegate(asAlertDelegate());
            break;
        default:
            break;
    }
}

void VLOperationPerformer::onAddNewPlaylist(const pf::ObjectPtr&) {
    const unsigned long type = filteringContentType();
    if (type == 30) createPhotoSlideshowAlertWithPresenter(asAlertPerformer());
    if (type == 14) createMusicPlaylistAlertWithPresenter(asAlertPerformer());
}

void VLOperationPerformer::onRenamePlaylist(const VLBaseItemPtr& item) {
    // Only 15 and 42 open a prompt. The type comes from the current filter, not from the item, and
    // the item is passed on unchecked, so it may be null.
    const unsigned long type = filteringContentType();
    if (type == 15) musicPlaylistRenameAlertForItem(item, asAlertPerformer());
    if (type == 42) photoSlideshowRenameAlertForItem(item, asAlertPerformer());
}

void VLOperationPerformer::onDeletePlaylist(const pf::ObjectPtr&) {
    // Nothing is deleted yet: the confirmation alert reports to this performer, and button 1 under
    // the deletion tag leads to proceedWithPlaylistDeletion.
    const unsigned long type = filteringContentType();
    if (type == 14 || type == 15) showPlaylistDeletionConfirmationAlertViewWithDelegate(asAlertDelegate());
    if (type == 30 || type == 42) showPhotoPlaylistDeletionConfirmationAlertViewWithDelegate(asAlertDelegate());
}

void VLOperationPerformer::onEditByOthers(const pf::ObjectPtr&) {
    // Flips the sharing of the screen's reference item: a playlist that is shared now is handed
    // over with false, an unshared one with true. The filter type decides which class the item
    // must have, and a mismatch ends the call.
    auto d = delegate();
    const VLBaseItemPtr item = d ? d->referenceItem() : nullptr;
    const unsigned long type = filteringContentType();
    bool shared = false;
    if (type == 42) {
        auto slideshow = std::dynamic_pointer_cast<VLMediaCategoryItem>(item);
        if (!slideshow) return;
        shared = slideshow->isShared();
    } else if (type == 15) {
        auto playlist = std::dynamic_pointer_cast<VLMusicPlaylistItem>(item);
        if (!playlist) return;
        shared = playlist->isShared();
    } else {
        return;
    }
    // The screen needs no test here: the item came from it, so a successful cast above proves that
    // it exists.
    d->showSpinner();
    handler_->setContentType(type);
    handler_->grantAccessToPlaylist(item, !shared, screenBlock());
}

void VLOperationPerformer::displayExistingPlaylistsScreen() {
    const unsigned long type = filteringContentType();
    // True for a music type other than 15 or a photo type other than 42.
    const bool forceRefresh = (isMusicContent(type) && type != 15) || (isPhotoContent(type) && type != 42);
    auto d = delegate();
    handler_->setContentType(type);
    // 1 on a tablet, 0 on any other device.
    handler_->setDisplayEnvironment(pf::Device::currentDevice()->isPad() ? 1 : 0);
    handler_->setPlaylistOperationHandlerDelegate(d);
    // The selection is read and handed over before the screen is told to flush; in the reverse
    // order the handler could receive an emptied list.
    handler_->addItemsToExistingPlaylists(VLDataManager::sharedInstance()->localPlaylists(), forceRefresh,
                                          screenBlock());
    if (d) d->flushSelectionsAndReturnToDefault();
}

// Picks the target: the screen's reference item first, and only without one the first entry of the
// selection. With neither, the confirmation has no effect.
void VLOperationPerformer::proceedWithPlaylistDeletion() {
    auto d = delegate();
    VLBaseItemPtr item = d ? d->referenceItem() : nullptr;
    if (!item) {
        const auto selection = VLDataManager::sharedInstance()->localPlaylists();
        if (!selection.empty()) item = selection.front();
    }
    if (item) proceedWithPlaylistDeletion(item);
}

void VLOperationPerformer::proceedWithPlaylistDeletion(const VLBaseItemPtr& item) {
    // Stops null and every item that is neither a playlist nor a slideshow before the screen or
    // the handler is touched.
    if (!isPlaylistOrSlideshow(item)) return;
    auto d = delegate();
    if (d && d->isEditing()) d->setEditing(false, false);
    if (d) d->showSpinner();
    handler_->setPlaylistOperationHandlerDelegate(d);
    handler_->setContentType(filteringContentType());
    handler_->deletePlaylist(item, screenBlock());
}

// A type that is neither music nor photo shows no alert, so the command then ends silently.
void VLOperationPerformer::showEmptyNameAlert(unsigned long filtering) {
    if (isMusicContent(filtering))
        showIncorectPlaylistNameAlertViewWithDelegate(asAlertDelegate());
    else if (isPhotoContent(filtering))
        showIncorectSlideshowNameAlertViewWithDelegate(asAlertDelegate());
}

void VLOperationPerformer::showRefusedNameAlert(unsigned long filtering, bool withDelegate) {
    // With a delegate, closing the alert returns to clickedButtonAtIndex, which reopens the create
    // prompt holding nameForPlaylist_. That suits creation only, since a rename leaves
    // nameForPlaylist_ unchanged.
    auto delegate = withDelegate ? asAlertDelegate() : nullptr;
    if (isMusicContent(filtering))
        showNotAllowedSymbolsInMusicPlaylistNameAlertViewWithDelegate(delegate);
    else if (isPhotoContent(filtering))
        showNotAllowedSymbolsInPhotoPlaylistNameAlertViewWithDelegate(delegate);
}

void VLOperationPerformer::createPlaylistWithName(const std::string& name) {
    // Both fields are set before the name is checked because the alerts opened below depend on
    // them: isNewSlideshow_ makes the empty-name alert lead back to the create prompt rather than
    // the rename one, and nameForPlaylist_ refills the prompt after a refused or duplicate name.
    isNewSlideshow_ = true;
    nameForPlaylist_ = name;
    const unsigned long filtering = filteringContentType();
    // Must come before the character test, which an empty name would pass.
    if (isNilOrEmpty(name)) return showEmptyNameAlert(filtering);
    if (hasRefusedPlaylistCharacters(name)) return showRefusedNameAlert(filtering, true);
    auto d = delegate();
    if (d) d->showSpinner();
    handler_->setPlaylistOperationHandlerDelegate(d);
    handler_->setContentType(filtering);
    // The current selection goes along with the name as the items for the new playlist.
    handler_->createPlaylistWithName(nameForPlaylist_, VLDataManager::sharedInstance()->localPlaylists(),
                                     screenBlock());
}

void VLOperationPerformer::renamePlaylistWithName(const std::string& name) {
    auto d = delegate();
    const VLBaseItemPtr reference = d ? d->referenceItem() : nullptr;
    // Also covers a missing screen, as the reference is then null. Past this line the screen is
    // known to exist, so showSpinner below is called without a test.
    if (!isPlaylistOrSlideshow(reference)) return;
    const unsigned long filtering = filteringContentType();
    if (isNilOrEmpty(name)) return showEmptyNameAlert(filtering);
    // Without a delegate: closing it reopens no prompt.
    if (hasRefusedPlaylistCharacters(name)) return showRefusedNameAlert(filtering, false);
    d->showSpinner();
    handler_->setPlaylistOperationHandlerDelegate(d);
    handler_->setContentType(filtering);
    handler_->renamePlaylist(reference, name, screenBlock());
}

// ---- The dialogue

bool VLOperationPerformer::alertControllerClickedOKForTag(long tag, const std::string& text) {
    // Builds an alert that is not shown and carries just the tag and the text, so that answers
    // from alert controllers run through the same switch as those from alert views. Index 1 is the
    // confirming button.
    auto alert = VLTextfieldAlertView::create("", "", nullptr, "", "");
    auto field = pf::TextField::create();
    field->setText(text);
    alert->setTextField(field);
    alert->setTag(tag);
    clickedButtonAtIndex(alert, 1);
    return true;
}

bool VLOperationPerformer::alertControllerClickedCancelForTag(long tag) {
    // No text field is needed, because no branch reached with button 0 reads the entered text.
    auto alert = VLTextfieldAlertView::create("", "", nullptr, "", "");
    alert->setTag(tag);
    clickedButtonAtIndex(alert, 0);
    return true;
}

// Drives the dialogue by the alert's tag: each answer either ends it with a flush, starts the work
// or opens the next prompt. Unlisted tags are ignored here; the one for a duplicate name is
// handled in didDismissWithButtonIndex.
void VLOperationPerformer::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
    if (!alertView) return;
    auto d = delegate();
    auto flush = [&] {
        if (d) d->flushSelectionsAndReturnToDefault();
    };
    switch (alertView->tag()) {
        case kVLAlertTagMusicPlaylistOptions:
        case kVLAlertTagPhotoPlaylistOptions:
            // Button 0 cancels, 1 adds to an existing playlist, and any other index asks for a new
            // name, with the tag choosing between music and photo.
            if (buttonIndex == 0) {
                flush();
            } else if (buttonIndex == 1) {
                displayExistingPlaylistsScreen();
            } else if (alertView->tag() == kVLAlertTagMusicPlaylistOptions) {
                createMusicPlaylistAlertWithPresenter(asAlertPerformer());
            } else {
                createPhotoSlideshowAlertWithPresenter(asAlertPerformer());
            }
            break;
        case kVLAlertTagMusicPlaylistCreate:
        case kVLAlertTagPhotoPlaylistCreate:
            if (buttonIndex == 0) {
                flush();
            } else if (buttonIndex == 1) {
                createPlaylistWithName(enteredTextOf(alertView));
                isNewSlideshow_ = true;
            }
            break;
        case kVLAlertTagMusicPlaylistRename:
        case kVLAlertTagPhotoPlaylistRename:
            if (buttonIndex == 0) {
                flush();
            } else if (buttonIndex == 1) {
                renamePlaylistWithName(enteredTextOf(alertView));
                // Marks the dialogue as a rename, so that closing the empty-name alert opens the
                // rename prompt again.
                isNewSlideshow_ = false;
            }
            break;
        case kVLAlertTagPlaylistDeletion:
            if (buttonIndex == 0) {
                flush();
            } else if (buttonIndex == 1) {
                proceedWithPlaylistDeletion();
            }
            break;
        case kVLAlertTagNotAllowedSymbolsInMusicPlaylistName:
            // The button index is not looked at: however the alert is closed, the create prompt
            // returns with the refused name for correction.
            showMusicPlaylistCreateAlertViewWithDelegate(asAlertDelegate(), nameForPlaylist_);
            break;
        case kVLAlertTagNotAllowedSymbolsInPhotoPlaylistName:
            showPhotoPlaylistCreateAlertViewWithDelegate(asAlertDelegate(), nameForPlaylist_);
            break;
        case kVLAlertTagIncorrectPlaylistName:
        case kVLAlertTagIncorrectSlideshowName: {
            const bool music = alertView->tag() == kVLAlertTagIncorrectPlaylistName;
            const VLBaseItemPtr reference = d ? d->referenceItem() : nullptr;
            // Both conditions are needed. A screen can have a reference item while a new playlist
            // is being named; the flag, then true, still leads to the create prompt, which opens
            // without a name because the rejected one was empty.
            if (reference && !isNewSlideshow_) {
                if (music) {
                    showMusicPlaylistRenameAlertViewWithDelegate(asAlertDelegate(), reference);
                } else {
                    showPhotoPlaylistRenameAlertViewWithDelegate(asAlertDelegate(), reference);
                }
            } else if (music) {
                showMusicPlaylistCreateAlertViewWithDelegate(asAlertDelegate());
            } else {
                showPhotoPlaylistCreateAlertViewWithDelegate(asAlertDelegate());
            }
            break;
        }
        default:
            break;
    }
}

void VLOperationPerformer::didDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>& alertView, long) {
    // Acts on dismissal rather than on the click, and just for the duplicate-name alert; every
    // other tag has been dealt with in clickedButtonAtIndex.
    if (!alertView || alertView->tag() != kVLAlertTagPlaylistWithSameName) return;
    auto d = delegate();
    const VLBaseItemPtr reference = d ? d->referenceItem() : nullptr;
    // An empty selection together with a reference item counts as a rename. With three items
    // selected, or with no reference item, the create prompt opens instead.
    const bool renaming = VLDataManager::sharedInstance()->localPlaylists().empty() && reference;
    const unsigned long filtering = filteringContentType();
    // One tag serves both kinds of playlist, so the current filter decides which prompt follows.
    if (isMusicContent(filtering)) {
        if (renaming) {
            showMusicPlaylistRenameAlertViewWithDelegate(asAlertDelegate(), reference);
        } else {
            // The refused name comes back for correcting.
            showMusicPlaylistCreateAlertViewWithDelegate(asAlertDelegate(), nameForPlaylist_);
        }
    } else if (isPhotoContent(filtering)) {
        if (renaming) {
            showPhotoPlaylistRenameAlertViewWithDelegate(asAlertDelegate(), reference);
        } else {
            showPhotoPlaylistCreateAlertViewWithDelegate(asAlertDelegate(), nameForPlaylist_);
        }
    }
}
