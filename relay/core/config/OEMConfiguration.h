#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesp {

class HostAddress;
class RSAKey;
class tqByteBuffer;

/// The library's one server configuration: server lists and ports, the issuer
/// key of the servers' certificates, the key that signs self certificates and
/// its common name, the salts of the password-derived keys and the default
/// cipher key, the password-obfuscation key, the device-server frame check
/// constant, and the network layer's reachability host and NAT64 probe name
/// (handed to NetworkSettings when loaded). Nothing of it is built in: the values come from a settings file
/// (JSON, see resources/relay/oem-configuration.example.json), found through
/// KESP_OEM_CONFIGURATION, else the path the host program set, else
/// $XDG_CONFIG_HOME/kesp/oem-configuration.json (~/.config when unset).
///
/// Loading happens once, on the first request for anything; a missing or
/// malformed file is a reported failure, retried on the next request. Until a
/// load succeeded the keys are invalid, the buffers and lists empty, and
/// lastError() says why.
class OEMConfiguration {
public:
    static constexpr const char* kSettingsPathVariable = "KESP_OEM_CONFIGURATION";
    static constexpr const char* kConfigurationName = "Production";
    static constexpr int kDefaultServerPort = 38088;
    static constexpr int kDefaultStunPort = 3478;

    // Forms of the settings.
    static constexpr size_t kSelfCertIDLength = 10;       // "ABC-123456"
    static constexpr size_t kIssuerKeyDerLength = 294;    // RSA-2048 SubjectPublicKeyInfo
    static constexpr size_t kSigningKeyDerLength = 1192;  // RSA-2048 PKCS#1 RSAPrivateKey
    static constexpr size_t kSaltALength = 44;            // printable ASCII
    static constexpr size_t kSaltCLength = 45;            // printable ASCII
    static constexpr size_t kDefaultCKeyLength = 16;
    static constexpr size_t kObfuscationKeyLength = 32;
    static constexpr int kDefaultReachabilityPort = 80;
    static constexpr int kKeyBits = 2048;

    /// The settings file to read when KESP_OEM_CONFIGURATION is not set; call before the first request.
    static void setSettingsPath(const std::string& path);
    /// The settings file the next load reads.
    static std::string settingsPath();
    /// Loads the settings unless already loaded; false with the reason in lastError().
    [[nodiscard]] static bool load();
    static bool isLoaded();
    /// Reads settings text as a load reads the file, without loading it; false with the reason.
    [[nodiscard]] static bool checkSettingsText(const std::string& text, std::string& error);
    /// Why the last load failed (names the setting, never its value); empty once loaded.
    static std::string lastError();

    static std::string getConfigurationName() { return kConfigurationName; }
    static std::string getSelfCertID();
    /// The same process-wide key object on every call.
    static const RSAKey& getPublicKey();
    static const RSAKey& getSelfCertSigningKey();
    static std::vector<std::string> getListOfDeviceServers();
    static std::vector<int> getListOfDevicePorts();
    static std::vector<std::string> getListOfUserCredServers();
    static std::vector<int> getListOfUserCredPorts();
    static std::vector<std::string> getListOfStunServers();
    static std::vector<int> getListOfStunPorts();
    /// The first STUN server and port, the host resolved (its first address); false when none.
    static bool pickRandomStun(HostAddress* address, int32_t* port);
    /// Process-wide buffers mapping the loaded bytes (44, 45 and 16 bytes).
    static const tqByteBuffer& getSaltA();
    static const tqByteBuffer& getSaltC();
    static const tqByteBuffer& getDefaultCKey();
    /// The key material of the password-digest obfuscation (32 bytes).
    static const tqByteBuffer& getPasswordObfuscationKey();
    /// The byte every device-server header check and address block is masked with.
    static uint8_t getFrameCheckConstant();
};

}  // namespace Kesp
