/*
 * Chooses the remote-streaming storyboard by device idiom; the device is tested for null first,
 * which is what makes the phone storyboard the fallback.
 */
#include "app/toolkit/UIStoryboard_VLAdditions.h"

#include "platform/ui/Device.h"
#include "platform/ui/Storyboard.h"

std::shared_ptr<pf::Storyboard> videoStreamingStoryboard() {
    auto device = pf::Device::currentDevice();
    const bool tablet = device && device->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
    return pf::Storyboard::storyboardWithName(tablet ? kVLRemoteStreamingStoryboardiPad
                                                     : kVLRemoteStreamingStoryboardiPhone);
}
