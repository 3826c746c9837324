#pragma once

// A significant location change woke the application in the background:
// when the device last used answers at its stored address as that same
// device and automatic upload is on for it, the camera roll's new assets go
// to it; otherwise the background task ends at once. One handler per event.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"

class VLLocationUpdateEventHandler : public std::enable_shared_from_this<VLLocationUpdateEventHandler> {
public:
    /// Reads the stored address of the last device.
    static std::shared_ptr<VLLocationUpdateEventHandler> create();

    /// Runs the check and acts on it; `endTask` (may be empty) ends the background task when nothing is to upload.
    void startUploadsFromBackgroundNotificaiton(std::function<void()> endTask = {});
    /// GET of "serviceStatus.psp" at the address; the completion hears on a global queue whether to upload.
    void checkIfConnectionIsAvailableForDeviceWithAddress(const pf::URLPtr& address,
                                                          std::function<void(bool shouldUpload)> completion);

    pf::URLPtr lastConnectedDeviceAddress;
    std::optional<std::string> lastConnectedDeviceUID;

private:
    VLLocationUpdateEventHandler() = default;
};
