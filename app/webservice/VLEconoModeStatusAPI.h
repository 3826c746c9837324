#pragma once

// Economy mode: its state with both services' states, and switching it.

#include <memory>

#include "app/webservice/VLServiceSettingsAPI.h"

class VLEconoModeStatusAPI : public VLServiceSettingsAPI {
public:
    static std::shared_ptr<VLEconoModeStatusAPI> create();

    void econoModeStatus();
    void setEconoModeStatus(bool on);

protected:
    VLEconoModeStatusAPI() = default;
};
