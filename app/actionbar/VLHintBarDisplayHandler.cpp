/*
 * Picks and fills in the wording for each hint, then hands it to the bar view. Plain sentences all
 * pass through showHintBarText, while confirmations with an image pass through
 * showHintBarConfirmForMessage; these two are where the view is called. The copy, move and delete
 * entry points differ only in the key fragments they give to shared builders. The handler keeps no
 * record of earlier hints, so each call builds its text from its arguments and, for selections,
 * from the current action bar environment.
 */
#include "app/actionbar/VLHintBarDisplayHandler.h"

#include <algorithm>

#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"

namespace {

// Items with this content type count as folders in the selection hint; every other type counts as
// a file.
constexpr unsigned long kFolderContentType = 7;
constexpr char kPlaylistTypeWord[] = "playlist";
constexpr char kSlideshowTypeWord[] = "slideshow";
// These four formats are looked up first and filled in afterwards, so a translation must keep the
// %@ for the name.
constexpr char kCreatedPlaylistFormat[] = "Successfully created playlist %@";
constexpr char kCreatedSlideshowFormat[] = "Successfully created slideshow %@";
constexpr char kUpdatedPlaylistFormat[] = "Successfully updated playlist %@";
constexpr char kUpdatedSlideshowFormat[] = "Successfully updated slideshow %@";

// Gives a text piece the default hint colour, so that the pieces on both sides of an image match.
std::shared_ptr<VLAttributedElement> hintTextElement(const std::string& text) {
    auto element = VLAttributedElement::textElementWithText(text);
    element->textColor = defaultTextColor();
    return element;
}

}  // namespace

// Without a view the hint is dropped silently, which lets the callers skip that check.
void VLHintBarDisplayHandler::showHintBarText(const std::string& text, bool animated) {
    if (hintBarView_) hintBarView_->showHintBarWithPlainText(text, animated);
}

void VLHintBarDisplayHandler::showHintBarStartSelectingItemsTextAnimated(bool animated) {
    showHintBarText(VLLocalizedString(kVLHintBarTextTapToSelect), animated);
}

// The number shown comes from count, but the noun comes from the items in the environment's
// selection. One folder with count 1 gives "Selected 1 folder. Tap an action button."; two files
// and a folder with count 3 give "Selected 3 items. Tap an action button."
void VLHintBarDisplayHandler::showSelectedItemsNumberInHintBar(long count, bool animated) {
    const auto selection = VLActionBarEnvironment::current()->localPlaylists();
    // An empty selection brings up the prompt to tap items only if the delegate still exists and
    // reports items. Otherwise the bar is left as it was, even if it still shows an older hint.
    if (selection.empty()) {
        auto delegate = hintBarDisplayHandlerDelegate();
        if (delegate && delegate->itemsAvailable()) showHintBarStartSelectingItemsTextAnimated(animated);
        return;
    }
    bool files = false, folders = false;
    for (const auto& item : selection) {
        // Null entries set neither flag, so a list of nothing but nulls ends in the neutral
        // "items" wording.
        if (!item) continue;
        if (item->contentType() == kFolderContentType)
            folders = true;
        else
            files = true;
    }
    std::string text;
    // Each noun has separate whole sentences for one and for many, so a translation never has to
    // build a plural from parts.
    if (files && !folders)
        text = count == 1 ? pf::format(VLLocalizedString(kVLHintBarSelectFileAndTapAction), 1)
                          : pf::format(VLLocalizedString(kVLHintBarSelectFilesAndTapAction), count);
    else if (folders && !files)
        text = count == 1 ? pf::format(VLLocalizedString(kVLHintBarSelectFolderAndTapAction), 1)
                          : pf::format(VLLocalizedString(kVLHintBarSelectFoldersAndTapAction), count);
    else
        text = pf::format(VLLocalizedString(kVLHintBarSelectItemsAndTapAction), count);
    showHintBarText(text, animated);
}

void VLHintBarDisplayHandler::showCannotSelectFolderMessageInHintBar() {
    showHintBarText(VLLocalizedString(kVLHintBarCannotSelectFolders), true);
}

void VLHintBarDisplayHandler::showCannotSelectFileMessageInHintBar() {
    showHintBarText(VLLocalizedString(kVLHintBarCannotSelectFiles), true);
}

