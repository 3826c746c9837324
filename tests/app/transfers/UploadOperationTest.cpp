// The upload operation against the simulated device: the body on the wire,
// the existence check, the answer, the states with their cancel points, and
// sources or phones that let the body down.

#include <filesystem>
#include <random>

#include "app/foundation/NSError_Additions.h"
#include "app/transfers/UploadTestSupport.h"
#include "app/transfers/VLOperationsProvider.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Image.h"
#include "support/ImageFixtures.h"

namespace {

using uploadtest::UploadTest;

// Takes everything after "boundary=" to the end of the header, so it depends on the boundary being
// the last parameter. A missing header or parameter gives an empty string, which the size check in
// the first test would catch.
std::string uploadOpBoundaryOf(const pftest::SimDeviceRequest& request) {
    const std::string type = request.header("Content-Type").value_or("");
    const std::string marker = "boundary=";
    const auto at = type.find(marker);
    return at == std::string::npos ? std::string() : type.substr(at + marker.size());
}

// Adds nothing to the shared fixture and gives these tests a suite name of their own. The
// simulated device, its library, the source folder, the queue and the recorder used below come
// from the base.
class UploadOperationTest : public UploadTest {};

TEST_F(UploadOperationTest, BodyOnTheWireIsTheLayoutByteForByte) {
    // The content holds a CRLF and a line starting with two dashes, so a body that rewrote line
    // ends or a reader that took any "--" line for a delimiter would show up here.
    const std::string bytes = "line one\r\n--not a boundary\r\nlast";
    auto operation = operationFor(source("notes.v1.txt", bytes));
    run(operation);
    ASSERT_EQ(operation->uploadState(), VLUploadStateFinished);
    auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    const pftest::SimDeviceRequest& r = sent[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/upload.psp?format=json");
    const std::string boundary = uploadOpBoundaryOf(r);
    // 52 characters are the 16 of the prefix plus the 36 of a UUID in text form, which is why the
    // UUID is read from position 16 below.
    ASSERT_EQ(boundary.size(), 52u);
    EXPECT_EQ(boundary.rfind(kVLMultipartBoundaryPrefix, 0), 0u);
    EXPECT_TRUE(pf::UUID::fromString(boundary.substr(16)).has_value());
    // Compares the UUID part with its own upper-case copy, so a single lower-case hex digit fails.
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    EXPECT_EQ(boundary.substr(16), [&] {
        std::string upper = boundary.substr(16);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    }());
    EXPECT_EQ(r.header("Content-Type"), "multipart/form-data; charset=utf-8; boundary=" + boundary);
    EXPECT_EQ(r.header("Accept-Encoding"), "gzip");
    // No credentials were given to this operation, so the header must be absent altogether, not
    // present and empty.
    EXPECT_FALSE(r.header("Authorization").has_value());
    // Each delimiter is two dashes plus the boundary, and the last one has two more dashes behind
    // it. The text fields carry percent-escaped values, dots included ("notes%2Ev1%2Etxt"), while
    // the filename parameter of the file part keeps the plain name.
    const std::string d = "--" + boundary;
    const std::string expected =
        d + "\r\n" + "Content-Disposition: form-data; name=\"force_flag\"\r\n\r\ntrue\r\n" + d + "\r\n" +
        "Content-Disposition: form-data; name=\"file\"\r\n\r\nnotes%2Ev1%2Etxt\r\n" + d + "\r\n" +
        "Content-Disposition: form-data; name=\"url\"\r\n\r\n%2Fstatic%2FData%2FVideos%2F\r\n" + d + "\r\n" +
        "Content-Disposition: form-data; name=\"enctype\"\r\n\r\nmultipart/form-data\r\n" + d + "\r\n" +
        "Content-Disposition: form-data; name=\"file\"; filename=\"notes.v1.txt\"\r\n" +
        "Content-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n" + d + "--\r\n";
    EXPECT_EQ(r.body, expected);
    // The announced length covers the whole multipart body with its framing, not just the file's
    // bytes.
    EXPECT_EQ(r.header("Content-Length"), std::to_string(expected.size()));
    EXPECT_EQ(pftest::readFile(library->stored("notes.v1.txt")), bytes);

    // A standard multipart reader sees the same parts (it reads line ends inside a part as "\n").
    const std::string message = sources.file("message.eml");
    // The Content-Type header goes in front of the body because the mail parser learns the
    // boundary from it. Without that line the parser would see no parts.
    pftest::writeFile(message, "Content-Type: " + *r.header("Content-Type") + "\r\n\r\n" + r.body);
    const std::string script =
        "import sys, email, email.policy\n"
        "m = email.message_from_binary_file(open(sys.argv[1], \"rb\"), policy=email.policy.HTTP)\n"
        "for p in m.iter_parts():\n"
        "    print(p.get_param(\"name\", header=\"content-disposition\"), p.get_filename(),"
        " repr(p.get_payload(decode=True)))\n";
    // The script prints values through repr, so a line end inside the file part appears as a
    // backslash and an n, hence the doubled backslash here. Field parts have no filename and print
    // None.
    EXPECT_EQ(pftest::runProgram({"/usr/bin/python3", "-c", script, message}).second,
              "force_flag None b'true'\n"
              "file None b'notes%2Ev1%2Etxt'\n"
              "url None b'%2Fstatic%2FData%2FVideos%2F'\n"
              "enctype None b'multipart/form-data'\n"
              "file notes.v1.txt b'line one\\n--not a boundary\\nlast'\n");
    EXPECT_EQ(bodyFilesLeft(), 0u);
    EXPECT_TRUE(recorder->offMain);
}

// Checks the pure string builders without starting an operation. File names are escaped and
// accepted: quotes, CR, LF and the percent sign change, while spaces, parentheses and UTF-8 bytes
// pass through. Escaping the percent sign keeps a literal "%22" in a name distinct from an escaped
// quote.
TEST_F(UploadOperationTest, HeaderFileNamesAreEscapedOnlyWhereTheyWouldBreakTheLine) {
    struct Case {
        std::string name, written;
    } cases[] = {
        {"Holiday 2024 (1).mov", "Holiday 2024 (1).mov"},
        {"caf\xC3\xA9.jpg", "caf\xC3\xA9.jpg"},
        {"say \"hi\".txt", "say %22hi%22.txt"},
        {"a\r\nContent-Type: x", "a%0D%0AContent-Type: x"},
        {"100%.txt", "100%25.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(VLMultipartHeaderFileName(c.name), c.written) << c.name;
    // A field value that would end its part early is refused.
    EXPECT_FALSE(VLMultipartPreamble({{"url", "a\r\n--x"}}, "B", "f").has_value());
    // A quote in a field name is refused with an empty result, whereas a quote in the file name is
    // escaped. Callers must therefore check the optional before they use it.
    EXPECT_FALSE(VLMultipartPreamble({{"na\"me", "v"}}, "B", "f").has_value());
    // With no fields the preamble is just the head of the file part. It ends after the blank line,
    // so the file's bytes can follow directly.
    EXPECT_EQ(*VLMultipartPreamble({}, "B", "f"),
              "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n");
    // An empty value still gets its own part: the blank line ends the headers, and the CRLF right
    // after it closes a value of zero bytes.
    EXPECT_EQ(*VLMultipartPreamble({{"empty", ""}}, "B", "f"),
              "--B\r\nContent-Disposition: form-data; name=\"empty\"\r\n\r\n\r\n--B\r\n"
              "Content-Disposition: form-data; name=\"file\"; filename=\"f\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n");
    // Two calls must differ, so a boundary held in a constant or cached between uploads would fail
    // here.
    EXPECT_NE(VLMultipartStringBoundary(), VLMultipartStringBoundary());
}

// Sends one source twice, through the operation and through curl, and expects the device to store
// identical bytes. This checks the body layout against an independent client instead of against
// strings written in this test.
TEST_F(UploadOperationTest, StoresWhatTheReferenceClientStores) {
    const std::string bytes = pftest::patternBytes(3 * 1024 * 1024 + 17);
    const std::string path = source("clip.bin", bytes);
    auto operation = operationFor(path);
    // Overrides the name taken from the source path, so the two uploads of clip.bin end up in
    // separate files.
    operation->destinationFileName = "by-app.bin";
    run(operation);
    ASSERT_EQ(operation->uploadState(), VLUploadStateFinished);
    // curl sends clip.bin as the filename of the file part, yet the result is looked up as
    // by-curl.bin. The device takes the stored name from the text field "file", not from the
    // filename parameter.
    const auto [status, answer] =
        pftest::runProgram({"/usr/bin/curl", "-s", "-F", "force_flag=true", "-F", "file=by-curl.bin", "-F",
                            "url=%2Fstatic%2FData%2FVideos%2F", "-F", "enctype=multipart/form-data", "-F",
                            "file=@" + path, device->baseURL() + "/upload.psp?format=json"});
    ASSERT_EQ(status, 0);
    EXPECT_NE(answer.find("\"stat\": \"ok\""), std::string::npos);
    EXPECT_EQ(pftest::readFile(library->stored("by-app.bin")), bytes);
    EXPECT_EQ(pftest::readFile(library->stored("by-curl.bin")), bytes);
    EXPECT_EQ(library->partials(), 0u);
}

// A skip needs a 200 together with a Content-Length equal to the source size. With a 5000-byte
// source, 5001, 4999, a missing length or any other status in the table leads to an upload.
TEST_F(UploadOperationTest, ExistenceCheckSkipsOnlyAnExistingFileOfTheSameSize) {
    const std::string bytes = pftest::patternBytes(5000);
    struct Case {
        const char* what;
        int status;       // what the HEAD answers
        bool withLength;  // whether it names a Content-Length
        long deviceSize;  // the length it names (the device file's size for a 200)
        bool uploaded;
    } cases[] = {
        {"200 same size", 200, true, 5000, false},
        {"200 one byte more", 200, true, 5001, true},
        {"200 one byte less", 200, true, 4999, true},
        {"200 without length", 200, false, 5000, true},
        {"404", 404, true, 0, true},
        {"500 naming the same size", 500, true, 5000, true},
        {"500 without length", 500, false, 5000, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name per case keeps a file stored by an earlier case from answering the HEAD of a
        // later one.
        const std::string name = "check" + std::to_string(n++) + ".bin";
        // For a 200 the device file itself supplies the length. For a 500 the scripted body has
        // that many bytes, so an error answer can name the matching size of 5000 and must still
        // not count as a hit. A 404 needs neither, since the name is simply not there.
        if (c.status == 200) pftest::writeFile(library->stored(name), pftest::patternBytes(c.deviceSize));
        if (c.status == 500)
            device->script(pf::Dictionary{
                {"endpoint", name}, {"action", "raw"}, {"status", 500}, {"body", std::string(c.deviceSize, 'x')}});
        if (!c.withLength) device->script(pf::Dictionary{{"endpoint", name}, {"omitLength", true}});
        // The counters in a recorder add up, so each case gets a new one, installed before the
        // operation is made. Otherwise the finished count would be 2 in the second case.
        recorder = std::make_shared<uploadtest::RecordingUploadDelegate>();
        const long before = static_cast<long>(uploads().size());
        auto operation = operationFor(source(name, bytes), true);
        run(operation);
        EXPECT_EQ(operation->uploadState(), VLUploadStateFinished);
        // A skipped upload reports success just as a real one does, so the delegate cannot tell
        // the two apart by this callback.
        EXPECT_EQ(recorder->finished, 1);
        EXPECT_EQ(static_cast<long>(uploads().size()) - before, c.uploaded ? 1 : 0);
        if (c.uploaded) {
            // Where the device held 5001 or 4999 bytes, the upload must have replaced that file,
            // not kept it beside the new one.
            EXPECT_EQ(pftest::readFile(library->stored(name)), bytes);
        }
        // Also needed after the last case: the checks on the empty source below count HEADs and
        // uploads from zero.
        device->clearRequests();
    }
    // An empty source or one without a name is never taken for a device file.
    pftest::writeFile(library->stored("empty.bin"), "");
    // The stored file and the source are both zero bytes long, so a plain size comparison would
    // call them equal. Instead no HEAD goes out and the upload takes place.
    auto empty = operationFor(source("empty.bin", ""), true);
    run(empty);
    EXPECT_EQ(empty->uploadState(), VLUploadStateFinished);
    EXPECT_EQ(heads(), 0);
    EXPECT_EQ(uploads().size(), 1u);
}

// The "stat" value in the JSON answer decides, compared without regard to case. Any other value, a
// missing one, or a body that does not parse ends in the failed state with the invalid response
// error.
TEST_F(UploadOperationTest, TheAnswerDecides) {
    struct Case {
        const char* what;
        pf::Dictionary rule;
        long state;
        long code;  // of the failure's error
    } cases[] = {
        {"OK", {}, VLUploadStateFinished, 0},
        {"ok in lower case", {{"action", "reply"}, {"stat", "ok"}}, VLUploadStateFinished, 0},
        {"Ok mixed", {{"action", "reply"}, {"stat", "Ok"}}, VLUploadStateFinished, 0},
        {"FAIL", {{"action", "reply"}, {"stat", "FAIL"}}, VLUploadStateFailed, VLErrorCodeInvalidResponseFormat},
        {"no stat",
         {{"action", "reply"}, {"stat", pf::Value::null()}},
         VLUploadStateFailed,
         VLErrorCodeInvalidResponseFormat},
        {"HTML 500", {{"action", "nonjson"}, {"status", 500}}, VLUploadStateFailed, VLErrorCodeInvalidResponseFormat},
        {"truncated JSON",
         {{"action", "raw"}, {"body", "{\"stat\": \"O"}, {"contentType", "application/json"}},
         VLUploadStateFailed,
         VLErrorCodeInvalidResponseFormat},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty rule leaves the device to its ordinary answer. The others are copied first
        // because the table is const, and the endpoint is added here for all of them.
        if (!c.rule.empty()) {
            pf::Dictionary rule = c.rule;
            rule.set("endpoint", "upload.psp");
            device->script(rule);
        }
        recorder = std::make_shared<uploadtest::RecordingUploadDelegate>();
        auto operation = operationFor(source("answer" + std::to_string(n++) + ".txt", "abc"));
        run(operation);
        EXPECT_EQ(operation->uploadState(), c.state);
        EXPECT_FALSE(operation->isExecuting());
        EXPECT_TRUE(operation->isFinished());
        // Progress is back at 0 after failure as well as success, so it cannot serve to tell
        // whether an upload completed. The state does that.
        EXPECT_EQ(operation->operationProgress(), 0);
        if (c.state == VLUploadStateFinished) {
            EXPECT_EQ(recorder->finished, 1);
        } else {
            // These two stop the test at once, because the next line dereferences the error.
            ASSERT_EQ(recorder->failed, 1);
            ASSERT_TRUE(recorder->error);
            EXPECT_EQ(recorder->error->code(), c.code);
        }
        EXPECT_EQ(bodyFilesLeft(), 0u);
    }
}

// Composing fills the first fifth and sending the remaining four fifths. For example, 50 percent
// composed gives 0.1, and 50 percent sent gives 0.2 + 0.8 * 0.5 = 0.6.
TEST_F(UploadOperationTest, ProgressCoversComposingThenSending) {
    auto bare = VLUploadOperation::create();
    EXPECT_DOUBLE_EQ(bare->updateProgressForMultipartPercent(50), 0.1);
    EXPECT_DOUBLE_EQ(bare->updateProgressForMultipartPercent(100), 0.2);
    EXPECT_DOUBLE_EQ(bare->updateProgressForTransferPercent(0), 0.2);
    EXPECT_DOUBLE_EQ(bare->updateProgressForTransferPercent(50), 0.6);
    EXPECT_DOUBLE_EQ(bare->updateProgressForTransferPercent(100), 1.0);
    std::vector<double> announced;
    auto token = bare->observe(kVLOperationProgressKey, pf::KeyValueObservingOptionNew,
                               [&](pf::Observable*, const pf::Dictionary& change) {
                                   announced.push_back(change[pf::kKeyValueChangeNewKey].doubleValue());
                               });
    // The observer was attached after the direct updates above, so the reset is the one change it
    // hears, and it hears it as a 0.
    bare->resetProgress();
    EXPECT_EQ(announced, std::vector<double>{0});

    auto operation = operationFor(source("progress.bin", pftest::patternBytes(4 * kVLMultipartCopyChunk)));
    run(operation);
    ASSERT_EQ(operation->uploadState(), VLUploadStateFinished);
    const std::vector<double> seen = recorder->progressSeen();
    // Guards the reads of the first and last element below, and asks for at least one step beyond
    // the composing one.
    ASSERT_GE(seen.size(), 2u);
    // The body is read as it is sent: its composing is one step, then the sending phase, never back.
    EXPECT_DOUBLE_EQ(seen[0], 0.2);
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], 0.2);
        EXPECT_LE(seen[i], 1.0);
        // Equal neighbours are allowed, a step back is not.
        EXPECT_GE(seen[i], seen[i - 1]);
    }
    // The last value the delegate saw is still 1.0, so a reader of the property and a delegate see
    // different final values.
    EXPECT_EQ(operation->operationProgress(), 0);  // reset at the end
}

/// Cancels its operation at the first progress: the body composed, not yet sent.
class CancellingUploadDelegate : public uploadtest::RecordingUploadDelegate {
public:
    // The base records the value before the cancel, which is why the test below finds exactly one
    // progress entry. The cancel runs inside the operation's own callback, so the operation must
    // cope with being cancelled from there.
    void uploadOperationDidChangeProgress(VLUploadOperation& operation, double value) override {
        RecordingUploadDelegate::uploadOperationDidChangeProgress(operation, value);
        operation.cancel();
    }
};

// The end state depends on when the cancel arrives: before the send it is cancelled with no
// delegate outcome, during the send it is failed with an error, and during the existence check it
// depends on what the check finds.
TEST_F(UploadOperationTest, EveryCancelPointEndsInItsState) {
    std::vector<long> states;
    // Collects each new state into the shared vector, which must be cleared before another
    // operation is watched.
    auto watch = [&](const std::shared_ptr<VLUploadOperation>& operation) {
        return operation->observe(
            kVLUploadStateKey, pf::KeyValueObservingOptionNew, [&](pf::Observable*, const pf::Dictionary& change) {
                states.push_back(static_cast<long>(change[pf::kKeyValueChangeNewKey].integerValue()));
            });
    };
    const std::string big = pftest::patternBytes(8 * 1024 * 1024);
    {
        SCOPED_TRACE("before start");
        auto operation = operationFor(source("early.bin", big));
        auto token = watch(operation);
        operation->cancel();
        // The runs that pass false are those expected to end without a finished or failed
        // callback, as the zero counts after them show.
        run(operation, false);
        EXPECT_EQ(operation->uploadState(), VLUploadStateCancelled);
        // Cancelled is the only state announced: an operation cancelled before it is queued goes
        // through neither waiting nor running. Not even a HEAD reaches the device.
        EXPECT_EQ(states, std::vector<long>{VLUploadStateCancelled});
        EXPECT_EQ(recorder->finished + recorder->failed, 0);
        EXPECT_TRUE(device->requests().empty());
    }
    {
        SCOPED_TRACE("once the body is composed, before the send");
        states.clear();
        auto canceller = std::make_shared<CancellingUploadDelegate>();
        auto operation = operationFor(source("writing.bin", big));
        operation->delegate = canceller;
        auto token = watch(operation);
        run(operation, false);
        EXPECT_EQ(operation->uploadState(), VLUploadStateCancelled);
        EXPECT_EQ(states, (std::vector<long>{VLUploadStateWaiting, VLUploadStateRunning, VLUploadStateCancelled}));
        EXPECT_EQ(canceller->progressSeen().size(), 1u);
        EXPECT_EQ(canceller->finished + canceller->failed, 0);
        EXPECT_TRUE(uploads().empty());
        EXPECT_EQ(bodyFilesLeft(), 0u);
    }
    {
        SCOPED_TRACE("while the upload runs");
        // With the answer held back the operation cannot finish on its own, so the cancel is sure
        // to meet an upload in progress.
        device->holdUnanswered("upload.psp");
        recorder = std::make_shared<uploadtest::RecordingUploadDelegate>();
        auto operation = operationFor(source("sending.bin", big));
        queue->addOperation(operation);
        ASSERT_EQ(device->waitForRequests(1).size(), 1u);  // the request is there, no answer yet
        operation->cancel();
        ASSERT_TRUE(recorder->waitForOutcome());
        operation->waitUntilFinished();
        // Once the send runs, a cancel surfaces as a failed transfer with -999, the URL loading
        // system's code for a cancelled request, and the delegate is told. Code that looks for
        // user cancels must also ask isCancelled, because the state alone says failed.
        EXPECT_EQ(operation->uploadState(), VLUploadStateFailed);
        EXPECT_TRUE(operation->isCancelled());
        ASSERT_TRUE(recorder->error);
        EXPECT_EQ(recorder->error->code(), -999);
        // The device must drop what it received, both under the final name and as a partial file.
        EXPECT_FALSE(library->holds("sending.bin"));
        EXPECT_EQ(library->partials(), 0u);
        EXPECT_EQ(bodyFilesLeft(), 0u);
        // Lifts the hold on upload.psp, so it does not carry over into the cases below.
        device->reset();
    }
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "during the check, file there" : "during the check, file missing");
        device->clearRequests();
        const std::string name = present ? "there.bin" : "missing.bin";
        if (present) pftest::writeFile(library->stored(name), "12345");
        // The delay leaves time for the cancel to land after the HEAD has arrived but before its
        // answer.
        device->delay(name, 0.3);
        recorder = std::make_shared<uploadtest::RecordingUploadDelegate>();
        auto operation = operationFor(source(name, "12345"), true);
        queue->addOperation(operation);
        ASSERT_EQ(device->waitForRequests(1).size(), 1u);
        operation->cancel();
        operation->waitUntilFinished();
        // If the file is there with the same five bytes, nothing is left to send and the operation
        // counts as finished despite the cancel. If it is missing, the cancel takes effect before
        // any body goes out.
        EXPECT_EQ(operation->uploadState(), present ? VLUploadStateFinished : VLUploadStateCancelled);
        EXPECT_TRUE(uploads().empty());
    }
}

