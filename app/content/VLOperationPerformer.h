#pragma once

// Carries out what the user does with the items of one content screen:
// selection states, confirming or cancelling a file operation, move, copy,
// delete, rename, create folder, download, share, upload, save, play, sort,
// list style, filter, edit mode, cancelling device operations, and the
// playlist and slideshow dialogue (VLOperationPerformer+Playlists.cpp). It
// works on the data manager's selection and move/copy lists and the screen's
// proxies; device work goes to the network manager, whose notifications tell
// the screens the outcome. Main thread only, except the download records
// (threaded context), the upload (a global queue) and the favourites'
// deletion (a serial queue of its own).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/content/VLDataDisplayHandler.h"
#include "app/content/VLPlaylistOperationHandler.h"
#include "app/core/VLBaseItem.h"
#include "app/toolkit/UIAlertController_TextFieldAlerts.h"
#include "platform/foundation/Object.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

/// The screen behind a performer.
class VLOperationPerformerDelegate : public VLDataDisplayHandler, public VLPlaylistOperationHandlerDelegate {};

class VLOperationPerformer : public pf::Object,
                             public pf::AlertViewDelegate,
                             public pf::TextFieldDelegate,
                             public VLTextFieldAlertPerformer,
                             public std::enable_shared_from_this<VLOperationPerformer> {
public:
    /// The longest text a naming field takes, counting its tag (the parent path's length).
    static constexpr long kMaximumNameLength = 250;

    static std::shared_ptr<VLOperationPerformer> create();
    VLOperationPerformer();
    ~VLOperationPerformer() override;

    // ---- Selection states (the commands the action bar sends are virtual: a test may record them)
    virtual bool prepareScreenForActionSelectionState(const pf::ObjectPtr& sender = nullptr);
    virtual void prepareScreenForSelectAllState(const pf::ObjectPtr& sender = nullptr);
    virtual void prepareScreenForDeselectAllState(const pf::ObjectPtr& sender = nullptr);
    virtual void handleSelectedFileOperation(long type);
    virtual void handleStateConfirmation(const pf::ObjectPtr& sender = nullptr);
    virtual void handleStateCancelling(const pf::ObjectPtr& sender = nullptr);

    // ---- Device operations
    virtual void cancelSelectedOperation(const pf::ObjectPtr& sender = nullptr);
    virtual void cancelAllOngoingOperation(const pf::ObjectPtr& sender = nullptr);
    virtual void cancelAllSimilarOperationToSelectedOperation(const pf::ObjectPtr& sender = nullptr);
    void moveSelectedItems(const pf::ObjectPtr& sender = nullptr);
    void copySelectedItems(const pf::ObjectPtr& sender = nullptr);
    void deleteSelectedItems(const pf::ObjectPtr& sender = nullptr);
    virtual void renameSelectedItem(const pf::ObjectPtr& sender = nullptr);
    virtual void createFolder(const pf::ObjectPtr& sender = nullptr);

    // ---- Transfers
    virtual void downloadSelectedItems(const pf::ObjectPtr& sender = nullptr);
    virtual void downloadItemForSharing(const pf::ObjectPtr& sender = nullptr);
    virtual void uploadSelectedItems(const pf::ObjectPtr& sender = nullptr);
    virtual void saveToCameraRollSelectedItems(const pf::ObjectPtr& sender = nullptr);
    virtual void playSelectedItems(const pf::ObjectPtr& sender = nullptr);

    // ---- Display settings
    void updateForContentOrderMode(long mode, const pf::ObjectPtr& sender = nullptr);
    void updateForContentOrderCriteria(long criterion, const pf::ObjectPtr& sender = nullptr);
    virtual void updateForListStyle(long style, const pf::ObjectPtr& sender = nullptr);
    virtual void updateFilteringForContent(unsigned long type, const pf::ObjectPtr& sender = nullptr);

    // ---- Edit mode
    virtual void beginEdittingDataSource(const pf::ObjectPtr& sender = nullptr);
    void commitEditChanges(const pf::ObjectPtr& sender = nullptr);
    void dropEditingMode();

    // ---- Shared steps
    void flushSelections();
    virtual void clearDataSelections();
    void flushSelectionsAndReturnToDefaultHidingHintBar(bool hide);
    void globallyReturnActionBarToDefaultHidingHintBar(bool hide);
    void globallyHideHintBar();
    void globallyReturnActionBarToDefault();
    void changeToEditMode(bool editing);
    long activeControllerContentType() const;

    // ---- Playlists and slideshows (VLOperationPerformer+Playlists.cpp)
    virtual void handlePlaylistAddition(const pf::ObjectPtr& sender = nullptr);
    void onCreatePlaylist(const pf::ObjectPtr& sender = nullptr);
    void onAddNewPlaylist(const pf::ObjectPtr& sender = nullptr);
    void onRenamePlaylist(const VLBaseItemPtr& item);
    void onDeletePlaylist(const pf::ObjectPtr& sender = nullptr);
    virtual void onEditByOthers(const pf::ObjectPtr& sender = nullptr);
    void displayExistingPlaylistsScreen();
    void proceedWithPlaylistDeletion();
    void proceedWithPlaylistDeletion(const VLBaseItemPtr& item);
    void createPlaylistWithName(const std::string& name);
    void renamePlaylistWithName(const std::string& name);
    /// A new or changed name the device would refuse: empty, or with a
    /// character it does not take in a file name, or starting with a full stop.
    static bool isRefusedPlaylistName(const std::string& name);
    static bool hasRefusedPlaylistCharacters(const std::string& name);

    // ---- Alerts and text fields
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;
    void didDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;
    std::optional<bool> alertViewShouldEnableFirstOtherButton(const std::shared_ptr<pf::AlertView>& alertView) override;
    bool shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range range,
                                       const std::string& replacementString) override;
    std::shared_ptr<pf::ViewController> operatorPerformerDelegate() const override;
    bool alertControllerClickedOKForTag(long tag, const std::string& text) override;
    bool alertControllerClickedCancelForTag(long tag) override;

    // ---- Properties
    std::shared_ptr<VLOperationPerformerDelegate> delegate() const { return delegate_.lock(); }
    void setOperatorPerformerDelegate(const std::shared_ptr<VLOperationPerformerDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<VLPlaylistOperationHandler>& playlistOperationHandler() const { return handler_; }
    void setPlaylistOperationHandler(std::shared_ptr<VLPlaylistOperationHandler> h) { handler_ = std::move(h); }
    const std::string& nameForPlaylist() const { return nameForPlaylist_; }
    void setNameForPlaylist(std::string name) { nameForPlaylist_ = std::move(name); }
    bool isNewSlideshow() const { return isNewSlideshow_; }
    void setIsNewSlideshow(bool value) { isNewSlideshow_ = value; }

    std::string className() const override { return "VLOperationPerformer"; }

private:
    void startMoveOrCopy(bool move);
    void deleteLocalSelection(const std::vector<VLBaseItemPtr>& selection);
    void deleteDeviceSelection(const std::vector<VLBaseItemPtr>& selection, unsigned long filtering);
    unsigned long filteringContentType() const;
    std::shared_ptr<VLHintBarDisplayHandlerInterface> hintBar() const;
    std::shared_ptr<pf::AlertViewDelegate> asAlertDelegate();
    std::shared_ptr<VLTextFieldAlertPerformer> asAlertPerformer();
    void showEmptyNameAlert(unsigned long filtering);
    void showRefusedNameAlert(unsigned long filtering, bool withDelegate);
    VLPlaylistOperationCompletionBlock screenBlock() const;

    std::shared_ptr<VLPlaylistOperationHandler> handler_;
    std::string nameForPlaylist_;
    bool isNewSlideshow_ = false;
    std::weak_ptr<VLOperationPerformerDelegate> delegate_;
};
