// The notifications manager: its adders with the uniqueness and replacement
// rules, the template adder, the activity adder, completing and removing,
// what it does when the device or the service changes, and the seeding of
// lessons, getting-started steps and cloud set-up tasks.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "NotificationTestSupport.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/webservice/VLFileOperationServices.h"

namespace {

using namespace notiftest;

class NotificationsManagerTest : public NotificationStoreFixture {
protected:
    /// Lets queued saves and counts run.
    void settle() { pf::test::runUntilIdle(); }
};

// MARK: - Adders and their rules

TEST_F(NotificationsManagerTest, TheNamedAddersStoreTheirTextsKindsAndActionsForTheCurrentDevice) {
    auto& m = freshManager();
    const struct {
        const char* name;
        bool (VLNotificationsManager::*add)();
        long identifier, type, action;
        std::string title, message;
    } cases[] = {
        {"firmware update", &VLNotificationsManager::addFirmwareUpgradeNotification, 26, 4, 0, kVLUpdate,
         kVLConnectDeviceToInternetAlert},
        {"reboot", &VLNotificationsManager::addZRVDeviceRebootNotification, 27, 4, 0, kVLFirmwareAvailableTitle,
         kVLFirmwareAvailableBody},
        {"unsecured network", &VLNotificationsManager::addUnsecuredWirelessNetworkNotification, 28, 2, 34,
         kVLUnsecuredWirelessNetworkTitle, kVLUnsecuredWirelessNetworkBody},
        {"unsecured router", &VLNotificationsManager::addUnsecuredWirelessRouterConnectionNotification, 29, 2, 35, "",
         kVLUnsecuredWirelessRouterConnectionBody},
        {"web file manager card", &VLNotificationsManager::addFerrowynGSCardNotification, 5, 4, 29,
         kVLFerrowynGSCardTitle, ""},
        {"shared folders card", &VLNotificationsManager::addSharedFoldersGSCardNotification, 6, 4, 30,
         kVLSharedFoldersGSCardTitle, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE((m.*c.add)()) << c.name;
        auto n = std::dynamic_pointer_cast<VLMessageNotification>(storedOne(c.identifier));
        ASSERT_TRUE(n) << c.name;
        EXPECT_EQ(n->notificationType(), c.type) << c.name;
        EXPECT_EQ(n->actionType(), c.action) << c.name;
        EXPECT_EQ(n->title(), c.title) << c.name;
        EXPECT_EQ(n->message(), c.message) << c.name;
        EXPECT_EQ(n->deviceID(), "UID-A") << c.name;
    }
    EXPECT_EQ(std::dynamic_pointer_cast<VLMessageNotification>(storedOne(26))->messageParameters(), "Model Z");
}

TEST_F(NotificationsManagerTest, UniquenessReplacesKeepsOrAccumulates) {
    auto& m = freshManager();
    // 28 is unique and replaceable: the second replaces the first.
    ASSERT_TRUE(m.addUnsecuredWirelessNetworkNotification());
    const double first = storedOne(28)->creationTime()->timeIntervalSince1970();
    clock.advance(60);
    ASSERT_TRUE(m.addUnsecuredWirelessNetworkNotification());
    EXPECT_EQ(storedCount(28), 1u);
    EXPECT_DOUBLE_EQ(storedOne(28)->creationTime()->timeIntervalSince1970(), first + 60);
    // 22 is unique and not replaceable: the second is refused.
    EXPECT_TRUE(m.addMobileDeviceLowDiskSpaceNotification());
    EXPECT_FALSE(m.addMobileDeviceLowDiskSpaceNotification());
    EXPECT_EQ(storedCount(22), 1u);
    // A stored one of another device blocks it too.
    handler.insertMessageNotification(messageData(9, 4, "UID-B"), context(), true);
    EXPECT_FALSE(m.checkForUniquenessAndDeleteIfPossibleNotificationsWithIdentifier(9));
    // 32 is not unique: they accumulate.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m.addNotificationWithTitle(std::string("Debug"), std::string("line"), kVLNotificationTypeAlert,
                                               kVLNotificationIdentifierTypeDebugOnly));
    EXPECT_EQ(storedCount(32), 3u);
}

