#pragma once

// Settable stand-ins for what the action bar reads of the device, the
// connection, the network manager and the cast receiver, and a fixture that
// installs them beside the item store and the content tables' fakes. The
// main bundle is an empty folder of the test's own and the drawn images are
// out of reach, so only the images a test registers exist, and language
// tables are written by the tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/actionbar/VLMenuCatalogue.h"
#include "app/actionbar/VLOverlayHandler.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/content/ContentTestSupport.h"

namespace actionbartest {

class FakeCasting : public VLCastingServices {
public:
    bool connected = false, queue = false, queueInfo = false, showButton = false, music = false, video = false;
    long state = 0;
    bool isConnected() const override { return connected; }
    bool hasQueueCapabilities() const override { return queue; }
    bool hasQueueInfoCapabilities() const override { return queueInfo; }
    long playState() const override { return state; }
    bool isStreamingMediaMusicContent() const override { return music; }
    bool isStreamingMediaVideoContent() const override { return video; }
    bool shoudDisplayStreamingButton() const override { return showButton; }
};

/// Gates answer by name: "fileControl", "rename", "upload", "createFolder",
/// "sorting", "ordering", "metadata", "battery", "econo", "musicPlaylist",
/// "photoPlaylist". The selection list is the real data manager's.
class FakeEnvironment : public VLActionBarAppEnvironment {
public:
    std::set<std::string> gates;
    long service = 1;
    std::string model = "Marrowind";
    bool nas = false, scanning = false, selectionMode = false, apMode = false;
    bool partitionScreen = false, sharing = false, playback = false;
    long percentage = -1;
    bool charging = false;
    std::shared_ptr<FakeCasting> cast = std::make_shared<FakeCasting>();

    bool has(const char* name) const { return gates.count(name) != 0; }
    bool isFileControlOperationSupported() const override { return has("fileControl"); }
    bool isRenameFileOrFolderSupported() const override { return has("rename"); }
    bool isUploadSupported() const override { return has("upload"); }
    bool isCreateFolderSupported() const override { return has("createFolder"); }
    bool isAllSortingAvailableForContentType(unsigned long) const override { return has("sorting"); }
    bool isAllOrderingSupportedForContentType(unsigned long c) const override {
        return has("ordering") || has(("ordering" + std::to_string(c)).c_str());
    }
    bool isMetadataFilteringSupported() const override { return has("metadata"); }
    bool isBaterryStatusSupported() const override { return has("battery"); }
    bool isEconoModeStatusSupported() const override { return has("econo"); }
    bool isCustomMusicPlaylistSupported() const override { return has("musicPlaylist"); }
    bool isCustomPhotoPlaylistSupported() const override { return has("photoPlaylist"); }
    long serviceOK() const override { return service; }
    std::string connectedZRVModelName() const override { return model; }
    bool isConnectedToNASDevice() const override { return nas; }
    bool isScanning() const override { return scanning; }
    long batteryStatusChargedPercentage() const override { return percentage; }
    bool batteryStatusCharging() const override { return charging; }
    bool deviceSelectionMode() const override { return selectionMode; }
    bool isAPMode() const override { return apMode; }
    bool isInPartitionScreen() const override { return partitionScreen; }
    bool isSharingInProgress() const override { return sharing; }
    bool hasLocalPlayback() const override { return playback; }
    std::shared_ptr<VLCastingServices> casting() const override { return cast; }
    long internetAsks = 0;
    void getInternetAvailabilityForFunctionality(long) override { ++internetAsks; }
};

/// A menu's owner that answers entries per menu type and records what the
/// menus ask and report.
class MenuOwner : public VLChromecastStreamingOverlayHandlerDelegate {
public:
    std::map<long, pf::Array> entries;
    std::set<unsigned long> disabled, selected;
    std::vector<long> fetches;  // menu types asked for
    std::vector<std::pair<unsigned long, long>> performed;
    std::shared_ptr<pf::View> window;
    std::optional<std::string> heading;
    std::optional<bool> showHeading;
    long sections = 1;
    std::vector<long> sectionRows;