// Free space must be strictly greater than the source size: for 1000 bytes, 999 and 1000 are
// refused and 1001 passes. The multipart framing is not counted, or 1001 would be too little as
// well.
TEST_F(UploadOperationTest, TooLittleFreeSpaceStopsBeforeTheBody) {
    const std::string bytes = pftest::patternBytes(1000);
    for (std::uint64_t free : {std::uint64_t(999), std::uint64_t(1000), std::uint64_t(1001)}) {
        SCOPED_TRACE(free);
        // The reader captures the number by value, so it does not refer to the loop variable once
        // the iteration is over.
        VLUploadOperation::setFreeDiskSpaceReader([free] { return free; });
        recorder = std::make_shared<uploadtest::RecordingUploadDelegate>();
        device->clearRequests();
        auto operation = operationFor(source("space.bin", bytes));
        run(operation, free > 1000);
        EXPECT_EQ(operation->uploadState(), free > 1000 ? VLUploadStateFinished : VLUploadStateNotEnoughSpace);
        EXPECT_EQ(uploads().size(), free > 1000 ? 1u : 0u);
        if (free <= 1000) {
            // Lack of space shows in the state alone. A caller that waits for a delegate callback
            // would not hear of it.
            EXPECT_EQ(recorder->finished + recorder->failed, 0);
        }
        EXPECT_EQ(bodyFilesLeft(), 0u);
    }
}

