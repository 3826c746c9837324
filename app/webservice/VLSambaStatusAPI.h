#pragma once

// Switches SMB sharing on or off.

#include <memory>

#include "app/webservice/VLServiceSettingsAPI.h"

class VLSambaStatusAPI : public VLServiceSettingsAPI {
public:
    static std::shared_ptr<VLSambaStatusAPI> create();

    void setSambaStatus(bool on);

protected:
    VLSambaStatusAPI() = default;
};
