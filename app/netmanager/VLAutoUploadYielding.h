#pragma once

// The automatic upload steps aside while the user's own transfers run: the
// downloads ask it to when they queue a file or a picture. The automatic
// upload installs itself here; until it does, nothing runs that could yield.

#include "app/foundation/VLServiceProvider.h"

class VLAutoUploadYielding {
public:
    virtual ~VLAutoUploadYielding() = default;
    virtual void suspendAllAutoUploadTasks() = 0;
    virtual void resumeAllAutoUploadTasks() = 0;
};

using VLAutoUploadYieldingProvider = VLServiceProvider<VLAutoUploadYielding>;