    std::optional<pf::Array> retrieveMenuItemsForMenuType(long menuType) override {
        fetches.push_back(menuType);
        auto found = entries.find(menuType);
        if (found == entries.end()) return std::nullopt;
        return found->second;
    }
    bool enableMenuItemForType(unsigned long itemType, long) override { return disabled.count(itemType) == 0; }
    bool selectMenuItemForType(unsigned long itemType, long) override { return selected.count(itemType) != 0; }
    void didPerformActionForMenuType(unsigned long itemType, long menuType) override {
        performed.emplace_back(itemType, menuType);
    }
    std::shared_ptr<pf::View> displayWindow() override { return window; }
    std::optional<std::string> menuHeadingForType(long) override { return heading; }
    std::optional<bool> shouldShowMenuHeadingForType(long) override { return showHeading; }
    long numberOfSectionsInOverlayHandler(VLOverlayHandler&) override { return sections; }
    long numberOfItemsInSection(long section, VLOverlayHandler&) override {
        return section >= 0 && section < static_cast<long>(sectionRows.size()) ? sectionRows[section] : 0;
    }
};

/// Entries as the menu catalogue gives them: dictionaries with the type under "menuItemType".
inline pf::Array menuEntries(std::initializer_list<long> types) {
    pf::Array array;
    for (long type : types) {
        pf::Dictionary entry;
        entry.set(kVLActionBarMenuItemTypeKey, pf::Value(type));
        array.push_back(pf::Value(entry));
    }
    return array;
}

/// An empty main bundle in the test's home; `writeTable` adds a language table to it.
class ActionBarTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        pf::UITestDriver::reset();
        bundle_ = home_.path() + "/bundle";
        std::filesystem::create_directories(bundle_);
        setenv("PELLORAN_BUNDLE", bundle_.c_str(), 1);
        setenv("PELLORAN_DRAWN_IMAGES", "", 1);
        pf::Image::removeAllNamed();
        env = std::make_shared<FakeEnvironment>();
        VLActionBarEnvironmentProvider::setCurrent(env);
        VLCastingServicesProvider::setCurrent(env->cast);
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    }
    void TearDown() override {
        // The language goes back first: the bars still showing follow it, reading their environment.
        if (currentVLLanguage() > 0) setVLLanguage(defaultVLLanguage);
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        VLDataManager::sharedInstance()->setEconoModeOperationStatusItem(std::nullopt);
        VLCastingServicesProvider::setCurrent(nullptr);
        VLActionBarEnvironmentProvider::setCurrent(std::make_shared<VLActionBarAppEnvironment>());
        // Battery buttons make the connection manager; the next test starts without it.
        VLPelloranConnectionManager::resetSharedInstance();
        pf::Image::removeAllNamed();
        unsetenv("PELLORAN_DRAWN_IMAGES");
        unsetenv("PELLORAN_BUNDLE");
        pf::UITestDriver::reset();
        contenttest::ContentTest::TearDown();
    }

    /// A language table "<code>.strings" of key = translation lines, made the in-app language.
    void useLanguageTable(const std::string& code, const std::vector<std::pair<std::string, std::string>>& entries) {
        std::ofstream out(bundle_ + "/" + code + ".strings");
        for (const auto& [key, text] : entries) out << '"' << key << "\" = \"" << text << "\";\n";
        out.close();
        setVLLanguage(languageForCode(code));
    }

    void select(const std::vector<VLBaseItemPtr>& items) {
        for (const auto& item : items) VLDataManager::sharedInstance()->addLocalPlaylistItem(item);
    }

    static pf::Array arrayOf(const std::vector<VLBaseItemPtr>& items) {
        pf::Array array;
        for (const auto& item : items) array.push_back(pf::Value(item));
        return array;
    }

    std::shared_ptr<FakeEnvironment> env;
    std::string bundle_;
};

}  // namespace actionbartest
