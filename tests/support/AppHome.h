#pragma once

// A fresh home for the application program, as a person's phone has it after
// an earlier day: the simulated device's firmware prompt (the device is on no
// router's network and runs older firmware than the newest known) was already
// shown today, so it does not lie over the screens a test drives; and the
// firmware feeds and the internet check go to a loopback port that refuses
// at once, so the checks at each become-active stay on the machine. The
// getting-started pages, which a fresh home meets once per app version, were
// seen too, unless the test asks for the first run. A home that already holds
// settings is left as it is.

#include <filesystem>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "support/Fixtures.h"

namespace pftest {

/// Whether the home's person has seen this version's getting-started pages.
enum class GettingStarted { Seen, FirstRun };

/// The key under which the application records the pages as shown for the
/// version the source tree builds (its Info.plist's CFBundleVersion).
inline std::string gettingStartedShownKey() {
    const pf::Value info = pf::PropertyList::propertyListWithContentsOfFile(sourceDir() + "/resources/Info.plist");
    const pf::Value version = info.isDictionary() ? info["CFBundleVersion"] : pf::Value();
    return std::string("com.halvorn.pelloran.userdefaults.kUserDefaultsDidAutoDisplayGettingStartedKey") +
           (version.isString() ? version.stringValue() : std::string());
}

inline void rememberFirmwarePromptShownToday(const std::string& home,
                                             GettingStarted gettingStarted = GettingStarted::Seen) {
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
    if (gettingStarted == GettingStarted::Seen) settings.set(gettingStartedShownKey(), true);
    (void)pf::PropertyList::writePropertyList(pf::Value(settings), file, pf::PropertyList::Format::XML, true);
}

}  // namespace pftest
