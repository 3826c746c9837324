/*
 * Checks how the OEM settings file is found, read, validated and handed out. Most tests write a
 * file into a temporary directory, then either call load() or let the first getter load it. The
 * configuration, the environment variables and the network probe settings are shared by the whole
 * process, so the order of steps inside a test matters. One long table changes a single setting
 * per case and looks at the reported reason, and the last test loads what the development script
 * writes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "relay/core/buffer/tqByteBuffer.h"
#include "relay/core/config/OEMConfiguration.h"

#include "relay/core/crypto/RSAKey.h"
#include "relay/core/tqPlatformAbstractionLayer/NetworkSettings.h"
#include "relay/testkit/RelayTestSupport.h"
#include "support/Fixtures.h"

using namespace Kesp;
using kesptest::Bytes;
using kesptest::keyFixture;
using kesptest::readFile;

namespace {

// A buffer without memory gives an empty result, so no range is built from a null pointer.
Bytes bytesOfBuffer(const tqByteBuffer& b) {
    return b.getPointer() ? Bytes(b.getPointer(), b.getPointer() + b.size()) : Bytes{};
}

Bytes derOf(const RSAKey& key) {
    // Goes in as the room available and comes back as the bytes written. 2000 is enough for both
    // forms used here, the 294-byte public key and the 1192-byte signing key.
    int length = 2000;
    Bytes out(length);
    EXPECT_EQ(key.serialize(out.data(), &length), 0);
    out.resize(length);
    return out;
}

std::string base64Of(const Bytes& bytes) {
    // With -A openssl writes the base64 on one line, so the result can go into a settings value as
    // it is.
    return kesptest::run({"openssl", "base64", "-A"}, bytes).out;
}

/// Sets one setting, written as text or, named "#name", as it is (a number);
/// "<drop>" removes it. Either form replaces the other.
void put(std::map<std::string, std::string>& settings, const std::string& name, const std::string& value) {
    // Both forms are erased under the bare name. For "#devicePort" that removes "devicePort" and
    // "#devicePort", so the file can't end up naming the setting twice, which the loader refuses.
    const std::string bare = name[0] == '#' ? name.substr(1) : name;
    settings.erase(bare);
    settings.erase("#" + bare);
    if (value != "<drop>") settings[name] = value;
}

}  // namespace

TEST(OEMConfiguration, LoadsEverySettingFromTheFile) {
    kesptest::TempDir dir;
    kesptest::installOemConfiguration(dir, kesptest::testOemSettings());
    ASSERT_TRUE(OEMConfiguration::load()) << OEMConfiguration::lastError();
    // A successful load leaves no reason behind, so an empty text here means success.
    EXPECT_TRUE(OEMConfiguration::lastError().empty());
    EXPECT_EQ(OEMConfiguration::getConfigurationName(), "Production");
    EXPECT_EQ(OEMConfiguration::getSelfCertID(), kesptest::kTestSelfCertID);

    const RSAKey& issuer = OEMConfiguration::getPublicKey();
    // The same object comes back on each of the two calls, so the reference in hand stays good for
    // the lines below.
    EXPECT_EQ(&issuer, &OEMConfiguration::getPublicKey());
    EXPECT_FALSE(issuer.isPrivate());
    // Writing the loaded key out again must give the fixture byte for byte, which covers the
    // base64 decoding and the DER parsing together.
    EXPECT_EQ(derOf(issuer), readFile(keyFixture("issuer-public.der")));
    const RSAKey& signing = OEMConfiguration::getSelfCertSigningKey();
    EXPECT_TRUE(signing.isPrivate());
    EXPECT_EQ(derOf(signing), readFile(keyFixture("signing.der")));

    EXPECT_EQ(OEMConfiguration::getListOfDeviceServers(), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(OEMConfiguration::getListOfDevicePorts(), std::vector<int>{38088});
    EXPECT_EQ(OEMConfiguration::getListOfUserCredServers(), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(OEMConfiguration::getListOfUserCredPorts(), std::vector<int>{38088});
    EXPECT_EQ(OEMConfiguration::getListOfStunServers(), std::vector<std::string>{"localhost"});
    EXPECT_EQ(OEMConfiguration::getListOfStunPorts(), std::vector<int>{3478});

    EXPECT_EQ(kesptest::textOf(bytesOfBuffer(OEMConfiguration::getSaltA())), kesptest::kTestSaltA);
    EXPECT_EQ(kesptest::textOf(bytesOfBuffer(OEMConfiguration::getSaltC())), kesptest::kTestSaltC);
    EXPECT_EQ(kesptest::hexOf(bytesOfBuffer(OEMConfiguration::getDefaultCKey())), kesptest::kTestDefaultKeyHex);
    EXPECT_EQ(kesptest::hexOf(bytesOfBuffer(OEMConfiguration::getPasswordObfuscationKey())),
              kesptest::kTestObfuscationKeyHex);
    EXPECT_EQ(OEMConfiguration::getFrameCheckConstant(), kesptest::kTestFrameCheckConstant);
    // No probe host given: the network layer's stay as they were.
    EXPECT_EQ(Kesp::NetworkSettings::reachabilityHost(), "");
    // Holds only while no earlier test in this process has left probe names set, which is why the
    // next test resets them.
    EXPECT_EQ(Kesp::NetworkSettings::nat64ProbeName(), "");
}

TEST(OEMConfiguration, TheNetworkProbesComeFromTheFile) {
    kesptest::TempDir dir;
    auto settings = kesptest::testOemSettings();
    settings["reachabilityHost"] = "10.1.0.1";
    // The "#" puts 8080 into the file as a JSON number. Without it the port would be text, which
    // is refused.
    settings["#reachabilityPort"] = "8080";
    settings["nat64ProbeName"] = "ipv4only.test";
    // Uses put() so that a numeric form of this setting goes away first. The text form may be
    // hexadecimal: 0x3C is 3 * 16 + 12 = 60.
    put(settings, "deviceFrameCheckConstant", "0x3C");
    kesptest::installOemConfiguration(dir, settings);
    ASSERT_TRUE(OEMConfiguration::load()) << OEMConfiguration::lastError();
    EXPECT_EQ(Kesp::NetworkSettings::reachabilityHost(), "10.1.0.1");
    EXPECT_EQ(Kesp::NetworkSettings::reachabilityPort(), 8080);
    EXPECT_EQ(Kesp::NetworkSettings::nat64ProbeName(), "ipv4only.test");
    EXPECT_EQ(OEMConfiguration::getFrameCheckConstant(), 0x3C);
    // The probe settings belong to the network layer and outlive this test, so they go back to
    // their defaults here. Otherwise a later test expecting empty names would see these.
    Kesp::NetworkSettings::reset();
}

TEST(OEMConfiguration, TheFirstRequestLoadsWhicheverItIs) {
    kesptest::TempDir dir;
    kesptest::installOemConfiguration(dir, kesptest::testOemSettings());
    // No load() comes before this, so the getter itself has to read the file. The other two
    // getters then answer from the same configuration.
    EXPECT_EQ(OEMConfiguration::getDefaultCKey().size(), 16);
    EXPECT_EQ(OEMConfiguration::getSaltC().size(), 45);
    EXPECT_EQ(OEMConfiguration::getSaltA().size(), 44);
    EXPECT_TRUE(OEMConfiguration::isLoaded());
}

TEST(OEMConfiguration, PortsCanPointAtLocalServers) {
    kesptest::TempDir dir;
    auto settings = kesptest::testOemSettings();
    settings["#devicePort"] = "40001";
    settings["#credentialsPort"] = "40002";
    settings["#stunPort"] = "40003";
    kesptest::installOemConfiguration(dir, settings);
    // The getters load the file on demand here too. Three different ports show that no list is
    // filled from another one's setting.
    EXPECT_EQ(OEMConfiguration::getListOfDevicePorts(), std::vector<int>{40001});
    EXPECT_EQ(OEMConfiguration::getListOfUserCredPorts(), std::vector<int>{40002});
    EXPECT_EQ(OEMConfiguration::getListOfStunPorts(), std::vector<int>{40003});
}

// A missing or malformed setting is a reported failure (the process goes on,
// and the next request tries again); the report names the setting, never its value.
TEST(OEMConfiguration, BadSettingsAreReportedFailures) {
    kesptest::TempDir dir;
    const Bytes signingDer = readFile(keyFixture("signing.der"));
    // Has the 294 bytes a public key needs, so it passes the length check and fails only when it
    // is parsed as a key.
    Bytes notAKey(294, 0x30);
    // Each case breaks one rule and keeps the others. Dropping one character of the 44-character
    // salt leaves 43, and dropping two hex digits of the 16-byte key leaves 15 bytes. The
    // non-ASCII salt swaps two characters for the two UTF-8 bytes of one letter, so its length is
    // still 44 and the length check can't be what refuses it.
    struct Case {
        const char* why;
        std::string name;      // setting to change ("" none)
        std::string value;     // new value; "<drop>" removes it
        std::string expected;  // part of the reported reason
    } cases[] = {
        {"missing salt", "accessKeySalt", "<drop>", "missing setting \"accessKeySalt\""},
        {"missing host", "relayHost", "<drop>", "missing setting \"relayHost\""},
        {"missing key", "selfCertificateSigningKey", "<drop>", "selfCertificateSigningKey"},
        {"lower-case id", "selfCertificateId", "tst-123456", "selfCertificateId"},
        {"short id", "selfCertificateId", "TST-12345", "selfCertificateId"},
        {"salt A of 43", "accessKeySalt", kesptest::kTestSaltA.substr(1), "found 43 characters"},
        {"salt A not ASCII", "accessKeySalt", "\xc3\xa9" + kesptest::kTestSaltA.substr(2), "accessKeySalt"},
        {"salt C of 44", "cipherKeySalt", kesptest::kTestSaltA, "\"cipherKeySalt\" must be 45"},
        {"key of 15 bytes", "defaultCipherKey", kesptest::kTestDefaultKeyHex.substr(2), "defaultCipherKey"},
        {"key not hex", "defaultCipherKey", "zz112233445566778899aabbccddeeff", "defaultCipherKey"},
        {"issuer not base64", "issuerPublicKey", "@@@@", "\"issuerPublicKey\" must be base64"},
        {"issuer of the signing key's length", "issuerPublicKey", base64Of(signingDer), "294 DER bytes"},
        {"issuer not a key", "issuerPublicKey", base64Of(notAKey), "not an RSA-2048"},
        {"signing key of 1191 bytes", "selfCertificateSigningKey", base64Of(readFile(keyFixture("other.der"))),
         "1192 DER bytes (found 1191)"},
        {"port 0", "#devicePort", "0", "devicePort"},
        {"port 70000", "#stunPort", "70000", "stunPort"},
        {"port text", "credentialsPort", "http", "credentialsPort"},
        // Each setting has its type: a port is a number, a host or key a text.
        {"port as text", "devicePort", "38088", "\"devicePort\" must be a whole number (found text)"},
        {"port with a fraction", "#stunPort", "3478.5", "\"stunPort\" must be a whole number (found a number with"},
        {"negative port", "#stunPort", "-1", "\"stunPort\" must be a port number"},
        {"host as a number", "#relayHost", "127", "\"relayHost\" must be text (found a number)"},
        {"host as a list", "#stunHost", "[\"a\", \"b\"]", "\"stunHost\" must be text (found a list)"},
        {"salt as null", "#accessKeySalt", "null", "\"accessKeySalt\" must be text (found null)"},
        {"key as an object", "#issuerPublicKey", "{\"der\": 1}", "\"issuerPublicKey\" must be text (found an object)"},
        {"frame constant true", "#deviceFrameCheckConstant", "true", "must be a byte value from 0 to 255 (found true"},
        {"frame constant -1", "#deviceFrameCheckConstant", "-1", "must be a byte value"},
        {"host with a blank", "stunHost", "stun host", "stunHost"},
        {"misspelt setting", "relayhost", "127.0.0.1", "unknown setting \"relayhost\""},
        {"missing obfuscation key", "passwordObfuscationKey", "<drop>", "passwordObfuscationKey"},
        {"obfuscation key of 16 bytes", "passwordObfuscationKey", kesptest::kTestDefaultKeyHex,
         "\"passwordObfuscationKey\" must be 64 hexadecimal digits"},
        {"missing frame constant", "deviceFrameCheckConstant", "<drop>", "deviceFrameCheckConstant"},
        {"frame constant 256", "#deviceFrameCheckConstant", "256", "must be a byte value"},
        {"frame constant text", "deviceFrameCheckConstant", "0xzz", "must be a byte value"},
        {"probe host with a blank", "reachabilityHost", "probe host", "reachabilityHost"},
        {"probe port 0", "#reachabilityPort", "0", "reachabilityPort"},
    };
    for (const Case& c : cases) {
        // Starts again from good settings, so a reported reason can come only from this case's
        // change.
        auto settings = kesptest::testOemSettings();
        put(settings, c.name, c.value);
        // The same directory serves all the cases, and each round replaces the file of the round
        // before.
        kesptest::installOemConfiguration(dir, settings);
        EXPECT_FALSE(OEMConfiguration::load()) << c.why;
        const std::string error = OEMConfiguration::lastError();
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.why << ": " << error;
        // Short values are left out because they can stand in a message for other reasons: "0" is
        // part of "from 0 to 255", and "null" and "true" are named as the kind of value found. A
        // value such as "70000" or a whole key must not show up. "<drop>" is a marker and never
        // reaches the file.
        if (c.value.size() > 4 && c.value != "<drop>") {
            EXPECT_EQ(error.find(c.value), std::string::npos) << c.why;
        }
    }

    // A file that is no JSON object, or names a setting twice, says so (and where, never what it holds).
    struct Broken {
        const char* text;
        const char* expected;
    } broken[] = {
        {"{ \"relayHost\": ", "not valid JSON (line 1)"},
        {"{\n  \"relayHost\": \"a\",\n  \"stunHost\" \"secretish\"\n}\n", "not valid JSON (line 3)"},
        {"[\"relayHost\"]", "must hold one JSON object (found a list)"},
        {"\"relayHost\"", "must hold one JSON object (found text)"},
        {"{\"relayHost\": \"a.test\", \"relayHost\": \"b.test\"}", "setting \"relayHost\" is given more than once"},
    };
    for (const Broken& b : broken) {
        kesptest::installOemConfiguration(dir, {});
        // Raw text replaces the file, since a map of settings can express neither malformed JSON,
        // nor a list at the top, nor one name given twice.
        kesptest::writeFile(dir.file("oem.json"), kesptest::bytesOf(b.text));
        EXPECT_FALSE(OEMConfiguration::load()) << b.text;
        EXPECT_NE(OEMConfiguration::lastError().find(b.expected), std::string::npos)
            << b.text << ": " << OEMConfiguration::lastError();
        // Bites for the case whose text holds this word as a value; the other texts don't contain
        // it.
        EXPECT_EQ(OEMConfiguration::lastError().find("secretish"), std::string::npos);
    }
    // The last argument makes setenv replace a value that is already there. The file named was
    // never written.
    setenv(OEMConfiguration::kSettingsPathVariable, dir.file("absent.json").c_str(), 1);
    EXPECT_FALSE(OEMConfiguration::load());
    EXPECT_NE(OEMConfiguration::lastError().find("cannot read the settings file"), std::string::npos);

    // Nothing usable is handed out meanwhile.
    EXPECT_FALSE(OEMConfiguration::getPublicKey().isValid());
    EXPECT_FALSE(OEMConfiguration::getSelfCertSigningKey().isValid());
    EXPECT_EQ(OEMConfiguration::getSaltA().size(), 0);
    EXPECT_EQ(OEMConfiguration::getDefaultCKey().size(), 0);
    EXPECT_TRUE(OEMConfiguration::getListOfUserCredServers().empty());
    EXPECT_TRUE(OEMConfiguration::getListOfStunPorts().empty());

    // Once the file is right the next request loads it.
    kesptest::installOemConfiguration(dir, kesptest::testOemSettings());
    // There is no load() before this request, so it succeeds only if the earlier failures were not
    // remembered as final.
    EXPECT_EQ(OEMConfiguration::getSaltA().size(), 44);
    EXPECT_TRUE(OEMConfiguration::getPublicKey().isValid());
}

// Goes from the weakest source to the strongest: the user's configuration directory, the path set
// by the program, then the environment variable. The default places have to come first, because a
// path given to setSettingsPath() hides them from then on.
TEST(OEMConfiguration, WhereTheSettingsFileIs) {
    // The variable wins over everything else, so it must be gone before the other sources can be
    // seen.
    unsetenv(OEMConfiguration::kSettingsPathVariable);
    setenv("XDG_CONFIG_HOME", "/config/home", 1);
    EXPECT_EQ(OEMConfiguration::settingsPath(), "/config/home/kesp/oem-configuration.json");
    // Without this variable the path falls back to .config under HOME.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(OEMConfiguration::settingsPath(), "/home/someone/.config/kesp/oem-configuration.json");
    OEMConfiguration::setSettingsPath("/bundle/oem.json");
    EXPECT_EQ(OEMConfiguration::settingsPath(), "/bundle/oem.json");
    setenv(OEMConfiguration::kSettingsPathVariable, "/from/environment.json", 1);
    // The path set two steps earlier is still in force, so this shows that the variable beats it.
    EXPECT_EQ(OEMConfiguration::settingsPath(), "/from/environment.json");
}

// The development configuration script writes a file the library loads.
TEST(OEMConfiguration, TheDevelopmentScriptWritesALoadableFile) {
    kesptest::TempDir dir;
    const std::string path = dir.file("dev.json");
    // The arguments after the script are the file to write, the relay host and the STUN host; the
    // two hosts are looked for below.
    const auto made = kesptest::run(
        {"bash", pftest::sourceDir() + "/scripts/make-oem-configuration", path, "relay.test", "stun.test"});
    // Stops here if the script failed and shows its error output, as there would be no file worth
    // loading.
    ASSERT_EQ(made.status, 0) << made.err;
    setenv(OEMConfiguration::kSettingsPathVariable, path.c_str(), 1);
    ASSERT_TRUE(OEMConfiguration::load()) << OEMConfiguration::lastError();
    EXPECT_EQ(OEMConfiguration::getListOfDeviceServers(), std::vector<std::string>{"relay.test"});
    EXPECT_EQ(OEMConfiguration::getListOfStunServers(), std::vector<std::string>{"stun.test"});
    // The issuer key beside it is the private half of the configured issuer key.
    const Bytes pub =
        kesptest::checkedOutput({"openssl", "rsa", "-in", path + ".issuer.pem", "-pubout", "-outform", "DER"});
    // openssl works out the public half from the private key in the .pem file. Equal DER bytes
    // prove that the two files belong to one pair.
    EXPECT_EQ(derOf(OEMConfiguration::getPublicKey()), pub);
}
