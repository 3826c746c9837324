#pragma once

// Recording fakes of what the file-operation and playlist requests ask of
// later subsystems, the notifications they post, and a fixture that installs
// them with a manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WebServiceTestSupport.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLFileOperationAPI.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceOperationItems.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"

namespace wstest {

/// A file or folder the user picked, at a device path.
struct FakeFile : VLWebServiceFileItem {
    FakeFile(bool f, std::string n, std::string p) : folder(f), name(std::move(n)), path(std::move(p)) {}
    bool isFolderItem() const override { return folder; }
    std::string currentName() const override { return name; }
    std::string devicePath() const override { return path; }
    bool folder;
    std::string name, path;
};

struct FakeRecords : VLFileOperationRecords {
    std::vector<std::pair<VLBatchOperationPtr, bool>> added;
    std::vector<VLBatchOperationPtr> updated, removed;
    std::optional<std::string> storedUID;
    int pauses = 0, resumes = 0;
    std::vector<std::string> events;  // "pause" / "resume", in order

    void addDatabaseEntryForBatchOepration(const VLBatchOperationPtr& b, bool last) override {
        added.push_back({b, last});
    }
    void updateBatchOperation(const VLBatchOperationPtr& b, const pf::Value&) override { updated.push_back(b); }
    void removeDBEntryForBatchOperation(const VLBatchOperationPtr& b) override { removed.push_back(b); }
    std::optional<std::string> searchDBEntryForBatchOperation(const VLBatchOperationPtr&) override { return storedUID; }
    void pauseFileOperations() override {
        ++pauses;
        events.push_back("pause");
    }
    void resumeFileOperations() override {
        ++resumes;
        events.push_back("resume");
    }
};

struct FakeRegistry : VLBatchOperationRegistry {
    std::vector<VLBatchOperationPtr> running;
    int removals = 0;
    pf::Array selection;
    bool hasBatchOperations() const override { return !running.empty(); }
    void addBatchOperation(const VLBatchOperationPtr& b) override { running.push_back(b); }
    void removeBatchOperation(const VLBatchOperationPtr& b) override {
        ++removals;
        std::erase(running, b);
    }
    pf::Array localPlaylists() const override { return selection; }
};

struct FakeOwnership : VLDeviceOwnership {
    std::string owner = "Kitchen phone (c1)";
    std::vector<unsigned long> alerts;
    std::string ownerID() const override { return owner; }
    void showUnableToDeleteItems(unsigned long count) override { alerts.push_back(count); }
};

struct Activity {
    long type = 0;
    long status = 0;
    pf::Dictionary info;
};

struct FakeActivities : VLActivityNotifications {
    std::vector<Activity> added;
    int uiUpdates = 0;
    void addActivityNotification(long type, long status, const pf::Dictionary& info) override {
        added.push_back({type, status, info});
    }
    void updateNotificationsUI() override { ++uiUpdates; }
    // Operation types map to activity types 100 + type, so tests can tell them apart.
    long activityTypeFromFileOperationType(long operationType) const override { return 100 + operationType; }
    std::string stringFromActivityType(long activityType) const override {
        return "activity-" + std::to_string(activityType);
    }
};

struct FakeOperationApplication : VLFileOperationApplication {
    int disables = 0, enables = 0;
    void disableIdleTimer() override { ++disables; }
    void enableSystemIdleTimer() override { ++enables; }
};

struct FakeRenames : VLRenameServices {
    bool device = true;
    bool revision11 = false;
    pf::Value markItem;
    long markScreen = -1;
    std::vector<long> screens;  // every screen value set, in order
    bool hasCurrentDevice() const override { return device; }
    void setRenameInProgress(const pf::Value& item, long screen) override {
        markItem = item;
        markScreen = screen;
        screens.push_back(screen);
    }
    pf::Value lastNavigationItem() const override { return "Music > Albums"; }
    long retreiveLastAccsessedMainScreenType() const override { return 3; }
    bool isRevisionOfAPI(const std::string& api, const std::string& rev) const override {
        return revision11 && api == "renameFileOrFolder.psp" && rev == "1.1";
    }
};

inline const std::vector<std::string>& fileOperationNotifications() {
    static const std::vector<std::string> names = {
        kVLFileOperationStartedNotification,       kVLFileOperationGetProgressNotification,
        kVLFileOperationsFinishedNotification,     kVLFileOperationsFailedNotification,
        kVLRenameFileOrFolderFinishedNotification, kVLCreateNewFolderFinishedNotification,
    };
    return names;
}

/// Installs the fakes and a manual clock for one test.
class FileOperationTest : public WebServiceTest {
protected:
    void SetUp() override {
        WebServiceTest::SetUp();
        connection->uid = "UID-1";
        install<VLFileOperationRecords>(records);
        install<VLBatchOperationRegistry>(registry);
        install<VLDeviceOwnership>(ownership);
        install<VLActivityNotifications>(activities);
        install<VLFileOperationApplication>(application);
        install<VLRenameServices>(renames);
    }
    void TearDown() override {
        // Polls still scheduled go with the test.
        for (const auto& target : scheduled) pf::RunLoop::main().cancelPreviousPerformRequests(target.get());
        WebServiceTest::TearDown();
    }

    std::shared_ptr<VLFileOperationAPI> fileOperations() {
        auto api = VLFileOperationAPI::create();
        scheduled.push_back(api);
        return api;
    }
    void advance(double seconds) { clock.advance(seconds); }
    /// Lets the main thread run what is due now (zero-delay starts).
    void settle() {
        while (pf::RunLoop::main().runReadyWork()) {
        }
    }

    pf::test::ManualClockScope clock;
    std::shared_ptr<FakeRecords> records = std::make_shared<FakeRecords>();
    std::shared_ptr<FakeRegistry> registry = std::make_shared<FakeRegistry>();
    std::shared_ptr<FakeOwnership> ownership = std::make_shared<FakeOwnership>();
    std::shared_ptr<FakeActivities> activities = std::make_shared<FakeActivities>();
    std::shared_ptr<FakeOperationApplication> application = std::make_shared<FakeOperationApplication>();
    std::shared_ptr<FakeRenames> renames = std::make_shared<FakeRenames>();
    NotificationRecorder notifications{fileOperationNotifications()};
    std::vector<std::shared_ptr<VLFileOperationAPI>> scheduled;
};

/// The JSON document of a parameter (its value before encoding).
inline pf::Value jsonParameter(const VLWebServiceCall& call, const std::string& name) {
    const VLWebServiceParameter* p = call.parameter(name);
    return p ? pf::JSON::JSONObjectWithString(p->value) : pf::Value();
}

/// The batch a notification carries.
inline VLBatchOperationPtr batchOf(const Posted& p) {
    return p.userInfo[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
}

}  // namespace wstest
