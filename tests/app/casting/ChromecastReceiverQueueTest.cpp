/*
 * Drives the controller's queue calls against a model receiver and compares three things: the
 * requests the receiver logged, the toasts on screen and the answers given to completions. Most
 * tests first put a queue on the receiver, clear toasts and log, make one call, and then look at
 * the request before settling and at the resulting state after it. That order matters, because
 * some answers come as soon as a request is sent or refused, while the controller's index, count
 * and repeat mode are read back once the receiver has replied. Queue positions are indexes on the
 * controller's side but item ids in the requests, so expectations translate between the two. The
 * last test stands apart and checks how songs and videos are described to a receiver.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/casting/CastMediaInformation+VLAdditions.h"
#include "app/casting/ChromecastDeviceController.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/URL.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastMediaMetadata.h"
#include "tests/app/casting/CastingTestSupport.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

using casttest::CastingTest;
using casttest::settleCast;

// These texts are compared whole with the toasts, so a change of wording in the controller has to
// be made here too.
constexpr char kQueueNoCompatible[] = "No compatible items in queue.";
constexpr char kQueueSkipped[] = "Incompatible items from queue were skipped.";
constexpr char kQueueNotSupported[] = "Items not supported. Skipping them.";

// The content type is the same for every entry, even one ending in mp3 or mov, so whatever the
// controller decides about compatibility in these tests has to come from the address.
pf::CastMediaInformationPtr queueTestMedia(const std::string& address) {
    return pf::CastMediaInformation::create(address, pf::kCastMediaStreamTypeNone, "video/mp4", nullptr, 0);
}

/// Entries "http://127.0.0.1:9/<i>.<extension>" for each extension.
std::vector<pf::CastMediaInformationPtr> queueTestEntries(const std::vector<std::string>& extensions) {
    std::vector<pf::CastMediaInformationPtr> out;
    // Numbering starts at 0 on each call, so the number in an address is the place in its own list
    // and not necessarily in the receiver's queue.
    for (std::size_t i = 0; i < extensions.size(); ++i)
        out.push_back(queueTestMedia("http://127.0.0.1:9/" + std::to_string(i) + "." + extensions[i]));
    return out;
}

// Reports a fixed controller as the current one, which gives the code under test a screen whose
// modal views it can dismiss.
class RootScreenServices : public NullControllerQueryServices {
public:
    explicit RootScreenServices(Controller root) : root_(std::move(root)) {}
    Controller currentViewController() const override { return root_; }

private:
    Controller root_;
};

class ChromecastReceiverQueueTest : public CastingTest {
protected:
    void SetUp() override {
        CastingTest::SetUp();
        // Every test here starts connected, and one that needs the opposite disconnects itself.
        connectToReceiver();
    }
    void TearDown() override {
        // The provider is static and would carry a test's services, and the root screen they hold,
        // into the next test. Clearing it is harmless for tests that never set it.
        VLControllerQueryServicesProvider::setCurrent(nullptr);
        CastingTest::TearDown();
    }

    /// A queue on the receiver playing the entry at `current`, settled, toasts and log cleared.
    void queueOnReceiver(const std::vector<std::string>& extensions, long current) {
        // Loads from index 0 and then jumps, so the first entry and the one at `current` both have
        // to be compatible. Otherwise the controller would pick a later entry and the index
        // assertion below would fail.
        controller->playMediaItems(queueTestEntries(extensions), 0, nullptr);
        settleCast();
        if (current > 0) {
            controller->jumpToQueueItemAtIndex(current, nullptr);
            settleCast();
        }
        ASSERT_EQ(controller->currentItemIdx(), current);
        clearToasts();
        // The set-up sends a QUEUE_LOAD and, for a current index above 0, a QUEUE_UPDATE. Without
        // clearing them, jumps() would count the set-up's own jump.
        receiver->clearLog();
    }
    void clearToasts() {
        // The cast picks out toast views, so the rest of the window's content stays in place.
        for (const auto& view : pf::UITestDriver::keyWindow()->subviews())
            if (std::dynamic_pointer_cast<VLToastNotificationView>(view)) view->removeFromSuperview();
    }
    // Reads the receiver's order at the moment of the call, without a range check: the index must
    // lie inside the queue. After a move or removal the same index may give another id.
    long itemIDAt(long index) const { return receiver->queueItemIDs()[static_cast<std::size_t>(index)]; }
    // QUEUE_UPDATE carries changes of the repeat mode as well as jumps, so the repeat mode test
    // reads its request through this too.
    std::vector<pf::Dictionary> jumps() const { return receiver->mediaRequests("QUEUE_UPDATE"); }
};

TEST_F(ChromecastReceiverQueueTest, CompatibilityGoesByTheLastDotPieceOfTheAddress) {
    struct Case {
        const char* address;
        bool compatible;
    };
    // What follows the last dot must match as a whole, in either case. "song.Mp3" gives "Mp3" and
    // passes; "My.Videos/clip" gives "Videos/clip" and "song.mp3?download=1" gives
    // "mp3?download=1", and both fail. An address without a dot has no piece to match.
    const Case cases[] = {
        {"http://127.0.0.1/Music/song.Mp3", true},
        {"http://127.0.0.1/Videos/clip.MOV", false},
        {"http://127.0.0.1/My.Videos/clip", false},
        {"http://127.0.0.1/Music/song.mp3?download=1", false},
        {"http://127.0.0.1/Music/noextension", false},
        {"http://127.0.0.1/v.webm", true},
        {"http://127.0.0.1/p.JPEG", true},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto item = pf::CastQueueItem::create(queueTestMedia(c.address), true, 0, 0);
        EXPECT_EQ(controller->isMediaItemCompatibleWithChromecast(item), c.compatible);
    }
    // An item without media information and a missing item both count as incompatible, so callers
    // may ask about either.
    EXPECT_FALSE(controller->isMediaItemCompatibleWithChromecast(pf::CastQueueItem::create(nullptr, true, 0, 0)));
    EXPECT_FALSE(controller->isMediaItemCompatibleWithChromecast(nullptr));
}

TEST_F(ChromecastReceiverQueueTest, ANewQueueStartsAtTheFirstCompatibleEntryAndKeepsTheOthers) {
    std::vector<bool> answers;
    // The start index 2 is a mov, so the search moves on to the mkv at 3. The mov entry still goes
    // to the receiver: all five are sent, and the start index alone changes.
    controller->playMediaItems(queueTestEntries({"mp4", "mp3", "mov", "mkv", "wav"}), 2,
                               [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, std::vector<bool>{true}) << "answered at once";
    EXPECT_EQ(toastMessages(), std::vector<std::string>{kQueueSkipped});
    auto loads = receiver->mediaRequests("QUEUE_LOAD");
    ASSERT_EQ(loads.size(), 1u);
    const pf::Value load(loads[0]);
    EXPECT_EQ(load["items"].count(), 5u);
    EXPECT_EQ(load["startIndex"].integerValue(), 3);
    EXPECT_FALSE(loads[0].contains("repeatMode")) << "the receiver keeps its own";
    // Entries of a new queue preload and play by themselves from the beginning. They carry no item
    // id, and the tests later read the ids from the receiver.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(load["items"][i]["preloadTime"].doubleValue(), 2);
        EXPECT_TRUE(load["items"][i]["autoplay"].boolValue());
        EXPECT_DOUBLE_EQ(load["items"][i]["startTime"].doubleValue(), 0);
        EXPECT_TRUE(load["items"][i]["itemId"].isNone());
    }
    settleCast();
    // The count and index can be read back only once the receiver's status has come in, hence the
    // settling first.
    EXPECT_EQ(controller->numberOfQueueItems(), 5);
    EXPECT_EQ(controller->currentItemIdx(), 3);
    EXPECT_EQ(controller->mediaInformationForItemAtIndex(3)->contentID(), "http://127.0.0.1:9/3.mkv");
}

TEST_F(ChromecastReceiverQueueTest, AQueueFromACompatibleFirstEntryShowsNoToast) {
    // The mov after the start is no reason for a toast. It is shown when the search has to pass
    // over entries to find its start, and here index 0 plays at once.
    controller->playMediaItems(queueTestEntries({"mp3", "mov"}), 0, nullptr);
    EXPECT_TRUE(toastMessages().empty());
    EXPECT_EQ(receiver->mediaRequests("QUEUE_LOAD")[0]["startIndex"].integerValue(), 0);
}

TEST_F(ChromecastReceiverQueueTest, NothingCompatibleFromTheStartSendsNothing) {
    bool answered = false;
    // From index 1 there are only mov and avi. The mp3 at index 0 would play, but the search runs
    // forward and does not wrap around. The completion is left uncalled, so a caller cannot rely
    // on it to learn of this case.
    controller->playMediaItems(queueTestEntries({"mp3", "mov", "avi"}), 1, [&](bool) { answered = true; });
    EXPECT_EQ(toastMessages(), std::vector<std::string>{kQueueNoCompatible});
    EXPECT_TRUE(receiver->mediaRequests("QUEUE_LOAD").empty());
    EXPECT_FALSE(answered);
}

TEST_F(ChromecastReceiverQueueTest, AppendedEntriesGoToTheEndWithoutPreload) {
    queueOnReceiver({"mp3", "mp3"}, 0);
    std::vector<bool> answers;
    // The mov is appended along with the wav, so the queue grows from two entries to four:
    // appending does not filter.
    controller->enqueueMediaItems(queueTestEntries({"mov", "wav"}), [&](bool ok) { answers.push_back(ok); });
    auto inserts = receiver->mediaRequests("QUEUE_INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    // Leaving out insertBefore is what puts the entries at the end. The preload time is 0 here,
    // against 2 for the entries of a new queue.
    EXPECT_FALSE(inserts[0].contains("insertBefore"));
    EXPECT_DOUBLE_EQ(pf::Value(inserts[0])["items"][0]["preloadTime"].doubleValue(), 0);
    settleCast();
    EXPECT_EQ(answers, std::vector<bool>{true});
    // The appended list numbers its own entries, so its second one is 1.wav although it sits at
    // index 3 of the queue.
    EXPECT_EQ(receiver->queueContentIDs().back(), "http://127.0.0.1:9/1.wav");
    EXPECT_EQ(controller->numberOfQueueItems(), 4);
}

TEST_F(ChromecastReceiverQueueTest, StepsStopAtTheEndsOfTheQueue) {
    queueOnReceiver({"mp3", "mp3", "mp3"}, 2);
    bool answered = false;
    // Index 2 is the last of three, so there is no next entry. The step shows the toast and leaves
    // the completion uncalled, as the step back from index 0 does further down.
    controller->playNextQueueItemWithCompletion([&](bool) { answered = true; });
    EXPECT_EQ(toastMessages(), std::vector<std::string>{kQueueNoCompatible});
    clearToasts();

    queueOnReceiver({"mp3", "mp3", "mp3"}, 0);
    controller->playPreviousQueueItemWithCompletion([&](bool) { answered = true; });
    EXPECT_EQ(toastMessages(), std::vector<std::string>{kQueueNoCompatible});
    EXPECT_TRUE(jumps().empty());
    EXPECT_FALSE(answered);
}

TEST_F(ChromecastReceiverQueueTest, StepsJumpOverIncompatibleEntries) {
    // From index 0 the entries at 1 and 2 cannot play, so a single step lands on 3. One request
    // goes straight there instead of one for each entry passed.
    queueOnReceiver({"mp3", "mov", "avi", "mp3", "mp3"}, 0);
    std::vector<bool> answers;
    controller->playNextQueueItemWithCompletion([&](bool ok) { answers.push_back(ok); });
    ASSERT_EQ(jumps().size(), 1u);
    EXPECT_EQ(jumps()[0]["currentItemId"].integerValue(), itemIDAt(3)) << "three ahead";
    EXPECT_EQ(toastMessages(), std::vector<std::string>{kQueueSkipped});
    settleCast();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(controller->currentItemIdx(), 3);

    clearToasts();
    receiver->clearLog();
    // The way back skips as well: from 3 past the avi and the mov to 0, with the same toast.
    controller->playPreviousQueueItemWithCompletion(nullptr);
    ASSERT_EQ(jumps().size(), 1u);
    EXPECT_EQ(jumps()[0]["currentItemId"].integerValue(), itemIDAt(0));
    EXPECT_EQ(toastMessages(), std::vector<std::string>{kQueueSkipped});

    settleCast();
    clearToasts();
    receiver->clearLog();
    // Steps from 0 to 3 again, to stand directly before a compatible entry. The step after it,
    // from 3 to 4, passes over nothing and so shows no toast.
    controller->playNextQueueItemWithCompletion(nullptr);
    EXPECT_EQ(jumps()[0]["currentItemId"].integerValue(), itemIDAt(3));
    settleCast();
    clearToasts();
    controller->playNextQueueItemWithCompletion(nullptr);
    EXPECT_TRUE(toastMessages().empty()) << "the very next entry: no toast";
}

TEST_F(ChromecastReceiverQueueTest, AJumpToAnIncompatibleEntryTakesTheNextThatPlays) {
    queueOnReceiver({"mp3", "mov", "mp3", "avi"}, 0);
    // The mov at index 1 is replaced by the mp3 at 2. The toast differs from the one for a step,
    // because here the entry that was asked for is itself the one that cannot play.
    controller->jumpToQueueItemAtIndex(1, nullptr);
    ASSERT_EQ(jumps().size(), 1u);
    EXPECT_EQ(jumps()[0]["currentItemId"].integerValue(), itemIDAt(2));
    EXPECT_EQ(toastMessages(), std::vector<std::string>{kQueueNotSupported});
    settleCast();

    clearToasts();
    receiver->clearLog();
    bool answered = false;
    // The avi at index 3 is the last entry, so no later one can take its place. The media is
    // paused, no jump is sent and the completion stays uncalled, unlike the indexes outside the
    // queue below, which are answered with false.
    controller->jumpToQueueItemAtIndex(3, [&](bool) { answered = true; });
    EXPECT_TRUE(jumps().empty());
    EXPECT_EQ(receiver->mediaRequests("PAUSE").size(), 1u) << "nothing left to play: the media pauses";
    EXPECT_EQ(toastMessages(), std::vector<std::string>{kQueueNoCompatible});
    EXPECT_FALSE(answered);

    std::vector<bool> answers;
    // Four entries allow the indexes 0 to 3. The value that stands for "not found" is refused too,
    // so the result of a failed search may be passed on.
    for (long index : {-1L, 4L, kVLChromecastNotFoundIndex})
        controller->jumpToQueueItemAtIndex(index, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false}));
}

TEST_F(ChromecastReceiverQueueTest, AMovedEntryGoesBeforeTheRightNeighbour) {
    // One move: the entry at `from` shall end up at `to`, and `beforeIndex` names its new right
    // neighbour by its place in the order before the move.
    struct Case {
        long from;
        long to;
        long beforeIndex;  // -1: to the end
    };
    // Moving forward, the neighbour is the one after the target, because taking the entry out
    // shifts the others down. In a b c d e f, b moves from 1 to 3 by going before e, old index 4,
    // which gives a c d b e f. Moving backward nothing shifts before the target, so 4 to 1 goes
    // before old index 1. A move to index 5 has no right neighbour.
    for (const Case& c : {Case{1, 3, 4}, Case{4, 1, 1}, Case{2, 5, -1}, Case{0, 5, -1}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        queueOnReceiver({"mp3", "mp3", "mp3", "mp3", "mp3", "mp3"}, 0);
        // Taken before the move, since the expected ids refer to the old order and the receiver's
        // list changes once the request is handled.
        std::vector<long> ids = receiver->queueItemIDs();
        std::vector<bool> answers;
        controller->moveItemFromIndex(c.from, c.to, [&](bool ok) { answers.push_back(ok); });
        auto moves = receiver->mediaRequests("QUEUE_REORDER");
        ASSERT_EQ(moves.size(), 1u);
        const pf::Value move(moves[0]);
        ASSERT_EQ(move["itemIds"].count(), 1u);
        EXPECT_EQ(move["itemIds"][0].integerValue(), ids[static_cast<std::size_t>(c.from)]);
        if (c.beforeIndex < 0)
            EXPECT_FALSE(moves[0].contains("insertBefore"));
        else
            EXPECT_EQ(move["insertBefore"].integerValue(), ids[static_cast<std::size_t>(c.beforeIndex)]);
        settleCast();
        EXPECT_EQ(answers, std::vector<bool>{true});
        // The receiver's own order: the entry now sits at the target index.
        EXPECT_EQ(receiver->queueItemIDs()[static_cast<std::size_t>(c.to)], ids[static_cast<std::size_t>(c.from)]);
    }
    std::vector<bool> answers;
    // Six entries end at index 5, so 6 is one past the last valid target. Both calls are answered
    // without settling, as no reply from the receiver is awaited.
    controller->moveItemFromIndex(0, 6, [&](bool ok) { answers.push_back(ok); });
    controller->moveItemFromIndex(-1, 2, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(ChromecastReceiverQueueTest, EntriesAreRemovedOneOrAll) {
    queueOnReceiver({"mp3", "mp3", "mp3"}, 0);
    const std::vector<long> ids = receiver->queueItemIDs();
    std::vector<bool> answers;
    controller->removeQueueItemWithAtIndex(1, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(pf::Value(receiver->mediaRequests("QUEUE_REMOVE")[0])["itemIds"][0].integerValue(), ids[1]);
    // This second call is answered first: index 3 lies outside the queue and is refused on the
    // spot, while the removal before it waits for the receiver. The answers therefore read false,
    // true.
    controller->removeQueueItemWithAtIndex(3, [&](bool ok) { answers.push_back(ok); });
    settleCast();
    EXPECT_EQ(answers, (std::vector<bool>{false, true})) << "the index outside the queue is answered at once";
    // The remaining entries keep their ids. They are not renumbered when the one between them
    // goes.
    EXPECT_EQ(receiver->queueItemIDs(), (std::vector<long>{ids[0], ids[2]}));

    answers.clear();
    controller->removeQueueItemsWithCompletion([&](bool ok) { answers.push_back(ok); });
    // The log still holds the removal of the single entry, so the latest request is taken. It
    // names both remaining ids at once.
    const pf::Value all(receiver->mediaRequests("QUEUE_REMOVE").back());
    EXPECT_EQ(all["itemIds"].count(), 2u);
    settleCast();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(controller->numberOfQueueItems(), 0);
    // With the queue empty there is nothing to remove, and the call is answered with false without
    // settling.
    controller->removeQueueItemsWithCompletion([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST_F(ChromecastReceiverQueueTest, TheRepeatModeIsReadAndSet) {
    queueOnReceiver({"mp3", "mp3"}, 0);
    EXPECT_EQ(controller->repeatMode(), pf::kCastMediaRepeatModeOff);
    std::vector<bool> answers;
    // 0 is what repeatMode() gives when there is no media status, and it is refused as a mode to
    // set.
    controller->setRepeatMode(0, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(jumps().empty()) << "nothing is sent for mode 0";
    controller->setRepeatMode(pf::kCastMediaRepeatModeAll, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, true})) << "answered when sent";
    EXPECT_EQ(jumps()[0]["repeatMode"].stringValue(), "REPEAT_ALL");
    // The completion has already reported success, but that means the request was sent. The
    // controller's own repeat mode is read after the receiver has answered with a new status.
    settleCast();
    EXPECT_EQ(controller->repeatMode(), pf::kCastMediaRepeatModeAll);
}

TEST_F(ChromecastReceiverQueueTest, TheIndexAndRepeatModeChangeWithTheMediaStatus) {
    // Declared before the two observations, so it is destroyed after them and the callbacks never
    // write to a list that is gone.
    std::vector<std::string> changed;
    auto index = controller->observe("currentItemIdx", 0,
                                     [&](pf::Observable*, const pf::Dictionary&) { changed.push_back("index"); });
    auto repeat = controller->observe("repeatMode", 0,
                                      [&](pf::Observable*, const pf::Dictionary&) { changed.push_back("repeat"); });
    queueOnReceiver({"mp3", "mp3"}, 1);
    // Looks for at least one change of each key instead of an exact sequence, since loading and
    // then jumping can bring several status updates.
    EXPECT_NE(std::find(changed.begin(), changed.end(), "index"), changed.end());
    EXPECT_NE(std::find(changed.begin(), changed.end(), "repeat"), changed.end());
}

TEST_F(ChromecastReceiverQueueTest, WithoutAStatusTheQueueIsEmpty) {
    // Undoes the connection made in SetUp. Without a status each query falls back to a value
    // callers can test for: the not-found index, a count of 0, repeat mode 0 or a null pointer.
    controller->disconnectFromDevice();
    settleCast();
    EXPECT_EQ(controller->currentItemIdx(), kVLChromecastNotFoundIndex);
    EXPECT_EQ(controller->numberOfQueueItems(), 0);
    EXPECT_EQ(controller->repeatMode(), 0);
    EXPECT_EQ(controller->mediaInformationForItemAtIndex(0), nullptr);
    EXPECT_EQ(controller->previousCompatibleIndexFromQueue(), kVLChromecastNotFoundIndex);
    bool answered = false;
    // Having no queue looks the same to the user as having no further entry: the toast appears and
    // the completion is left uncalled.
    controller->playNextQueueItemWithCompletion([&](bool) { answered = true; });
    EXPECT_EQ(toastMessages(), std::vector<std::string>{kQueueNoCompatible});
    EXPECT_FALSE(answered);
}

TEST_F(ChromecastReceiverQueueTest, AnUnsupportedLastEntryStopsAndDismissesTheModalScreens) {
    auto modal = std::make_shared<pf::ViewController>();
    root->presentViewController(modal, false, nullptr);
    // Lets the presentation finish, so the modal screen is really in place before the test expects
    // it to be dismissed.
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(root->presentedViewController(), modal);
    // Makes the root screen the current one for the code under test. TearDown takes it away again.
    VLControllerQueryServicesProvider::setCurrent(std::make_shared<RootScreenServices>(root));

    // Index 2 is the last entry, so there is nothing to move on to when the receiver reports the
    // medium as unsupported. The result is then a STOP and no jump.
    queueOnReceiver({"mp3", "mp3", "mp3"}, 2);
    receiver->sendMessage(kVLChromecastMessageNamespace, "unsupported");
    settleCast();
    pf::UITestDriver::advance(1);
    EXPECT_EQ(receiver->mediaRequests("STOP").size(), 1u);
    EXPECT_TRUE(jumps().empty());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(toastMessages(), std::vector<std::string>{"Next item is unsupported. Skipping it."});
}

// Needs no fixture: the builders are free functions that turn their arguments into media
// information without a connection.
TEST(CastMediaInformationAdditionsTest, SongsAndVideosCarryTheirMetadataType) {
    auto url = pf::URL::URLWithString("http://127.0.0.1:9/Music/a.mp3");
    auto thumb = pf::URL::URLWithString("http://127.0.0.1:9/Music/a.png");
    // The song has no title but a subtitle, and the video below has the reverse, so each empty
    // text is shown to be left out without affecting the other.
    auto song = mediaInfoWithSongURL(url, thumb, "", "Artist - Album", "audio/mp3");
    ASSERT_TRUE(song);
    EXPECT_EQ(song->contentID(), "http://127.0.0.1:9/Music/a.mp3");
    EXPECT_EQ(song->streamType(), pf::kCastMediaStreamTypeNone);
    EXPECT_EQ(song->contentType(), "audio/mp3");
    EXPECT_EQ(song->streamDuration(), 0);
    EXPECT_TRUE(song->customData().isNone());
    EXPECT_EQ(song->metadata()->metadataType(), pf::kCastMediaMetadataTypeMusicTrack);
    EXPECT_FALSE(song->metadata()->containsKey(pf::kCastMetadataKeyTitle)) << "an empty title is left out";
    EXPECT_EQ(song->metadata()->stringForKey(pf::kCastMetadataKeySubtitle), "Artist - Album");
    ASSERT_EQ(song->metadata()->images().size(), 1u);
    // The thumbnail's size is fixed at 200 by 100. Only its address is passed in, so the numbers
    // do not come from the picture.
    EXPECT_EQ(song->metadata()->images()[0], (pf::CastImage{"http://127.0.0.1:9/Music/a.png", 200, 100}));

    auto video = mediaInfoWithVideoURL(url, nullptr, "Movie", "", "video/mp4");
    EXPECT_EQ(video->metadata()->metadataType(), pf::kCastMediaMetadataTypeMovie);
    EXPECT_EQ(video->metadata()->stringForKey(pf::kCastMetadataKeyTitle), "Movie");
    EXPECT_FALSE(video->metadata()->containsKey(pf::kCastMetadataKeySubtitle));
    // A null thumbnail gives an empty image list, not an entry without an address.
    EXPECT_TRUE(video->metadata()->images().empty());

    // The media address is the one argument that cannot be missing here: without it the result is
    // null, however complete the others are, so callers have to check before use.
    EXPECT_EQ(mediaInfoWithSongURL(nullptr, thumb, "A", "B", "audio/mp3"), nullptr);
}

}  // namespace