TEST_F(UploadOperationTest, TheRequestCarriesSizeTimeoutAndCredentials) {
    struct Case {
        std::uint64_t size;
        double timeout;
    } cases[] = {{0, 20}, {100ull << 20, 20}, {1ull << 30, 204.8}, {(1ull << 30) * 3, 614.4}};
    for (const Case& c : cases) {
        auto request = VLOperationsProvider::multipartPOSTRequestWithFileSize(c.size, device->baseURL(), "B",
                                                                              std::nullopt, std::nullopt);
        ASSERT_TRUE(request);
        EXPECT_DOUBLE_EQ(request->timeoutInterval(), c.timeout) << c.size;
        EXPECT_EQ(request->valueForHTTPHeaderField("Content-Length"), std::to_string(c.size));
        EXPECT_EQ(request->URL()->absoluteString(), device->baseURL() + "/upload.psp?format=json");
        EXPECT_FALSE(request->valueForHTTPHeaderField("Authorization").has_value());
    }
    // A user without a password yields no Authorization header. Both are needed before one is
    // written.
    auto withUser =
        VLOperationsProvider::multipartPOSTRequestWithFileSize(1, device->baseURL(), "B", "admin", std::nullopt);
    EXPECT_FALSE(withUser->valueForHTTPHeaderField("Authorization").has_value());
    auto both = VLOperationsProvider::multipartPOSTRequestWithFileSize(1, device->baseURL(), "B", "admin", "s3cret");
    EXPECT_EQ(both->valueForHTTPHeaderField("Authorization"),
              "Basic " + pf::Base64::encode(std::string("admin:s3cret")));
    // The log text must hold neither the password nor its Base64 form, since Base64 can be decoded
    // by anyone who reads the log.
    const std::string logged = VLOperationsProvider::loggableDescription(*both, 1);
    EXPECT_EQ(logged.find("s3cret"), std::string::npos);
    EXPECT_EQ(logged.find(pf::Base64::encode(std::string("admin:s3cret"))), std::string::npos);
    EXPECT_NE(logged.find("body: 1 bytes"), std::string::npos);

    // Two inputs give no info at all: a URL that is not a file URL, and a missing destination
    // folder.
    EXPECT_FALSE(VLOperationsProvider::uploadInfoForFile(pf::URL::URLWithString("http://x/y"), std::nullopt, "/d/",
                                                         std::nullopt, std::nullopt, "B"));
    EXPECT_FALSE(VLOperationsProvider::uploadInfoForFile(pf::URL::fileURLWithPath("/tmp/x"), std::nullopt, std::nullopt,
                                                         std::nullopt, std::nullopt, "B"));
    auto info = VLOperationsProvider::uploadInfoForFile(pf::URL::fileURLWithPath("/tmp/none"), std::nullopt, "/d/",
                                                        std::nullopt, std::nullopt, "B");
    ASSERT_TRUE(info);
    // A missing device address is accepted at this stage and its key is left out. The gap is
    // reported later, when the request is built from the info.
    EXPECT_FALSE(info->contains(kVLUploadInfoDeviceIPKey));
    pf::ErrorPtr invalid;
    // Failure shows twice, as an empty result and through the handler. The handler has to run
    // before the call returns, because the error is read on the next line.
    EXPECT_FALSE(VLOperationsProvider::uploadRequestWithInfo(*info, {}, [&](const pf::ErrorPtr& e) { invalid = e; }));
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->code(), VLErrorCodeInvalidTransferInfo);
}

