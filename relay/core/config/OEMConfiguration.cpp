#include "relay/core/config/OEMConfiguration.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "relay/core/buffer/tqMappedByteBuffer.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/NetworkSettings.h"

namespace Kesp {
namespace {

constexpr const char* kOEMConfigurationTag = "OEMConfiguration";

// Setting names in the file.
constexpr const char* kSelfCertificateId = "selfCertificateId";
constexpr const char* kRelayHost = "relayHost";
constexpr const char* kDevicePort = "devicePort";
constexpr const char* kCredentialsPort = "credentialsPort";
constexpr const char* kStunHost = "stunHost";
constexpr const char* kStunPort = "stunPort";
constexpr const char* kIssuerPublicKey = "issuerPublicKey";
constexpr const char* kSigningKey = "selfCertificateSigningKey";
constexpr const char* kAccessKeySalt = "accessKeySalt";
constexpr const char* kCipherKeySalt = "cipherKeySalt";
constexpr const char* kDefaultCipherKey = "defaultCipherKey";
constexpr const char* kFrameCheckConstant = "deviceFrameCheckConstant";
constexpr const char* kObfuscationKey = "passwordObfuscationKey";
constexpr const char* kReachabilityHost = "reachabilityHost";
constexpr const char* kReachabilityPort = "reachabilityPort";
constexpr const char* kNat64ProbeName = "nat64ProbeName";

struct Settings {
    std::string selfCertID;
    RSAKey issuerKey;
    RSAKey signingKey;
    std::string relayHost;
    std::string stunHost;
    int devicePort = OEMConfiguration::kDefaultServerPort;
    int credentialsPort = OEMConfiguration::kDefaultServerPort;
    int stunPort = OEMConfiguration::kDefaultStunPort;
    std::array<uint8_t, OEMConfiguration::kSaltALength> saltA{};
    std::array<uint8_t, OEMConfiguration::kSaltCLength> saltC{};
    std::array<uint8_t, OEMConfiguration::kDefaultCKeyLength> defaultCKey{};
    std::array<uint8_t, OEMConfiguration::kObfuscationKeyLength> obfuscationKey{};
    uint8_t frameCheckConstant = 0;
    std::string reachabilityHost;
    int reachabilityPort = OEMConfiguration::kDefaultReachabilityPort;
    std::string nat64ProbeName;
    tqMappedByteBuffer saltABuffer{nullptr, 0};
    tqMappedByteBuffer saltCBuffer{nullptr, 0};
    tqMappedByteBuffer defaultCKeyBuffer{nullptr, 0};
    tqMappedByteBuffer obfuscationKeyBuffer{nullptr, 0};

    Settings() = default;
    Settings(const Settings&) = delete;
    ~Settings() {
        OPENSSL_cleanse(saltA.data(), saltA.size());
        OPENSSL_cleanse(saltC.data(), saltC.size());
        OPENSSL_cleanse(defaultCKey.data(), defaultCKey.size());
        OPENSSL_cleanse(obfuscationKey.data(), obfuscationKey.size());
    }

