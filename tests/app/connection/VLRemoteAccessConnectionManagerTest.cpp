// The relay connection manager over a recording bridge: sign-in and
// automatic sign-in, connecting and the hand-over of the tunnel address,
// the foreground gate, the two device transforms, counting and the invite
// signature (checked by openssl).

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/connection/VLRemoteAccessServices.h"
#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "platform/foundation/Base64.h"
#include "app/connection/support/RemoteAccessTestSupport.h"

namespace {

using ratest::RemoteAccessTest;

// Runs the relay connection manager against a bridge that records its calls and holds back its
// completions, so the test decides when and how a sign-in or a connection ends. A test fills the
// bridge's list or stores credentials, calls the manager, answers the oldest waiting request and
// then reads the manager's state, the recorded calls, the notifications and the addresses given to
// the environment. Recorded calls add up over a test, so counts are totals unless the test clears
// them. Credentials meant for the sign-in at creation have to be stored before relay() is first
// called.
class RelayManagerTest : public RemoteAccessTest {
protected:
    static void storeRelayCredentials(const std::optional<std::string>& user,
                                      const std::optional<std::string>& password) {
        // The user name goes into the shared settings and the password into the keychain. Without
        // a user only the settings change, so a keychain entry from an earlier call stays where it
        // is.
        setRemoteAccessUsername(*sharedUserDefaults(), user);
        if (user)
            KeychainItemWrapper::setUsernameAndPasswordForService(*user, password,
                                                                  kVLKeychainServiceNameSharedRemoteAccess);
    }
    /// Answers the bridge's oldest pending sign-in, as from its queue.
    void answerLogin(bool success, pf::ErrorPtr error = nullptr) {
        // Keeps front() from being called on an empty vector. A fatal failure in a helper leaves
        // only the helper, so the calling test runs on after it.
        ASSERT_FALSE(bridge->logins.empty());
        // The completion is copied and taken off the list before it runs, so one that starts
        // another sign-in can append to the list without disturbing the call in progress.
        auto completion = bridge->logins.front();
        bridge->logins.erase(bridge->logins.begin());
        completion(success, error);
        pf::test::runUntilIdle();
    }
    void answerConnection(bool success) {
        ASSERT_FALSE(bridge->connections.empty());
        auto completion = bridge->connections.front();
        bridge->connections.erase(bridge->connections.begin());
        completion(success);
        pf::test::runUntilIdle();
    }
    /// What a connection attempt's completion said; none while it has not been called.
    struct Outcome {
        std::optional<bool> success;
    };
    std::shared_ptr<Outcome> connect(const VLRemoteAccessDevicePtr& device) {
        // The lambda shares ownership because the completion may run after the caller has dropped
        // the result. The sign-out test does just that: it ignores the returned pointer and
        // answers the connection afterwards.
        auto outcome = std::make_shared<Outcome>();
        relay()->connectToDevice(device, [outcome](bool ok) { outcome->success = ok; });
        return outcome;
    }
};

TEST_F(RelayManagerTest, SignInStartsTheLibraryOnceAndEndsWithTheSignInNotification) {
    ratest::Heard heard({kVLRemoteAccessSignInNotificationFinished});
    ratest::CapturedLog log;
    const auto manager = relay();
    EXPECT_TRUE(bridge->snapshot().empty()) << "nothing stored: no sign-in at creation";
    manager->logInWithUsernameAndPassowrd("anna@example.test", "secret");
    // There must be some log lines at all, or the missing password in the next check would prove
    // nothing.
    EXPECT_FALSE(log.lines().empty());
    EXPECT_FALSE(log.contains("secret"));
    EXPECT_EQ(manager->state(), VLRemoteAccessConnectionManager::SigningIn);
    // The library is started before the login. The second sign-in further down leaves the count of
    // "start" at 1, so starting belongs to the first sign-in alone.
    EXPECT_EQ(bridge->snapshot(), (std::vector<std::string>{"start", "login"}));
    answerLogin(true);
    EXPECT_EQ(manager->state(), VLRemoteAccessConnectionManager::SignedIn);
    EXPECT_TRUE(manager->loginSuccesfull());
    EXPECT_EQ(bridge->count("list"), 1) << "the list is asked after a good sign-in";
    ASSERT_EQ(heard.infos.size(), 1u);
    // Success and failure arrive under the same notification name, so a listener can tell them
    // apart only by whether the error key is present.
    EXPECT_FALSE(heard.infos[0].contains(kVLErrorKey));

    const auto refused = pf::Error::withDescription("Failed with error:", 401, "refused");
    manager->logInWithUsernameAndPassowrd("anna@example.test", "wrong");
    answerLogin(false, refused);
    EXPECT_EQ(bridge->count("start"), 1);
    EXPECT_EQ(manager->state(), VLRemoteAccessConnectionManager::SignInFailed);
    // A refused sign-in also takes back the earlier success, which had made this true.
    EXPECT_FALSE(manager->loginSuccesfull());
    ASSERT_EQ(heard.infos.size(), 2u);
    EXPECT_EQ(heard.infos[1][kVLErrorKey].objectAs<pf::Error>(), refused);
}

TEST_F(RelayManagerTest, AStoredUserSignsInAtCreationWithTheKeychainPassword) {
    // This has to come before relay(), because the manager looks for a stored user while it is
    // being created. No sign-in method is called in this test, yet the bridge receives one pair of
    // credentials.
    storeRelayCredentials("anna@example.test", "from keychain");
    const auto manager = relay();
    EXPECT_EQ(manager->username(), "anna@example.test");
    ASSERT_EQ(bridge->credentials.size(), 1u);
    EXPECT_EQ(bridge->credentials[0], (std::pair<std::string, std::string>{"anna@example.test", "from keychain"}));
    EXPECT_FALSE(manager->password().has_value()) << "the manager keeps no password";
}

TEST_F(RelayManagerTest, AutomaticSignInFollowsTheStateAndTheStoredCredentials) {
    struct Case {
        long state;
        std::optional<std::string> user;
        std::optional<std::string> password;
        bool signsIn;
        long stateAfter;
    };
    // States 1 and 2 hold back another sign-in even with good credentials stored. States 0 and 3
    // let it start, but only with both a user and a password that is not empty. If one is missing,
    // the state ends at 3, also when it began at 0. A started sign-in stays at 1, since nobody
    // answers it here.
    for (const Case& c : std::vector<Case>{
             {1, "anna", "pw", false, 1},
             {2, "anna", "pw", false, 2},
             {0, std::nullopt, std::nullopt, false, 3},
             {0, "", std::nullopt, false, 3},
             {3, "anna", "", false, 3},
             {3, "anna", std::nullopt, false, 3},
             {0, "anna", "pw", true, 1},
             {3, "anna", "pw", true, 1},
         }) {
        const auto manager = relay();
        manager->setState(c.state);
        storeRelayCredentials(c.user, c.password);
        // Drops what was recorded up to here, such as a sign-in made while the manager was
        // created, so the count below covers only the automatic one.
        bridge->clear();
        bridge->credentials.clear();
        manager->autoLoginToRemoteAccess();
        EXPECT_EQ(bridge->count("login"), c.signsIn ? 1 : 0) << c.state << " " << c.user.value_or("(none)");
        EXPECT_EQ(manager->state(), c.stateAfter) << c.state << " " << c.user.value_or("(none)");
        // Without a sign-in the credentials are empty, and back() on an empty vector is undefined.
        if (c.signsIn) {
            EXPECT_EQ(bridge->credentials.back().second, "pw");
        }
        // The unanswered completion and the stored user are removed so that neither carries over
        // into the next row.
        bridge->logins.clear();
        setRemoteAccessUsername(*sharedUserDefaults(), std::nullopt);
    }
}

TEST_F(RelayManagerTest, AConnectionHandsTheTunnelAddressToTheConnectionManager) {
    bridge->setList({ratest::relayDevice("R1", "SN1", 57003)});
    ratest::Heard heard({kVLRAUpdateIpAndPortNotification});
    const auto manager = relay();
    // The manager is called with a descriptor, while the bridge keeps its own device objects; this
    // transform makes the one from the other.
    const auto device = VLRemoteAccessConnectionManager::raDeviceTransformFromNew(bridge->list[0]);

    const auto first = connect(device);
    EXPECT_EQ(bridge->count("connect R1"), 1);
    // While the attempt is running, the descriptor is marked as being tried and connectedDevice
    // already holds the bridge's own object. The descriptor becomes selectedDevice only with the
    // good answer, which also ends the marking.
    EXPECT_EQ(manager->tryingToConnectToRADevice(), device);
    EXPECT_EQ(manager->connectedDevice(), bridge->list[0]);
    answerConnection(true);
    EXPECT_EQ(first->success, true);
    EXPECT_EQ(manager->selectedDevice(), device);
    EXPECT_FALSE(manager->tryingToConnectToRADevice());
    EXPECT_EQ(environment->addresses, (std::vector<std::string>{"127.0.0.1:57003"}));
    ASSERT_EQ(heard.infos.size(), 1u);
    EXPECT_EQ(heard.infos[0][kVLRAUpdateIpAndPortAddressKey].stringValue(), "127.0.0.1:57003");
    EXPECT_EQ(environment->count("clearFailed"), 1);
    EXPECT_EQ(environment->count("castingOff"), 1);

    // The same device again: at once, on the caller's thread, and nothing else.
    const auto again = connect(device);
    // Nothing is answered and the main loop is not run before this check, so the completion must
    // have been called inside connectToDevice. The address count staying at 1 shows that the
    // tunnel is not handed over a second time.
    EXPECT_EQ(again->success, true);
    EXPECT_EQ(bridge->count("connect R1"), 1);
    EXPECT_EQ(environment->addresses.size(), 1u);
}

TEST_F(RelayManagerTest, AFailedOrImpossibleConnectionLeavesTheAddressAndTellsTheCaller) {
    bridge->setList({ratest::relayDevice("R1", "SN1"), ratest::relayDevice("R2", "SN2")});
    const auto manager = relay();
    const auto r1 = VLRemoteAccessConnectionManager::raDeviceTransformFromNew(bridge->list[0]);

    const auto failed = connect(r1);
    answerConnection(false);
    EXPECT_EQ(failed->success, false);
    EXPECT_EQ(manager->tryingToConnectToRADevice(), r1) << "the row stays marked";
    EXPECT_TRUE(environment->addresses.empty());

    // A hosted agent is not in the bridge's list: no tunnel, and the caller hears so.
    const auto hostedAgent = ratest::agent("A9", "SN9");
    // The agent becomes the marked device in place of R1 although no tunnel can be opened for it.
    // The bridge gets no further connect call, and no device counts as connected.
    const auto unlisted = connect(hostedAgent);
    pf::test::runUntilIdle();
    EXPECT_EQ(unlisted->success, false);
    EXPECT_FALSE(manager->connectedDevice());
    EXPECT_EQ(manager->tryingToConnectToRADevice(), hostedAgent);
    EXPECT_EQ(bridge->count("connect R1"), 1);

    // In the background nothing changes, and the caller is not left waiting.
    manager->appEntersBackground();
    EXPECT_EQ(bridge->count("lostForeground"), 1);
    // R2 is in the bridge's list, so only the background state can be what stops this attempt. The
    // marking also stays on the hosted agent, unlike in the unlisted case, where it moved.
    const auto background = connect(VLRemoteAccessConnectionManager::raDeviceTransformFromNew(bridge->list[1]));
    pf::test::runUntilIdle();
    EXPECT_EQ(background->success, false);
    EXPECT_EQ(bridge->count("connect R2"), 0);
    EXPECT_EQ(manager->tryingToConnectToRADevice(), hostedAgent);
    // In the background the list reads as empty, though the bridge still has both devices; they
    // are back as soon as appPresented is called.
    EXPECT_TRUE(manager->filteredWANDevices().empty());
    // R1 is listed, so the false answer comes from the background gate and not from an unknown
    // device.
    bool asked = manager->getDeviceStatus("R1", [](long) {});
    EXPECT_FALSE(asked);
    manager->appPresented();
    EXPECT_EQ(manager->filteredWANDevices().size(), 2u);
}

TEST_F(RelayManagerTest, DisconnectAndSignOutClearWhatTheyOwn) {
    bridge->setList({ratest::relayDevice("R1", "SN1")});
    const auto manager = relay();
    const auto r1 = VLRemoteAccessConnectionManager::raDeviceTransformFromNew(bridge->list[0]);
    connect(r1);
    answerConnection(true);
    // Sign-out and disconnect run one after the other because each clears its own part: sign-out
    // the state and connectedDevice, disconnect the selectedDevice. A caller who wants both gone
    // needs both calls.
    manager->logout();
    EXPECT_EQ(manager->state(), 0);
    EXPECT_FALSE(manager->connectedDevice());
    EXPECT_EQ(manager->selectedDevice(), r1) << "sign-out keeps the device in use";
    EXPECT_EQ(bridge->count("logout"), 1);
    manager->disconnect();
    EXPECT_FALSE(manager->selectedDevice());
    EXPECT_EQ(bridge->count("disconnect"), 1);
}

TEST_F(RelayManagerTest, TheTransformsFillEachReadersKeys) {
    // The two names differ on purpose; with equal ones, a swap in either transform would go
    // unnoticed.
    const auto bridged = ratest::relayDevice("R1", "SN1", 57010, "Listed by the relay", "The device's own");
    ASSERT_EQ(bridged->deviceName(), "Listed by the relay");
    const auto descriptor = VLRemoteAccessConnectionManager::raDeviceTransformFromNew(bridged);
    EXPECT_EQ(descriptor->ID, "R1");
    EXPECT_EQ(descriptor->deviceName, "Listed by the relay");
    EXPECT_EQ(descriptor->name, "The device's own");
    EXPECT_EQ(descriptor->serialNumber, "SN1");
    EXPECT_EQ(descriptor->remoteAccessType, 1);
    EXPECT_EQ(descriptor->deviceAddress, "127.0.0.1:57010");
    EXPECT_FALSE(descriptor->lastMessageTime);

    // The other way writes each name under the other key, so the bridge's
    // reader gives the descriptor's own name as its device name.
    const auto back = VLRemoteAccessConnectionManager::raDeviceTransformFromOld(descriptor);
    EXPECT_EQ(back->ID(), "R1");
    // The descriptor had "Listed by the relay" as its deviceName and "The device's own" as its
    // name. Here the two have changed places, so converting there and back does not give the same
    // device again; only the other fields checked here keep their values.
    EXPECT_EQ(back->deviceName(), "The device's own");
    EXPECT_EQ(back->name(), "Listed by the relay");
    EXPECT_EQ(back->serialNumber(), "SN1");
    EXPECT_EQ(back->remoteAccessType(), 1);
    EXPECT_EQ(relay()->getDeviceName(descriptor, "ignored"), "The device's own");

    // An agent's report time survives the way there and back.
    auto timed = ratest::agent("A1", "SN2");
    // A descriptor made from a bridge device has no report time, as checked above, so an agent
    // with a time of its own is needed to see that the field is carried over.
    timed->lastMessageTime = pf::Date::dateWithTimeIntervalSince1970(1797416430);
    EXPECT_EQ(VLRemoteAccessConnectionManager::raDeviceTransformFromOld(timed)->lastMessageTime(),
              timed->lastMessageTime);
}

TEST_F(RelayManagerTest, ListsStatusAndNamesComeFromTheBridgesCurrentList) {
    // Both devices have the same name, so the lookup has to choose: the first in the list, R1,
    // wins. The name is matched with its case, and "twin" finds nothing.
    bridge->setList({ratest::relayDevice("R1", "SN1", 57000, "Twin"), ratest::relayDevice("R2", "SN2", 57001, "Twin")});
    const auto manager = relay();
    EXPECT_EQ(manager->getUIDForLANRADeviceWithName("Twin"), "R1");
    EXPECT_FALSE(manager->getUIDForLANRADeviceWithName("twin"));

    EXPECT_TRUE(manager->getDeviceStatus("R2", [](long) {}));
    EXPECT_EQ(bridge->count("status R2"), 1);
    // R9 is not in the list. The return value tells the caller that the question could not be put
    // to a device.
    EXPECT_FALSE(manager->getDeviceStatus("R9", [](long) {}));

    // With network status 1 the count comes from the list, and a filtered list is asked for. With
    // status 0 it is 0 and the bridge is told to stop, although its list still holds two devices.
    environment->networkStatus = 1;
    EXPECT_EQ(manager->numberOfWANDevices(), 2);
    EXPECT_EQ(bridge->count("list filtered"), 1);
    environment->networkStatus = 0;
    EXPECT_EQ(manager->numberOfWANDevices(), 0);
    EXPECT_EQ(bridge->count("stop"), 1);

    int announced = 0;
    auto observation = manager->observe(kVLWANDevices, 0, [&](pf::Observable*, const pf::Dictionary&) { ++announced; });
    bridge->setList({});
    EXPECT_EQ(announced, 1) << "a change of the bridge's list is a change of the remote devices";
}

TEST_F(RelayManagerTest, TheWebFileManagerTakesTheLANDeviceAndTheSignatureFromTheRelayManager) {
    // The installation leaves existing services alone, so the provider has to be empty first, or
    // the test would look at someone else's object.
    VLFerrowynServicesProvider::setCurrent(nullptr);
    VLInstallRemoteAccessServices();
    const std::shared_ptr<VLFerrowynServices> services = VLFerrowynServicesProvider::current();
    // Both providers are reset before the first fatal check, because that check would leave the
    // test early and the global values would reach the next one. The local shared pointer keeps
    // the services alive meanwhile.
    VLFerrowynServicesProvider::setCurrent(nullptr);
    VLConnectionRemoteAccessProvider::setCurrent(nullptr);
    ASSERT_TRUE(services);
    // The list is filled only after the installation, so the services must ask for it at the time
    // of the call and cannot rely on a copy taken earlier.
    bridge->setList({ratest::relayDevice("R1", "SN1", 57000, "Twin")});
    EXPECT_EQ(services->getUIDForLANRADeviceWithName("Twin"), "R1");
    EXPECT_FALSE(services->getUIDForLANRADeviceWithName("Other"));
    // Signing is the relay manager's: without a signed-in user its signature is empty.
    EXPECT_EQ(services->didGenerateSignatureWithToken("tok", "UID-1"), std::optional<std::string>(""));

    // One a test installed stays.
    auto own = std::make_shared<VLFerrowynServices>();
    VLFerrowynServicesProvider::setCurrent(own);
    VLInstallRemoteAccessServices();
    EXPECT_EQ(VLFerrowynServicesProvider::current(), own);
    VLFerrowynServicesProvider::setCurrent(nullptr);
    VLConnectionRemoteAccessProvider::setCurrent(nullptr);
}

TEST_F(RelayManagerTest, OnlyTheExactTunnelAddressIsTheExternalLibrarys) {
    struct Case {
        const char* url;
        bool external;
    };
    for (const Case& c : std::vector<Case>{{"http://127.0.0.1:57000/api", true},
                                           {"http://127.0.0.1/", true},
                                           {"http://127.0.0.2:57000/", false},
                                           {"http://localhost:57000/", false},
                                           {"http://[::1]:57000/", false},
                                           {"http://127.0.0.10/", false},
                                           {"http://192.168.0.1/", false}}) {
        EXPECT_EQ(VLRemoteAccessConnectionManager::isExternalLibraryAddress(*pf::URL::URLWithString(c.url)), c.external)
            << c.url;
    }
}

TEST_F(RelayManagerTest, TheInviteSignatureVerifiesOverUserNameDeviceUIDAndToken) {
    pftest::TempDir dir;
    const std::string key = dir.file("key.pem"), der = dir.file("key.der"), pub = dir.file("pub.pem");
    // Makes one RSA key in three forms: PEM as the source, the traditional DER form for the bridge
    // and the public half for checking. The steps are joined with &&, so one that fails ends the
    // chain and the test stops here.
    ASSERT_EQ(std::system(("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " + key +
                           " 2>/dev/null && openssl rsa -in " + key + " -traditional -outform DER -out " + der +
                           " 2>/dev/null && openssl rsa -in " + key + " -pubout -out " + pub + " 2>/dev/null")
                              .c_str()),
              0);
    const auto manager = relay();
    EXPECT_EQ(manager->didGenerateSignatureWithToken("tok", "UID-1"), "") << "no signed-in user, no signature";

    const std::string bytes = pftest::readFile(der);
    bridge->key = std::make_shared<Kesp::RSAKey>();
    ASSERT_EQ(bridge->key->readFromBuffer(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          static_cast<int>(bytes.size()), true),
              0);
    // Setting the user name is enough for signing; no sign-in takes place in this test.
    manager->setUsername("anna@example.test");
    const std::string signature = manager->didGenerateSignatureWithToken("token-42", "UID-7");
    ASSERT_FALSE(signature.empty());
    // The signature has to be a single line, so the Base64 text must not be wrapped.
    EXPECT_EQ(signature.find('\n'), std::string::npos);
    const std::optional<pf::Data> raw = pf::Base64::decode(signature);
    ASSERT_TRUE(raw);
    // The openssl command reads the signature as raw bytes, so the Base64 text is decoded before
    // it is written.
    pftest::writeFile(dir.file("sig.bin"), std::string(raw->begin(), raw->end()));
    // The signed text is user name, device UID and token joined without separators. Whoever
    // verifies it has to build the same bytes in the same order.
    pftest::writeFile(dir.file("signed.txt"), "anna@example.testUID-7token-42");
    pftest::writeFile(dir.file("other.txt"), "anna@example.testtoken-42UID-7");
    const std::string verify = "openssl dgst -sha256 -verify " + pub + " -signature " + dir.file("sig.bin") + " ";
    EXPECT_EQ(std::system((verify + dir.file("signed.txt") + " >/dev/null 2>&1").c_str()), 0);
    // The same parts with UID and token swapped must not verify. A missing tool or an unreadable
    // key would also give a nonzero result, so this check means something only because the same
    // command has just succeeded with the right text.
    EXPECT_NE(std::system((verify + dir.file("other.txt") + " >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
