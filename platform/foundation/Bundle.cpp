/*
 * Finds resources and localized strings by trying an ordered list of folders until one has the
 * answer. The preferred languages and the .lproj folders present decide that order in
 * searchFolders, which both pathForResource and localizedStringForKey walk. What is read from disk
 * (Info.plist, the localization list, string tables) is kept for the life of the object, while the
 * search order is rebuilt when the languages change. mutex_ guards these caches and is not
 * recursive, so no method may call another locking method while holding it.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/URL.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/ProgramData.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/detail/Ascii.h"
#include "platform/foundation/detail/LocaleEnvironment.h"

namespace pf {

namespace {

const char* const kDefaultTable = "Localizable";
const char* const kBaseLocalization = "Base";

std::mutex gMainMutex;
std::shared_ptr<Bundle> gMain;

// Guards gLanguages, where none means that the environment decides.
std::mutex gLanguagesMutex;
std::optional<std::vector<std::string>> gLanguages;

// Keeps a lone "/" and leaves an empty path empty.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A resource name never needs to climb out of the bundle.
bool climbs(const std::string& part) {
    // Compares whole path components, so "a/../b" is caught while "a..b" passes. The loop runs up
    // to and including size(), which is harmless for an empty last component.
    std::size_t start = 0;
    while (start <= part.size()) {
        std::size_t end = part.find('/', start);
        if (end == std::string::npos) end = part.size();
        if (part.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// "de_DE" and "de-de" compare as "de-de".
std::string canonical(const std::string& code) {
    std::string out = detail::asciiLowercase(code);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

// Gives the lowercase part before the first dash: "pt_BR" gives "pt". Without a dash, find returns
// npos and substr keeps the whole code.
std::string languageOf(const std::string& code) {
    std::string c = canonical(code);
    return c.substr(0, c.find('-'));
}

// Chinese regions imply a script, as the platform's matching does.
std::string withImpliedScript(const std::string& code) {
    std::string c = canonical(code);
    // Plain "zh" and codes that already name a script stay as they are. "zh-TW" becomes
    // "zh-hant-tw" and "zh-SG" becomes "zh-hans-sg".
    if (c.rfind("zh-", 0) != 0 || c.rfind("zh-hans", 0) == 0 || c.rfind("zh-hant", 0) == 0) return c;
    std::string region = c.substr(3);
    bool traditional = region == "tw" || region == "hk" || region == "mo";
    return std::string(traditional ? "zh-hant-" : "zh-hans-") + region;
}

// "pt-BR" gives "pt-br", "pt"; "zh-Hant-TW" gives "zh-hant-tw", "zh-hant", "zh".
std::vector<std::string> lessSpecificForms(const std::string& code) {
    std::vector<std::string> forms;
    std::string c = withImpliedScript(code);
    while (!c.empty()) {
        forms.push_back(c);
        auto dash = c.rfind('-');
        if (dash == std::string::npos) break;
        c.erase(dash);
    }
    return forms;
}

std::optional<std::string> bestMatch(const std::vector<std::string>& localizations, const std::string& preference) {
    // The outer loop goes over the forms, so a more specific form wins whatever the order of the
    // localizations.
    for (const std::string& form : lessSpecificForms(preference)) {
        for (const std::string& l : localizations)
            if (canonical(l) == form) return l;
    }
    // Last resort, a sibling region: the preference "pt-BR" takes "pt-PT" when neither "pt-BR" nor
    // "pt" exists. Base is left out because it names no language.
    std::string language = languageOf(preference);
    for (const std::string& l : localizations)
        if (l != kBaseLocalization && languageOf(l) == language) return l;
    return std::nullopt;
}

// "de_DE.UTF-8@euro" -> "de-DE"; "C" and "POSIX" name no language.
std::optional<std::string> languageFromLocaleName(std::string_view name) {
    auto locale = detail::localeFromEnvironmentValue(name);
    if (locale) std::replace(locale->begin(), locale->end(), '_', '-');
    return locale;
}

std::vector<std::string> languagesFromEnvironmentValues(const std::string& locale, const std::string& list);

// Localized strings ask for the languages on every look-up: the environment's
// values are read each time, and parsed again only when they change.
std::vector<std::string> environmentLanguages() {
    // Guards the two statics below, which belong together: languages is the parse result of the
    // values in read.
    static std::mutex mutex;
    static std::optional<std::pair<std::string, std::string>> read;
    static std::vector<std::string> languages;
    std::pair<std::string, std::string> now{detail::firstEnvironmentValue({"LC_ALL", "LC_MESSAGES", "LANG"}),
                                            detail::firstEnvironmentValue({"LANGUAGE"})};
    std::lock_guard lock(mutex);
    if (!read || *read != now) {
        languages = languagesFromEnvironmentValues(now.first, now.second);
        read = std::move(now);
    }
    return languages;
}

std::vector<std::string> languagesFromEnvironmentValues(const std::string& locale, const std::string& list) {
    std::vector<std::string> out;
    auto add = [&out](std::optional<std::string> language) {
        // Skips values that name no language and keeps the first of any duplicates, so the order
        // of preference holds.
        if (language && std::find(out.begin(), out.end(), *language) == out.end()) out.push_back(*language);
    };
    // As gettext does, LANGUAGE counts only when the locale is not "C".
    if (!list.empty() && locale != "C" && locale != "POSIX") {
        std::size_t start = 0;
        // Walks the colon-separated list in order; "de:fr" adds "de", then "fr".
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            add(languageFromLocaleName(list.substr(start, end - start)));
            start = end + 1;
        }
    }
    // The locale comes after the list, so it serves as a fallback to it. With both empty of
    // languages, "en" keeps the result from being empty.
    add(languageFromLocaleName(locale));
    if (out.empty()) out.push_back("en");
    return out;
}

}  // namespace

Bundle::Bundle(std::string path) : path_(withoutTrailingSlash(std::move(path))) {}

std::shared_ptr<Bundle> Bundle::mainBundle() {
    // PELLORAN_BUNDLE, else the resources beside the program.
    const char* env = std::getenv("PELLORAN_BUNDLE");
    std::string path;
    if (env && *env) {
        path = env;
    } else if (auto data = programDataFolder()) {
        path = *data + "/resources";
    }
    // Must be trimmed before the comparison below, because path_ is stored trimmed. Otherwise a
    // path ending in a slash would differ on each call and the bundle would be rebuilt with empty
    // caches.
    path = withoutTrailingSlash(path);
    std::lock_guard lock(gMainMutex);
    // A changed path replaces the shared bundle; callers that hold the previous one keep it alive.
    // The constructor is private, so make_shared cannot be used here.
    if (!gMain || gMain->path_ != path) gMain.reset(new Bundle(path));
    return gMain;
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(const std::string& path) {
    if (path.empty() || !isFolder(path)) return nullptr;
    // Each call makes a separate object with its own caches.
    return std::shared_ptr<Bundle>(new Bundle(path));
}

const Dictionary& Bundle::infoDictionary() const {
    std::lock_guard lock(mutex_);
    // Read once and never reset, which is what keeps the returned reference valid for the life of
    // the bundle. A file that is absent or holds no dictionary is remembered as an empty one.
    if (!info_) {
        Value info = PropertyList::propertyListWithContentsOfFile(path_ + "/Info.plist");
        info_ = info.dictionary() ? *info.dictionary() : Dictionary();
    }
    return *info_;
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    const Value& raw = infoDictionary()[key];
    // Only strings are translated; other values are returned as they are.
    if (!raw.isString()) return raw;
    // The sentinel cannot be a real translation: it holds a NUL.
    static const std::string kMissing("\0missing", 8);
    // A marker is passed as the fallback because an empty one would make the look-up return the
    // key, which could not be told apart from a translation equal to the key.
    std::string localized = localizedStringForKey(key, kMissing, "InfoPlist");
    return localized == kMissing ? raw : Value(localized);
}

std::optional<std::string> Bundle::bundleIdentifier() const {
    if (auto s = infoDictionary()["CFBundleIdentifier"].string()) return *s;
    return std::nullopt;
}

std::vector<std::string> Bundle::localizations() const {
    std::lock_guard lock(mutex_);
    if (!localizations_) {
        std::vector<std::string> found;
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty loop instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
            std::string name = entry.path().filename().string();
            // The name must be longer than the suffix, so a folder called just ".lproj" is not
            // taken as a localization with an empty name.
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".lproj") == 0 && entry.is_directory(ec))
                found.push_back(name.substr(0, name.size() - 6));
        }
        // Directory order is unspecified. Sorting makes bestMatch, which returns the first hit,
        // choose the same localization each time.
        std::sort(found.begin(), found.end());
        localizations_ = std::move(found);
    }
    return *localizations_;
}

std::string Bundle::developmentLocalization() const {
    if (auto s = infoDictionary()["CFBundleDevelopmentRegion"].string(); s && !s->empty()) return *s;
    return "en";
}

std::vector<std::string> Bundle::preferredLocalizations() const {
    auto chosen = preferredLocalizationsFromArray(localizations(), preferredLanguages());
    if (chosen.empty()) chosen.push_back(developmentLocalization());
    return chosen;
}

std::vector<std::string> Bundle::preferredLocalizationsFromArray(const std::vector<std::string>& localizations,
                                                                 const std::vector<std::string>& preferences) {
    // The order of preferences outranks the quality of the match: for "pt-BR" then "de", a bundle
    // with "de" and "pt-PT" gives "pt-PT".
    for (const std::string& preference : preferences)
        if (auto match = bestMatch(localizations, preference)) return {*match};
    return {};
}

std::vector<std::string> Bundle::preferredLanguages() {
    {
        std::lock_guard lock(gLanguagesMutex);
        // An override that is an empty list counts as set and is returned as such; the bundle then
        // falls back to its development region.
        if (gLanguages) return *gLanguages;
    }
    return environmentLanguages();
}

void Bundle::setPreferredLanguages(std::optional<std::vector<std::string>> languages) {
    std::lock_guard lock(gLanguagesMutex);
    gLanguages = std::move(languages);
}

// The folders searched for a resource, in order: the unlocalized one, then
// the chosen localization, its less specific forms, Base and the
// development region.
std::vector<std::string> Bundle::searchFolders(const std::string& directory) const {
    std::vector<std::string> languages = preferredLanguages();
    {
        std::lock_guard lock(mutex_);
        // Comparing the languages is what notices a new override or a changed environment, so
        // nobody has to clear the cache.
        if (searchOrder_ && searchOrder_->languages == languages) {
            if (directory.empty()) return searchOrder_->folders;
            return foldersUnder(searchOrder_->localizations, directory);
        }
    }
    // mutex_ is free from here to the store at the end, since localizations() and
    // developmentLocalization() lock it themselves. Threads may compute the order at the same
    // time; the last one to store it wins.
    std::vector<std::string> available = localizations();
    std::vector<std::string> order;
    auto add = [&](const std::string& localization) {
        // Adds only localizations that exist, in the spelling of their folder and without repeats.
        // With "pt-BR", "pt" and "Base" present and "pt-BR" chosen, the order becomes "pt-BR",
        // "pt", "Base".
        for (const std::string& form : lessSpecificForms(localization)) {
            auto it = std::find_if(available.begin(), available.end(),
                                   [&](const std::string& l) { return canonical(l) == form; });
            if (it != available.end() && std::find(order.begin(), order.end(), *it) == order.end())
                order.push_back(*it);
        }
    };
    std::vector<std::string> chosen = preferredLocalizationsFromArray(available, languages);
    if (chosen.empty()) chosen.push_back(developmentLocalization());
    for (const std::string& l : chosen) add(l);
    add(kBaseLocalization);
    add(developmentLocalization());

    SearchOrder computed{languages, order, foldersUnder(order, {})};
    // Taken before computed is moved into the cache. Only the top-level folders are cached; those
    // for a subdirectory are built on each call.
    std::vector<std::string> folders = directory.empty() ? computed.folders : foldersUnder(order, directory);
    std::lock_guard lock(mutex_);
    searchOrder_ = std::move(computed);
    return folders;
}

// Takes no lock, so searchFolders may call it while holding mutex_. For the order "de" and the
// directory "img/" it gives "<path>/img", then "<path>/de.lproj/img".
std::vector<std::string> Bundle::foldersUnder(const std::vector<std::string>& order,
                                              const std::string& directory) const {
    std::string sub = directory.empty() ? "" : "/" + withoutTrailingSlash(directory);
    std::vector<std::string> folders{path_ + sub};
    for (const std::string& l : order) folders.push_back(path_ + "/" + l + ".lproj" + sub);
    return folders;
}

std::shared_ptr<URL> Bundle::URLForResource(const std::string& name, const std::string& type,
                                            const std::string& directory) const {
    auto path = pathForResource(name, type, directory);
    return path ? URL::fileURLWithPath(*path) : nullptr;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& directory) const {
    if (name.empty() || climbs(name) || climbs(type) || climbs(directory)) return std::nullopt;
    std::string file = name;
    // The type may come with or without its dot: "logo" with "png" or ".png" gives "logo.png".
    if (!type.empty()) file += (type[0] == '.' ? "" : ".") + type;
    for (const std::string& folder : searchFolders(directory)) {
        std::string candidate = folder + "/" + file;
        // Only existence is checked, so a folder of that name is found too.
        if (exists(candidate)) return candidate;
    }
    return std::nullopt;
}

const Dictionary& Bundle::table(const std::string& file) const {
    std::lock_guard lock(mutex_);
    auto it = tables_.find(file);
    if (it != tables_.end()) return *it->second;
    // An absent file, or one without a dictionary, is stored as an empty table, so later look-ups
    // do not go to disk again. Tables are never removed, which keeps the returned references
    // valid.
    auto loaded = std::make_unique<Dictionary>();
    if (exists(file)) {
        Value v = PropertyList::propertyListWithContentsOfFile(file);
        if (auto d = v.dictionary()) *loaded = *d;
    }
    return *tables_.emplace(file, std::move(loaded)).first->second;
}

std::string Bundle::localizedStringForKey(const std::string& key, const std::string& value,
                                          const std::string& tableName) const {
    if (key.empty()) return value;
    std::string name = tableName.empty() ? kDefaultTable : tableName;
    if (!climbs(name)) {
        for (const std::string& folder : searchFolders({})) {
            // A key that is absent or whose entry is not a string lets the search go on to the
            // next folder.
            if (auto text = table(folder + "/" + name + ".strings")[key].string()) return *text;
        }
    }
    return value.empty() ? key : value;
}

std::string Bundle::description() const {
    return "Bundle <" + path_ + ">";
}

}  // namespace pf
