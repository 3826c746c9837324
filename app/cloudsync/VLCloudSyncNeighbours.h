#pragma once

// What the cloud-sync screens and manager ask of parts that are built
// elsewhere, through one narrow interface: the in-app notifications' set-up
// tasks, the application delegate's current screen and window, and the
// settings screens' web page and label-and-switch cells. The application's
// implementation is VLCloudSyncAppNeighbours (see VLCloudSyncNeighbours.cpp);
// tests install a recording fake through VLCloudSyncNeighboursProvider.
// Main thread only.

#include <memory>
#include <string>

#include "app/foundation/VLServiceProvider.h"

namespace pf {
class ImageView;
class Label;
class Switch;
class TableViewCell;
class ViewController;
class Window;
}  // namespace pf

/// A cell with a label and a switch, and, in its folder form, a folder icon before the label.
struct VLCloudSwitchCell {
    std::shared_ptr<pf::TableViewCell> cell;
    std::shared_ptr<pf::Label> label;
    std::shared_ptr<pf::Switch> toggle;
};

class VLCloudSyncNeighbours {
public:
    virtual ~VLCloudSyncNeighbours() = default;

    // In-app notifications.
    /// Every stored in-app notification of the type is complete (12 Dropbox, 13 Google Drive set-up).
    virtual void markNotificationAsCompleteForIdentifier(long identifierType) = 0;

    // The application delegate.
    virtual void reloadDataForCurrentController(bool animated) = 0;
    virtual void refreshCurrentController() = 0;
    virtual std::shared_ptr<pf::Window> applicationWindow() const = 0;

    // The settings screens.
    /// The web page screen, showing the page, as the cloud service screen embeds it for the
    /// device's Dropbox authorisation. The page hands the device's answer page back to the
    /// cloud manager itself, and removes itself from its parent or pops it.
    virtual std::shared_ptr<pf::ViewController> makeWebPageScreen(const std::string& url, const std::string& title,
                                                                  bool isModal) = 0;
    virtual VLCloudSwitchCell makeLabelAndSwitchCell(const std::string& reuseIdentifier) = 0;
    virtual VLCloudSwitchCell makeLabelImageViewAndSwitchCell(const std::string& reuseIdentifier) = 0;
};

/// The application's own CloudSyncNeighbours, installed by the composition.
class VLCloudSyncAppNeighbours : public VLCloudSyncNeighbours {
public:
    void markNotificationAsCompleteForIdentifier(long identifierType) override;
    void reloadDataForCurrentController(bool animated) override;
    void refreshCurrentController() override;
    std::shared_ptr<pf::Window> applicationWindow() const override;
    std::shared_ptr<pf::ViewController> makeWebPageScreen(const std::string& url, const std::string& title,
                                                          bool isModal) override;
    VLCloudSwitchCell makeLabelAndSwitchCell(const std::string& reuseIdentifier) override;
    VLCloudSwitchCell makeLabelImageViewAndSwitchCell(const std::string& reuseIdentifier) override;
};

using VLCloudSyncNeighboursProvider = VLServiceProvider<VLCloudSyncNeighbours>;

/// The installed neighbours, or the landed ones.
std::shared_ptr<VLCloudSyncNeighbours> cloudSyncNeighbours();
