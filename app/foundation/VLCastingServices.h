#pragma once

// What the media filters read of the casting manager: whether a cast
// receiver is connected (a receiver plays formats the phone cannot).
// Installed through VLServiceProvider<VLCastingServices>.

#include "app/foundation/VLServiceProvider.h"

class VLCastingServices {
public:
    virtual ~VLCastingServices() = default;
    virtual bool isConnected() const = 0;
};

using VLCastingServicesProvider = VLServiceProvider<VLCastingServices>;
