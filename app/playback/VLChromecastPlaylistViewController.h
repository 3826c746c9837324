#pragma once

// The Google Cast receiver's queue: jump to an item, drag items into
// another order, remove one (in delete mode) or clear the queue from the
// menu. The table is always editing, so the reorder controls always show;
// only the delete controls follow delete mode. Every change goes through
// the streaming manager, and the table takes no touches until its answer.
// Pushed on the cast remote by the segue "goToPlaylist". Main thread only.

#include <memory>
#include <optional>

#include "app/actionbar/VLOverlayHandler.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/ui/TableView.h"

namespace pf {
class Button;
class ImageView;
class Notification;
}  // namespace pf
class VLStreamingManager;
class VLTableMenuOverlayHandler;

class VLChromecastPlaylistViewController : public pf::ViewController,
                                           public pf::TableViewDataSource,
                                           public pf::TableViewDelegate,
                                           public VLOverlayHandlerDelegate {
public:
    explicit VLChromecastPlaylistViewController(std::shared_ptr<VLStreamingManager> manager);
    ~VLChromecastPlaylistViewController() override;
    /// `initWithCoder:`: with the screens' streaming manager.
    static std::shared_ptr<VLChromecastPlaylistViewController> create();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void didTapDoneButton();
    void didTapMoreButton();
    void didTapEditAction();
    void connectionChanged(const pf::Notification& notification);
    void languageChanged(const pf::Notification& notification);
    void dismissChromecastFlow();
    void updateInfo(const pf::Dictionary& change);

    bool isEditing() const { return isEditing_; }
    const std::shared_ptr<VLTableMenuOverlayHandler>& overlayHandler() const { return overlayHandler_; }

    // Table.
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<bool> canMoveRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                              const pf::IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(const std::shared_ptr<pf::TableView>& tableView, pf::TableViewCellEditingStyle style,
                            const pf::IndexPath& indexPath) override;
    bool respondsToMoveRowAtIndexPath() const override { return true; }
    void moveRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& from,
                            const pf::IndexPath& to) override;
    std::optional<pf::TableViewCellEditingStyle> editingStyleForRowAtIndexPath(
        const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) override;
    bool shouldIndentWhileEditingRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    // Menu.
    std::optional<pf::Array> retrieveMenuItemsForMenuType(long menuType) override;
    bool enableMenuItemForType(unsigned long itemType, long menuType) override;
    bool selectMenuItemForType(unsigned long itemType, long menuType) override;
    void didPerformActionForMenuType(unsigned long itemType, long menuType) override;
    std::shared_ptr<pf::View> displayWindow() override;

    std::shared_ptr<pf::TableView> tableView;
    std::shared_ptr<pf::ImageView> navBarBackgroundImageView;
    std::shared_ptr<pf::Button> backButton, moreButton;

private:
    std::shared_ptr<VLChromecastPlaylistViewController> self();
    void dismissNavigation(bool animated);

    std::shared_ptr<VLStreamingManager> manager_;
    bool isEditing_ = false;
    std::shared_ptr<VLTableMenuOverlayHandler> overlayHandler_;
};
