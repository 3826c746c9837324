/*
 * Covers files handed over by other apps: the choice of a kind folder by name, the move to a free
 * name there, the sweep of the inbox, and the folder shown afterwards. received() creates a source
 * file and returns its URL, a store call moves it, and contentOf() tells which file ended up
 * where. The direct move and the sweep are finished when they return, whereas
 * moveToLocalContentFileFromURL completes later, so its test has to run the main loop before it
 * checks anything.
 */
#include <thread>

#include "app/core/LocalStoreTestSupport.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/testing/MainLoop.h"

namespace {

using localstoretest::LocalStoreTest;
using M = VLLocalContentManager;

class ReceivedFilesTest : public LocalStoreTest {
protected:
    void SetUp() override {
        LocalStoreTest::SetUp();
        inbox_ = in(pf::Home::documents(), "Inbox");
        ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(inbox_, true));
    }
    /// A file handed over by another app, waiting in the inbox (or a folder of its own).
    std::shared_ptr<pf::URL> received(const std::string& name, const std::string& content = "data",
                                      const std::string& folder = {}) {
        // A folder of its own lets several waiting files have the same name, which a single inbox
        // can't hold.
        const std::string dir = folder.empty() ? inbox_ : folder;
        (void)pf::FileManager::defaultManager()->createDirectoryAtPath(dir, true);
        const std::string path = in(dir, name);
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the URL is handed out.
        std::ofstream(path) << content;
        return pf::URL::fileURLWithPath(path, false);
    }
    // A file that can't be opened reads as an empty string, so a missing file fails a comparison
    // with real content.
    static std::string contentOf(const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::string inbox_;
};

TEST_F(ReceivedFilesTest, KindFolderByExtension) {
    // Case doesn't matter in an extension, and a name without one goes to the folder for other
    // files. Of the names that carry their type in a query, jpg and mp4 are recognised; mp3 and
    // pdf end up with the other files.
    struct Case {
        const char* name;
        std::string folder;
    } cases[] = {
        {"Holiday.MOV", M::moviePath()},    {"Track.mp3", M::musicPath()},    {"Scan.jpeg", M::picturePath()},
        {"Report.docx", M::documentPath()}, {"Archive.zip", M::otherPath()},  {"README", M::otherPath()},
        {"get?type=jpg", M::picturePath()}, {"get?type=mp4", M::moviePath()}, {"get?type=mp3", M::otherPath()},
        {"get?type=pdf", M::otherPath()},
    };
    for (const auto& c : cases) EXPECT_EQ(M::getLocalPathForSpecificItemPath(std::string(c.name)), c.folder) << c.name;
    EXPECT_FALSE(M::getLocalPathForSpecificItemPath(std::nullopt));
}

TEST_F(ReceivedFilesTest, TakenNamesGetTheNextFreeNumberAndNothingIsOverwritten) {
    std::ofstream(in(M::documentPath(), "notes.txt")) << "first";
    std::ofstream(in(M::documentPath(), "notes_1.txt")) << "second";
    // The two existing files were written directly, without reservation or index entry, so their
    // presence on disk alone must push the new one to number 2.
    EXPECT_EQ(store_->moveReceivedFileFromURL(*received("notes.txt", "third")), in(M::documentPath(), "notes_2.txt"));
    EXPECT_EQ(contentOf(in(M::documentPath(), "notes.txt")), "first");
    EXPECT_EQ(contentOf(in(M::documentPath(), "notes_2.txt")), "third");

    EXPECT_EQ(store_->moveReceivedFileFromURL(*received("README")), in(M::otherPath(), "README"));
    EXPECT_EQ(store_->moveReceivedFileFromURL(*received("README")), in(M::otherPath(), "README_1"));
    // The name on disk contains a literal %20, which is decoded for the destination.
    EXPECT_EQ(store_->moveReceivedFileFromURL(*received("My%20Notes.txt")), in(M::documentPath(), "My Notes.txt"));
    EXPECT_TRUE(store_->indexedPathForUrl("README", 0) == std::nullopt) << "received files are not indexed";
}

TEST_F(ReceivedFilesTest, TwoFilesOfOneNameReceivedAtOnceBothArrive) {
    constexpr int kFiles = 6;
    std::vector<std::shared_ptr<pf::URL>> urls;
    for (int i = 0; i < kFiles; ++i)
        urls.push_back(received("clip.mp4", std::to_string(i), in(pf::Home::documents(), "From" + std::to_string(i))));
    // Each thread writes only its own slot of a vector that is never resized, so no lock is
    // needed.
    std::vector<std::optional<std::string>> moved(kFiles);
    std::vector<std::thread> threads;
    for (int i = 0; i < kFiles; ++i)
        threads.emplace_back([&, i] { moved[i] = store_->moveReceivedFileFromURL(*urls[i]); });
    for (auto& t : threads) t.join();
    // The files hold "0" to "5". If two moves had ended at one path, both slots would read the
    // same content and the set would have fewer than 6 entries.
    std::set<std::string> contents;
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(moved[i]) << i;
        contents.insert(contentOf(*moved[i]));
        EXPECT_FALSE(exists(urls[i]->path()));
    }
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(kFiles)) << "no file replaced another";
}

TEST_F(ReceivedFilesTest, TheInboxSweepMovesEverythingBeforeItReturns) {
    received("Track.mp3");
    received("Scan.png");
    store_->moveItemsFromDocumentsInboxToLocalContent();
    // Checked without running the main loop, so the sweep must not put its moves off to a queue.
    EXPECT_TRUE(exists(in(M::musicPath(), "Track.mp3")));
    EXPECT_TRUE(exists(in(M::picturePath(), "Scan.png")));
    EXPECT_EQ(pf::FileManager::defaultManager()->contentsOfDirectoryAtPath(inbox_)->size(), 0u);

    ASSERT_TRUE(pf::FileManager::defaultManager()->removeItemAtPath(inbox_));
    store_->moveItemsFromDocumentsInboxToLocalContent();  // a missing inbox moves nothing
}

TEST_F(ReceivedFilesTest, AMovedFileShowsItsFolderOnTheMainQueue) {
    auto url = received("Holiday.mov");
    store_->moveToLocalContentFileFromURL(url, true);
    ASSERT_TRUE(pf::test::runUntil([&] { return !services_->shownFolders.empty(); }, 10));
    // The shown URL is that of the source file, not of its new place.
    EXPECT_EQ(services_->shownFolders, std::vector<std::string>{url->absoluteString()});
    EXPECT_TRUE(exists(in(M::moviePath(), "Holiday.mov")));

    // A failed move shows nothing.
    auto missing = pf::URL::fileURLWithPath(in(inbox_, "gone.mov"), false);
    store_->moveToLocalContentFileFromURL(missing, true);
    auto other = received("Other.mov");
    store_->moveToLocalContentFileFromURL(other, false);
    ASSERT_TRUE(pf::test::runUntil([&] { return exists(in(M::moviePath(), "Other.mov")); }, 10));
    // Other.mov can be visible on disk before queued main loop work has run. Draining the loop
    // first lets a wrongly requested folder still reach the count below.
    pf::test::runUntilIdle();
    // Only the first move counts: the second asked for its folder but had no file to move, and the
    // third moved its file without asking.
    EXPECT_EQ(services_->shownFolders.size(), 1u);
}

}  // namespace
