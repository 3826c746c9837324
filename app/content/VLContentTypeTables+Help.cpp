// Help pages, brand links, the prefetch switch and small text helpers of
// the content-type tables.
#include "app/content/VLContentTypeTables.h"

#include <algorithm>

#include "app/content/VLContentConstants.h"
#include "app/content/VLContentServices.h"
#include "app/core/VLFolderItem.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

namespace {

// Settings (Info dictionary) with the addresses of each brand.
constexpr char kOnlineManualAddressKey[] = "VLOnlineManualAddress";
constexpr char kOnlineManualAddressSecondBrandKey[] = "VLOnlineManualAddressBremt";
/// {brand word: {page name: address}}, page "default" for every other language.
constexpr char kPrivacyStatementPagesKey[] = "VLPrivacyStatementPages";

constexpr char kHelpFilenameKey[] = "filename";
constexpr char kHelpEndpointKey[] = "urlEndpoint";

// A value that is not a string reads as empty text, so callers have no separate error case.
std::string infoString(const char* key) {
    pf::Value v = pf::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
    return v.isString() ? *v.string() : std::string();
}

// Reads the plist again on each call and returns a copy of the entry, so the result does not point
// into the local list.
std::optional<pf::Dictionary> helpEntry(long index) {
    std::optional<pf::Array> entries = helpArrayFromPlist();
    // The test for a negative index must come before the cast, which would turn -1 into a huge
    // number. With 5 entries, 0 to 4 pass.
    if (!entries || index < 0 || static_cast<std::size_t>(index) >= entries->size()) return std::nullopt;
    const pf::Value& entry = (*entries)[static_cast<std::size_t>(index)];
    if (!entry.isDictionary()) return std::nullopt;
    return *entry.dictionary();
}

std::string entryString(const pf::Dictionary& entry, const char* key) {
    const pf::Value& v = entry[key];
    return v.isString() ? *v.string() : std::string();
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at every step and the
// loop would not end.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The page of a language index in each brand's list.
const char* privacyPageName(long flavour, long language) {
    // Every flavour other than the second brand uses the first brand's list. The two differ only
    // for languages 4, 6, 8 and 9; where a brand has no page of its own the name is "default".
    bool second = flavour == kVLApplicationFlavourBremt;
    switch (language) {
        case 1:
            return "fr";
        case 2:
            return "es";
        case 3:
            return "de";
        case 4:
            return second ? "pt" : "pt-BR";
        case 5:
            return "it";
        case 6:
            return second ? "default" : "ja";
        case 7:
            return "ko";
        case 8:
            return second ? "nl" : "default";
        case 9:
            return second ? "default" : "ru";
        case 10:
            return "zh-Hans";
        default:
            return "default";
    }
}

void openAddress(const std::string& address) {
    // Text that yields no URL is dropped and nothing opens.
    if (auto url = pf::URL::URLWithString(address)) pf::Application::sharedApplication()->openURL(url);
}

}  // namespace

// A missing file and a root that is not an array both give nullopt, which the title and path
// functions pass on through helpEntry().
std::optional<pf::Array> helpArrayFromPlist() {
    std::optional<std::string> path = pf::Bundle::mainBundle()->pathForResource("Help", "plist");
    if (!path) return std::nullopt;
    pf::Value list = pf::PropertyList::propertyListWithContentsOfFile(*path);
    if (!list.isArray()) return std::nullopt;
    return *list.array();
}

std::optional<std::string> titleForHelpIndex(long index) {
    std::optional<pf::Dictionary> entry = helpEntry(index);
    if (!entry) return std::nullopt;
    // The file name doubles as the localization key once its underscores are spaces: "First_Steps"
    // is looked up as "First Steps". Renaming a help file therefore also changes the key its
    // translations need.
    return VLLocalizedString(replacedAll(entryString(*entry, kHelpFilenameKey), "_", " "));
}

std::optional<std::string> pathFilenameForHelpIndex(long index) {
    std::optional<pf::Dictionary> entry = helpEntry(index);
    if (!entry) return std::nullopt;
    // Without internet the result is a relative path by language, such as "en/First_Steps.html"
    // when no language table is selected; otherwise it is an online address.
    if (isAPMode())
        return pf::format("%@/%@", selectedLanguageTable().value_or("en"), entryString(*entry, kHelpFilenameKey)) +
               ".html";
    std::string base = onlineBaseUrlWithCurrentApplicationTarget();
    if (index == 0 && applicationFlavour() == kVLApplicationFlavourBremt) {
        // The second brand's first page is the manual's start page.
        std::string trimmed = base;
        while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
        // Drops the last path component, after the trailing slashes that would hide it:
        // "manual/en/" becomes "manual/en", then "manual", and the result is "manual/start".
        std::size_t slash = trimmed.rfind('/');
        if (slash != std::string::npos) trimmed.erase(slash);
        return trimmed + "/start";
    }
    // Base and endpoint are joined with nothing between them, so the slash that parts them has to
    // come from the settings.
    return pf::format("%@%@/", base, entryString(*entry, kHelpEndpointKey));
}

bool isAPMode() {
    auto c = contentConnection();
    // Wi-Fi or a router without internet counts as well as the access-point state itself, because
    // in each case the online help cannot be reached.
    return c->isAPMode() || (c->wifiMode() && !c->internetReachable()) ||
           (c->isConnectedToRouter() && !c->internetReachable());
}

std::string onlineBaseUrlWithCurrentApplicationTarget() {
    return infoString(applicationFlavour() == kVLApplicationFlavourBremt ? kOnlineManualAddressSecondBrandKey
                                                                         : kOnlineManualAddressKey);
}

std::string privacyPolicyAddress(long flavour, long languageIndex) {
    pf::Value pages = pf::Bundle::mainBundle()->objectForInfoDictionaryKey(kPrivacyStatementPagesKey);
    if (!pages.isDictionary()) return "";
    // The pages are keyed first by brand word, then by page name. A flavour with no product name
    // looks up an empty key, and a brand without a dictionary ends in an empty address.
    pf::Value brand = (*pages.dictionary())[productNameForFlavour(flavour).value_or("")];
    if (!brand.isDictionary()) return "";
    const pf::Dictionary& list = *brand.dictionary();
    const pf::Value& page = list[privacyPageName(flavour, languageIndex)];
    // A language whose page is not listed falls back to the brand's "default" page, and to empty
    // text when that is absent too.
    if (page.isString()) return *page.string();
    const pf::Value& fallback = list["default"];
    return fallback.isString() ? *fallback.string() : std::string();
}

void showHalvornPrivacyPolicy() {
    // The brand is fixed here and not taken from the running application; only the language
    // follows the current setting.
    openAddress(privacyPolicyAddress(kVLApplicationFlavourHalvorn, currentVLLanguage()));
}

void showBremtPrivacyPolicy() {
    openAddress(privacyPolicyAddress(kVLApplicationFlavourBremt, currentVLLanguage()));
}

std::string mediaApplicationName() {
    return applicationFlavour() == kVLApplicationFlavourHalvorn ? "Halvorn Media Application"
                                                                : "Bremt Media Application";
}

void setPrefetchMode(bool enabled) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // Stored before the notification goes out, so an observer that reads the setting in response
    // finds the new value. The notification is posted even when the value did not change.
    defaults->setBool(enabled, kUserDefaultsPrefetchModeKey);
    (void)defaults->synchronize();
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLPrefetchModeChangedMotification);
}

