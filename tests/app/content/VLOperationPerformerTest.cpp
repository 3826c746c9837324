// The operation performer on a headless list screen: confirming and
// cancelling, the move, copy and delete batches, local deletion, downloads
// with their records in the store, sharing and uploading, sorting and the
// naming fields' limit.

#include <gtest/gtest.h>

#include "app/content/PerformerTestSupport.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/store/FetchRequest.h"

namespace performertest {
namespace {

// Puts items into the shared data manager's local list through a screen built for one filtering
// type, calls an entry point of the performer and reads the traces it leaves. Those traces are the
// call strings and batches in services, the calls on the screen and its hint bar, and the type,
// state and folders of the file proxy. The data manager is a singleton, so a selection that the
// performer does not flush stays in the list until the test clears it. Download tests also wait
// for background work and then reopen the store, so that they judge what was saved and not what is
// in memory.
class OperationPerformerTest : public PerformerTest {
protected:
    // The title is also the last part of the URL, so different titles give items with different
    // URLs. The size goes into the dictionary as a signed number, so it must stay below 2^63.
    VLBaseItemPtr video(const std::string& title, unsigned long long size = 10) {
        auto v = VLVideoItem::itemWithDictionary(
            pf::Dictionary{{"title", title}, {"url", "/static/Data/Videos/" + title}, {"size", (long long)size}},
            main());
        return v;
    }
    // Names the folder after its last path component: "/static/Data/From" becomes a folder called
    // "From".
    VLFolderItemPtr folder(const std::string& path) {
        return VLFolderItem::folderWithName(pf::lastPathComponent(path), path);
    }
    // Collects the app's own notification names in posting order while action runs. The observer
    // writes into names by reference, so names is declared before the token and outlives it.
    std::vector<std::string> posted(const std::function<void()>& action) {
        std::vector<std::string> names;
        auto center = pf::NotificationCenter::defaultCenter();
        auto token = center->addObserverForName("", nullptr, [&](const pf::Notification& n) {
            // Searching backwards from position 0 can only match at the start, which makes this a
            // prefix test.
            if (n.name().rfind("com.halvorn.pelloran", 0) == 0) names.push_back(n.name());
        });
        action();
        return names;
    }
    /// Stored videos marked by a download record; -1 when the store cannot be read.
    int storedRecords() {
        auto request = pf::FetchRequest::fetchRequestWithEntityName("VLVideoItem");
        auto stored = main()->executeFetchRequest(*request, nullptr);
        // Kept apart from 0, so that an unreadable store cannot pass for one without records.
        if (!stored) return -1;
        int recorded = 0;
        for (const auto& o : *stored) recorded += std::dynamic_pointer_cast<VLBaseItem>(o)->downloading() ? 1 : 0;
        return recorded;
    }
    // Drops both references to the delegate held here before building the next one, so that later
    // fetches read what was saved. Pending main loop work runs first, while the old delegate is
    // still current.
    void restartStore() {
        pf::test::runUntilIdle();
        VLAppDelegateProvider::setCurrent(nullptr);
        delegate_.reset();
        delegate_ = std::make_shared<VLPelloranAppDelegate>(modelFactory());
        VLAppDelegateProvider::setCurrent(delegate_);
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(delegate_->persistentStoreCoordinator());
    }
};

TEST_F(OperationPerformerTest, ConfirmingAMoveOrCopyPostsTheConfirmationAndADeleteDoesNot) {
    const struct {
        long type;
        bool confirmed;
        // First call expected at the services, empty when type 0 has nothing to carry out.
        std::string sent;
    } cases[] = {{1, true, "start 1"}, {2, true, "start 2"}, {3, false, "start 3"}, {0, false, ""}};
    for (const auto& c : cases) {
        services->clear();
        auto screen = Screen::create(1);
        screen->fileProxy->setCurrentFolder(folder("/static/Data/From"));
        screen->fileProxy->setSourceFolder(folder("/static/Data/From"));
        screen->fileProxy->setDestinationFolder(folder("/static/Data/To"));
        screen->select({video("a")});
        // This only stores the type in the proxy; the batch goes out on confirmation.
        screen->performer->handleSelectedFileOperation(c.type);
        EXPECT_EQ(screen->fileProxy->fileOperationType(), c.type);
        auto names = posted([&] { screen->performer->handleStateConfirmation(); });
        bool confirmedPosted =
            std::count(names.begin(), names.end(), std::string(kVLFileOperationConfirmedNotification)) == 1;
        EXPECT_EQ(confirmedPosted, c.confirmed) << c.type;
        // The screen is told of the confirmation under the same condition as the observers: once
        // for types 1 and 2, not at all for 3 and 0.
        EXPECT_EQ(std::count(screen->calls.begin(), screen->calls.end(), "confirm"), c.confirmed ? 1 : 0) << c.type;
        // Confirming puts the type back to 0 in all four cases, a move included, whereas
        // moveSelectedItems on its own leaves it at 1.
        EXPECT_EQ(screen->fileProxy->fileOperationType(), 0) << c.type;
        auto calls = services->snapshot();
        EXPECT_EQ(calls.empty() ? "" : calls.front(), c.sent) << c.type;
        // The next case must not start with a selection left over from this one, which matters for
        // type 0, where no batch is started.
        VLDataManager::sharedInstance()->flushPlaylistLocal();
    }
}

TEST_F(OperationPerformerTest, CancellingDropsThePendingMoveOrEditOrOnlyFlushes) {
    // A pending move: the lists and proxy reset, cancelled posted with the screen, the device listing re-read.
    auto screen = Screen::create(1);
    // Type, destination and state together make up the pending move; the three checks on the proxy
    // below show each of them undone.
    screen->fileProxy->setFileOperationType(1);
    screen->fileProxy->setDestinationFolder(folder("/static/Data/To"));
    screen->fileProxy->setFileOperationState(1);
    // The content of the entry does not matter, it only makes the list non-empty so that the reset
    // can be seen.
    VLDataManager::sharedInstance()->addToMoveOrCopyListItem(pf::Dictionary{{"url", "x"}});
    pf::ObjectPtr cancelledWith;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLFileOperationCancelledNotification, nullptr, [&](const pf::Notification& n) { cancelledWith = n.object(); });
    screen->performer->handleStateCancelling();
    // Both sides must be pointers to the base object type to compare, hence the upcast by way of
    // the view controller.
    EXPECT_EQ(cancelledWith,
              std::static_pointer_cast<pf::Object>(std::static_pointer_cast<pf::ViewController>(screen)));
    EXPECT_TRUE(VLDataManager::sharedInstance()->itemsInProgressOfMoveOrCopy().empty());
    EXPECT_EQ(screen->fileProxy->destinationFolder(), nullptr);
    EXPECT_EQ(screen->fileProxy->fileOperationType(), 0);
    EXPECT_EQ(screen->fileProxy->fileOperationState(), 0);
    // Comparing the whole list also proves that neither a flush nor a change of edit mode took
    // place.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"refreshView"}));

