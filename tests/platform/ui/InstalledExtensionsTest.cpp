// Extensions installed from their bundle folders: the share sheets and the
// document menu offer them under what each bundle declares; a bundle that
// cannot be installed is left out; a storage folder that would leave the
// app-group container is not taken; the extension processes' network is the
// host's (the services of its modelled network, as text and back).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "UITestFixture.h"
#include "platform/foundation/Home.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/system/ExtensionHost.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/DocumentMenuViewController.h"
#include "platform/ui/InstalledExtensions.h"

namespace {

/// A bundle folder with an Info.plist whose extension entry holds `entry` (plist XML).
std::string writeExtensionBundle(const std::filesystem::path& root, const std::string& identifier,
                                 const std::string& entry) {
    const std::filesystem::path folder = root / identifier;
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the plist is complete
    // on disk before the path is returned. `entry` goes in unescaped and must be well-formed plist
    // XML. The group identifier is the same for every bundle, and the storage path check below
    // relies on it.
    std::ofstream(folder / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        << "<key>CFBundleIdentifier</key><string>" << identifier << "</string>\n"
        << "<key>VLApplicationGroupContainerIdentifier</key><string>group.example</string>\n"
        << "<key>PFExtension</key><dict>" << entry << "</dict>\n</dict>\n</plist>\n";
    return folder.string();
}

// Gives each test a folder of its own for bundles and a program file to install them with. Tests
// that need a missing program or folder derive a path from these that was never created.
class InstalledExtensionsTest : public pftest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = std::filesystem::temp_directory_path() / ("installed-extensions-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        program_ = (root_ / "program").string();
        // One line is enough, because the tests look at what gets registered and do not ask for
        // the program to be run.
        std::ofstream(program_) << "#!/bin/sh\n";
    }
    void TearDown() override {
        UITest::TearDown();
        // With an error code the removal reports a failure there instead of throwing, so leftovers
        // on disk cannot turn a passed test into a failed one.
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    std::filesystem::path root_;
    std::string program_;
};

TEST_F(InstalledExtensionsTest, TheSheetsAndTheMenuOfferWhatTheBundlesDeclare) {
    const std::string share = writeExtensionBundle(
        root_, "com.example.share",
        "<key>PFExtensionPoint</key><string>share</string><key>PFExtensionTitle</key><string>Keeper</string>"
        "<key>PFExtensionActivityTypes</key><array><string>com.example.share.save</string></array>");
    const std::string picker = writeExtensionBundle(
        root_, "com.example.picker",
        "<key>PFExtensionPoint</key><string>document-provider</string><key>PFExtensionTitle</key><string>Keeper "
        "Files</string><key>PFExtensionDocumentStorage</key><string>Provider Storage</string>");
    // Each entry pairs a bundle folder with the program that serves it. Both bundles name the same
    // program, so what they offer differs only by their plists.
    const auto installed = pf::InstalledExtensions::install({{share, program_}, {picker, program_}});
    ASSERT_EQ(installed.size(), 2u);

    auto sheet = pf::ActivityViewController::create({});
    const auto offered = sheet->offeredActivityTypes();
    EXPECT_NE(std::find(offered.begin(), offered.end(), "com.example.share.save"), offered.end());
    EXPECT_EQ(pf::ActivityViewController::titleForActivityType("com.example.share.save"), "Keeper");
    const auto providers = pf::DocumentMenuViewController::documentProviders();
    EXPECT_NE(std::find(providers.begin(), providers.end(), "Keeper Files"), providers.end());
    const auto provider = pf::InstalledExtensions::find(pf::kExtensionPointDocumentProvider);
    ASSERT_TRUE(provider);
    // The path is the container of the bundle's group with the declared folder name appended, here
    // "Provider Storage" under the container of group.example.
    EXPECT_EQ(provider->storagePath, pf::Home::appGroupContainer("group.example") + "/Provider Storage");
    EXPECT_FALSE(provider->host->isRunning()) << "nothing starts before it is used";

    pf::InstalledExtensions::uninstallAll();
    // A new sheet is created after the uninstall, so its list is drawn up when the extensions are
    // already gone.
    const auto after = pf::ActivityViewController::create({})->offeredActivityTypes();
    EXPECT_EQ(std::find(after.begin(), after.end(), "com.example.share.save"), after.end());
    const auto left = pf::DocumentMenuViewController::documentProviders();
    EXPECT_EQ(std::find(left.begin(), left.end(), "Keeper Files"), left.end());
}

TEST_F(InstalledExtensionsTest, ABundleThatCannotBeInstalledIsLeftOut) {
    struct Case {
        const char* name;
        std::string entry;
        bool withProgram;
    };
    // Each case breaks one thing: the first has a program but declares no extension point, the
    // second declares a point but its program does not exist. An empty result can then be put down
    // to that one lack.
    const std::vector<Case> cases{
        {"no point", "<key>PFExtensionTitle</key><string>Keeper</string>", true},
        {"no program", "<key>PFExtensionPoint</key><string>share</string>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bundle = writeExtensionBundle(root_, std::string("com.example.") + c.name, c.entry);
        EXPECT_TRUE(
            pf::InstalledExtensions::install({{bundle, c.withProgram ? program_ : program_ + ".missing"}}).empty());
    }
    // The folder was never created, so there is no plist to read at all.
    EXPECT_TRUE(pf::InstalledExtensions::install({{(root_ / "nowhere").string(), program_}}).empty());
    // The full list is checked too, since an empty return value alone would not show that a
    // refused bundle left nothing registered.
    EXPECT_TRUE(pf::InstalledExtensions::all().empty());
}

TEST_F(InstalledExtensionsTest, AStorageFolderOutsideTheContainerIsNotTaken) {
    const std::string bundle =
        writeExtensionBundle(root_, "com.example.escape",
                             "<key>PFExtensionPoint</key><string>document-provider</string><key>PFExtensionTitle</"
                             "key><string>Escape</string>"
                             "<key>PFExtensionDocumentStorage</key><string>../../elsewhere</string>");
    const auto installed = pf::InstalledExtensions::install({{bundle, program_}});
    // The bundle itself is still installed and only its storage path is dropped. Appended to the
    // container, "../../elsewhere" would climb two folders up, so an empty path is what a user of
    // the provider must be ready for.
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_TRUE(installed[0].storagePath.empty());
}

TEST_F(InstalledExtensionsTest, TheModelledNetworksServicesTravelAsText) {
    // The type is not set here, so the comparison below checks that its default value survives the
    // trip as well.
    pf::InMemoryServiceRegistry::Announcement device;
    device.name = "Attic drive";
    device.hostName = "attic.local.";
    device.port = 8080;
    // One IPv4 and one IPv6 address, so the text has to carry both forms, and in the same order.
    device.addresses = {"127.0.0.1", "::1"};
    device.withTXT({{"pelloranSerial", std::string("SER-1")}});
    const auto back =
        pf::InMemoryServiceRegistry::announcementsOfText(pf::InMemoryServiceRegistry::textOfAnnouncements({device}));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, device.name);
    EXPECT_EQ(back[0].type, device.type);
    EXPECT_EQ(back[0].hostName, device.hostName);
    EXPECT_EQ(back[0].port, device.port);
    EXPECT_EQ(back[0].addresses, device.addresses);
    // The TXT data is compared in the stored form that `withTXT` produced, not key by key, so a
    // change in its encoding on the way would show.
    EXPECT_EQ(back[0].txtRecord, device.txtRecord);
    // Text that is no list of services, or a service on no port, gives none.
    for (const char* text : {"", "{}", "[{\"name\": \"x\", \"port\": 0}]", "not json"})
        EXPECT_TRUE(pf::InMemoryServiceRegistry::announcementsOfText(text).empty()) << text;
}

}  // namespace
