// Upload bodies: the multipart form as bytes (checked by Python's own
// multipart parser too), its progress and cancel points, and what a build
// that cannot be finished leaves: nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLECreateUploadFileOperationInfo.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

// Builds multipart upload bodies from small source files and compares the result on disk with a
// form assembled independently here. A description dictionary goes through the fixture's build(),
// which returns what the completion reported, or the untouched defaults when no completion came.
// The last two tests go through the record-based entry points instead, one synchronous and one
// queued, whose completion arrives on the main queue. Cancel and progress callbacks double as
// clocks: counting the asks lets a test stop a build, or damage its source, at an exact step.
struct BuiltBody {
    bool called = false;
    bool success = false;
    pf::URLPtr file;
    std::optional<std::string> boundary;
    // Starts at a value that neither outcome reports, so a failed build's 0 is known to have come
    // from the completion and not from this default.
    pf::StringEncoding encoding = 99;
};

class UploadBodyTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        temp_ = pf::Home::temporaryDirectory() + "TEMP/NA7X/Photos";
        utils_ = VLEFileOperationUtils::create(std::nullopt);
        utils_->setStorageURL(pf::URL::fileURLWithPath(pf::Home::temporaryDirectory(), true));
    }
    // A queued build records its body after its completion is posted: that
    // record belongs to this test's home, not the next one's.
    void TearDown() override { utils_->fileOperationsQueue()->waitUntilAllOperationsAreFinished(); }
    std::string source(const std::string& name, const std::string& bytes) {
        const std::string path = pf::Home::temporaryDirectory() + name;
        pftest::writeFile(path, bytes);
        return path;
    }
    // Without a bodyPath the body takes the source's last path component under temp_, so "my
    // photo.jpg" is built at temp_ + "/my photo.jpg". A test passes its own path to send the body
    // elsewhere, such as to a device.
    pf::Dictionary description(const std::string& sourcePath, const std::string& bodyPath = {}) const {
        return pf::Dictionary{
            {kVLEDeviceIDDictionaryKey, "NA7X"},
            {kVLETempFolderDictionaryKey, pf::Value(pf::URL::fileURLWithPath(temp_, true))},
            {kVLESourceFileUrlDictionaryKey, pf::Value(pf::URL::fileURLWithPath(sourcePath))},
            {kVLEUploadFolderDictionaryKey,
             pf::Value(pf::URL::fileURLWithPath(
                 bodyPath.empty() ? temp_ + "/" + pf::URL::fileURLWithPath(sourcePath)->lastPathComponent()
                                  : bodyPath))},
            {kVLEHeadersDictionaryKey, fields()},
        };
    }
    // The values are fixed whatever the source is called, and they go into the body as they stand,
    // so "%20" is not decoded. One field is itself named "file", which gives the finished form two
    // parts of that name.
    static pf::Array fields() {
        pf::Array array;
        for (auto [key, value] : {std::pair{"force_flag", "false"}, std::pair{"file", "my%20photo.jpg"},
                                  std::pair{"url", "/Photos/"}, std::pair{"enctype", "multipart/form-data"}})
            array.emplace_back(pf::Dictionary{{kVLEHeaderKey, key}, {kVLEHeaderValue, value}});
        return array;
    }
    // The completion writes into a local by reference, so this works only because the dictionary
    // form of the call finishes before it returns. A cancelled build never calls it, and the
    // caller then sees called still false.
    BuiltBody build(const pf::Dictionary& description, const VLEFileOperationUtils::CancelHandler& cancel = nullptr,
                    const VLEFileOperationUtils::ProgressHandler& progress = nullptr) {
        BuiltBody body;
        utils_->createUploadFileWithInfo(
            description, cancel, progress,
            [&body](bool success, const pf::URLPtr& file, const std::optional<std::string>& boundary,
                    pf::StringEncoding encoding) {
                body = {true, success, file, boundary, encoding};
            });
        return body;
    }
    // A list that was never stored counts as empty here. Tests that need to know that nothing at
    // all was recorded compare persistedTempFilesList() with nullopt instead.
    static bool tempListHolds(const std::string& path) {
        const auto list = persistedTempFilesList().value_or(std::vector<std::string>{});
        return std::find(list.begin(), list.end(), path) != list.end();
    }
    static std::string expectedBody(const std::string& boundary, const std::string& fileName,
                                    const std::string& bytes) {
        std::string body = "--" + boundary + "\r\n";
        for (auto [key, value] : {std::pair{"force_flag", "false"}, std::pair{"file", "my%20photo.jpg"},
                                  std::pair{"url", "/Photos/"}, std::pair{"enctype", "multipart/form-data"}}) {
            // Each round ends with the delimiter that opens the next part, so after the fourth
            // field the file part's headers can follow directly. That is why only the first
            // delimiter is written before the loop.
            body += std::string("Content-Disposition: form-data; name=\"") + key + "\"\r\n\r\n" + value + "\r\n--" +
                    boundary + "\r\n";
        }
        body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + fileName + "\"\r\n";
        body += "Content-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
        return body;
    }

    std::string temp_;
    std::shared_ptr<VLEFileOperationUtils> utils_;
};

