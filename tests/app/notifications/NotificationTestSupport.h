/*
 * Lets a test steer the notifications manager by writing plain fields: the fakes answer its
 * questions about the device and the transfers, and the fixture registers them through
 * process-wide providers before it opens the store. The manager then works against a real
 * application delegate and a real database file. Results can be read in two ways: the stored
 * helpers fetch through the delegate's context, while the sqlite function asks a separate process
 * and so sees only what has reached the file. Teardown runs in a fixed order, with the manager
 * gone and the main loop drained before the delegate and the fakes are replaced.
 */
#pragma once

// Shared pieces of the notification centre's tests: a connection stand-in
// whose "UID" and "serviceOK" can be observed, fake neighbours and
// transfers, and a fixture with a temporary home whose application delegate
// opens Model.sqlite with the notification entities in its model.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "app/notifications/VLActivityNotification.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLFlowNotification.h"
#include "app/notifications/VLMessageNotification.h"
#include "app/notifications/VLNotificationDetail.h"
#include "app/notifications/VLNotificationModel.h"
#include "app/notifications/VLNotificationTemplates.h"
#include "app/notifications/VLNotificationUtils.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/store/FetchRequest.h"
#include "support/TestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace notiftest {

/// The connection manager as the notifications manager observes it.
class FakeConnection : public pf::Observable {
public:
    std::optional<std::string> uid;
    long serviceOK = 0;

    // The assignment sits between the two change calls so that observers are told of it. Writing
    // the field directly, as SetUp does, changes the value without any notice.
    void setUID(std::optional<std::string> value) {
        willChangeValueForKey(kVLUID);
        uid = std::move(value);
        didChangeValueForKey(kVLUID);
    }
    void setServiceOK(long value) {
        willChangeValueForKey(kVLServiceOK);
        serviceOK = value;
        didChangeValueForKey(kVLServiceOK);
    }
    // Observers that look the value up by key get the current field. A missing UID becomes an
    // empty value, not an empty string, and keys other than these two go to the base class.
    pf::Value valueForKey(const std::string& key) const override {
        if (key == kVLUID) return uid ? pf::Value(*uid) : pf::Value();
        if (key == kVLServiceOK) return pf::Value(static_cast<long long>(serviceOK));
        return pf::Observable::valueForKey(key);
    }
};

/// Everything the manager asks of its neighbours, answered from fields.
class FakeNeighbours : public VLNotificationsManagerAppNeighbours {
public:
    // UID() and serviceOK() read this same object, so what the manager asks for and what it
    // observes cannot disagree. It must not be null, because both dereference it.
    std::shared_ptr<FakeConnection> connection = std::make_shared<FakeConnection>();
    bool wifi = true;
    bool nas = false;
    bool quillon = false;
    std::string deviceName = "Living room drive";
    bool uploadSupported = true;
    bool cloudAuth = false;
    bool cloudStatus = false;
    bool dropboxStatus = false;
    bool dropboxSignedIn = false;
    bool googleSignedIn = false;
    bool gettingStartedRunning = false;
    bool ratingMet = false;
    /// The network manager's file operations; `landedFileOperations` asks the real one.
    bool landedFileOperations = false;
    // The count is not derived from the rows below; a test that needs them to agree sets both.
    long fileOperations = 0;
    pf::Array fileOperationRows;

    std::shared_ptr<pf::Observable> connectionManager() const override { return connection; }
    std::optional<std::string> UID() const override { return connection->uid; }
    long serviceOK() const override { return connection->serviceOK; }
    bool wifiUP() const override { return wifi; }
    bool isConnectedToNASDevice() const override { return nas; }
    bool isQuillonDevice() const override { return quillon; }
    std::string currentDeviceName() const override { return deviceName; }
    std::string connectedZRVModelName() const override { return "Model Z"; }
    bool isUploadSupported() const override { return uploadSupported; }
    bool isGetCloudAuthUrlSupported() const override { return cloudAuth; }
    bool isGetCloudStatusSupported() const override { return cloudStatus; }
    bool isGetDropboxStatusSupported() const override { return dropboxStatus; }
    bool isLoggedIn(long cloudType) const override {
        // The conditional binds last, so type 1 gives googleSignedIn and everything else takes the
        // second branch: types 0 and 2 share dropboxSignedIn, and a type such as 3 is false
        // whatever the fields say.
        return cloudType == 1 ? googleSignedIn : (cloudType == 0 || cloudType == 2) && dropboxSignedIn;
    }
    bool isDuringGettingStartedFlow() const override { return gettingStartedRunning; }
    bool ratingConditionsHaveBeenMet() const override { return ratingMet; }
    long retrieveNumberOfFileOperationRequests() const override {
        // The class name in front of the call switches off virtual dispatch, so the base version
        // runs; without it this override would call itself forever.
        return landedFileOperations ? VLNotificationsManagerAppNeighbours::retrieveNumberOfFileOperationRequests()
                                    : fileOperations;
    }
    pf::Array retrieveFileOperationRequestsConvertInDummyItems(bool convert) const override {
        return landedFileOperations
                   ? VLNotificationsManagerAppNeighbours::retrieveFileOperationRequestsConvertInDummyItems(convert)
                   : fileOperationRows;
    }
};

