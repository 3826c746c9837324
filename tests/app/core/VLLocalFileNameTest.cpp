/*
 * Checks how the text of a URL is turned into a single file name, and that paths built from
 * difficult names stay directly inside their folder. The plain tests call the naming and matching
 * functions alone, with tables of input and expected result. The fixture tests then send a set of
 * hostile names through the store, the cache and the video item, and expectInside() checks each
 * path both as text and on the real file system. Indexing without a path and receiving a file are
 * covered separately, since there the store works out the location itself.
 */
#include <limits.h>
#include <stdlib.h>

#include "app/core/LocalStoreTestSupport.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLLocalFileName.h"
#include "app/core/VLVideoItem.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/URL.h"

namespace {

using localstoretest::LocalStoreTest;
using M = VLLocalContentManager;

TEST(VLLocalFileNameTest, OrdinaryNamesAreDecodedAndKept) {
    // The input is treated as text, not as a parsed URL, so a query stays part of the name.
    // Escapes are decoded once: "100%25.txt" becomes "100%.txt".
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {"http://dev/music/My%20Song.mp3", "My Song.mp3"},
        {"http://dev/a/clip.mp4?x=1", "clip.mp4?x=1"},
        {"readme", "readme"},
        {"/Local Content/Videos/clip_1.mp4", "clip_1.mp4"},
        {"http://dev/a/caf%C3%A9.txt", "café.txt"},
        {"http://dev/100%25.txt", "100%.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(VLLocalFileNameForURLText(c.text), c.name) << c.text;
}

// Separators that appear only through decoding count as well: "a%2F..%2F..%2Fescape.mp4" turns
// into "a/../../escape.mp4", of which the last part is kept. If that leaves nothing, "." or "..",
// the fallback name is used, and a NUL character becomes an underscore.
TEST(VLLocalFileNameTest, HostileNamesBecomeOneNameInsideTheFolder) {
    struct Case {
        // One case holds a real NUL, so its length of 20 is given explicitly; built from the bare
        // literal, the string would end after the 14 characters before it.
        std::string text;
        std::string name;
    } cases[] = {
        {"http://dev/x/../", kVLFallbackLocalFileName},
        {"http://dev/x/%2F..", kVLFallbackLocalFileName},
        {"http://dev/x/a%2F..%2F..%2Fescape.mp4", "escape.mp4"},
        {"http://dev/x/..%2F..%2F", kVLFallbackLocalFileName},
        {"http://dev/x/%2E%2E", kVLFallbackLocalFileName},
        {"http://dev/x/a%00b.mp4", "a_b.mp4"},
        {std::string("http://dev/x/a\0b.mp4", 20), "a_b.mp4"},
        {"", kVLFallbackLocalFileName},
        {".", kVLFallbackLocalFileName},
        {"/", kVLFallbackLocalFileName},
        {"http://dev/x/.", kVLFallbackLocalFileName},
    };
    for (const auto& c : cases) EXPECT_EQ(VLLocalFileNameForURLText(c.text), c.name) << c.text;
}

// After the stem, either nothing or an underscore with at least one digit may follow before the
// extension. "Song_" has no digit and "Song_1a" goes on after it, so neither matches.
TEST(VLLocalFileNameTest, CollisionNamesMatchTheirStemOnly) {
    struct Case {
        const char* entry;
        const char* stem;
        bool caseInsensitive;
        bool matches;
    } cases[] = {
        {"Song.mp3", "Song", false, true},         {"Song_12.mp3", "Song", false, true},
        {"Song_.mp3", "Song", false, false},       {"Song_1a.mp3", "Song", false, false},
        {"Song (Live).mp3", "Song", false, false}, {"song_1.mp3", "Song", false, false},
        {"song_1.mp3", "Song", true, true},        {"readme_3", "readme", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLEntryNameMatchesStem(c.entry, c.stem, c.caseInsensitive), c.matches) << c.entry << " " << c.stem;
}

class HostileNamesTest : public LocalStoreTest {
protected:
    /// The path is a direct child of the folder, and a file written there stays inside it.
    static void expectInside(const std::optional<std::string>& path, const std::string& folder,
                             const std::string& what) {
        // A fatal assertion leaves only this helper, and the calling test carries on with its next
        // path.
        ASSERT_TRUE(path) << what;
        EXPECT_EQ(pf::stringByDeletingLastPathComponent(*path), folder) << what;
        const std::string name = pf::lastPathComponent(*path);
        EXPECT_TRUE(name != "." && name != ".." && !name.empty()) << what;
        EXPECT_EQ(name.find('\0'), std::string::npos) << what;
        // realpath needs an existing file, so one is written first. It resolves links and parent
        // steps that the text comparison above can't see.
        writeFile(*path, 1);
        char resolved[PATH_MAX];
        ASSERT_TRUE(::realpath(path->c_str(), resolved)) << what;
        // The folder is resolved too, because the sandbox may itself be reached through a link and
        // the two results would then differ.
        char resolvedFolder[PATH_MAX];
        ASSERT_TRUE(::realpath(folder.c_str(), resolvedFolder));
        EXPECT_EQ(pf::stringByDeletingLastPathComponent(resolved), std::string(resolvedFolder)) << what;
        (void)pf::FileManager::defaultManager()->removeItemAtPath(*path);
    }
    static std::vector<std::string> hostile() {
        // The explicit length keeps the single NUL, which would otherwise give an empty string.
        return {"../", "%2F..", "..%2F..%2Fx", std::string("\0", 1), "%00", "", ".", "%2E"};
    }
};

TEST_F(HostileNamesTest, DownloadsTemporaryFilesAndIndexFallbacksStayInTheirFolder) {
    for (const std::string& name : hostile()) {
        const std::string url = "http://dev/folder/" + name;
        // Several of these names end up as the same fallback, and the reservations stay open
        // between rounds, so numbered names can appear here. The helper checks the folder and not
        // an exact name.
        expectInside(store_->downloadPathForUrl(url, VLContentMovie), M::moviePath(), "download " + name);
        expectInside(store_->tempDownloadPathForUrl(url, VLContentMusic), M::tempMusicPath(), "temp " + name);
        // Firmware URLs are parsed first: text that is no URL gets no path at all.
        if (auto firmware = store_->downloadPathForUrl(url, VLContentFirmware))
            expectInside(firmware, M::otherPath(), "firmware " + name);
        expectInside(cache_->downloadPathForImageAtUrl(url), VLCacheManager::imageCachePath(), "image " + name);
        expectInside(cache_->downloadPathForDocumentAtUrl(url), VLCacheManager::documentCachePath(),
                     "document " + name);
        expectInside(cache_->downloadPathForMusicAtUrl(url), VLCacheManager::musicCachePath(), "music " + name);
        // The item gets the raw URL through its dictionary and works out both destinations itself,
        // so it must apply the same naming rules.
        auto video = VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", url}});
        expectInside(video->downloadDestinationURLString(), M::moviePath(), "item " + name);
        expectInside(video->tempDownloadDestinationURLString(), M::tempMoviePath(), "item temp " + name);
    }
}

TEST_F(HostileNamesTest, IndexingWithoutAPathNeverTouchesOutsideTheFolder) {
    // A file one folder up that an unchecked "%2F.." name would reach.
    const std::string outside = in(M::basePath(), "victim.mp4");
    writeFile(outside, 5);
    // With no path given, the store derives one from the URL: "..%2Fvictim.mp4" is cut down to
    // victim.mp4 in the movie folder. No such file exists there yet, so nothing may be indexed.
    store_->indexDownloadedUrl("http://dev/x/..%2Fvictim.mp4", VLContentMovie, std::nullopt);
    EXPECT_TRUE(store_->indexedPathForUrl("http://dev/x/..%2Fvictim.mp4", VLContentMovie) == std::nullopt);
    // Once a file of that name is in the movie folder, the same call does find and index it.
    writeFile(in(M::moviePath(), "victim.mp4"), 5);
    store_->indexDownloadedUrl("http://dev/x/..%2Fvictim.mp4", VLContentMovie, std::nullopt);
    EXPECT_EQ(store_->indexedPathForUrl("http://dev/x/..%2Fvictim.mp4", VLContentMovie),
              in(M::moviePath(), "victim.mp4"));
    EXPECT_TRUE(exists(outside));
}

TEST_F(HostileNamesTest, ReceivedFilesStayInTheirFolder) {
    const std::string inbox = in(pf::Home::documents(), "Inbox");
    ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(inbox, true));
    // On disk the name holds a literal "%2F..", which decodes to a parent step.
    const std::string source = in(inbox, "..%2F..%2Fnotes.txt");
    writeFile(source, 3);
    auto url = pf::URL::fileURLWithPath(source, false);
    ASSERT_TRUE(url);
    auto moved = store_->moveReceivedFileFromURL(*url);
    // expectInside() overwrites and then deletes the moved file, so a check of its content would
    // have to come before this call.
    expectInside(moved, M::documentPath(), "received");
}

}  // namespace
