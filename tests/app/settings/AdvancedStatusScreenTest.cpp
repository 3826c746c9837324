// The advanced status screen: which rows the device state and the gathered
// status give, their texts, the two switches, and the status requests
// against the simulated device, stopped when the screen is left.

#include <gtest/gtest.h>

#include "app/content/VLContentTypeTables.h"
#include "app/settings/VLSettingsAdvancedScreenTableViewControlleriPhone.h"
#include "app/settings/support/AdminTestSupport.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using settingstest::call;
using settingstest::Kind;
using Advanced = VLSettingsAdvancedScreenTableViewControlleriPhone;
using Rows = std::vector<long>;

std::shared_ptr<VLPelloranNetworkItem> advancedClient(const std::string& name, const std::string& ip,
                                                      std::optional<std::string> rate = std::nullopt) {
    auto item = VLPelloranNetworkItem::create();
    item->name = name;
    item->ipAddress = ip;
    item->dataRate = std::move(rate);
    return item;
}

class AdvancedStatusScreenTest : public admintest::AdminTest {
protected:
    const std::vector<pf::Array> statusCalls = {call("getNetworkInformation"), call("getConnectedClients"),
                                                call("getDataRates"),          call("getChannel"),
                                                call("networkSecurityStatus"), call("registerClient")};
    /// The phone on the device's own network (`direct`) or reaching it through a router.
    void reach(bool direct) {
        pf::Dictionary ping = nettest::goodPing(revisionOf(Kind::marrowind));
        if (direct) ping.set(kVLPingAPIAPInterfaceIPKey, "127.0.0.1");
        manager->startPingRequestFinishedWithResult(ping);
        net->cancelPing();
        net->cancelWakeUpPing();
        ASSERT_EQ(manager->isConnectedThroughRouter(), !direct);
    }
    /// A loaded screen (not shown) with this status gathered.
    std::shared_ptr<Advanced> screenWith(std::shared_ptr<VLAdvancedScreenStatusItem> item) {
        auto screen = VLTableViewControlleriPhone::initWithStyle<Advanced>(pf::TableViewStyle::Plain);
        screen->view();
        screen->advancedStatusScreenManager()->setAdvancedScreenStatusItem(std::move(item));
        return screen;
    }
    static std::shared_ptr<VLAdvancedScreenStatusItem> status(std::size_t clients, bool rates) {
        auto item = VLAdvancedScreenStatusItem::create();
        for (std::size_t i = 0; i < clients; ++i) {
            const std::string ip = "192.168.0." + std::to_string(11 + i);
            item->connectedClients.push_back(advancedClient("Client " + std::to_string(i + 1), ip));
            if (rates && i != 1) item->dataRates.push_back(advancedClient("", ip, std::to_string(i + 1) + ".0 KB/s"));
        }
        if (rates) item->dataRates.push_back(advancedClient("", "0.0.0.0/0", "9.9 KB/s"));
        return item;
    }
};