    // Nothing pending, outside edit mode: only the flush.
    screen->calls.clear();
    // The first cancellation has already set the type back to 0, so the same screen now takes the
    // path without a pending operation.
    screen->performer->handleStateCancelling();
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"flush"}));

    // In edit mode: edit mode goes instead.
    screen->calls.clear();
    screen->editing = true;
    screen->performer->handleStateCancelling();
    // Leaving edit mode must come first; other calls may follow it, but no flush.
    EXPECT_EQ(screen->calls.front(), "dropEditing");
    EXPECT_EQ(std::count(screen->calls.begin(), screen->calls.end(), "flush"), 0);
    EXPECT_FALSE(screen->editing);
}

// A move goes to the proxy's destination folder and a copy to its current folder; both name the
// source folder.
TEST_F(OperationPerformerTest, MoveAndCopyBatchesCarryEncodedFoldersWaitingMarksAndTotals) {
    for (bool move : {true, false}) {
        services->clear();
        auto screen = Screen::create(1);
        // Three different folders, each with a space in its name, show which one the batch took
        // and that it was encoded: "To there" must arrive as "To%20there".
        screen->fileProxy->setCurrentFolder(folder("/static/Data/Here now"));
        screen->fileProxy->setSourceFolder(folder("/static/Data/From here"));
        screen->fileProxy->setDestinationFolder(folder("/static/Data/To there"));
        screen->fileProxy->setFileOperationType(move ? 1 : 2);
        screen->select({video("a"), video("b")});
        if (move) {
            screen->performer->moveSelectedItems();
        } else {
            screen->performer->copySelectedItems();
        }
        // An ASSERT, because the next line reads the first batch and would be undefined on an
        // empty list.
        ASSERT_EQ(services->batches.size(), 1u);
        const auto& batch = services->batches.front().second;
        EXPECT_EQ(batch->operationType(), move ? 1 : 2);
        EXPECT_EQ(batch->destinationFolderURL(), move ? "/static/Data/To%20there" : "/static/Data/Here%20now");
        EXPECT_EQ(batch->sourceFolderURL(), "/static/Data/From%20here");
        EXPECT_EQ(batch->totalOperations().integerValue(), 2);
        ASSERT_EQ(batch->items().size(), 2u);
        for (const pf::Value& entry : batch->items()) {
            // The entries carry the waiting mark 13 and are no longer ticked, although they come
            // from the selection.
            EXPECT_EQ(entry["currentExecutingFileOperation"].integerValue(), 13);
            EXPECT_FALSE(entry["selected"].boolValue());
        }
        EXPECT_EQ(batch->items()[0]["title"].stringValue(), "a");
        EXPECT_EQ(screen->bar->hintBar->calls, (std::vector<std::string>{move ? "prepareMove" : "prepareCopy"}));
        EXPECT_EQ(screen->fileProxy->fileOperationState(), 1);
        // The proxy forgets the source folder only after the batch has taken its URL, as the check
        // on sourceFolderURL above shows.
        EXPECT_EQ(screen->fileProxy->sourceFolder(), nullptr);
        EXPECT_EQ(screen->fileProxy->fileOperationType(), move ? 1 : 0) << "a copy resets its type at once";
        EXPECT_TRUE(VLDataManager::sharedInstance()->localPlaylists().empty());
        // Neither shared list may keep the items once the batch is handed over, or a following
        // operation would include them again.
        EXPECT_TRUE(VLDataManager::sharedInstance()->itemsInProgressOfMoveOrCopy().empty());
    }
}

