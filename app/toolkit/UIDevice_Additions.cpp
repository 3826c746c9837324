/*
 * Answers questions about the device the application runs on: its system version, its hardware
 * model and a lasting identifier for this client. Version questions reduce to one numeric
 * comparison of dotted strings, except for the one handed to the platform's device object. Model
 * questions search a fixed table by the machine string and fall back when it has no row. The
 * identifier is read from the keychain first and is derived from the vendor identifier, then
 * stored, only when nothing usable is there.
 */
#include "app/toolkit/UIDevice_Additions.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "app/foundation/KeychainItemWrapper.h"
#include "platform/foundation/Format.h"
#include "platform/system/HardwareModel.h"
#include "platform/ui/Device.h"

namespace {

// 64-bit FNV-1a: fixed and unseeded, so every build on one phone derives the
// same identifier from the vendor identifier.
std::uint64_t stableStringHash(std::string_view text) {
    // The start value and the multiplier below are the standard FNV constants. Altering either
    // would give a different identifier to a phone that has none stored yet.
    std::uint64_t hash = 14695981039346656037ull;
    // Reading bytes as unsigned keeps values from 128 up from being sign-extended, which would
    // alter the hash between platforms.
    for (unsigned char c : text) {
        hash ^= c;
        // Unsigned overflow wraps modulo 2 to the 64th, which the algorithm relies on.
        hash *= 1099511628211ull;
    }
    return hash;
}

// Version strings as numbers from the left; missing parts count as 0.
int compareVersions(const std::string& a, const std::string& b) {
    // Reads one part, moves `at` past the following dot and returns the number. Characters that
    // are not digits are skipped, and a string already used up yields 0.
    auto next = [](const std::string& s, std::size_t& at) {
        long long n = 0;
        while (at < s.size() && s[at] != '.') {
            if (s[at] >= '0' && s[at] <= '9') n = n * 10 + (s[at] - '0');
            ++at;
        }
        if (at < s.size()) ++at;
        return n;
    };
    std::size_t i = 0, j = 0;
    // Runs until both strings are used up, so "7.1" equals "7.1.0" because the missing part reads
    // as 0. Parts compare as numbers: "7.10" is above "7.9", which a plain text comparison would
    // reverse.
    while (i < a.size() || j < b.size()) {
        long long x = next(a, i), y = next(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

struct ModelRow {
    std::string_view model;
    long type;
    /// The marketing name.
    std::string_view name;
};

// Rows are found by exact match on the model, so each model appears once, while a type may repeat:
// "iPad2,1" and "iPad2,4" both give 19. The array size has to grow with the rows, or the table
// does not compile.
constexpr std::array<ModelRow, 37> kModels = {{
    {"iPhone1,1", 1, "iPhone 1G"},
    {"iPhone1,2", 2, "iPhone 3G"},
    {"iPhone2,1", 3, "iPhone 3GS"},
    {"iPhone3,1", 4, "iPhone 4"},
    {"iPhone3,3", 5, "iPhone 4 (CDMA)"},
    {"iPhone4,1", 6, "iPhone 4S"},
    {"iPhone5,1", 7, "iPhone 5 (GSM)"},
    {"iPhone5,2", 8, "iPhone 5 (GSM+CDMA)"},
    {"iPhone5,3", 9, "iPhone 5c (GSM)"},
    {"iPhone5,4", 10, "iPhone 5c (GSM+CDMA)"},
    {"iPhone6,1", 11, "iPhone 5s (GSM)"},
    {"iPhone6,2", 12, "iPhone 5s (GSM+CDMA)"},
    {"iPod1,1", 13, "iPod Touch 1G"},
    {"iPod2,1", 14, "iPod Touch 2G"},
    {"iPod3,1", 15, "iPod Touch 3G"},
    {"iPod4,1", 16, "iPod Touch 4G"},
    {"iPod5,1", 17, "iPod Touch 5G"},
    {"iPad1,1", 18, "iPad"},
    {"iPad2,1", 19, "iPad 2 (WiFi)"},
    {"iPad2,2", 20, "iPad 2 (GSM)"},
    {"iPad2,3", 21, "iPad 2 (CDMA)"},
    {"iPad2,4", 19, "iPad 2 (WiFi)"},
    {"iPad2,5", 30, "iPad Mini (WiFi)"},
    {"iPad2,6", 32, "iPad Mini (GSM)"},
    {"iPad2,7", 33, "iPad Mini (GSM+CDMA)"},
    {"iPad3,1", 22, "iPad 3 (WiFi)"},
    {"iPad3,2", 23, "iPad 3 (GSM+CDMA)"},
    {"iPad3,3", 24, "iPad 3 (GSM)"},
    {"iPad3,4", 25, "iPad 4 (WiFi)"},
    {"iPad3,5", 27, "iPad 4 (GSM)"},
    {"iPad3,6", 26, "iPad 4 (GSM+CDMA)"},
    {"iPad4,1", 28, "iPad Air (WiFi)"},
    {"iPad4,2", 29, "iPad Air (Cellular)"},
    {"iPad4,4", 30, "iPad Mini 2G (WiFi)"},
    {"iPad4,5", 31, "iPad Mini 2G (Cellular)"},
    {"i386", 34, "Simulator"},
    {"x86_64", 34, "Simulator"},
}};

// These two follow the highest type in the table, 34, so an unlisted device cannot be mistaken for
// a listed one.
constexpr long kUnknownTabletType = 35;
constexpr long kUnknownDeviceType = 36;

}  // namespace

std::string vlSysVersion() {
    static const std::string version = pf::Device::currentDevice()->systemVersion();
    return version;
}

std::string deviceName() {
    // Asked for at each call, so a renamed device shows its new name; the version and model are
    // kept after the first call.
    return pf::Device::currentDevice()->name();
}

std::string deviceModel() {
    static const std::string model = pf::Device::currentDevice()->model();
    return model;
}

std::string clientIdentifierFromDigits(const std::string& digits) {
    // Testing the length first also protects the subtraction below, which is unsigned and would
    // wrap for longer input. Long input keeps its leading digits; input two digits short gets two
    // zeros in front.
    if (digits.size() >= kVLClientIdentifierLength) return digits.substr(0, kVLClientIdentifierLength);
    return std::string(kVLClientIdentifierLength - digits.size(), '0') + digits;
}

std::string clientIdentifierFromVendorIdentifier(const std::string& vendorIdentifier) {
    // The hash is written in decimal, which takes at most 20 digits, before being cut or padded to
    // the fixed length.
    return clientIdentifierFromDigits(std::to_string(stableStringHash(vendorIdentifier)));
}

std::optional<std::string> getMacAddress() {
    std::optional<std::string> stored =
        KeychainItemWrapper::passwordForService(kVLApplicationIdentifierService, kVLApplicationIdentifierAccount);
    // A stored value wins, so the identifier stays the same even if the vendor identifier later
    // changes. An empty stored string counts as none.
    if (stored && !stored->empty()) return stored;
    const std::optional<std::string>& vendor = pf::Device::currentDevice()->identifierForVendor();
    // Without a vendor identifier nothing is derived or stored, and a later call can still
    // succeed.
    if (!vendor) return std::nullopt;
    std::string identifier = clientIdentifierFromVendorIdentifier(*vendor);
    // A failed write is not reported: the next call derives the same digits.
    KeychainItemWrapper::setUsernameAndPasswordForService(kVLApplicationIdentifierAccount, identifier,
                                                          kVLApplicationIdentifierService);
    return identifier;
}

std::string ownerID() {
    // When there is no identifier the parentheses stay and are empty.
    return pf::format("%@ (%@)", deviceName(), getMacAddress().value_or(std::string()));
}

std::string getIPAddress() {
    return "localhost";
}

bool systemVersionGreaterOrEqualTo(const std::string& version) {
    return compareVersions(vlSysVersion(), version) >= 0;
}
bool systemVersionGreaterThan(const std::string& version) {
    return compareVersions(vlSysVersion(), version) > 0;
}
bool systemVersionEqualTo(const std::string& version) {
    return compareVersions(vlSysVersion(), version) == 0;
}
bool systemVersionLowerOrEqualTo(const std::string& version) {
    return compareVersions(vlSysVersion(), version) <= 0;
}
bool systemVersionLowerThan(const std::string& version) {
    return compareVersions(vlSysVersion(), version) < 0;
}

bool versionGreaterOrEqualToSystemVersion(long major, long minor, long patch) {
    // The numbers are joined into a dotted string, 7, 0 and 4 giving "7.0.4", and the device
    // object compares it, not `compareVersions`.
    return pf::Device::currentDevice()->compareSystemVersion(pf::format("%ld.%ld.%ld", major, minor, patch)) >= 0;
}

std::string platformString() {
    const std::string model = pf::HardwareModel::machine();
    for (const ModelRow& row : kModels) {
        if (row.model == model) return std::string(row.name);
    }
    // A model without a row is returned as the raw machine string, so the result is not always a
    // marketing name.
    return model;
}

long deviceType(const pf::Device& device) {
    const std::string model = pf::HardwareModel::machine();
    for (const ModelRow& row : kModels) {
        if (row.model == model) return row.type;
    }
    // The passed device matters only here, to tell tablets from other hardware; the table search
    // uses the machine string of the running hardware.
    return device.userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad ? kUnknownTabletType : kUnknownDeviceType;
}
