/*
 * Turns bundle folders into installed extensions, keeps them in one process-wide list, and enters
 * or withdraws what they offer in the share, picker and menu registries. install reads a bundle
 * first, swaps it into the list in place of an entry with the same identifier, and registers it
 * last. The list is touched under its mutex, while bundles are read and hosts are killed outside
 * it.
 */
#include "platform/ui/InstalledExtensions.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Home.h"
#include "platform/system/ExtensionHost.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/DocumentMenuViewController.h"
#include "platform/ui/DocumentPickerViewController.h"

namespace pf {

namespace {

std::mutex& installedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<InstalledExtension>& installed() {
    static std::vector<InstalledExtension> list;
    return list;
}

// A value that is no array gives an empty list, and entries that are not strings or are empty are
// dropped: an array of "a", 3 and "" gives just "a".
std::vector<std::string> stringsOf(const Value& value) {
    std::vector<std::string> out;
    if (const Array* list = value.array())
        for (const Value& entry : *list)
            if (entry.isString() && !entry.string()->empty()) out.push_back(*entry.string());
    return out;
}

// Gives none unless the bundle opens, has an extension dictionary and a non-empty identifier,
// names a point and a title, and its program is a regular file.
std::optional<InstalledExtension> readBundle(const InstalledExtensions::Location& location) {
    auto bundle = Bundle::bundleWithPath(location.bundlePath);
    if (!bundle) return std::nullopt;
    const Dictionary& info = bundle->infoDictionary();
    const Dictionary* extension = info[kExtensionInfoKey].dictionary();
    const std::optional<std::string> identifier = bundle->bundleIdentifier();
    if (!extension || !identifier || identifier->empty()) return std::nullopt;
    InstalledExtension out;
    out.identifier = *identifier;
    out.bundlePath = location.bundlePath;
    out.point = (*extension)[kExtensionPointKey].stringValue();
    out.title = (*extension)[kExtensionTitleKey].stringValue();
    // The bundle's own name stands in for a missing title, because a document provider is
    // registered under its title.
    if (out.title.empty()) out.title = info["CFBundleName"].stringValue();
    out.activityTypes = stringsOf((*extension)[kExtensionActivityTypesKey]);
    out.documentTypes = stringsOf((*extension)[kExtensionDocumentTypesKey]);
    const std::string storage = (*extension)[kExtensionDocumentStorageKey].stringValue();
    const std::string group = info[kExtensionGroupKey].stringValue();
    // A folder name only: the bundle says where in its container, never anywhere else.
    if (!storage.empty() && !group.empty() && storage.find('/') == std::string::npos && storage != "..")
        out.storagePath = Home::appGroupContainer(group) + "/" + storage;
    if (out.point.empty() || out.title.empty()) return std::nullopt;
    // With an error code the check answers false for a path that cannot be examined; the overload
    // without one would throw out of install.
    std::error_code error;
    if (!std::filesystem::is_regular_file(location.executable, error)) return std::nullopt;
    ExtensionHost::Configuration configuration;
    configuration.executable = location.executable;
    configuration.bundlePath = location.bundlePath;
    out.host = std::make_shared<ExtensionHost>(configuration);
    return out;
}

// An extension of any other point passes through here without effect and is reached through find
// or all.
void registerExtension(const InstalledExtension& extension) {
    if (extension.point == kExtensionPointShare) {
        std::vector<std::string> types = extension.activityTypes;
        // Without declared types the extension goes under its identifier. unregisterExtension
        // repeats this rule, and the two must stay alike or an entry would be left behind.
        if (types.empty()) types.push_back(extension.identifier);
        for (const auto& type : types)
            ActivityViewController::registerShareExtension(type, {extension.host, extension.title});
    } else if (extension.point == kExtensionPointDocumentProvider) {
        DocumentPickerViewController::registerDocumentProvider(
            extension.title, {extension.host, extension.storagePath, extension.identifier});
        std::vector<std::string> providers = DocumentMenuViewController::documentProviders();
        // A title the menu already lists keeps its place and is not added twice.
        if (std::find(providers.begin(), providers.end(), extension.title) == providers.end()) {
            providers.push_back(extension.title);
            DocumentMenuViewController::setDocumentProviders(providers);
        }
    }
}

void unregisterExtension(const InstalledExtension& extension) {
    if (extension.point == kExtensionPointShare) {
        std::vector<std::string> types = extension.activityTypes;
        if (types.empty()) types.push_back(extension.identifier);
        for (const auto& type : types) ActivityViewController::unregisterShareExtension(type);
    } else if (extension.point == kExtensionPointDocumentProvider) {
        DocumentPickerViewController::unregisterDocumentProvider(extension.title);
        std::vector<std::string> providers = DocumentMenuViewController::documentProviders();
        providers.erase(std::remove(providers.begin(), providers.end(), extension.title), providers.end());
        DocumentMenuViewController::setDocumentProviders(providers);
    }
}

}  // namespace

std::vector<InstalledExtension> InstalledExtensions::install(const std::vector<Location>& locations) {
    std::vector<InstalledExtension> added;
    for (const Location& location : locations) {
        std::optional<InstalledExtension> extension = readBundle(location);
        if (!extension) {
            SystemLog::log("Extensions: " + location.bundlePath + " is no installable extension (program " +
                           location.executable + ")");
            continue;
        }
        // Keeps the old host alive past the erase below, so that it can be killed once the lock is
        // released.
        std::shared_ptr<ExtensionHost> replaced;
        {
            std::lock_guard lock(installedMutex());
            auto& list = installed();
            auto same = std::find_if(list.begin(), list.end(), [&](const InstalledExtension& e) {
                return e.identifier == extension->identifier;
            });
            if (same != list.end()) {
                // Withdrawal goes by the old entry, whose types may differ: when types a and b are
                // replaced by b alone, a must go too.
                unregisterExtension(*same);
                replaced = same->host;
                list.erase(same);
            }
            // A reinstalled extension moves to the end, which changes what find meets first: with
            // A and B of one point, installing A again makes B the match.
            list.push_back(*extension);
        }
        if (replaced) replaced->kill();
        // This has to follow the withdrawal of the old entry; the other way round, a type or title
        // both share would be removed again.
        registerExtension(*extension);
        added.push_back(std::move(*extension));
    }
    return added;
}

// The result is a copy made under the lock, so later changes to the list do not reach it, but its
// host is still the shared one.
std::optional<InstalledExtension> InstalledExtensions::find(const std::string& point) {
    std::lock_guard lock(installedMutex());
    for (const auto& extension : installed())
        if (extension.point == point) return extension;
    return std::nullopt;
}

std::vector<InstalledExtension> InstalledExtensions::all() {
    std::lock_guard lock(installedMutex());
    return installed();
}

void InstalledExtensions::uninstallAll() {
    std::vector<InstalledExtension> list;
    {
        std::lock_guard lock(installedMutex());
        // Empties the list in one step, so find and all already see nothing while the entries are
        // withdrawn and their hosts killed without the lock.
        list.swap(installed());
    }
    for (const auto& extension : list) {
        unregisterExtension(extension);
        if (extension.host) extension.host->kill();
    }
}

}  // namespace pf
