// The extensions' relay sign-in and the account's device list, against the
// relay kit's credentials server.
#include "ExtRelayTestSupport.h"

#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/testing/MainLoop.h"

using namespace extrelaytest;

namespace {

// Exercises the relay sign-in both directly on the connection and through the state machine that
// holds it, and then the account's device list, with its fetching, merging and notifications.
// Tests register accounts at the kit's credentials server, sign in, and use its request log and
// setOverride to count, hold or refuse list requests. Reports can come from other threads, so
// results pass through Handover or atomics, and idle runs let fetches end before the next step.
// The filter test at the end needs no server.
class PNXERemoteConnectionTest : public ExtRelayFixture {};

// Keeps the list's order, so the comparisons below check the order as well as the names.
std::vector<std::string> remoteListNames(const PNXERemoteConnection::Devices& devices) {
    std::vector<std::string> names;
    for (const auto& d : devices) names.push_back(d->deviceName());
    return names;
}

// Reads the list out of a change notification. A value that is no array gives no names, and
// entries of another class are skipped, so either shows up as a missing name.
std::vector<std::string> remoteListValueNames(const pf::Value& value) {
    std::vector<std::string> names;
    if (const pf::Array* list = value.array()) {
        for (const pf::Value& v : *list)
            if (auto d = std::dynamic_pointer_cast<PNXERemoteDevice>(v.object())) names.push_back(d->deviceName());
    }
    return names;
}

}  // namespace

// The two levels differ in one case: without a dictionary the connection reports missing
// parameters, while the state machine reports a missing name. That is why each case carries two
// texts.
TEST_F(PNXERemoteConnectionTest, MissingCredentialsAreRefusedWithTheirTexts) {
    const struct {
        const char* why;
        std::optional<pf::Dictionary> info;
        const char* text;         // through the connection
        const char* machineText;  // through the state machine
    } cases[] = {
        {"no dictionary", std::nullopt, kPNXERemoteConnectionNoParametersError, kPNXERemoteConnectionNoNameError},
        {"no name", pf::Dictionary{{"password", "p"}}, kPNXERemoteConnectionNoNameError,
         kPNXERemoteConnectionNoNameError},
        {"no password", pf::Dictionary{{"name", "user@example.test"}}, kPNXERemoteConnectionNoPasswordError,
         kPNXERemoteConnectionNoPasswordError},
    };
    // One connection serves all the cases, so a refusal must not keep it from judging the next
    // attempt.
    auto connection = PNXERemoteConnection::create();
    for (const auto& c : cases) {
        pf::ErrorPtr error;
        EXPECT_FALSE(connection->logInWithUserInfo(c.info, &error)) << c.why;
        ASSERT_TRUE(error) << c.why;
        // The error carries its text in the domain; the code stays 0 and tells nothing apart.
        EXPECT_EQ(error->domain(), c.text) << c.why;
        EXPECT_EQ(error->code(), 0) << c.why;

        auto login = PNXERemoteConnectionLogin::create();
        std::vector<SignInOutcome> reports;  // at once, on this thread
        login->loginWithCredentials(c.info, [&](bool ok, const pf::ErrorPtr& e) {
            reports.push_back({ok, e ? e->domain() : ""});
        });
        // Asserted without any wait: for missing credentials the block runs before
        // loginWithCredentials returns.
        ASSERT_EQ(reports.size(), 1u) << c.why;
        EXPECT_FALSE(reports[0].ok) << c.why;
        EXPECT_EQ(reports[0].domain, c.machineText) << c.why;
        EXPECT_EQ(login->state(), PNXERemoteConnectionLogin::kSignedOut) << c.why;
        EXPECT_EQ(login->remoteConnection(), nullptr) << c.why;
    }
    // All the refusals were made locally, before anything was sent to the server.
    EXPECT_TRUE(credentials_->requests().empty());
}