// Python's multipart parser reads the body: one line per part, "name|filename|payload in hex|type".
std::string partsAsPythonReadsThem(const std::string& bodyPath, const std::string& boundary) {
    // The parser expects a message with headers, so a Content-Type line carrying the boundary is
    // put in front of the body. Payloads are printed in hex because raw line breaks or NULs would
    // spoil the one line per part, and the closing defects line exposes damage that the parser
    // would otherwise tolerate.
    static const char* script = R"(
import sys, email.parser, email.policy
data = open(sys.argv[1], 'rb').read()
head = b'Content-Type: multipart/form-data; boundary="' + sys.argv[2].encode() + b'"\r\n\r\n'
message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + data)
for part in message.iter_parts():
    print('%s|%s|%s|%s' % (part.get_param('name', header='content-disposition'), part.get_filename(),
                           part.get_payload(decode=True).hex(), part.get_content_type()))
print('defects %d' % (len(message.defects) + sum(len(p.defects) for p in message.iter_parts())))
)";
    auto [status, out] = pftest::runProgram({"/usr/bin/python3", "-c", script, bodyPath, boundary}, true);
    EXPECT_EQ(status, 0) << out;
    return out;
}

std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The unsigned type matters: 0xff gives indexes 15 and 15, so "ff", while a signed char would
    // shift to a negative index.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

TEST_F(UploadBodyTest, TheBodyIsTheFormByteForByte) {
    // The payload holds what a text-minded copy would damage or misread: both kinds of line
    // ending, a NUL, a byte that is not valid UTF-8, and dashes that resemble a delimiter.
    static const char raw[] = "line one\r\nline two\n\0\xff--not a boundary\r\n";
    // The explicit length keeps the bytes after the NUL and drops only the literal's terminator.
    // Building the string from the pointer alone would stop at the NUL.
    const std::string bytes(raw, sizeof raw - 1);
    const std::string path = source("my photo.jpg", bytes);
    const BuiltBody body = build(description(path));
    ASSERT_TRUE(body.called);
    ASSERT_TRUE(body.success);
    EXPECT_EQ(body.encoding, pf::kUTF8StringEncoding);
    ASSERT_TRUE(body.boundary);
    EXPECT_EQ(body.boundary->rfind("0xKhTmLbOuNdArY-", 0), 0u);
    EXPECT_EQ(body.boundary->size(), std::string("0xKhTmLbOuNdArY-").size() + 36);
    EXPECT_EQ(body.file->path(), temp_ + "/my photo.jpg");
    EXPECT_EQ(pftest::readFile(body.file->path()), expectedBody(*body.boundary, "my photo.jpg", bytes));
    EXPECT_TRUE(tempListHolds(body.file->path()));

    // The four fields carry no Content-Type of their own, so the parser reports its default,
    // text/plain, and None for the missing file name. The "file" field and the file part stay
    // separate although they share a name.
    EXPECT_EQ(partsAsPythonReadsThem(body.file->path(), *body.boundary),
              "force_flag|None|" + hexOf("false") + "|text/plain\n" + "file|None|" + hexOf("my%20photo.jpg") +
                  "|text/plain\n" + "url|None|" + hexOf("/Photos/") + "|text/plain\n" + "enctype|None|" +
                  hexOf("multipart/form-data") + "|text/plain\n" + "file|my photo.jpg|" + hexOf(bytes) +
                  "|application/octet-stream\n" + "defects 0\n");
}