// The filtering type picks the kind of deletion, and without file control none of the rows here
// sends anything. For 14 and 30 the device's revisions also decide: with the newer one type 14
// sends "start 9", without it "deleteMusicPlaylists 9", so the number stays and the call changes.
TEST_F(OperationPerformerTest, DeleteGoesByFilteringTypeAndFileControl) {
    const struct {
        unsigned long filtering;
        bool fileControl;
        bool newFileOperations;
        std::string sent;  // first call to the neighbours, "" for none
    } cases[] = {
        {14, true, true, "start 9"},
        {14, true, false, "deleteMusicPlaylists 9"},
        {30, true, true, "start 10"},
        {30, true, false, "deletePhotoPlaylists 10"},
        {18, true, false, "deleteAlbums 7"},
        {31, true, false, "deleteAlbums 6"},
        {35, true, false, "deleteAlbums 8"},
        {37, true, false, "deleteAlbums 5"},
        {18, false, false, ""},
        {1, true, false, "start 3"},
        {1, false, false, ""},
    };
    for (const auto& c : cases) {
        services->clear();
        services->fileControl = c.fileControl;
        // The set is replaced for each row, so a revision granted to one row does not reach the
        // next.
        services->revisions =
            c.newFileOperations ? std::set<std::string>{"fileOperation.psp 3"} : std::set<std::string>{};
        auto screen = Screen::create(c.filtering);
        auto a = video("a"), b = video("b");
        screen->select({a, b});
        screen->performer->deleteSelectedItems();
        auto calls = services->snapshot();
        EXPECT_EQ(calls.empty() ? "" : calls.front(), c.sent) << c.filtering << " " << c.fileControl;
        // Rows that send nothing have no batch to look at, and front() on an empty list would be
        // undefined.
        if (!c.sent.empty()) {
            const auto& batch = services->batches.front().second;
            EXPECT_EQ(batch->items().size(), 2u);
            EXPECT_EQ(batch->totalOperations().integerValue(), 2);
            // Read from the model item itself and not from the batch entry: the waiting mark is
            // set on the object the lists show.
            EXPECT_EQ(a->currentExecutingFileOperation(), c.filtering != 0 ? 13 : 0);
        }
        // State 1 and the flushed selection are expected for every row, also where file control is
        // off and nothing was sent.
        EXPECT_EQ(screen->fileProxy->fileOperationState(), 1) << c.filtering;
        EXPECT_TRUE(VLDataManager::sharedInstance()->localPlaylists().empty()) << "the selection is flushed";
    }
}