/// The transfers: counts and rows from fields; what was asked is recorded.
class FakeTransfers : public NullNotificationTransfers {
public:
    // Like the file operation count, these numbers are independent of the row arrays, so a test
    // can give a count without building rows.
    long downloads = 0;
    long uploads = 0;
    long imports = 0;
    long autoUploads = 0;
    bool autoUploadSupported = true;
    pf::Array downloadRows;
    pf::Array uploadRows;
    pf::Array importRows;
    // One entry per row request, in call order, spelling out the flags: "downloads convert attach"
    // or "uploads raw". Imports have no attach part, and the count getters record nothing.
    std::vector<std::string> calls;
    // Addresses only, kept to check which item was detached. They do not keep the item alive, so
    // compare them and do not dereference them once the item may be gone.
    std::vector<const VLDummyActivityItem*> detachedDownloads;
    std::vector<const VLDummyActivityItem*> detachedUploads;

    long retrieveNumberOfDownloadRequests() const override { return downloads; }
    long retrieveNumberOfUploadRequests() const override { return uploads; }
    long retrieveNumberOfImportRequests() const override { return imports; }
    long totalNumberOfAutouploads() const override { return autoUploads; }
    bool isAutoUploadSupported() const override { return autoUploadSupported; }
    pf::Array retrieveDownloadRequestsConvertInDummyItems(bool convert, bool attach) override {
        calls.push_back(std::string("downloads ") + (convert ? "convert" : "raw") + (attach ? " attach" : ""));
        return downloadRows;
    }
    pf::Array retrieveUploadRequestsConvertInDummyItems(bool convert, bool attach) override {
        calls.push_back(std::string("uploads ") + (convert ? "convert" : "raw") + (attach ? " attach" : ""));
        return uploadRows;
    }
    pf::Array retrieveImportRequestsAndConvertInDummyItems(bool convert) override {
        calls.push_back(std::string("imports ") + (convert ? "convert" : "raw"));
        return importRows;
    }
    void removeDownloadProgressDelegateItem(const VLDummyActivityItem& item) override {
        detachedDownloads.push_back(&item);
    }
    void removeUploadProgressDelegateItem(const VLDummyActivityItem& item) override {
        detachedUploads.push_back(&item);
    }
};

// Worked out on each call, also when used as a default argument, so it follows the home in force
// at that moment.
inline std::string storePath() {
    return pf::Home::documents() + "/Model.sqlite";
}

/// Runs the sqlite3 command-line tool on the store file; its output without the last line break.
inline std::string sqlite(const std::string& query, const std::string& path = storePath()) {
    // The shell sees the query inside double quotes: single-quoted SQL literals pass through, but
    // a double quote, a dollar sign or a backtick would be interpreted by the shell. Error output
    // is merged in, so a failing query returns its message as the text a test compares.
    const std::string command = "sqlite3 -batch -noheader '" + path + "' \"" + query + "\" 2>&1";
    std::string out;
    // If the process cannot be started the result is empty, the same as for a query without rows.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // Breaks between rows stay: two rows 1 and 2 come back as "1\n2".
    return out;
}