// The source's bytes go in by an in-kernel copy, which another file system
// may refuse: then they are read and written, with the same body.
TEST_F(UploadBodyTest, ASourceOnAnotherFileSystemGivesTheSameBody) {
    struct stat shm {};
    if (::stat("/dev/shm", &shm) != 0 || !S_ISDIR(shm.st_mode)) GTEST_SKIP() << "no /dev/shm";
    // mkdtemp writes the final name into this array, so it has to be modifiable, and the cleanup
    // object below must copy it only after the call has succeeded.
    char folder[] = "/dev/shm/pelloran-body-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    struct Removed {
        std::string path;
        // Runs on every way out of the test, including the early return of a failed ASSERT, so the
        // folder does not stay behind in shared memory.
        ~Removed() { std::filesystem::remove_all(path); }
    } elsewhere{folder};
    // Three full chunks and a tail of 1234 bytes, which is why four progress calls are expected
    // below.
    const std::string bytes = pftest::patternBytes(3 * VLEFileOperationUtils::kUploadFileChunkSize + 1234);
    const std::string path = elsewhere.path + "/my photo.jpg";
    pftest::writeFile(path, bytes);
    std::vector<std::int64_t> totals;
    const BuiltBody body =
        build(description(path), nullptr,
              [&](const pf::URLPtr&, std::int64_t, std::int64_t total, std::int64_t) { totals.push_back(total); });
    ASSERT_TRUE(body.success);
    EXPECT_EQ(pftest::readFile(body.file->path()), expectedBody(*body.boundary, "my photo.jpg", bytes));
    EXPECT_EQ(totals.size(), 4u);
    EXPECT_EQ(pftest::readFile(path), bytes) << "the source is only read";
}

// Bytes with no period: a chunk written twice or in the wrong place shows.
std::string unrepeatingBytes(std::size_t n) {
    std::string bytes(n, '\0');
    // The state must not start at zero: shifts and exclusive-ors of zero stay zero, and every byte
    // would be the same. The fixed seed makes each run produce the same sequence, so a failure can
    // be repeated.
    std::uint64_t x = 0x9e3779b97f4a7c15ull;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// Every way the source's bytes may take into the body (the way before it
// refused these files) gives the same body and the same chunks of progress.
TEST_F(UploadBodyTest, EveryCopyWayGivesTheSameBodyAndChunks) {
    using Copy = VLEFileOperationUtils::UploadBodyCopy;
    // The first copy way is a static setting, not part of utils_, so it would carry over into
    // later tests. The destructor puts it back even when an ASSERT leaves the loop early.
    struct Restore {
        ~Restore() { VLEFileOperationUtils::setFirstUploadBodyCopyForTesting(Copy::pipe); }
    } restore;
    constexpr std::size_t chunk = VLEFileOperationUtils::kUploadFileChunkSize;
    const std::string all = unrepeatingBytes(5 * chunk + 1234);
    for (const auto& [way, name] :
         {std::pair{Copy::pipe, "pipe"}, std::pair{Copy::fileCopy, "file copy"}, std::pair{Copy::buffer, "buffer"}}) {
        VLEFileOperationUtils::setFirstUploadBodyCopyForTesting(way);
        // The sizes sit on both sides of a chunk's edge: 0 must give no progress call, chunk
        // exactly one, and chunk + 1 a full chunk followed by a single byte.
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, chunk - 1, chunk, chunk + 1, all.size()}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(size) + " bytes");
            const std::string bytes = all.substr(0, size);
            // The name stays the same, so each build writes where the previous body lies. When the
            // way changes, the source drops from 1311954 bytes to 0, and any tail left from the
            // longer body would fail the comparison.
            const std::string path = source("clip.mov", bytes);
            std::vector<std::int64_t> chunks, totals;
            const BuiltBody body = build(description(path), nullptr,
                                         [&](const pf::URLPtr&, std::int64_t piece, std::int64_t total, std::int64_t) {
                                             chunks.push_back(piece);
                                             totals.push_back(total);
                                         });
            ASSERT_TRUE(body.success);
            EXPECT_EQ(pftest::readFile(body.file->path()), expectedBody(*body.boundary, "clip.mov", bytes));
            std::vector<std::int64_t> expectedChunks, expectedTotals;
            for (std::size_t done = 0; done < size;) {
                // This repeats the chunking rule on its own: full chunks until less than one
                // remains, then the rest. The reported total includes the piece just copied.
                const std::size_t piece = std::min(chunk, size - done);
                done += piece;
                expectedChunks.push_back(static_cast<std::int64_t>(piece));
                expectedTotals.push_back(static_cast<std::int64_t>(done));
            }
            EXPECT_EQ(chunks, expectedChunks);
            EXPECT_EQ(totals, expectedTotals);
            EXPECT_EQ(pftest::readFile(path), bytes) << "the source is only read";
        }
    }
}