// Two ways past the batch: a playlist without file control is deleted by its own URL, and
// filtering type 9 sends no batch even with file control.
TEST_F(OperationPerformerTest, PlaylistDeletionWithoutFileControlAndFavouritesSendNoBatch) {
    services->fileControl = false;
    auto screen = Screen::create(14);
    auto playlist = VLMusicPlaylistItem::playlistItem(main());
    playlist->setUrl("/static/Data/Playlists/Road.m3u");
    screen->select({playlist});
    screen->performer->deleteSelectedItems();
    EXPECT_EQ(services->snapshot(), (std::vector<std::string>{"deleteMusic /static/Data/Playlists/Road.m3u"}));
    // The spinner is requested exactly once for the deletion.
    EXPECT_EQ(std::count(screen->calls.begin(), screen->calls.end(), "spinner"), 1);

    services->clear();
    services->fileControl = true;
    auto favourites = Screen::create(9);
    favourites->select({video("pinned")});
    favourites->performer->deleteSelectedItems();
    EXPECT_TRUE(services->batches.empty()) << "nothing goes to the device";
    // The state stays 0 here, unlike the rows of the table test, which end at 1 even when nothing
    // is sent.
    EXPECT_EQ(favourites->fileProxy->fileOperationState(), 0);
}

// With no screen there is no filtering type to choose by, so the deletion goes out as type 3, the
// same call as for filtering type 1 with file control. The item is ticked and listed by hand, as
// there is no screen to select it.
TEST_F(OperationPerformerTest, APerformerWithoutScreenDeletesTheSelectionAsAPlainBatch) {
    auto performer = VLOperationPerformer::create();
    auto a = video("a");
    a->setSelected(true);
    VLDataManager::sharedInstance()->addLocalPlaylistItem(a);
    performer->deleteSelectedItems();
    EXPECT_EQ(services->snapshot(), (std::vector<std::string>{"start 3"}));
    EXPECT_TRUE(VLDataManager::sharedInstance()->localPlaylists().empty());
}

// The list holds two items, one of them ticked. The totals count both: 2 source items, 1 complete
// and 1 failed, shown as "2/1/1" in the hint bar and repeated in the activity.
TEST_F(OperationPerformerTest, LocalDeletionCountsItsOutcomeAndRecordsTheActivity) {
    auto screen = Screen::create(8);
    screen->local = true;
    auto kept = video("kept");
    auto gone = video("gone");
    screen->select({gone});
    kept->setSelected(false);
    VLDataManager::sharedInstance()->addLocalPlaylistItem(kept);  // listed but not ticked
    screen->performer->deleteSelectedItems();
    EXPECT_EQ(screen->bar->hintBar->calls, (std::vector<std::string>{"prepareDelete", "outcome 2/1/1"}));
    ASSERT_EQ(services->activities.size(), 1u);
    EXPECT_EQ(services->count("activity 6 6"), 1u);
    const pf::Dictionary& info = services->activities.front();
    // The activity is recorded once the work is over, so it is already marked as not in progress.
    EXPECT_EQ(info["isInProgress"].integerValue(), 0);
    EXPECT_EQ(info["failedOperations"].integerValue(), 1);
    EXPECT_EQ(info["nrOfCompleteItems"].integerValue(), 1);
    EXPECT_EQ(info["nrOfSourceItems"].integerValue(), 2);
    EXPECT_EQ(info["operationType"].integerValue(), 3);
    EXPECT_EQ(services->count("cancelUploads 1"), 1u);
    EXPECT_TRUE(services->batches.empty());
    // The refresh must be the last call, so that the list is redrawn after the deletion.
    EXPECT_EQ(screen->calls.back(), "refreshView");
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylists().size(), 2u) << "not flushed here";
}

