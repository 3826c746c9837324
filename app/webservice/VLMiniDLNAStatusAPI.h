#pragma once

// Switches the DLNA media server on or off.

#include <memory>

#include "app/webservice/VLServiceSettingsAPI.h"

class VLMiniDLNAStatusAPI : public VLServiceSettingsAPI {
public:
    static std::shared_ptr<VLMiniDLNAStatusAPI> create();

    void setMiniDLNAStatus(bool on);

protected:
    VLMiniDLNAStatusAPI() = default;
};
