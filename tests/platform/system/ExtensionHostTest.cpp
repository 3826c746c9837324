// The extension host against a program of its own (tests/fixtures/extension):
// the framing both ways, bad input, calls in flight, and the process killed,
// crashed and started again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/system/ExtensionChannel.h"
#include "platform/system/ExtensionHost.h"
#include "platform/system/SystemLog.h"
#include "platform/system/FileProviderExtension.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

// Goes into the fixture bundle's Info.plist and is what storage() looks the container up by, so
// the test and the extension reach the same folder.
constexpr const char* kHostTestGroup = "group.com.halvorn.pelloran";

// Gives a test a temporary home, a bundle folder beside it and a configuration for the fixture
// program. The tests make their own hosts, so no process is shared between them.
class ExtensionHostTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // The suffix is added to the home's own name, so a home of /tmp/h gives /tmp/h-Bundle, a
        // sibling and not a subfolder. TearDown therefore removes it by itself.
        bundle_ = pf::Home::root() + "-Bundle";
        pf::FileManager::defaultManager()->createDirectoryAtPath(bundle_, true, {}, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so no host is started on a
        // bundle without its Info.plist.
        ASSERT_TRUE(pf::PropertyList::writePropertyList(
            pf::Value(pf::Dictionary{{"CFBundleIdentifier", "com.halvorn.pelloran.fixture"},
                                     {"VLApplicationGroupContainerIdentifier", kHostTestGroup}}),
            bundle_ + "/Info.plist", pf::PropertyList::Format::XML, true));
    }
    void TearDown() override { std::filesystem::remove_all(bundle_); }

    // The mode is the fixture's one argument and picks the set of calls it answers. The paths and
    // the key set here are read back by the "environment" call, so a change here has to be made in
    // that test too.
    pf::ExtensionHost::Configuration configuration(const std::string& mode = "echo") const {
        pf::ExtensionHost::Configuration c;
        c.executable = PF_EXTENSION_FIXTURE;
        c.bundlePath = bundle_;
        c.keychainFile = pf::Home::root() + "-Keychain/keychain";
        c.keychainKey = "0123456789abcdef0123456789abcdef";
        c.arguments = {mode};
        return c;
    }
    /// A frame of the given bytes, with the length header the channel reads.
    static pf::Data frameOf(const pf::Data& body, std::optional<std::uint32_t> claimed = std::nullopt) {
        // A claimed length replaces the real one, which lets a test send a header that does not
        // fit its body.
        const std::uint32_t n = claimed.value_or(static_cast<std::uint32_t>(body.size()));
        // Four bytes, highest first: a body of 300 bytes (0x12C) gets the header 00 00 01 2C. The
        // casts keep the low eight bits of each shift.
        pf::Data frame{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                       static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
        frame.insert(frame.end(), body.begin(), body.end());
        return frame;
    }
    // Builds the body the channel expects, a keyed archive. The same dictionary as a plain
    // property list is refused, as the bad input test shows.
    static pf::Data archiveOf(const pf::Value& value) {
        return pf::KeyedArchiver::archivedDataWithRootObject(value).value();
    }
    // Returns -1 both for a reply without an error and for an error of another domain, so one
    // comparison with a code checks that there is an error, whose it is and which it is.
    static long errorCode(const pf::ExtensionHost::Reply& reply) {
        return reply.error && reply.error->domain() == pf::kExtensionErrorDomain ? reply.error->code() : -1;
    }

    std::string bundle_;
};

TEST_F(ExtensionHostTest, AnExtensionAskedToStayOnLoopbackConnectsNowhereElse) {
    const struct {
        const char* address;
        long port;
        bool confined;
    } cases[] = {{"127.0.0.1", 8080, true},        {"127.9.9.9", 80, true},      {"::1", 443, true},
                 {"192.168.0.1", 80, false},       {"224.0.0.251", 5353, false}, {"10.77.0.2", 80, false},
                 {"::ffff:192.168.0.1", 80, false}};
    for (const bool asked : {true, false}) {
        pf::ExtensionHost::Configuration c = configuration();
        // Set before the host is made from the configuration, as the setting reaches the extension
        // through its environment. That is also why the two passes use separate hosts.
        if (asked) c.environment["PELLORAN_EXTENSION_CONNECTIONS"] = "loopback";
        pf::ExtensionHost host(c);
        for (const auto& k : cases) {
            const auto reply = host.call("allowed", {{"address", k.address}, {"port", k.port}});
            ASSERT_TRUE(reply.result) << (reply.error ? reply.error->description() : "");
            EXPECT_EQ((*reply.result)["allowed"].boolValue(), !asked || k.confined) << k.address << " asked " << asked;
        }
    }
}

