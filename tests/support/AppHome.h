#pragma once

// A fresh home for the application program, as a person's phone has it after
// an earlier day: the simulated device's firmware prompt (the device is on no
// router's network and runs older firmware than the newest known) was already
// shown today, so it does not lie over the screens a test drives; and the
// firmware feeds and the internet check go to a loopback port that refuses
// at once, so the checks at each become-active stay on the machine. A home that already
// holds settings is left as it is.

#include <filesystem>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace pftest {

inline void rememberFirmwarePromptShownToday(const std::string& home) {
    const std::string folder = home + "/Library/Preferences";
    const std::string file = folder + "/com.halvorn.pelloran.plist";
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return;
    std::filesystem::create_directories(folder, ec);
    // The prompt's last showing, by device UID (the simulated device's is SIM-0001).
    pf::Dictionary shown;
    shown.set("SIM-0001", pf::Date::now());
    pf::Dictionary settings;
    settings.set("com.halvorn.netmanager.kVLNetManProtcolInfoLastAlertKey", shown);
    settings.set("com.halvorn.pelloran.kUserDefaultsFirmwareSupportSiteURLKey", std::string("http://127.0.0.1:9"));
    settings.set("com.halvorn.pelloran.kUserDefaultsSupportSiteHostKey", std::string("127.0.0.1:9"));
    (void)pf::PropertyList::writePropertyList(pf::Value(settings), file, pf::PropertyList::Format::XML, true);
}

}  // namespace pftest