// The body's room is taken before its bytes come: a build that stops holds
// what it wrote and no more, with no reserved tail of zeros.
TEST_F(UploadBodyTest, AStoppedBuildHoldsOnlyWhatItWrote) {
    constexpr std::size_t chunk = VLEFileOperationUtils::kUploadFileChunkSize;
    const std::string bytes = unrepeatingBytes(3 * chunk + 99);
    const std::string path = source("clip.mov", bytes);
    std::int64_t copied = 0;
    int asked = 0;
    // Asked before the streams, at the four fields, then after each chunk: the 7th follows the second chunk.
    const BuiltBody body = build(
        description(path), [&] { return ++asked == 7; },
        [&](const pf::URLPtr&, std::int64_t, std::int64_t total, std::int64_t) { copied = total; });
    EXPECT_FALSE(body.called);
    // The file holds two chunks by now but progress has told of one, because the cancel question
    // comes after a chunk is written and before it is reported.
    EXPECT_EQ(copied, static_cast<std::int64_t>(chunk));
    const std::string partial = pftest::readFile(temp_ + "/clip.mov");
    const std::size_t lineEnd = partial.find("\r\n");
    ASSERT_NE(lineEnd, std::string::npos);
    // No completion came, so the boundary is not handed over and has to be read from the file. The
    // first line is the boundary behind two dashes, hence the offset of 2 and the shortened
    // length.
    const std::string boundary = partial.substr(2, lineEnd - 2);
    const std::string whole = expectedBody(boundary, "clip.mov", bytes);
    // Everything before the source's bytes: the whole body less those bytes and less the closing
    // delimiter with the line break in front of it. The partial file must end exactly two chunks
    // after this point.
    const std::size_t head = whole.size() - bytes.size() - ("\r\n--" + boundary + "--\r\n").size();
    EXPECT_EQ(partial, whole.substr(0, head + 2 * chunk));
}

TEST_F(UploadBodyTest, AnEmptySourceGivesAnEmptyPartAndEveryBuildItsOwnBoundary) {
    const std::string path = source("empty.txt", "");
    const BuiltBody first = build(description(path));
    ASSERT_TRUE(first.success);
    EXPECT_EQ(pftest::readFile(first.file->path()), expectedBody(*first.boundary, "empty.txt", ""));
    const std::string parts = partsAsPythonReadsThem(first.file->path(), *first.boundary);
    EXPECT_NE(parts.find("file|empty.txt||application/octet-stream\n"), std::string::npos) << parts;

    // The same description is built again onto the path where the first body still lies. The
    // existing file is no obstacle, and the boundary is new although nothing in the input changed.
    const BuiltBody second = build(description(path));
    ASSERT_TRUE(second.success);
    EXPECT_NE(*first.boundary, *second.boundary);
}

