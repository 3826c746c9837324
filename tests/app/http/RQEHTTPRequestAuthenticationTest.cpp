/*
 * Runs requests against local nginx, Apache and scripted servers that demand Basic, Digest or NTLM
 * authentication, and checks which credentials are sent, which error ends a refusal and what is
 * kept afterwards. Results are judged from outside: response text, error code, server log or
 * counters, and the session store. That store is static and shared by all requests in the process,
 * so the fixture empties it before a test, and requests that must depend on their own credentials
 * switch session persistence off. Tests with a delegate that is expected to be called start
 * asynchronously and turn the main loop themselves until the requests have ended.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/JSON.h"
#include "platform/system/Keychain.h"
#include "tests/app/http/AuthProxyPeers.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

// Runs the line through the shell and returns its standard output without trailing line ends, so
// the result can be put in the middle of a config line. If the pipe cannot be opened the result is
// empty, the same as for a command that prints nothing.
std::string command(const std::string& line) {
    std::string out;
    FILE* p = ::popen(line.c_str(), "r");
    if (!p) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// nginx with Basic authentication on /basic/ (alice/secret) and a log of every request's status there.
class BasicServer {
public:
    // The pages are written in the body because their folder lies under nginx_.root(), which can
    // be asked for only once nginx_ is constructed.
    BasicServer() : nginx_(makeConfig()) {
        std::filesystem::create_directories(nginx_.root() + "/basic");
        writeFile(nginx_.root() + "/basic/a.txt", "basic a\n");
        writeFile(nginx_.root() + "/basic/b.txt", "basic b\n");
    }
    std::string url(const std::string& path) const { return nginx_.url(path); }
    // Reads the file anew on each call, so a caller that wants to see later entries has to call
    // again, not keep the string.
    std::string log() const { return readFile(files_.file("basic.log")); }

private:
    // Runs while nginx_ is being initialised, so it may touch only files_. The password file is
    // written before the config that names it is handed over; openssl's apr1 hash is a format
    // nginx accepts there.
    std::string makeConfig() {
        writeFile(files_.file("htpasswd"), "alice:" + command("openssl passwd -apr1 secret") + "\n");
        return "    location /basic/ { auth_basic \"pelloran\"; auth_basic_user_file " + files_.file("htpasswd") +
               "; access_log " + files_.file("basic.log") + "; }\n";
    }
    // Must stay declared above nginx_: members are initialised in declaration order, and
    // makeConfig() uses this folder to build the argument for nginx_. Destruction goes the other
    // way round, so the folder with the log outlives the server.
    TempDir files_;
    Nginx nginx_;
};

// The parameter is not called url because that would hide the url() helper called in the body.
std::shared_ptr<RQEHTTPRequest> request(const std::string& u) {
    return RQEHTTPRequest::requestWithURL(url(u));
}

// Every test starts with an empty session: the server store is process-wide.
class RQEHTTPRequestAuthentication : public ::testing::Test {
protected:
    // Clearing before the test and not after it also removes entries left by other fixtures that
    // ran earlier in the same process.
    void SetUp() override { RQEHTTPRequest::clearSession(); }
};

// Follows one server through three requests. The log is cumulative, so its counts are totals: the
// first request adds one 401 and one 200, the second only a 200.
TEST_F(RQEHTTPRequestAuthentication, BasicAnswersTheChallengeAndLaterRequestsSendCredentialsFirst) {
    BasicServer server;
    auto first = request(server.url("/basic/a.txt"));
    first->setUsername("alice");
    first->setPassword("secret");
    runToEnd(first);
    ASSERT_EQ(first->error(), nullptr);
    EXPECT_EQ(first->responseString(), "basic a\n");
    EXPECT_EQ(first->authenticationScheme(), "Basic");
    EXPECT_EQ(first->authenticationRealm(), "pelloran");
    // The single 401 is the attempt sent without credentials. The log is passed as a function so
    // that it can be read again, not as one fixed text.
    EXPECT_EQ(loggedCount([&] { return server.log(); }, "\" 401 ", 1u), 1u);
    ASSERT_EQ(RQEHTTPRequest::sessionCredentialsStore().size(), 1u);

    // Another path of the same server: no challenge any more.
    auto second = request(server.url("/basic/b.txt"));
    runToEnd(second);
    ASSERT_EQ(second->error(), nullptr);
    EXPECT_EQ(second->responseString(), "basic b\n");
    EXPECT_EQ(loggedCount([&] { return server.log(); }, "\" 401 ", 1u), 1u);
    EXPECT_EQ(loggedCount([&] { return server.log(); }, "\" 200 ", 2u), 2u);

    // clearSession forgets them.
    RQEHTTPRequest::clearSession();
    // This request has no username of its own and the store is empty, so the challenge cannot be
    // answered and the run ends with the authentication error.
    auto third = request(server.url("/basic/b.txt"));
    runToEnd(third);
    ASSERT_NE(third->error(), nullptr);
    EXPECT_EQ(third->error()->code(), RQEErrorCodeAuthentication);
}

// Counterpart of the test above: with the scheme set beforehand no challenge is needed, so the log
// must hold no 401 at all, not even for the first request.
TEST_F(RQEHTTPRequestAuthentication, BasicGoesOnTheFirstAttemptOnlyWhenTheSchemeIsKnown) {
    BasicServer server;
    auto known = request(server.url("/basic/a.txt"));
    known->setUsername("alice");
    known->setPassword("secret");
    known->setAuthenticationScheme(std::string(kRQEAuthenticationSchemeBasic));
    runToEnd(known);
    ASSERT_EQ(known->error(), nullptr);
    EXPECT_EQ(countOf(server.log(), "\" 401 "), 0u);
    // Kept, without an authentication object, for later requests.
    auto store = RQEHTTPRequest::sessionCredentialsStore();
    ASSERT_EQ(store.size(), 1u);
    // No challenge was received, so there was nothing to build an authentication object from; the
    // entry has to work with scheme and credentials alone.
    EXPECT_EQ(store[0]->authentication, nullptr);
    EXPECT_EQ(store[0]->authenticationScheme, "Basic");
    // Later requests with the same credentials add no entries.
    for (const char* path : {"/basic/a.txt", "/basic/b.txt", "/basic/b.txt"}) {
        auto again = request(server.url(path));
        again->setUsername("alice");
        again->setPassword("secret");
        runToEnd(again);
        ASSERT_EQ(again->error(), nullptr);
    }
    EXPECT_EQ(RQEHTTPRequest::sessionCredentialsStore().size(), 1u);
    EXPECT_EQ(countOf(server.log(), "\" 401 "), 0u);
}

TEST_F(RQEHTTPRequestAuthentication, WrongCredentialsEndWithCodeThreeWithoutLooping) {
    BasicServer server;
    auto r = request(server.url("/basic/a.txt"));
    r->setUsername("alice");
    r->setPassword("wrong");
    runToEnd(r);
    ASSERT_NE(r->error(), nullptr);
    EXPECT_EQ(r->error()->code(), RQEErrorCodeAuthentication);
    EXPECT_EQ(r->error()->localizedDescription(), "Authentication needed");
    // One 401 for the attempt without credentials and one for the wrong password. A third would
    // mean the same rejected credentials were tried again.
    EXPECT_EQ(loggedCount([&] { return server.log(); }, "\" 401 ", 2u), 2u);
    EXPECT_TRUE(RQEHTTPRequest::sessionCredentialsStore().empty());
}

// A 401 alone is not enough to go on: when no authentication object can be made from its headers,
// the error differs from the one for rejected or absent credentials.
TEST_F(RQEHTTPRequestAuthentication, NoAuthenticationObjectFromTheChallengeIsCodeSeven) {
    MisbehavingServer server;
    auto r = request(server.url("/status/401"));
    runToEnd(r);
    ASSERT_NE(r->error(), nullptr);
    EXPECT_EQ(r->error()->code(), RQEErrorCodeApplyingCredentials);
    EXPECT_EQ(r->error()->localizedDescription(), "Failed to get authentication object from response headers");
}

TEST_F(RQEHTTPRequestAuthentication, DigestMD5AgainstApache) {
    ApacheDigest apache;
    auto r = request(apache.url("/digest/a.txt"));
    r->setUsername("alice");
    r->setPassword("secret");
    runToEnd(r);
    ASSERT_EQ(r->error(), nullptr) << apache.accessLog();
    EXPECT_EQ(r->responseString(), "digest a\n");
    EXPECT_EQ(r->authenticationScheme(), "Digest");
    EXPECT_EQ(r->authenticationRealm(), "pelloran");
    // A later request answers with the stored challenge at once (the next nonce count).
    auto later = request(apache.url("/digest/b.txt"));
    runToEnd(later);
    ASSERT_EQ(later->error(), nullptr) << apache.accessLog();
    EXPECT_EQ(later->responseString(), "digest b\n");
    // Still one 401 after two requests, which shows that the second was accepted at its first
    // attempt.
    EXPECT_EQ(loggedCount([&] { return apache.accessLog(); }, " 401", 1u), 1u) << apache.accessLog();

    auto wrong = request(apache.url("/digest/a.txt"));
    // Keeps the good credentials stored by the first request out of this one, so that its own
    // wrong password is what gets tested.
    wrong->setUseSessionPersistence(false);
    wrong->setUsername("alice");
    wrong->setPassword("nope");
    runToEnd(wrong);
    ASSERT_NE(wrong->error(), nullptr);
    EXPECT_EQ(wrong->error()->code(), RQEErrorCodeAuthentication);
}

// Three requests to different paths with the same user. The server's own counters tell whether the
// challenge was reused: a fresh challenge per request would give 3 challenges, where reuse gives
// 1.
TEST_F(RQEHTTPRequestAuthentication, DigestSHA256WithGrowingNonceCounts) {
    AuthServer server;
    for (int i = 0; i < 3; ++i) {
        auto r = request(server.url("/sha256/item" + std::to_string(i)));
        r->setUsername("alice");
        r->setPassword("secret");
        runToEnd(r);
        ASSERT_EQ(r->error(), nullptr) << i;
        EXPECT_EQ(r->responseString(), "ok alice");
    }
    auto stats = request(server.url("/stats"));
    runToEnd(stats);
    auto counts = pf::JSON::JSONObjectWithData(*stats->responseData());
    // One challenge; the two later requests answered it with nonce counts 2 and 3.
    EXPECT_EQ(counts["challenges"].integerValue(), 1);
    EXPECT_EQ(counts["accepted"].integerValue(), 3);
}

TEST_F(RQEHTTPRequestAuthentication, CredentialLookupOrder) {
    BasicServer server;
    // Where two sources are filled in, one holds the right password and the other a wrong one, so
    // success or failure alone tells which of them was used.
    struct Case {
        const char* name;
        std::string url;
        std::optional<std::string> user, password, mainUser, mainPassword;
        bool succeeds;
    };
    const std::string base = server.url("/basic/a.txt");
    const std::string withUserInfo = "http://alice:secret@" + base.substr(7);
    const std::string withWrongUserInfo = "http://alice:bad@" + base.substr(7);
    const Case cases[] = {
        {"URL user info first", withUserInfo, "alice", "bad", std::nullopt, std::nullopt, true},
        {"URL user info beats own fields", withWrongUserInfo, "alice", "secret", std::nullopt, std::nullopt, false},
        {"main request before own fields", base, "alice", "bad", "alice", "secret", true},
        {"own fields", base, "alice", "secret", std::nullopt, std::nullopt, true},
        {"nothing", base, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Needed inside the loop: a case that succeeds leaves credentials in the store, and the
        // last case, which has none of its own, could then succeed with them.
        RQEHTTPRequest::clearSession();
        auto r = request(c.url);
        r->setUsername(c.user);
        r->setPassword(c.password);
        // Declared outside the if so that the main request lives until the run is over, whether or
        // not r keeps it alive.
        std::shared_ptr<RQEHTTPRequest> main;
        if (c.mainUser) {
            main = request(base);
            main->setUsername(c.mainUser);
            main->setPassword(c.mainPassword);
            r->setMainRequest(main);
        }
        runToEnd(r);
        EXPECT_EQ(r->error() == nullptr, c.succeeds) << c.name;
    }
}

TEST_F(RQEHTTPRequestAuthentication, TheKeychainIsUsedOnlyWithItsFlag) {
    // Comes before any credentials are saved, so the test works on storage in memory and not on
    // the user's real keychain.
    pf::Keychain::useInMemoryStorage();
    BasicServer server;
    auto saving = request(server.url("/basic/a.txt"));
    saving->setUsername("alice");
    saving->setPassword("secret");
    saving->setUseKeychainPersistence(true);
    // With the session store out of play, the requests below can get credentials from nowhere but
    // the keychain.
    saving->setUseSessionPersistence(false);
    runToEnd(saving);
    ASSERT_EQ(saving->error(), nullptr);
    auto u = url(server.url("/"));
    auto saved = RQEHTTPRequest::savedCredentialsForHost("127.0.0.1", *u->port(), "http", "pelloran");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->user, "alice");
    // Another realm or port is another protection space.
    EXPECT_FALSE(RQEHTTPRequest::savedCredentialsForHost("127.0.0.1", *u->port(), "http", "other"));
    EXPECT_FALSE(RQEHTTPRequest::savedCredentialsForHost("127.0.0.1", *u->port() + 1, "http", "pelloran"));

    // Same server and same saved entry as the request after it; the keychain flag is the only
    // difference, and it decides between failure and success.
    auto without = request(server.url("/basic/b.txt"));
    without->setUseSessionPersistence(false);
    runToEnd(without);
    EXPECT_NE(without->error(), nullptr);
    auto with = request(server.url("/basic/b.txt"));
    with->setUseSessionPersistence(false);
    with->setUseKeychainPersistence(true);
    runToEnd(with);
    EXPECT_EQ(with->error(), nullptr);
    RQEHTTPRequest::removeCredentialsForHost("127.0.0.1", *u->port(), "http", "pelloran");
    EXPECT_FALSE(RQEHTTPRequest::savedCredentialsForHost("127.0.0.1", *u->port(), "http", "pelloran"));
}

// Works on the store directly: no request is started, so the invented hosts are never contacted.
// Two entries share an origin to test precedence, and a third carries a realm to test realm
// matching.
TEST_F(RQEHTTPRequestAuthentication, SessionStoreMatching) {
    // Stores an entry and returns the same pointer, so that the cases can check which object was
    // found and not merely an equal one. The password is fixed and matches the one the cases set.
    auto entry = [](const std::string& u, std::optional<std::string> realm, const std::string& user) {
        auto e = std::make_shared<RQESessionCredentials>();
        e->url = u;
        e->authenticationRealm = std::move(realm);
        e->authenticationScheme = "Basic";
        e->credentials = rqe::detail::makeCredentials(user, "pw");
        RQEHTTPRequest::storeAuthenticationCredentialsInSessionStore(e);
        return e;
    };
    // The order of these calls matters: "older" has to be stored before "newer", since the
    // close-match cases expect the entry stored first.
    auto older = entry("http://h.test:81/one", std::nullopt, "older");
    auto newer = entry("http://h.test:81/two", std::nullopt, "newer");
    auto realmed = entry("http://r.test/x", "R", "realmed");
    struct Case {
        const char* name;
        std::string url;
        std::optional<std::string> realm;
        std::optional<std::string> user;
        RQESessionCredentialsPtr expected;
    };
    const Case cases[] = {
        {"a third path takes the oldest close match", "http://h.test:81/three", std::nullopt, std::nullopt, older},
        {"the exact URL of the newer one", "http://h.test:81/two", std::nullopt, std::nullopt, newer},
        {"another port", "http://h.test:82/one", std::nullopt, std::nullopt, nullptr},
        {"no port", "http://h.test/one", std::nullopt, std::nullopt, nullptr},
        {"another scheme", "https://h.test:81/one", std::nullopt, std::nullopt, nullptr},
        {"an entry without realm matches any realm", "http://h.test:81/three", "any", std::nullopt, older},
        {"realm mismatch skips", "http://r.test/y", "Q", std::nullopt, nullptr},
        {"realm match", "http://r.test/y", "R", std::nullopt, realmed},
        {"own credentials must be equal", "http://h.test:81/three", std::nullopt, "newer", newer},
    };
    for (const auto& c : cases) {
        auto r = request(c.url);
        // Sets the realm by hand, as no server sends one here.
        r->setAuthenticationRealm(c.realm);
        if (c.user) {
            r->setUsername(c.user);
            r->setPassword("pw");
        }
        EXPECT_EQ(r->findSessionAuthenticationCredentials(), c.expected) << c.name;
    }
    // Storing the same dictionary again replaces its entry; removal is by identity.
    RQEHTTPRequest::storeAuthenticationCredentialsInSessionStore(older);
    // The order was older, newer, realmed and is now newer, realmed, older: the entry moved to the
    // end and the size stayed 3.
    EXPECT_EQ(RQEHTTPRequest::sessionCredentialsStore().back(), older);
    EXPECT_EQ(RQEHTTPRequest::sessionCredentialsStore().size(), 3u);
    // A new object with the same user and password as the stored one removes nothing. Passing the
    // stored pointer itself, two lines further on, takes the size from 3 to 2.
    RQEHTTPRequest::removeAuthenticationCredentialsFromSessionStore(rqe::detail::makeCredentials("older", "pw"));
    EXPECT_EQ(RQEHTTPRequest::sessionCredentialsStore().size(), 3u);
    RQEHTTPRequest::removeAuthenticationCredentialsFromSessionStore(older->credentials);
    EXPECT_EQ(RQEHTTPRequest::sessionCredentialsStore().size(), 2u);
}

TEST_F(RQEHTTPRequestAuthentication, TheDelegateIsAskedAndItsAnswerRetries) {
    AuthServer server;
    auto r = request(server.url("/sha256/asked"));
    auto delegate = std::make_shared<RecordingDelegate>();
    int asked = 0;
    // The handler supplies credentials and then calls retryUsingSuppliedCredentials(); the fields
    // must be set first, since the retry is what puts them to use.
    delegate->setHandler(kRQEAuthenticationNeededSelector,
                         [&](const std::shared_ptr<RQEHTTPRequest>& req, const pf::Value&) {
                             ++asked;
                             EXPECT_TRUE(rqe::detail::isMainThread());
                             req->setUsername("alice");
                             req->setPassword("secret");
                             req->retryUsingSuppliedCredentials();
                         });
    r->setDelegate(delegate);
    r->startAsynchronous();
    // The handler is expected on the main thread, which is the one running this test, so the test
    // has to turn the main loop while it waits; simply blocking would keep the handler from
    // running.
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(r->error(), nullptr);
    EXPECT_EQ(r->responseString(), "ok alice");

    // Giving up fails the request with the authentication error.
    auto refused = request(server.url("/sha256/refused"));
    auto giveUp = std::make_shared<RecordingDelegate>();
    giveUp->setHandler(kRQEAuthenticationNeededSelector, [](const std::shared_ptr<RQEHTTPRequest>& req,
                                                            const pf::Value&) { req->cancelAuthentication(); });
    refused->setDelegate(giveUp);
    // The first request has already left alice's credentials in the store for this origin. With
    // persistence on, this request could use them and the delegate would never be asked.
    refused->setUseSessionPersistence(false);
    refused->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return giveUp->ended(); }));
    EXPECT_EQ(refused->error()->code(), RQEErrorCodeAuthentication);
}

// Both ways of asking are offered, a delegate handler and the dialog flag, and the request must
// still fail by itself.
TEST_F(RQEHTTPRequestAuthentication, ASynchronousRequestNeverAsks) {
    AuthServer server;
    auto r = request(server.url("/sha256/sync"));
    auto delegate = std::make_shared<RecordingDelegate>();
    int asked = 0;
    delegate->setHandler(kRQEAuthenticationNeededSelector,
                         [&](const std::shared_ptr<RQEHTTPRequest>&, const pf::Value&) { ++asked; });
    r->setDelegate(delegate);
    r->setShouldPresentAuthenticationDialog(true);
    r->startSynchronous();
    ASSERT_NE(r->error(), nullptr);
    EXPECT_EQ(r->error()->code(), RQEErrorCodeAuthentication);
    // Gives a call that was queued for the main thread the chance to run, so that the zero below
    // does not merely mean the loop was never turned.
    for (int i = 0; i < 10; ++i) rqe::detail::runMainLoopOnce(0.005);
    EXPECT_EQ(asked, 0);
}

TEST_F(RQEHTTPRequestAuthentication, ARequestChallengedWhileAnotherAnswersFindsItsCredentials) {
    AuthServer server;
    // Both go out without credentials; the second's challenge comes back after the first has answered its own.
    auto first = request(server.url("/sha256/first"));
    first->setUsername("alice");
    first->setPassword("secret");
    auto second = request(server.url("/sha256/slow/second"));
    auto delegate = std::make_shared<RecordingDelegate>();
    int asked = 0;
    // Asking would be the wrong outcome here, so the handler counts the call and gives up; the
    // second request would then fail instead of leaving the test waiting.
    delegate->setHandler(kRQEAuthenticationNeededSelector,
                         [&](const std::shared_ptr<RQEHTTPRequest>& req, const pf::Value&) {
                             ++asked;
                             req->cancelAuthentication();
                         });
    first->setDelegate(delegate);
    second->setDelegate(delegate);
    first->startAsynchronous();
    second->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] {
        // Both requests share one delegate, so finished and failed calls are added up. The wait
        // ends at two whichever way each went, and the checks below tell them apart.
        return delegate->count(kRQERequestFinishedSelector) + delegate->count(kRQERequestFailedSelector) == 2;
    }));
    EXPECT_EQ(first->error(), nullptr);
    EXPECT_EQ(second->error(), nullptr);
    EXPECT_EQ(second->responseString(), "ok alice");
    EXPECT_EQ(asked, 0);
}

TEST_F(RQEHTTPRequestAuthentication, NTLMRunsItsLegsOnOneConnectionAndSplitsTheDomain) {
    AuthServer server;
    struct Case {
        std::string user;
        std::optional<std::string> domain;
        std::string sentUser, sentDomain;
    };
    // In these literals "\\" is one backslash. A name with exactly one is split, so CORP\alice is
    // sent as user alice in domain CORP; a\b\c has two and goes out whole. With a domain set on
    // the request, the name is not split at all and that domain is sent.
    for (const Case& c :
         {Case{"CORP\\alice", std::nullopt, "alice", "CORP"}, Case{"alice", std::nullopt, "alice", ""},
          Case{"a\\b\\c", std::nullopt, "a\\b\\c", ""}, Case{"CORP\\alice", "OWN", "CORP\\alice", "OWN"}}) {
        auto r = request(server.url("/ntlm/x"));
        r->setUsername(c.user);
        r->setPassword("secret");
        r->setDomain(c.domain);
        // Keeps each case to its own credentials; otherwise an entry stored by the case before
        // could be used, as all four go to the same URL.
        r->setUseSessionPersistence(false);
        runToEnd(r);
        ASSERT_EQ(r->error(), nullptr) << c.user;
        // The server answers with the user and domain it received, so the checks are on what was
        // really sent and not on the request's fields.
        auto sent = echoed(*r);
        EXPECT_EQ(sent["user"].stringValue(), c.sentUser);
        EXPECT_EQ(sent["domain"].stringValue(), c.sentDomain);
        EXPECT_EQ(r->authenticationScheme(), "NTLM");
        // The realm stays empty for a scheme with an account domain.
        EXPECT_FALSE(r->authenticationRealm());
    }
    auto rejected = request(server.url("/ntlm-reject/x"));
    rejected->setUsername("alice");
    rejected->setPassword("wrong");
    runToEnd(rejected);
    ASSERT_NE(rejected->error(), nullptr);
    EXPECT_EQ(rejected->error()->code(), RQEErrorCodeAuthentication);
    EXPECT_LE(rejected->authenticationRetryCount(), 2);
}

TEST_F(RQEHTTPRequestAuthentication, StoredCredentialsGoOnlyToTheirOwnOrigin) {
    BasicServer server;
    MisbehavingServer elsewhere;
    auto r = request(server.url("/basic/a.txt"));
    r->setUsername("alice");
    r->setPassword("secret");
    runToEnd(r);
    ASSERT_EQ(r->error(), nullptr);
    // Makes sure there is something that could leak; with an empty store the check on the other
    // server would pass without proving anything.
    ASSERT_EQ(RQEHTTPRequest::sessionCredentialsStore().size(), 1u);
    // Another port of the same host is another origin: nothing from the store goes there.
    auto other = request(elsewhere.url("/echo"));
    runToEnd(other);
    ASSERT_EQ(other->error(), nullptr);
    // The server echoes the headers it received as JSON, so a missing Authorization value shows
    // that the request went out without credentials.
    EXPECT_FALSE(echoed(*other)["headers"]["Authorization"].hasValue());
}

}  // namespace