// The key ends in "Tap " because the check-box image and the closing words follow it. With three
// items selected the bar reads "Selected 3 files. Tap", the image, then "to delete."
void VLHintBarDisplayHandler::showHintBarConfirmForDeletionMessage() {
    const auto count = static_cast<long>(VLActionBarEnvironment::current()->localPlaylistsCount());
    showHintBarConfirmForMessage(pf::format(VLLocalizedString(kVLHintBarSelectedFiles), count));
}

void VLHintBarDisplayHandler::showHintBarConfirmForDeletePlaylistMessage() {
    const std::string question = VLLocalizedString(kVLDeletePlaylistConfirmMessage);
    if (pf::Device::currentDevice()->isPad())
        showHintBarConfirmForMessage(question);
    else
        showHintBarText(question, true);
}

void VLHintBarDisplayHandler::showHintBarConfirmForDeleteSlideshowMessage() {
    showHintBarConfirmForMessage(VLLocalizedString(kVLDeletSlideshowConfirmMessage));
}

// Calls the view directly instead of going through showHintBarText, so it needs its own check for
// a missing view.
void VLHintBarDisplayHandler::showHintBarConfirmForMessage(const std::string& text) {
    if (!hintBarView_) return;
    std::vector<std::shared_ptr<VLAttributedElement>> elements{hintTextElement(text)};
    // If the image cannot be loaded, the two text pieces are still shown, and no element is made
    // from a null image.
    if (auto image = pf::Image::imageNamed(kVLHintBarSelectionImage))
        elements.push_back(VLAttributedElement::imageElementWithImage(image));
    elements.push_back(hintTextElement(VLLocalizedString(kVLHintBarToDelete)));
    hintBarView_->showHintBarWithText(elements, true);
}

void VLHintBarDisplayHandler::showCopyOperationOutcomeTotalFileNumber(long total, long finalized, long failed,
                                                                      const std::optional<std::string>& destination,
                                                                      bool animated) {
    // The success fragment becomes the start of a lookup key and the fail fragment is the verb of
    // the failure clause. Changing either one changes which table entries are found.
    showFileOperationOutcomeTotalFileNumber(total, finalized, failed, destination, kVLHintBarCopySuccessKey,
                                            kVLHintBarCopyFailKey, animated);
}

void VLHintBarDisplayHandler::showMoveOperationOutcomeTotalFileNumber(long total, long finalized, long failed,
                                                                      const std::optional<std::string>& destination,
                                                                      bool animated) {
    showFileOperationOutcomeTotalFileNumber(total, finalized, failed, destination, kVLHintBarMoveSuccessKey,
                                            kVLHintBarMoveFailKey, animated);
}

void VLHintBarDisplayHandler::showDeleteOperationOutcomeTotalFileNumber(long total, long finalized, long failed,
                                                                        bool animated) {
    // A deletion has no target, and passing no destination selects the templates without "to %@".
    showFileOperationOutcomeTotalFileNumber(total, finalized, failed, std::nullopt, kVLHintBarDeleteSuccessKey,
                                            kVLHintBarDeleteFailKey, animated);
}

// Joins up to three sentences. With total 5, finalized 2, failed 1 and destination "Photos", 2
// remain; if the table returns its keys unchanged, the copy text is "Remaining to copy 2 item(s)
// to Photos. failed to copy 1." The completion sentence is left out because work remains.
void VLHintBarDisplayHandler::showFileOperationOutcomeTotalFileNumber(long total, long finalized, long failed,
                                                                      const std::optional<std::string>& destination,
                                                                      const std::string& successfulKey,
                                                                      const std::string& failKey, bool animated) {
    // The sentence counts what is still to do, not the whole batch.
    const long remaining = std::max(total - finalized - failed, 0L);
    // Only exactly 1 takes the singular template; 0 uses the "item(s)" form.
    const bool one = remaining == 1;
    std::string message;
    // Tests whether a destination was given, not whether it has text: an empty string still
    // selects the template with "to %@".
    if (destination) {
        message =
            pf::format(VLLocalizedString(successfulKey +
                                         (one ? kVLHintBarFileOperationRemainingStatusOneFileWithDestinationTemplate
                                              : kVLHintBarFileOperationRemainingStatusWithDestinationTemplate)),
                       remaining, *destination);
    } else {
        message =
            pf::format(VLLocalizedString(successfulKey + (one ? kVLHintBarFileOperationRemainingStatusOneFileTemplate
                                                              : kVLHintBarFileOperationRemainingStatusTemplate)),
                       remaining);
    }
    if (failed >= 1) {
        // The phrase and the verb are translated separately, then the joined clause is looked up
        // again as one key, such as "Failed to copy %d." The number goes in last, because a key
        // that already held it would differ for every count. Lowercasing before formatting leaves
        // %d intact.
        const std::string clause = VLLocalizedString(kVLHintBarFileOperationFailTemplate) + " " +
                                   pf::lowercaseString(VLLocalizedString(failKey)) + " %d.";
        message += " " + pf::format(pf::lowercaseString(VLLocalizedString(clause)), failed);
    }
    // Completion means nothing is left to try, not that everything succeeded: total 3 with failed
    // 3 also ends with this sentence. Counts that add up to more than the total are clamped to 0
    // remaining and land here too.
    if (remaining == 0) message += " " + VLLocalizedString(kVLHintBarFileOperationComplete);
    showHintBarText(message, animated);
}

