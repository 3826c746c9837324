#pragma once

// The device administration tests: the settings tests' simulated device and
// screens, a recorder of what the screens ask of playback, the transfers and
// the caches, the alerts the catalogue queued, and what the application
// logged while a test ran.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLAlertView.h"
#include "app/settings/VLSettingsAdministrationNeighbours.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/settings/support/SettingsTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/system/CrashReporter.h"
#include "platform/system/LocationManager.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/internal/AlertBase.h"

namespace admintest {

/// Records each call by name, in order.
struct RecordingAdministration : VLSettingsAdministrationAppNeighbours {
    void pauseMediaPlayer() override { note("pause"); }
    void stopMusicPlayback() override { note("stop"); }
    void deleteAllFirmwareItemsFromLocalContent() override { note("deleteAllFirmwareItemsFromLocalContent"); }
    void cancelAllAutoUploads() override { note("cancelAllAutoUploads"); }
    void removeAllAutouploadFiles() override { note("removeAllAutouploadFiles"); }
    void clearAllCaches() override { note("clearAllCaches"); }
    void clearAllIndexes() override { note("clearAllIndexes"); }
    // An absent URL is recorded as "-", so std::nullopt gives "deleteDownloadedFilesExceptForURL
    // -". Expectations must match the recorded strings, which here and for "pause" and "stop"
    // differ from the method names.
    void deleteDownloadedMovieFilesExceptForURL(const std::optional<std::string>& url) override {
        note("deleteDownloadedFilesExceptForURL " + url.value_or("-"));
    }
    void autoUploadAllAssetsFromCameraRoll() override { note("autoUploadAllAssetsFromCameraRoll"); }
    void startSignificantChangeUpdates() override { note("startSignificantChangeUpdates"); }
    void stopSignificantLocationChangeUpdates() override { note("stopSignificantLocationChangeUpdates"); }