TEST_F(NotificationsManagerTest, TheGeneralAdderStoresParametersAsTheirPropertyListForm) {
    auto& m = freshManager();
    const struct {
        const char* name;
        long identifier;
        pf::Value titleParameters, messageParameters;
        std::optional<std::string> storedTitle, storedMessage;
        std::optional<std::string> device;
        std::string expectedDevice;
    } cases[] = {
        {"arrays joined", 24, pf::Array{pf::Value("a"), pf::Value(2)}, pf::Array{pf::Value("x")}, "a#$#2", "x",
         std::nullopt, "UID-A"},
        {"a string as it is", 25, pf::Value("just this"), pf::Value(), "just this", std::nullopt, "UID-B", "UID-B"},
        {"other forms not stored", 29, pf::Value(42), pf::Dictionary{{"k", "v"}}, std::nullopt, std::nullopt,
         std::nullopt, "UID-A"},
        {"an empty array stores nothing", 30, pf::Array{}, pf::Array{}, std::nullopt, std::nullopt, std::nullopt,
         "UID-A"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(m.addNotificationWithTitle(std::nullopt, c.titleParameters, std::nullopt, c.messageParameters,
                                               kVLNotificationTypeAlert, c.identifier, kVLNotificationActionTypeDismiss,
                                               c.device))
            << c.name;
        auto n = std::dynamic_pointer_cast<VLMessageNotification>(storedOne(c.identifier));
        ASSERT_TRUE(n) << c.name;
        EXPECT_EQ(n->titleParameters(), c.storedTitle) << c.name;
        EXPECT_EQ(n->messageParameters(), c.storedMessage) << c.name;
        EXPECT_EQ(n->title(), "") << c.name;
        EXPECT_EQ(n->message(), "") << c.name;
        EXPECT_EQ(n->deviceID(), c.expectedDevice) << c.name;
        EXPECT_EQ(n->actionType(), kVLNotificationActionTypeDismiss) << c.name;
    }
}

TEST_F(NotificationsManagerTest, TheLowBatteryTemplateIsStoredOnceAndThenOnlyItsParameterChanges) {
    auto& m = freshManager();
    ASSERT_TRUE(m.addLowBatteryNotification(15));
    auto n = std::dynamic_pointer_cast<VLMessageNotification>(storedOne(19));
    ASSERT_TRUE(n);
    const auto templ = *dictionaryRepresentationForIdentifierType(19);
    EXPECT_EQ(n->title(), templ["title"].stringValue());
    EXPECT_EQ(n->message(), templ["message"].stringValue());
    EXPECT_EQ(n->messageParameters(), "15");
    EXPECT_EQ(n->deviceID(), "UID-A");
    EXPECT_NE(n->localizedMessage().find("15%"), std::string::npos) << n->localizedMessage();
    n->setSeen(true);
    const double created = n->creationTime()->timeIntervalSince1970();
    clock.advance(30);
    neighbours->connection->uid = "UID-B";
    ASSERT_TRUE(m.addLowBatteryNotification(9));
    settle();
    ASSERT_EQ(storedCount(19), 1u);
    n = std::dynamic_pointer_cast<VLMessageNotification>(storedOne(19));
    EXPECT_EQ(n->messageParameters(), "9");
    EXPECT_EQ(n->deviceID(), "UID-A") << "the stored one keeps its device";
    EXPECT_TRUE(n->seen());
    EXPECT_DOUBLE_EQ(n->creationTime()->timeIntervalSince1970(), created);
    // The low-memory template takes the device name three times.
    ASSERT_TRUE(m.addLowDiskSpaceNotification());
    auto low = std::dynamic_pointer_cast<VLMessageNotification>(storedOne(21));
    EXPECT_EQ(low->messageParameters(), "Living room drive#$#Living room drive#$#Living room drive");
}

TEST_F(NotificationsManagerTest, TemplateAddersFollowTheirConditions) {
    auto& m = freshManager();
    transfers->autoUploadSupported = false;
    EXPECT_FALSE(m.addMobileDeviceLowDiskSpaceNotificationForAutoUpload());
    transfers->autoUploadSupported = true;
    EXPECT_TRUE(m.addMobileDeviceLowDiskSpaceNotificationForAutoUpload());
    EXPECT_FALSE(m.addMobileDeviceLowDiskSpaceNotificationForAutoUpload());
    EXPECT_TRUE(m.addFerrowynNotification());
    EXPECT_TRUE(m.addFerrowynNotification()) << "a stored one is updated";
    EXPECT_EQ(storedCount(18), 1u);
    EXPECT_TRUE(m.addDatabaseIndexingNotification());
    // The rating: only with the prompt's conditions, and never a second one.
    EXPECT_FALSE(m.addRateAppNotifications());
    neighbours->ratingMet = true;
    EXPECT_TRUE(m.addRateAppNotifications());
    m.markNotificationAsCompleteForIdentifier(31);
    EXPECT_FALSE(m.addRateAppNotifications()) << "a stored one, even complete, prevents another";
    EXPECT_EQ(storedCount(31), 1u);
}

TEST_F(NotificationsManagerTest, TheActivityAdderSetsItsIdentifierTimesDeviceAndDefaultCount) {
    auto& m = freshManager();
    const pf::Date started = pf::Date::dateWithTimeIntervalSince1970(500);
    const pf::Date now = pf::Date::now();
    const struct {
        const char* name;
        long status;
        pf::Dictionary info;
        long identifier;
        bool complete;
        bool completionTime;
        long items;
        std::string device;
    } cases[] = {
        {"complete", 6, pf::Dictionary{{"sourceFiles", "a"}}, 38, true, true, 1, "UID-A"},
        {"failed", 5, pf::Dictionary{{"nrOfSourceItems", 4}}, 38, true, true, 4, "UID-A"},
        {"cancelled", 4, pf::Dictionary{{"deviceID", "UID-B"}}, 38, true, true, 1, "UID-B"},
        {"running", 2, pf::Dictionary{{"creationTime", started}}, 37, false, false, 1, "UID-A"},
        {"waiting", 1, pf::Dictionary{}, 37, false, false, 1, "UID-A"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
        pf::Dictionary info = c.info;
        info.set("activityType", "kVLActivityTypeDownload");  // the argument wins
        ASSERT_TRUE(m.addActivityNotification(kVLActivityTypeCopy, c.status, info)) << c.name;
        auto a = std::dynamic_pointer_cast<VLActivityNotification>(stored().front());
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(a->notificationIdentifierType(), c.identifier) << c.name;
        EXPECT_EQ(a->notificationType(), kVLNotificationTypeActivity) << c.name;
        EXPECT_EQ(a->complete(), c.complete) << c.name;
        EXPECT_EQ(a->completionTime().has_value(), c.completionTime) << c.name;
        EXPECT_EQ(a->activityType(), kVLActivityTypeCopy) << c.name;
        EXPECT_EQ(a->activityStatus(), c.status) << c.name;
        EXPECT_EQ(a->nrOfSourceItems(), c.items) << c.name;
        EXPECT_EQ(a->deviceID(), c.device) << c.name;
        EXPECT_DOUBLE_EQ(a->creationTime()->timeIntervalSince1970(),
                         c.info.contains("creationTime") ? 500 : now.timeIntervalSince1970())
            << c.name;
    }
    // Every call adds a record.
    m.addActivityNotification(kVLActivityTypeMove, 6, {});
    m.addActivityNotification(kVLActivityTypeMove, 6, {});
    EXPECT_EQ(storedCount(38), 2u);
}

TEST_F(NotificationsManagerTest, TheClassEntryChoosesOnlyAmongTheNotificationClasses) {
    auto& m = freshManager();
    const struct {
        const char* name;
        pf::Value className;
        bool stored;
        const char* entity;
    } cases[] = {
        {"none", pf::Value(), true, kVLMessageNotificationIdentifier},
        {"message", "VLMessageNotification", true, kVLMessageNotificationIdentifier},
        {"activity", "VLActivityNotification", true, kVLActivityNotificationIdentifier},
        {"flow", "VLFlowNotification", true, kVLFlowNotificationIdentifier},
        {"a class from resource text", "VLPelloranAppDelegate", false, nullptr},
        {"the generic class", "VLGenericNotification", false, nullptr},
        {"not a string", 5, false, nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
        pf::Dictionary data = messageData(kVLNotificationIdentifierTypeDebugOnly);
        if (c.className.hasValue()) data.set("class", c.className);
        data.set("details", pf::Array{pf::Dictionary{{"title", "p"}}});
        EXPECT_EQ(m.addNotificationWithData(data), c.stored) << c.name;
        const auto all = stored();
        ASSERT_EQ(all.size(), c.stored ? 1u : 0u) << c.name;
        if (c.stored) {
            EXPECT_EQ(all.front()->className(), c.entity) << c.name;
        }
    }
}

TEST_F(NotificationsManagerTest, AMissingOrBrokenTemplateResourceStoresNothing) {
    auto& m = freshManager();
    const std::string broken = pf::Home::root() + "/Broken.plist";
    std::ofstream(broken) << "<plist><dict><key>";
    for (const std::optional<std::string>& path :
         {std::optional<std::string>(pf::Home::root() + "/None.plist"), std::optional<std::string>(broken)}) {
        VLNotificationTemplates::setResourcePathForTesting(path);
        EXPECT_FALSE(m.addLowBatteryNotification(10));
        EXPECT_FALSE(m.addFerrowynNotification());
        m.setupLessons();
        m.setupGettingStartedFlows();
        neighbours->cloudStatus = true;
        EXPECT_FALSE(m.setupTaskForItemWithIdentifier(12));
        EXPECT_TRUE(stored().empty());
    }
    // A template whose class names no notification class stores nothing either.
    const std::string foreign = pf::Home::root() + "/Foreign.plist";
    std::ofstream(foreign) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                              "<key>kVLNotificationIdentifierTypeLowBattery</key><dict>"
                              "<key>class</key><string>VLRedirectionHandler</string>"
                              "<key>title</key><string>x</string></dict></dict></plist>";
    VLNotificationTemplates::setResourcePathForTesting(foreign);
    EXPECT_FALSE(m.addLowBatteryNotification(10));
    EXPECT_TRUE(stored().empty());
}

// MARK: - Completing and removing

TEST_F(NotificationsManagerTest, MarkingCompletesEveryOneOfTheIdentifierAndCheckingReadsTheLast) {
    auto& m = freshManager();
    EXPECT_FALSE(m.checkIfNotificationIsCompleted(32)) << "none stored";
    EXPECT_FALSE(m.markNotification(32, true));
    for (int i = 0; i < 2; ++i)
        m.addNotificationWithTitle(std::string("d"), std::string("m"), kVLNotificationTypeAlert, 32);
    EXPECT_TRUE(m.markNotification(32, true));
    EXPECT_FALSE(m.markNotification(32, true)) << "nothing changed";
    const VLNotificationList debugNotices =
        handler.fetchNotificationsForIdentifierType(32, context()).value_or(VLNotificationList{});
    for (const auto& n : debugNotices) {
        EXPECT_TRUE(n->complete());
        EXPECT_FALSE(n->completionTime()) << "completion time untouched";
    }
    EXPECT_TRUE(m.checkIfNotificationIsCompleted(32));
    handler.fetchNotificationsForIdentifierType(32, context())->back()->setComplete(false);
    EXPECT_FALSE(m.checkIfNotificationIsCompleted(32));
}

TEST_F(NotificationsManagerTest, RemovingByIdentifierKindDeviceAndAll) {
    auto& m = freshManager();
    for (const auto& [id, device] : std::vector<std::pair<long, std::string>>{
             {24, "UID-A"}, {25, "UID-B"}, {20, "UID-A"}, {21, "UID-A"}, {22, ""}, {23, "UID-A"}, {19, "UID-B"}})
        handler.insertMessageNotification(messageData(id, 1, device), context(), true);
    EXPECT_TRUE(m.removeDatabaseIndexingNotification());
    EXPECT_TRUE(m.removeLowDiskSpaceNotification());
    EXPECT_TRUE(m.removeMobileDeviceLowDiskSpaceNotification());
    EXPECT_TRUE(m.removeMobileDeviceLowDiskSpaceNotificationForAutoUpload());
    EXPECT_TRUE(m.removeLowBatteryNotification());
    EXPECT_EQ(storedIdentifiers(), (std::vector<long>{24, 25}));
    EXPECT_TRUE(m.removeNotificationsForCurrentDevice());
    EXPECT_EQ(storedIdentifiers(), (std::vector<long>{25}));
    handler.insertMessageNotification(messageData(24, 1, "UID-A"), context(), true);
    EXPECT_TRUE(m.removeNotificationsForType(kVLNotificationTypeAlert, true));
    EXPECT_EQ(storedIdentifiers(), (std::vector<long>{25}));
    EXPECT_TRUE(m.removeNotificationsForType(kVLNotificationTypeAlert, false));
    EXPECT_TRUE(stored().empty());
    handler.insertMessageNotification(messageData(24), context(), true);
    EXPECT_TRUE(m.removeNotification(storedOne(24)));
    handler.insertMessageNotification(messageData(24), context(), true);
    EXPECT_TRUE(m.removeAllNotifications());
    EXPECT_TRUE(stored().empty());
}

TEST_F(NotificationsManagerTest, RemovingTheConnectToTheInternetNotificationOnlyMarksItComplete) {
    auto& m = freshManager();
    handler.insertMessageNotification(messageData(8, 4, ""), context(), true);
    m.removeConnectToTheInternetNotification();
    settle();
    ASSERT_EQ(storedCount(8), 1u);
    EXPECT_TRUE(storedOne(8)->complete());
}

// MARK: - Device and service state

class NotificationsManagerObservingTest : public NotificationsManagerTest {
protected:
    std::shared_ptr<VLNotificationsManager> shared() {
        auto m = VLNotificationsManager::sharedInstance();
        settle();
        return m;
    }
};

TEST_F(NotificationsManagerObservingTest, ADeviceChangeDeletesTheOldDevicesNotificationsAndKeepsTheBlankOnes) {
    auto m = shared();
    ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
    handler.insertMessageNotification(messageData(24, 1, "UID-A"), context(), true);
    handler.insertMessageNotification(messageData(25, 1, "UID-B"), context(), true);
    handler.insertMessageNotification(messageData(33, 4, ""), context(), true);
    neighbours->connection->setUID("UID-B");
    settle();
    EXPECT_EQ(storedIdentifiers(), (std::vector<long>{25, 33}));
    // The same identifier again changes nothing; a device going away leaves the rest.
    neighbours->connection->setUID("UID-B");
    neighbours->connection->setUID(std::nullopt);
    settle();
    EXPECT_EQ(storedIdentifiers(), (std::vector<long>{33}));
    neighbours->connection->setUID("UID-C");
    settle();
    EXPECT_EQ(storedIdentifiers(), (std::vector<long>{33}));
}

TEST_F(NotificationsManagerObservingTest, ADeviceChangeOnANASCompletesTheConnectToTheInternetNotification) {
    auto m = shared();
    handler.insertMessageNotification(messageData(8, 4, ""), context(), true);
    neighbours->nas = true;
    neighbours->connection->setUID("UID-B");
    settle();
    EXPECT_TRUE(storedOne(8)->complete());
}

TEST_F(NotificationsManagerObservingTest, TheServiceComingUpCompletesTheConnectCardAndSeedsTheFlow) {
    // The getting-started screens were shown once: a complete step stays complete.
    pf::UserDefaults::standardUserDefaults()->setBool(true, didAutoDisplayGettingStartedUserDefaultsKey());
    neighbours->connection->serviceOK = 0;
    neighbours->wifi = false;
    auto m = shared();
    ASSERT_TRUE(storedOne(7));
    EXPECT_FALSE(storedOne(7)->complete());
    EXPECT_FALSE(storedOne(9));
    neighbours->connection->setServiceOK(1);
    settle();
    EXPECT_TRUE(storedOne(7)->complete());
    for (long added : {8L, 9L, 10L}) EXPECT_TRUE(storedOne(added)) << added;
    // The same value again does nothing.
    storedOne(7)->setComplete(false);
    neighbours->connection->setServiceOK(1);
    settle();
    EXPECT_FALSE(storedOne(7)->complete());
}

// MARK: - Seeding

TEST_F(NotificationsManagerObservingTest, TheFirstLaunchWithoutADeviceSeedsLessonsAndTheFirstSteps) {
    neighbours->connection->serviceOK = 0;
    neighbours->connection->uid = std::nullopt;
    neighbours->wifi = false;
    auto m = shared();
    std::vector<long> ids = storedIdentifiers();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<long>{1, 2, 3, 4, 7, 33, 34, 35, 36, 39}));
    for (const auto& n : stored()) EXPECT_EQ(n->deviceID(), "") << n->notificationIdentifierType();
    EXPECT_EQ(m->gettingStartedStepsArray(), (std::vector<long>{1, 2, 3, 4, 7, 8, 9, 10}));
    // A second launch adds nothing more.
    VLNotificationsManager::resetSharedInstance();
    shared();
    EXPECT_EQ(stored().size(), ids.size());
}

TEST_F(NotificationsManagerObservingTest, TheServiceUpOnAWirelessDriveAndOnANASSeedsTheirSteps) {
    for (bool nas : {false, true}) {
        VLNotificationsManager::resetSharedInstance();
        ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
        neighbours->nas = nas;
        neighbours->connection->serviceOK = 1;
        neighbours->wifi = true;
        shared();
        EXPECT_EQ(storedCount(8), nas ? 0u : 1u) << nas;
        EXPECT_EQ(storedCount(9), 1u) << nas;
        EXPECT_EQ(storedCount(10), 1u) << nas;
        EXPECT_EQ(storedCount(7), 0u) << "Wi-Fi is up";
    }
}

TEST_F(NotificationsManagerTest, TheStepsArrayFollowsTheFullFlowFlagAndCompletion) {
    auto& m = freshManager();
    for (long step : {1L, 2L, 3L, 4L, 7L, 8L, 9L, 10L})
        handler.insertMessageNotification(messageData(step, 4, ""), context(), false);
    ASSERT_TRUE(handler.saveContextChanges(context()));
    const struct {
        const char* name;
        bool shownBefore;
        bool flowRunning;
        std::vector<long> complete;
        std::vector<long> steps;
    } cases[] = {
        {"never shown", false, false, {}, {1, 2, 3, 4, 7, 8, 9, 10}},
        {"never shown, some complete", false, false, {1, 2, 9}, {1, 3, 4, 7, 8, 10}},
        {"shown once, none complete", true, false, {}, {1, 4, 7, 8}},
        {"shown once, Welcome complete", true, false, {1}, {4, 7, 8}},
        {"shown once, all complete", true, false, {1, 2, 3, 4, 7, 8, 9, 10}, {}},
        {"flow running counts as shown", false, true, {4}, {1, 7, 8}},
    };
    const std::string shownKey = didAutoDisplayGettingStartedUserDefaultsKey();
    for (const auto& c : cases) {
        for (const auto& n : stored()) {
            const long id = n->notificationIdentifierType();
            n->setComplete(std::find(c.complete.begin(), c.complete.end(), id) != c.complete.end());
        }
        pf::UserDefaults::standardUserDefaults()->setBool(c.shownBefore, shownKey);
        neighbours->gettingStartedRunning = c.flowRunning;
        m.updateGettingStartedLessonsArray();
        EXPECT_EQ(m.gettingStartedStepsArray(), c.steps) << c.name;
        // Every listed step is open again.
        for (long step : c.steps) EXPECT_FALSE(storedOne(step)->complete()) << c.name << " " << step;
    }
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(shownKey);
}

TEST_F(NotificationsManagerTest, SetUpTasksFollowSupportSignInAndWhatIsStored) {
    auto& m = freshManager();
    enum Stored { None, Open, Complete };
    const struct {
        const char* name;
        long service;
        bool supported;
        bool signedIn;
        bool quillon;
        Stored before;
        bool answer;
        Stored after;
    } cases[] = {
        {"supported, not signed in, none stored", 1, true, false, false, None, true, Open},
        {"supported, signed in, none stored", 1, true, true, false, None, true, Complete},
        {"supported, signed in, open stored", 1, true, true, false, Open, false, Complete},
        {"supported, not signed in, open stored", 1, true, false, false, Open, false, Open},
        {"supported, complete stored", 1, true, false, false, Complete, false, Complete},
        {"unsupported, open stored", 1, false, false, false, Open, true, None},
        {"unsupported, complete stored", 1, false, true, false, Complete, false, Complete},
        {"unsupported, none stored", 1, false, false, false, None, false, None},
        {"no service, open stored", 0, true, false, false, Open, true, None},
        {"wireless drive generation", 1, true, false, true, Open, true, None},
    };
    for (long task : {12L, 13L}) {
        for (const auto& c : cases) {
            ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
            if (c.before != None) {
                auto data = *dictionaryRepresentationForIdentifierType(task);
                data.set("complete", c.before == Complete);
                handler.insertMessageNotification(data, context(), true);
            }
            neighbours->connection->serviceOK = c.service;
            neighbours->quillon = c.quillon;
            neighbours->cloudAuth = task == 13 && c.supported;
            neighbours->cloudStatus = task == 12 && c.supported;
            neighbours->dropboxStatus = false;
            neighbours->googleSignedIn = task == 13 && c.signedIn;
            neighbours->dropboxSignedIn = task == 12 && c.signedIn;
            EXPECT_EQ(m.setupTaskForItemWithIdentifier(task), c.answer) << task << " " << c.name;
            settle();
            const auto n = storedOne(task);
            const Stored after = !n ? None : n->complete() ? Complete : Open;
            EXPECT_EQ(after, c.after) << task << " " << c.name;
            if (n) {
                EXPECT_EQ(n->notificationType(), kVLNotificationTypeTask);
            }
        }
    }
    // The older Dropbox interface counts for the Dropbox task.
    ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
    neighbours->connection->serviceOK = 1;
    neighbours->quillon = false;
    neighbours->cloudStatus = false;
    neighbours->dropboxStatus = true;
    neighbours->cloudAuth = false;
    EXPECT_TRUE(m.isSetupTaskSupportedByFWForIdentifier(12));
    EXPECT_FALSE(m.isSetupTaskSupportedByFWForIdentifier(13));
    EXPECT_FALSE(m.isSetupTaskSupportedByFWForIdentifier(24));
    EXPECT_FALSE(m.isSetupTaskAlreadyPerformedForIdentifier(24));
    m.setupTasks();
    settle();
    EXPECT_EQ(storedIdentifiers(), (std::vector<long>{12}));
}

// MARK: - The landed seams

TEST_F(NotificationsManagerTest, InstalledTheManagerStandsBehindTheLandedSeams) {
    VLInstallNotificationCentre();
    VLNotificationCentre()->createNotificationsManager();
    auto m = VLNotificationsManager::existingInstance();
    ASSERT_TRUE(m);
    settle();
    ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));

    VLAlertNeighbour<VLAlertNotifications>()->addNotification("Alert", "Body %@", {}, {"x"}, 1, 24);
    VLDeviceStatusNoticesProvider::current()->addLowDiskSpaceNotification();
    VLDeviceStatusNoticesProvider::current()->addDatabaseIndexingNotification();
    VLDeviceStatusNoticesProvider::current()->addUnsecuredWirelessRouterConnectionNotification();
    VLNotificationCentre()->addLowBatteryNotification(12);
    VLNotificationCentre()->addFirmwareUpgradeNotification();
    VLNotificationCentre()->addZRVDeviceRebootNotification();
    settle();
    std::vector<long> ids = storedIdentifiers();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<long>{19, 20, 21, 24, 26, 27, 29}));
    EXPECT_EQ(std::dynamic_pointer_cast<VLMessageNotification>(storedOne(24))->messageParameters(), "x");

    VLNotificationCentre()->markNotificationAsCompleted(24, true);
    settle();
    EXPECT_TRUE(VLNotificationCentre()->checkIfNotificationIsCompleted(24));
    VLDeviceStatusNoticesProvider::current()->removeDatabaseIndexingNotification();
    VLDeviceStatusNoticesProvider::current()->removeLowDiskSpaceNotification();
    VLDeviceStatusNoticesProvider::current()->removeNotificationWithIdentifier(29);
    VLNotificationCentre()->removeLowBatteryNotification();
    VLNotificationCentre()->removeNotificationWithIdentifier(27);
    settle();
    ids = storedIdentifiers();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<long>{24, 26}));

    // The file operations' activity functions are the centre's.
    auto activities = VLActivityNotificationsProvider::current();
    EXPECT_EQ(activities->activityTypeFromFileOperationType(11), kVLActivityTypeRename);
    EXPECT_EQ(activities->stringFromActivityType(6), "kVLActivityTypeDelete");
    EXPECT_TRUE(
        activities->convertDictionaryForActivityNotification(pf::Dictionary{{"url", "u"}}).contains("sourceFiles"));
    const pf::Value row = activities->dummyActivityItem(6, 2, 0.5, pf::Dictionary{{"title", "t"}});
    auto item = row.objectAs<VLDummyActivityItem>();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->activityType(), 6);
    EXPECT_DOUBLE_EQ(item->progress(), 0.5);
    activities->addActivityNotification(kVLActivityTypeDelete, 6, pf::Dictionary{{"nrOfSourceItems", 3}});
    settle();
    EXPECT_EQ(storedCount(38), 1u);

    // From another thread the work is handed to the main thread.
    std::thread([] { VLNotificationCentre()->addLowBatteryNotification(5); }).join();
    EXPECT_EQ(storedCount(19), 0u);
    settle();
    EXPECT_EQ(storedCount(19), 1u);

    VLUninstallNotificationCentre();
    EXPECT_FALSE(VLNotificationCentreServicesProvider::current());
    EXPECT_FALSE(VLActivityNotificationsProvider::current());
    VLNotificationCentre()->addZRVDeviceRebootNotification();
    settle();
    EXPECT_EQ(storedCount(27), 0u) << "uninstalled, the seams do nothing";
    // Without a manager the seams do nothing either.
    VLInstallNotificationCentre();
    VLNotificationsManager::resetSharedInstance();
    VLNotificationCentre()->addZRVDeviceRebootNotification();
    settle();
    EXPECT_EQ(storedCount(27), 0u);
    EXPECT_FALSE(VLNotificationCentre()->checkIfNotificationIsCompleted(24));
    VLUninstallNotificationCentre();
    VLAddObjectModelEntityAdder(VLAddNotificationModelEntities);  // the fixture's, taken out by the uninstall
}

}  // namespace
