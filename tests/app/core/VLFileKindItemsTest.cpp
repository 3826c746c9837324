// Video, photo, document and other items, and the watched-video records.

#include <gtest/gtest.h>

#include "app/core/ItemTestSupport.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/core/VLWatchedVideoItem.h"
#include "app/foundation/FoundationTestSupport.h"
#include "app/http/RQENetworkQueue.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/TimeZone.h"
#include "platform/store/FetchRequest.h"

namespace {

using itemtest::json;

// Sets up and undoes two pieces of process-wide state, the default time zone and the current
// connection services, which would otherwise leak into tests that run later.
class FileKindTest : public itemtest::ItemStoreTest {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        // Recording times in the dictionaries carry no offset, so they are read in the default
        // zone. Pinning it gives the same instant on every machine.
        pf::TimeZone::setDefaultTimeZone(pf::TimeZone::timeZoneWithName("America/New_York"));
    }
    void TearDown() override {
        pf::TimeZone::setDefaultTimeZone(std::nullopt);
        // Done for every test, although only some install a connection, and before the base class
        // takes its own parts down.
        VLConnectionServicesProvider::setCurrent(nullptr);
        itemtest::ItemStoreTest::TearDown();
    }
};

TEST_F(FileKindTest, HomeVideosTakeTheirRecordingTimeOthersTheirCreationDate) {
    // 18:00 in New York (UTC-5 in December) is 23:00 UTC.
    const pf::Date recorded = pf::Date::dateWithTimeIntervalSince1970(1419462000);
    // Both dates are present, so the genre alone decides: Home Videos takes dateTimeTaken, and
    // Drama below takes creationTime from otherwise equal input.
    auto home = VLVideoItem::itemWithDictionary(
        json(R"({"genre":"Home Videos","dateTimeTaken":"2014-12-24T18:00:00","creationTime":1000})"), main());
    EXPECT_EQ(home->dateTaken(), recorded);
    auto other = VLVideoItem::itemWithDictionary(
        json(R"({"genre":"Drama","dateTimeTaken":"2014-12-24T18:00:00","creationTime":1000})"), main());
    EXPECT_EQ(other->dateTaken(), pf::Date::dateWithTimeIntervalSince1970(1000));
    // A date without a time part does not parse, and the result is no date at all instead of
    // midnight.
    auto unparsed =
        VLVideoItem::itemWithDictionary(json(R"({"genre":"Home Videos","dateTimeTaken":"2014-12-24"})"), main());
    EXPECT_EQ(unparsed->dateTaken(), std::nullopt);
}

TEST_F(FileKindTest, VideoGenreIsNeverEmpty) {
    // Empty text, a missing key and, further down, a genre reset to nullopt all read as Unknown,
    // so callers can group by genre without a special case.
    EXPECT_EQ(VLVideoItem::itemWithDictionary(json(R"({"genre":""})"), main())->videoGenre(), "Unknown");
    EXPECT_EQ(VLVideoItem::itemWithDictionary(json(R"({})"), main())->videoGenre(), "Unknown");
    auto video = VLVideoItem::videoItem(main());
    video->setVideoGenre("Comedy");
    EXPECT_EQ(video->videoGenre(), "Comedy");
    video->setVideoGenre(std::nullopt);
    EXPECT_EQ(video->videoGenre(), "Unknown");
}

TEST_F(FileKindTest, VideoCopyKeepsDurationGenreAndRecordingTime) {
    auto original = VLVideoItem::itemWithDictionary(
        json(R"({"url":"/h.mov","genre":"Home Videos","dateTimeTaken":"2014-12-24T18:00:00","duration":95})"), main());
    // The copy is made by writing a dictionary and reading it back, so each key written must be
    // one that the reader looks for. A mismatch would lose the field without any error.
    auto copy = VLVideoItem::itemWithDictionary(original->convertToDictionary(), main());
    EXPECT_EQ(copy->duration(), 95);
    EXPECT_EQ(copy->videoGenre(), "Home Videos");
    // This depends on the genre surviving as well, because the genre decides which key the date is
    // read from.
    EXPECT_EQ(copy->dateTaken(), original->dateTaken());
    auto drama = VLVideoItem::itemWithDictionary(json(R"({"genre":"Drama","creationTime":5})"), main());
    EXPECT_EQ(VLVideoItem::itemWithDictionary(drama->convertToDictionary(), main())->videoGenre(), "Drama");
}