    void mapBuffers() {
        saltABuffer = tqMappedByteBuffer(saltA.data(), static_cast<int>(saltA.size()));
        saltCBuffer = tqMappedByteBuffer(saltC.data(), static_cast<int>(saltC.size()));
        defaultCKeyBuffer = tqMappedByteBuffer(defaultCKey.data(), static_cast<int>(defaultCKey.size()));
        obfuscationKeyBuffer = tqMappedByteBuffer(obfuscationKey.data(), static_cast<int>(obfuscationKey.size()));
        (void)saltABuffer.setSize(saltABuffer.capacity());
        (void)saltCBuffer.setSize(saltCBuffer.capacity());
        (void)defaultCKeyBuffer.setSize(defaultCKeyBuffer.capacity());
        (void)obfuscationKeyBuffer.setSize(obfuscationKeyBuffer.capacity());
    }
};

// What callers see before a load succeeded: invalid keys, empty buffers and lists.
const Settings& unloaded() {
    static const Settings empty;
    return empty;
}

std::mutex loadMutex;
std::atomic<const Settings*> loaded{nullptr};
std::string overridePath;
std::string lastLoadError;

// Wipes secret bytes held in a string before it goes.
struct Wiped {
    std::string bytes;
    ~Wiped() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

std::optional<std::string> decodeBase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

std::optional<std::string> decodeHex(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (size_t j = 0; j < 2; ++j) {
            const char c = text[i + j];
            int d;
            if (c >= '0' && c <= '9') {
                d = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                d = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                d = c - 'A' + 10;
            } else {
                return std::nullopt;
            }
            value = value * 16 + d;
        }
        out.push_back(static_cast<char>(value));
    }
    return out;
}

// Wipes the text values of a parsed file (keys and salts among them) before they go.
struct WipedJson {
    nlohmann::json value;
    ~WipedJson() { wipe(value); }
    static void wipe(nlohmann::json& v) {
        if (v.is_string()) {
            auto& text = v.get_ref<std::string&>();
            OPENSSL_cleanse(text.data(), text.size());
        } else if (v.is_structured()) {
            for (auto& child : v) wipe(child);
        }
    }
};

/// What a JSON value is, in a reason.
std::string kindOf(const nlohmann::json& value) {
    if (value.is_string()) return "text";
    if (value.is_number_float()) return "a number with a fraction";
    if (value.is_number()) return "a number";
    if (value.is_boolean()) return "true or false";
    if (value.is_null()) return "null";
    if (value.is_array()) return "a list";
    return "an object";
}

class Reader {
public:
    explicit Reader(const nlohmann::json& object) : object_(object) {}

    /// The setting's value; null when it is missing (a reason when it is required).
    const nlohmann::json* value(const char* name, bool required, std::string& error) const {
        const auto it = object_.find(name);
        if (it == object_.end()) {
            if (required) error = std::string("missing setting \"") + name + "\"";
            return nullptr;
        }
        return &*it;
    }