TEST_F(PNXERemoteConnectionTest, ASignInWhileOneRunsIsRefusedAndTheFirstCompletes) {
    addAccount("user@example.test", "secret pass", false);
    auto login = PNXERemoteConnectionLogin::create();
    std::vector<SignInOutcome> refusals;
    // Each state the observer is told of, in order; compared as a whole at the end.
    std::vector<unsigned long> states;
    // Inside the change to 1: the first sign-in is running.
    auto observation = login->observe(kPNXERemoteConnectionLoginStateKey, pf::KeyValueObservingOptionNew,
                                      [&](pf::Observable*, const pf::Dictionary& change) {
                                          const auto state = change[pf::kKeyValueChangeNewKey].integerValue();
                                          states.push_back(static_cast<unsigned long>(state));
                                          // Only the change to signing in starts the second
                                          // attempt; without this check the later changes would
                                          // start attempts too.
                                          if (state != PNXERemoteConnectionLogin::kSigningIn) return;
                                          login->loginWithCredentials(credentials("other@example.test", "x"),
                                                                      [&](bool ok, const pf::ErrorPtr& e) {
                                                                          // Reads the error without a null check, so it relies
                                                                          // on a refusal bringing one.
                                                                          refusals.push_back({ok, e->domain()});
                                                                      });
                                          login->logout();  // does nothing while signing in
                                      });
    const SignInOutcome first = signInWith(login, credentials("user@example.test", "secret pass"));
    EXPECT_TRUE(first.ok) << first.domain;
    // The refusal was reported while the first sign-in was still running, so it is there once that
    // one has reported.
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_FALSE(refusals[0].ok);
    EXPECT_EQ(refusals[0].domain, kPNXERemoteConnectionLoginBusyError);
    EXPECT_EQ(login->state(), PNXERemoteConnectionLogin::kSignedIn);
    EXPECT_EQ(login->username(), "user@example.test");
    ASSERT_TRUE(login->remoteConnection());
    // Signed in, a sign-in is refused too, and a sign-out returns to 0.
    SignInOutcome again = signInWith(login, credentials("user@example.test", "secret pass"));
    EXPECT_EQ(again.domain, kPNXERemoteConnectionLoginBusyError);
    // Keeps the connection alive past the sign-out, which clears the login's own reference, so
    // that its secrets can be checked below.
    auto connection = login->remoteConnection();
    login->logout();
    // Signing in, signed in, signed out. The two refused sign-ins and the sign-out tried in
    // between left no trace in the state.
    EXPECT_EQ(states, (std::vector<unsigned long>{1, 2, 0}));
    EXPECT_EQ(login->state(), PNXERemoteConnectionLogin::kSignedOut);
    EXPECT_EQ(login->username(), std::nullopt);
    EXPECT_EQ(login->password(), std::nullopt);
    EXPECT_EQ(login->remoteConnection(), nullptr);
    // The signed-out connection's secrets are gone: it lends no identity any more.
    EXPECT_FALSE(connection->withIdentity([](const Kesp::X509Certificate&, const Kesp::RSAKey&) {}));
}

// Guards against a deadlock: if the login held a lock while telling its observers, the sign-out on
// the main thread would wait for that lock while the observer waited for the main thread.
TEST_F(PNXERemoteConnectionTest, AnObserverThatWaitsForTheMainThreadDoesNotHoldUpASignOutThere) {
    addAccount("user@example.test", "secret pass", false);
    auto login = PNXERemoteConnectionLogin::create();
    std::atomic<bool> waitedForMain{false};
    // Told of state 2 on the sign-in's thread, it waits for the main thread,
    // which is signing out at that moment.
    auto observation = login->observe(kPNXERemoteConnectionLoginStateKey, pf::KeyValueObservingOptionNew,
                                      [&](pf::Observable*, const pf::Dictionary& change) {
                                          if (change[pf::kKeyValueChangeNewKey].integerValue() != 2) return;
                                          pf::DispatchQueue::main().async([&] { login->logout(); });
                                          // The main queue runs its blocks in order, so this one
                                          // runs only after the sign-out queued before it has
                                          // returned. waitedForMain therefore also shows that the
                                          // sign-out got through.
                                          pf::DispatchQueue::main().sync([&] { waitedForMain = true; });
                                      });
    std::atomic<bool> reported{false};
    bool ok = false;
    login->loginWithCredentials(credentials("user@example.test", "secret pass"),
                                [&](bool success, const pf::ErrorPtr&) {
                                    ok = success;
                                    // Set after ok, and atomic, so a main thread that sees it true
                                    // also sees the value of ok.
                                    reported = true;
                                });
    // Has to run the main loop rather than just block, because both blocks the observer queued
    // need the main thread.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return reported.load(); }, 60));
    // The sign-in still reports success although the sign-out has already undone it, so a caller
    // should look at state() as well.
    EXPECT_TRUE(ok);
    EXPECT_TRUE(waitedForMain);
    EXPECT_EQ(login->state(), PNXERemoteConnectionLogin::kSignedOut);
}

