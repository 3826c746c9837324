/*
 * Checks what a request sends, how it follows redirects and what it does with the response, in
 * memory or in a file. A test starts a local server, sets up a request for one of its paths, runs
 * it to the end and compares the result with the known content of that path. For the sending side
 * the server's echo page reports the method, headers and body it received, so the checks see the
 * request as it arrived. Where timing matters, the test starts the request asynchronously and
 * turns the main loop until the delegate or the disk shows the awaited state.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/http/RQEDataCompressor.h"
#include "app/http/RQEDataDecompressor.h"
#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/FileManager.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;
namespace fs = std::filesystem;

std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '/' || c == ':' || c == '?' || c == '=') {
            // Room for the percent sign, two hexadecimal digits and the terminating null.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

TEST(RQEHTTPRequestRedirects, MethodBodyAndHeaderRules) {
    MisbehavingServer server;
    struct Case {
        long status;
        bool rfc2616;
        const char* method;  // at the target
        bool bodyKept;
    };
    // By default 301, 302 and 303 turn the POST into a GET without a body, and 307 repeats it.
    // Under the RFC 2616 behaviour 301 and 302 repeat the POST too, while 303 still becomes a GET.
    for (const Case& c :
         {Case{301, false, "GET", false}, Case{302, false, "GET", false}, Case{303, false, "GET", false},
          Case{307, false, "POST", true}, Case{301, true, "POST", true}, Case{302, true, "POST", true},
          Case{303, true, "GET", false}, Case{307, true, "POST", true}}) {
        auto request = RQEHTTPRequest::requestWithURL(
            url(server.url("/redirect-to/" + std::to_string(c.status) + "?" + escaped(server.url("/echo")))));
        request->setShouldUseRFC2616RedirectBehaviour(c.rfc2616);
        // The method is not set anywhere: appending a body is what makes the first request a POST.
        request->appendPostData(pf::Data{'b', 'o', 'd', 'y'});
        request->addRequestHeader("X-Custom", "dropped unless the method is kept");
        request->addRequestHeader("Accept", "text/plain");
        request->setUserAgentString("agent/1");
        auto delegate = runToEnd(request);
        ASSERT_EQ(request->error(), nullptr) << c.status;
        auto echo = echoed(*request);
        EXPECT_EQ(echo["method"].stringValue(), c.method) << c.status << " " << c.rfc2616;
        EXPECT_EQ(echo["body"].stringValue(), c.bodyKept ? "body" : "") << c.status << " " << c.rfc2616;
        // A custom header travels with the body, so it is lost when the method changes to GET.
        // Accept and User-Agent describe the client rather than the body and survive in both
        // cases.
        EXPECT_EQ(echo["headers"]["X-Custom"].hasValue(), c.bodyKept) << c.status;
        EXPECT_EQ(echo["headers"]["Accept"].stringValue(), "text/plain");
        EXPECT_EQ(echo["headers"]["User-Agent"].stringValue(), "agent/1");
        EXPECT_EQ(request->redirectCount(), 1);
        // The original URL stays at the first address after the redirect. Its path leaves out the
        // query, which holds the target.
        EXPECT_EQ(request->originalURL()->path(), "/redirect-to/" + std::to_string(c.status));
        EXPECT_EQ(delegate->count(kRQERequestRedirectedSelector), 1u);
        // The start is reported once for the first address and once more for the target, while the
        // redirect itself is reported once.
        EXPECT_EQ(delegate->count(kRQERequestStartedSelector), 2u);
    }
}

TEST(RQEHTTPRequestRedirects, NginxRedirectsAreFollowed) {
    Nginx nginx;
    for (const char* path : {"/r301", "/r302", "/r303", "/r307"}) {
        auto request = RQEHTTPRequest::requestWithURL(url(nginx.url(path)));
        runToEnd(request);
        ASSERT_EQ(request->error(), nullptr) << path;
        EXPECT_EQ(request->responseStatusCode(), 200) << path;
        EXPECT_EQ(request->responseString(), "the target\n") << path;
        // url() moves on to the final address, unlike originalURL().
        EXPECT_EQ(request->url()->path(), "/target.txt");
    }
}

TEST(RQEHTTPRequestRedirects, FiveAreFollowedTheSixthFails) {
    MisbehavingServer server;
    // The number in the path counts down with each hop, and /redirect/0 answers "done". Five hops
    // therefore just fit the limit, and starting from 6 needs one too many.
    auto five = RQEHTTPRequest::requestWithURL(url(server.url("/redirect/5")));
    runToEnd(five);
    ASSERT_EQ(five->error(), nullptr);
    EXPECT_EQ(five->responseString(), "done");
    EXPECT_EQ(five->redirectCount(), 5);

    auto six = RQEHTTPRequest::requestWithURL(url(server.url("/redirect/6")));
    auto delegate = runToEnd(six);
    ASSERT_NE(six->error(), nullptr);
    EXPECT_EQ(six->error()->code(), RQEErrorCodeTooManyRedirects);
    EXPECT_EQ(six->error()->localizedDescription(), "The request failed because it redirected too many times");
    EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u);
}

TEST(RQEHTTPRequestRedirects, NoLocationMeansNoRedirect) {
    MisbehavingServer server;
    // A 302 that names no target is treated as an ordinary response: its body is delivered, there
    // is no error and no redirect is counted.
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/noloc302")));
    runToEnd(request);
    EXPECT_EQ(request->error(), nullptr);
    EXPECT_EQ(request->responseStatusCode(), 302);
    EXPECT_EQ(request->responseString(), "no location");
    EXPECT_EQ(request->redirectCount(), 0);
}

TEST(RQEHTTPRequestRedirects, DelegateConfirmationWaitsForRedirectToURL) {
    MisbehavingServer server;
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/redirect/1")));
    auto delegate = std::make_shared<RecordingDelegate>();
    // Answering this selector makes the request stop at the redirect and ask, instead of following
    // it by itself.
    delegate->answer(kRQERequestWillRedirectToURLSelector);
    request->setDelegate(delegate);
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return delegate->redirectTarget != nullptr; }));
    EXPECT_EQ(delegate->redirectTarget->path(), "/redirect/0");
    // Ten turns of the loop give the request the chance to go on by mistake; it must stay paused
    // until redirectToURL is called.
    for (int i = 0; i < 10; ++i) rqe::detail::runMainLoopOnce(0.005);
    EXPECT_FALSE(delegate->ended());
    // The receiver decides where to go.
    request->redirectToURL(url(server.url("/echo")));
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(request->error(), nullptr);
    // The server had proposed /redirect/0, so arriving at /echo shows that the URL passed in was
    // used and not the proposed one.
    EXPECT_EQ(echoed(*request)["path"].stringValue(), "/echo");
}

TEST(RQEHTTPRequestRedirects, AWaitingRedirectCanBeCancelled) {
    MisbehavingServer server;
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/redirect/1")));
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->answer(kRQERequestWillRedirectToURLSelector);
    request->setDelegate(delegate);
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return delegate->redirectTarget != nullptr; }));
    request->cancel();
    // The delegate's notice and the finished state are separate signals, so the test waits for
    // both before it reads the error.
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended() && request->isFinished(); }));
    EXPECT_EQ(request->error()->code(), RQEErrorCodeCancelled);
}

TEST(RQEHTTPRequestRedirects, CredentialsNeverFollowARedirectToAnotherOrigin) {
    MisbehavingServer server;
    // A second server on the same machine differs from the first in its port, and that alone makes
    // it another origin.
    MisbehavingServer other;
    struct Case {
        std::string target;
        bool sent;
    };
    for (const Case& c : {Case{server.url("/echo"), true}, Case{other.url("/echo"), false}}) {
        // 302 rebuilds the request as a GET and 307 repeats it as it was. The rule about
        // credentials has to hold on both paths.
        for (long status : {302L, 307L}) {
            auto request = RQEHTTPRequest::requestWithURL(
                url(server.url("/redirect-to/" + std::to_string(status) + "?" + escaped(c.target))));
            request->setUsername("user");
            request->setPassword("secret");
            // Naming the scheme beforehand lets the credentials go out without a challenge. The
            // echo page does not ask for any, so otherwise there would be no header to look for.
            request->setAuthenticationScheme(kRQEAuthenticationSchemeBasic);
            runToEnd(request);
            ASSERT_EQ(request->error(), nullptr);
            auto headers = echoed(*request)["headers"];
            EXPECT_EQ(headers["Authorization"].hasValue(), c.sent) << c.target << " " << status;
            if (c.sent) {
                EXPECT_EQ(headers["Authorization"].stringValue(), "Basic dXNlcjpzZWNyZXQ=");
            }
        }
    }
    // A header the caller set goes no further either.
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/redirect-to/307?" + escaped(other.url("/echo")))));
    // This writes the header directly instead of leaving credentials for the request to apply, so
    // it tests a separate way for them to reach the other server.
    request->addBasicAuthenticationHeader("user", "secret");
    runToEnd(request);
    EXPECT_FALSE(echoed(*request)["headers"]["Authorization"].hasValue());
}

TEST(RQEHTTPRequestBody, MethodAndLengthRules) {
    MisbehavingServer server;
    struct Case {
        const char* method;
        std::string body;
        const char* sent;
    };
    // A body turns GET and DELETE into POST but leaves PUT alone. Without a body the method goes
    // out as it was set.
    for (const Case& c : {Case{"GET", "0123456789", "POST"}, Case{"PUT", "0123456789", "PUT"},
                          Case{"DELETE", "0123456789", "POST"}, Case{"GET", "", "GET"}, Case{"DELETE", "", "DELETE"}}) {
        auto request = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
        request->setRequestMethod(c.method);
        if (!c.body.empty()) request->appendPostData(pf::Data(c.body.begin(), c.body.end()));
        runToEnd(request);
        ASSERT_EQ(request->error(), nullptr);
        auto echo = echoed(*request);
        EXPECT_EQ(echo["method"].stringValue(), c.sent) << c.method;
        EXPECT_EQ(echo["body"].stringValue(), c.body);
        // A missing header reads as an empty string here, so an empty body must send no
        // Content-Length at all, not a zero.
        EXPECT_EQ(echo["headers"]["Content-Length"].stringValue(), c.body.empty() ? "" : "10") << c.method;
        request->buildPostBody();  // built once: nothing changes
        EXPECT_EQ(request->postLength(), c.body.size());
    }
}

TEST(RQEHTTPRequestBody, CompressedAndStreamedBodies) {
    MisbehavingServer server;
    std::string text(100000, 'z');
    pf::Data body(text.begin(), text.end());
    auto compressed = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
    compressed->setShouldCompressRequestBody(true);
    compressed->appendPostData(body);
    runToEnd(compressed);
    ASSERT_EQ(compressed->error(), nullptr);
    auto echo = echoed(*compressed);
    // The expected size comes from the same compressor the request uses. Both Content-Length and
    // postLength must give the compressed size, not the 100000 bytes that were appended.
    auto expected = RQEDataCompressor::compressData(body, nullptr);
    EXPECT_EQ(echo["headers"]["Content-Encoding"].stringValue(), "gzip");
    EXPECT_EQ(echo["headers"]["Content-Length"].stringValue(), std::to_string(expected->size()));
    EXPECT_EQ(compressed->postLength(), expected->size());

    TempDir dir;
    writeFile(dir.file("part"), patternBytes(600000));
    auto streamed = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
    streamed->setShouldStreamPostDataFromDisk(true);
    streamed->appendPostDataFromFile(dir.file("part"));
    streamed->appendPostData(pf::Data{'!'});
    // The path is copied before the run because it is needed afterwards, to check that the file
    // has been deleted. The file already exists at this point, since appending writes to it.
    auto file = *streamed->postBodyFilePath();
    EXPECT_TRUE(fs::exists(file));
    runToEnd(streamed);
    ASSERT_EQ(streamed->error(), nullptr);
    std::string whole = patternBytes(600000) + "!";
    // 600000 bytes from the file plus the one appended after it.
    EXPECT_EQ(echoed(*streamed)["headers"]["Content-Length"].stringValue(), "600001");
    EXPECT_EQ(echoed(*streamed)["md5"].stringValue(), pf::Digest::hex(pf::DigestAlgorithm::MD5, whole));
    EXPECT_FALSE(fs::exists(file));  // the request's own temporary file is gone
}

// A body streamed from disk with a file read in place is compressed in its
// order: the gzip is that of the whole body written to one file.
TEST(RQEHTTPRequestBody, AStreamedBodyWithAFileIsCompressedWhole) {
    MisbehavingServer server;
    TempDir dir;
    const std::string part = patternBytes(600000);
    const std::string whole = "head" + part + "tail";
    writeFile(dir.file("part"), part);
    writeFile(dir.file("whole"), whole);
    // The reference is the gzip of the same 600008 bytes (4 + 600000 + 4) read from a single file.
    ASSERT_TRUE(RQEDataCompressor::compressDataFromFile(dir.file("whole"), dir.file("whole.gz"), nullptr));
    const std::string gz = readFile(dir.file("whole.gz"));
    // Inflating the reference first makes sure it is right in itself; otherwise a faulty
    // compressor could produce the same wrong bytes on both sides and the comparison would still
    // pass.
    auto inflated = RQEDataDecompressor::uncompressData(pf::Data(gz.begin(), gz.end()), nullptr);
    ASSERT_TRUE(inflated && *inflated == pf::Data(whole.begin(), whole.end()));

    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
    request->setShouldStreamPostDataFromDisk(true);
    request->setShouldCompressRequestBody(true);
    // The file stands between two pieces of memory data, so a body that compressed the parts
    // separately or in another order would give a different digest.
    request->appendPostData(pf::Data{'h', 'e', 'a', 'd'});
    request->appendPostDataFromFile(dir.file("part"));
    request->appendPostData(pf::Data{'t', 'a', 'i', 'l'});
    runToEnd(request);
    ASSERT_EQ(request->error(), nullptr) << request->error()->localizedDescription();
    auto echo = echoed(*request);
    EXPECT_EQ(echo["headers"]["Content-Encoding"].stringValue(), "gzip");
    EXPECT_EQ(echo["headers"]["Content-Length"].stringValue(), std::to_string(gz.size()));
    EXPECT_EQ(echo["md5"].stringValue(), pf::Digest::hex(pf::DigestAlgorithm::MD5, gz));
    EXPECT_EQ(request->postLength(), gz.size());
    EXPECT_FALSE(request->compressedPostBodyFilePath());  // removed with the body file
}

TEST(RQEHTTPRequestResponse, BodyWithoutLengthAndDataHandedToTheDelegate) {
    MisbehavingServer server;
    // Neither response announces a length: one ends with its last chunk, the other when the
    // connection closes. contentLength must then be the number of bytes that arrived.
    for (const char* path : {"/chunked/5000", "/until-close/5000"}) {
        auto request = RQEHTTPRequest::requestWithURL(url(server.url(path)));
        runToEnd(request);
        ASSERT_EQ(request->error(), nullptr) << path;
        EXPECT_EQ(request->contentLength(), 5000u) << path;
        std::string expected = patternBytes(5000);
        EXPECT_TRUE(request->responseData() == pf::Data(expected.begin(), expected.end()));
    }
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/bytes/70000")));
    auto delegate = std::make_shared<RecordingDelegate>();
    // A delegate that answers this selector receives the bytes itself, and the request keeps no
    // copy. Null and empty are both accepted as "nothing kept".
    delegate->answer(kRQERequestDidReceiveDataSelector);
    request->setDelegate(delegate);
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->data.size(), 70000u);
    EXPECT_TRUE(request->rawResponseData() == nullptr || request->rawResponseData()->empty());
}

TEST(RQEHTTPRequestResponse, ContentLengthIsDecimal) {
    // A leading zero does not make it octal.
    MisbehavingServer server;
    // Read as octal, 010 would be 8, and two of the ten body bytes would be cut off.
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/length/010/10")));
    runToEnd(request);
    ASSERT_EQ(request->error(), nullptr);
    EXPECT_EQ(request->contentLength(), 10u);
    EXPECT_EQ(request->responseData()->size(), 10u);
}

TEST(RQEHTTPRequestResponse, TextIsDecodedWithTheCharsetOfContentType) {
    MisbehavingServer server;
    // The same word is sent as different bytes: é is the single byte E9 in Latin-1 and the pair C3
    // A9 in UTF-8. Only the charset in Content-Type tells the two apart.
    for (const char* path : {"/latin1", "/utf8"}) {
        auto request = RQEHTTPRequest::requestWithURL(url(server.url(path)));
        runToEnd(request);
        EXPECT_EQ(request->responseString(), "caf\u00e9") << path;
    }
    auto empty = RQEHTTPRequest::requestWithURL(url(server.url("/status/204")));
    runToEnd(empty);
    // A 204 response has no body, so there is no string at all rather than an empty one.
    EXPECT_EQ(empty->responseString(), std::nullopt);
}

TEST(RQEHTTPRequestResponse, GzipKeptCompressedOrInflatedOnTheFly) {
    Nginx nginx;
    std::string text;
    // Three thousand nearly equal lines compress well, which gives the "smaller than the text"
    // checks below a clear margin.
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
    writeFile(nginx.root() + "/gzip/text.txt", text);
    // When waiting, the request keeps the compressed bytes and inflates them when the text is
    // asked for; otherwise it inflates them as they arrive. The text must be the same both ways.
    for (bool wait : {true, false}) {
        auto request = RQEHTTPRequest::requestWithURL(url(nginx.url("/gzip/text.txt")));
        request->setShouldWaitToInflateCompressedResponses(wait);
        runToEnd(request);
        ASSERT_EQ(request->error(), nullptr);
        EXPECT_TRUE(request->isResponseCompressed());
        EXPECT_EQ(request->responseString(), text) << wait;
        if (wait) {
            EXPECT_LT(request->rawResponseData()->size(), text.size());
        }
        // This counts the bytes read from the network, so it stays below the text size even when
        // the data is inflated on arrival.
        EXPECT_LT(request->totalBytesRead(), text.size());
    }
    MisbehavingServer server;
    // A gzip stream may consist of several members. Inflating stops at the end of the first, so
    // what follows it is not part of the text.
    auto members = RQEHTTPRequest::requestWithURL(url(server.url("/gzip-members")));
    runToEnd(members);
    EXPECT_EQ(members->responseString(), "first");
    auto wrapped = RQEHTTPRequest::requestWithURL(url(server.url("/zlib")));
    wrapped->setShouldWaitToInflateCompressedResponses(false);
    runToEnd(wrapped);
    EXPECT_EQ(wrapped->responseString(), "zlib body");
}

TEST(RQEHTTPRequestFiles, DownloadsIntoPlaceReplacingWhatWasThere) {
    Nginx nginx;
    TempDir dir;
    // 3 MiB plus 3 bytes is 3145731, an odd size, so the last block written is a short one and a
    // lost tail would show.
    std::string big = patternBytes(3 * 1024 * 1024 + 3);
    writeFile(nginx.root() + "/big.bin", big);
    std::string text(50000, 'q');
    writeFile(nginx.root() + "/gzip/text.txt", text);
    writeFile(nginx.root() + "/empty.bin", "");
    struct Case {
        const char* path;
        bool waitToInflate;
        std::string expected;
    };
    for (const Case& c : {Case{"/big.bin", true, big}, Case{"/gzip/text.txt", true, text},
                          Case{"/gzip/text.txt", false, text}, Case{"/empty.bin", true, ""}}) {
        // The old contents are put back for each case. For the empty download this is the real
        // test: the result must be an empty file, not the old one left in place.
        writeFile(dir.file("out"), "old contents");
        auto request = RQEHTTPRequest::requestWithURL(url(nginx.url(c.path)));
        request->setDownloadDestinationPath(dir.file("out"));
        request->setShouldWaitToInflateCompressedResponses(c.waitToInflate);
        runToEnd(request);
        ASSERT_EQ(request->error(), nullptr) << c.path << " " << request->error()->description();
        EXPECT_TRUE(readFile(dir.file("out")) == c.expected) << c.path << " " << c.waitToInflate;
        // With a destination path the body goes to disk and is not held in memory as well.
        EXPECT_EQ(request->rawResponseData(), nullptr);
        // An unset path counts as no temporary file; the check on the optional comes first so that
        // an empty one is not read.
        EXPECT_FALSE(request->temporaryFileDownloadPath() && fs::exists(*request->temporaryFileDownloadPath()));
    }
}

TEST(RQEHTTPRequestFiles, AFileThatCannotBeMovedIntoPlaceFailsWithCodeEight) {
    Nginx nginx;
    TempDir dir;
    writeFile(nginx.root() + "/a.txt", "a");
    writeFile(dir.file("plain-file"), "x");
    auto request = RQEHTTPRequest::requestWithURL(url(nginx.url("/a.txt")));
    // plain-file is a regular file, so nothing can be created beneath it. The download itself
    // succeeds and the failure comes from the final move.
    request->setDownloadDestinationPath(dir.file("plain-file/inside"));
    auto delegate = runToEnd(request);
    ASSERT_NE(request->error(), nullptr);
    EXPECT_EQ(request->error()->code(), RQEErrorCodeFileManagement);
    // rfind with position 0 tests whether the text starts with these words. The rest of the
    // message is left out because the paths differ from run to run.
    EXPECT_EQ(request->error()->localizedDescription().rfind("Failed to move file from '", 0), 0u);
    EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u);
}

TEST(RQEHTTPRequestFiles, ResumesWithRangeOrStartsOverWhenTheServerIgnoresIt) {
    MisbehavingServer server;
    TempDir dir;
    const std::size_t size = 300000;
    for (const char* path : {"/range/300000", "/range-ignored/300000"}) {
        // The partial file is written anew in each round, because a finished download moves it to
        // the destination.
        writeFile(dir.file("partial"), patternBytes(120000));
        auto request = RQEHTTPRequest::requestWithURL(url(server.url(path)));
        request->setAllowResumeForFileDownloads(true);
        request->setDownloadDestinationPath(dir.file("done"));
        request->setTemporaryFileDownloadPath(dir.file("partial"));
        runToEnd(request);
        ASSERT_EQ(request->error(), nullptr) << path;
        // Byte positions start at 0, so with 120000 bytes on disk the next one wanted is number
        // 120000.
        EXPECT_EQ((*request->requestHeaders())["Range"].stringValue(), "bytes=120000-");
        bool honoured = std::string(path).find("ignored") == std::string::npos;
        EXPECT_EQ(request->responseStatusCode(), honoured ? 206 : 200);
        // A 200 carries the whole file again, so the partial bytes must be dropped and count as
        // zero. Appending to them would give 420000 bytes instead of 300000.
        EXPECT_EQ(request->partialDownloadSize(), honoured ? 120000u : 0u);
        EXPECT_TRUE(readFile(dir.file("done")) == patternBytes(size)) << path;
    }
}

TEST(RQEHTTPRequestFiles, CancelKeepsAResumableTemporaryFileAndRemovesAnOther) {
    MisbehavingServer server;
    TempDir dir;
    for (bool resumable : {true, false}) {
        auto request = RQEHTTPRequest::requestWithURL(url(server.url("/stall-body/5000")));
        request->setAllowResumeForFileDownloads(resumable);
        request->setDownloadDestinationPath(dir.file("dest"));
        // Each round has its own file name, so a file kept by the first cannot be mistaken for one
        // left by the second.
        request->setTemporaryFileDownloadPath(dir.file(resumable ? "keep" : "drop"));
        auto delegate = std::make_shared<RecordingDelegate>();
        request->setDelegate(delegate);
        request->startAsynchronous();
        // The server sends 5000 bytes and then stalls. Waiting until they are on disk makes sure
        // that the cancel hits a download in progress with something worth keeping. Existence is
        // checked first because file_size throws for a missing file.
        ASSERT_TRUE(runMainUntil([&] {
            return fs::exists(dir.file(resumable ? "keep" : "drop")) &&
                   fs::file_size(dir.file(resumable ? "keep" : "drop")) == 5000;
        }));
        request->cancel();
        ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
        EXPECT_EQ(request->error()->code(), RQEErrorCodeCancelled);
        EXPECT_EQ(fs::exists(dir.file(resumable ? "keep" : "drop")), resumable);
        // A cancelled download must not show up at its destination, whether or not it can be
        // resumed.
        EXPECT_FALSE(fs::exists(dir.file("dest")));
    }
}

}  // namespace
