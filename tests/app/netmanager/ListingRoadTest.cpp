// The road of one page against the simulated device on loopback: a listing
// operation to its result notification, and what a page without items or a
// reply that is not JSON turns into.

#include <gtest/gtest.h>

#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/NetManagerTestSupport.h"
#include "support/SimDevice.h"

namespace {

using Family = VLNetManager::Family;
using wstest::NotificationRecorder;

// Fixture for single-page fetches; `net` and `device` come from the base. A test creates its
// recorder before it starts a fetch, so that the notification cannot be posted while nobody is
// listening.
class ListingRoadTest : public nettest::DeviceRoadTest {
protected:
    /// Waits for the one result on the page notification.
    const wstest::Posted* result(const NotificationRecorder& posted) {
        // A timeout only records a failure here, as a gtest ASSERT cannot leave a function that
        // returns a value. The empty list then fails the size check and gives null.
        EXPECT_TRUE(wstest::runMainUntil([&] { return !posted.named(kVLFetchPagesCompleteNotification).empty(); }));
        // Lets anything still queued on the main loop run, so that a second notification for the
        // same page is counted as well.
        pf::test::runUntilIdle();
        const auto pages = posted.named(kVLFetchPagesCompleteNotification);
        if (pages.size() != 1u) {
            ADD_FAILURE() << "pages: " << pages.size();
            return nullptr;
        }
        // Copied into the fixture because `pages` dies with this call. The returned pointer holds
        // until the next call overwrites `last`.
        last = pages.front();
        return &last;
    }

    wstest::Posted last;
};

TEST_F(ListingRoadTest, APageOfVideosComesBackWithTheCallersUserInfoAndTheDevicesTotal) {
    // The expected total is read from the device itself. With at least 3 videos, a page of 2
    // cannot be mistaken for the total.
    const pf::Value all = device.get("/getVideo.psp?start=0&count=500&order=ASC&orderby=ALPHA").json();
    const long long total = all["data"]["count"].integerValue();
    ASSERT_GE(total, 3);

    NotificationRecorder posted;
    const pf::Dictionary page{{"range", "0-2"}, {"ordered", 1}};
    net->fetchVideosInRange({0, 2}, "", 1, 1, page);
    const wstest::Posted* r = result(posted);
    ASSERT_TRUE(r);
    EXPECT_EQ(nettest::keysOf(r->userInfo), nettest::kPageKeys);
    EXPECT_TRUE(r->userInfo[kVLFetchContentSuccessKey].boolValue());
    EXPECT_EQ(r->userInfo[kVLFetchContentTypeKey].integerValue(), 1);
    EXPECT_EQ(r->userInfo[kVLFetchItems].count(), 2u);
    EXPECT_EQ(r->userInfo[kVLFetchItemsAllCount].integerValue(), total);
    EXPECT_TRUE(r->userInfo[kVLFetchContentUserInfoKey].isEqual(page));
    EXPECT_FALSE(net->api(Family::getVideos));
    const auto seen = device.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().endpoint, "getVideo.psp");
}

TEST_F(ListingRoadTest, APageWithoutItemsIsEmptyAndAReplyThatIsNotJSONEndsInOneFailure) {
    {
        // A reply without data is still a success: the items are an empty array, not a missing
        // value, and the total is 0.
        device.omitData("getDoc.psp");
        NotificationRecorder posted;
        net->fetchDocumentsInRange({0, 18}, "", 1, 1, pf::Dictionary{{"p", 1}});
        const wstest::Posted* r = result(posted);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->userInfo[kVLFetchContentSuccessKey].boolValue());
        EXPECT_TRUE(r->userInfo[kVLFetchItems].isArray());
        EXPECT_EQ(r->userInfo[kVLFetchItems].count(), 0u);
        EXPECT_EQ(r->userInfo[kVLFetchItemsAllCount].integerValue(), 0);
    }
    {
        // The bad reply has to last through all four attempts counted below; one good answer to a
        // retry would end in success.
        device.answerNonJSON("getPhoto.psp", -1);
        NotificationRecorder posted;
        const std::size_t before = device.requests().size();
        net->fetchPicturesInRange({0, 18}, 1, 1, pf::Dictionary{{"p", 2}});
        const wstest::Posted* r = result(posted);
        ASSERT_TRUE(r);
        EXPECT_EQ(nettest::keysOf(r->userInfo), nettest::kFailureWithErrorKeys);
        EXPECT_FALSE(r->userInfo[kVLFetchContentSuccessKey].boolValue());
        EXPECT_EQ(r->userInfo[kVLFetchContentTypeKey].integerValue(), 3);
        EXPECT_TRUE(r->userInfo[kVLFetchContentUserInfoKey].isEqual(pf::Dictionary{{"p", 2}}));
        std::size_t photoRequests = 0;
        // Counted by endpoint, because the log still holds the document request of the first
        // block.
        for (const auto& q : device.requests()) photoRequests += q.endpoint == "getPhoto.psp" ? 1 : 0;
        EXPECT_EQ(photoRequests, 4u);  // the first attempt and three retries
        EXPECT_GT(device.requests().size(), before);
        // A wake-up ping followed the failure.
        EXPECT_TRUE(net->wakeUpPingUtility());
    }
}

}  // namespace
