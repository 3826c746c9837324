/*
 * Runs the two movie extractors on real files to check the durations they report and how an
 * extraction queue announces results. The fixture writes a four-second test movie and a text file
 * posing as one into a temporary directory for each test. One test waits for a delegate, one runs
 * extractors directly, and one counts queue callbacks, with promises and atomics in case those
 * arrive on other threads.
 */
#include "app/webservice/VLMovieThumbnailExtractor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>

#include "app/webservice/VLMediaDurationExtractor.h"
#include "platform/foundation/BlockOperation.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"

namespace {

using namespace pftest;

class Extractors : public ::testing::Test {
protected:
    void SetUp() override {
        // The movie is generated with ffmpeg, so these tests need that program at this path. If it
        // fails, the ASSERT ends the set-up and its output is shown.
        auto [status, out] =
            runProgram({"/usr/bin/ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                        "testsrc=duration=4:size=64x48:rate=25", "-pix_fmt", "yuv420p", dir_.file("movie.mp4")});
        ASSERT_EQ(status, 0) << out;
        writeFile(dir_.file("noise.mp4"), "not a movie at all");
    }
    pf::URLPtr file(const std::string& name) { return pf::URL::fileURLWithPath(dir_.file(name)); }
    TempDir dir_;
};

class DurationDelegate : public VLMediaDurationExtractorDelegate {
public:
    void mediaDurationExtractorFinished(VLMediaDurationExtractor& extractor) override {
        // A promise takes a value once, so a second finished callback would throw here instead of
        // passing unnoticed.
        done.set_value(extractor.duration());
    }
    std::promise<double> done;
};

TEST_F(Extractors, MediaDurationTellsTheDelegate) {
    ASSERT_TRUE(VLMediaDurationExtractor::isAvailable());
    auto delegate = std::make_shared<DurationDelegate>();
    auto extractor = VLMediaDurationExtractor::create(file("movie.mp4"));
    extractor->setDelegate(delegate);
    pf::OperationQueue::create()->addOperation(extractor);
    EXPECT_DOUBLE_EQ(delegate->done.get_future().get(), 4.0);
}

TEST_F(Extractors, AMovieWithoutADurationGivesZeroNotNaN) {
    // The second file is never created, so content that is not a movie and a missing file are both
    // covered.
    for (const char* name : {"noise.mp4", "missing.mp4"}) {
        auto extractor = VLMovieThumbnailExtractor::create(file(name));
        extractor->start();
        EXPECT_EQ(extractor->duration(), 0.0) << name;
        EXPECT_FALSE(std::isnan(extractor->duration())) << name;
    }
    auto good = VLMovieThumbnailExtractor::create(file("movie.mp4"));
    EXPECT_EQ(good->maxRetryCount(), 3u);
    good->start();
    // The tolerance allows for a length that does not come out as exactly 4 s.
    EXPECT_NEAR(good->duration(), 4.0, 0.05);
}

TEST_F(Extractors, TheQueueReportsThroughTheFailedSelectorAndWhenEmpty) {
    auto queue = VLMovieThumbnailExtractionQueue::create();
    std::atomic<int> finished{0}, failed{0}, emptied{0};
    std::promise<void> empty;
    // A real movie, a text file and a block operation are queued below. Both extractors, the real
    // movie's included, end in the failed selector, while the block operation reaches neither
    // selector, hence 2 failed and 0 finished.
    queue->setFetchDidFinishSelector([&](const auto&) { ++finished; });
    queue->setFetchDidFailSelector([&](const auto& extractor) {
        EXPECT_TRUE(extractor->isFinished());
        ++failed;
    });
    queue->setQueueDidFinishSelector([&] {
        // The queue may run empty between two additions and report it more than once. The promise
        // can be set only once, so just the first report sets it, and the test later asks for at
        // least one.
        if (++emptied == 1) empty.set_value();
    });
    queue->addOperation(VLMovieThumbnailExtractor::create(file("movie.mp4")));
    queue->addOperation(VLMovieThumbnailExtractor::create(file("noise.mp4")));
    queue->addOperation(pf::BlockOperation::blockOperationWithBlock([] {}));
    empty.get_future().wait();
    // The first empty report may come before the last operation was added, so the counters are
    // read only after this wait.
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(failed.load(), 2);
    EXPECT_EQ(finished.load(), 0);
    EXPECT_GE(emptied.load(), 1);
}

}  // namespace