TEST_F(ExtensionHostTest, ACallTravelsFramedBothWaysWithTheHostsSettings) {
    pf::ExtensionHost host(configuration());
    // Holds what an encoding could lose: text outside ASCII, an integer beside a boolean, the
    // bytes 0 and 255, a list of mixed types and a key that starts with a dollar sign. The reply
    // is compared as a whole, so types count as well as values.
    const pf::Dictionary nested{{"text", "é \u00fc"},
                                {"n", 42},
                                {"list", pf::Array{1, "two", pf::Data{0, 255}}},
                                {"inner", pf::Dictionary{{"$dollar", true}}}};
    const auto echoed = host.call("echo", nested);
    ASSERT_TRUE(echoed.result) << (echoed.error ? echoed.error->description() : "");
    EXPECT_EQ(*echoed.result, nested);

    const auto environment = host.call("environment");
    ASSERT_TRUE(environment.result);
    // The extension reports what it was started with, and the expected values come from
    // configuration() and the host's own home.
    EXPECT_EQ((*environment.result)["home"].stringValue(), pf::Home::root());
    EXPECT_EQ((*environment.result)["bundle"].stringValue(), bundle_);
    EXPECT_EQ((*environment.result)["keychainFile"].stringValue(), pf::Home::root() + "-Keychain/keychain");
    EXPECT_EQ((*environment.result)["keychainKey"].stringValue(), "0123456789abcdef0123456789abcdef");
    // Descriptor 3 is the first one after standard input, output and error, which leaves those
    // three free for the program's own use.
    EXPECT_EQ((*environment.result)["fd"].stringValue(), "3");
    EXPECT_EQ((*environment.result)["pid"].integerValue(), host.pid());

    // The extension tells on its console what the host tells.
    EXPECT_EQ((*environment.result)["log"].stringValue(), pf::SystemLog::nameOf(pf::SystemLog::level()));

    // The principal's main loop runs.
    const auto main = host.call("onMain");
    ASSERT_TRUE(main.result);
    EXPECT_TRUE((*main.result)["main"].boolValue());
    // No start() was needed: the first call launched the process, and the later ones used it
    // again.
    EXPECT_EQ(host.launches(), 1);
}

TEST_F(ExtensionHostTest, EachReplyNamesItsCallWhileOthersAreInFlight) {
    pf::ExtensionHost host(configuration());
    // Sized before the threads start, because they write into their slots by reference and a
    // growing vector would move them. Each thread writes a different element, so no lock is
    // needed.
    std::vector<pf::ExtensionHost::Reply> held(3);
    std::vector<std::thread> callers;
    // The index is captured by value, since the loop variable has moved on or is gone by the time
    // a thread uses it.
    for (int i = 0; i < 3; ++i) callers.emplace_back([&, i] { held[i] = host.call("hold"); });
    // Calls sent after the held ones are answered first.
    for (int i = 0; i < 5; ++i) {
        const auto r = host.call("echo", {{"i", i}});
        ASSERT_TRUE(r.result);
        EXPECT_EQ((*r.result)["i"].integerValue(), i);
    }
    // Waits until the extension has taken in all three holds. A release sent earlier could miss
    // one, and its caller would then wait in join() for a reply that does not come.
    ASSERT_TRUE(host.call("waitHeld", {{"count", 3}}).result);
    const auto released = host.call("release");
    ASSERT_TRUE(released.result);
    EXPECT_EQ((*released.result)["count"].integerValue(), 3);
    // The joins come before the loop that reads the slots, so the writes of the threads are
    // finished and visible.
    for (auto& c : callers) c.join();
    for (const auto& r : held) {
        ASSERT_TRUE(r.result);
        EXPECT_TRUE((*r.result)["released"].boolValue());
    }
}