TEST_F(UploadBodyTest, ProgressComesPerBuffer) {
    const std::string bytes = pftest::patternBytes(600 * 1024);
    const std::string path = source("big.bin", bytes);
    std::vector<std::int64_t> chunks, totals;
    const BuiltBody body =
        build(description(path), nullptr,
              [&](const pf::URLPtr& from, std::int64_t chunk, std::int64_t copied, std::int64_t size) {
                  EXPECT_EQ(from->path(), path);
                  EXPECT_EQ(size, 614400);
                  chunks.push_back(chunk);
                  totals.push_back(copied);
              });
    ASSERT_TRUE(body.success);
    // 614400 bytes are two chunks of 262144 and a rest of 90112. The callback's second argument is
    // the piece, the third the running total, and the fourth the source's size, which stays the
    // same throughout.
    EXPECT_EQ(chunks, (std::vector<std::int64_t>{262144, 262144, 90112}));
    EXPECT_EQ(totals, (std::vector<std::int64_t>{262144, 524288, 614400}));
    EXPECT_EQ(pftest::readFile(body.file->path()), expectedBody(*body.boundary, "big.bin", bytes));
}

// The cancel block is asked before the streams open, before each field,
// after each buffer read and before the closing boundary: a stop at any of
// them ends the build there, with no completion and nothing recorded.
TEST_F(UploadBodyTest, AStopAtAnyCancelPointReportsNothing) {
    const std::string path = source("big.bin", pftest::patternBytes(600 * 1024));
    struct Case {
        const char* where;
        // Counts the asks from 1. With four fields and three buffers they fall at 1 before the
        // streams, 2 to 5 at the fields, 6 to 8 after the buffers and 9 before the closing
        // boundary, so 3 is the second field and 7 the second buffer.
        int stopAt;
        int progressCalls;
    } cases[] = {{"before the streams", 1, 0}, {"at a field", 3, 0}, {"at a buffer", 7, 1}, {"at the end", 9, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        int asked = 0;
        int progressed = 0;
        const BuiltBody body = build(
            description(path), [&] { return ++asked == c.stopAt; },
            [&](const pf::URLPtr&, std::int64_t, std::int64_t, std::int64_t) { ++progressed; });
        EXPECT_FALSE(body.called);
        // The build must not ask again once it has been told to stop, so the count ends exactly at
        // the stopping ask.
        EXPECT_EQ(asked, c.stopAt);
        EXPECT_EQ(progressed, c.progressCalls);
        EXPECT_EQ(persistedTempFilesList(), std::nullopt);
    }
}

TEST_F(UploadBodyTest, ABodyThatCannotBeFinishedFailsAndIsRemoved) {
    const std::string bytes = pftest::patternBytes(600 * 1024);
    struct Case {
        const char* what;
        std::function<void(const std::string& source)> atFirstAsk;
        // The sixth ask follows the first buffer, when 262144 bytes are already in the body.
        // Cutting the source to 300000 then leaves 37856 bytes where the build still counts on a
        // full buffer.
        std::function<void(const std::string& source)> atSixthAsk;
        std::string bodyPath;
    } cases[] = {
        {"the source vanished", [](const std::string& s) { ::unlink(s.c_str()); }, nullptr, {}},
        {"the source got shorter",
         nullptr,
         [](const std::string& s) { ASSERT_EQ(::truncate(s.c_str(), 300000), 0); },
         {}},
        {"the disk is full", nullptr, nullptr, "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each case, since the earlier ones delete the source or cut it short.
        const std::string path = source("big.bin", bytes);
        int asked = 0;
        const BuiltBody body = build(description(path, c.bodyPath), [&] {
            ++asked;
            if (asked == 1 && c.atFirstAsk) c.atFirstAsk(path);
            if (asked == 6 && c.atSixthAsk) c.atSixthAsk(path);
            return false;
        });
        ASSERT_TRUE(body.called);
        EXPECT_FALSE(body.success);
        EXPECT_EQ(body.encoding, 0u);
        const std::string bodyPath = c.bodyPath.empty() ? temp_ + "/big.bin" : c.bodyPath;
        // A build that started and failed still names the file it was writing, unlike a refused
        // description, which reports no file.
        ASSERT_NE(body.file, nullptr);
        EXPECT_EQ(body.file->path(), bodyPath);
        // An ordinary body must be gone after the failure. /dev/full, which refuses every write
        // for lack of space, must still be there and still be a character device: the cleanup may
        // not delete or replace what was not a regular file.
        if (c.bodyPath.empty()) {
            EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(bodyPath));
        } else {
            struct stat st {};
            EXPECT_EQ(::stat(bodyPath.c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
        }
        EXPECT_EQ(persistedTempFilesList(), std::nullopt);
    }
}

TEST_F(UploadBodyTest, ADescriptionWithoutItsPartsFailsAtOnce) {
    const std::string path = source("a.txt", "a");
    for (const char* key : {kVLETempFolderDictionaryKey, kVLESourceFileUrlDictionaryKey, kVLEUploadFolderDictionaryKey,
                            kVLEHeadersDictionaryKey}) {
        SCOPED_TRACE(key);
        // A fresh description for each round, so exactly one key is missing at a time. The device
        // ID is not among the keys tried here.
        pf::Dictionary partial = description(path);
        partial.remove(key);
        const BuiltBody body = build(partial);
        ASSERT_TRUE(body.called);
        EXPECT_FALSE(body.success);
        EXPECT_EQ(body.file, nullptr);
        EXPECT_EQ(body.boundary, std::nullopt);
        EXPECT_EQ(body.encoding, 0u);
    }
}

// A name from the sharing app goes into a quoted header parameter: a quote or
// a line break in it cannot end the parameter or add a field.
TEST_F(UploadBodyTest, QuotesAndLineBreaksInTheNameAreEscaped) {
    // Taken as it stands, this name would close the quoted parameter, end the headers and supply
    // its own "true" as the content of a force_flag part.
    const std::string name = "a\"; name=\"force_flag\r\n\r\ntrue\r\nb.txt";
    const std::string path = source(name, "payload");
    const BuiltBody body = build(description(path));
    ASSERT_TRUE(body.success);
    const std::string escaped = "a%22; name=%22force_flag%0D%0A%0D%0Atrue%0D%0Ab.txt";
    EXPECT_EQ(pftest::readFile(body.file->path()), expectedBody(*body.boundary, escaped, "payload"));
    const std::string parts = partsAsPythonReadsThem(body.file->path(), *body.boundary);
    // Four fields, the file part and the defects line make six. A part smuggled in through the
    // name would add a seventh.
    EXPECT_EQ(std::count(parts.begin(), parts.end(), '\n'), 6) << parts;
    EXPECT_NE(parts.find("force_flag|None|" + hexOf("false") + "|"), std::string::npos) << parts;
    EXPECT_NE(parts.find("file|" + escaped + "|" + hexOf("payload") + "|"), std::string::npos) << parts;
}

TEST_F(UploadBodyTest, TheRecordsEntryPointsPlaceTheBodyUnderTemp) {
    const std::string path = source("report 1.pdf", "%PDF");
    auto info = std::make_shared<VLECreateUploadFileOperationInfo>();
    info->setDeviceID("NA7X");
    info->setZrvUploadFolder("/Documents/My%20Files/");
    info->setSourceFileURL(pf::URL::fileURLWithPath(path));
    info->setHeaders(fields());
    // The upload folder is used as written: "My%20Files" stays percent-encoded on disk, while the
    // source's name keeps its plain space.
    const std::string expected = pf::Home::temporaryDirectory() + "TEMP/NA7X/Documents/My%20Files/report 1.pdf";

    BuiltBody now;
    utils_->synchronousCreateUploadFileWithInfo(
        info, nullptr,
        [&now](bool ok, const pf::URLPtr& file, const std::optional<std::string>& b, pf::StringEncoding e) {
            now = {true, ok, file, b, e};
        });
    ASSERT_TRUE(now.success);
    EXPECT_EQ(now.file->path(), expected);

    // Queued: progress on the queue's thread, the completion on the main queue.
    BuiltBody queued;
    bool completedOnMain = false;
    std::thread::id progressThread;
    utils_->createUploadFileWithInfo(
        info,
        [&](const pf::URLPtr&, std::int64_t, std::int64_t, std::int64_t) {
            progressThread = std::this_thread::get_id();
        },
        [&](bool ok, const pf::URLPtr& file, const std::optional<std::string>& b, pf::StringEncoding e) {
            queued = {true, ok, file, b, e};
            completedOnMain = pf::RunLoop::isMainThread();
        });
    // The completion waits on the main queue, so this thread has to run its loop for it to arrive;
    // blocking here instead would hold it back.
    ASSERT_TRUE(pf::test::runUntil([&] { return queued.called; }, 30));
    EXPECT_TRUE(queued.success);
    EXPECT_TRUE(completedOnMain);
    EXPECT_NE(progressThread, std::this_thread::get_id());
    // The queued build replaced the body of the synchronous one at the same path, so only the
    // boundary reported by the queued build fits the file.
    EXPECT_EQ(pftest::readFile(expected), expectedBody(*queued.boundary, "report 1.pdf", "%PDF"));

    // An invalid record, or a folder out of the device's, fails at once.
    for (const char* folder : {"", "/../../../"}) {
        SCOPED_TRACE(folder);
        info->setZrvUploadFolder(folder);
        BuiltBody refused;
        utils_->createUploadFileWithInfo(
            info, nullptr,
            [&](bool ok, const pf::URLPtr& file, const std::optional<std::string>& b, pf::StringEncoding e) {
                refused = {true, ok, file, b, e};
            });
        // Checked without running the main loop: a refusal is reported before the call returns,
        // even by the entry point that otherwise queues its work.
        EXPECT_TRUE(refused.called);
        EXPECT_FALSE(refused.success);
        EXPECT_EQ(refused.file, nullptr);
    }
}

TEST_F(UploadBodyTest, ACancelledQueuedBuildReportsNothing) {
    const std::string path = source("big.bin", pftest::patternBytes(600 * 1024));
    auto info = std::make_shared<VLECreateUploadFileOperationInfo>();
    info->setDeviceID("NA7X");
    info->setZrvUploadFolder("/Photos/");
    info->setSourceFileURL(pf::URL::fileURLWithPath(path));
    info->setHeaders(fields());
    bool called = false;
    int progressed = 0;
    utils_->createUploadFileWithInfo(
        info,
        [&](const pf::URLPtr&, std::int64_t, std::int64_t, std::int64_t) {
            ++progressed;
            // Cancels from inside the first progress call, on the queue's thread while the build
            // is under way. The next cancel question then ends it, so one of the three possible
            // progress calls is seen.
            utils_->cancelFileOperations();
        },
        [&](bool, const pf::URLPtr&, const std::optional<std::string>&, pf::StringEncoding) { called = true; });
    // The order matters: the operation has to end first, and only then can running the main loop
    // bring out a completion it might have posted. Without the second step, called would be false
    // whether or not one was pending.
    utils_->fileOperationsQueue()->waitUntilAllOperationsAreFinished();
    pf::test::runUntilIdle();
    EXPECT_FALSE(called);
    EXPECT_EQ(progressed, 1);
    EXPECT_EQ(persistedTempFilesList(), std::nullopt);
}

}  // namespace
