#pragma once

// The one object a content screen holds for its action bar. It owns the bar
// (VLActionBarController) and the writer of the hint-bar texts, answers every
// question the bar and its menus ask by asking the screen (its delegate) at
// that moment, and turns each tap or menu choice into calls on the screen's
// operation performer, its presentation proxy and the hint bar. Main thread
// only.

#include <memory>
#include <optional>
#include <string>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLActionBarUtilities.h"
#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/content/VLDataDisplayHandler.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLOperationPerformer.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

// The confirm button's titles (keys of the language table).
inline constexpr char kVLActionBarConfirmMoveMessage[] = "Move here";
inline constexpr char kVLActionBarConfirmCopyMessage[] = "Copy here";
inline constexpr char kVLActionBarConfirmDeleteMessage[] = "Delete";
inline constexpr char kVLActionBarConfirmRenameMessage[] = "Rename";
inline constexpr char kVLActionBarConfirmCreateFolderMessage[] = "Confirm";
inline constexpr char kVLActionBarConfirmEditMessage[] = "Save changes";
inline constexpr char kVLActionBarConfirmRemoveMessage[] = "Remove";
inline constexpr char kVLActionBarDownloadStartedMessage[] = "Download started";

/// The root screen that presents the global screens; each member gets the
/// tapped button (20 the proxy, 24 none).
class VLPresentationProxy {
public:
    virtual ~VLPresentationProxy() = default;
    virtual void presentBrowseMenu(const pf::ObjectPtr& sender) { (void)sender; }
    virtual void presentNotifications(const pf::ObjectPtr& sender) { (void)sender; }
    virtual void presentSearch(const pf::ObjectPtr& sender) { (void)sender; }
    virtual void presentOpenFile(const pf::ObjectPtr& sender) { (void)sender; }
    virtual void presentSortOptions(const pf::ObjectPtr& sender) { (void)sender; }
    virtual void presentMetadataFiltersOptions(const pf::ObjectPtr& sender) { (void)sender; }
    virtual void presentSettings(const pf::ObjectPtr& sender) { (void)sender; }
    virtual void presentBatteryStatus(const pf::ObjectPtr& sender) { (void)sender; }
    virtual void presentStreamingDeviceList(const pf::ObjectPtr& sender) { (void)sender; }
    virtual void presentWiFiConnections(const pf::ObjectPtr& sender) { (void)sender; }
    virtual void showAddRootViewsToFavoritesViewController() {}
};

/// What the screen answers its bar, beyond what its performer asks. The
/// optional members answer none (or false) when the screen does not answer them.
class VLActionBarProxyDelegate : public VLOperationPerformerDelegate {
public:
    virtual void showNowPlaying(const pf::ObjectPtr& sender) { (void)sender; }
    /// The items shown and the items selected.
    virtual pf::Array dataItems() const { return {}; }
    /// The items shown as an array value: a screen that keeps its listing in
    /// one hands it over shared instead of copying every entry.
    virtual pf::Value dataItemsValue() const { return pf::Value(dataItems()); }
    virtual pf::Array selectedDataItems() const { return {}; }
    /// The selection's kinds when the screen knows them without walking it
    /// (a selection that is the data manager's selection list); none otherwise.
    virtual std::optional<VLItemKindCounts> selectedDataItemsKinds() const { return std::nullopt; }
    /// The selection's size on the same terms; with the kinds it spares the
    /// bar building the list until a rule has to look at the items.
    virtual std::optional<std::size_t> selectedDataItemsCount() const { return std::nullopt; }
    virtual std::shared_ptr<VLPresentationProxy> presentationProxy() const { return nullptr; }
    /// The view menus show in; none for the key window.
    virtual std::shared_ptr<pf::View> displayWindow() const { return nullptr; }
    // Optional members.
    virtual std::optional<bool> inMusicPlaylistDetails() const { return std::nullopt; }
    /// False: not answered.
    virtual bool playSelectedFilesToStreamingDevice() { return false; }
    virtual bool enqueueSelectedFilesToStreamingDevice() { return false; }
    /// The moments player's own selection mode (its Edit button).
    virtual void editButtonAction() {}
};

/// Whether a content type lists by default (style 2): documents, folders,
/// the detailed playlist, artists, albums, genres and document albums; the
/// others default to thumbnails (style 1).
bool isListStyleDefaultForContentType(unsigned long contentType);

