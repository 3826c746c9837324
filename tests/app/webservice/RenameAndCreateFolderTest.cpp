// Renaming on both API revisions (the rename marks, the user info, the
// polled end) and folder creation outcomes.

#include <gtest/gtest.h>

#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "app/webservice/VLWebServiceOperationItems.h"
#include "support/FileOperationFakes.h"

namespace {

using namespace wstest;

struct Delegate : VLFileOperationAPIDelegate {
    std::vector<std::string> calls;
    pf::ErrorPtr error;
    void renameFileOrFolderAPIFinished() override { calls.push_back("renameFinished"); }
    void renameFileOrFolderFailedWithError(const pf::ErrorPtr& e) override {
        calls.push_back("renameFailed");
        error = e;
    }
    void createFolderAPIFinished() override { calls.push_back("createFolderFinished"); }
};

class RenameAndCreateFolderTest : public FileOperationTest {
protected:
    std::shared_ptr<VLFileOperationAPI> api() {
        auto a = fileOperations();
        a->setDelegate(delegate);
        return a;
    }
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(RenameAndCreateFolderTest, AFolderRenamedOnTheOldRevisionEndsWithTheReply) {
    auto a = api();
    a->renameFileOrFolder(std::make_shared<FakeFile>(true, "Holiday", "/static/Data/Holiday%20Pics"), "Trips");
    EXPECT_EQ(renames->screens, (std::vector<long>{3}));
    EXPECT_EQ(renames->markItem, pf::Value("Music > Albums"));
    ASSERT_EQ(links().size(), 1u);
    const VLWebServiceCall& call = link().call();
    EXPECT_EQ(call.endpoint, "renameFileOrFolder.psp");
    EXPECT_FALSE(call.postForm);
    EXPECT_FALSE(call.isFileOperationRequest);
    EXPECT_EQ(call.tag, VLFileOperationAPI::kRenameTag);
    EXPECT_EQ(call.wireParameters(), (std::vector<std::string>{"url=/static/Data/Holiday%20Pics", "newName=Trips"}));

    link().finish(okReply("{}"));
    ASSERT_EQ(notifications.names(), (std::vector<std::string>{kVLRenameFileOrFolderFinishedNotification}));
    const pf::Dictionary& info = notifications.posted[0].userInfo;
    EXPECT_EQ(info[kVLWSOldName], pf::Value("Holiday"));
    EXPECT_EQ(info[kVLWSNewName], pf::Value("Trips"));
    EXPECT_TRUE(info["type"].boolValue());
    EXPECT_EQ(info[kVLNotificationActivityNrOfSourceItemsKey].integerValue(), 1);
    EXPECT_EQ(info[kVLNotificationActivityTypeKey], pf::Value("activity-8"));
    EXPECT_TRUE(info[kVLNotificationCreationTimeKey].isDate());
    ASSERT_EQ(activities->added.size(), 1u);
    EXPECT_EQ(activities->added[0].type, VLActivityTypeRename);
    EXPECT_EQ(activities->added[0].status, VLActivityStatusComplete);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"renameFinished"}));
    EXPECT_EQ(records->resumes, 1);
    EXPECT_EQ(renames->screens, (std::vector<long>{3, -1}));
}

