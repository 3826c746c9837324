#pragma once

// The storyboard of the remote-streaming screens for the device idiom.

#include <memory>

#include "app/foundation/VLInterfaceTexts.h"

namespace pf {
class Storyboard;
}

/// The tablet's on a tablet, the phone's otherwise (also when the idiom cannot be asked).
std::shared_ptr<pf::Storyboard> videoStreamingStoryboard();
