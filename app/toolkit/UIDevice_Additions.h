#pragma once

// Facts about the phone the application runs on (the device category's
// methods, as free functions): system version and comparisons, name and
// model, the per-install client identifier kept in the keychain, the owner
// identifier the device records, the local servers' host name and the
// device type by hardware model.

#include <cstddef>
#include <optional>
#include <string>

namespace pf {
class Device;
}

/// Keychain item of the client identifier.
inline constexpr const char* kVLApplicationIdentifierService = "com.halvorn.application.kVLApplicationIdentifier";
inline constexpr const char* kVLApplicationIdentifierAccount =
    "com.halvorn.application.kVLApplicationIdentifierPerDevice";
/// Digits of a client identifier.
inline constexpr std::size_t kVLClientIdentifierLength = 12;

/// The system version; read on first use and kept.
std::string vlSysVersion();
/// The device's user-visible name, read at each call.
std::string deviceName();
/// The model string ("iPhone", "iPad"); read on first use and kept.
std::string deviceModel();
/// The client identifier: the stored one, or 12 digits derived from the
/// vendor identifier and stored. None without a vendor identifier.
std::optional<std::string> getMacAddress();
/// "%@ (%@)" with the device name and the client identifier.
std::string ownerID();
/// The host name of the phone's own local servers: "localhost".
std::string getIPAddress();

bool systemVersionGreaterOrEqualTo(const std::string& version);
bool systemVersionGreaterThan(const std::string& version);
bool systemVersionEqualTo(const std::string& version);
bool systemVersionLowerOrEqualTo(const std::string& version);
bool systemVersionLowerThan(const std::string& version);
/// Whether the running system is at least major.minor.patch.
bool versionGreaterOrEqualToSystemVersion(long major, long minor, long patch);

/// The device type numbered by hardware model (34 a simulator, 35 an
/// unknown tablet, 36 unknown).
long deviceType(const pf::Device& device);

/// The marketing name of the hardware model ("iPhone 5s (GSM)"); the
/// model identifier itself for one the table does not know.
std::string platformString();

/// The 12 digits derived from a vendor identifier (same in every build).
std::string clientIdentifierFromVendorIdentifier(const std::string& vendorIdentifier);
/// Brings decimal digits to exactly 12: the first 12 of a longer text,
/// "0"s in front of a shorter one.
std::string clientIdentifierFromDigits(const std::string& digits);
