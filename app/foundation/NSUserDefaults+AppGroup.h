#pragma once

// The settings domain the application shares with its extensions (the
// app group's suite), and the two remote-access user names kept there. The
// passwords that go with them live only in the keychain.

#include <memory>
#include <optional>
#include <string>

namespace pf {
class UserDefaults;
}

/// The app group named by the main bundle's Info value
/// "VLApplicationGroupContainerIdentifier"; kept once found, asked again
/// while missing.
std::optional<std::string> appGroupIdentifier();
/// A new settings object of the app group's suite; every one of them reads
/// and writes the same domain. Without an app group it is the program's own
/// standard domain.
std::shared_ptr<pf::UserDefaults> sharedUserDefaults();

/// The remote-access user name stored in `defaults`; none when absent.
std::optional<std::string> remoteAccessUsername(const pf::UserDefaults& defaults);
/// Stores the name (none removes it) and writes the domain out at once, so
/// an extension started next sees it.
void setRemoteAccessUsername(pf::UserDefaults& defaults, const std::optional<std::string>& username);
/// The hosted remote-access service's user name stored in `defaults`.
std::optional<std::string> vorrelUsername(const pf::UserDefaults& defaults);
void setVorrelUsername(pf::UserDefaults& defaults, const std::optional<std::string>& username);