TEST_F(AdvancedStatusScreenTest, TheRowsFollowTheDeviceTheWayItIsReachedAndTheClients) {
    use(Kind::marrowind, statusCalls);
    reach(true);
    const struct {
        const char* name;
        std::size_t clients;
        bool rates;
        Rows status;
    } cases[] = {
        {"no clients", 0, true, {5, 7, 8, 9, 10, 11, 12, 18, 19, 20}},
        {"one client", 1, true, {5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20}},
        {"three clients", 3, true, {5, 7, 8, 9, 10, 11, 12, 13, 14, 14, 14, 15, 16, 16, 16, 17, 18, 19, 20}},
        {"clients without rates", 2, false, {5, 7, 8, 9, 10, 11, 12, 13, 14, 14, 18, 19, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = screenWith(status(c.clients, c.rates));
        const auto rows = screen->getDataSourceDictionary();
        EXPECT_EQ(rows.at("0"), (Rows{0, 1}));
        EXPECT_EQ(rows.at("1"), c.status);
    }

    // Through a router: no SSID, security, channel or firewall rows.
    reach(false);
    EXPECT_EQ(screenWith(status(1, true))->getDataSourceDictionary().at("1"),
              (Rows{5, 7, 8, 13, 14, 15, 16, 18, 19, 20}));

    // Without the status calls only what the phone knows itself is left.
    use(Kind::marrowind);
    reach(true);
    EXPECT_EQ(screenWith(status(0, false))->getDataSourceDictionary().at("1"), (Rows{5, 9, 10, 18, 19}));

    // A NAS: no streaming row.
    use(Kind::nas, statusCalls);
    EXPECT_EQ(screenWith(status(0, false))->getDataSourceDictionary().at("0"), (Rows{1}));
}

TEST_F(AdvancedStatusScreenTest, RatesConnectionLineAndTexts) {
    use(Kind::marrowind, statusCalls, "Attic Drive");
    reach(true);
    auto screen = screenWith(status(3, true));
    const auto& clients = screen->advancedStatusScreenManager()->advancedScreenStatusItem()->connectedClients;
    EXPECT_EQ(screen->getRateForClient(*clients[0]), "1.0 KB/s");
    EXPECT_EQ(screen->getRateForClient(*clients[1]), "0.0 B/s");
    EXPECT_EQ(screen->totalRate(), "9.9 KB/s");
    EXPECT_EQ(screenWith(status(2, false))->totalRate(), "0.0 B/s");
    EXPECT_EQ(screen->textsForRow(Advanced::kRowRate, 2),
              (std::pair<std::string, std::string>{"192.168.0.13", "3.0 KB/s"}));
    EXPECT_EQ(screen->textsForRow(Advanced::kRowClient, 1),
              (std::pair<std::string, std::string>{"Client 2", "192.168.0.12"}));
    const std::string phone = pf::Device::currentDevice()->name();
    EXPECT_EQ(screen->connectionLine(), phone + " connected to Attic Drive directly");
    reach(false);
    manager->setConnectedNetwork(std::string("Home Router"));
    EXPECT_EQ(screen->connectionLine(), phone + " connected to Attic Drive via Home Router");
    EXPECT_EQ(Advanced::getSectionNameForType(0), "Performance");
    EXPECT_EQ(Advanced::getSectionNameForType(1), "Status");
    EXPECT_EQ(Advanced::getSectionNameForType(2), "");
}

TEST_F(AdvancedStatusScreenTest, TheSwitchesStoreTheirSettings) {
    use(Kind::marrowind, statusCalls);
    auto defaults = pf::UserDefaults::standardUserDefaults();
    auto screen = screenWith(status(0, false));
    VLLabelWithDetailSwitchTableViewCell cell;
    for (bool on : {true, false}) {
        auto control = pf::Switch::create();
        control->setOn(on);
        control->setTag(Advanced::kRowStreamAndDownload);
        screen->switchMoved(control, cell);
        EXPECT_EQ(defaults->boolForKey(kVLExtendPelloranBatteryLifeKey), on);
        control->setTag(Advanced::kRowPrefetch);
        screen->switchMoved(control, cell);
        EXPECT_EQ(defaults->boolForKey(kUserDefaultsPrefetchModeKey), on);
    }
}

TEST_F(AdvancedStatusScreenTest, TheStatusComesFromTheDeviceAndItsPollingStopsOnLeaving) {
    use(Kind::marrowind, statusCalls);
    reach(true);
    device.familyControl("maintenance", pf::Dictionary{{"reset", true}});
    device.clearRequests();
    auto screen = pushed<Advanced>(0);
    ASSERT_TRUE(until([&] {
        const auto item = screen->advancedStatusScreenManager()->advancedScreenStatusItem();
        return item && !item->connectedClients.empty() && !item->dataRates.empty();
    }));
    pf::UITestDriver::runUntilIdle();
    const auto rows = screen->dataSourceDictionary().at("1");
    EXPECT_NE(std::find(rows.begin(), rows.end(), Advanced::kRowClient), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), Advanced::kRowRate), rows.end());
    EXPECT_GE(requestsTo("getDataRates.psp"), 1u);

    // Left: no data-rate request after the pop, however long.
    navigation->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    device.get("/__marker");
    const std::size_t before = requestsTo("getDataRates.psp");
    pf::test::advance(10);
    pf::test::runUntilIdle();
    device.get("/__marker");
    EXPECT_EQ(requestsTo("getDataRates.psp"), before);
}

}  // namespace
