// Discovery over real multicast DNS: our browser in a "phone" namespace finds
// and resolves the simulated device, announced with python3-zeroconf from a
// "device" namespace; a veth pair joins the two and nothing else.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/NetService.h"
#include "platform/net/NetServiceBrowser.h"
#include "platform/net/ServiceDiscovery.h"
#include "support/NetworkNamespaces.h"
#include "tests/platform/discovery/Recorders.h"

namespace {

using pftest::BrowserRecorder;
using pftest::NamespacePair;
using pftest::ServiceRecorder;

// The final dot is needed, as the type reported by the found service is compared with this text.
constexpr const char* kMulticastType = "_pelloran_info._tcp.";
// Real network exchanges: generous bounds, which only a failure reaches.
constexpr double kFindBound = 30;

// Takes the characters as they are, with no terminating zero, to match the values of a TXT record.
pf::Data bytes(const std::string& s) {
    return pf::Data(s.begin(), s.end());
}

// Holds what each test needs on both sides: the pair of namespaces, the multicast back-end on the
// phone's side and the announced device on the other. Tests announce a device first, then use
// findOne and resolve to reach it.
class MulticastDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        namespaces_ = NamespacePair::make(&whyNot);
        // Where the namespaces cannot be made, the test is skipped with the reason given and does
        // not fail. TearDown still runs then, with the members empty.
        if (!namespaces_) GTEST_SKIP() << whyNot;
        // Must come before the back-end is made, so that the back-end is set up inside the phone's
        // namespace, where its interface exists.
        ASSERT_TRUE(namespaces_->enterPhone());
        pf::ErrorPtr error;
        backend_ = pf::makeMulticastServiceDiscovery({{namespaces_->phoneInterface()}}, &error);
        ASSERT_TRUE(backend_) << (error ? error->description() : "");
        pf::setServiceDiscoveryBackend(backend_);
    }

    // Undoes the set-up from the outside in: the device goes first, then the back-end is
    // uninstalled and released. The loop runs once more for work still queued, and the namespaces,
    // which the others depended on, go last.
    void TearDown() override {
        announcer_.reset();
        pf::setServiceDiscoveryBackend(nullptr);
        backend_.reset();
        pf::test::runUntilIdle();
        namespaces_.reset();
    }

    // The simulated device announcing itself from the device namespace; its HTTP port.
    std::string announce(const std::string& name, const std::vector<std::string>& extra = {}) {
        announcer_ = std::make_unique<pftest::AnnouncingSimDevice>(*namespaces_, name, extra, "simdevice-e2e");
        // An empty string stands for a device that did not start, which is why the tests check the
        // result with empty() before they go on. The port comes as text for the same reason.
        return announcer_->running() ? std::to_string(announcer_->port()) : std::string();
    }

    // Starts a browse and returns the first service found, or null when nothing turns up within
    // the bound. The browser goes back through the reference because the caller has to hold it:
    // the search ends when it is dropped.
    std::shared_ptr<pf::NetService> findOne(const std::shared_ptr<BrowserRecorder>& recorder,
                                            std::shared_ptr<pf::NetServiceBrowser>& browser) {
        browser = pf::NetServiceBrowser::create();
        browser->setDelegate(recorder);
        browser->searchForServicesOfType(kMulticastType, "");
        if (!pf::test::runUntil([&] { return !recorder->found.empty(); }, kFindBound)) return nullptr;
        return recorder->found[0];
    }

    bool resolve(const std::shared_ptr<pf::NetService>& service, const std::shared_ptr<ServiceRecorder>& recorder,
                 double timeout = 10) {
        service->setDelegate(recorder);
        service->resolveWithTimeout(timeout);
        // True means that a second event followed "willResolve", which may be a success or a
        // failure, so callers still look at the events. The bound lies above the time-outs used
        // here, 10 and 3 seconds, so the time-out is reached first.
        return pf::test::runUntil([&] { return recorder->events.size() >= 2; }, kFindBound);
    }

    // First among the members, so it is destroyed last, after the back-end and the device that
    // were set up with it.
    std::unique_ptr<NamespacePair> namespaces_;
    std::shared_ptr<pf::ServiceDiscoveryBackend> backend_;
    std::unique_ptr<pftest::AnnouncingSimDevice> announcer_;
};

