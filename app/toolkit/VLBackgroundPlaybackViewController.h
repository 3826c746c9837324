#pragma once

// The base of nearly every screen controller: portrait on a phone and
// landscape on a tablet, the audio session that keeps the app's music
// playing in the background and reacts to interruptions, route changes and
// media-services resets, the remote-control events for the music player, a
// length limit for text fields, and clean-up when the screen goes. Main
// thread only.

#include <memory>
#include <string>

#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace pf {
class Notification;
}

/// Longest text a field takes (less the field's tag).
inline constexpr std::size_t kVLTextFieldLengthLimit = 250;

class VLBackgroundPlaybackViewController : public pf::ViewController,
                                           public pf::TextFieldDelegate,
                                           public pf::AlertViewDelegate {
public:
    using pf::ViewController::ViewController;
    ~VLBackgroundPlaybackViewController() override;
    static std::shared_ptr<VLBackgroundPlaybackViewController> create() {
        return std::make_shared<VLBackgroundPlaybackViewController>();
    }

    /// YES after a pause for an interruption or a remote pause, NO after a
    /// pause for a lost route or lost media services and after every resume.
    static bool isMusicPausedByInterruption();
    static void setIsMusicPausedByInterruption(bool paused);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }

    bool shouldAutorotate() const override { return true; }
    unsigned long supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const override;
    pf::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;

    void remoteControlReceivedWithEvent(const pf::Event& event) override;

    /// Accepts while the text plus the field's tag stays under the limit;
    /// past it only deletions.
    bool shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range range,
                                       const std::string& replacementString) override;

    /// The router's answer to its "No Internet Access" alert.
    void didDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

    /// Category playback, mode default, then active unless other audio plays
    /// while the app's player is idle. Errors are logged.
    void audioSessionSetup();
    /// Registers the four audio-session handlers (once per screen).
    void addNotifications();
    void audioSessionInterrupted(const pf::Notification& notification);
    void audioSessionRouteChangeNotification(const pf::Notification& notification);
    void audioSessionMediaServicesWereLostNotification(const pf::Notification& notification);
    void audioSessionMediaServicesWereResetNotification(const pf::Notification& notification);

private:
    /// Every live screen hears each audio event; only one of them acts on it.
    bool handlesAudioEvents() const;
    void rememberIdentity();

    bool audioHandlersRegistered_ = false;
    // The complete object's address, taken while it is whole, for the
    // clean-up in the destructor.
    const void* identity_ = nullptr;
};
