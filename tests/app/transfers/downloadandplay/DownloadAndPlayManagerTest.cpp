// The download-and-play manager's file list: reuse, one download at a time,
// stops and deletions, its questions without a thread, and what an uncaught
// exception leaves.

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "DownloadAndPlayTestSupport.h"
#include "platform/foundation/FileManager.h"

namespace {

// Checks how the manager runs its list of files: which are reused, which may download now, which
// wait, and what stops and deletions leave on disk. Most calls only ask for work that is done
// later, so the tests run the loop until idle or until a state is reached before they look. A
// waiting file is recognised by two things together, the stopped status and its pending flag. The
// last tests use no fixture, as they need a manager without a running thread or one that dies in a
// child process.
class DnpManagerTest : public dnptest::ProxyFixture {
protected:
    // Finds a file by the URL it was added with, which redirects don't change; null when the list
    // has none.
    DownloadAndPlayFilePtr fileFor(const pf::URLPtr& url) {
        for (const auto& f : manager->downloadAndPlayFiles()) {
            if (f->remoteURLOriginal->absoluteString() == url->absoluteString()) return f;
        }
        return nullptr;
    }
};

TEST_F(DnpManagerTest, TheSameURLReusesItsFileWithTheNewFlags) {
    addDeviceFile("same.mp4", 200000);
    auto f = startFile(deviceURL("same.mp4"));
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->playNow);
    manager->addDownloadAndPlayURL(deviceURL("same.mp4"), false, true, true, true);
    pf::test::runUntilIdle();
    ASSERT_EQ(manager->downloadAndPlayFiles().size(), 1u);
    // The very same object, so whoever holds the file sees the new flags too.
    EXPECT_EQ(manager->downloadAndPlayFiles()[0], f);
    EXPECT_TRUE(f->playNow);
    EXPECT_TRUE(f->vorrel);
    EXPECT_TRUE(f->music);
}

TEST_F(DnpManagerTest, OneFileDownloadsAtATimeUnlessItIsPlayedNowAndTheNextStartsWhenOneCompletes) {
    addDeviceFile("a.mp4", 1500000);
    addDeviceFile("b.mp4", 100000);
    addDeviceFile("c.mp4", 100000);
    // Keeps a busy while b and c are added; if it finished early, b would have nothing to wait
    // for.
    device.impairFile("a.mp4", pftest::SimDevice::FileImpairment::throttled(1000000), 1);
    auto a = startFile(deviceURL("a.mp4"));
    ASSERT_TRUE(a);
    manager->addDownloadAndPlayURL(deviceURL("b.mp4"), false, false, false, false);
    pf::test::runUntilIdle();
    auto b = fileFor(deviceURL("b.mp4"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->downloadStatus, kDownloadAndPlayStopped);
    EXPECT_TRUE(b->startDownloadAndPlayPending) << "waits for a";
    auto c = startFile(deviceURL("c.mp4"), true);
    ASSERT_TRUE(c) << "played now: starts at once";
    // With a still unfinished, c's start shows two downloads side by side, while b keeps waiting.
    EXPECT_FALSE(a->isCompletelyDownloaded());
    EXPECT_EQ(b->downloadStatus, kDownloadAndPlayStopped);
    ASSERT_TRUE(pf::test::runUntil([&] { return a->isCompletelyDownloaded(); }, 30));
    ASSERT_TRUE(pf::test::runUntil([&] { return b->isCompletelyDownloaded(); }, 30)) << "the next one after a";
    EXPECT_FALSE(b->startDownloadAndPlayPending);
}

TEST_F(DnpManagerTest, PendingStartsWaitUntilEveryStopHasClosedThePlayer) {
    // Two stops are asked for before the loop runs, so both are still outstanding when the file
    // below is added.
    manager->stopDownloadAndPlayOnThread(nullptr, true, nullptr, false);
    manager->stopDownloadAndPlayOnThread(nullptr, true, nullptr, false);
    EXPECT_EQ(manager->stopPendingCount(), 2);
    addDeviceFile("later.mp4", 100000);
    // Built by hand with its pending flag set and both URLs filled in, so that it reaches the list
    // while the stops are open.
    auto file = DownloadAndPlayFile::create(manager);
    file->remoteURLOriginal = file->remoteURLCurrent = deviceURL("later.mp4");
    file->startDownloadAndPlayPending = true;
    ASSERT_TRUE(manager->setUpServerAndBuffer());
    manager->addDownloadAndPlayOnThread(file);
    EXPECT_EQ(file->downloadStatus, kDownloadAndPlayStopped) << "two stops still to come back";
    EXPECT_TRUE(file->startDownloadAndPlayPending);
    bool startedEarly = false;
    ASSERT_TRUE(pf::test::runUntil(
        [&] {
            // Latches on every pass: had the flag been cleared with even one of the two stops
            // open, startedEarly would stay true, though the final state looks the same.
            startedEarly |= !file->startDownloadAndPlayPending && manager->stopPendingCount() > 0;
            return manager->stopPendingCount() == 0 && !file->startDownloadAndPlayPending;
        },
        10));
    EXPECT_FALSE(startedEarly);
    EXPECT_NE(file->downloadStatus, kDownloadAndPlayStopped);
}

TEST_F(DnpManagerTest, DeletingAllButOneURLComparesRelativePathsAndRemovesTheOthersFiles) {
    addDeviceFile("keep.mp4", 100000);
    addDeviceFile("drop.mp4", 100000);
    auto keep = startFile(deviceURL("keep.mp4"));
    ASSERT_TRUE(keep);
    auto drop = startFile(deviceURL("drop.mp4"), true);
    ASSERT_TRUE(drop);
    // The copy must exist first, or its absence after the deletion would prove nothing.
    ASSERT_TRUE(pf::test::runUntil(
        [&] { return pf::FileManager::defaultManager()->fileExistsAtPath(drop->downloadedPath); }, 10));
    int closed = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        "VLDownloadAndPlayMovieClosedNotification", nullptr, [&](const pf::Notification&) { ++closed; });
    // Another host, the same path: the one to keep.
    manager->deleteDownloadedFilesExceptForURL(pf::URL::URLWithString("http://192.0.2.1:8080/static/Data/keep.mp4"));
    ASSERT_TRUE(pf::test::runUntil([&] { return manager->downloadAndPlayFiles().size() == 1; }, 10));
    EXPECT_EQ(manager->downloadAndPlayFiles()[0], keep);
    EXPECT_NE(keep->downloadStatus, kDownloadAndPlayStopped);
    EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(drop->downloadedPath));
    EXPECT_TRUE(pf::FileManager::defaultManager()->fileExistsAtPath(keep->downloadedPath));
    // One notification for the dropped file and none for the kept one.
    EXPECT_EQ(closed, 1);

    // With no URL to keep, every file goes, including the one spared a moment ago.
    manager->deleteDownloadedFilesExceptForURL(nullptr);
    ASSERT_TRUE(pf::test::runUntil([&] { return manager->downloadAndPlayFiles().empty(); }, 10));
    EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(keep->downloadedPath));
}