TEST_F(FileKindTest, StreamingFlagKeepsTheRegistryInStep) {
    auto video = VLVideoItem::itemWithDictionary(json(R"({"url":"/v.mp4","size":77})"), main());
    // Drops whatever creating the item may have registered, so that the entries below count from
    // the two flag changes alone.
    services_->registry.clear();
    video->setVideoStreaming(true);
    video->setVideoStreaming(false);
    // Stops the test here if entries are missing, since the lines below index into the registry.
    ASSERT_EQ(services_->registry.size(), 2u);
    EXPECT_TRUE(services_->registry[0].added);
    EXPECT_EQ(services_->registry[0].type, 3);
    EXPECT_EQ(services_->registry[0].size, 77u);
    EXPECT_FALSE(services_->registry[1].added);
    EXPECT_EQ(services_->registry[1].url, "/v.mp4");
}

TEST_F(FileKindTest, PhotoCopyKeepsItsDirectory) {
    auto photo = VLPhotoItem::itemWithDictionary(
        json(R"({"name":"a.jpg","dirID":"17","dateTaken":"2015","type":"PHOTO","orientation":"6"})"), main());
    auto d = photo->convertToDictionary();
    // The directory is written under the photo's own key and not the folder's. The copy below
    // reads dirId back from this same dictionary, so writing and reading have to agree on that
    // key.
    EXPECT_EQ(d[kVLPhotoItemDirId], pf::Value("17"));
    EXPECT_FALSE(d.contains(kVLFolderItemDirID));
    auto copy = VLPhotoItem::itemWithDictionary(d, main());
    EXPECT_EQ(copy->dirId(), "17");
    EXPECT_EQ(copy->name(), "a.jpg");
    // A photo's date is plain text and kept as given; 2015 alone would not parse as a full date,
    // yet it survives the copy.
    EXPECT_EQ(copy->dateTaken(), "2015");
    EXPECT_EQ(copy->orientation(), "6");
}

TEST_F(FileKindTest, DocumentsTakeTheirOriginalTitleFromTheName) {
    auto named = VLDocumentItem::itemWithDictionary(json(R"({"title":"Report","name":"Report.pdf"})"), main());
    // The original title comes from the name, not from the title, and without a name it stays
    // unset instead of borrowing the title.
    EXPECT_EQ(named->titleOriginal(), "Report.pdf");
    auto unnamed = VLDocumentItem::itemWithDictionary(json(R"({"title":"Report"})"), main());
    EXPECT_EQ(unnamed->titleOriginal(), std::nullopt);
    // A copy keeps it, so it stays in sectioned lists.
    EXPECT_EQ(VLDocumentItem::itemWithDictionary(named->convertToDictionary(), main())->titleOriginal(), "Report.pdf");
}

// The factories take long positional argument lists, so neighbouring numbers are given different
// values: the document's view count of 2 sits next to a 10, and swapping them would show.
TEST_F(FileKindTest, FactoriesSetTheirFields) {
    auto date = pf::Date::dateWithTimeIntervalSince1970(100);
    auto video = VLVideoItem::videoItemWithId("1", "T", "/v.mp4", date, 3, 4000, "/t.jpg", "", date, main());
    EXPECT_EQ(video->videoGenre(), "Unknown");
    EXPECT_EQ(video->size(), 4000u);
    EXPECT_EQ(video->fileCreationDate(), date);
    auto photo = VLPhotoItem::photoItemWithId("2", "P", "/p.jpg", "/pt.jpg", date, 1, 9, main());
    EXPECT_EQ(photo->name(), "P");
    EXPECT_EQ(photo->thumbUrl(), "/pt.jpg");
    auto document = VLDocumentItem::documentItemWithId("3", "D", "/d.pdf", date, 2, 10, main());
    EXPECT_EQ(document->itemViewCount(), 2);
    auto other = VLOtherItem::otherItemWithId("4", "O", "/o.bin", date, 11, main());
    EXPECT_EQ(other->size(), 11u);
    // No content type was passed, and the item reports 0.
    EXPECT_EQ(other->contentType(), 0u);
    EXPECT_EQ(VLOtherItem::otherItem(main())->fileCreationDate(), std::nullopt);
}

