// An extension's own process, built on the extensions' core without the
// application's screens, finds the client identifier the application keeps
// in the shared keychain, or derives the same one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "app/foundation/KeychainItemWrapper.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "platform/foundation/Home.h"
#include "platform/system/Keychain.h"
#include "platform/ui/Device.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* kAppGroup = "QH7RT2M4PL.com.halvorn.pelloran";
constexpr const char* kSharedGroup = "QH7RT2M4PL.com.quellmarch.sharedKeychain";
constexpr const char* kExtensionGroup = "QH7RT2M4PL.com.halvorn.pelloran.share";
constexpr const char* kFileKey = "0123456789abcdef0123456789abcdef";

class ExtensionProcessTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::Keychain::setAccessGroups({kAppGroup, kSharedGroup});
        pf::Device::resetCurrentDevice();
    }
    void TearDown() override {
        pf::Keychain::useInMemoryStorage();
        pf::Device::resetCurrentDevice();
    }
};

/// Runs the extension process; its output line, or none when it failed.
std::optional<std::string> extensionIdentifier(const std::string& keychainFile) {
    std::string command = std::string(PELLORAN_EXT_PROBE) + " '" + keychainFile + "' " + kFileKey + " " +
                          kExtensionGroup + " " + kSharedGroup;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::array<char, 128> buffer{};
    std::string out;
    while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST_F(ExtensionProcessTest, SeesTheApplicationsClientIdentifier) {
    const std::string shared = pf::Home::root() + "/keychain-shared";
    ASSERT_TRUE(pf::Keychain::useEncryptedFile(shared, kFileKey));
    auto app = getMacAddress();
    ASSERT_TRUE(app);
    // Read through the shared group, from a program with another own group.
    EXPECT_EQ(extensionIdentifier(shared), app);

    // A changed stored value reaches the extension as it stands.
    KeychainItemWrapper::setUsernameAndPasswordForService(kVLApplicationIdentifierAccount, "424242424242",
                                                          kVLApplicationIdentifierService);
    EXPECT_EQ(extensionIdentifier(shared), "424242424242");

    // An extension with a keychain of its own derives the same digits.
    EXPECT_EQ(extensionIdentifier(pf::Home::root() + "/keychain-other"), app);
}

}  // namespace
