#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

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
    return request.requestHeaders() ? (*request.requestHeaders())[name].stringValue() : std::string();
}

std::string boundaryOf(const RQEHTTPRequest& request) {
    std::string type = header(request, "Content-Type");
    auto at = type.find("boundary=");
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
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

class RQEFormDataRequestSink : public ::testing::Test {
protected:
    UploadSink sink_;

    std::shared_ptr<RQEFormDataRequest> form() { return RQEFormDataRequest::requestWithURL(url(sink_.url("/form"))); }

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
    request->addPostValue(std::string("ignored"), std::nullopt);
    auto reply = send(request);
    EXPECT_EQ(reply["body"].stringValue(), "a=1&b=x%20y");
    EXPECT_EQ(reply["content_type"].stringValue(), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(reply["fields"]["b"][0].stringValue(), "x y");
}

TEST(RQEFormDataRequest, EscapingLeavesOnlyLettersDigitsHyphenPeriodAndUnderscore) {
    auto request = RQEFormDataRequest::requestWithURL(url("http://127.0.0.1/"));
    EXPECT_EQ(request->encodeURL("Az09-._"), "Az09-._");
    EXPECT_EQ(request->encodeURL(":/?#[]@!$ &'()*+,;=\"<>%{}|\\^~`"),
              "%3A%2F%3F%23%5B%5D%40%21%24%20%26%27%28%29%2A%2B%2C%3B%3D%22%3C%3E%25%7B%7D%7C%5C%5E%7E%60");
    EXPECT_EQ(request->encodeURL("caf\xC3\xA9\n"), "caf%C3%A9%0A");
    request->setStringEncoding(pf::kISOLatin1StringEncoding);
    EXPECT_EQ(request->encodeURL("caf\xC3\xA9"), "caf%E9");
    EXPECT_EQ(request->encodeURL("\xE2\x82\xAC"), "");  // no Latin-1 form
}

TEST(RQEFormDataRequest, OneValueWithoutPartsClosesRightAfterTheValue) {
    auto request = RQEFormDataRequest::requestWithURL(url("http://127.0.0.1/"));
    request->setPostFormat(RQEPostFormatMultipart);
    request->addPostValue(std::string("1"), std::string("a"));
    request->buildPostBody();
    std::string b = boundaryOf(*request);
    ASSERT_EQ(b.rfind("0xKhTmLbOuNdArY-", 0), 0u) << b;
    EXPECT_EQ(header(*request, "Content-Type"), "multipart/form-data; charset=utf-8; boundary=" + b);
    EXPECT_EQ(bodyText(*request),
              "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + b + "--\r\n");
    EXPECT_EQ(header(*request, "Content-Length"), std::to_string(bodyText(*request).size()));

    // Built once; every build has a boundary of its own.
    request->buildPostBody();
    EXPECT_EQ(boundaryOf(*request), b);
    auto other = RQEFormDataRequest::requestWithURL(url("http://127.0.0.1/"));
    other->setPostFormat(RQEPostFormatMultipart);
    other->addPostValue(std::string("1"), std::string("a"));
    other->buildPostBody();
    EXPECT_NE(boundaryOf(*other), b);
}

TEST(RQEFormDataRequest, SettingAValueReplacesEveryEntryOfItsKeyAtTheEnd) {
    auto request = RQEFormDataRequest::requestWithURL(url("http://127.0.0.1/"));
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
    for (const auto& path : {dir.file("none"), dir.path()}) request->addFile(path, "file");
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), RQEErrorCodeBuildingRequest);
    EXPECT_EQ(request->error()->localizedDescription(), "No file exists at " + dir.file("none"));
    EXPECT_EQ(request->fileData()->size(), 2u);
    EXPECT_EQ((*request->fileData())[0].fileName, "none");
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

// Files go into the body file one after another (copied by the kernel),
// with the parts around them written after each: every byte in its place.
TEST_F(RQEFormDataRequestSink, FilesOneAfterAnotherArriveWholeWithThePartsAroundThem) {
    TempDir dir;
    std::string large(300000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 23);
    writeFile(dir.file("large.bin"), large);
    writeFile(dir.file("small.txt"), "small");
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

TEST_F(RQEFormDataRequestSink, QuotesAndLineBreaksInNamesCannotAddPartHeaders) {
    auto request = form();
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
    EXPECT_EQ(asset->copyLengths(), (std::vector<std::size_t>{262144, 262144, 75712}));
    EXPECT_EQ(reply["files"][0]["md5"].stringValue(), md5Hex(bytes));
    EXPECT_EQ(reply["files"][0]["size"].integerValue(), 600000);
}

TEST_F(RQEFormDataRequestSink, AnAssetThatCannotBeReadFailsTheRequest) {
    auto asset = std::make_shared<pf::MemoryAssetRepresentation>(pf::Data(600000, 'a'));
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
        for (long long at = 0; at < kSize; at += 7 << 20) {
            out.seekp(at);
            out << "mark " << at;
        }
        out.seekp(kSize - 1);
        out.put('\n');
    }
    auto expected = pf::Digest::ofFile(pf::DigestAlgorithm::MD5, path);
    ASSERT_TRUE(expected);

    auto request = form();
    request->addPostValue(std::string("large"), std::string("kind"));
    request->addFile(path, "file");
    request->buildPostBody();  // as a queue does: the body file exists from here on
    auto bodyFile = request->postBodyFilePath();
    ASSERT_TRUE(bodyFile);
    EXPECT_TRUE(pf::FileManager::defaultManager()->fileExistsAtPath(*bodyFile));
    EXPECT_GT(request->postLength(), static_cast<unsigned long long>(kSize));

    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
    long before = statusKB("VmRSS");
    auto reply = send(request);
    long peak = statusKB("VmHWM");
    RecordProperty("peakGrowthKB", static_cast<int>(peak - before));
    EXPECT_LT(peak - before, 16 * 1024) << "peak " << peak << " kB, before " << before << " kB";
    EXPECT_EQ(reply["files"][0]["size"].integerValue(), kSize);
    EXPECT_EQ(reply["files"][0]["md5"].stringValue(), pf::Hex::encode(*expected));
    EXPECT_EQ(reply["fields"]["kind"][0].stringValue(), "large");
    EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(*bodyFile));
}

}  // namespace
