// The media-server performer against the simulated device: listings and
// their order, new folders and the device's refusals, and uploads queued one
// after the other.

#include <filesystem>

#include "app/transfers/UploadTestSupport.h"
#include "app/transfers/VLUploadFileInfo.h"
#include "app/transfers/VLZRVOperationsPerformer.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEFolderItem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UUID.h"

namespace {

using uploadtest::UploadTest;

// An absent items value means no listing came, which differs from a listing with nothing in it.
// The error is kept apart because a refused listing has neither items nor error.
struct PerformerListing {
    bool done = false;
    std::string path;
    std::optional<VLZRVOperationsPerformer::Items> items;
    pf::ErrorPtr error;
    bool onMain = false;
};

// Puts the item's dynamic type in front of its title, so one comparison of strings checks kind,
// title and order together.
std::vector<std::string> performerTitles(const VLZRVOperationsPerformer::Items& items) {
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back((std::dynamic_pointer_cast<VLEFolderItem>(item) ? "folder " : "file ") + item->title);
    return out;
}

class OperationsPerformerTest : public UploadTest {
protected:
    // A null item asks for the top folder. The main loop is run here until the completion has
    // filled the result, so the caller can check it as if the call were synchronous.
    PerformerListing list(const std::shared_ptr<VLEFolderItem>& item) {
        PerformerListing result;
        performer->fetchFolderHierarchyForItem(item, device->baseURL(), nullptr,
                                               [&](const std::string& path, const auto& items, const pf::ErrorPtr& e) {
                                                   result = {true, path, items, e, pf::Thread::isMainThread()};
                                               });
        EXPECT_TRUE(wstest::runMainUntil([&] { return result.done; }));
        return result;
    }
    struct FolderResult {
        bool done = false;
        std::string path;
        pf::ErrorPtr error;
    };
    // Works like list(), but drops the device's value: the tests look at the path handed back and
    // the error.
    FolderResult makeFolder(const std::string& path) {
        FolderResult result;
        performer->createNewFolderWithPath(path, device->baseURL(), nullptr,
                                           [&](const std::string& p, const pf::Value&, const pf::ErrorPtr& e) {
                                               result = {true, p, e};
                                           });
        EXPECT_TRUE(wstest::runMainUntil([&] { return result.done; }));
        return result;
    }
    VLUploadFileInfo infoFor(const std::string& sourcePath, const std::string& destination) {
        VLUploadFileInfo info;
        info.sourceFilePath = sourcePath;
        info.destinationFilePath = destination;
        info.deviceAddress = device->baseURL();
        return info;
    }

    std::shared_ptr<VLZRVOperationsPerformer> performer = VLZRVOperationsPerformer::create();
};

TEST_F(OperationsPerformerTest, ListingsUnderstandBothShapesAndSortFoldersFirst) {
    // The folders come as c, A, b and the files as z.txt, B.png, so keeping the device's order
    // would fail.
    const pf::Value folders = pf::Array{pf::Dictionary{{"name", "c"}, {"url", "/static/Data/c"}},
                                        pf::Dictionary{{"name", "A"}, {"url", "/static/Data/A"}},
                                        pf::Dictionary{{"name", "b"}, {"url", "/static/Data/b"}}};
    const pf::Value files = pf::Array{pf::Dictionary{{"name", "z.txt"}, {"url", "/static/Data/z.txt"}},
                                      pf::Dictionary{{"name", "B.png"}, {"url", "/static/Data/B.png"}}};
    const std::vector<std::string> expected{"folder A", "folder b", "folder c", "file B.png", "file z.txt"};
    // The same five entries in three shapes, so one expected list serves them all. In the last
    // case "folder" holds a string instead of an array, and the folders have to come from the
    // "folders" key beside "items".
    struct Case {
        const char* what;
        pf::Value data;
    } cases[] = {
        {"flat", pf::Dictionary{{"items", files}, {"folders", folders}}},
        {"grouped", pf::Dictionary{{"items", pf::Dictionary{{"folder", folders}, {"other", files}}}}},
        {"grouped, folders beside",
         pf::Dictionary{{"items", pf::Dictionary{{"folder", "none"}, {"other", files}}}, {"folders", folders}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the previous round's requests, so the count of one below belongs to this case
        // alone.
        device->clearRequests();
        device->replaceData("folderViewAllFiles.psp", c.data);
        const PerformerListing result = list(nullptr);
        ASSERT_TRUE(result.items);
        EXPECT_EQ(performerTitles(*result.items), expected);
        // Index 3 is B.png, the first entry after the three folders.
        auto png = std::dynamic_pointer_cast<VLEFileItem>((*result.items)[3]);
        ASSERT_TRUE(png);
        EXPECT_TRUE(png->UTIType.has_value());
        EXPECT_EQ(result.path, "/static/Data");
        EXPECT_TRUE(result.onMain);
        auto sent = device->requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].endpoint, "folderViewAllFiles.psp");
        // The raw parameter is compared, so the slashes must travel as %2F; a decoded comparison
        // would not notice plain ones.
        EXPECT_EQ(sent[0].rawParams(), std::vector<std::string>{"url=%2Fstatic%2FData"});
    }
}

TEST_F(OperationsPerformerTest, FolderListingsNameTheFolderAndItsId) {
    // An empty id must leave dirId out altogether, while "17" adds dirId=17 after the url. The
    // parameters are compared as a list, so their order counts too.
    for (const char* id : {"", "17"}) {
        SCOPED_TRACE(id);
        device->clearRequests();
        auto folder =
            VLEFolderItem::create(pf::Dictionary{{"name", "Videos"}, {"url", "/static/Data/Videos"}, {"id", id}});
        const PerformerListing result = list(folder);
        EXPECT_TRUE(result.items);
        auto sent = device->requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].endpoint, "directoryList.psp");
        std::vector<std::string> params{"url=%2Fstatic%2FData%2FVideos"};
        if (*id) params.push_back(std::string("dirId=") + id);
        EXPECT_EQ(sent[0].rawParams(), params);
    }
    // Three ways an answer can end: a lower-case "ok" still counts as success, "FAIL" gives
    // neither items nor error, and a dropped connection gives an error without items.
    device->replyWithStat("folderViewAllFiles.psp", "ok");
    EXPECT_TRUE(list(nullptr).items);
    device->replyWithStat("folderViewAllFiles.psp", "FAIL");
    const PerformerListing refused = list(nullptr);
    EXPECT_FALSE(refused.items);
    EXPECT_FALSE(refused.error);
    device->closeConnection("folderViewAllFiles.psp", -1);
    const PerformerListing cut = list(nullptr);
    EXPECT_FALSE(cut.items);
    EXPECT_TRUE(cut.error);
}