    // A text setting; false with a reason when it is missing or of another type.
    bool text(const char* name, std::string& out, bool required, std::string& error) const {
        const nlohmann::json* v = value(name, required, error);
        if (!v) return !required;
        if (!v->is_string()) {
            error = std::string("setting \"") + name + "\" must be text (found " + kindOf(*v) + ")";
            return false;
        }
        out = v->get_ref<const std::string&>();
        return true;
    }

private:
    const nlohmann::json& object_;
};

bool validHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool validSelfCertID(const std::string& id) {
    if (id.size() != OEMConfiguration::kSelfCertIDLength || id[3] != '-') return false;
    for (size_t i = 0; i < 3; ++i) {
        if (id[i] < 'A' || id[i] > 'Z') return false;
    }
    for (size_t i = 4; i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9') return false;
    }
    return true;
}

// A whole number from `low` to `high`; `range` is the reason for one outside.
bool readInteger(const nlohmann::json& v, const char* name, long low, long high, const std::string& range, long& out,
                 std::string& error) {
    if (!v.is_number_integer()) {
        error = std::string("setting \"") + name + "\" must be a whole number (found " + kindOf(v) + ")";
        return false;
    }
    const bool negative = !v.is_number_unsigned() && v.get<long long>() < 0;
    const unsigned long long magnitude = negative ? 0 : v.get<unsigned long long>();
    if (negative || magnitude < static_cast<unsigned long long>(low) ||
        magnitude > static_cast<unsigned long long>(high)) {
        error = range;
        return false;
    }
    out = static_cast<long>(magnitude);
    return true;
}

bool readPort(const Reader& reader, const char* name, int& port, std::string& error) {
    const nlohmann::json* v = reader.value(name, false, error);
    if (!v) return true;  // not given: the default stays
    long value = 0;
    if (!readInteger(*v, name, 1, 65535, std::string("setting \"") + name + "\" must be a port number from 1 to 65535",
                     value, error))
        return false;
    port = static_cast<int>(value);
    return true;
}

template <size_t N>
bool readSalt(const Reader& reader, const char* name, std::array<uint8_t, N>& out, std::string& error) {
    Wiped salt;
    if (!reader.text(name, salt.bytes, true, error)) return false;
    bool printable = salt.bytes.size() == N;
    for (char c : salt.bytes) printable = printable && c >= 0x20 && c <= 0x7E;
    if (!printable) {
        error = std::string("setting \"") + name + "\" must be " + std::to_string(N) +
                " printable ASCII characters (found " + std::to_string(salt.bytes.size()) + " characters)";
        return false;
    }
    std::copy(salt.bytes.begin(), salt.bytes.end(), out.begin());
    return true;
}

bool readKey(const Reader& reader, const char* name, bool isPrivate, size_t derLength, RSAKey& key,
             std::string& error) {
    Wiped text;
    if (!reader.text(name, text.bytes, true, error)) return false;
    const auto der = decodeBase64(text.bytes);
    Wiped bytes{der.value_or(std::string())};
    if (!der) {
        error = std::string("setting \"") + name + "\" must be base64";
        return false;
    }
    if (bytes.bytes.size() != derLength) {
        error = std::string("setting \"") + name + "\" must hold " + std::to_string(derLength) + " DER bytes (found " +
                std::to_string(bytes.bytes.size()) + ")";
        return false;
    }
    const bool read = key.readFromBuffer(reinterpret_cast<const uint8_t*>(bytes.bytes.data()),
                                         static_cast<int>(bytes.bytes.size()), isPrivate) == 0;
    if (!read || key.isPrivate() != isPrivate || key.modulusSize() * 8 != OEMConfiguration::kKeyBits) {
        error = std::string("setting \"") + name + "\" is not an RSA-2048 " +
                (isPrivate ? "PKCS#1 private key" : "SubjectPublicKeyInfo public key");
        return false;
    }
    return true;
}

template <size_t N>
bool readHexKey(const Reader& reader, const char* name, std::array<uint8_t, N>& out, std::string& error) {
    Wiped hex;
    if (!reader.text(name, hex.bytes, true, error)) return false;
    const auto key = decodeHex(hex.bytes);
    Wiped keyBytes{key.value_or(std::string())};
    if (!key || keyBytes.bytes.size() != N) {
        error = std::string("setting \"") + name + "\" must be " + std::to_string(2 * N) + " hexadecimal digits (" +
                std::to_string(N) + " bytes)";
        return false;
    }
    std::copy(keyBytes.bytes.begin(), keyBytes.bytes.end(), out.begin());
    return true;
}

// One byte: a number, or a text in decimal or hexadecimal after 0x.
bool readByte(const Reader& reader, const char* name, uint8_t& out, std::string& error) {
    const std::string range = std::string("setting \"") + name + "\" must be a byte value from 0 to 255";
    const nlohmann::json* v = reader.value(name, true, error);
    if (!v) return false;
    long value = -1;
    if (v->is_number()) {
        if (!readInteger(*v, name, 0, 255, range, value, error)) return false;
        out = static_cast<uint8_t>(value);
        return true;
    }
    if (!v->is_string()) {
        error = range + " (found " + kindOf(*v) + ")";
        return false;
    }
    const std::string& text = v->get_ref<const std::string&>();
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    value = digits.empty() ? -1 : 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0 || value > 255) {
            value = -1;
            break;
        }
        value = value * (hex ? 16 : 10) + d;
    }
    if (value < 0 || value > 255) {
        error = range;
        return false;
    }
    out = static_cast<uint8_t>(value);
    return true;
}

std::string defaultPath() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/kesp/oem-configuration.json";
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/kesp/oem-configuration.json";
}

bool parseText(const std::string& content, const std::string& path, Settings& s, std::string& error);