TEST_F(UploadOperationTest, CredentialsTheDeviceAsksFor) {
    device->requireBasicAuth(std::make_pair(std::string("admin"), std::string("pw")));
    for (const char* password : {"pw", "wrong"}) {
        SCOPED_TRACE(password);
        recorder = std::make_shared<uploadtest::RecordingUploadDelegate>();
        // The password is part of the file name, so the holds check for the wrong password cannot
        // be met by the file stored with the right one.
        auto operation = operationFor(source(std::string("auth-") + password + ".txt", "x"));
        operation->authentication = std::make_shared<VLEZRVAuthenticationInfo>();
        operation->authentication->setUser("admin");
        operation->authentication->setPassword(password);
        run(operation);
        const bool right = std::string(password) == "pw";
        EXPECT_EQ(operation->uploadState(), right ? VLUploadStateFinished : VLUploadStateFailed);
        EXPECT_EQ(library->holds(std::string("auth-") + password + ".txt"), right);
    }
}

TEST_F(UploadOperationTest, SourcesAndPhonesThatLetTheBodyDown) {
    const std::string bytes = pftest::patternBytes(600 * 1024);
    {
        SCOPED_TRACE("source gone before the body");
        // Only a path is made here and no file is written. The size is set by hand, so the
        // operation has a plausible length for something it cannot open.
        auto operation = operationFor(sources.file("gone.bin"));
        operation->sourceFile->size = 1000;
        run(operation);
        EXPECT_EQ(operation->uploadState(), VLUploadStateFailed);
        EXPECT_EQ(recorder->failed, 1);
    }
    {
        SCOPED_TRACE("source unreadable (a folder)");
        recorder = std::make_shared<uploadtest::RecordingUploadDelegate>();
        // A folder exists at the path, so a test for existence alone would let it through. Reading
        // it as a file is what fails.
        std::filesystem::create_directories(sources.file("folder.bin"));
        auto operation = operationFor(sources.file("folder.bin"));
        operation->sourceFile->size = 10;
        run(operation);
        EXPECT_EQ(operation->uploadState(), VLUploadStateFailed);
        EXPECT_EQ(recorder->failed, 1);
    }
    EXPECT_TRUE(uploads().empty()) << "a source that cannot be read fails before anything is sent";
    EXPECT_EQ(bodyFilesLeft(), 0u);
    {
        SCOPED_TRACE("source shorter than its size: it vanished or shrank under the send");
        recorder = std::make_shared<uploadtest::RecordingUploadDelegate>();
        auto operation = operationFor(source("short.bin", bytes));
        // Announces 900 KiB while the file holds 600 KiB, so the source runs dry 300 KiB before
        // the promised length.
        operation->sourceFile->size = static_cast<long long>(bytes.size()) + 300 * 1024;
        run(operation);
        EXPECT_EQ(operation->uploadState(), VLUploadStateFailed);
        ASSERT_TRUE(recorder->error);
        // The error names the transfer's data as the cause, not the connection, although the
        // request was already under way.
        EXPECT_EQ(recorder->error->code(), VLErrorCodeInvalidTransferInfo);
        // The send began and was cut before its announced length: the device keeps nothing of it.
        ASSERT_EQ(device->waitForRequests(1).size(), 1u);
        EXPECT_EQ(uploads().size(), 1u);
        EXPECT_FALSE(library->holds("short.bin"));
        device->clearRequests();
    }
    {
        SCOPED_TRACE("no temporary folder: no body file is needed");
        recorder = std::make_shared<uploadtest::RecordingUploadDelegate>();
        const std::string tmp = pf::Home::temporaryDirectory();
        std::filesystem::remove_all(tmp);
        // The directory path ends in a slash, which is cut off so that a regular file can take the
        // folder's name. With a file in its place, creating anything below that path fails.
        pftest::writeFile(tmp.substr(0, tmp.size() - 1), "not a folder");
        auto operation = operationFor(source("nowhere.bin", bytes));
        run(operation);
        EXPECT_EQ(operation->uploadState(), VLUploadStateFinished);
        EXPECT_EQ(pftest::readFile(library->stored("nowhere.bin")), bytes);
        // Puts the folder back for whatever runs next. The checks since its removal are EXPECTs,
        // which do not leave the function, so this is reached even if one fails.
        std::filesystem::remove(tmp.substr(0, tmp.size() - 1));
        std::filesystem::create_directories(tmp);
    }
    EXPECT_EQ(library->partials(), 0u);
}