TEST_F(DnpManagerTest, StoppingWithoutDeletingKeepsTheContiguousPrefixAndAStartResumesFromIt) {
    const std::string origin = addDeviceFile("resume.mp4", 2000000);
    // The device holds back everything after 700,000 bytes, which fixes where the prefix ends.
    device.impairFile("resume.mp4", pftest::SimDevice::FileImpairment::stalling(700000), 1);
    auto f = startFile(deviceURL("resume.mp4"), true);
    ASSERT_TRUE(f);
    ASSERT_TRUE(pf::test::runUntil([&] { return f->contiguousPrefix() >= 700000; }, 10));
    manager->stopDownloadAndPlayURL(deviceURL("resume.mp4"), false);
    // The status alone is not enough: the copy is read next, so its handle must be closed too.
    ASSERT_TRUE(pf::test::runUntil([&] { return f->downloadStatus == kDownloadAndPlayStopped && !f->fileHandle; }, 10));
    // The copy ends at the prefix, 700,000 bytes, and no longer has the document's full 2,000,000.
    EXPECT_EQ(pftest::readFile(f->downloadedPath), origin.substr(0, 700000));
    device.releaseStalled();
    // Forgets the first download's requests, so the range found below can only come from the
    // second start.
    device.clearRequests();
    manager->addDownloadAndPlayURL(deviceURL("resume.mp4"), false, false, true, false);
    ASSERT_TRUE(pf::test::runUntil([&] { return f->isCompletelyDownloaded(); }, 20));
    EXPECT_EQ(dnptest::sha256(pftest::readFile(f->downloadedPath)), dnptest::sha256(origin));
    bool resumed = false;
    // The end is named, 1,999,999, because the length is still known from before the stop.
    for (const auto& r : device.requests()) resumed |= r.header("Range") == "bytes=700000-1999999";
    EXPECT_TRUE(resumed) << "from where the prefix ends";
}

TEST(DnpManagerWithoutThreadTest, QuestionsAnswerNoAndCallsDoNothingBeforeTheThreadStarts) {
    pftest::TempDir folder;
    auto manager = ProxyManagerImpl::create({nullptr, folder.path(), {}, {}});
    EXPECT_FALSE(manager->isWorking());
    EXPECT_FALSE(manager->seenRecentActivity());
    // Without a thread there is nobody to hand this work to; the check at the end shows that these
    // calls don't create one either.
    manager->deleteDownloadedFilesExceptForURL(nullptr);
    manager->stopDownloadAndPlayURL(nullptr, true);
    EXPECT_FALSE(manager->workerThread());
}

// Dies of an uncaught exception with a proxy file on disk and a stray one beside it.
void dnpDieWithProxyFiles(const std::string& folder) {
    // The calling thread is given as the worker, so the OnThread call below can be made directly.
    auto manager = ProxyManagerImpl::create({pf::Thread::current(), folder, {}, {}});
    manager->initPlayerAndThread();
    auto file = DownloadAndPlayFile::create(manager);
    file->remoteURLOriginal = file->remoteURLCurrent = pf::URL::URLWithString("http://127.0.0.1:9/movie.mp4");
    manager->addDownloadAndPlayOnThread(file);
    if (!file->createLocalFileWithSize(1000000)) std::_Exit(3);
    // The manager has no file object for this one, so deleting only what is in its list would
    // leave it behind.
    pftest::writeFile(folder + "/ProxyFile_77.mov", "left over");
    // Confirms that there is a copy to delete before the process dies.
    if (!pf::FileManager::defaultManager()->fileExistsAtPath(file->downloadedPath)) std::_Exit(4);
    // Thrown where nobody catches it; the worker (this thread) is busy waiting meanwhile.
    std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
}

TEST(DnpUncaughtExceptionTest, EveryProxyFileIsDeletedBeforeThePreviousHandlerRuns) {
    // The threadsafe style starts the test program afresh for the child instead of only forking,
    // which matters when threads may already be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    pftest::TempDir folder;
    pftest::writeFile(folder.file("notes.txt"), "mine");
    EXPECT_DEATH(dnpDieWithProxyFiles(folder.path()), "");
    auto left = pf::FileManager::defaultManager()->contentsOfDirectoryAtPath(folder.path());
    ASSERT_TRUE(left);
    EXPECT_EQ(*left, std::vector<std::string>{"notes.txt"});
}

}  // namespace