TEST_F(RenameAndCreateFolderTest, AFileRenamedOnRevisionOnePointOneIsPolledAndEndsOnlyMoreThanThreeSecondsLater) {
    renames->revision11 = true;
    auto a = api();
    a->renameFileOrFolder(std::make_shared<FakeFile>(false, "a.txt", "/static/Data/a.txt"), "b.txt");
    EXPECT_TRUE(registry->running.empty());
    EXPECT_TRUE(records->added.empty());

    link().finish(okReply(R"({"optID": 9})"));
    ASSERT_EQ(notifications.names(), (std::vector<std::string>{kVLFileOperationStartedNotification}));
    const VLBatchOperationPtr renamed = batchOf(notifications.posted[0]);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->operationType(), VLBatchOperationRename);
    EXPECT_EQ(renamed->fileOrFolderToBeRenamed(), "a.txt");
    EXPECT_EQ(renamed->finalNameOfFileOrFolder(), "b.txt");
    EXPECT_FALSE(renamed->isFolderType());
    EXPECT_EQ(records->updated.size(), 1u);

    advance(3);
    ASSERT_EQ(links().size(), 2u);
    link(1).finish(okReply(R"({"operationStatus": true, "progress": {"completed": 1, "failed": 0, "totalItems": 1}})"));
    // The device said it ended; the rename waits for a later poll.
    EXPECT_EQ(notifications.names().back(), kVLFileOperationGetProgressNotification);
    advance(3);
    ASSERT_EQ(links().size(), 3u);
    link(2).finish(okReply(R"({"operationStatus": true, "progress": {"completed": 1, "failed": 0, "totalItems": 1}})"));
    EXPECT_EQ(notifications.names().back(), kVLFileOperationGetProgressNotification);
    advance(3);
    ASSERT_EQ(links().size(), 4u);
    link(3).finish(okReply(R"({"operationStatus": true, "progress": {"completed": 1, "failed": 0, "totalItems": 1}})"));
    EXPECT_EQ(notifications.names().back(), kVLFileOperationsFinishedNotification);
    for (const std::string& n : notifications.names()) EXPECT_NE(n, kVLRenameFileOrFolderFinishedNotification);
    EXPECT_EQ(activities->added.back().type, 100 + VLBatchOperationRename);
    EXPECT_EQ(renames->markScreen, -1);
}

TEST_F(RenameAndCreateFolderTest, ANameWithEscapesIsNotEncodedTwiceAndNoDeviceMeansNoMarks) {
    renames->device = false;
    api()->renameFileOrFolder(std::make_shared<FakeFile>(false, "x", "/static/Data/x"), "My%20Doc & co");
    EXPECT_EQ(link().call().wireParameters()[1], "newName=My%20Doc%20%26%20co");
    EXPECT_TRUE(renames->screens.empty());
}

TEST_F(RenameAndCreateFolderTest, AFailedRenameReportsTheDeviceErrorEverywhere) {
    const struct {
        const char* name;
        bool refusal;
        long code;
    } cases[] = {{"refused", true, 47}, {"no reply", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        links().clear();
        notifications.posted.clear();
        activities->added.clear();
        delegate->calls.clear();
        auto a = api();
        a->renameFileOrFolder(std::make_shared<FakeFile>(false, "x", "/static/Data/x"), "y");
        for (int i = 0; i < 4; ++i) {
            if (c.refusal) {
                link().finish(R"({"stat": "FAIL", "code": 47, "message": "exists"})");
            } else {
                link().fail(transportError());
            }
        }
        EXPECT_EQ(link().retries, 3);
        EXPECT_EQ(a->retryCount(), 0);
        ASSERT_EQ(notifications.names(), (std::vector<std::string>{kVLRenameFileOrFolderFinishedNotification}));
        const pf::ErrorPtr error = notifications.posted[0].userInfo[kVLFetchContentErrorKey].objectAs<pf::Error>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), "QuillonError");
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"renameFailed"}));
        EXPECT_EQ(delegate->error, error);
        ASSERT_EQ(activities->added.size(), 1u);
        EXPECT_EQ(activities->added[0].status, VLActivityStatusFailed);
        EXPECT_EQ(renames->markScreen, -1);
        ASSERT_EQ(analytics->failures.size(), 1u);
        EXPECT_EQ(analytics->failures[0].rfind("Rename file or folder (renameFileOrFolder.psp) - failed", 0), 0u);
        analytics->failures.clear();
    }
}