TEST_F(PNXERemoteConnectionTest, AFailedSignInEndsSignedOutWithItsFieldsCleared) {
    addAccount("user@example.test", "secret pass", false);
    const struct {
        const char* why;
        std::string name, password;
        bool serverGone;
    } cases[] = {
        {"a wrong password", "user@example.test", "wrong", false},
        {"an unknown account", "nobody@example.test", "secret pass", false},
        {"no server", "user@example.test", "secret pass", true},
    };
    for (const auto& c : cases) {
        // The server does not come back after this, so the case without one has to stay last in
        // the table.
        if (c.serverGone) credentials_.reset();
        auto login = PNXERemoteConnectionLogin::create();
        const SignInOutcome outcome = signInWith(login, credentials(c.name, c.password));
        EXPECT_FALSE(outcome.ok) << c.why;
        // A wrong password, an unknown account and an unreachable server all give the same text; a
        // caller cannot tell them apart by it.
        EXPECT_EQ(outcome.domain, kPNXERemoteConnectionNoServerError) << c.why;
        EXPECT_EQ(login->state(), PNXERemoteConnectionLogin::kSignedOut) << c.why;
        EXPECT_EQ(login->username(), std::nullopt) << c.why;
        EXPECT_EQ(login->password(), std::nullopt) << c.why;
        EXPECT_EQ(login->remoteConnection(), nullptr) << c.why;
    }
}

// The accounts get different identifiers (10 and 11, 20 and 21) and a different second device, so
// a list from the wrong account would be noticed.
TEST_F(PNXERemoteConnectionTest, EitherKeyOfAnAccountOpensItsKeyAndItsList) {
    for (const bool passwordKey : {false, true}) {
        SCOPED_TRACE(passwordKey ? "password key" : "default key");
        const std::string email = passwordKey ? "secure@example.test" : "plain@example.test";
        const std::string second = passwordKey ? "Attic" : "Cellar";
        addAccount(email, "pw " + email, passwordKey,
                   {accountDevice(passwordKey ? 10 : 20, "Den"), accountDevice(passwordKey ? 11 : 21, second)},
                   passwordKey);
        auto login = PNXERemoteConnectionLogin::create();
        ASSERT_TRUE(signInWith(login, credentials(email, "pw " + email)).ok);
        auto connection = login->remoteConnection();
        // The connection reports which of the account's two keys it was opened with.
        EXPECT_EQ(connection->secureMode(), passwordKey);
        const auto devices = refresh(connection);
        ASSERT_TRUE(devices);
        EXPECT_EQ(remoteListNames(*devices), (std::vector<std::string>{"Den", second}));
        const auto& den = devices->front();
        // accountDevice() makes the identifier from the number alone, so the same number gives the
        // same text again.
        EXPECT_EQ(den->ID(), accountDevice(passwordKey ? 10 : 20, "Den").deviceIdAsString);
        EXPECT_EQ(den->serialNumber(), den->ID());
        // This is the product name, "Drive" by default; the friendly name "Den" comes from
        // deviceName().
        EXPECT_EQ(den->name(), "Drive");
        EXPECT_EQ(den->remoteAccessType(), 1);
        EXPECT_EQ(den->zrvDeviceNetworkType(), kVLEZRVDeviceNetworkTypeRelay);
        EXPECT_EQ(den->zrvAuthenticationInfo(), nullptr);
        // Each listed device is in the shared history as a relay device.
        for (const auto& d : *devices) {
            const auto record = deviceInfoForDeviceId(d->serialNumber());
            ASSERT_TRUE(record) << d->deviceName();
            EXPECT_TRUE((*record)[kVLEDeviceInfoDictionaryRemote].boolValue()) << d->deviceName();
        }
        login->logout();
    }
}

