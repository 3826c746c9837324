/*
 * Checks what the cache manager remembers about videos between viewings: the playback position and
 * the duration, both looked up by url. Positions live in a property list file together with a time
 * stamp, by which old entries are pruned. Durations are written out by an explicit call and read
 * back here by a second manager. In both stores, reading an unknown entry gives 0.
 */
#include "app/core/LocalStoreTestSupport.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <cmath>

namespace {

using localstoretest::LocalStoreTest;

class PlaybackStoresTest : public LocalStoreTest {
protected:
    std::shared_ptr<VLVideoItem> video(const std::string& url) {
        return VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", url}});
    }
    // The pruning test depends on time that moves by exact amounts through advance.
    pf::test::ManualClockScope clock_;
};

TEST_F(PlaybackStoresTest, PruningRemovesPositionsThirtyDaysOldOrMore) {
    auto old = video("http://dev/old.mp4");
    auto kept = video("http://dev/kept.mp4");
    cache_->saveProgress(10, old.get());  // no file yet: starts the store
    // This one second sets the entries apart: after the next step old is exactly 30 x 86400 =
    // 2592000 seconds of age and goes, while kept is one second short and stays.
    clock_.advance(1);
    cache_->saveProgress(20, kept.get());
    clock_.advance(2591999);  // old: 2592000 s, kept: 2591999 s
    // An entry without a time stamp.
    pf::Value plist = pf::PropertyList::propertyListWithContentsOfFile(cache_->getPathForProgressDataFile());
    ASSERT_TRUE(plist.isDictionary());
    // Edits a copy of the stored list and writes it back, keeping both saved positions beside the
    // new entry.
    pf::Dictionary stored = *plist.dictionary();
    stored.set("http://dev/nostamp.mp4", pf::Dictionary{{kVLProgressKey, 5.0}});
    ASSERT_TRUE(pf::PropertyList::writePropertyList(stored, cache_->getPathForProgressDataFile(),
                                                    pf::PropertyList::Format::XML, true));

    cache_->removeVideoProgressForOutdatedItems();
    EXPECT_DOUBLE_EQ(cache_->checkForProgressForVideoItem(old.get()), 0);
    EXPECT_DOUBLE_EQ(cache_->checkForProgressForVideoItem(kept.get()), 20);
    // Without a stamp no age can be worked out, and the entry does not survive as a usable
    // position.
    EXPECT_DOUBLE_EQ(cache_->checkForProgressForVideoItem(video("http://dev/nostamp.mp4").get()), 0);
}

TEST_F(PlaybackStoresTest, PositionsAreSavedReadAndRemoved) {
    auto item = video("http://dev/v.mp4");
    EXPECT_DOUBLE_EQ(cache_->checkForProgressForVideoItem(item.get()), 0);
    cache_->saveProgress(42.5, item.get());
    EXPECT_DOUBLE_EQ(cache_->checkForProgressForVideoItem(item.get()), 42.5);
    cache_->saveProgress(43, item.get());
    EXPECT_DOUBLE_EQ(cache_->checkForProgressForVideoItem(item.get()), 43);
    // An empty url and a missing item give no key to save under; both calls have to return
    // normally.
    cache_->saveProgress(1, video("").get());
    cache_->saveProgress(1, nullptr);
    cache_->removeProgressForVideoItem(item.get());
    EXPECT_DOUBLE_EQ(cache_->checkForProgressForVideoItem(item.get()), 0);
    EXPECT_DOUBLE_EQ(cache_->checkForProgressForVideoItem(nullptr), 0);
}

TEST_F(PlaybackStoresTest, AnUnreadableProgressFileIsNotOverwrittenBySaving) {
    { std::ofstream(cache_->getPathForProgressDataFile()) << "not a property list"; }
    // The save is dropped, since writing would replace contents that could not be read.
    cache_->saveProgress(5, video("http://dev/v.mp4").get());
    std::ifstream file(cache_->getPathForProgressDataFile());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "not a property list");
    cache_->removeVideoProgressForOutdatedItems();  // the launch prune starts it afresh
    cache_->saveProgress(5, video("http://dev/v.mp4").get());
    // A new object with the same url finds the position, so the key is the url and not the item.
    EXPECT_DOUBLE_EQ(cache_->checkForProgressForVideoItem(video("http://dev/v.mp4").get()), 5);
}

TEST_F(PlaybackStoresTest, DurationsArePositiveAndLastOneRun) {
    cache_->cacheDuration(0, "http://dev/zero.mp4");
    cache_->cacheDuration(-3, "http://dev/negative.mp4");
    // NaN fails every ordered comparison, so a check for zero or less would let it through; the
    // value has to prove that it is above zero.
    cache_->cacheDuration(std::nan(""), "http://dev/nan.mp4");
    cache_->cacheDuration(61.5, "http://dev/v.mp4");
    EXPECT_DOUBLE_EQ(cache_->fetchDurationForUrl("http://dev/zero.mp4"), 0);
    EXPECT_DOUBLE_EQ(cache_->fetchDurationForUrl("http://dev/negative.mp4"), 0);
    EXPECT_DOUBLE_EQ(cache_->fetchDurationForUrl("http://dev/nan.mp4"), 0);
    EXPECT_DOUBLE_EQ(cache_->fetchDurationForUrl(std::nullopt), 0);
    cache_->persistCachedInformation();

    auto next = VLCacheManager::create();  // the next start reads the file
    EXPECT_DOUBLE_EQ(next->fetchDurationForUrl("http://dev/v.mp4"), 61.5);
    next->clearDurationIndex();
    EXPECT_FALSE(exists(VLCacheManager::durationIndexPath()));
    // Clearing removes the file and the values already loaded, so this manager forgets the
    // duration too.
    EXPECT_DOUBLE_EQ(next->fetchDurationForUrl("http://dev/v.mp4"), 0);
}

}  // namespace
