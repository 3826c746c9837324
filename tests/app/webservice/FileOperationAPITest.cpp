// File-operation batches: the copy split, the start delays and the hold on
// the file-operation queue, status polling every 3 s under a manual clock,
// and the activity each ending records.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/VLContentTypes.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "platform/foundation/Format.h"
#include "support/FileOperationFakes.h"

namespace {

using namespace wstest;

// Unsigned long long, so that products such as 600 * MiB are calculated in 64 bits. The split
// limit of 1 GiB is 1024 of these.
constexpr unsigned long long MiB = 1ULL << 20;

// The size is in bytes and decides how a copy is split. A folder is marked through the type, since
// its size may well be 0.
pf::Value entry(const std::string& url, unsigned long long size, long type = 1) {
    pf::Dictionary d;
    d.set("url", url);
    d.set("size", size);
    d.set("contentType", type);
    return pf::Value(d);
}

// Shares its name with the helper that reads a batch out of a notification; the arguments decide
// which is meant. The destination is set for every type, also for deletions, which do not send it.
VLBatchOperationPtr batchOf(long type, pf::Array items) {
    auto b = VLBatchOperation::create();
    b->setOperationType(type);
    b->setItems(std::move(items));
    b->setDestinationFolderURL("/static/Data/Target%20Folder");
    return b;
}

// Builds the reply to a status poll. The ended flag goes in as a bare JSON true or false, without
// quotes. Completed and failed are separate counts, so two of each make a total of 4.
std::string status(bool ended, int completed, int failed, int total) {
    return okReply(
        pf::format(R"({"operationStatus": %@, "progress": {"completed": %d, "failed": %d, "totalItems": %d}})",
                   ended ? "true" : "false", completed, failed, total));
}

/// The "files" the n-th request sent.
std::vector<std::string> filesOf(const VLWebServiceCall& call) {
    std::vector<std::string> out;
    const pf::Value doc = jsonParameter(call, "url");
    // A call without such a list gives an empty vector, so a comparison fails with a readable
    // difference and does not crash.
    if (const pf::Array* files = doc["data"]["files"].array())
        for (const pf::Value& f : *files) out.push_back(f.stringValue());
    return out;
}

class FileOperationAPITest : public FileOperationTest {
protected:
    /// Starts a move batch and lets it reach the device.
    VLBatchOperationPtr startMove(const std::shared_ptr<VLFileOperationAPI>& api, int index = 0) {
        // The index goes into the url, so batches started with different numbers can be told apart
        // in what is sent.
        auto b = batchOf(VLBatchOperationMove, {entry("/static/Data/m" + std::to_string(index), 10)});
        api->startBatchOperation(b);
        // Moves the clock over the delay that the first request of a series has. Without it
        // link(0) would not exist yet when the caller uses it.
        advance(VLFileOperationAPI::kFirstRequestDelay);
        return b;
    }
};

TEST_F(FileOperationAPITest, CopiesAreSplitBelowOneGibibyteAndLargeEntriesOrFoldersTravelAlone) {
    // The sum has to stay below 1024 MiB. 600 + 300 = 900 fits and another 200 would make 1100, so
    // "c" starts a new part. 512 + 512 is exactly 1024 and is split as well.
    const struct {
        const char* name;
        std::vector<pf::Value> entries;
        std::vector<std::vector<std::string>> requests;
    } cases[] = {
        {"600, 300 and 200 MiB",
         {entry("a", 600 * MiB), entry("b", 300 * MiB), entry("c", 200 * MiB)},
         {{"a", "b"}, {"c"}}},
        {"512 and 512 MiB reach the limit", {entry("a", 512 * MiB), entry("b", 512 * MiB)}, {{"a"}, {"b"}}},
        {"a 1 GiB entry goes first, alone",
         {entry("A", 100 * MiB), entry("B", 1ULL << 30), entry("C", 100 * MiB)},
         {{"B"}, {"A", "C"}}},
        {"an empty folder travels alone", {entry("f", 0, VLContentFolder)}, {{"f"}}},
        {"small files together", {entry("x", 1), entry("y", 2), entry("z", 3)}, {{"x", "y", "z"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Links and registered batches pile up over the rows, so both are emptied to let the
        // indexes and counts start from 0 again.
        links().clear();
        registry->running.clear();
        // A new object for each row starts a new series, so the first part has its 3 s delay every
        // time.
        auto api = fileOperations();
        api->startBatchOperation(batchOf(VLBatchOperationCopy, pf::Array(c.entries.begin(), c.entries.end())));
        advance(VLFileOperationAPI::kFirstRequestDelay);
        ASSERT_EQ(links().size(), c.requests.size());
        // The parts are made (and registered) in this order; the first waits
        // 3 s and the others start at once.
        ASSERT_EQ(registry->running.size(), c.requests.size());
        std::vector<std::vector<std::string>> made, sent;
        for (const VLBatchOperationPtr& part : registry->running) {
            std::vector<std::string> urls;
            for (const pf::Value& e : part->items()) urls.push_back(e["url"].stringValue());
            made.push_back(urls);
        }
        // Compared before any sorting, because the order in which the parts are made is fixed: the
        // 1 GiB entry comes ahead of "A" although it was listed after it.
        EXPECT_EQ(made, c.requests);
        for (std::size_t i = 0; i < c.requests.size(); ++i) {
            const VLWebServiceCall& call = link(i).call();
            EXPECT_EQ(call.endpoint, "fileOperation.psp");
            EXPECT_EQ(call.parameter("operation")->value, "COPY");
            EXPECT_TRUE(call.isFileOperationRequest);
            EXPECT_EQ(jsonParameter(call, "url")["data"]["count"].integerValue(),
                      static_cast<long long>(filesOf(call).size()));
            // The folder of its own is found through "files" too, so its url travels in the same
            // list as those of plain files.
            sent.push_back(filesOf(call));
        }
        // The first part made is the last one sent, since it alone has to wait. With {a, b} and
        // {c}, "c" goes out first, so both lists are sorted and only the grouping is compared.
        std::sort(sent.begin(), sent.end());
        std::sort(made.begin(), made.end());
        EXPECT_EQ(sent, made);
    }
}

TEST_F(FileOperationAPITest, AMoveIsOneRequestWithItsFieldsInOrder) {
    auto api = fileOperations();
    // Over 5 GiB in total and still one request: the limit of 1 GiB applies to copies and not to
    // moves.
    auto b = batchOf(VLBatchOperationMove, {entry("/static/Data/big", 5ULL << 30), entry("/static/Data/s", 1)});
    b->setOverwriteFlag(true);
    api->startBatchOperation(b);
    // The screen is kept awake and the batch is recorded as soon as the operation is started,
    // before the delay is over and anything has been sent.
    EXPECT_EQ(application->disables, 1);
    ASSERT_EQ(records->added.size(), 1u);
    EXPECT_EQ(records->added[0].first, b);
    advance(3);
    ASSERT_EQ(links().size(), 1u);
    const VLWebServiceCall& call = link().call();
    EXPECT_TRUE(call.postForm);
    // The operation type doubles as the tag of the request. Status polls have a tag of their own,
    // which is how the two kinds differ.
    EXPECT_EQ(call.tag, VLBatchOperationMove);
    EXPECT_EQ(call.wireParameters()[0], "operation=MOVE");
    // The destination goes as the device gave it.
    EXPECT_EQ(call.wireParameters()[1], "destinationUrl=/static/Data/Target%20Folder");
    EXPECT_EQ(call.wireParameters()[2], "forceOverwrite=1");
    // The list of entries comes last, after the short fields.
    EXPECT_EQ(call.parameterNames().back(), "url");
    EXPECT_EQ(filesOf(call), (std::vector<std::string>{"/static/Data/big", "/static/Data/s"}));
}

TEST_F(FileOperationAPITest, PlaylistDeletionsCarryOwnerAndTypeInsteadOfDestination) {
    const struct {
        long type;
        const char* kind;
    } cases[] = {{VLBatchOperationDeleteMusicPlaylists, "MUSIC"}, {VLBatchOperationDeletePhotoPlaylists, "PHOTO"}};
    for (const auto& c : cases) {
        links().clear();
        registry->running.clear();
        // A new object for each row, so the 3 s delay applies both times.
        fileOperations()->startBatchOperation(batchOf(c.type, {entry("/p.m3u", 1)}));
        advance(3);
        ASSERT_EQ(links().size(), 1u);
        const VLWebServiceCall& call = link().call();
        // Neither a destination nor an overwrite flag is sent, although the batch has a
        // destination set.
        EXPECT_EQ(call.parameterNames(), (std::vector<std::string>{"operation", "ownerId", "type", "url"}));
        EXPECT_EQ(call.wireParameters()[0], "operation=DELETEPLAYLIST");
        // The owner's name is escaped completely, brackets included: "(c1)" becomes %28c1%29.
        EXPECT_EQ(call.wireParameters()[1], "ownerId=Kitchen%20phone%20%28c1%29");
        // Both kinds use the same operation name, so this field alone tells the device which
        // playlists are meant.
        EXPECT_EQ(call.parameter("type")->value, c.kind);
    }
}

TEST_F(FileOperationAPITest, TheFirstRequestOfASeriesWaitsThreeSecondsAndTheNextGoesAtOnce) {
    auto api = fileOperations();
    api->startBatchOperation(batchOf(VLBatchOperationDelete, {entry("/a", 1)}));
    // Checked on both sides of the limit: nothing at 2.9 s, the request at 3.0 s.
    advance(2.9);
    EXPECT_TRUE(links().empty());
    advance(0.1);
    ASSERT_EQ(links().size(), 1u);

    // The first request is still unanswered, so the series is running and the new batch goes out
    // without the clock being moved.
    api->startBatchOperation(batchOf(VLBatchOperationDelete, {entry("/b", 1)}));
    settle();
    EXPECT_EQ(links().size(), 2u);
}

TEST_F(FileOperationAPITest, ABatchSentWhileTheFirstWaitsStartsAtOnce) {
    auto api = fileOperations();
    api->startBatchOperation(batchOf(VLBatchOperationDelete, {entry("/a", 1)}));
    // One second into the delay, which leaves two for the first batch.
    advance(1);
    api->startBatchOperation(batchOf(VLBatchOperationDelete, {entry("/b", 1)}));
    settle();
    // The second batch overtakes the waiting one. The delay belongs to the first request and does
    // not hold up those behind it.
    ASSERT_EQ(links().size(), 1u);
    EXPECT_EQ(filesOf(link(0).call()), (std::vector<std::string>{"/b"}));
    // 1 + 2 = 3 s: the later batch has neither shortened nor restarted the first one's delay.
    advance(2);
    ASSERT_EQ(links().size(), 2u);
    EXPECT_EQ(filesOf(link(1).call()), (std::vector<std::string>{"/a"}));
}

TEST_F(FileOperationAPITest, TheQueueIsHeldFromTheRequestsStartUntilTheOperationEnds) {
    auto api = fileOperations();
    auto b = startMove(api);
    // Handing the request to the link does not hold the queue yet. That happens when the link
    // reports that the request has started.
    EXPECT_EQ(records->pauses, 0);
    link(0).started();
    EXPECT_EQ(records->events, (std::vector<std::string>{"pause"}));
    EXPECT_EQ(activities->uiUpdates, 1);
    link(0).finish(okReply(R"({"optID": 77})"));
    EXPECT_EQ(b->progressID().integerValue(), 77);
    EXPECT_TRUE(b->isInProgress());
    EXPECT_EQ(records->updated.size(), 1u);
    // The device's acceptance ends the request but not the operation, so the queue stays held
    // until a poll reports the end.
    EXPECT_EQ(records->resumes, 0);
    advance(3);
    link(1).started();
    // The first status with the ended flag set lets the queue go, exactly once.
    link(1).finish(status(true, 1, 0, 1));
    EXPECT_EQ(records->events.back(), "resume");
    EXPECT_EQ(records->resumes, 1);
}

TEST_F(FileOperationAPITest, AcceptedOperationsArePolledEveryThreeSecondsWithProgressNotifications) {
    auto api = fileOperations();
    auto b = startMove(api);
    // The acceptance carries the operation's id. It posts the started notification and sets the
    // first poll 3 s ahead.
    link(0).finish(okReply(R"({"optID": 42})"));
    EXPECT_EQ(notifications.names(), (std::vector<std::string>{kVLFileOperationStartedNotification}));
    EXPECT_EQ(batchOf(notifications.posted[0]), b);

    advance(2.9);
    EXPECT_EQ(links().size(), 1u);
    advance(0.1);
    ASSERT_EQ(links().size(), 2u);
    EXPECT_EQ(link(1).call().endpoint, "getOperationStatus.psp");
    EXPECT_EQ(link(1).call().wireParameters(), (std::vector<std::string>{"optID=42"}));
    // The tag lets the answer to a poll be told from the answer to an operation, and the poll is
    // not marked as a file operation request.
    EXPECT_EQ(link(1).call().tag, VLFileOperationAPI::kProgressTag);
    EXPECT_FALSE(link(1).call().isFileOperationRequest);

    // Not ended yet: the counts go into the batch, a progress notification is posted and the next
    // poll is scheduled.
    link(1).finish(status(false, 1, 0, 4));
    EXPECT_EQ(b->completedOperations().integerValue(), 1);
    EXPECT_EQ(b->totalOperations().integerValue(), 4);
    EXPECT_EQ(notifications.names().back(), kVLFileOperationGetProgressNotification);

    // A reply without "operationStatus" keeps the polling going.
    advance(3);
    ASSERT_EQ(links().size(), 3u);
    link(2).finish(okReply(R"({"progress": {"completed": 2, "failed": 0, "totalItems": 4}})"));
    advance(2.9);
    EXPECT_EQ(links().size(), 3u);
    advance(0.1);
    ASSERT_EQ(links().size(), 4u);
    link(3).finish(status(true, 4, 0, 4));

    EXPECT_EQ(notifications.names().back(), kVLFileOperationsFinishedNotification);
    ASSERT_EQ(activities->added.size(), 1u);
    // The activity type is the operation type moved up by 100.
    EXPECT_EQ(activities->added[0].type, 100 + VLBatchOperationMove);
    EXPECT_EQ(activities->added[0].status, VLActivityStatusComplete);
    EXPECT_TRUE(activities->added[0].info[kVLNotificationCompletionTimeKey].isDate());
    // The ending clears up everything the start set up: the stored record, the registered batch
    // and the hold on the screen.
    EXPECT_EQ(records->removed, (std::vector<VLBatchOperationPtr>{b}));
    EXPECT_TRUE(registry->running.empty());
    EXPECT_EQ(application->enables, 1);
    EXPECT_EQ(renames->markScreen, -1);
    // Nothing more is polled.
    advance(10);
    EXPECT_EQ(links().size(), 4u);
    EXPECT_EQ(api->requestsInFlight(), 0u);
}

TEST_F(FileOperationAPITest, EachEndingRecordsItsActivityStatus) {
    // The ways in which an operation can end, each played through in the switch below. The two
    // refusals differ only in the code of the reply.
    enum class End { Status, Cancelled, Failure, Refusal910, RefusalOther };
    const struct {
        const char* name;
        End end;
        std::string reply;
        // The value 0 means that no activity at all is expected.
        long status;
        const char* notification;
    } cases[] = {
        {"all failed", End::Status, status(true, 0, 4, 4), VLActivityStatusFailed,
         kVLFileOperationsFinishedNotification},
        {"some failed", End::Status, status(true, 2, 2, 4), VLActivityStatusComplete,
         kVLFileOperationsFinishedNotification},
        {"request cancelled", End::Cancelled, "", VLActivityStatusCancelled, kVLFileOperationsFailedNotification},
        {"request failed for good", End::Failure, "", VLActivityStatusFailed, kVLFileOperationsFailedNotification},
        {"poll refused with 910", End::Refusal910, R"({"stat": "FAIL", "code": 910})", VLActivityStatusComplete,
         kVLFileOperationsFailedNotification},
        // No activity: the operation may still run on the device.
        {"poll refused otherwise", End::RefusalOther, R"({"stat": "FAIL", "code": 12})", 0,
         kVLFileOperationsFailedNotification},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        links().clear();
        registry->running.clear();
        activities->added.clear();
        notifications.posted.clear();
        records->removed.clear();
        records->storedUID = "UID-1";
        // These two counters run on over all the rows, so each row notes where they stand and
        // checks the difference.
        const int resumes = records->resumes, enables = application->enables;
        // A new object has its retry counter at 0 and delays its first request, which the steps
        // below rely on.
        auto api = fileOperations();
        auto b = startMove(api);
        switch (c.end) {
            case End::Status:
                link(0).finish(okReply(R"({"optID": 1})"));
                advance(3);
                link(1).finish(c.reply);
                break;
            case End::Cancelled:
                // A cancellation is final at the first report. It is not retried, unlike the
                // transport errors of the next row.
                link(0).fail(pf::Error::withDescription("RQEHTTPRequestErrorDomain", 4, "cancelled"));
                break;
            case End::Failure:
                // A retry uses the same link again, so the index stays 0. The first three failures
                // each set off a retry and the fourth one ends the batch.
                for (int i = 0; i < 4; ++i) link(0).fail(transportError());
                EXPECT_EQ(link(0).retries, 3);
                break;
            case End::Refusal910:
            case End::RefusalOther:
                link(0).finish(okReply(R"({"optID": 1})"));
                advance(3);
                // A refused poll gets three retries on its own link as well, and only the fourth
                // refusal counts, whatever its code.
                for (int i = 0; i < 4; ++i) link(1).finish(c.reply);
                EXPECT_EQ(link(1).retries, 3);
                break;
        }
        if (c.status == 0) {
            EXPECT_TRUE(activities->added.empty());
        } else {
            ASSERT_EQ(activities->added.size(), 1u);
            EXPECT_EQ(activities->added[0].status, c.status);
        }
        EXPECT_EQ(notifications.names().back(), c.notification);
        EXPECT_EQ(batchOf(notifications.posted.back()), b);
        EXPECT_TRUE(registry->running.empty());
        // The counter is back at 0 after every ending, so a batch started later on the same object
        // has all its retries.
        EXPECT_EQ(api->retryCount(), 0);
        // The queue is let go and the screen may sleep again, however it ended; each retry of
        // a start is let go as well, since it waits in the queue the first attempt suspended.
        EXPECT_EQ(records->resumes, resumes + 1 + (c.end == End::Failure ? 3 : 0));
        // Balances the call made at the start. If one ending left it out, the screen would stay
        // awake from then on.
        EXPECT_EQ(application->enables, enables + 1);
        // Code 910 also removes the stored record, so the operation is not followed up again.
        if (c.end == End::Refusal910) {
            EXPECT_EQ(records->removed, (std::vector<VLBatchOperationPtr>{b}));
        }
        // The error is kept with the activity, so the reason can still be shown after the batch
        // has gone.
        if (c.end == End::Failure) {
            EXPECT_TRUE(activities->added[0].info[kVLErrorKey].hasValue());
        }
    }
}

TEST_F(FileOperationAPITest, ARetryCountsOnTheSharedCounterAcrossRequests) {
    auto api = fileOperations();
    startMove(api, 0);
    link(0).fail(transportError());
    EXPECT_EQ(api->retryCount(), 1);
    EXPECT_EQ(link(0).retries, 1);
    // A second request on the same object while the first one is being retried.
    api->startBatchOperation(batchOf(VLBatchOperationMove, {entry("/other", 1)}));
    settle();
    link(1).fail(transportError());
    // The count belongs to the API object and not to the request. Each of the two has failed once,
    // yet two of the three retries are used up, so several requests in trouble at once leave one
    // another fewer.
    EXPECT_EQ(api->retryCount(), 2);
}

TEST_F(FileOperationAPITest, CancelStopsRequestsStartsAndPolls) {
    auto api = fileOperations();
    auto b = startMove(api);
    // Once accepted, the first batch has no request open but a poll due in 3 s. The second batch
    // is added to have a request open at the same time.
    link(0).finish(okReply(R"({"optID": 3})"));
    api->startBatchOperation(batchOf(VLBatchOperationMove, {entry("/later", 1)}));
    settle();
    ASSERT_EQ(links().size(), 2u);
    api->cancel();
    EXPECT_TRUE(link(1).cancelled);
    // More than three poll intervals pass without a new link, so the cancel has dropped the
    // scheduled poll along with the open request.
    advance(10);
    EXPECT_EQ(links().size(), 2u);
    EXPECT_EQ(api->requestsInFlight(), 0u);
}

TEST_F(FileOperationAPITest, AFinalAlbumDeletionFailureIsReportedAsAFailure) {
    struct Delegate : VLFileOperationAPIDelegate {
        std::vector<pf::ErrorPtr> errors;
        void deleteAlbumsFailedWithError(const pf::ErrorPtr& e) override { errors.push_back(e); }
    };
    auto delegate = std::make_shared<Delegate>();
    auto api = fileOperations();
    api->setDelegate(delegate);
    // A photo album is named by its title, so the entry has no url.
    pf::Dictionary album;
    album.set("title", "Summer & Sea");
    auto b = batchOf(VLBatchOperationDeletePhotoAlbums, {pf::Value(album)});
    api->deleteAlbumsInBatch(b);
    // The link is there without the clock being moved: deleting albums does not use the start
    // delay of the other operations.
    ASSERT_EQ(links().size(), 1u);
    EXPECT_EQ(link().call().endpoint, "deleteAlbum.psp");
    EXPECT_EQ(link().call().parameterNames(), (std::vector<std::string>{"type", "albumToDelete"}));
    EXPECT_EQ(link().call().parameter("type")->value, "PHOTO");
    // The title stands in the JSON as it is, ampersand included.
    EXPECT_EQ(jsonParameter(link().call(), "albumToDelete")["data"]["albums"][0].stringValue(), "Summer & Sea");
    EXPECT_EQ(registry->running.size(), 1u);

    // All four refusals arrive on the one link. The first three only cause retries, which is why a
    // single notification is expected below.
    for (int i = 0; i < 4; ++i) link().finish(R"({"stat": "FAIL", "code": 95})");
    EXPECT_EQ(notifications.names(), (std::vector<std::string>{kVLFileOperationsFailedNotification}));
    ASSERT_EQ(activities->added.size(), 1u);
    // Album deletions are recorded under the general delete type and not under the operation type
    // plus 100.
    EXPECT_EQ(activities->added[0].type, VLActivityTypeDelete);
    EXPECT_EQ(activities->added[0].status, VLActivityStatusFailed);
    // The delegate is told once, after the last attempt, and not for each refusal.
    EXPECT_EQ(delegate->errors.size(), 1u);
    EXPECT_TRUE(registry->running.empty());
}

TEST_F(FileOperationAPITest, AnAcceptedAlbumDeletionIsPolledToItsEnd) {
    auto api = fileOperations();
    auto b = batchOf(VLBatchOperationDeleteMusicAlbums, {entry("x", 1)});
    api->deleteAlbumsInBatch(b);
    link().finish(okReply(R"({"optID": 5})"));
    // Unlike an accepted move, the batch is not marked as in progress and its stored record is not
    // updated. The polling goes ahead all the same.
    EXPECT_FALSE(b->isInProgress());
    EXPECT_TRUE(records->updated.empty());
    advance(3);
    link(1).finish(status(true, 1, 0, 1));
    // The first poll already reports the end, so no progress notification comes between the two.
    EXPECT_EQ(notifications.names(),
              (std::vector<std::string>{kVLFileOperationStartedNotification, kVLFileOperationsFinishedNotification}));
}

}  // namespace