class VLActionBarProxy : public pf::Object,
                         public VLActionBarProxyInterface,
                         public VLActionBarViewDelegate,
                         public VLVLHintBarViewDelegateProtocol,
                         public VLHintBarDispayHandlerDelegate,
                         public std::enable_shared_from_this<VLActionBarProxy> {
public:
    VLActionBarProxy() = default;
    ~VLActionBarProxy() override;
    /// With its bar controller and hint-bar writer.
    static std::shared_ptr<VLActionBarProxy> create();

    void prepareForRemoval();

    // ---- What a screen calls
    void layoutForState(long state);
    void returnToDefault();
    void updateActionBarState();
    void refreshActionItems();
    long actionBarState() const;
    void hideDisplayedMenu(bool animated);
    void hideHintBarAnimated(bool animated) override;
    void hideHintBarAndReturnToDefaultState();
    void bringToFront();
    pf::Rect frameForActionBarButtonType(long type) const;
    std::shared_ptr<VLActionBarButton> actionBarButtonForType(long type) const;
    /// Carries out a tap or menu choice.
    void handlePerformActionForType(unsigned long type, const pf::ObjectPtr& sender);
    /// `enableItemForType:`: the file-action switch, then the enabling rule.
    bool enableItemForType(unsigned long type);

    // ---- Properties
    const std::shared_ptr<VLActionBarController>& actionBarController() const { return actionBarController_; }
    std::shared_ptr<VLHintBarDisplayHandlerInterface> hintBarDisplayHandler() const override {
        return hintBarDisplayHandler_;
    }
    const std::shared_ptr<VLHintBarDisplayHandler>& hintBarWriter() const { return hintBarDisplayHandler_; }
    std::shared_ptr<VLDataDisplayHandler> proxyDelegate() const override { return delegate_.lock(); }
    std::shared_ptr<VLActionBarProxyDelegate> actionBarProxyDelegate() const { return delegate_.lock(); }
    void setProxyDelegate(const std::shared_ptr<VLActionBarProxyDelegate>& delegate) { delegate_ = delegate; }
    long selectedActionButtonType() const { return selectedActionButtonType_; }
    long overlayLayoutType() const { return overlayLayoutType_; }
    void setOverlayLayoutType(long type);
    bool smallDisplay() const { return smallDisplay_; }
    void setSmallDisplay(bool small) { smallDisplay_ = small; }
    bool disableFileActions() const { return disableFileActions_; }
    void setDisableFileActions(bool disable) { disableFileActions_ = disable; }

    // ---- Towards the bar
    pf::Array retrieveActionButtonsForState(long state) override;
    bool enabledButtonType(unsigned long type, long state) override;
    std::optional<std::string> titleForButtonType(unsigned long type, long state) override;
    bool showDisplayPerformActionScreenForType(unsigned long type) override;
    void willChangeState(long state) override;
    void didPerformActionType(unsigned long type, long state, const pf::ObjectPtr& sender) override;
    long currentListStyle() override;
    unsigned long currentContentType() override;
    /// Around the bar's enabling pass: the screen's lists are read once for all its buttons.
    void willEnableButtonsForState(long state) override;
    void didEnableButtonsForState(long state) override;

    // ---- Towards the menus
    std::optional<pf::Array> retrieveMenuItemsForMenuType(long menuType) override;
    bool enableMenuItemForType(unsigned long itemType, long menuType) override;
    bool selectMenuItemForType(unsigned long itemType, long menuType) override;
    void didPerformActionForMenuType(unsigned long itemType, long menuType) override;
    std::shared_ptr<pf::View> displayWindow() override;
    std::optional<std::string> menuHeadingForType(long menuType) override;
    std::optional<bool> shouldShowMenuHeadingForType(long menuType) override;

    // ---- Towards the hint bar
    bool itemsAvailable() const override;
    void hintBarDidMove(bool animated) override { (void)animated; }

private:
    struct EnablingPass;
    void setUp();
    void displaySelectionHintBarText();
    void toggleListStyle(unsigned long contentType);
    bool isMomentsPlayer() const;
    bool isMomentDetails() const;

    std::shared_ptr<VLActionBarController> actionBarController_;
    std::shared_ptr<VLHintBarDisplayHandler> hintBarDisplayHandler_;
    std::weak_ptr<VLActionBarProxyDelegate> delegate_;
    long selectedActionButtonType_ = 0;
    long overlayLayoutType_ = 2;
    bool smallDisplay_ = false;
    bool disableFileActions_ = false;
    std::unique_ptr<EnablingPass> pass_;
};

using VLActionBarProxyPtr = std::shared_ptr<VLActionBarProxy>;
