// The range list of a download-and-play file, its recording of written
// bytes, the estimates and the download callback: the bookkeeping alone.

#include <gtest/gtest.h>

#include <cfloat>
#include <tuple>

#include "DownloadAndPlayTestSupport.h"

namespace {

using RangeRow = std::tuple<std::int64_t, std::int64_t, std::int64_t>;  // start, end, endDownloaded

// Flattens the list into rows that compare with ==, so a check covers order, bounds and data at
// once. All three numbers are offsets and the ends are inclusive: {0, 99, 49} holds bytes 0 to 49,
// and {100, 199, 99} holds nothing yet, its data ending just before its start.
std::vector<RangeRow> rangeRows(const DownloadAndPlayFile& f) {
    std::vector<RangeRow> out;
    for (const auto& r : f.ranges()) out.emplace_back(r->start, r->end, r->endDownloaded);
    return out;
}

class DnpRangesTest : public ::testing::Test {
protected:
    // The manager runs on the test's own thread and the file is made directly, with no URL and no
    // peer, so the ranges change only through the calls a test makes.
    void SetUp() override {
        manager = ProxyManagerImpl::create({pf::Thread::current(), folder.path(), {}, {}});
        file = DownloadAndPlayFile::create(manager);
    }
    // Appends the rows as they stand, without sorting or joining them. They must be given in
    // ascending order, and a test that fills the same file again has to clear it first.
    void fill(const std::vector<RangeRow>& rows) {
        for (auto [s, e, d] : rows) file->insertLastRange(DownloadedRange::create(s, e, d));
    }
    pftest::TempDir folder;
    std::shared_ptr<ProxyManagerImpl> manager;
    DownloadAndPlayFilePtr file;
};

TEST_F(DnpRangesTest, InsertingKeepsTheOrderTheEndsAndTheCount) {
    auto b = DownloadedRange::create(100, 199, 99);
    file->insertLastRange(b);
    auto a = DownloadedRange::create(0, 99, -1);
    file->insertRangeBefore(a, b);
    auto d = DownloadedRange::create(300, 399, 299);
    file->insertRangeAfter(d, b);
    auto c = DownloadedRange::create(200, 299, 199);
    // Goes between two ranges, so neither end of the list may move; the two inserts before it
    // moved one end each.
    file->insertRangeBefore(c, d);
    EXPECT_EQ(rangeRows(*file), (std::vector<RangeRow>{{0, 99, -1}, {100, 199, 99}, {200, 299, 199}, {300, 399, 299}}));
    EXPECT_EQ(file->downloadedRangesFirst, a);
    EXPECT_EQ(file->downloadedRangesLast, d);
    EXPECT_EQ(file->downloadedRangesCount, 4);
    // Deleting the first and the last range must hand both ends to the neighbours, here b and c.
    file->deleteRange(a);
    file->deleteRange(d);
    EXPECT_EQ(file->downloadedRangesFirst, b);
    EXPECT_EQ(file->downloadedRangesLast, c);
    EXPECT_EQ(file->downloadedRangesCount, 2);
    // Checks the link backwards as well, which a walk from the front would not show to be wrong.
    EXPECT_EQ(c->prevRange(), b);
    file->deleteAllRanges();
    EXPECT_EQ(file->downloadedRangesCount, 0);
    EXPECT_FALSE(file->downloadedRangesFirst);
}

TEST_F(DnpRangesTest, MergingJoinsOnlyStretchesWhoseDataTouches) {
    // Two neighbours join when the front one is full and the next starts right behind it. In the
    // second row 0-99 takes in 100-199 and gets its data end, 149; as that is short of 199, the
    // range at 200 stays apart. In the third, the hole at 50-99 keeps them separate. In the
    // fourth, three join in a chain, and the gap at 300-399 stops it.
    struct Case {
        std::vector<RangeRow> before, after;
    } cases[] = {
        {{{0, 99, 99}, {100, 199, 199}}, {{0, 199, 199}}},
        {{{0, 99, 99}, {100, 199, 149}, {200, 299, 299}}, {{0, 199, 149}, {200, 299, 299}}},
        {{{0, 99, 49}, {100, 199, 199}}, {{0, 99, 49}, {100, 199, 199}}},
        {{{0, 99, 99}, {100, 199, 199}, {200, 299, 250}, {400, 499, 499}}, {{0, 299, 250}, {400, 499, 499}}},
    };
    for (const auto& c : cases) {
        file->deleteAllRanges();
        fill(c.before);
        file->mergeDownloadedRanges();
        EXPECT_EQ(rangeRows(*file), c.after);
        EXPECT_EQ(file->downloadedRangesCount, static_cast<std::int64_t>(c.after.size()));
    }
}

TEST_F(DnpRangesTest, MergingHandsTheLaterDownloadToTheJoinedRange) {
    fill({{0, 99, 99}, {100, 199, 149}});
    auto download = HTTPDownloadRequest::create(manager, file, 10, 1.0, kInternalDownloadNone);
    auto second = file->ranges()[1];
    // The tie runs both ways: the range knows its last download, the download its current range.
    // Merging removes this second range, so both have to be moved to the joined one, or the
    // download would go on recording into a range no longer in the list.
    second->lastDownloadRequest = download;
    download->setCurDownloadedRange(second);
    file->mergeDownloadedRanges();
    ASSERT_EQ(file->downloadedRangesCount, 1);
    EXPECT_EQ(download->curDownloadedRange(), file->downloadedRangesFirst);
    EXPECT_EQ(file->downloadedRangesFirst->lastDownloadRequest.lock(), download);
}

TEST_F(DnpRangesTest, TruncatingCutsRangesAndWhatPlayerRequestsMayRead) {
    fill({{0, 999, 999}, {2000, 2999, 2499}, {3000, 3999, 2999}});
    // The request is made for this file and not handed to the truncation, which has to reach it
    // through the file.
    auto upload = HTTPUploadRequest::create(manager, file, false);
    upload->readContext = {2050, 3000, 300};
    // With a length of 2100 the last byte is 2099: the range at 2000 is cut there, data included,
    // and the one at 3000 goes. The request reads from 2050, so 50 of its 300 bytes remain.
    file->truncateRangesByLength(2100);
    EXPECT_EQ(rangeRows(*file), (std::vector<RangeRow>{{0, 999, 999}, {2000, 2099, 2099}}));
    EXPECT_EQ(upload->readContext.bytesAvailable, 50);
    upload->readContext = {2200, 3000, 10};
    // The range at 2000 now starts beyond the length and goes as a whole, while 0-999 lies below
    // it and is left alone.
    file->truncateRangesByLength(1500);
    EXPECT_EQ(rangeRows(*file), (std::vector<RangeRow>{{0, 999, 999}}));
    EXPECT_EQ(upload->readContext.bytesAvailable, 0) << "it already reads beyond the length";
}

TEST_F(DnpRangesTest, TheContiguousPrefixFollowsTouchingData) {
    // The prefix is a count of bytes from offset 0, one more than the last offset in it. In the
    // third row 0-99 is full and 100-149 follows, which gives 150. In the last, only byte 100 is
    // missing, and the prefix stops at 100. Data that does not start at 0 counts for nothing.
    struct Case {
        std::vector<RangeRow> rows;
        std::int64_t prefix;
    } cases[] = {
        {{}, 0},
        {{{10, 99, 99}}, 0},
        {{{0, 99, 99}, {100, 199, 149}, {300, 399, 399}}, 150},
        {{{0, 99, -1}}, 0},
        {{{0, 99, 99}, {101, 199, 199}}, 100},
    };
    for (const auto& c : cases) {
        file->deleteAllRanges();
        fill(c.rows);
        EXPECT_EQ(file->contiguousPrefix(), c.prefix);
    }
}

TEST_F(DnpRangesTest, RecordingGrowsTheRangeUpToTheNextStartAndTellsWhenItJoinedData) {
    // a and b are the first and last offset of the bytes just written. They count only if they
    // continue a range's data. In the third row 100-299 fills the first range up to 199, and the
    // rest goes to the range at 200, moving its data end to 299. The result is still false,
    // because that range held no data before; in the second row the next one did.
    struct Case {
        const char* what;
        std::vector<RangeRow> before;
        int current;  // index of the download's range, -1: none
        std::int64_t a, b;
        std::vector<RangeRow> after;
        bool joined;
    } cases[] = {
        {"first bytes", {{0, 999, -1}}, 0, 0, 99, {{0, 999, 99}}, false},
        {"into the next range's data", {{0, 99, 49}, {100, 199, 149}}, 0, 50, 99, {{0, 99, 99}, {100, 199, 149}}, true},
        {"growth stops at the next start",
         {{0, 99, 99}, {200, 399, 199}},
         0,
         100,
         299,
         {{0, 199, 199}, {200, 399, 299}},
         false},
        {"growth past the last range", {{0, 99, 99}}, 0, 100, 149, {{0, 149, 149}}, false},
        {"no range of its own: the one it continues", {{0, 999, 499}}, -1, 500, 599, {{0, 999, 599}}, false},
        {"no range it continues: not recorded", {{0, 999, 499}}, -1, 700, 799, {{0, 999, 499}}, false},
        {"bytes from another start than its range: not recorded",
         {{1000, 1999, 999}},
         0,
         1500,
         1599,
         {{1000, 1999, 999}},
         false},
        {"bytes from before its range continue the one in front",
         {{0, 499, 299}, {1000, 1999, 999}},
         1,
         300,
         399,
         {{0, 499, 399}, {1000, 1999, 999}},
         false},
    };
    for (const auto& c : cases) {
        file->deleteAllRanges();
        fill(c.before);
        auto download = HTTPDownloadRequest::create(manager, file, 10, 1.0, kInternalDownloadNone);
        // With -1 the download has no range, and the file must find by offset the one that the
        // bytes continue.
        if (c.current >= 0) {
            auto r = file->ranges()[static_cast<std::size_t>(c.current)];
            r->lastDownloadRequest = download;
            download->setCurDownloadedRange(r);
        }
        // Recording leaves the ranges separate even when it reports that data now touches; joining
        // them is a step of its own.
        EXPECT_EQ(file->adjustDownloadedRangeOnDataReceivedByRequest(*download, c.a, c.b), c.joined) << c.what;
        EXPECT_EQ(rangeRows(*file), c.after) << c.what;
        // Takes the download away from the file, so that the next case starts without the requests
        // of this one.
        download->removeThisRequest();
    }
}

TEST_F(DnpRangesTest, CompletionPostsTheFinishNotificationOnceAndOnlyForOneWholeRange) {
    int finished = 0;
    // Observing with no sender hears every file's notification, so the second file below is
    // counted too.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        "VLDownloadAndPlayMovieDownloadFinishNotification", nullptr, [&](const pf::Notification&) { ++finished; });
    file->receivedDocumentLength = 200;
    fill({{0, 99, 99}, {100, 199, 199}});
    auto a = HTTPDownloadRequest::create(manager, file, 10, 1.0, kInternalDownloadNone);
    // The two full ranges are joined first; only then does one range cover all 200 bytes, which is
    // what makes the file complete.
    file->adjustDownloadedRangeOnConnectionEndForRequest(*a);
    EXPECT_EQ(rangeRows(*file), (std::vector<RangeRow>{{0, 199, 199}}));
    EXPECT_TRUE(file->everythingDownloaded);
    EXPECT_EQ(finished, 1);
    auto b = HTTPDownloadRequest::create(manager, file, 10, 1.0, kInternalDownloadNone);
    file->adjustDownloadedRangeOnConnectionEndForRequest(*b);
    EXPECT_EQ(finished, 1) << "once";

    DownloadAndPlayFilePtr other = DownloadAndPlayFile::create(manager);
    other->receivedDocumentLength = 200;
    // Bytes 0 to 198 are 199 of 200: the range has the right bounds, but its last byte is missing.
    other->insertLastRange(DownloadedRange::create(0, 199, 198));
    auto c = HTTPDownloadRequest::create(manager, other, 10, 1.0, kInternalDownloadNone);
    other->adjustDownloadedRangeOnConnectionEndForRequest(*c);
    EXPECT_FALSE(other->everythingDownloaded);
    EXPECT_EQ(finished, 1);
}

TEST_F(DnpRangesTest, EstimatesUseTheDefaultsUntilSomethingIsMeasured) {
    // The request covers 1000 to 5000000 and writes next at 1000, so offset 1001000 lies exactly
    // 1000000 bytes ahead.
    auto d = HTTPDownloadRequest::create(manager, file, 10, 1.0, kInternalDownloadNone);
    d->requestedRangeStart = 1000;
    d->requestedRangeEnd = 5000000;
    d->writeToOffset = 1000;
    // The estimate is the distance over the rate, plus a response delay while the request has
    // received nothing (last byte -1). Unmeasured, the rate is 1000000 bytes a second and the
    // delay 0.5 s, or 30 s with vorrel; one measured response puts 0.25 in its place. At the
    // file's 500000 a second the distance takes 2 s, but the request's own 2000000 goes first and
    // gives 0.5. Offsets outside the requested range give DBL_MAX, as this request will not bring
    // them.
    struct Case {
        bool vorrel;
        double fileRate, ownRate;
        std::int64_t responses;
        std::int64_t lastByte;
        std::int64_t offset;
        double expected;
    } cases[] = {
        {false, 0, 0, 0, -1, 1001000, 1.0 + 0.5},        {true, 0, 0, 0, -1, 1001000, 1.0 + 30.0},
        {false, 0, 0, 1, -1, 1001000, 1.0 + 0.25},       {false, 500000, 0, 0, 5000, 1001000, 2.0},
        {false, 500000, 2000000, 0, 5000, 1001000, 0.5}, {false, 0, 0, 0, 5000, 500, DBL_MAX},
        {false, 0, 0, 0, 5000, 6000000, DBL_MAX},
    };
    for (const auto& c : cases) {
        file->vorrel = c.vorrel;
        file->downloadBenchmarkRate = c.fileRate;
        d->downloadBenchmarkRate = c.ownRate;
        file->downloadResponseTotalTimeCount = c.responses;
        file->lastDownloadResponseTime = 0.25;
        d->receivedLastByteOffset = c.lastByte;
        EXPECT_DOUBLE_EQ(file->estimateDelayBeforeDownloadedOffsetByDownloadRequest(c.offset, *d), c.expected)
            << c.vorrel << " " << c.fileRate << " " << c.ownRate;
    }
    d->writeToOffset = 2000;
    EXPECT_EQ(file->estimateDelayBeforeDownloadedOffsetByDownloadRequest(1500, *d), 0) << "already written";
    // Back to nothing measured, so that the next figures don't depend on which row came last.
    file->downloadResponseTotalTimeCount = 0;
    file->downloadBenchmarkRate = 0;
    file->vorrel = false;
    // A new download from 100 has 2000000 bytes to go: 2 s at the default rate plus the 0.5 s
    // delay, which the file also keeps as its last estimate.
    EXPECT_DOUBLE_EQ(file->estimateDelayBeforeDownloadedOffsetAfterNewDownloadStart(2000100, 100), 2.5);
    EXPECT_DOUBLE_EQ(file->lastEstiatedResponseDelay, 0.5);
}

class DnpCallbackRecorder : public ProxyManagerDownloadCallback {
public:
    std::vector<long long> sizes;
    void downloadedSize(long long size, const pf::URLPtr&) override { sizes.push_back(size); }
};

TEST_F(DnpRangesTest, TheDownloadCallbackFiresOnceWhenThePrefixReachesTheSize) {
    auto callback = std::make_shared<DnpCallbackRecorder>();
    file->receivedDocumentLength = 1000000;
    // Two empty ranges side by side, each with its own download, so that bytes can arrive at the
    // back before the front.
    fill({{0, 399999, -1}, {400000, 999999, 399999}});
    auto front = HTTPDownloadRequest::create(manager, file, 10, 1.0, kInternalDownloadNone);
    front->setCurDownloadedRange(file->downloadedRangesFirst);
    auto back = HTTPDownloadRequest::create(manager, file, 10, 1.0, kInternalDownloadNone);
    back->setCurDownloadedRange(file->downloadedRangesLast);
    file->setDownloadCallbackOnThread(callback, 300000);
    file->adjustDownloadedRangeOnDataReceivedByRequest(*back, 400000, 499999);
    // The queue is run before each check, so a callback that was posted and not made at once would
    // be noticed too.
    pf::test::runUntilIdle();
    EXPECT_TRUE(callback->sizes.empty()) << "bytes out of order are no prefix";
    // The prefix is now 200000, still short of the 300000 asked for.
    file->adjustDownloadedRangeOnDataReceivedByRequest(*front, 0, 199999);
    pf::test::runUntilIdle();
    EXPECT_TRUE(callback->sizes.empty());
    // The prefix goes from 200000 to 310000 in one step, and the callback is told that number, not
    // the 300000 it waited for.
    file->adjustDownloadedRangeOnDataReceivedByRequest(*front, 200000, 309999);
    pf::test::runUntilIdle();
    EXPECT_EQ(callback->sizes, std::vector<long long>{310000});
    // The front now touches the data at 400000 and the prefix grows again, but the callback has
    // been used up.
    file->adjustDownloadedRangeOnDataReceivedByRequest(*front, 310000, 399999);
    pf::test::runUntilIdle();
    EXPECT_EQ(callback->sizes.size(), 1u) << "once";
}

}  // namespace