TEST_F(MulticastDiscoveryTest, TheBrowserFindsAndResolvesTheDeviceAnnouncedFromItsNamespace) {
    // The serial is given with an empty value on purpose: the key must still arrive, with empty
    // data, and must not be dropped.
    const std::string port = announce("Pelloran E2E", {"--txt", "pelloranSSID=HomeNet", "--txt", "pelloranSerial="});
    ASSERT_FALSE(port.empty()) << "the device did not start";

    auto recorder = std::make_shared<BrowserRecorder>();
    std::shared_ptr<pf::NetServiceBrowser> browser;
    auto service = findOne(recorder, browser);
    ASSERT_TRUE(service) << "nothing found";
    EXPECT_EQ(service->name(), "Pelloran E2E");
    EXPECT_EQ(service->type(), kMulticastType);
    EXPECT_EQ(service->domain(), "local.");
    EXPECT_EQ(recorder->events.front(), "willSearch");

    auto resolver = std::make_shared<ServiceRecorder>();
    ASSERT_TRUE(resolve(service, resolver));
    EXPECT_EQ(resolver->events, (std::vector<std::string>{"willResolve", "resolved"}));
    // The host name is the one that announce passes to the device, with ".local." added.
    EXPECT_EQ(service->hostName(), "simdevice-e2e.local.");
    EXPECT_EQ(service->port(), std::stol(port));
    ASSERT_EQ(service->addresses().size(), 1u);
    // The packed address carries the device's HTTP port too, so one comparison covers both the
    // address and the port.
    EXPECT_EQ(pf::socketAddressTextAndPort(service->addresses()[0]),
              std::make_pair(std::string(NamespacePair::kDeviceAddress), static_cast<std::uint16_t>(std::stol(port))));
    ASSERT_TRUE(service->TXTRecordData());
    // Two of the entries were set by this test. The other four are added by the device itself, so
    // a change to what it announces shows up here.
    EXPECT_EQ(pf::NetService::dictionaryFromTXTRecordData(*service->TXTRecordData()),
              (pf::Dictionary{{"pelloranSSID", bytes("HomeNet")},
                              {"pelloranSerial", pf::Data{}},
                              {"pelloranVersion", bytes("2.1.7")},
                              {"pelloranModel", bytes("SimDrive")},
                              {"hardwired", bytes("0")},
                              {"netInterfaces", bytes("1")}}));
    // In the order the device sent.
    EXPECT_EQ(pf::NetService::dictionaryFromTXTRecordData(*service->TXTRecordData()).keys(),
              (std::vector<std::string>{"pelloranSSID", "pelloranSerial", "pelloranVersion", "pelloranModel",
                                        "hardwired", "netInterfaces"}));
}

TEST_F(MulticastDiscoveryTest, TheDeviceGoingAwayIsReportedWithTheServiceThatWasFound) {
    ASSERT_FALSE(announce("Leaving Device").empty());
    auto recorder = std::make_shared<BrowserRecorder>();
    std::shared_ptr<pf::NetServiceBrowser> browser;
    auto service = findOne(recorder, browser);
    ASSERT_TRUE(service);
    announcer_.reset();  // SIGTERM: the device says goodbye
    ASSERT_TRUE(pf::test::runUntil([&] { return !recorder->removed.empty(); }, kFindBound));
    // Must be the same object as the one found, not merely a service with the same name.
    EXPECT_EQ(recorder->removed[0], service);
    browser->stop();
    pf::test::runUntilIdle();
    EXPECT_EQ(recorder->events.back(), "stopped");
}

TEST_F(MulticastDiscoveryTest, TwoDevicesAreEachFoundOnceAndASearchStartedAgainFindsThemAgain) {
    ASSERT_FALSE(announce("First Device").empty());
    // The fixture holds one device, so the second lives in the test itself and ends with the test
    // body, before TearDown takes the namespaces away.
    pftest::AnnouncingSimDevice second(*namespaces_, "Second Device", {"--txt", "pelloranSerial=TWO"}, "second");
    ASSERT_TRUE(second.running());
    auto recorder = std::make_shared<BrowserRecorder>();
    auto browser = pf::NetServiceBrowser::create();
    browser->setDelegate(recorder);
    // The second round shows that a browser can search again after a stop and is told afresh about
    // services it has already reported once.
    for (int search = 1; search <= 2; ++search) {
        recorder->found.clear();
        browser->searchForServicesOfType(kMulticastType, "local.");
        ASSERT_TRUE(pf::test::runUntil([&] { return recorder->found.size() >= 2; }, kFindBound)) << search;
        // Handles what is still queued after the second find, so a device reported twice would
        // show up as an extra name below.
        pf::test::runUntilIdle();
        std::vector<std::string> names;
        for (const auto& s : recorder->found) names.push_back(s->name());
        // The devices may be found in either order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"First Device", "Second Device"})) << search;
        // Every batch ends: the last find of the search says no more are coming.
        ASSERT_EQ(recorder->events.back().rfind("found ", 0), 0u);
        // A trailing "+" would promise another find that does not come.
        EXPECT_NE(recorder->events.back().back(), '+') << recorder->events.back();
        browser->stop();
        pf::test::runUntilIdle();
        EXPECT_EQ(recorder->events.back(), "stopped");
    }
}

