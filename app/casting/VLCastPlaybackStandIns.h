#pragma once

// Stand-ins of the cast playback screens the device list opens, until the
// playback screens land: the video remote of "RemoteStreaming~iphone" and
// "~ipad" (under "videoStreamingViewController"), the Cast receiver's
// playing screen as the initial scene of "ChromecastStreamingStoryboard",
// and the phone's now playing, which the list asks about by class. Each
// records the storyboard it came from.

#include <string>

#include "app/toolkit/VLBackgroundPlaybackViewController.h"

class VLCastPlaybackStandIn : public VLBackgroundPlaybackViewController {
public:
    std::string storyboardName;
    std::string storyboardIdentifier;
};

class VLVideoRemoteStreamingViewController : public VLCastPlaybackStandIn {};
class VLChromecastPlayingViewController : public VLCastPlaybackStandIn {};
class VLNowPlayingViewControlleriPhone : public VLCastPlaybackStandIn {};

/// Registers each of the three storyboards that is not registered yet.
void VLRegisterCastPlaybackStandIns();
