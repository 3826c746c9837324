#pragma once

// The writer of every text the hint bar shows: selection counts, the
// confirmations of deletions, file-operation outcomes and preparations,
// renames, new folders and saved playlists. Every text is a key of the in-app
// language table; composed texts (outcomes, preparations) are looked up
// after they are composed, so the composed English sentence is itself a key.
// The action-bar proxy owns one, points it at its bar's hint bar and is its
// delegate.

#include <memory>
#include <string>

#include "app/content/VLDataDisplayHandler.h"
// The playlist and slideshow deletion questions are the alert catalogue's.
#include "app/toolkit/VLAlertConstants.h"

class VLHintBarView;

inline constexpr char kVLHintBarTextTapToSelect[] = "Tap items to select.";
inline constexpr char kVLHintBarSelectFileAndTapAction[] = "Selected %d file. Tap an action button.";
inline constexpr char kVLHintBarSelectFilesAndTapAction[] = "Selected %d files. Tap an action button.";
inline constexpr char kVLHintBarSelectFolderAndTapAction[] = "Selected %d folder. Tap an action button.";
inline constexpr char kVLHintBarSelectFoldersAndTapAction[] = "Selected %d folders. Tap an action button.";
inline constexpr char kVLHintBarSelectItemsAndTapAction[] = "Selected %d items. Tap an action button.";
inline constexpr char kVLHintBarCannotSelectFolders[] = "You cannot select folders.";
inline constexpr char kVLHintBarCannotSelectFiles[] = "You cannot select files during other operations.";
inline constexpr char kVLHintBarSelectedFiles[] = "Selected %d files. Tap ";
inline constexpr char kVLHintBarToDelete[] = " to delete.";
/// An image name, not localised.
inline constexpr char kVLHintBarSelectionImage[] = "_checkbox_checkOnly";
inline constexpr char kVLHintBarCopySuccessKey[] = "Remaining to copy";
inline constexpr char kVLHintBarCopyFailKey[] = "Copy";
inline constexpr char kVLHintBarMoveSuccessKey[] = "Remaining to move";
inline constexpr char kVLHintBarMoveFailKey[] = "Move";
inline constexpr char kVLHintBarDeleteSuccessKey[] = "Remaining to delete";
inline constexpr char kVLHintBarDeleteFailKey[] = "Delete";
inline constexpr char kVLHintBarFileOperationRemainingStatusTemplate[] = " %d item(s).";
inline constexpr char kVLHintBarFileOperationRemainingStatusOneFileTemplate[] = " %d item.";
inline constexpr char kVLHintBarFileOperationRemainingStatusWithDestinationTemplate[] = " %d item(s) to %@.";
inline constexpr char kVLHintBarFileOperationRemainingStatusOneFileWithDestinationTemplate[] = " %d item to %@.";
inline constexpr char kVLHintBarFileOperationFailTemplate[] = "Failed to";
inline constexpr char kVLHintBarFileOperationComplete[] = "Operation complete.";
inline constexpr char kVLHintBarFileOperationPreparationTemplate[] = "Preparing for file %@";
inline constexpr char kVLHintBarCopyOperationPreparationKey[] = "copying";
inline constexpr char kVLHintBarMoveOperationPreparationKey[] = "moving";
inline constexpr char kVLHintBarCDeleteOperationPreparationKey[] = "deleting";
inline constexpr char kVLHintBarOperationKey[] = "operation";
inline constexpr char kVLHintBarRenameOperationStatus[] = "Renamed %@ to %@.";
inline constexpr char kVLHintBarCreatedFolderOperationSuccessStatus[] = "Folder Succesfully Created";

/// Asked whether the screen lists any items.
class VLHintBarDispayHandlerDelegate {
public:
    virtual ~VLHintBarDispayHandlerDelegate() = default;
    virtual bool itemsAvailable() const = 0;
};

class VLHintBarDisplayHandler : public VLHintBarDisplayHandlerInterface {
public:
    const std::shared_ptr<VLHintBarView>& hintBarView() const { return hintBarView_; }
    void setHintBarView(std::shared_ptr<VLHintBarView> view) { hintBarView_ = std::move(view); }
    std::shared_ptr<VLHintBarDispayHandlerDelegate> hintBarDisplayHandlerDelegate() const { return delegate_.lock(); }
    void setHintBarDisplayHandlerDelegate(std::weak_ptr<VLHintBarDispayHandlerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    /// The plain-text form the others use.
    virtual void showHintBarText(const std::string& text, bool animated);
    virtual void showHintBarStartSelectingItemsTextAnimated(bool animated);
    /// `count` is the selection list's count; the kinds come from the list.
    virtual void showSelectedItemsNumberInHintBar(long count, bool animated);
    virtual void showCannotSelectFolderMessageInHintBar();
    virtual void showCannotSelectFileMessageInHintBar();
    virtual void showHintBarConfirmForDeletionMessage();
    /// The question and the check-box image on a tablet, the question alone on a phone.
    virtual void showHintBarConfirmForDeletePlaylistMessage();
    virtual void showHintBarConfirmForDeleteSlideshowMessage();
    /// The text, the check-box image and " to delete.".
    virtual void showHintBarConfirmForMessage(const std::string& text);

    virtual void showCopyOperationOutcomeTotalFileNumber(long total, long finalized, long failed,
                                                         const std::optional<std::string>& destination, bool animated);
    virtual void showMoveOperationOutcomeTotalFileNumber(long total, long finalized, long failed,
                                                         const std::optional<std::string>& destination, bool animated);
    void showDeleteOperationOutcomeTotalFileNumber(long total, long finalized, long failed, bool animated) override;
    /// "Remaining to …" with what remains (total less finalised and failed,
    /// at least 0), then the failures, then "Operation complete." once
    /// nothing remains.
    virtual void showFileOperationOutcomeTotalFileNumber(long total, long finalized, long failed,
                                                         const std::optional<std::string>& destination,
                                                         const std::string& successfulKey, const std::string& failKey,
                                                         bool animated);

    void showPreparationForFileCopyAnimated(bool animated) override;
    void showPreparationForFileMoveAnimated(bool animated) override;
    void showPreparationForFileDeleteAnimated(bool animated) override;
    /// "Preparing for file %@" with the word ("operation" for none or blank), looked up whole.
    virtual void showPreparationForFileOperation(const std::optional<std::string>& operation, bool animated);
    virtual void showRenameOperationOutcomeInitialName(const std::string& initialName, const std::string& finalName,
                                                       bool animated);
    /// The folder's name is not shown.
    virtual void showCreatedFolderOperationOutcome(const std::string& folderName, bool animated);
    /// Type "playlist" or "slideshow"; any other brings the bar in with no text.
    virtual void showHintBarSuccessfullyCreatedPlaylist(const std::optional<std::string>& name, bool animated,
                                                        const std::string& type);
    virtual void showHintBarSuccessfullyUpdatedPlaylist(const std::optional<std::string>& name, bool animated,
                                                        const std::string& type);

private:
    std::shared_ptr<VLHintBarView> hintBarView_;
    std::weak_ptr<VLHintBarDispayHandlerDelegate> delegate_;
};