TEST_F(UploadOperationTest, TheDeviceGetsTheFileByteForBytePastEveryBuffer) {
    // Past the send's 1 MiB reads and the device's spooling, at no multiple of either, bytes that do not repeat.
    std::mt19937 generator(132);
    std::string bytes(3 * 1024 * 1024 + 12345, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
    auto operation = operationFor(source("large.bin", bytes));
    run(operation);
    ASSERT_EQ(operation->uploadState(), VLUploadStateFinished);
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    const std::string boundary = uploadOpBoundaryOf(sent[0]);
    // Rebuilds the framing from the boundary that was actually sent. The fields, their order and
    // their escaping must match what the operation writes, or the expected length is off.
    const std::size_t framing = VLMultipartPreamble({{"force_flag", "true"},
                                                     {"file", "large%2Ebin"},
                                                     {"url", "%2Fstatic%2FData%2FVideos%2F"},
                                                     {"enctype", "multipart/form-data"}},
                                                    boundary, "large.bin")
                                    ->size() +
                                VLMultipartEpilogue(boundary).size();
    EXPECT_EQ(sent[0].header("Content-Length"), std::to_string(framing + bytes.size()));
    // Compares inside EXPECT_TRUE, so a mismatch prints the short message instead of three
    // megabytes of binary data.
    EXPECT_TRUE(pftest::readFile(library->stored("large.bin")) == bytes) << "the stored file differs";
    EXPECT_EQ(bodyFilesLeft(), 0u);
}

TEST_F(UploadOperationTest, ThumbnailsFollowTheKindAndSize) {
    // Registers the placeholders by name, so that the lookups in the comparisons below have images
    // to return.
    for (const char* name :
         {"default-photo-nothumb-list", "default-music-sq", "default-video-sq", "default-document-list"})
        pf::Image::registerNamed(name, {10, 10});
    struct Case {
        std::string name;
        std::size_t size;
        const char* placeholder;  // none: drawn
    } cases[] = {
        {"big.jpg", 20971520, "default-photo-nothumb-list"},
        {"song.mp3", 10, "default-music-sq"},
        {"film.mp4", 10, "default-video-sq"},
        {"paper.pdf", 10, "default-document-list"},
        {"blank.png", 0, "default-photo-nothumb-list"},
    };
    // The files are filled with the letter x, so none is a real picture, and the extension picks
    // the placeholder. The two photo names cover both ends of the size range, 20 MiB (20971520
    // bytes) and zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto operation = operationFor(source(c.name, std::string(c.size, 'x')));
        // Called directly, without running the operation: size and thumbnail are settled from the
        // local file alone.
        operation->updateSourceInfo();
        EXPECT_EQ(operation->sourceFile->size, static_cast<long long>(c.size));
        EXPECT_EQ(operation->sourceFile->thumbImage, pf::Image::imageNamed(c.placeholder));
    }
    // A photo's own picture, drawn from its pixels: also a phone's HEIC photo.
    for (const char* name : {"dot.png", "IMG_0042.HEIC"}) {
        SCOPED_TRACE(name);
        pftest::makeSolidImage("40x30", "red", sources.file(name));
        auto picture = operationFor(sources.file(name));
        picture->updateSourceInfo();
        ASSERT_TRUE(picture->sourceFile->thumbImage);
        EXPECT_NE(picture->sourceFile->thumbImage, pf::Image::imageNamed("default-photo-nothumb-list"));
        // The 40 by 30 source becomes a square of 150 by 150, so the thumbnail does not keep the
        // shape of the photo.
        EXPECT_EQ(picture->sourceFile->thumbImage->size().width, 150);
        EXPECT_EQ(picture->sourceFile->thumbImage->size().height, 150);
        auto pixels = picture->sourceFile->thumbImage->bitmap();
        ASSERT_TRUE(pixels);
        // The centre pixel belongs to the picture however the square is filled. The colour limits
        // leave room for lossy encoding, where pure red need not come back as exactly 255, 0, 0.
        const std::uint32_t middle = pixels->pixel(75, 75);
        EXPECT_GT(pf::redOf(middle), 200) << std::hex << middle;
        EXPECT_LT(pf::greenOf(middle), 50) << std::hex << middle;
        EXPECT_LT(pf::blueOf(middle), 50) << std::hex << middle;
    }
    // The named images are held outside this test, so they are removed here to keep them from
    // being found by later ones.
    pf::Image::removeAllNamed();
}

}  // namespace
