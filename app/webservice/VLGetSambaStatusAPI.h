#pragma once

// The SMB sharing service's state.

#include <memory>

#include "app/webservice/VLServiceSettingsAPI.h"

class VLGetSambaStatusAPI : public VLServiceSettingsAPI {
public:
    static std::shared_ptr<VLGetSambaStatusAPI> create();

    void getSambaStatus();

protected:
    VLGetSambaStatusAPI() = default;
};