TEST_F(PNXERemoteConnectionTest, ReadingTheListTwiceFetchesOnceAndObserversHearTheNewList) {
    auto login = signedIn({accountDevice(1, "Den"), accountDevice(2, "Attic")});
    auto connection = login->remoteConnection();
    // The fetch is held at the server until both reads are done.
    std::mutex holdMutex;
    std::condition_variable holdCv;
    bool released = false;
    credentials_->setOverride([&](const kesptest::FakeCredentialsServer::Frame& frame) {
        if (frame.code == "GDLQ") {
            std::unique_lock<std::mutex> l(holdMutex);
            // The wait is bounded, so a test that goes wrong does not hold up the server for good.
            // The predicate also covers a release that came before the wait.
            holdCv.wait_for(l, std::chrono::seconds(30), [&] { return released; });
        }
        return kesptest::Bytes{};  // the usual answer
    });
    struct Heard {
        bool prior;
        std::vector<std::string> names;
        bool fetching;
    };
    Handover<Heard> heard;
    // With both options a change is told twice, before it without names and after it with the new
    // list, hence the two values awaited below.
    auto observation = connection->observe(
        kPNXERemoteConnectionDeviceListKey, pf::KeyValueObservingOptionPrior | pf::KeyValueObservingOptionNew,
        [&](pf::Observable*, const pf::Dictionary& change) {
            const bool prior = change[pf::kKeyValueChangeNotificationIsPriorKey].boolValue();
            heard.put({prior,
                       prior ? std::vector<std::string>{} : remoteListValueNames(change[pf::kKeyValueChangeNewKey]),
                       connection->isFetching()});
        });
    EXPECT_TRUE(connection->deviceList().empty());  // the first read starts the fetch
    EXPECT_TRUE(connection->deviceList().empty());  // the second answers the list of the moment
    {
        // Set under the mutex, so that the server's thread cannot check the flag, miss the change
        // and then go to sleep on it.
        std::lock_guard<std::mutex> l(holdMutex);
        released = true;
    }
    holdCv.notify_all();
    // The outcome is only stored here. An ASSERT would leave the test at once, with the override
    // still referring to the mutex and the flag on its stack.
    const bool told = heard.wait(2);
    credentials_->setOverride(nullptr);  // before what it refers to goes
    ASSERT_TRUE(told);
    pf::test::runUntilIdle();  // the fetch's work has ended
    const auto values = heard.values();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_TRUE(values[0].prior);
    EXPECT_FALSE(values[1].prior);
    EXPECT_EQ(values[1].names, (std::vector<std::string>{"Den", "Attic"}));
    // Still fetching when told: the observer's read of the list started nothing.
    EXPECT_TRUE(values[1].fetching);
    // Counted before the refresh below, which asks the server again.
    EXPECT_EQ(listFetches(), 1u);
    const auto later = refresh(connection);
    ASSERT_TRUE(later);
    EXPECT_EQ(remoteListNames(*later), (std::vector<std::string>{"Den", "Attic"}));
}

TEST_F(PNXERemoteConnectionTest, AFailedFetchEmptiesTheListAndTellsObservers) {
    auto login = signedIn({accountDevice(1, "Den")});
    auto connection = login->remoteConnection();
    ASSERT_TRUE(refresh(connection));
    EXPECT_EQ(connection->deviceList().size(), 1u);
    // Lets anything the read above started come to its end before the observer is added, so that
    // told counts the failing fetch alone.
    pf::test::runUntilIdle();
    std::atomic<int> told{0};
    // Without the prior option each change is told once, so one failed fetch makes told 1.
    auto observation = connection->observe(kPNXERemoteConnectionDeviceListKey, 0,
                                           [&](pf::Observable*, const pf::Dictionary&) { ++told; });
    // The server refuses the list request.
    credentials_->setOverride([](const kesptest::FakeCredentialsServer::Frame& frame) {
        // Only the list request is refused; other requests get the usual answer, so the failure
        // lies in the list and not in the link.
        if (frame.code != "GDLQ") return kesptest::Bytes{};
        return kesptest::FakeCredentialsServer::frame("GDLR", kesptest::tlvU32("STAT", 1000));
    });
    // A failed fetch hands its block no list at all, which is distinct from the empty list that
    // deviceList() shows afterwards.
    EXPECT_EQ(refresh(connection), std::nullopt);
    EXPECT_EQ(told.load(), 1);
    pf::test::runUntilIdle();
    EXPECT_TRUE(connection->deviceList().empty());
    // The read above may have started another fetch; it should end while the server still refuses,
    // not after the override is gone.
    pf::test::runUntilIdle();
    // Once the server answers again, so does the list.
    credentials_->setOverride(nullptr);
    const auto again = refresh(connection);
    ASSERT_TRUE(again);
    EXPECT_EQ(remoteListNames(*again), std::vector<std::string>{"Den"});
}