TEST_F(OperationPerformerTest, DownloadsWriteTheirRecordsOnTheThreadedContextAndSaveThemOnce) {
    // The size of 3 matches the three bytes written below, which lets the item count as completely
    // downloaded.
    auto a = video("a"), b = video("b"), done = video("done", 3);
    // The third is already on the phone.
    const std::string path = done->downloadDestinationURLString();
    pf::FileManager::defaultManager()->createDirectoryAtPath(pf::stringByDeletingLastPathComponent(path), true);
    ASSERT_TRUE(pf::FileManager::defaultManager()->createFileAtPath(path, pf::Data{1, 2, 3}));
    ASSERT_TRUE(done->isCompletelyDownloaded());
    // The items must be in the store before another context writes records for them.
    ASSERT_TRUE(main()->save(nullptr));
    auto screen = Screen::create(1);
    screen->select({a, b, done});
    screen->performer->downloadSelectedItems();
    // An empty block used as a barrier: it waits its turn behind the work already queued on the
    // threaded context.
    threaded()->performBlockAndWait([] {});  // the records are written
    EXPECT_TRUE(a->downloading());
    EXPECT_FALSE(done->downloading());
    EXPECT_FALSE(a->selected());
    EXPECT_TRUE(VLDataManager::sharedInstance()->localPlaylists().empty());
    // restoreDownload is the last call of the chain, so waiting for it also waits for both
    // records. The limit keeps a missing call from hanging the test.
    ASSERT_TRUE(pf::test::runUntil([&] { return services->count("restoreDownload") == 1; }, 10))
        << testing::PrintToString(services->snapshot()) << a->downloading() << b->downloading();
    EXPECT_EQ(services->snapshot(), (std::vector<std::string>{"record a", "record b", "restoreDownload"}))
        << "records off the main thread, none for the one on the phone";

    restartStore();
    EXPECT_EQ(storedRecords(), 2) << "the records reached the store file";
}

// The huge item comes last on purpose: if saving hung on the last item being recorded, the record
// of the first would be lost.
TEST_F(OperationPerformerTest, RecordsAreSavedWhenTheLastItemIsSkippedAndAFullDiskStopsOnlyThatItem) {
    auto a = video("a");
    // 2^62 bytes, about 4.6 million terabytes, is more than a disk has free and still fits the
    // signed size.
    auto huge = video("huge", 1ULL << 62);
    ASSERT_TRUE(main()->save(nullptr));
    auto screen = Screen::create(1);
    screen->select({a, huge});
    screen->performer->downloadSelectedItems();
    threaded()->performBlockAndWait([] {});  // the records are written
    ASSERT_TRUE(pf::test::runUntil([&] { return services->count("restoreDownload") == 1; }, 10));
    EXPECT_FALSE(huge->downloading()) << "the flag goes back";
    EXPECT_TRUE(a->downloading());
    // One item without room gives one alert, and the download of the other goes on.
    EXPECT_EQ(alerttest::queuedTags().size(), 1u);
    ASSERT_FALSE(alerttest::queued().empty());
    EXPECT_EQ(alerttest::queued().front().title, "Device is full");

    restartStore();
    EXPECT_EQ(storedRecords(), 1) << "the record of the first item is saved though the last one was skipped";
}

