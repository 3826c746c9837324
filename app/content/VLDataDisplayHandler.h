#pragma once

// What a content screen answers for its display proxy, its operation
// performer and its action bar. Every message has a neutral default (NO,
// zero, nothing), which is also what a performer without a screen reads.

#include <memory>
#include <vector>

#include "platform/foundation/Object.h"

class VLBaseItem;
class VLBatchOperation;
class VLDisplayProxy;
class VLFileOperationProxy;
class VLOperationPerformer;
class VLDataDisplayHandler;

/// The hint bar under the action bar, as the performer uses it: the action
/// bar's VLHintBarDisplayHandler answers it.
class VLHintBarDisplayHandlerInterface {
public:
    virtual ~VLHintBarDisplayHandlerInterface() = default;
    virtual void showPreparationForFileMoveAnimated(bool animated) { (void)animated; }
    virtual void showPreparationForFileCopyAnimated(bool animated) { (void)animated; }
    virtual void showPreparationForFileDeleteAnimated(bool animated) { (void)animated; }
    virtual void showDeleteOperationOutcomeTotalFileNumber(long total, long finalized, long failed, bool animated) {
        (void)total, (void)finalized, (void)failed, (void)animated;
    }
};

/// A screen's action bar, as the performer and the sort sheet use it.
class VLActionBarProxyInterface {
public:
    virtual ~VLActionBarProxyInterface() = default;
    /// The screen that owns the bar.
    virtual std::shared_ptr<VLDataDisplayHandler> proxyDelegate() const { return nullptr; }
    virtual std::shared_ptr<VLHintBarDisplayHandlerInterface> hintBarDisplayHandler() const { return nullptr; }
    virtual void hideHintBarAnimated(bool animated) { (void)animated; }
};

class VLDataDisplayHandler {
public:
    virtual ~VLDataDisplayHandler() = default;

    // ---- Told by the display proxy
    virtual void updateTitle() {}
    virtual void refreshView() {}
    virtual void updateIndexing() {}
    virtual void updateLayoutSpecificLook() {}
    virtual void reloadDisplayData() {}

    // ---- The screen's objects
    virtual void reloadData() {}
    virtual std::shared_ptr<VLDisplayProxy> displayProxy() const { return nullptr; }
    virtual std::shared_ptr<VLFileOperationProxy> fileOperationProxy() const { return nullptr; }
    virtual std::shared_ptr<VLOperationPerformer> operationPerformer() const { return nullptr; }
    virtual std::shared_ptr<VLActionBarProxyInterface> actionBarProxy() const { return nullptr; }
    /// The container the screen shows (folder, playlist, album); none when it shows none.
    virtual std::shared_ptr<VLBaseItem> referenceItem() const { return nullptr; }
    /// Whether the screen answers `referenceItem` at all.
    virtual bool answersReferenceItem() const { return true; }
    virtual std::shared_ptr<VLBatchOperation> representedBatchOperation() const { return nullptr; }

    // ---- Questions
    virtual bool itemsAvailable() const { return false; }
    virtual bool isLocalContent() const { return false; }
    virtual bool isModal() const { return false; }
    virtual bool isDisplayedInPopover() const { return false; }
    virtual bool isDuringSearch() const { return false; }
    virtual bool deviceConnectionOK() const { return false; }
    virtual bool deviceScanningComplete() const { return false; }
    virtual bool firstInNavigation() const { return false; }
    virtual bool inSlideshowMusicSelection() const { return false; }
    virtual bool inAddingItemsToExistingPlaylist() const { return false; }
    virtual long validSelectedItemsCount() const { return 0; }
    virtual bool canProceedWithSelectedAction() const { return false; }
    virtual bool isEditing() const { return false; }

    // ---- Commands
    virtual void removeOverlay(bool animated) { (void)animated; }
    virtual void returnToPreviousScreen() {}
    virtual void prepareScreenForDataChange() {}
    virtual void prepareScreenForFileOperation(long type) { (void)type; }
    virtual void confirmFileOperation() {}
    virtual void flushSelectionsAndReturnToDefault() {}
    virtual void markDataAsSelected(bool selected) { (void)selected; }
    virtual void markAllCellsSelected(bool selected) { (void)selected; }
    virtual void setEditing(bool editing, bool animated) { (void)editing, (void)animated; }
    virtual void dropEditingMode() {}
    virtual void showSpinner() {}
    virtual void onPlay(const pf::ObjectPtr& sender) { (void)sender; }
    /// Answered by the folder screens only; false: not answered.
    virtual bool showUploadProgress() { return false; }
};