TEST_F(OperationsPerformerTest, NewFoldersReportTheDevicesLastFailCode) {
    // No code means that no error is expected, while 0 means an error whose code is 0. With fail
    // codes 3 and 7 the error carries 7, the last in the list; a refusal without a list, an HTML
    // error page and a body that is not JSON come out as 0.
    struct Case {
        const char* what;
        pf::Dictionary rule;
        std::optional<long> code;
    } cases[] = {
        {"made",
         {{"action", "raw"}, {"body", R"({"stat":"OK","data":{"failed":0}})"}, {"contentType", "application/json"}},
         std::nullopt},
        {"two refused",
         {{"action", "raw"},
          {"body", R"({"stat":"OK","data":{"failed":2,"failedFolders":[{"failCode":3},{"failCode":7}]}})"},
          {"contentType", "application/json"}},
         7},
        {"refused, no list",
         {{"action", "raw"}, {"body", R"({"data":{"failed":1}})"}, {"contentType", "application/json"}},
         0},
        {"HTML 500", {{"action", "nonjson"}, {"status", 500}}, 0},
        {"not JSON", {{"action", "raw"}, {"body", "<html>ok</html>"}, {"contentType", "text/html"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device->clearRequests();
        // The case is const, so the endpoint is added to a copy of its rule.
        pf::Dictionary rule = c.rule;
        rule.set("endpoint", "createFolder.psp");
        device->script(rule);
        // The path goes in already encoded. The completion gets it decoded, with a plain space,
        // and the body below has it encoded afresh, slashes included; encoding the input as it
        // stands would have sent %2520 for the space.
        const FolderResult result = makeFolder("/static/Data/New%20One");
        EXPECT_EQ(result.path, "/static/Data/New One");
        if (c.code) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->domain(), VLECreateFolderErrorDomain);
            EXPECT_EQ(result.error->code(), *c.code);
        } else {
            EXPECT_FALSE(result.error);
        }
        auto sent = device->requests();
        // One request also in the failing cases, so a refusal or an unreadable answer is not
        // followed by a second attempt.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(sent[0].body, "folders=[\"%2Fstatic%2FData%2FNew%20One\"]");
        EXPECT_EQ(sent[0].header("Content-Length"), std::to_string(sent[0].body.size()));
    }
}

TEST_F(OperationsPerformerTest, UploadsRunOneAfterTheOtherAndLeaveTheListWhenDone) {
    const std::string first = pftest::patternBytes(700 * 1024);
    const std::string second = pftest::patternBytes(300 * 1024, 7);
    pftest::writeFile(library->stored("second.bin"), second);  // already there: skipped
    const std::string a =
        performer->uploadFileWithInfo(infoFor(source("first.bin", first), "/static/Data/Videos/first.bin"), recorder);
    // A delegate of its own, so each upload's outcome is counted apart.
    auto secondRecorder = std::make_shared<uploadtest::RecordingUploadDelegate>();
    const std::string b = performer->uploadFileWithInfo(
        infoFor(source("second.bin", second), "/static/Data/Videos/second.bin"), secondRecorder);
    // The returned names identify the operations, so they must differ; the first also has to parse
    // as a UUID.
    EXPECT_NE(a, b);
    EXPECT_TRUE(pf::UUID::fromString(a).has_value());
    ASSERT_TRUE(recorder->waitForOutcome());
    ASSERT_TRUE(secondRecorder->waitForOutcome());
    // The two outcomes alone don't show that the operations have left the queue, which the count
    // of zero below relies on.
    performer->operationsQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(secondRecorder->finished, 1);
    EXPECT_EQ(pftest::readFile(library->stored("first.bin")), first);
    // Two HEAD checks but one upload: the file that is already stored finishes without sending its
    // bytes, and its delegate is still told that it finished.
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(heads(), 2);
    EXPECT_EQ(performer->uploadOperationsCount(), 0u);
    // One at a time: the second's check came after the first's upload.
    auto sent = device->requests();
    // The whole sequence is the check of first.bin, its upload, then the check of second.bin. Had
    // the uploads run side by side, the second check could have come before the first upload.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].method, "HEAD");
    EXPECT_EQ(sent[1].endpoint, "upload.psp");
    EXPECT_EQ(sent[2].path, "/static/Data/Videos/second.bin");
}

TEST_F(OperationsPerformerTest, OperationsForADeviceAndThoseThatStay) {
    // While the queue is suspended nothing starts, so the operations can be inspected and
    // cancelled without any request to the two made-up addresses.
    performer->operationsQueue()->setSuspended(true);
    auto info = infoFor(source("x.txt", "x"), "/static/Data/Videos/x.txt");
    info.deviceAddress = "http://192.168.1.50";
    performer->uploadFileWithInfo(info, recorder);
    // The same info is changed and used again. The single match for .50 below holds because the
    // first operation keeps the address it was given.
    info.deviceAddress = "http://192.168.1.5";
    info.destinationFilePath = "/static/Data/Videos/y.txt";
    info.setUser("u");
    performer->uploadFileWithInfo(info, recorder);
    auto operations = performer->uploadOperations();
    ASSERT_EQ(operations.size(), 2u);
    // The destination is split after its last slash: "/static/Data/Videos/x.txt" gives the folder
    // with the slash kept, and the rest is the file name.
    EXPECT_EQ(operations[0]->destinationPath, "/static/Data/Videos/");
    EXPECT_EQ(operations[1]->destinationFileName, "y.txt");
    EXPECT_TRUE(operations[0]->checkSimilarSize);
    EXPECT_FALSE(operations[1]->authentication);  // a user without a password is no credential
    EXPECT_EQ(operations[0]->sourceFile->size, 1);
    // The address is matched as a substring, so .5 also finds .50.
    EXPECT_EQ(performer->uploadOperationsForDevice("192.168.1.5").size(), 2u);
    EXPECT_EQ(performer->uploadOperationsForDevice("192.168.1.50").size(), 1u);
    // No address matches nothing, rather than every operation.
    EXPECT_TRUE(performer->uploadOperationsForDevice(std::nullopt).empty());
    performer->cancelOperationWithName(operations[1]->name());
    EXPECT_TRUE(operations[1]->isCancelled());
    EXPECT_FALSE(operations[0]->isCancelled());
    // Both must be cancelled before the queue resumes, or the remaining one would start and try
    // its address. Cancelled operations leave the list, hence the zero below.
    operations[0]->cancel();
    performer->operationsQueue()->setSuspended(false);
    performer->operationsQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(performer->uploadOperationsCount(), 0u);

    // Not enough space is no final state for the list.
    VLUploadOperation::setFreeDiskSpaceReader([] { return std::uint64_t(1); });
    performer->uploadFileWithInfo(infoFor(source("full.txt", "full"), "/static/Data/Videos/full.txt"), recorder);
    performer->operationsQueue()->waitUntilAllOperationsAreFinished();
    // The queue is finished, yet the operation stays listed and can still be found by its device,
    // unlike finished and cancelled ones.
    ASSERT_EQ(performer->uploadOperationsCount(), 1u);
    EXPECT_EQ(performer->uploadOperations()[0]->uploadState(), VLUploadStateNotEnoughSpace);
    EXPECT_EQ(performer->uploadOperationsForDevice(device->baseURL()).size(), 1u);
}

TEST_F(OperationsPerformerTest, ServiceStatusGivesAnEmptyAnswerOnFailure) {
    // The completion may run on another thread, so the answer is handed over under a lock. The
    // wait blocks the calling thread instead of running the main loop, so an answer posted to the
    // main thread would not arrive within the 30 seconds.
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<pf::Value> answer;
    auto ask = [&] {
        // Cleared before each request, so the second wait cannot be satisfied by the first answer.
        answer.reset();
        performer->serviceStatusRequestWithIP(device->address(), nullptr, [&](const pf::Value& value) {
            std::lock_guard lock(mutex);
            answer = value;
            answered.notify_all();
        });
        std::unique_lock lock(mutex);
        EXPECT_TRUE(answered.wait_for(lock, std::chrono::seconds(30), [&] { return answer.has_value(); }));
    };
    ask();
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["stat"].stringValue(), "OK");
    EXPECT_EQ(device->requests().back().endpoint, "serviceStatus.psp");
    device->closeConnection("serviceStatus.psp", -1);
    ask();
    // After a dropped connection the completion still comes, with an empty dictionary and not an
    // empty value, so a caller can look up "stat" without a check of its own.
    ASSERT_TRUE(answer && answer->dictionary());
    EXPECT_TRUE(answer->dictionary()->empty());
}

}  // namespace