TEST_F(RenameAndCreateFolderTest, CreateFolderSendsOneFormAndNamesTheLastPathComponent) {
    const struct {
        const char* path;
        const char* name;
        const char* wire;
    } cases[] = {
        {"/static/Data/New%20Folder", "New%20Folder", R"(folders=["%2Fstatic%2FData%2FNew%20Folder"])"},
        {"/static/Data/Trailing/", "", R"(folders=["%2Fstatic%2FData%2FTrailing%2F"])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        links().clear();
        notifications.posted.clear();
        api()->createNewfolderWithPath(c.path);
        const VLWebServiceCall& call = link().call();
        EXPECT_EQ(call.endpoint, "createFolder.psp");
        EXPECT_TRUE(call.postForm);
        EXPECT_EQ(call.wireParameters(), (std::vector<std::string>{c.wire}));
        EXPECT_EQ(call.headers, (std::vector<std::pair<std::string, std::string>>{{"Accept", "application/json"}}));
        link().finish(okReply(R"({"failed": 0})"));
        ASSERT_EQ(notifications.posted.size(), 1u);
        EXPECT_EQ(notifications.posted[0].userInfo[kVLWSName], pf::Value(c.name));
    }
}

TEST_F(RenameAndCreateFolderTest, CreateFolderOutcomes) {
    enum class Answer { Reply, Failure };
    const struct {
        const char* name;
        Answer answer;
        std::string body;
        bool succeeded;
        bool failedFolders;
        // The request failed as a whole: its error goes with the notice.
        bool error;
    } cases[] = {
        {"made", Answer::Reply, okReply(R"({"failed": 0})"), true, false, false},
        {"made, no count", Answer::Reply, okReply("{}"), true, false, false},
        {"one failed", Answer::Reply, okReply(R"({"failed": 1, "folders": ["/x"]})"), false, true, false},
        {"refused without a count", Answer::Reply, R"({"stat": "FAIL", "code": 12, "data": {"reason": 1}})", false,
         true, false},
        {"refused without data", Answer::Reply, R"({"stat": "FAIL", "code": 12})", false, false, true},
        {"not JSON", Answer::Reply, "<html>busy</html>", false, false, true},
        {"no reply", Answer::Failure, "", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        links().clear();
        notifications.posted.clear();
        activities->added.clear();
        analytics->events.clear();
        delegate->calls.clear();
        const int resumes = records->resumes;
        api()->createNewfolderWithPath("/static/Data/N");
        if (c.answer == Answer::Reply) {
            link().finish(c.body);
        } else {
            link().fail(transportError());
        }
        EXPECT_EQ(link().retries, 0);
        ASSERT_EQ(activities->added.size(), 1u);
        EXPECT_EQ(activities->added[0].type, VLActivityTypeCreateFolder);
        EXPECT_EQ(activities->added[0].status, c.succeeded ? VLActivityStatusComplete : VLActivityStatusFailed);
        ASSERT_EQ(notifications.names(), (std::vector<std::string>{kVLCreateNewFolderFinishedNotification}));
        const pf::Dictionary& info = notifications.posted[0].userInfo;
        EXPECT_EQ(info.contains(kVLActivityNotificationCreateFolderFailedKey), c.failedFolders);
        if (c.failedFolders) {
            EXPECT_EQ(info[kVLActivityNotificationCreateFolderFailedKey],
                      pf::JSON::JSONObjectWithString(c.body)["data"]);
        }
        EXPECT_EQ(info[kVLNotificationActivityTypeKey], pf::Value("activity-10"));
        auto error = info[kVLFetchContentErrorKey].objectAs<pf::Error>();
        EXPECT_EQ(error != nullptr, c.error);
        if (error && c.answer == Answer::Reply && c.body.front() == '{') {
            EXPECT_EQ(error->code(), 12) << "the device's refusal";
        }
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"createFolderFinished"}));
        EXPECT_EQ(records->resumes, resumes + 1);
        EXPECT_EQ(analytics->events.size(), c.succeeded ? 1u : 0u);
        if (c.succeeded) {
            EXPECT_EQ(analytics->events[0].action, kCurrentOperationTypeFileOperationCreateNewFolder);
            EXPECT_EQ(analytics->events[0].label, "CreateFolder");
        }
    }
}

}  // namespace