// The record as the device's --txt-hex takes it.
std::string hexOf(const std::vector<std::string>& strings, const std::string& tail = {}) {
    std::string raw;
    for (const auto& s : strings) {
        // Each string is preceded by one byte with its length, so a string can have 255 bytes at
        // most. For example "a=1" becomes 03 61 3d 31 and then the text "03613d31".
        raw += static_cast<char>(s.size());
        raw += s;
    }
    // The tail is added with no length byte of its own, which lets a test end the record in a way
    // that the strings alone could not.
    raw += tail;
    std::string hex;
    // The bytes are read as unsigned, so that 0xff gives the indexes 15 and 15. As a negative char
    // it would index outside the digits.
    for (unsigned char c : raw) {
        static const char* digits = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The binary entry is built with an explicit length of 6, since its zero byte would otherwise end
// the string. The long entry is 5 characters of "long=" plus 250, the full 255 that a length byte
// can express.
TEST_F(MulticastDiscoveryTest, HostileTXTRecordsResolveToWhatCanBeRead) {
    // Empty strings, an empty key, a key outside ASCII, a duplicate, binary
    // bytes and a 255-byte entry.
    const std::string hex = hexOf({"", "=orphan", "k\xc3\xa9y=1", "pelloranSerial=NA7X", "PELLORANSERIAL=other",
                                   std::string("bin=\0\xff", 6), "long=" + std::string(250, 'x'), ""});
    ASSERT_FALSE(announce("Hostile Device", {"--txt-hex", hex}).empty());
    auto recorder = std::make_shared<BrowserRecorder>();
    std::shared_ptr<pf::NetServiceBrowser> browser;
    auto service = findOne(recorder, browser);
    ASSERT_TRUE(service);
    auto resolver = std::make_shared<ServiceRecorder>();
    ASSERT_TRUE(resolve(service, resolver));
    ASSERT_EQ(resolver->last(), "resolved");
    ASSERT_TRUE(service->TXTRecordData());
    // Three entries remain. Keys are compared without regard to case and the first one wins, so
    // "other" does not replace "NA7X". The empty strings, the entry without a key and the key
    // outside ASCII are left out.
    EXPECT_EQ(
        pf::NetService::dictionaryFromTXTRecordData(*service->TXTRecordData()),
        (pf::Dictionary{{"pelloranSerial", bytes("NA7X")}, {"bin", pf::Data{0, 0xff}}, {"long", pf::Data(250, 'x')}}));
}

// The tail announces 40 bytes but just the three of "cut" follow. The service can still be found
// by its name, because the browse does not need the TXT record.
TEST_F(MulticastDiscoveryTest, ARecordCutShortIsNeverResolvedAndTheResolveEndsAtItsTimeOut) {
    // The last string's length runs past the end: the stack drops the record.
    const std::string hex = hexOf({"pelloranSerial=NA7X"}, std::string(1, char(40)) + "cut");
    ASSERT_FALSE(announce("Broken Device", {"--txt-hex", hex}).empty());
    auto recorder = std::make_shared<BrowserRecorder>();
    std::shared_ptr<pf::NetServiceBrowser> browser;
    auto service = findOne(recorder, browser);
    ASSERT_TRUE(service);
    auto resolver = std::make_shared<ServiceRecorder>();
    // Three seconds keep the test short, as this wait passes in real time. The helper returns true
    // on a failure too, so the next check tells which ending it was.
    ASSERT_TRUE(resolve(service, resolver, 3));
    EXPECT_EQ(resolver->last(), "notResolved " + std::to_string(pf::kNetServicesTimeoutError));
    EXPECT_EQ(service->TXTRecordData(), std::nullopt);
}

TEST_F(MulticastDiscoveryTest, AResolveNobodyAnswersEndsAtItsTimeOut) {
    // The time-out is on the manual clock; the stack's own timers are not.
    pf::test::ManualClockScope clock;
    auto service = pf::NetService::create("", kMulticastType, "Nobody Here");
    auto resolver = std::make_shared<ServiceRecorder>();
    service->setDelegate(resolver);
    service->resolveWithTimeout(10);
    // The limit is one second above the time-out, so a resolution that overstays its ten seconds
    // on the manual clock fails here.
    ASSERT_TRUE(pf::test::runUntil([&] { return resolver->events.size() == 2; }, 11));
    EXPECT_EQ(resolver->last(), "notResolved " + std::to_string(pf::kNetServicesTimeoutError));
    EXPECT_FALSE(service->isResolving());
}

}  // namespace
