#pragma once

// Reading the process's locale variables (LC_ALL, LANG, ...), shared by the
// current locale and the preferred languages.

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pf::detail {

/// The value of the first of the variables that is set and not empty; empty
/// when none is.
inline std::string firstEnvironmentValue(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

/// The locale a LANG-style value names, without its codeset and modifier:
/// "de_DE.UTF-8@euro" gives "de_DE". None for "", "C" and "POSIX", which name
/// no language.
inline std::optional<std::string> localeFromEnvironmentValue(std::string_view value) {
    std::string id(value.substr(0, value.find_first_of(".@")));
    if (id.empty() || id == "C" || id == "POSIX") return std::nullopt;
    return id;
}

}  // namespace pf::detail
