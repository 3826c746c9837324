#pragma once

// Switches the concurrent mode (also on a NAS).

#include <memory>

#include "app/webservice/VLServiceSettingsAPI.h"

class VLSetConcurrentModeAPI : public VLServiceSettingsAPI {
public:
    static std::shared_ptr<VLSetConcurrentModeAPI> create();

    void setConcurrentModeWithStatus(bool on);

protected:
    VLSetConcurrentModeAPI() = default;
};