    void note(const std::string& call) {
        std::lock_guard lock(mutex);
        calls.push_back(call);
    }
    // Returns a copy under the lock and leaves the list as it is, so a second call also returns
    // the earlier entries.
    std::vector<std::string> taken() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::mutex mutex;
    std::vector<std::string> calls;
};

/// One alert the catalogue queued: its tag, title and message.
struct QueuedText {
    long tag;
    std::string title, message;
};

// Follows the queue's order with one entry per alert. An alert that is not a pf::AlertView keeps
// its tag but has an empty title and message, so the size still matches the queue.
inline std::vector<QueuedText> queuedAlerts() {
    std::vector<QueuedText> out;
    for (const auto& alert : VLAlertManager::sharedManager()->alertQueue()) {
        QueuedText q{alert->alertTag(), "", ""};
        if (auto view = std::dynamic_pointer_cast<pf::AlertView>(alert)) {
            q.title = view->title();
            q.message = view->message();
        }
        out.push_back(std::move(q));
    }
    return out;
}

inline std::vector<std::string> queuedTitles() {
    std::vector<std::string> titles;
    for (const auto& q : queuedAlerts()) titles.push_back(q.title);
    return titles;
}

// Clears two separate places: the manager's queue, which queuedAlerts() reads, and the platform's
// visible list, which visibleSheet() reads.
inline void dropAlerts() {
    VLAlertManager::sharedManager()->discardAllAlerts();
    pf::internal::AlertBase::removeAllVisible();
}

/// The action sheet on screen, if any.
inline std::shared_ptr<pf::ActionSheet> visibleSheet() {
    // Other kinds of alert are passed over; with several sheets up, the first in the list's order
    // is returned.
    for (const auto& alert : pf::internal::AlertBase::visibleAlerts())
        if (auto sheet = std::dynamic_pointer_cast<pf::ActionSheet>(alert)) return sheet;
    return nullptr;
}

class AdminTest : public settingstest::SettingsTest {
protected:
    void SetUp() override {
        settingstest::SettingsTest::SetUp();
        // The sink captures the fixture and copies each line, since the view need not outlive the
        // call. The lock allows for lines logged from other threads.
        pf::SystemLog::setSink([this](std::string_view line) {
            std::lock_guard lock(logMutex);
            systemLog.emplace_back(line);
        });
        // Drops lines left by earlier tests or the base SetUp, so loggedLines() starts empty.
        pf::CrashReporter::clearLog();
        VLSettingsAdministrationNeighboursProvider::setCurrent(administration);
        pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::Authorized);
        pf::LocationManager::resetForTesting();
        dropAlerts();
    }
    void TearDown() override {
        dropAlerts();
        // Removes whatever a test registered with the fixture itself as observer, before the
        // fixture is destroyed.
        pf::NotificationCenter::defaultCenter()->removeObserver(this);
        VLSettingsAdministrationNeighboursProvider::setCurrent(
            std::make_shared<VLSettingsAdministrationAppNeighbours>());
        pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::NotDetermined);
        pf::LocationManager::resetForTesting();
        device.setRefusing(false);
        device.familyControl("settings", pf::Dictionary{{"reset", true}});
        settingstest::SettingsTest::TearDown();
        // Cleared after the base TearDown, so lines logged during it still reach a live fixture,
        // and before the fixture goes away, as the sink holds a pointer to it.
        pf::SystemLog::setSink(nullptr);
    }

    /// The device's Wi-Fi secured, as its ping says.
    void secureDrive() {
        // The ping carries revision 3.0.2 whatever kind was chosen before: after use(Kind::drive)
        // the manager is told 3.0.2 in place of 2.1.7.
        pf::Dictionary ping = nettest::goodPing(revisionOf(settingstest::Kind::marrowind));
        ping.set(kVLPingAPIEncryptionKey, 2);
        manager->startPingRequestFinishedWithResult(ping);
        net->cancelPing();
        net->cancelWakeUpPing();
        // Requests counted by requestsTo() start from here.
        device.clearRequests();
    }
    /// The settings screen of the type over a root screen, in a navigation controller.
    template <class T = VLSettingsTableViewControlleriPhone>
    std::shared_ptr<T> pushed(long type) {
        root = VLTableViewControlleriPhone::initWithStyle(pf::TableViewStyle::Plain);
        navigation = show(root);
        auto screen = VLTableViewControlleriPhone::initWithStyle<T>(pf::TableViewStyle::Plain);
        // The type is set before the push, so it is already known when the screen is shown.
        screen->setType(type);
        navigation->pushViewController(screen, false);
        pf::UITestDriver::runUntilIdle();
        return screen;
    }
    /// The row of that type on the screen (section and row), tapped.
    bool tapRow(const std::shared_ptr<VLSettingsTableViewControlleriPhone>& screen, long rowType) {
        // The dictionary's keys are section numbers as text, which std::stol needs. With key "2"
        // holding {7, 9}, row type 9 is tapped at row 1 of section 2. Only the first match is
        // tapped, and returning right after it keeps the loop off a dictionary the tap may have
        // changed.
        for (const auto& [section, rows] : screen->dataSourceDictionary())
            for (std::size_t r = 0; r < rows.size(); ++r)
                if (rows[r] == rowType) {
                    const bool tapped = pf::UITestDriver::selectRow(
                        screen->tableView(), pf::IndexPath::indexPathForRow(static_cast<long>(r), std::stol(section)));
                    pf::UITestDriver::runUntilIdle();
                    return tapped;
                }
        return false;
    }
    /// Taps the button of the alert or sheet on top and lets it go away.
    static bool answer(const std::string& button) {
        const bool tapped = pf::UITestDriver::answerAlert(button);
        // Moves the manual clock half a second, whether or not the button was found.
        pf::UITestDriver::advance(0.5);
        return tapped;
    }
    std::size_t requestsTo(const std::string& endpoint) {
        // Counts exact endpoint matches since the device's requests were last cleared.
        std::size_t n = 0;
        for (const auto& r : device.requests()) n += r.endpoint == endpoint ? 1 : 0;
        return n;
    }
    /// Every line the application logged or handed to the crash reporter.
    std::vector<std::string> loggedLines() {
        // Crash reporter lines come first and system log lines after them, so positions across the
        // two sources do not tell which was logged earlier.
        std::vector<std::string> lines = pf::CrashReporter::recentLines();
        std::lock_guard lock(logMutex);
        lines.insert(lines.end(), systemLog.begin(), systemLog.end());
        return lines;
    }

    std::shared_ptr<RecordingAdministration> administration = std::make_shared<RecordingAdministration>();
    // Both stay null until pushed() runs, and each further call replaces them.
    std::shared_ptr<VLTableViewControlleriPhone> root;
    std::shared_ptr<pf::NavigationController> navigation;
    std::mutex logMutex;
    std::vector<std::string> systemLog;
};

}  // namespace admintest
