#pragma once

#include <functional>

#include "platform/foundation/Value.h"
#include "platform/foundation/URL.h"

/// Publishes `info` to the lock screen, with the picture at the address
/// `artworkURL` answers once it has loaded (without one when there is no
/// address or the picture cannot be had). The address is asked for and the
/// picture fetched off the main thread.
void VLPublishNowPlayingInfo(pf::Dictionary info, std::function<pf::URLPtr()> artworkURL);