TEST_F(FileKindTest, WatchedListIsKeptPerAgent) {
    auto video = VLVideoItem::itemWithDictionary(json(R"({"url":"/v.mp4"})"), main());
    // Installed without an agent. The same object is changed in place afterwards, and the item
    // picks up the agent of the moment on every call.
    auto connection = apptest::FakeConnection::install();
    // No agent: nothing is recorded.
    video->markAsWatched();
    EXPECT_FALSE(video->isWatched());

    connection->agent = VLHostedAgent{"agent-1", "https://relay/"};
    video->markAsWatched();
    // The second call must find the existing record; the count of 1 below shows that no duplicate
    // was added.
    video->markAsWatched();
    EXPECT_TRUE(video->isWatched());
    pf::FetchRequest all(kVLWatchedVideoItemEntity);
    EXPECT_EQ(main()->executeFetchRequest(all)->size(), 1u);
    // Marking saves the context itself, so nothing is left pending for the caller to save.
    EXPECT_FALSE(main()->hasChanges());

    // The URL is the same, but the record belongs to agent-1, so under agent-2 the video counts as
    // unwatched.
    connection->agent = VLHostedAgent{"agent-2", "https://relay/"};
    EXPECT_FALSE(video->isWatched());
    connection->agent = VLHostedAgent{"agent-1", "https://relay/"};
    video->removeFromWatchedList();
    EXPECT_FALSE(video->isWatched());
    // The fetch covers all agents, so 0 means that the record was deleted and not just hidden from
    // the current one.
    EXPECT_EQ(main()->executeFetchRequest(all)->size(), 0u);
}

}  // namespace

namespace {

TEST_F(FileKindTest, VideosAndOtherFilesTakeTheirProgressFromTheRequestEngine) {
    auto video = VLVideoItem::itemWithDictionary(json(R"({"url":"/v.mp4"})"), main());
    auto other = VLOtherItem::itemWithDictionary(json(R"({"url":"/o.bin"})"), main());
    // The item answers the progress selector by itself, with no handler registered. The bytes
    // selector is unanswered until a handler is set further down.
    EXPECT_TRUE(video->respondsToSelector(kRQESetProgressSelector));
    EXPECT_FALSE(video->respondsToSelector(kRQEDidReceiveBytesSelector));
    // The true result means that the message was handled; the value goes straight into the item's
    // progress.
    EXPECT_TRUE(other->perform(kRQESetProgressSelector, nullptr, pf::Value(0.25)));
    EXPECT_DOUBLE_EQ(other->progress(), 0.25);

    // A queue given the item as its download receiver starts it at nothing, on the main thread.
    video->setProgress(0.7);
    auto queue = RQENetworkQueue::queue();
    queue->setDownloadProgressDelegate(video);
    // The reset is delivered through the main loop, so it has to run before the progress is read.
    // The 0.7 set earlier makes the change to 0 visible.
    pf::test::runUntilIdle();
    EXPECT_DOUBLE_EQ(video->progress(), 0);

    // Other messages still go to handlers registered on the item.
    long long received = 0;
    // Registering a handler makes the item respond to a selector it refused above, without
    // replacing its own handling of progress.
    video->setHandler(kRQEDidReceiveBytesSelector, [&](const std::shared_ptr<RQEHTTPRequest>&,
                                                       const pf::Value& amount) { received = amount.integerValue(); });
    EXPECT_TRUE(video->perform(kRQEDidReceiveBytesSelector, nullptr, pf::Value(42)));
    EXPECT_EQ(received, 42);
    // The 42 went only to the handler; had it been taken for progress, this would no longer be 0.
    EXPECT_DOUBLE_EQ(video->progress(), 0);
}

}  // namespace
