#pragma once

// The document picker's two stand-in screens: no internet connection (it
// goes back to the folder screen by itself once the connection returns) and
// no device on the local network (it names the phone's Wi-Fi network and
// offers a rescan).

#include <memory>

#include "extensions/picker/VLECustomLayoutViewController.h"
#include "platform/ui/TextLayout.h"

namespace pf {
class Button;
class Label;
class LayoutConstraint;
class NotificationToken;
}  // namespace pf
class VLEDeviceManager;

inline constexpr char kVLEUnwindFromNoWiFiSegue[] = "VLEUnwindFromNoWiFi";
inline constexpr char kVLEUnwindFromNoWiFiAction[] = "unwindFromNoWiFiController:";
inline constexpr char kVLEUnwindFromNoDevicesSegue[] = "VLEUnwindFromNoDevicesSegue";
inline constexpr char kVLEUnwindFromNoDevicesAction[] = "unwindFromNoDevicesController:";
/// The fonts of the no-device message's gap and of the network's name.
inline constexpr char kVLENoZRVGapFontName[] = "HelveticaNeue-Light";
inline constexpr char kVLENoZRVNameFontName[] = "HelveticaNeue-Bold";

class VLENoWirelessViewController : public VLECustomLayoutViewController {
public:
    VLENoWirelessViewController();
    ~VLENoWirelessViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void adjustLayoutWithTopLayoutGuideOffset(double offset) override;

    std::shared_ptr<pf::LayoutConstraint> topConstraint;
    std::shared_ptr<pf::Label> connectToLabel;
    std::shared_ptr<pf::Label> connectMessageLabel;
    std::shared_ptr<pf::NotificationToken> reachabilityObserver;

    std::string className() const override { return "VLENoWirelessViewController"; }
};

class VLENoZRVViewControllerDelegate {
public:
    virtual ~VLENoZRVViewControllerDelegate() = default;
    virtual void noZRVViewControllerDidAskForRescanOption() {}
};

class VLENoZRVViewController : public VLECustomLayoutViewController {
public:
    static constexpr double kFadeInDuration = 0.9;
    static constexpr double kWideMessageWidth = 300;
    static constexpr double kNarrowMessageWidth = 275;

    VLENoZRVViewController();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void adjustLayoutWithTopLayoutGuideOffset(double offset) override;
    void rescanAction();

    /// The message of a Wi-Fi name (none: the empty text, nothing bold), in `labelFontSize`.
    static pf::AttributedString messageForNetworkName(const std::optional<std::string>& name, double labelFontSize);

    std::weak_ptr<VLENoZRVViewControllerDelegate> delegate;
    /// The manager whose Wi-Fi information names the network; the shared one when none is set.
    std::shared_ptr<VLEDeviceManager> deviceManager;
    std::shared_ptr<pf::LayoutConstraint> topConstraint;
    std::shared_ptr<pf::LayoutConstraint> messageLabelWidthConstraint;
    std::shared_ptr<pf::Label> connectToLabel;
    std::shared_ptr<pf::Button> rescanButton;
    std::shared_ptr<pf::Label> messageLabel;
    /// The label's text with its fonts (the label itself shows the plain text).
    pf::AttributedString messageText;

    std::string className() const override { return "VLENoZRVViewController"; }
};
