#pragma once

// A folder of resources: the Info dictionary, resource lookup by name and
// type, and string tables per language.
//
// Layout (flat, as on the phone): <bundle>/Info.plist, resources at the top
// level, localized ones in "<localization>.lproj/" folders, string tables as
// "<table>.strings" in any property-list format, usually `"key" = "value";`.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

class URL;

class Bundle : public Object {
public:
    /// The application's resources: the folder PELLORAN_BUNDLE names, else
    /// the project's resources/ folder.
    static std::shared_ptr<Bundle> mainBundle();
    /// A bundle for a folder; none when it is not a folder.
    static std::shared_ptr<Bundle> bundleWithPath(const std::string& path);

    const std::string& bundlePath() const { return path_; }
    const std::string& resourcePath() const { return path_; }

    /// Info.plist of the bundle folder; empty when there is none.
    const Dictionary& infoDictionary() const;
    /// The Info value, localized through the "InfoPlist" table when it has one.
    Value objectForInfoDictionaryKey(const std::string& key) const;
    /// "CFBundleIdentifier".
    std::optional<std::string> bundleIdentifier() const;

    /// Path of "name.type" (or "name" when `type` is empty) in `directory`:
    /// first the unlocalized one, then the ones of `preferredLocalizations`
    /// and their fallbacks (see `localizedStringForKey`). None when absent.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                               const std::string& directory = {}) const;
    /// The file URL of that resource, or none.
    std::shared_ptr<URL> URLForResource(const std::string& name, const std::string& type,
                                        const std::string& directory = {}) const;

    /// The text for `key` in `table` ("Localizable" when empty): looked up in
    /// the unlocalized table, then in the preferred localization's, its less
    /// specific forms (pt-BR, then pt), "Base" and the development region.
    /// A missing key gives `value` when it is not empty, else the key.
    std::string localizedStringForKey(const std::string& key, const std::string& value, const std::string& table) const;

    /// The bundle's ".lproj" localizations.
    std::vector<std::string> localizations() const;
    /// "CFBundleDevelopmentRegion", "en" when absent.
    std::string developmentLocalization() const;
    /// The localization chosen for the preferred languages (one entry), the
    /// development region when none matches.
    std::vector<std::string> preferredLocalizations() const;

    /// The best of `localizations` for `preferences`: the first preference
    /// that any localization matches, exactly or by a less specific form
    /// ("pt-BR" matches "pt"), or by language alone. Empty when none matches.
    static std::vector<std::string> preferredLocalizationsFromArray(const std::vector<std::string>& localizations,
                                                                    const std::vector<std::string>& preferences);

    /// The user's languages, most preferred first ("de-DE", "en"): what
    /// `setPreferredLanguages` set, else from LANGUAGE, LC_ALL, LC_MESSAGES
    /// and LANG ("de_DE.UTF-8" reads as "de-DE"); ["en"] when none is set.
    static std::vector<std::string> preferredLanguages();
    /// Overrides the preferred languages; none returns to the environment's.
    static void setPreferredLanguages(std::optional<std::vector<std::string>> languages);

    std::string description() const override;

private:
    explicit Bundle(std::string path);

    std::vector<std::string> searchFolders(const std::string& directory) const;
    std::vector<std::string> foldersUnder(const std::vector<std::string>& order, const std::string& directory) const;
    const Dictionary& table(const std::string& file) const;

    // The localizations searched, in order, kept for the languages they were chosen for.
    struct SearchOrder {
        std::vector<std::string> languages;
        std::vector<std::string> localizations;
        std::vector<std::string> folders;  // of the bundle's top folder
    };

    std::string path_;
    mutable std::mutex mutex_;
    mutable std::optional<Dictionary> info_;
    mutable std::optional<std::vector<std::string>> localizations_;
    mutable std::map<std::string, std::unique_ptr<Dictionary>> tables_;
    mutable std::optional<SearchOrder> searchOrder_;
};

}  // namespace pf