TEST_F(ExtensionHostTest, InputThatIsNoCallGetsAnErrorReplyAndTheChannelGoesOn) {
    pf::ExtensionHost host(configuration());
    // Started by hand so that the pid can be noted before any input is sent. It is compared at the
    // end.
    ASSERT_TRUE(host.start());
    const pid_t pid = host.pid();
    struct Case {
        const char* what;
        pf::Data frame;
        long id;
    };
    // The expected id is -1 where none could be read. The plain property list does contain an id
    // of 7, but its body is refused before the entries are looked at. In the call with bad
    // arguments the id is readable, so the error carries 9001.
    const std::vector<Case> cases{
        {"garbage bytes", frameOf(pf::Data{'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'}), -1},
        {"a plain property list",
         frameOf(*pf::PropertyList::dataWithPropertyList(pf::Value(pf::Dictionary{{"id", 7}}),
                                                         pf::PropertyList::Format::Binary)),
         -1},
        {"an archive of no dictionary", frameOf(archiveOf(pf::Value("text"))), -1},
        {"a call without an id", frameOf(archiveOf(pf::Value(pf::Dictionary{{"call", "echo"}}))), -1},
        {"a call whose arguments are no dictionary",
         frameOf(archiveOf(pf::Value(pf::Dictionary{{"id", 9001}, {"call", "echo"}, {"arguments", "x"}}))), 9001},
        {"an empty frame", frameOf(pf::Data{}), -1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(host.sendRaw(cases[i].frame));
        // Unmatched replies pile up in the host, so after case i there must be i + 1 of them.
        // Sending the next frame after this wait keeps the reply at index i the answer to case i.
        ASSERT_TRUE(host.waitForUnmatchedReplies(i + 1, 30));
        // Kept as a copy of its own, because the error pointer taken below points into it.
        const pf::Dictionary reply = host.unmatchedReplies()[i];
        EXPECT_EQ(reply["id"].integerValue(), cases[i].id);
        const pf::Dictionary* error = reply["error"].dictionary();
        ASSERT_TRUE(error);
        EXPECT_EQ((*error)["domain"].stringValue(), pf::kExtensionErrorDomain);
        EXPECT_EQ((*error)["code"].integerValue(), pf::kExtensionErrorBadMessage);
    }
    // This call is well formed and just has a name the extension does not know, so its reply finds
    // its caller by id and carries a code of its own.
    const auto unknown = host.call("noSuchCall");
    EXPECT_EQ(errorCode(unknown), pf::kExtensionErrorUnknownCall);
    const auto after = host.call("echo", {{"still", true}});
    ASSERT_TRUE(after.result);
    // The same pid and a single launch show that one process took all the bad frames and still
    // answered, and was not quietly replaced by a new one.
    EXPECT_EQ(host.pid(), pid);
    EXPECT_EQ(host.launches(), 1);
}

TEST_F(ExtensionHostTest, AMessageCutShortOrTooLargeEndsTheChannelAndTheExtensionExitsCleanly) {
    // A valid frame, from which the first two cases cut their bytes, so that the cut is the one
    // thing wrong with them.
    const pf::Data whole = frameOf(archiveOf(pf::Value(pf::Dictionary{{"id", 1}, {"call", "echo"}})));
    struct Case {
        const char* what;
        pf::Data bytes;
    };
    // The first case sends two of the four header bytes, the second leaves out the last three
    // bytes of the body. The third claims one byte more than the limit but sends three, so the
    // refusal has to come from the header alone.
    const std::vector<Case> cases{
        {"half a header", pf::Data(whole.begin(), whole.begin() + 2)},
        {"a body cut short", pf::Data(whole.begin(), whole.end() - 3)},
        {"a length past the limit", frameOf(pf::Data{1, 2, 3}, pf::ExtensionChannel::kMaximumMessageLength + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new host per case, because each case ends its channel for good.
        pf::ExtensionHost host(configuration());
        ASSERT_TRUE(host.sendRaw(c.bytes));
        // Cut short: the rest never comes, the host closes its side.
        std::optional<int> status;
        // A length past the limit is known to be wrong at once, so the extension must leave
        // without being told. Cut input looks the same as slow input until the channel closes, so
        // there stop() has to close it first.
        if (std::string(c.what) == "a length past the limit") {
            status = host.waitForExit(30);
        } else {
            status = host.stop(30);
        }
        ASSERT_TRUE(status);
        // A process ended by a signal fails here, so this also shows that the extension was not
        // killed to make it stop.
        EXPECT_TRUE(WIFEXITED(*status)) << *status;
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        // A message that did not arrive whole gets no reply, not even an error.
        EXPECT_TRUE(host.unmatchedReplies().empty());
    }
}

TEST_F(ExtensionHostTest, AKilledOrCrashedExtensionFailsItsCallsAndTheNextCallStartsAFreshOne) {
    pf::ExtensionHost host(configuration());
    const auto first = host.call("environment");
    ASSERT_TRUE(first.result);
    const long firstPid = static_cast<long>((*first.result)["pid"].integerValue());

    pf::ExtensionHost::Reply held;
    // The call blocks until it is answered, so it needs a thread of its own while this one kills
    // the process.
    std::thread caller([&] { held = host.call("hold"); });
    // The hold is in before the kill.
    ASSERT_TRUE(host.call("waitHeld", {{"count", 1}}).result);
    host.kill();
    // The join returns because the host fails calls in flight when the process ends. It also has
    // to come before held is read.
    caller.join();
    EXPECT_EQ(errorCode(held), pf::kExtensionErrorEnded);
    EXPECT_FALSE(host.isRunning());

    const auto second = host.call("environment");
    ASSERT_TRUE(second.result);
    // A different pid shows that the second call was answered by a new process, started without
    // any request from the test.
    EXPECT_NE((*second.result)["pid"].integerValue(), firstPid);
    EXPECT_EQ(host.launches(), 2);

    // The crashing call fails and is not sent again to a new process: the next echo brings the
    // count to 3, where a repeat would have pushed it higher.
    EXPECT_EQ(errorCode(host.call("crash")), pf::kExtensionErrorEnded);
    ASSERT_TRUE(host.call("echo").result);
    EXPECT_EQ(host.launches(), 3);

    const auto status = host.stop(30);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(ExtensionHostTest, AReplyDroppedUnsentIsLostAndASecondIsNotDelivered) {
    pf::ExtensionHost host(configuration());
    // The extension discards the completion without a reply, and the caller gets an error where it
    // would otherwise wait on.
    EXPECT_EQ(errorCode(host.call("lose")), pf::kExtensionErrorCompletionLost);
    const auto twice = host.call("twice");
    ASSERT_TRUE(twice.result);
    EXPECT_EQ((*twice.result)["n"].integerValue(), 1);
    // Gives a second reply to "twice" time to show. Had one been sent, it would have come through
    // ahead of this echo and be found among the unmatched replies.
    ASSERT_TRUE(host.call("echo").result);
    EXPECT_TRUE(host.unmatchedReplies().empty());
}

TEST_F(ExtensionHostTest, AnExtensionThatCannotStartFailsTheCall) {
    auto c = configuration();
    // A path in the fresh temporary home, where no such program exists. The failed start has to
    // come back as the call's own error.
    c.executable = pf::Home::root() + "/no-such-program";
    pf::ExtensionHost host(c);
    EXPECT_EQ(errorCode(host.call("echo")), pf::kExtensionErrorNotStarted);
}

// Adds the place where the provider keeps its documents. Its tests start the fixture in the
// "fileprovider" mode.
class FileProviderExtensionTest : public ExtensionHostTest {
protected:
    // Works the folder out in the test process. The extension finds it from its own home and
    // bundle, so files made on one side are seen on the other.
    std::string storage() const {
        return pf::Home::appGroupContainer(kHostTestGroup) + "/" + pf::FileProviderExtension::kStorageFolderName;
    }
};

TEST_F(FileProviderExtensionTest, EachCallCompletesOnceAndADroppedOrRepeatedCompletionIsADefect) {
    pf::ExtensionHost host(configuration("fileprovider"));
    std::filesystem::create_directories(storage() + "/DEVICES/A");
    const std::string item = storage() + "/DEVICES/A/file.txt";
    // Sent as a file URL, while the later calls send plain absolute paths. Both forms are
    // accepted.
    const auto opened = host.call("startProvidingItem", {{"url", pf::URL::fileURLWithPath(item)->absoluteString()}});
    ASSERT_TRUE(opened.result);
    EXPECT_FALSE(opened.error);
    // Read as soon as the reply is in, so the completion may not run before the contents have been
    // written.
    std::ifstream in(item);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "provided");

    // The last part of the path, "lose" here and "twice" below, tells the fixture how to mishandle
    // the completion.
    EXPECT_EQ(errorCode(host.call("startProvidingItem", {{"url", storage() + "/DEVICES/A/lose"}})),
              pf::kExtensionErrorCompletionLost);
    // On the main thread both completions run before the defects are read there.
    EXPECT_TRUE(host.call("startProvidingItem", {{"url", storage() + "/DEVICES/A/twice"}, {"main", true}}).result);
    const auto d = host.call("completionDefects", {{"main", true}});
    ASSERT_TRUE(d.result);
    const pf::Dictionary defects = *d.result;
    // One of each: the ordinary call at the start of the test adds nothing to either count.
    EXPECT_EQ(defects["lost"].integerValue(), 1);
    EXPECT_EQ(defects["repeated"].integerValue(), 1);

    // Arguments that name no file.
    for (const pf::Dictionary& bad : {pf::Dictionary{}, pf::Dictionary{{"url", 3}}, pf::Dictionary{{"url", "relative"}},
                                      pf::Dictionary{{"url", "https://example.test/a"}}}) {
        // The four stand for a missing url, a url that is no string, a path that is not absolute
        // and a URL that names no file.
        EXPECT_EQ(errorCode(host.call("itemChanged", bad)), pf::kExtensionErrorBadArguments);
    }
}

TEST_F(FileProviderExtensionTest, ACallCanRunOnTheMainThread) {
    pf::ExtensionHost host(configuration("fileprovider"));
    std::filesystem::create_directories(storage());
    const std::string item = storage() + "/changed";
    // Both passes use the same item, so the second must replace the note left by the first: a
    // stale "worker" would fail when main is true.
    for (bool main : {false, true}) {
        ASSERT_TRUE(host.call("itemChanged", {{"url", item}, {"main", main}}).result);
        std::ifstream in(item + ".changed");
        std::string thread;
        in >> thread;
        EXPECT_EQ(thread, main ? "main" : "worker");
    }
}

TEST_F(FileProviderExtensionTest, IdentifiersArePathsBelowTheStorageAndPlaceholdersStandBesideTheirItems) {
    pf::ExtensionHost host(configuration("fileprovider"));
    struct Case {
        std::string url;
        std::optional<std::string> identifier;
    };
    // The "-other" path begins with the same characters as the storage but is not below it. In the
    // path with dots, the first ".." leads back to the storage and the second to its parent. A
    // plain comparison of prefixes would accept both.
    const std::vector<Case> cases{
        {storage() + "/DEVICES/A/static/Data/x.jpg", "DEVICES/A/static/Data/x.jpg"},
        {storage(), std::nullopt},
        {storage() + "-other/x", std::nullopt},
        {storage() + "/DEVICES/../../x", std::nullopt},
        {"/elsewhere/x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto r = host.call("persistentIdentifier", {{"url", c.url}});
        ASSERT_TRUE(r.result);
        // Refers into r, which lives until the end of the loop body.
        const pf::Value& got = (*r.result)["identifier"];
        if (c.identifier) {
            EXPECT_EQ(got.stringValue(), *c.identifier);
        } else {
            // A path outside the storage is no error: the call succeeds and the identifier is left
            // without a value.
            EXPECT_TRUE(got.isNone());
        }
    }
    const std::string item = storage() + "/DEVICES/A/Photos/x.jpg";
    // The test does not make the Photos folder, so the call has to create it before the
    // placeholder can be written.
    ASSERT_TRUE(host.call("providePlaceholder", {{"url", item}}).result);
    const pf::Value written =
        pf::PropertyList::propertyListWithContentsOfFile(storage() + "/DEVICES/A/Photos/.x.jpg.placeholder");
    EXPECT_EQ(written["NSURLNameKey"].stringValue(), "x.jpg");
    EXPECT_EQ(written["NSURLPathKey"].stringValue(), item);
    EXPECT_EQ(written["NSURLFileSizeKey"].integerValue(), 0);
}

TEST_F(FileProviderExtensionTest, TheDriverMakesEachCallAndPrintsItsReply) {
    std::filesystem::create_directories(storage() + "/DEVICES/A");
    const std::string item = storage() + "/DEVICES/A/driven.txt";
    const std::string lost = storage() + "/DEVICES/A/lose";
    // Two assignments in front of the program set its environment for this one command. After
    // "fileprovider" come pairs of an action and a path, carried out in order, and the quotes keep
    // paths with spaces in one piece.
    const std::string command = "PF_EXTENSION_FIXTURE_MODE=fileprovider PELLORAN_HOME='" + pf::Home::root() + "' '" +
                                PF_EXTENSION_HOST_DRIVER + "' --program '" + PF_EXTENSION_FIXTURE + "' --bundle '" +
                                bundle_ + "' fileprovider open '" + item + "' placeholder '" + item + "' open '" +
                                lost + "' change '" + item + "'";
    // Just standard output comes through the pipe, so messages on standard error do not disturb
    // the comparison below.
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    // Called after the output has been read to its end. It waits for the driver and returns a wait
    // status, which has to be taken apart before it is compared.
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);  // one call failed
    // The time taken differs from run to run, so the text after "seconds: ", nine characters long,
    // is copied from the output itself. Everything before it has to match exactly.
    EXPECT_EQ(out, "open " + item + ": ok\n" + "placeholder " + item + ": ok\n" + "open " + lost + ": error " +
                       pf::kExtensionErrorDomain + " 7\n" + "change " + item +
                       ": ok\nseconds: " + out.substr(out.rfind("seconds: ") + 9));
    EXPECT_EQ(pftest::readFile(item), "provided");
    EXPECT_TRUE(std::filesystem::exists(storage() + "/DEVICES/A/.driven.txt.placeholder"));
    // The change comes after the open that failed, so this file shows that the driver went on to
    // the end.
    EXPECT_TRUE(std::filesystem::exists(item + ".changed"));
}

// Uses the provider directly in this process, without a host or a channel, to check just the
// mapping between identifiers and paths.
TEST(FileProviderExtensionMapping, TheStorageIsInTheAppGroupAndIdentifiersMapBack) {
    pftest::TempHome home;
    pf::FileProviderExtension provider;
    // The test program's bundle names the application's group.
    const pf::URLPtr storage = provider.documentStorageURL();
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->path(), pf::Home::appGroupContainer("group.com.halvorn.pelloran") + "/File Provider Storage");
    // The doubled slash is folded into one, so the identifier that comes back is the tidy form and
    // not the text that was passed in.
    const pf::URLPtr item = provider.URLForItemWithPersistentIdentifier("DEVICES/A//b/c.txt");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path(), storage->path() + "/DEVICES/A/b/c.txt");
    EXPECT_EQ(provider.persistentIdentifierForItemAtURL(*item), "DEVICES/A/b/c.txt");
    // The path climbs one level above the storage, so it gets no URL. This matches the other
    // direction, where such a path gets no identifier.
    EXPECT_FALSE(provider.URLForItemWithPersistentIdentifier("DEVICES/../../etc/passwd"));
    EXPECT_FALSE(provider.URLForItemWithPersistentIdentifier(""));
    EXPECT_EQ(pf::FileProviderExtension::placeholderURLForURL(*item)->path(),
              storage->path() + "/DEVICES/A/b/.c.txt.placeholder");
}

}  // namespace