/// The line (from 1) of the byte at `offset` (from 1, as the parser counts).
size_t lineAt(const std::string& content, size_t offset) {
    const size_t end = std::min(content.size(), offset > 0 ? offset - 1 : 0);
    return 1 +
           static_cast<size_t>(std::count(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

bool parse(const std::string& path, Settings& s, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the settings file " + path;
        return false;
    }
    Wiped content;
    {
        std::ostringstream all;
        all << file.rdbuf();
        content.bytes = all.str();
    }
    return parseText(content.bytes, path, s, error);
}

/// The settings of a file's text; `path` names the file in the reasons.
bool parseText(const std::string& content, const std::string& path, Settings& s, std::string& error) {
    WipedJson parsed;
    nlohmann::json& tree = parsed.value;
    // A setting given twice is refused: which of the two would count is no choice to make silently.
    std::set<std::string> names;
    std::string twice;
    const auto noteName = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& value) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1 && value.is_string() &&
            !names.insert(value.get<std::string>()).second && twice.empty()) {
            twice = value.get<std::string>();
        }
        return true;
    };
    try {
        tree = nlohmann::json::parse(content, noteName);
    } catch (const nlohmann::json::parse_error& e) {
        // The place, never the text around it: the file holds keys.
        error =
            "the settings file " + path + " is not valid JSON (line " + std::to_string(lineAt(content, e.byte)) + ")";
        return false;
    }
    if (!tree.is_object()) {
        error = "the settings file " + path + " must hold one JSON object (found " + kindOf(tree) + ")";
        return false;
    }
    if (!twice.empty()) {
        error = "setting \"" + twice + "\" is given more than once";
        return false;
    }
    static const std::set<std::string> known = {
        kSelfCertificateId, kRelayHost,        kDevicePort,       kCredentialsPort,
        kStunHost,          kStunPort,         kIssuerPublicKey,  kSigningKey,
        kAccessKeySalt,     kCipherKeySalt,    kDefaultCipherKey, kFrameCheckConstant,
        kObfuscationKey,    kReachabilityHost, kReachabilityPort, kNat64ProbeName};
    for (const auto& entry : tree.items()) {
        if (!known.count(entry.key())) {
            error = "unknown setting \"" + entry.key() + "\"";
            return false;
        }
    }
    const Reader reader(tree);
    if (!reader.text(kSelfCertificateId, s.selfCertID, true, error)) return false;
    if (!validSelfCertID(s.selfCertID)) {
        error = std::string("setting \"") + kSelfCertificateId +
                "\" must be three upper-case letters, a dash and six digits";
        return false;
    }
    for (auto [name, host] : {std::pair{kRelayHost, &s.relayHost}, std::pair{kStunHost, &s.stunHost}}) {
        if (!reader.text(name, *host, true, error)) return false;
        if (!validHost(*host)) {
            error = std::string("setting \"") + name + "\" must be a host name or address";
            return false;
        }
    }
    if (!readPort(reader, kDevicePort, s.devicePort, error) ||
        !readPort(reader, kCredentialsPort, s.credentialsPort, error) ||
        !readPort(reader, kStunPort, s.stunPort, error)) {
        return false;
    }
    if (!readKey(reader, kIssuerPublicKey, false, OEMConfiguration::kIssuerKeyDerLength, s.issuerKey, error) ||
        !readKey(reader, kSigningKey, true, OEMConfiguration::kSigningKeyDerLength, s.signingKey, error)) {
        return false;
    }
    if (!readSalt(reader, kAccessKeySalt, s.saltA, error) || !readSalt(reader, kCipherKeySalt, s.saltC, error)) {
        return false;
    }
    if (!readHexKey(reader, kDefaultCipherKey, s.defaultCKey, error) ||
        !readHexKey(reader, kObfuscationKey, s.obfuscationKey, error) ||
        !readByte(reader, kFrameCheckConstant, s.frameCheckConstant, error)) {
        return false;
    }
    // The probe host and NAT64 name are optional: empty means no probe, no NAT64 discovery.
    for (auto [name, host] :
         {std::pair{kReachabilityHost, &s.reachabilityHost}, std::pair{kNat64ProbeName, &s.nat64ProbeName}}) {
        if (!reader.text(name, *host, false, error)) return false;
        if (!host->empty() && !validHost(*host)) {
            error = std::string("setting \"") + name + "\" must be a host name or address";
            return false;
        }
    }
    if (!readPort(reader, kReachabilityPort, s.reachabilityPort, error)) return false;
    s.mapBuffers();
    return true;
}

const Settings& current() {
    if (const Settings* s = loaded.load(std::memory_order_acquire)) return *s;
    (void)OEMConfiguration::load();
    const Settings* s = loaded.load(std::memory_order_acquire);
    return s ? *s : unloaded();
}

}  // namespace

void OEMConfiguration::setSettingsPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(loadMutex);
    overridePath = path;
}

std::string OEMConfiguration::settingsPath() {
    if (const char* path = std::getenv(kSettingsPathVariable); path && *path) return path;
    std::lock_guard<std::mutex> lock(loadMutex);
    return overridePath.empty() ? defaultPath() : overridePath;
}

