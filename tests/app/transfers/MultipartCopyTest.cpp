// The file part's copy into a body: between two files by the kernel, with
// its short copies, interruptions and refusals (another filesystem, a file
// the kernel cannot copy into), and through the buffer for other streams;
// the body read as it is sent, with no body file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/transfers/UploadTestSupport.h"
#include "app/transfers/VLMultipartBody.h"
#include "support/Peers.h"

namespace {

// Bytes with no short period, so a piece copied to the wrong offset shows.
std::string multipartCopyBytes(std::size_t n) {
    // The generator starts from the same nonzero seed on each call, so the bytes are the same in
    // each run and a shorter string is a prefix of a longer one. A nonzero state never becomes
    // zero under these shifts, so the sequence cannot die out into zeros.
    std::string s(n, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Only the low byte of the 32-bit state is kept, so the string holds binary data, zero
        // bytes included, and must be handled by length.
        c = static_cast<char>(x);
    }
    return s;
}

// The copiers below are free functions with no object of their own, so their call count and their
// instructions live in these globals. Tests that look at call numbers set the count back to 0
// first.
std::atomic<int> multipartCopyCalls{0};
// Counted from 0, so 0 refuses the very first call; the count never equals -1 in these tests, so
// that value refuses nothing.
std::atomic<int> multipartCopyFailAt{-1};  // the call that refuses, -1 none
// Read only when a call is refused, so a value left from an earlier case does no harm while
// multipartCopyFailAt is -1.
std::atomic<int> multipartCopyErrno{0};

long multipartCopyReal(int in, int out, std::size_t length) {
    ++multipartCopyCalls;
    // Null offsets make the kernel use and advance the position of each descriptor. Whatever
    // copies next, by kernel or by buffer, therefore carries on where this call stopped. The
    // result is the number of bytes copied, 0 at the end of the source, or -1 with errno set.
    return static_cast<long>(::copy_file_range(in, nullptr, out, nullptr, length, 0));
}
long multipartCopyShort(int in, int out, std::size_t length) {
    // A caller that took one call for one piece would lose everything after the first 1000 bytes.
    // The call is counted inside multipartCopyReal.
    return multipartCopyReal(in, out, std::min<std::size_t>(length, 1000));
}
long multipartCopyInterrupted(int in, int out, std::size_t length) {
    // fetch_add gives the count before the increase, so calls 0, 2, 4 and so on fail before
    // touching either file, and calls 1, 3, 5 copy up to 70,000 bytes. The very first call is thus
    // an interruption.
    if (multipartCopyCalls.fetch_add(1) % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    return static_cast<long>(::copy_file_range(in, nullptr, out, nullptr, std::min<std::size_t>(length, 70000), 0));
}
// Copies 100,000 bytes at a time until the call numbered multipartCopyFailAt, which fails with multipartCopyErrno.
long multipartCopyRefusing(int in, int out, std::size_t length) {
    // The test is for equality, so a single call is refused and later ones would work again. With
    // multipartCopyFailAt at 4, calls 0 to 3 move at most 400,000 bytes, then call 4 fails with
    // both file positions left where those copies ended.
    if (multipartCopyCalls.fetch_add(1) == multipartCopyFailAt.load()) {
        errno = multipartCopyErrno.load();
        return -1;
    }
    return static_cast<long>(::copy_file_range(in, nullptr, out, nullptr, std::min<std::size_t>(length, 100000), 0));
}

// What one copy left behind: its result, the running totals in the order they were reported, and
// the error, if one was given.
struct MultipartCopyRun {
    VLMultipartCopyOutcome outcome = VLMultipartCopyOutcome::copied;
    std::vector<std::uint64_t> progress;
    pf::ErrorPtr error;
};

// Opens both streams, runs the copy and closes them. cancelAtCheck counts the cancel checks from
// 0: with 1 the first check lets the copy go on and the second stops it, while -1 never matches.
MultipartCopyRun multipartCopy(pf::OutputStream& out, pf::InputStream& in, std::uint64_t length,
                               int cancelAtCheck = -1) {
    MultipartCopyRun run;
    int checks = 0;
    // The caller may have opened the output already and written to it; the "head" case needs those
    // bytes to survive this second open.
    out.open();
    in.open();
    run.outcome = VLMultipartCopyStream(
        out, in, length, [&] { return checks++ == cancelAtCheck; },
        [&](std::uint64_t total, std::uint64_t of) {
            // The second argument must be the length asked for, even when the source turns out to
            // be shorter.
            EXPECT_EQ(of, length);
            run.progress.push_back(total);
        },
        &run.error);
    // Closed before returning, so the tests read the finished file back only after the stream is
    // done with it.
    out.close();
    in.close();
    return run;
}

class MultipartCopyTest : public ::testing::Test {
protected:
    // The copier is set through a free function, not on the fixture, so it would outlast the test.
    // Undoing it here also covers a test that an ASSERT ends early.
    void TearDown() override {
        VLMultipartSetFileCopier(nullptr);
        multipartCopyCalls = 0;
        multipartCopyFailAt = -1;
    }
    pftest::TempDir dir;
};

TEST_F(MultipartCopyTest, FileToFileGoesThroughTheKernelInPiecesOtherStreamsThroughTheBuffer) {
    // Two full pieces and a remainder of 12,345 bytes, so three reports are due.
    const std::string bytes = multipartCopyBytes(2 * kVLMultipartCopyChunk + 12345);
    const std::string source = dir.file("source.bin");
    pftest::writeFile(source, bytes);
    const std::vector<std::uint64_t> pieces{kVLMultipartCopyChunk, 2 * kVLMultipartCopyChunk, bytes.size()};
    VLMultipartSetFileCopier(&multipartCopyReal);
    {
        SCOPED_TRACE("file to file, after bytes already written");
        auto out = pf::OutputStream::outputStreamToFileAtPath(dir.file("body"), false);
        auto in = pf::InputStream::inputStreamWithFileAtPath(source);
        // Opened ahead of multipartCopy so that "head" can go in first; the copy must then start
        // at offset 4 and not at the start of the file.
        out->open();
        ASSERT_TRUE(VLMultipartAppend(*out, "head", nullptr));
        const MultipartCopyRun run = multipartCopy(*out, *in, bytes.size());
        EXPECT_EQ(run.outcome, VLMultipartCopyOutcome::copied);
        EXPECT_EQ(run.progress, pieces);
        // At least one call for each of the three pieces; the kernel may copy less than it was
        // asked for, so the exact number is not fixed.
        EXPECT_GE(multipartCopyCalls.load(), 3);
        EXPECT_EQ(pftest::readFile(dir.file("body")), "head" + bytes);
    }
    // Back to 0 so that the zero expected in the next two blocks shows that the kernel copier was
    // not called there.
    multipartCopyCalls = 0;
    {
        SCOPED_TRACE("memory to file");
        auto out = pf::OutputStream::outputStreamToFileAtPath(dir.file("body2"), false);
        auto in = pf::InputStream::inputStreamWithData(pf::Data(bytes.begin(), bytes.end()));
        const MultipartCopyRun run = multipartCopy(*out, *in, bytes.size());
        EXPECT_EQ(run.outcome, VLMultipartCopyOutcome::copied);
        EXPECT_EQ(run.progress, pieces);
        EXPECT_EQ(multipartCopyCalls.load(), 0);
        EXPECT_EQ(pftest::readFile(dir.file("body2")), bytes);
    }
    {
        SCOPED_TRACE("file to memory, a file longer than the part");
        auto out = pf::OutputStream::outputStreamToMemory();
        auto in = pf::InputStream::inputStreamWithFileAtPath(source);
        // The length sets the end of the copy, not the end of the file: one report of 1000, and
        // the rest of the source stays unread.
        const MultipartCopyRun run = multipartCopy(*out, *in, 1000);
        EXPECT_EQ(run.outcome, VLMultipartCopyOutcome::copied);
        EXPECT_EQ(run.progress, std::vector<std::uint64_t>{1000});
        EXPECT_EQ(multipartCopyCalls.load(), 0);
        const pf::Data held = out->data();
        EXPECT_EQ(std::string(held.begin(), held.end()), bytes.substr(0, 1000));
    }
}

TEST_F(MultipartCopyTest, ShortInterruptedAndRefusedKernelCopiesStillGiveTheWholePart) {
    const std::string bytes = multipartCopyBytes(3 * kVLMultipartCopyChunk + 777);
    const std::string source = dir.file("source.bin");
    pftest::writeFile(source, bytes);
    struct Case {
        const char* name;
        VLMultipartFileCopier copier;
        int failAt;
        int error;
    } cases[] = {
        {"short copies", &multipartCopyShort, -1, 0},
        {"interrupted every other call", &multipartCopyInterrupted, -1, 0},
        {"another filesystem from the start", &multipartCopyRefusing, 0, EXDEV},
        {"refused in the middle of a piece", &multipartCopyRefusing, 4, EXDEV},
        {"no kernel copy at all", &multipartCopyRefusing, 0, ENOSYS},
        {"a failure the buffer copy gets past", &multipartCopyRefusing, 6, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refused call is numbered within its case, so the count has to start from 0 each
        // time.
        multipartCopyCalls = 0;
        multipartCopyFailAt = c.failAt;
        multipartCopyErrno = c.error;
        VLMultipartSetFileCopier(c.copier);
        // The distance from the start of the array is the case's index, which gives each case its
        // own file, body-0 to body-5.
        const std::string body = dir.file(std::string("body-") + std::to_string(&c - cases));
        auto out = pf::OutputStream::outputStreamToFileAtPath(body, false);
        auto in = pf::InputStream::inputStreamWithFileAtPath(source);
        const MultipartCopyRun run = multipartCopy(*out, *in, bytes.size());
        EXPECT_EQ(run.outcome, VLMultipartCopyOutcome::copied);
        EXPECT_EQ(pftest::readFile(body), bytes);
        ASSERT_FALSE(run.progress.empty());
        EXPECT_EQ(run.progress.back(), bytes.size());
        // A refusal in the middle of a piece may split it into more reports, so their number is
        // left open here. Each report must still move forward, and by no more than one piece.
        for (std::size_t i = 0; i < run.progress.size(); ++i) {
            const std::uint64_t before = i == 0 ? 0 : run.progress[i - 1];
            EXPECT_GT(run.progress[i], before);
            EXPECT_LE(run.progress[i] - before, kVLMultipartCopyChunk);
        }
        // Short or interrupted copies still report whole pieces.
        if (c.failAt < 0) {
            // Three full pieces and the last 777 bytes.
            EXPECT_EQ(run.progress.size(), 4u);
        }
    }
}

TEST_F(MultipartCopyTest, AShortSourceACancelAndAFullDiskEndTheCopy) {
    const std::string bytes = multipartCopyBytes(kVLMultipartCopyChunk + 100);
    const std::string source = dir.file("source.bin");
    pftest::writeFile(source, bytes);
    {
        SCOPED_TRACE("the source ends before its size");
        auto out = pf::OutputStream::outputStreamToFileAtPath(dir.file("short"), false);
        auto in = pf::InputStream::inputStreamWithFileAtPath(source);
        // After the first piece 5100 bytes are still wanted but only 100 exist. Those 100 are
        // reported before the copy ends as a failed read.
        const MultipartCopyRun run = multipartCopy(*out, *in, bytes.size() + 5000);
        EXPECT_EQ(run.outcome, VLMultipartCopyOutcome::readFailed);
        EXPECT_EQ(run.progress, (std::vector<std::uint64_t>{kVLMultipartCopyChunk, bytes.size()}));
    }
    {
        SCOPED_TRACE("cancelled after the first piece");
        auto out = pf::OutputStream::outputStreamToFileAtPath(dir.file("cancelled"), false);
        auto in = pf::InputStream::inputStreamWithFileAtPath(source);
        // Check 0 comes before the first piece and check 1 before the second, so exactly one piece
        // is reported.
        const MultipartCopyRun run = multipartCopy(*out, *in, bytes.size(), 1);
        EXPECT_EQ(run.outcome, VLMultipartCopyOutcome::cancelled);
        EXPECT_EQ(run.progress, std::vector<std::uint64_t>{kVLMultipartCopyChunk});
    }
    // Writes to this device fail with ENOSPC; the block is passed over where the device is absent
    // or not writable.
    if (::access("/dev/full", W_OK) == 0) {
        SCOPED_TRACE("a disk with no room (the kernel will not copy into it; the write says why)");
        auto out = pf::OutputStream::outputStreamToFileAtPath("/dev/full", false);
        auto in = pf::InputStream::inputStreamWithFileAtPath(source);
        const MultipartCopyRun run = multipartCopy(*out, *in, bytes.size());
        EXPECT_EQ(run.outcome, VLMultipartCopyOutcome::writeFailed);
        ASSERT_TRUE(run.error);
        EXPECT_EQ(run.error->code(), ENOSPC);
        EXPECT_TRUE(run.progress.empty());
    }
    {
        SCOPED_TRACE("a folder as the source");
        std::filesystem::create_directories(dir.file("folder"));
        auto out = pf::OutputStream::outputStreamToFileAtPath(dir.file("from-folder"), false);
        // Linux lets a folder be opened for reading and refuses the read itself with EISDIR, the
        // code expected below.
        auto in = pf::InputStream::inputStreamWithFileAtPath(dir.file("folder"));
        const MultipartCopyRun run = multipartCopy(*out, *in, 10);
        EXPECT_EQ(run.outcome, VLMultipartCopyOutcome::readFailed);
        ASSERT_TRUE(run.error);
        EXPECT_EQ(run.error->code(), EISDIR);
    }
}

class MultipartCopyUploadTest : public uploadtest::UploadTest {};

TEST_F(MultipartCopyTest, TheBodyStreamGivesTextFileAndTextWhateverTheReadSize) {
    const std::string bytes = multipartCopyBytes(3 * kVLMultipartCopyChunk + 77);
    const std::string path = dir.path() + "/source.bin";
    // The extra text must not show up in the body: the stream has to stop at the announced length,
    // not at the end of the file.
    pftest::writeFile(path, bytes + "beyond the announced length");
    // Single-byte reads stop at every join between text and file, a read of 5 asks for more than
    // the 4 bytes of "head", and the largest size asks for far more than either text holds.
    for (std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(4096), std::size_t(1) << 20}) {
        SCOPED_TRACE(piece);
        // A large piece only when the whole is not read byte by byte.
        auto stream = VLMultipartBodyStream("head", path, piece == 1 ? 300 : bytes.size(), "tail");
        stream->open();
        std::string got;
        std::vector<std::uint8_t> buffer(piece);
        long n;
        while ((n = stream->read(buffer.data(), buffer.size())) > 0) got.append(buffer.begin(), buffer.begin() + n);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(stream->streamStatus(), pf::StreamStatus::AtEnd);
        // Compared inside EXPECT_TRUE, so a mismatch does not print the whole binary body.
        EXPECT_TRUE(got == "head" + bytes.substr(0, piece == 1 ? 300 : bytes.size()) + "tail");
    }
    // In the first case the file holds 27 bytes more than the string, so it falls 102,373 bytes
    // short of the announced length.
    struct Case {
        const char* what;
        std::string path;
        std::uint64_t length;
    } cases[] = {
        {"shorter than announced", path, bytes.size() + 100 * 1024},
        {"missing", dir.path() + "/none.bin", 10},
        {"a folder", dir.path(), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stream = VLMultipartBodyStream("head", c.path, c.length, "tail");
        stream->open();
        std::vector<std::uint8_t> buffer(kVLMultipartCopyChunk);
        std::uint64_t total = 0;
        long n;
        while ((n = stream->read(buffer.data(), buffer.size())) > 0) total += static_cast<std::uint64_t>(n);
        EXPECT_EQ(n, -1) << "a body that cannot be whole is an error, never a short end";
        // The two texts make up the 8 bytes. What was read before the error may include "head",
        // but it must stay below the full size, which is 18 for a length of 10.
        EXPECT_LT(total, 8 + c.length);
        EXPECT_EQ(stream->streamStatus(), pf::StreamStatus::Error);
        EXPECT_TRUE(stream->streamError());
    }
}

TEST_F(MultipartCopyUploadTest, ASourceOnAnotherFilesystemReachesTheDeviceByteForByte) {
    // Memory-backed shared files live on a filesystem of their own; the body is read from there as it is sent.
    struct stat shm {
    }, body{};
    // Different device numbers are what show that the two folders lie on different filesystems;
    // without that the test would prove nothing, so it is skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(pf::Home::temporaryDirectory().c_str(), &body) != 0 ||
        shm.st_dev == body.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second filesystem for the source";
    const std::string bytes = multipartCopyBytes(2 * kVLMultipartCopyChunk + 4321);
    // The folder is shared by the whole machine, so the process id keeps test runs going on at the
    // same time from using the same file.
    const std::string path = "/dev/shm/pelloran-upload-" + std::to_string(::getpid()) + ".bin";
    pftest::writeFile(path, bytes);
    auto operation = operationFor(path);
    run(operation);
    // Removed before the first assertion, so a failed upload does not leave the file in shared
    // memory.
    std::filesystem::remove(path);
    ASSERT_EQ(operation->uploadState(), VLUploadStateFinished);
    EXPECT_EQ(pftest::readFile(library->stored(std::filesystem::path(path).filename().string())), bytes);
    ASSERT_FALSE(recorder->progressSeen().empty());
    EXPECT_DOUBLE_EQ(recorder->progressSeen().front(), 0.2);
    // The body is streamed from the source, so no body file may remain, and the library must hold
    // no partial upload either.
    EXPECT_EQ(bodyFilesLeft(), 0u);
    EXPECT_EQ(library->partials(), 0u);
}

}  // namespace
