/*
 * Follows downloads through the store: a destination name is reserved, the file is written, its
 * URL is indexed, and later the entry is unregistered or the file deleted. downloadPathForUrl
 * makes the reservation and indexDownloadedUrl ends it and writes the index of that kind, so the
 * tests look both at the store's answers and at the property lists on disk. restartStore() shows
 * what a new store reads back. Threads cover competing reservations, and a forked child that gets
 * killed covers interrupted writes. Further tests cover firmware images, temporary paths and the
 * lookup of an item by name and size.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "app/core/LocalStoreTestSupport.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLLocalContentConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"

namespace {

using localstoretest::LocalStoreTest;
using M = VLLocalContentManager;

class VLLocalContentManagerTest : public LocalStoreTest {
protected:
    /// A finished download: the file at the destination, then indexed.
    std::string download(const std::string& url, unsigned long code, std::size_t size = 10) {
        // The path has to be requested before the file is written: that call makes the reservation
        // which indexing then replaces. A refused URL is recorded as a failure and yields an empty
        // string.
        auto destination = store_->downloadPathForUrl(url, code);
        EXPECT_TRUE(destination) << url;
        if (!destination) return {};
        writeFile(*destination, size);
        store_->indexDownloadedUrl(url, code, *destination);
        return *destination;
    }
    // Reads the file itself, past anything the store holds in memory. An unreadable file fails the
    // test before the empty dictionary is returned, so a caller that expects an empty index can't
    // pass by accident.
    static pf::Dictionary indexFile(const std::string& path) {
        pf::Value plist = pf::PropertyList::propertyListWithContentsOfFile(path);
        EXPECT_TRUE(plist.isDictionary()) << path;
        return plist.isDictionary() ? *plist.dictionary() : pf::Dictionary{};
    }
};

TEST_F(VLLocalContentManagerTest, StartMakesTheFoldersAndTheFiveIndexFiles) {
    for (const std::string& folder :
         {M::moviePath(), M::musicPath(), M::picturePath(), M::documentPath(), M::otherPath(), M::tempMoviePath(),
          M::tempMusicPath(), M::tempPicturePath(), M::tempDocumentPath(), M::tempOtherPath(), M::indexPath()}) {
        bool isDirectory = false;
        EXPECT_TRUE(pf::FileManager::defaultManager()->fileExistsAtPath(folder, &isDirectory) && isDirectory) << folder;
    }
    // After the start each index must already be a valid, empty property list; a file that is
    // absent would fail inside indexFile().
    for (const std::string& file :
         {M::movieIndexPath(), M::musicIndexPath(), M::pictureIndexPath(), M::documentIndexPath(), M::otherIndexPath()})
        EXPECT_TRUE(indexFile(file).empty()) << file;
    EXPECT_EQ(M::tempMoviePath(), in(in(M::basePath(), "Videos"), "VideoTemp"));
    EXPECT_EQ(M::movieIndexPath(), in(M::indexPath(), "videos.plist"));
}

TEST_F(VLLocalContentManagerTest, CollidingNamesGetNumberedWhileReservedOrIndexed) {
    auto first = store_->downloadPathForUrl("http://dev/a/clip.mp4", VLContentMovie);
    // Nothing has been written or indexed yet, so only the reservation made by the first call
    // keeps clip.mp4 from being handed out twice.
    auto second = store_->downloadPathForUrl("http://dev/b/clip.mp4", VLContentMovie);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, in(M::moviePath(), "clip.mp4"));
    EXPECT_EQ(*second, in(M::moviePath(), "clip_1.mp4"));
    writeFile(*first, 5);
    store_->indexDownloadedUrl("http://dev/a/clip.mp4", VLContentMovie, *first);  // indexed, no longer reserved
    // clip.mp4 is now held by its file and index entry and clip_1.mp4 by its open reservation,
    // which makes 2 the next free number.
    EXPECT_EQ(store_->downloadPathForUrl("http://dev/c/clip.mp4", VLContentMovie), in(M::moviePath(), "clip_2.mp4"));

    // Without an extension the number goes at the end of the name.
    EXPECT_EQ(store_->downloadPathForUrl("http://dev/readme", VLContentDocuments), in(M::documentPath(), "readme"));
    EXPECT_EQ(store_->downloadPathForUrl("http://dev/x/readme", VLContentDocuments), in(M::documentPath(), "readme_1"));
    // Percent escapes are decoded before the name is used on disk.
    EXPECT_EQ(store_->downloadPathForUrl("http://dev/My%20Song.mp3", VLContentMusic),
              in(M::musicPath(), "My Song.mp3"));
}

TEST_F(VLLocalContentManagerTest, ConcurrentReservationsNeverShareADestination) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 40;
    // Sized before the threads start, and each thread appends only to its own element, so the
    // vectors need no lock. They are read only after the joins.
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                if (auto path =
                        store_->downloadPathForUrl(pf::format("http://dev/%d/%d/clip.mp4", t, i), VLContentMovie))
                    got[t].push_back(*path);
        });
    for (auto& thread : threads) thread.join();

    std::set<std::string> distinct;
    for (const auto& paths : got) distinct.insert(paths.begin(), paths.end());
    // 8 threads times 40 requests make 320 paths: clip.mp4 and clip_1.mp4 to clip_319.mp4. A
    // shared path would leave the set one short, and a skipped number would put in a name that
    // isn't expected.
    std::set<std::string> expected{in(M::moviePath(), "clip.mp4")};
    for (int n = 1; n < kThreads * kPerThread; ++n) expected.insert(in(M::moviePath(), pf::format("clip_%d.mp4", n)));
    EXPECT_EQ(distinct, expected);
}

TEST_F(VLLocalContentManagerTest, AReleasedReservationFreesTheName) {
    auto path = store_->downloadPathForUrl("http://dev/clip.mp4", VLContentMovie);
    ASSERT_TRUE(path);
    store_->indexDownloadedUrl("http://dev/clip.mp4", VLContentMovie, "   ");  // failed: no file there
    EXPECT_TRUE(indexFile(M::movieIndexPath()).empty());
    // Indexing is also how a failed download gives its name back. No entry was written, yet a
    // different URL now gets the name without a number.
    EXPECT_EQ(store_->downloadPathForUrl("http://dev/other/clip.mp4", VLContentMovie), *path);
}

TEST_F(VLLocalContentManagerTest, AFileNoIndexNamesStillTakesItsName) {
    // A file received from another app is in the folder without an index entry.
    writeFile(in(M::moviePath(), "clip.mp4"), 3);
    EXPECT_EQ(store_->downloadPathForUrl("http://dev/clip.mp4", VLContentMovie), in(M::moviePath(), "clip_1.mp4"));
}

TEST_F(VLLocalContentManagerTest, AnIndexedURLGetsNoPathUntilItsFileVanishesOrIsUnregistered) {
    const std::string url = "http://dev/clip.mp4";
    const std::string path = download(url, VLContentMovie);
    // Null here means that the file is already present, so a caller can't read a null path as a
    // bad URL only.
    EXPECT_FALSE(store_->downloadPathForUrl(url, VLContentMovie));

    store_->unregisterPath(path);
    EXPECT_EQ(store_->downloadPathForUrl(url, VLContentMovie), in(M::moviePath(), "clip_1.mp4"))
        << "the file is still there, so its name stays taken";

    const std::string song = download("http://dev/song.mp3", VLContentMusic);
    ASSERT_TRUE(pf::FileManager::defaultManager()->removeItemAtPath(song));
    EXPECT_EQ(store_->downloadPathForUrl("http://dev/song.mp3", VLContentMusic), song)
        << "a copy purged behind the index can be downloaded again";
    // The path request itself drops the stale entry from the index file; it doesn't wait for the
    // new download to be indexed.
    EXPECT_FALSE(indexFile(M::musicIndexPath()).contains("http://dev/song.mp3"));
}

TEST_F(VLLocalContentManagerTest, IndexesAndThumbnailsSurviveARestart) {
    const std::string video = download("http://dev/v/clip.mp4", VLContentMovie);
    const std::string photo = download("http://dev/p/pic.jpg", VLContentPicture);
    const std::string firmware = download("http://dev/fw/pelloran_firmware_xf_DVT1.bin?x=1", VLContentFirmware);
    store_->mapThumbnailUrl("http://dev/thumb/clip.jpg", video);
    EXPECT_EQ(store_->thumbnailUrlForLocalItemAtPath(video), "http://dev/thumb/clip.jpg");
    store_->persistInformation();

    restartStore();
    EXPECT_EQ(store_->indexedPathForUrl("http://dev/v/clip.mp4", VLContentMovie), video);
    EXPECT_EQ(store_->indexedPathForUrl("http://dev/p/pic.jpg", VLContentPicture), photo);
    // The entry was made with VLContentFirmware and is looked up with VLContentUnknown, so both
    // codes have to lead to the same index.
    EXPECT_EQ(store_->indexedPathForUrl("http://dev/fw/pelloran_firmware_xf_DVT1.bin?x=1", VLContentUnknown), firmware);
    EXPECT_EQ(store_->thumbnailUrlForLocalItemAtPath(video), "http://dev/thumb/clip.jpg");
    // The restored index must block a second download just as the one in memory did.
    EXPECT_FALSE(store_->downloadPathForUrl("http://dev/v/clip.mp4", VLContentMovie));
    EXPECT_EQ(indexFile(M::movieIndexPath())["http://dev/v/clip.mp4"].stringValue(), video);
}

TEST_F(VLLocalContentManagerTest, AnUnreadableIndexFileStartsEmptyAndIsRewritten) {
    download("http://dev/clip.mp4", VLContentMovie);
    writeFile(M::movieIndexPath(), 0);
    { std::ofstream(M::movieIndexPath()) << "<plist><dict><key>torn"; }
    // The stream above is closed at the end of its block, so the torn text is on disk before the
    // new store reads it. The restart has to replace it with a valid empty list; the entry for
    // clip.mp4 is given up, although the file itself is still there.
    restartStore();
    EXPECT_FALSE(store_->indexedPathForUrl("http://dev/clip.mp4", VLContentMovie));
    EXPECT_TRUE(indexFile(M::movieIndexPath()).empty());
}

TEST_F(VLLocalContentManagerTest, TheIndexSurvivesAProcessKilledWhileWritingIt) {
    // The pipe carries a running count from child to parent: after each indexed file the child
    // writes how many are done. The parent kills it at some point past 150 and then demands that
    // each acknowledged entry can be found again. The child never calls persistInformation(), so
    // indexing alone must put the entry on disk.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // By entry 150 the URLs alone add up to 225,000 characters.
    const std::string longPart(1500, 'p');  // every index write takes a while
    auto urlOf = [&](int i) { return pf::format("http://dev/%@/%d/clip.mp4", longPart, i); };
    auto pathOf = [&](int i) { return in(M::moviePath(), pf::format("f%d.mp4", i)); };

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test framework. It leaves through _exit, which skips the
    // exit handlers and destructors that would otherwise act on its copy of the parent's state.
    if (child == 0) {
        ::close(pipeFds[0]);
        // The child works with a store of its own rather than the copy of store_ it got from the
        // fork.
        auto writer = VLLocalContentManager::create();
        for (int i = 0; i < 100000; ++i) {
            { std::ofstream(pathOf(i)) << "x"; }
            writer->indexDownloadedUrl(urlOf(i), VLContentMovie, pathOf(i));
            // Sent only after indexDownloadedUrl has returned, so a count that reaches the parent
            // covers finished calls only. Moving it earlier would make the parent demand entries
            // that were still being written.
            int done = i + 1;
            if (::write(pipeFds[1], &done, sizeof done) != sizeof done) break;
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // The first loop stops at 150 or at a closed pipe. The second runs after the child is gone and
    // picks up counts still waiting in the pipe, which can raise the number to check. It ends
    // because the parent closed its own write end above; with that end open, the last read would
    // block forever.
    int acknowledged = 0;
    int done = 0;
    while (acknowledged < 150 && ::read(pipeFds[0], &done, sizeof done) == sizeof done) acknowledged = done;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(pipeFds[0], &done, sizeof done) == sizeof done) acknowledged = done;
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child must have been killed, not have finished";
    ASSERT_GE(acknowledged, 150);

    restartStore();
    const pf::Dictionary onDisk = indexFile(M::movieIndexPath());
    // At least, not exactly: the kill can fall between a finished index write and its
    // acknowledgement, leaving for example 151 entries on disk for a count of 150.
    EXPECT_GE(onDisk.size(), static_cast<std::size_t>(acknowledged));
    for (int i = 0; i < acknowledged; ++i)
        ASSERT_EQ(store_->indexedPathForUrl(urlOf(i), VLContentMovie), pathOf(i)) << "entry " << i << " was lost";
}

TEST_F(VLLocalContentManagerTest, UnregisterRemovesEveryURLOfThePathAndWritesAllIndexes) {
    const std::string path = download("http://dev/a/clip.mp4", VLContentMovie);
    // A second URL for the same file gives the path two entries, and a single call has to remove
    // both.
    store_->indexDownloadedUrl("http://dev/b/clip.mp4", VLContentMovie, path);
    download("http://dev/keep.mp4", VLContentMovie);
    // Make each index file stale so that a rewrite shows.
    for (const std::string& file :
         {M::musicIndexPath(), M::pictureIndexPath(), M::documentIndexPath(), M::otherIndexPath()})
        ASSERT_TRUE(pf::FileManager::defaultManager()->removeItemAtPath(file));

    store_->unregisterPath(path);
    const pf::Dictionary videos = indexFile(M::movieIndexPath());
    EXPECT_EQ(videos.keys(), std::vector<std::string>{"http://dev/keep.mp4"});
    for (const std::string& file :
         {M::musicIndexPath(), M::pictureIndexPath(), M::documentIndexPath(), M::otherIndexPath()})
        EXPECT_TRUE(exists(file)) << file;
    EXPECT_TRUE(exists(path)) << "unregistering keeps the file";
}

TEST_F(VLLocalContentManagerTest, DeletingRemovesFilePlaylistEntryAndIndexEntries) {
    const std::string path = download("http://dev/song.mp3", VLContentMusic);
    store_->deleteLocalItemWithPath(path);
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(indexFile(M::musicIndexPath()).empty());
    // A null path is still passed on to the playlist, which is why the expected list ends with an
    // empty entry.
    store_->deleteLocalItemWithPath(std::nullopt);
    EXPECT_EQ(services_->removedFromPlaylist, (std::vector<std::optional<std::string>>{path, std::nullopt}));
}

TEST_F(VLLocalContentManagerTest, IndexingASongCopiesItsKnownDuration) {
    // Both durations are cached under the remote URL. Indexing as music copies the value to the
    // local path, while the video's path has none and reads 0.
    cache_->cacheDuration(215.5, "http://dev/song.mp3");
    cache_->cacheDuration(90, "http://dev/clip.mp4");
    const std::string song = download("http://dev/song.mp3", VLContentMusic);
    const std::string video = download("http://dev/clip.mp4", VLContentMovie);
    EXPECT_DOUBLE_EQ(cache_->fetchDurationForUrl(song), 215.5);
    EXPECT_DOUBLE_EQ(cache_->fetchDurationForUrl(video), 0);
}

TEST_F(VLLocalContentManagerTest, FirmwareAndUnknownCodes) {
    writeFile(in(M::otherPath(), "pelloran_firmware_xf_DVT2.bin"), 4);
    EXPECT_EQ(store_->downloadPathForUrl("http://dev/fw/pelloran_firmware_xf_DVT2.bin?token=abc", VLContentFirmware),
              in(M::otherPath(), "pelloran_firmware_xf_DVT2.bin"))
        << "firmware: no suffix, query left out, even when the file exists";
    // Firmware has no temporary folder of its own: the temporary path already lies in the final
    // folder.
    EXPECT_EQ(store_->tempDownloadPathForUrl("http://dev/fw/x.bin", VLContentFirmware), in(M::otherPath(), "x.bin"));
    // A folder code belongs to no kind of file, so there is no destination to offer; a null URL is
    // refused as well.
    EXPECT_FALSE(store_->downloadPathForUrl("http://dev/x.mp4", VLContentFolder));
    EXPECT_FALSE(store_->downloadPathForUrl(std::nullopt, VLContentMovie));
    // A destination path is accepted in place of a URL, and its number is kept, so the temporary
    // file has the same name as the final one.
    EXPECT_EQ(store_->tempDownloadPathForUrl(in(M::moviePath(), "clip_1.mp4"), VLContentMovie),
              in(M::tempMoviePath(), "clip_1.mp4"));
    // The file exists, so it is the code alone that keeps this call from adding an entry.
    store_->indexDownloadedUrl("http://dev/x.mp4", VLContentFolder,
                               in(M::otherPath(), "pelloran_firmware_xf_DVT2.bin"));
    EXPECT_TRUE(indexFile(M::otherIndexPath()).empty());
}

TEST_F(VLLocalContentManagerTest, FirmwareCleanUpRemovesOnlyFirmwareImages) {
    const std::string firmware = download("http://dev/pelloran_firmware_xf_DVT7.bin", VLContentFirmware);
    // Three entries that must survive: one with the firmware prefix but another extension, one
    // unrelated, and a directory whose name fits in both prefix and extension.
    writeFile(in(M::otherPath(), "pelloran_firmware_xf_DVT.txt"), 1);
    writeFile(in(M::otherPath(), "Media_App.txt"), 1);
    ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(
        in(M::otherPath(), "pelloran_firmware_xf_DVTdir.bin"), false));
    EXPECT_TRUE(store_->removeAllFirmwareFiles());
    EXPECT_FALSE(exists(firmware));
    // The index entry has to go with the file, or the URL would still point at a deleted image.
    EXPECT_TRUE(indexFile(M::otherIndexPath()).empty());
    EXPECT_TRUE(exists(in(M::otherPath(), "pelloran_firmware_xf_DVT.txt")));
    EXPECT_TRUE(exists(in(M::otherPath(), "Media_App.txt")));
    EXPECT_TRUE(exists(in(M::otherPath(), "pelloran_firmware_xf_DVTdir.bin")));

    // With the folder itself gone, the result is false.
    ASSERT_TRUE(pf::FileManager::defaultManager()->removeItemAtPath(M::otherPath()));
    EXPECT_FALSE(store_->removeAllFirmwareFiles());
}

// A whole path component has to equal the name of a temporary folder. "MusicTemp notes.txt" and
// "MyVideoTemp" merely contain such a name and don't count, while the temporary folder's own path
// does.
TEST_F(VLLocalContentManagerTest, TemporaryFilesAreToldByPathComponent) {
    struct Case {
        std::string path;
        bool temporary;
    } cases[] = {
        {in(M::tempMusicPath(), "a.mp3"), true},
        {in(M::musicPath(), "a.mp3"), false},
        {in(M::documentPath(), "MusicTemp notes.txt"), false},
        {in(M::documentPath(), "MyVideoTemp/a.txt"), false},
        {M::tempOtherPath(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(M::isURLATemporaryFile(c.path), c.temporary) << c.path;
}

TEST_F(VLLocalContentManagerTest, ItemLookupMatchesNameOrCollisionNameAndSize) {
    writeFile(in(M::musicPath(), "Song (Live).mp3"), 1024);
    writeFile(in(M::musicPath(), "Song_1.mp3"), 1023);
    writeFile(in(M::musicPath(), "Song_2.mp3"), 1024);
    pf::Dictionary item{{"url", "http://dev/music/Song.mp3"}, {"size", 1024}};
    // There is no plain Song.mp3. Song_1.mp3 fits by name but has 1023 bytes instead of 1024, so
    // Song_2.mp3 is the match.
    EXPECT_EQ(store_->pathOfItemWithDictionaryRepresentation(item, VLContentMusic), in(M::musicPath(), "Song_2.mp3"));
    // A size of 0 switches the size check off, and the first name that fits wins.
    item.set("size", 0);
    EXPECT_EQ(store_->pathOfItemWithDictionaryRepresentation(item, VLContentMusic), in(M::musicPath(), "Song_1.mp3"));
    // The decoded name contains parentheses, which must be compared as ordinary characters; read
    // as pattern syntax they would no longer match the file.
    item.set("url", "http://dev/music/Song%20(Live).mp3");
    EXPECT_EQ(store_->pathOfItemWithDictionaryRepresentation(item, VLContentMusic),
              in(M::musicPath(), "Song (Live).mp3"));
    item.set("url", "http://dev/music/Son.mp3");
    EXPECT_FALSE(store_->pathOfItemWithDictionaryRepresentation(item, VLContentMusic))
        << "a longer name that begins with the stem is another file";
    EXPECT_FALSE(store_->pathOfItemWithDictionaryRepresentation(item, VLContentFolder)) << "no folder to list";
}

}  // namespace