/// A temporary home, a manual clock, the application delegate on Model.sqlite
/// with the notification entities, fake neighbours and transfers, and the
/// bundle's templates. Everything is put back afterwards.
class NotificationStoreFixture : public pftest::HomeTest {
protected:
    void SetUp() override {
        // Has to come before openStore(), so that the model the store opens with already holds
        // these entities.
        VLAddObjectModelEntityAdder(VLAddNotificationModelEntities);
        VLNotificationTemplates::setResourcePathForTesting(std::nullopt);
        VLNotificationsManagerNeighboursProvider::setCurrent(neighbours);
        VLNotificationTransfersProvider::setCurrent(transfers);
        // Matches the default device of messageData(), so notifications built from it belong to
        // the connected device.
        neighbours->connection->uid = "UID-A";
        neighbours->connection->serviceOK = 1;
        // A failed assertion in there returns from openStore() alone, but since it is recorded
        // during SetUp the test body is skipped.
        openStore();
    }
    void TearDown() override {
        // The managers go first, then the loop runs whatever they left queued while the delegate
        // and the fakes are still in place.
        manager.reset();
        VLNotificationsManager::resetSharedInstance();
        pf::test::runUntilIdle();
        VLAppDelegateProvider::setCurrent(nullptr);
        app.reset();
        // Rows the fixture's fakes still hold let go of their transfers when the fixture goes.
        VLNotificationTransfersProvider::setCurrent(std::make_shared<NullNotificationTransfers>());
        VLNotificationsManagerNeighboursProvider::setCurrent(std::make_shared<VLNotificationsManagerAppNeighbours>());
        VLNotificationTemplates::setResourcePathForTesting(std::nullopt);
        // Balances the registration in SetUp; otherwise the adder would stay registered for later
        // tests in the same process.
        VLRemoveObjectModelEntityAdder(VLAddNotificationModelEntities);
    }

    /// A new store stack on the same file, as after a restart.
    void openStore() {
        // The old stack is released before the new one is built, so the fixture does not hold two
        // on one file. A manager made by freshManager() is left as it is.
        VLAppDelegateProvider::setCurrent(nullptr);
        app.reset();
        app = std::make_shared<VLPelloranAppDelegate>();
        VLAppDelegateProvider::setCurrent(app);
        ASSERT_TRUE(app->persistentStoreCoordinator());
    }
    // Belongs to the current delegate, so ask again after openStore() instead of keeping the
    // earlier pointer.
    pf::ManagedObjectContextPtr context() { return app->managedObjectContext(); }

    /// A manager of its own (not the shared one, and not seeded).
    VLNotificationsManager& freshManager() {
        // Built on first use and then reused for the test, which leaves room to set the fakes'
        // fields before the manager is constructed.
        if (!manager) manager = std::make_shared<VLNotificationsManager>();
        return *manager;
    }

    /// Every stored notification, in the default order.
    VLNotificationList stored() { return handler.fetchAllNotifications(context()).value_or(VLNotificationList{}); }
    // Keeps the order of stored() and repeats an identifier for each row that has it.
    std::vector<long> storedIdentifiers() {
        std::vector<long> out;
        for (const auto& n : stored()) out.push_back(n->notificationIdentifierType());
        return out;
    }
    std::size_t storedCount(long identifierType) {
        // A failed fetch counts as 0, just like no match.
        auto found = handler.fetchNotificationsForIdentifierType(identifierType, context());
        return found ? found->size() : 0;
    }
    std::shared_ptr<VLGenericNotification> storedOne(long identifierType) {
        auto found = handler.fetchNotificationsForIdentifierType(identifierType, context());
        // Gives the first match only, so check storedCount() as well where duplicates matter. Null
        // stands for both no match and a failed fetch.
        return found && !found->empty() ? found->front() : nullptr;
    }

    // Declared first and therefore destroyed last of these members, so the manual clock outlasts
    // the delegate and the manager.
    pf::test::ManualClockScope clock;
    std::shared_ptr<FakeNeighbours> neighbours = std::make_shared<FakeNeighbours>();
    std::shared_ptr<FakeTransfers> transfers = std::make_shared<FakeTransfers>();
    std::shared_ptr<VLPelloranAppDelegate> app;
    std::shared_ptr<VLNotificationsManager> manager;
    VLNotificationsPersistenceHandler handler;
};

/// A message notification's dictionary.
inline pf::Dictionary messageData(long identifierType, long type = kVLNotificationTypeAlert,
                                  const std::string& deviceID = "UID-A") {
    // Identifier and type are stored in their string forms, while the title carries the plain
    // number: identifier 7 gives "Title 7", which tells several notifications apart in one test.
    return pf::Dictionary{{kVLNotificationIdentifierTypeKey, stringFromNotificationIdentifierType(identifierType)},
                          {kVLNotificationTypeKey, stringFromNotificationType(type)},
                          {kVLNotificationDeviceIDKey, deviceID},
                          {kVLNotificationTitleKey, "Title " + std::to_string(identifierType)},
                          {kVLNotificationMessageKey, "Message"}};
}

}  // namespace notiftest
