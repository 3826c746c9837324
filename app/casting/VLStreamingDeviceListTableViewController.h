#pragma once

// The screen behind every cast button: the TVs and receivers discovery
// found, this phone first, and a connection to the one the user picks; while
// a receiver is connected, what is being cast with play/pause, a way into the
// playback screens and "Stop casting". It works only through the streaming
// manager (taken from its neighbours) and never talks to a receiver itself.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/casting/VLStreamingMediaInfo.h"
#include "app/phone/VLTableViewControlleriPhone.h"
#include "platform/foundation/Notification.h"
#include "platform/media/casting/ConnectableDevice.h"
#include "platform/ui/Application.h"
#include "platform/foundation/IndexPath.h"

class VLStreamingManager;
class VLStreamingDeviceListNeighbours;

class VLStreamingDeviceListTableViewController : public VLTableViewControlleriPhone {
public:
    explicit VLStreamingDeviceListTableViewController(pf::TableViewStyle style = pf::TableViewStyle::Grouped)
        : VLTableViewControlleriPhone(style) {}
    ~VLStreamingDeviceListTableViewController() override;

    /// "Streaming", or "Connected to %@" with the receiver's name; decided when the view loads.
    std::string title() const override { return title_; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    /// "Stop casting": disconnects, then closes the screen without animation.
    void disconnectFromDevice();
    void playPausePressed(const std::shared_ptr<pf::Button>& button);
    void streamingDeviceMediaStatusChanged(const pf::Notification& notification);
    void updatePlayButtonImageForState(long state);
    /// Whether the manager's current title or subtitle differs from the row's.
    bool mediaInfoHasChanged() const;

    bool canShowStreamingPlaybackScreen() const { return canShowStreamingPlaybackScreen_; }
    void setCanShowStreamingPlaybackScreen(bool on) { canShowStreamingPlaybackScreen_ = on; }
    const std::vector<pf::ConnectableDevicePtr>& streamingDevices() const { return streamingDevices_; }
    const std::optional<pf::IndexPath>& mediaInfoCellIndexPath() const { return mediaInfoCellIndexPath_; }
    const std::optional<pf::IndexPath>& selectedDeviceCellIndexPath() const { return selectedDeviceCellIndexPath_; }
    const VLStreamingMediaInfoPtr& currentMediaInfo() const { return currentMediaInfo_; }

private:
    std::shared_ptr<VLStreamingManager> manager() const;
    std::shared_ptr<VLStreamingDeviceListTableViewController> self();
    std::shared_ptr<pf::TableViewCell> nibCell(const std::shared_ptr<pf::TableView>& tableView,
                                               const std::string& identifier);
    std::shared_ptr<pf::TableViewCell> mediaCell(const std::shared_ptr<pf::TableView>& tableView,
                                                 const pf::IndexPath& indexPath);
    std::shared_ptr<pf::TableViewCell> deviceCell(const std::shared_ptr<pf::TableView>& tableView, long row);
    void applyThumbnail(const std::shared_ptr<pf::TableViewCell>& cell, const VLStreamingMediaInfo& info);
    void selectConnectedMediaRow();
    void selectDeviceRow(long row);
    void presentFromStoryboard(const std::string& storyboard, const std::string& identifier, bool fullScreen);
    void postShowNowPlaying();
    bool onTablet() const;
    std::shared_ptr<pf::ActivityIndicatorView> spinnerAt(const pf::IndexPath& indexPath);

    std::string title_;
    std::vector<pf::ConnectableDevicePtr> streamingDevices_;
    bool canShowStreamingPlaybackScreen_ = false;
    pf::StatusBarStyle styleToRestore_ = pf::StatusBarStyle::Default;
    std::optional<pf::IndexPath> mediaInfoCellIndexPath_;
    std::optional<pf::IndexPath> selectedDeviceCellIndexPath_;
    VLStreamingMediaInfoPtr currentMediaInfo_;
    bool observing_ = false;
};

/// The "Stop casting" row: a cell of the nib "VLStreamingDeviceListTableViewCells".
class VLStreamingDeviceDisconnectTableViewCell : public pf::TableViewCell {
public:
    using pf::TableViewCell::TableViewCell;
    void awakeFromNib() override;
    void setSelected(bool selected, bool animated) override;

    /// Not owned: the nib's button inside the content view.
    std::weak_ptr<pf::Button> disconnectButton;
};

/// The nib of the list's three cells: disconnect, ready message, current media.
inline constexpr char kVLStreamingDeviceListCellsNib[] = "VLStreamingDeviceListTableViewCells";
inline constexpr char kVLStreamingDisconnectCellIdentifier[] = "disconnectButton";
inline constexpr char kVLStreamingReadyCellIdentifier[] = "readyStatus";
inline constexpr char kVLStreamingMediaCellIdentifier[] = "playerController";
inline constexpr char kVLStreamingDeviceCellIdentifier[] = "deviceName";
/// Registers the nib unless one of that name is there.
void VLRegisterStreamingDeviceListCells();
