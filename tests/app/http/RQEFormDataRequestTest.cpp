/*
 * Builds form requests from values, files, data and assets and checks the body they make, either
 * in memory after buildPostBody or through a local server whose reply reports what arrived.
 * WireForm spells out the multipart layout of one form by hand, so that its hash can be compared
 * with the one the server computed. Every form draws its own boundary when it is built, so the
 * expected bytes can be worked out only afterwards, from the Content-Type header. File parts stay
 * on disk until the send, which is why tests that change a file do so between the build and the
 * run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/http/RQEFormDataRequest.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Hex.h"
#include "tests/app/http/EngineTestSupport.h"
#include "tests/app/http/ProgressTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

std::string bodyText(const RQEHTTPRequest& request) {
    auto body = request.postBody();
    return body ? std::string(body->begin(), body->end()) : std::string();
}

std::string header(const RQEHTTPRequest& request, const std::string& name) {
    // A request that has no headers yet gives an empty string, the same as a header that is
    // absent.
    return request.requestHeaders() ? (*request.requestHeaders())[name].stringValue() : std::string();
}

std::string boundaryOf(const RQEHTTPRequest& request) {
    std::string type = header(request, "Content-Type");
    auto at = type.find("boundary=");
    // Skips the 9 characters of "boundary=" and takes everything after them, so the boundary has
    // to be the last parameter of the header.
    return at == std::string::npos ? std::string() : type.substr(at + 9);
}

std::string md5Hex(const std::string& bytes) {
    return pf::Hex::encode(pf::Digest::md5(bytes));
}

// Kilobytes of the process's peak and current resident size.
long statusKB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // A line looks like "VmRSS:   1234 kB". The colon keeps a field from matching a longer
        // name that begins the same way, and stol skips the blanks and stops before the unit. A
        // field that is not found gives -1.
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

class RQEFormDataRequestSink : public ::testing::Test {
protected:
    UploadSink sink_;

    std::shared_ptr<RQEFormDataRequest> form() { return RQEFormDataRequest::requestWithURL(url(sink_.url("/form"))); }

    // Runs the request, expects it to finish and returns the server's account of it. The check is
    // an EXPECT because a gtest ASSERT cannot be used in a function that returns a value; on
    // failure the request's own error is printed.
    pf::Value send(const std::shared_ptr<RQEFormDataRequest>& request) {
        auto delegate = runToEnd(request);
        EXPECT_EQ(delegate->count(kRQERequestFinishedSelector), 1u)
            << (request->error() ? request->error()->localizedDescription() : "");
        return echoed(*request);
    }
};

TEST_F(RQEFormDataRequestSink, TheDefaultFormatSendsTheExactURLEncodedBody) {
    auto request = form();
    EXPECT_EQ(request->requestMethod(), "POST");
    request->addPostValue(1, std::string("a"));
    request->addPostValue(std::string("x y"), std::string("b"));
    // A value without a key is dropped, with no error and no empty pair left in the body.
    request->addPostValue(std::string("ignored"), std::nullopt);
    auto reply = send(request);
    // A space is sent as "%20", not as the "+" that browsers use for forms, and the number 1 is
    // written as text.
    EXPECT_EQ(reply["body"].stringValue(), "a=1&b=x%20y");
    EXPECT_EQ(reply["content_type"].stringValue(), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(reply["fields"]["b"][0].stringValue(), "x y");
}

TEST(RQEFormDataRequest, EscapingLeavesOnlyLettersDigitsHyphenPeriodAndUnderscore) {
    auto request = RQEFormDataRequest::requestWithURL(url("http://127.0.0.1/"));
    EXPECT_EQ(request->encodeURL("Az09-._"), "Az09-._");
    // Even "~", which URLs allow unescaped, is escaped here.
    EXPECT_EQ(request->encodeURL(":/?#[]@!$ &'()*+,;=\"<>%{}|\\^~`"),
              "%3A%2F%3F%23%5B%5D%40%21%24%20%26%27%28%29%2A%2B%2C%3B%3D%22%3C%3E%25%7B%7D%7C%5C%5E%7E%60");
    EXPECT_EQ(request->encodeURL("caf\xC3\xA9\n"), "caf%C3%A9%0A");
    request->setStringEncoding(pf::kISOLatin1StringEncoding);
    // The text is first turned into bytes of the request's encoding and each byte is then escaped,
    // so one accented letter is two escapes in UTF-8 and one in Latin-1. Text that the encoding
    // cannot express gives an empty string, not a partial one.
    EXPECT_EQ(request->encodeURL("caf\xC3\xA9"), "caf%E9");
    EXPECT_EQ(request->encodeURL("\xE2\x82\xAC"), "");  // no Latin-1 form
}

TEST(RQEFormDataRequest, OneValueWithoutPartsClosesRightAfterTheValue) {
    auto request = RQEFormDataRequest::requestWithURL(url("http://127.0.0.1/"));
    // Asked for explicitly, because a form with values alone would otherwise be sent URL-encoded.
    request->setPostFormat(RQEPostFormatMultipart);
    request->addPostValue(std::string("1"), std::string("a"));
    request->buildPostBody();
    std::string b = boundaryOf(*request);
    ASSERT_EQ(b.rfind("0xKhTmLbOuNdArY-", 0), 0u) << b;
    EXPECT_EQ(header(*request, "Content-Type"), "multipart/form-data; charset=utf-8; boundary=" + b);
    // The boundary line that separates parts is written only between them. After the last value
    // comes the closing form with two more hyphens, so no empty part appears at the end.
    EXPECT_EQ(bodyText(*request),
              "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + b + "--\r\n");
    EXPECT_EQ(header(*request, "Content-Length"), std::to_string(bodyText(*request).size()));

    // Built once; every build has a boundary of its own.
    request->buildPostBody();
    // A second build that drew a new boundary could leave the header and the body disagreeing, so
    // a repeated call keeps what was built.
    EXPECT_EQ(boundaryOf(*request), b);
    auto other = RQEFormDataRequest::requestWithURL(url("http://127.0.0.1/"));
    other->setPostFormat(RQEPostFormatMultipart);
    other->addPostValue(std::string("1"), std::string("a"));
    other->buildPostBody();
    EXPECT_NE(boundaryOf(*other), b);
}

TEST(RQEFormDataRequest, SettingAValueReplacesEveryEntryOfItsKeyAtTheEnd) {
    auto request = RQEFormDataRequest::requestWithURL(url("http://127.0.0.1/"));
    // Three entries share the key "k". setPostValue removes all of them and appends one, so "k"
    // moves behind "other", which was added later than they were.
    for (int i = 0; i < 3; ++i) request->addPostValue(i, std::string("k"));
    request->addPostValue(std::string("v"), std::string("other"));
    request->setPostValue(std::string("last"), std::string("k"));
    auto entries = *request->postData();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "other");
    EXPECT_EQ(entries[1].key, "k");
    EXPECT_EQ(entries[1].value, "last");
}

TEST(RQEFormDataRequest, AssetSize) {
    auto request = RQEFormDataRequest::requestWithURL(url("http://127.0.0.1/"));
    // The size comes from the assets if there are any, then from "itemSize" in the user info, and
    // is -1 with neither. The 10 bytes of plain data do not count as an asset. In the second
    // request the asset's 600000 bytes win over the 1234 given.
    EXPECT_EQ(request->getAssetSize(), -1);
    request->addData(pf::Data(10, 'x'), std::string("a.bin"), std::nullopt, "file");
    EXPECT_EQ(request->getAssetSize(), -1);
    request->setUserInfo(pf::Dictionary{{"itemSize", 1234}});
    EXPECT_EQ(request->getAssetSize(), 1234);

    auto assets = RQEFormDataRequest::requestWithURL(url("http://127.0.0.1/"));
    assets->addData(std::make_shared<pf::MemoryAssetRepresentation>(pf::Data(600000, 'p')), std::nullopt, std::nullopt,
                    "photo");
    assets->setUserInfo(pf::Dictionary{{"itemSize", 1234}});
    EXPECT_EQ(assets->getAssetSize(), 600000);
}

TEST(RQEFormDataRequest, AMissingFileFailsTheRequestWithCodeSixAndKeepsThePart) {
    TempDir dir;
    auto request = RQEFormDataRequest::requestWithURL(url("http://127.0.0.1/"));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    // The second path is a folder. Whatever that call does, the error kept is the one for the
    // first path, both parts stay in the list, and the delegate hears of one failure.
    for (const auto& path : {dir.file("none"), dir.path()}) request->addFile(path, "file");
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), RQEErrorCodeBuildingRequest);
    EXPECT_EQ(request->error()->localizedDescription(), "No file exists at " + dir.file("none"));
    EXPECT_EQ(request->fileData()->size(), 2u);
    EXPECT_EQ((*request->fileData())[0].fileName, "none");
    // The request was never started, so the delegate's call arrives only once the main loop is run
    // here.
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u);
}

TEST_F(RQEFormDataRequestSink, AFilePartMakesAnyFormMultipart) {
    TempDir dir;
    writeFile(dir.file("notes.txt"), "some notes");
    auto request = form();
    request->addPostValue(std::string("v1"), std::string("first"));
    request->addPostValue(std::string("v2"), std::string("second"));
    request->addFile(dir.file("notes.txt"), "file");
    // Only a field name is given, so the part gets the file name "file" and the type
    // application/octet-stream. A file part takes its name from the end of its path and its type
    // from the extension, here text/plain.
    request->addData(pf::Data{'d', 'a', 't', 'a'}, "blob");
    auto reply = send(request);
    EXPECT_EQ(request->postFormat(), RQEPostFormatMultipart);
    EXPECT_EQ(reply["fields"]["first"][0].stringValue(), "v1");
    EXPECT_EQ(reply["fields"]["second"][0].stringValue(), "v2");
    auto files = reply["files"];
    ASSERT_EQ(files.array()->size(), 2u);
    EXPECT_EQ(files[0]["filename"].stringValue(), "notes.txt");
    EXPECT_EQ(files[0]["type"].stringValue(), "text/plain");
    EXPECT_EQ(files[0]["md5"].stringValue(), md5Hex("some notes"));
    EXPECT_EQ(files[1]["name"].stringValue(), "blob");
    EXPECT_EQ(files[1]["filename"].stringValue(), "file");
    EXPECT_EQ(files[1]["type"].stringValue(), "application/octet-stream");
    EXPECT_EQ(files[1]["size"].integerValue(), 4);
}

// Files are read in place between the parts written around them: every
// byte in its place.
TEST_F(RQEFormDataRequestSink, FilesOneAfterAnotherArriveWholeWithThePartsAroundThem) {
    TempDir dir;
    std::string large(300000, '\0');
    // The pattern repeats every 23 bytes, which divides no power of two, so a block of such a size
    // that is lost, repeated or moved changes the hash.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 23);
    writeFile(dir.file("large.bin"), large);
    writeFile(dir.file("small.txt"), "small");
    // An empty file adds no bytes of its own, but its headers and the separators around it must
    // still be there.
    writeFile(dir.file("empty.txt"), "");
    auto request = form();
    request->addFile(dir.file("large.bin"), "one");
    request->addPostValue(std::string("between"), std::string("middle"));
    request->addFile(dir.file("empty.txt"), "two");
    request->addFile(dir.file("small.txt"), "three");
    request->addPostValue(std::string("after"), std::string("last"));
    auto reply = send(request);
    auto files = reply["files"];
    ASSERT_EQ(files.array()->size(), 3u);
    EXPECT_EQ(files[0]["md5"].stringValue(), md5Hex(large));
    EXPECT_EQ(files[1]["size"].integerValue(), 0);
    EXPECT_EQ(files[2]["md5"].stringValue(), md5Hex("small"));
    EXPECT_EQ(reply["fields"]["middle"][0].stringValue(), "between");
    EXPECT_EQ(reply["fields"]["last"][0].stringValue(), "after");
}

// A form with values, two file parts and a data part between them, and the
// exact bytes the multipart layout gives for the boundary it drew.
struct WireForm {
    // Kept as a member so that the files live as long as the form: they are read during the send,
    // well after the constructor has returned.
    TempDir dir;
    std::string large = patternBytes(600000);
    std::shared_ptr<RQEFormDataRequest> request;

    explicit WireForm(const std::string& target) {
        writeFile(dir.file("large.bin"), large);
        writeFile(dir.file("small.txt"), "small");
        request = RQEFormDataRequest::requestWithURL(url(target));
        request->addPostValue(std::string("upload"), std::string("kind"));
        request->addPostValue(std::string("two words"), std::string("note"));
        request->addFile(dir.file("large.bin"), std::string("photo.jpg"), std::string("image/jpeg"), "file");
        // The zero byte shows that data parts go by their length. expected() passes the length 6
        // for the same reason, as the literal would otherwise end at "data".
        request->addData(pf::Data{'d', 'a', 't', 'a', '\0', '!'}, "blob");
        request->addFile(dir.file("small.txt"), "notes");
    }

    // Gives the bytes for boundary b with the parts in the order they were added. The separator
    // starts with the line break that ends the part before it, so the first boundary line, which
    // has nothing before it, is written without one.
    std::string expected(const std::string& b) const {
        const std::string separator = "\r\n--" + b + "\r\n";
        return "--" + b + "\r\n" + "Content-Disposition: form-data; name=\"kind\"\r\n\r\nupload" + separator +
               "Content-Disposition: form-data; name=\"note\"\r\n\r\ntwo words" + separator +
               "Content-Disposition: form-data; name=\"file\"; filename=\"photo.jpg\"\r\n"
               "Content-Type: image/jpeg\r\n\r\n" +
               large + separator +
               "Content-Disposition: form-data; name=\"blob\"; filename=\"file\"\r\n"
               "Content-Type: application/octet-stream\r\n\r\n" +
               std::string("data\0!", 6) + separator +
               "Content-Disposition: form-data; name=\"notes\"; filename=\"small.txt\"\r\n"
               "Content-Type: text/plain\r\n\r\nsmall" +
               "\r\n--" + b + "--\r\n";
    }
};

// What reaches the peer is the layout byte for byte, with its length
// announced, whether sent at once, again after a 307, or by a copy of a
// request whose body was built.
TEST(RQEFormDataRequestWire, TheBodyOnTheWireIsTheLayoutByteForByte) {
    MisbehavingServer server;
    const std::string echo = server.url("/echo");
    enum class Send { Once, AfterRedirect, ByACopy };
    for (Send how : {Send::Once, Send::AfterRedirect, Send::ByACopy}) {
        // A 307 keeps the method and the body, so the second server address must receive the same
        // POST in full after the first has already consumed it.
        WireForm form(how == Send::AfterRedirect ? server.url("/redirect-to/307?" + echo) : echo);
        std::shared_ptr<RQEHTTPRequest> sent = form.request;
        if (how == Send::ByACopy) {
            // Built before copying, so the copy takes over a finished body with its boundary and
            // has to be able to send it without the original.
            form.request->buildPostBody();
            sent = form.request->copy();
        }
        auto delegate = runToEnd(sent);
        // The text after the assertion is evaluated only when the assertion fails, so a null error
        // is not dereferenced on success.
        ASSERT_EQ(sent->error(), nullptr) << static_cast<int>(how) << " " << sent->error()->localizedDescription();
        const std::string body = form.expected(boundaryOf(*sent));
        auto reply = echoed(*sent);
        EXPECT_EQ(reply["method"].stringValue(), "POST");
        EXPECT_EQ(reply["headers"]["Content-Length"].stringValue(), std::to_string(body.size()));
        EXPECT_EQ(reply["md5"].stringValue(), md5Hex(body)) << static_cast<int>(how);
        // postLength has to count the file parts too, not just the bytes written between them.
        EXPECT_EQ(sent->postLength(), body.size());
        EXPECT_EQ(sent->redirectCount(), how == Send::AfterRedirect ? 1 : 0);
    }
}

// A 401 answered with credentials sends the whole body again.
TEST(RQEFormDataRequestWire, AnAuthenticationRetrySendsTheSameBody) {
    // Called at both ends so that no session state from other tests affects the challenge and none
    // is left for them.
    RQEHTTPRequest::clearSession();
    MisbehavingServer server;
    WireForm form(server.url("/basic-echo"));
    form.request->setUsername("alice");
    form.request->setPassword("secret");
    runToEnd(form.request);
    ASSERT_EQ(form.request->error(), nullptr) << form.request->error()->localizedDescription();
    const std::string body = md5Hex(form.expected(boundaryOf(*form.request)));
    auto reply = echoed(*form.request);
    EXPECT_EQ(reply["md5"].stringValue(), body);
    // The server lists the hash of each body it turned away. One entry equal to the final hash
    // shows that the first attempt was sent whole and that the second began again from the first
    // byte.
    ASSERT_EQ(reply["refused"].array()->size(), 1u);
    EXPECT_EQ(reply["refused"][0].stringValue(), body);
    RQEHTTPRequest::clearSession();
}

// A file part is read when the body is sent, for the size it had when the
// body was built: one that is gone or shorter by then (or a body file that is
// gone) fails the request before anything is sent; one that grew sends what
// it held.
TEST(RQEFormDataRequestWire, AFileChangedBeforeTheSendFailsOrSendsWhatItHeld) {
    struct Case {
        const char* name;
        bool bodyFile;  // else the file part
        std::function<void(const std::string&)> change;
        const char* failure;  // in the description; none: sent
    };
    for (const Case& c : {
             Case{"removed", false, [](const std::string& p) { std::filesystem::remove(p); },
                  "Failed to read the file at path"},
             Case{"cut", false, [](const std::string& p) { std::filesystem::resize_file(p, 1000); },
                  "has 1000 bytes, fewer than the 600000 it had"},
             Case{"grown", false, [](const std::string& p) { std::ofstream(p, std::ios::app) << "more"; }, nullptr},
             Case{"body file removed", true, [](const std::string& p) { std::filesystem::remove(p); },
                  "Failed to read the file at path"},
         }) {
        MisbehavingServer server;
        WireForm form(server.url("/echo"));
        // Building fixes the length of each part, so the change below comes after the size was
        // recorded and before anything is read for the send.
        form.request->buildPostBody();
        const auto bodyFile = form.request->postBodyFilePath();
        ASSERT_TRUE(bodyFile);
        const std::string changed = c.bodyFile ? *bodyFile : form.dir.file("large.bin");
        c.change(changed);
        auto delegate = runToEnd(form.request);
        if (!c.failure) {
            ASSERT_EQ(form.request->error(), nullptr) << c.name;
            // The appended "more" is left out: the part still ends at 600000 bytes, in step with
            // the Content-Length already computed.
            EXPECT_EQ(echoed(*form.request)["md5"].stringValue(), md5Hex(form.expected(boundaryOf(*form.request))));
            continue;
        }
        EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u) << c.name;
        ASSERT_TRUE(form.request->error()) << c.name;
        EXPECT_EQ(form.request->error()->code(), RQEErrorCodeFileManagement) << c.name;
        const std::string description = form.request->error()->localizedDescription();
        EXPECT_NE(description.find(c.failure), std::string::npos) << description;
        EXPECT_NE(description.find(changed), std::string::npos) << description;
        // The temporary body file is removed after a failure as well as after a success. Its path
        // was saved before the run for this check.
        EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(*bodyFile)) << c.name;
        // Nothing reached the peer: the one connection it saw is this question's.
        auto stats = RQEHTTPRequest::requestWithURL(url(server.url("/stats")));
        runToEnd(stats);
        EXPECT_EQ(echoed(*stats)["connections"].integerValue(), 1) << c.name;
    }
}

TEST_F(RQEFormDataRequestSink, QuotesAndLineBreaksInNamesCannotAddPartHeaders) {
    auto request = form();
    // Written raw, a quote would end the quoted name early and a line break would start a new
    // header of the part. All three texts have such characters replaced by %22, %0D and %0A, while
    // colons and semicolons stay. The size of 1 shows that the part's content still starts in the
    // right place.
    request->addData(pf::Data{'x'}, std::string("evil\".txt\r\nContent-Type: text/html\r\n\r\nX"),
                     std::string("image/png\r\nX-Injected: 1"), "field\"; filename=\"other");
    auto reply = send(request);
    auto files = reply["files"];
    ASSERT_EQ(files.array()->size(), 1u);
    EXPECT_EQ(files[0]["name"].stringValue(), "field%22; filename=%22other");
    EXPECT_EQ(files[0]["filename"].stringValue(), "evil%22.txt%0D%0AContent-Type: text/html%0D%0A%0D%0AX");
    EXPECT_EQ(files[0]["type"].stringValue(), "image/png%0D%0AX-Injected: 1");
    EXPECT_EQ(files[0]["size"].integerValue(), 1);
}

TEST_F(RQEFormDataRequestSink, AnAssetIsCopiedInPiecesAndArrivesWhole) {
    std::string bytes = patternBytes(600000);
    auto asset = std::make_shared<pf::MemoryAssetRepresentation>(pf::Data(bytes.begin(), bytes.end()));
    auto request = form();
    request->addData(asset, std::string("photo.jpg"), std::string("image/jpeg"), "photo");
    auto reply = send(request);
    // 600000 bytes are taken as 262144 + 262144 + 75712, so at most one piece is asked for at a
    // time, and the asset is read through once.
    EXPECT_EQ(asset->copyLengths(), (std::vector<std::size_t>{262144, 262144, 75712}));
    EXPECT_EQ(reply["files"][0]["md5"].stringValue(), md5Hex(bytes));
    EXPECT_EQ(reply["files"][0]["size"].integerValue(), 600000);
}

TEST_F(RQEFormDataRequestSink, AnAssetThatCannotBeReadFailsTheRequest) {
    auto asset = std::make_shared<pf::MemoryAssetRepresentation>(pf::Data(600000, 'a'));
    // With pieces of 262144 bytes the first copy succeeds and the second fails, so the error comes
    // when part of the temporary body may already be written.
    asset->setFailureOffset(262144);
    auto request = form();
    request->addData(asset, std::string("photo.jpg"), std::nullopt, "photo");
    auto delegate = runToEnd(request);
    EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u);
    EXPECT_EQ(request->error()->code(), RQEErrorCodeFileManagement);
    EXPECT_FALSE(request->postBodyFilePath());  // the temporary body is gone
}

// A large file part goes through a temporary body file in pieces: the
// process's peak resident size grows by far less than the file.
TEST_F(RQEFormDataRequestSink, ALargeFileUploadsWithBoundedMemory) {
    constexpr long long kSize = 64LL << 20;
    TempDir dir;
    const std::string path = dir.file("large.bin");
    {
        // Sparse, with marks along the way so that a lost or moved piece shows.
        std::ofstream out(path, std::ios::binary);
        // The marks fall every 7 MiB, ten in all, and each holds its own position, so swapped
        // pieces differ. Seeking past the end leaves holes that read as zeros.
        for (long long at = 0; at < kSize; at += 7 << 20) {
            out.seekp(at);
            out << "mark " << at;
        }
        // Writing the last byte sets the length to exactly 64 MiB, whatever the position of the
        // last mark.
        out.seekp(kSize - 1);
        out.put('\n');
    }
    // Hashed before the memory is measured, so this reading of the file does not count towards the
    // peak.
    auto expected = pf::Digest::ofFile(pf::DigestAlgorithm::MD5, path);
    ASSERT_TRUE(expected);

    auto request = form();
    request->addPostValue(std::string("large"), std::string("kind"));
    request->addFile(path, "file");
    request->buildPostBody();  // as a queue does: the body file exists from here on
    auto bodyFile = request->postBodyFilePath();
    ASSERT_TRUE(bodyFile);
    EXPECT_TRUE(pf::FileManager::defaultManager()->fileExistsAtPath(*bodyFile));
    // The length exceeds the file's because the value, the part headers and the boundary lines are
    // counted in it.
    EXPECT_GT(request->postLength(), static_cast<unsigned long long>(kSize));

    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
    // Right after the reset the peak equals the current size, so the current size is the base for
    // the growth.
    long before = statusKB("VmRSS");
    auto reply = send(request);
    long peak = statusKB("VmHWM");
    RecordProperty("peakGrowthKB", static_cast<int>(peak - before));
    // The limit is 16 MiB, a quarter of the file, so holding the whole body in memory even once
    // would go over it.
    EXPECT_LT(peak - before, 16 * 1024) << "peak " << peak << " kB, before " << before << " kB";
    EXPECT_EQ(reply["files"][0]["size"].integerValue(), kSize);
    EXPECT_EQ(reply["files"][0]["md5"].stringValue(), pf::Hex::encode(*expected));
    EXPECT_EQ(reply["fields"]["kind"][0].stringValue(), "large");
    EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(*bodyFile));
}

}  // namespace
