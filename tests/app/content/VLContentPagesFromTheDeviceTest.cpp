// The paging engine over the real network manager: a video handler's first
// page travels over HTTP to the simulated device and back through the
// manager's result notification; the same listing again is read from the store.
#include <gtest/gtest.h>

#include "app/content/ContentHandlerTestSupport.h"
#include "app/content/VLVideoContentHandler.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/SimDevice.h"

namespace {

using namespace contenttest;

/// The connection and network managers of the connection tests, driven from this fixture.
struct Managers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    void TestBody() override {}
};

class ContentPagesFromTheDeviceTest : public ContentHandlerTest {
protected:
    void SetUp() override {
        ContentHandlerTest::SetUp();
        ASSERT_TRUE(device.running());
        managers.SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        managers.manager->installServices();
        managers.net->installServices();
        managers.manager->updateIP(device.address());
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        ASSERT_EQ(managers.manager->serviceOK(), 1);
    }
    void TearDown() override {
        managers.net->cancelAllButPing();
        managers.net->cancelWakeUpPing();
        pf::test::runUntilIdle();
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        managers.TearDown();
        ContentHandlerTest::TearDown();
    }
    std::shared_ptr<VLVideoContentHandler> videos() {
        auto h = VLVideoContentHandler::create();
        h->setContentType(1);
        h->setFileringContentType(1);
        h->setOrderMode(1);
        return h;
    }
    std::size_t deviceRequests() { return device.requests().size(); }

    static constexpr long kVideos = 250;
    pftest::SimDevice device{pftest::SimDevice::Options{}, {"videos=" + std::to_string(kVideos)}};
    Managers managers;
};

TEST_F(ContentPagesFromTheDeviceTest, AFirstPageComesFromTheDeviceAndTheSameListingAgainFromTheStore) {
    const pf::Value listed = device.get("/getVideo.psp?start=0&count=3&order=ASC&orderby=ALPHA").json();
    std::vector<std::string> firstTitles;
    for (const auto& v : *listed["data"]["items"].array()) firstTitles.push_back(v["title"].stringValue());
    ASSERT_EQ(firstTitles.size(), 3u);
    const std::size_t before = deviceRequests();

    Completions done;
    auto h = videos();
    ASSERT_TRUE(h->fetchFirstPageWithCompletionBlock(done.block()));
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_TRUE(network->calls.empty());  // the installed requests were the network manager's
    ASSERT_EQ(deviceRequests(), before + 1);
    const pftest::SimDeviceRequest asked = device.requests().back();
    ASSERT_TRUE(asked.param("count"));
    EXPECT_EQ(asked.param("count")->value, "210");
    const Completion& first = done.last();
    EXPECT_FALSE(first.error);
    EXPECT_EQ(first.total, static_cast<unsigned long>(kVideos));
    EXPECT_EQ(first.page.count(), 210u);
    const std::vector<std::string> titles = first.titles();
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 3), firstTitles);
    EXPECT_TRUE(h->isNextPageAvailable());

    // Another screen on the same listing: served from the store, the device not asked again.
    Completions again;
    auto second = videos();
    EXPECT_TRUE(second->fetchFirstPageWithCompletionBlock(again.block()));
    ASSERT_TRUE(again.waitFor(1));
    EXPECT_EQ(again.last().titles(), titles);
    EXPECT_EQ(again.last().total, static_cast<unsigned long>(kVideos));
    settle(threaded());
    EXPECT_EQ(deviceRequests(), before + 1);
}

}  // namespace
