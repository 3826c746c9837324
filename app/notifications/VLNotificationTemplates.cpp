/*
 * Loads the notification templates on first use and hands out single entries by identifier type.
 * The parsed dictionary, the test path and the loaded flag sit in one process-wide store, and a
 * mutex guards every access to them. Lookups take a shared pointer under the lock and read the
 * dictionary after releasing it.
 */
#include "app/notifications/VLNotificationTemplates.h"

#include <mutex>

#include "app/foundation/VLFileLog.h"
#include "app/notifications/VLNotificationUtils.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

namespace {

// `loaded` is separate from `templates` because a failed load also counts as done: the pointer
// then stays null, and the file is neither read nor logged about again.
struct NotifTemplateStore {
    std::mutex mutex;
    bool loaded = false;
    std::optional<std::string> overridePath;
    std::shared_ptr<const pf::Dictionary> templates;
};

NotifTemplateStore& notifTemplateStore() {
    static NotifTemplateStore s;
    return s;
}

std::shared_ptr<const pf::Dictionary> notifLoadTemplates(const std::optional<std::string>& overridePath) {
    std::optional<std::string> path = overridePath;
    // The bundle is consulted only when no override is set; an override that cannot be read does
    // not fall back to it.
    if (!path) path = pf::Bundle::mainBundle()->pathForResource("Notifications", "plist");
    if (!path) {
        VLFileLog(4, 1, "The notification templates (Notifications.plist) are missing: no template is stored");
        return nullptr;
    }
    pf::ErrorPtr error;
    pf::Value parsed = pf::PropertyList::propertyListWithContentsOfFile(*path, &error);
    if (!parsed.isDictionary()) {
        VLFileLog(4, 1, "The notification templates (%@) cannot be read: no template is stored", *path);
        return nullptr;
    }
    return std::make_shared<const pf::Dictionary>(*parsed.dictionary());
}

}  // namespace

std::shared_ptr<const pf::Dictionary> VLNotificationTemplates::templates() {
    NotifTemplateStore& s = notifTemplateStore();
    std::lock_guard lock(s.mutex);
    if (!s.loaded) {
        s.templates = notifLoadTemplates(s.overridePath);
        s.loaded = true;
    }
    return s.templates;
}

std::optional<pf::Dictionary> VLNotificationTemplates::templateForIdentifierType(long identifierType) {
    const std::string key = stringFromNotificationIdentifierType(identifierType);
    if (key.empty()) return std::nullopt;
    // The local pointer keeps the dictionary alive even if setResourcePathForTesting resets the
    // store during this lookup.
    std::shared_ptr<const pf::Dictionary> all = templates();
    if (!all) return std::nullopt;
    const pf::Value& entry = (*all)[key];
    if (const pf::Dictionary* found = entry.dictionary()) return *found;
    return std::nullopt;
}

void VLNotificationTemplates::setResourcePathForTesting(std::optional<std::string> path) {
    NotifTemplateStore& s = notifTemplateStore();
    std::lock_guard lock(s.mutex);
    s.overridePath = std::move(path);
    s.loaded = false;
    s.templates.reset();
}