std::string adjustLengthForString(const std::string& text, long maximumLength) {
    constexpr long kShortestLimit = 4;
    std::size_t newline = text.find('\n');
    // Only text with exactly one newline is handled as two lines. With two or more, the whole text
    // is measured and cut as a single line.
    bool twoLines = newline != std::string::npos && text.find('\n', newline + 1) == std::string::npos;
    std::string line = twoLines ? text.substr(0, newline) : text;
    // The floor of 4 leaves at least one unit of text before the dots, and keeps a negative
    // maximum from becoming a huge unsigned limit. With a maximum of 10, "Holiday pictures"
    // becomes "Holiday...", exactly 10 units; a line of exactly 10 units is shortened as well.
    std::size_t limit = static_cast<std::size_t>(std::max(maximumLength, kShortestLimit));
    // Lengths as the platform counts them (UTF-16 units), never cutting bytes.
    if (pf::utf16Length(line) >= limit) line = pf::substringToIndex(line, limit - 3) + "...";
    // The second line is put back at full length, so the limit holds for the first line only.
    if (twoLines) line += "\n" + text.substr(newline + 1);
    return line;
}

// Compares bytes, so case counts and "Zoo" sorts before "apple". An item that is not a folder, or
// has no name, compares as empty text and comes first.
int folderSort(const VLBaseItem& first, const VLBaseItem& second, void* /*context*/) {
    auto* a = dynamic_cast<const VLFolderItem*>(&first);
    auto* b = dynamic_cast<const VLFolderItem*>(&second);
    std::string x = a ? a->folderName().value_or("") : std::string();
    std::string y = b ? b->folderName().value_or("") : std::string();
    int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
