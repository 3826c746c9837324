#include "app/foundation/NSUserDefaults+AppGroup.h"

#include <mutex>

#include "app/foundation/VLConstants.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"

namespace {

void storeAndSynchronize(pf::UserDefaults& defaults, const std::optional<std::string>& value, const char* key) {
    if (value) {
        defaults.setObject(pf::Value(*value), key);
    } else {
        defaults.removeObjectForKey(key);
    }
    defaults.synchronize();
}

}  // namespace

std::optional<std::string> appGroupIdentifier() {
    static std::mutex mutex;
    // Kept with the bundle it came from: a program has one main bundle, but
    // one that is pointed at other resources must not answer with the old one.
    static std::string keptFor;
    static std::optional<std::string> kept;
    auto bundle = pf::Bundle::mainBundle();
    std::lock_guard lock(mutex);
    if (kept && keptFor != bundle->bundlePath()) kept.reset();
    if (!kept) {
        pf::Value value = bundle->objectForInfoDictionaryKey(kAppInfoGroupIDKey);
        if (const std::string* identifier = value.string()) {
            kept = *identifier;
            keptFor = bundle->bundlePath();
        }
    }
    return kept;
}

std::shared_ptr<pf::UserDefaults> sharedUserDefaults() {
    // An identifier that cannot name a suite gets the standard domain, as a
    // missing one does, rather than no settings at all.
    if (auto defaults = pf::UserDefaults::create(appGroupIdentifier())) return defaults;
    return pf::UserDefaults::create(std::nullopt);
}

std::optional<std::string> remoteAccessUsername(const pf::UserDefaults& defaults) {
    return defaults.stringForKey(kUserDefaultsRemoteAccessUsername);
}

void setRemoteAccessUsername(pf::UserDefaults& defaults, const std::optional<std::string>& username) {
    storeAndSynchronize(defaults, username, kUserDefaultsRemoteAccessUsername);
}

std::optional<std::string> vorrelUsername(const pf::UserDefaults& defaults) {
    return defaults.stringForKey(kUserDefaultsTalmetUserName);
}

void setVorrelUsername(pf::UserDefaults& defaults, const std::optional<std::string>& username) {
    storeAndSynchronize(defaults, username, kUserDefaultsTalmetUserName);
}