TEST_F(PNXERemoteConnectionTest, AListWithoutALinkIsEmptyAndObserversAreTold) {
    auto login = signedIn({accountDevice(1, "Den")});
    auto connection = login->remoteConnection();
    std::atomic<int> told{0};
    auto observation = connection->observe(kPNXERemoteConnectionDeviceListKey, 0,
                                           [&](pf::Observable*, const pf::Dictionary&) { ++told; });
    // Only after the sign-in, which needs the server; the connection itself stays signed in.
    credentials_.reset();  // no authenticated link can be opened
    EXPECT_EQ(refresh(connection), std::nullopt);
    // Observers hear of the failure even though no request could reach a server.
    EXPECT_EQ(told.load(), 1);
    pf::test::runUntilIdle();
    EXPECT_TRUE(connection->deviceList().empty());
}

TEST_F(PNXERemoteConnectionTest, AFetchOnTheCallersThreadRecordsTheDevicesAndMergesThemBehindTheLocalOnes) {
    auto login = signedIn({accountDevice(1, "Den"), accountDevice(2, "Attic")});
    auto connection = login->remoteConnection();
    auto local = VLPelloranNetworkItem::create();
    // The same number gives the same identifier whatever the name, so this serial equals that of
    // Attic in the account.
    local->serial = accountDevice(2, "").deviceIdAsString;  // Attic is also on the local network
    // Lives to the end of the test and so covers both fetches below, which run on this thread.
    VLRAThreadRegistration registration;
    // The local device comes first, its relay twin Attic is dropped and Den follows: two entries
    // out of one local and two remote.
    const auto merged = connection->getDeviceListShouldFilterOut(true, {local});
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->size(), 2u);
    EXPECT_EQ(merged->at(0), VLEZRVDevicePtr(local));
    EXPECT_EQ(merged->at(1)->zrvDeviceName(), "Den");
    const auto plain = connection->getDeviceListShouldFilterOut(false, {local});
    ASSERT_TRUE(plain);
    // Adding the local device on top of Den and Attic would have given three.
    EXPECT_EQ(plain->size(), 2u);
    // Attic has its record as a relay device even though the merged list left its relay entry out.
    const auto record = deviceInfoForDeviceId(accountDevice(2, "").deviceIdAsString);
    ASSERT_TRUE(record);
    EXPECT_TRUE((*record)[kVLEDeviceInfoDictionaryRemote].boolValue());
    // Each direct call asks the server anew; the second is not answered from the first one's
    // result.
    EXPECT_EQ(listFetches(), 2u);
}

TEST_F(PNXERemoteConnectionTest, TheDescriptionsNameNoSecret) {
    auto login = signedIn({accountDevice(1, "Den")});
    // Shows that the login still holds the password, without which its absence from the
    // descriptions would prove nothing.
    EXPECT_EQ(login->password(), "secret pass");
    EXPECT_EQ(login->description().find("secret"), std::string::npos) << login->description();
    EXPECT_NE(login->description().find("user@example.test"), std::string::npos);
    EXPECT_EQ(login->remoteConnection()->description().find("secret"), std::string::npos);
}

TEST(PNXERemoteFilterTest, RemoteTwinsOfLocalDevicesAreDropped) {
    auto lan = [](const std::string& serial) {
        auto item = VLPelloranNetworkItem::create();
        item->serial = serial;
        return item;
    };
    auto remote = [](const std::string& serial) {
        // Identifier and serial number are the same text, as they are for the devices of an
        // account's list.
        return PNXERemoteDevice::createWithDictionary({{"AgentId", serial}, {"DeviceSerialNumber", serial}});
    };
    const auto a = lan("A"), b = lan("B");
    const auto bTwin = remote("B"), c = remote("C"), cLower = remote("c");
    // The vectors compare pointers, so this also shows that the entry kept for "B" is the local
    // object and not its twin. Local devices keep their order and the remaining remote ones
    // follow.
    EXPECT_EQ(PNXERemoteConnection::filterWANDevices({bTwin, c}, {a, b}), (std::vector<VLEZRVDevicePtr>{a, b, c}));
    // Exact text: "c" is no twin of a local "C"; no local list keeps every remote device.
    EXPECT_EQ(PNXERemoteConnection::filterWANDevices({cLower}, {lan("C")}).size(), 2u);
    EXPECT_EQ(PNXERemoteConnection::filterWANDevices({bTwin, c}, {}), (std::vector<VLEZRVDevicePtr>{bTwin, c}));
}