void VLHintBarDisplayHandler::showPreparationForFileCopyAnimated(bool animated) {
    showPreparationForFileOperation(std::string(kVLHintBarCopyOperationPreparationKey), animated);
}

void VLHintBarDisplayHandler::showPreparationForFileMoveAnimated(bool animated) {
    showPreparationForFileOperation(std::string(kVLHintBarMoveOperationPreparationKey), animated);
}

void VLHintBarDisplayHandler::showPreparationForFileDeleteAnimated(bool animated) {
    showPreparationForFileOperation(std::string(kVLHintBarCDeleteOperationPreparationKey), animated);
}

// The word goes into the template before the lookup, the reverse of the rename and playlist hints.
// Every word passed here therefore needs its own table entry, for example "Preparing for file
// copying".
void VLHintBarDisplayHandler::showPreparationForFileOperation(const std::optional<std::string>& operation,
                                                              bool animated) {
    // The presence test must come first, since the optional is dereferenced right after it.
    const std::string word =
        operation && !isEmptyOrWhitespace(*operation) ? *operation : std::string(kVLHintBarOperationKey);
    showHintBarText(VLLocalizedString(pf::format(kVLHintBarFileOperationPreparationTemplate, word)), animated);
}

void VLHintBarDisplayHandler::showRenameOperationOutcomeInitialName(const std::string& initialName,
                                                                    const std::string& finalName, bool animated) {
    // The sentence is looked up before the names go in, so file names never become part of a key.
    // The order of arguments decides the reading: old name first, new name second.
    showHintBarText(pf::format(VLLocalizedString(kVLHintBarRenameOperationStatus), initialName, finalName), animated);
}

void VLHintBarDisplayHandler::showCreatedFolderOperationOutcome(const std::string&, bool animated) {
    showHintBarText(VLLocalizedString(kVLHintBarCreatedFolderOperationSuccessStatus), animated);
}

// The type must match exactly, including case. "playlist" with the name "Summer" gives
// "Successfully created playlist Summer", and a missing name leaves that place empty.
void VLHintBarDisplayHandler::showHintBarSuccessfullyCreatedPlaylist(const std::optional<std::string>& name,
                                                                     bool animated, const std::string& type) {
    // The null result marks an unknown type and must be tested before the lookup below.
    const char* format = type == kPlaylistTypeWord    ? kCreatedPlaylistFormat
                         : type == kSlideshowTypeWord ? kCreatedSlideshowFormat
                                                      : nullptr;
    showHintBarText(format ? pf::format(VLLocalizedString(format), name.value_or("")) : std::string(), animated);
}

// Follows the same rules as the creation hint with the update formats, so a new type word has to
// be added to both methods.
void VLHintBarDisplayHandler::showHintBarSuccessfullyUpdatedPlaylist(const std::optional<std::string>& name,
                                                                     bool animated, const std::string& type) {
    const char* format = type == kPlaylistTypeWord    ? kUpdatedPlaylistFormat
                         : type == kSlideshowTypeWord ? kUpdatedSlideshowFormat
                                                      : nullptr;
    showHintBarText(format ? pf::format(VLLocalizedString(format), name.value_or("")) : std::string(), animated);
}