bool OEMConfiguration::load() {
    if (loaded.load(std::memory_order_acquire)) return true;
    const std::string path = settingsPath();
    std::lock_guard<std::mutex> lock(loadMutex);
    if (loaded.load(std::memory_order_acquire)) return true;
    auto settings = std::make_unique<Settings>();
    std::string error;
    if (!parse(path, *settings, error)) {
        // Every request retries the load: report each reason once, not on every request.
        if (error != lastLoadError) Logger::Error(kOEMConfigurationTag, "Remote access unavailable: %s", error.c_str());
        lastLoadError = error;
        return false;
    }
    lastLoadError.clear();
    // The network layer probes and resolves what the deployment names.
    if (!settings->reachabilityHost.empty()) {
        NetworkSettings::setReachabilityHost(settings->reachabilityHost,
                                             static_cast<uint16_t>(settings->reachabilityPort));
    }
    if (!settings->nat64ProbeName.empty()) NetworkSettings::setNat64ProbeName(settings->nat64ProbeName);
    // Published once and kept for the life of the process: callers hold references into it.
    loaded.store(settings.release(), std::memory_order_release);
    return true;
}

bool OEMConfiguration::checkSettingsText(const std::string& text, std::string& error) {
    Settings settings;
    return parseText(text, "(text)", settings, error);
}

bool OEMConfiguration::isLoaded() {
    return loaded.load(std::memory_order_acquire) != nullptr;
}

std::string OEMConfiguration::lastError() {
    std::lock_guard<std::mutex> lock(loadMutex);
    return lastLoadError;
}

std::string OEMConfiguration::getSelfCertID() {
    return current().selfCertID;
}
const RSAKey& OEMConfiguration::getPublicKey() {
    return current().issuerKey;
}
const RSAKey& OEMConfiguration::getSelfCertSigningKey() {
    return current().signingKey;
}

std::vector<std::string> OEMConfiguration::getListOfDeviceServers() {
    const Settings& s = current();
    return s.relayHost.empty() ? std::vector<std::string>{} : std::vector<std::string>{s.relayHost};
}
std::vector<int> OEMConfiguration::getListOfDevicePorts() {
    const Settings& s = current();
    return s.relayHost.empty() ? std::vector<int>{} : std::vector<int>{s.devicePort};
}
std::vector<std::string> OEMConfiguration::getListOfUserCredServers() {
    return getListOfDeviceServers();
}
std::vector<int> OEMConfiguration::getListOfUserCredPorts() {
    const Settings& s = current();
    return s.relayHost.empty() ? std::vector<int>{} : std::vector<int>{s.credentialsPort};
}
std::vector<std::string> OEMConfiguration::getListOfStunServers() {
    const Settings& s = current();
    return s.stunHost.empty() ? std::vector<std::string>{} : std::vector<std::string>{s.stunHost};
}
std::vector<int> OEMConfiguration::getListOfStunPorts() {
    const Settings& s = current();
    return s.stunHost.empty() ? std::vector<int>{} : std::vector<int>{s.stunPort};
}

bool OEMConfiguration::pickRandomStun(HostAddress* address, int32_t* port) {
    const std::vector<std::string> hosts = getListOfStunServers();
    const std::vector<int> ports = getListOfStunPorts();
    if (hosts.empty() || ports.empty()) return false;
    const std::vector<HostAddress> found = HostAddress::ResolveHostName(hosts.front(), HostAddress::None);
    if (found.empty() || !found.front().isValid()) return false;
    *address = found.front();
    *port = ports.front();
    return true;
}

const tqByteBuffer& OEMConfiguration::getSaltA() {
    return current().saltABuffer;
}
const tqByteBuffer& OEMConfiguration::getSaltC() {
    return current().saltCBuffer;
}
const tqByteBuffer& OEMConfiguration::getDefaultCKey() {
    return current().defaultCKeyBuffer;
}
const tqByteBuffer& OEMConfiguration::getPasswordObfuscationKey() {
    return current().obfuscationKeyBuffer;
}
uint8_t OEMConfiguration::getFrameCheckConstant() {
    return current().frameCheckConstant;
}

}  // namespace Kesp