TEST_F(OperationPerformerTest, SharingNeedsExactlyOneItemAndUploadsFallBackToTheUploadFolder) {
    auto screen = Screen::create(1);
    screen->select({video("a"), video("b")});
    screen->performer->downloadItemForSharing();
    // With two items the call does nothing and leaves the selection alone, which is why the list
    // is flushed by hand afterwards.
    EXPECT_TRUE(services->snapshot().empty());
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylists().size(), 2u);
    VLDataManager::sharedInstance()->flushPlaylistLocal();

    auto one = video("one");
    screen->select({one});
    screen->performer->downloadItemForSharing();
    EXPECT_EQ(services->count("sharing /static/Data/Videos/one"), 1u);
    EXPECT_EQ(services->count("sharingItem one"), 1u);
    // Sharing also sets the downloading flag of the item.
    EXPECT_TRUE(one->downloading());

    // Upload: the screen's folder has no name and the item no containing folder.
    services->clear();
    auto uploader = Screen::create(8);
    uploader->fileProxy->setCurrentFolder(VLFolderItem::folderWithName(std::string(), "/static/Data"));
    auto phone = video("phone");
    uploader->select({phone});
    uploader->performer->uploadSelectedItems();
    ASSERT_TRUE(pf::test::runUntil([&] { return services->count("upload ") == 1; }, 10));
    // The part after the @ is the target folder, here the fallback name, since neither screen nor
    // item supplies one.
    EXPECT_EQ(services->count("upload phone@Upload"), 1u) << "on a background queue";
    EXPECT_EQ(services->count("isUploading YES"), 1u);
    EXPECT_EQ(std::count(uploader->calls.begin(), uploader->calls.end(), "uploadProgress"), 1);
    EXPECT_TRUE(VLDataManager::sharedInstance()->localPlaylists().empty());

    // Nothing selected: nothing starts. (A late record of the steps before, from their background work, may
    // still come in: only what these two calls would start counts.)
    services->clear();
    uploader->performer->uploadSelectedItems();
    uploader->performer->saveToCameraRollSelectedItems();
    for (const char* started : {"upload", "isUploading", "save"})
        EXPECT_EQ(services->count(started), 0u) << started << ": " << ::testing::PrintToString(services->snapshot());
}

// Choosing the criterion already in use switches the direction between 1 and 2, so a second call
// restores it. The expected value is worked out from the starting mode and holds for either.
TEST_F(OperationPerformerTest, TheCurrentSortCriterionFlipsTheDirectionAndNamingFieldsStopAt250) {
    auto screen = Screen::create(1);
    screen->display->setContentType(1);
    const long criterion = screen->display->contentOrderCriteria();
    const long mode = screen->display->contentOrderMode();
    screen->performer->updateForContentOrderCriteria(criterion);
    EXPECT_EQ(screen->display->contentOrderMode(), mode == 1 ? 2 : 1);
    screen->performer->updateForContentOrderCriteria(criterion);
    EXPECT_EQ(screen->display->contentOrderMode(), mode);

    auto field = pf::TextField::create();
    field->setTag(10);
    field->setText(std::string(239, 'x'));
    // Ranges are position and length. Adding one character to 239 gives 240 and is accepted;
    // adding one to 240 is refused.
    EXPECT_TRUE(screen->performer->shouldChangeCharactersInRange(field, {239, 0}, "y"));
    field->setText(std::string(240, 'x'));
    EXPECT_FALSE(screen->performer->shouldChangeCharactersInRange(field, {240, 0}, "y"));
    // Replacing the last character with nothing must pass at the limit, or a full field could not
    // be shortened.
    EXPECT_TRUE(screen->performer->shouldChangeCharactersInRange(field, {239, 1}, ""));
}

TEST_F(OperationPerformerTest, SelectModeNeedsFileControlAndItems) {
    auto screen = Screen::create(1);
    // A type left over from before must be cleared when select mode starts.
    screen->fileProxy->setFileOperationType(3);
    EXPECT_TRUE(screen->performer->prepareScreenForActionSelectionState());
    EXPECT_EQ(screen->fileProxy->fileOperationType(), 0);
    screen->available = false;
    EXPECT_FALSE(screen->performer->prepareScreenForActionSelectionState());
    // Items are made available again, so that the next refusal can only come from file control.
    screen->available = true;
    services->fileControl = false;
    EXPECT_FALSE(screen->performer->prepareScreenForActionSelectionState());

    screen->items = {video("a"), video("b")};
    // Takes the items of the screen into the shared list. File control is still off here, so
    // selecting all does not depend on it.
    screen->performer->prepareScreenForSelectAllState();
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylists().size(), 2u);
    screen->performer->prepareScreenForDeselectAllState();
    EXPECT_TRUE(VLDataManager::sharedInstance()->localPlaylists().empty());
    // Deselecting has to untick the items as well as empty the list, because the flag lives on the
    // item.
    EXPECT_FALSE(screen->items[0]->selected());
}

}  // namespace
}  // namespace performertest
