#pragma once

// The DLNA media server's state.

#include <memory>

#include "app/webservice/VLServiceSettingsAPI.h"

class VLGetMiniDLNAStatusAPI : public VLServiceSettingsAPI {
public:
    static std::shared_ptr<VLGetMiniDLNAStatusAPI> create();

    void getMiniDLNAStatus();

protected:
    VLGetMiniDLNAStatusAPI() = default;
};
