// Playlists and slideshows: the performer's naming dialogue over the alert
// queue, and the playlist operation handler's one pending block, its
// observers and its picker.

#include <gtest/gtest.h>

#include "app/content/PerformerTestSupport.h"
#include "app/content/VLPlaylistOperationHandler.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/toolkit/VLTextfieldAlertView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"

namespace performertest {
namespace {

// Drives a performer and a playlist operation handler against recorded test services and checks
// what they send, queue as alerts or report. In the performer tests a name goes in, a refusal is
// queued as an alert, and answering that alert with answer() may queue a naming prompt, which
// textAlert() finds. In the handler tests a request leaves one completion block pending, and a
// posted finished or failed notification runs it, which adds a line to outcomes. The tests share
// the services' log, the alert queue and the default notification center, so several of them clear
// a log or the queue between steps.
class PlaylistOperationsTest : public PerformerTest {
protected:
    std::shared_ptr<VLMusicPlaylistItem> playlist(const std::string& url = "/static/Data/Playlists/Road.m3u") {
        auto p = VLMusicPlaylistItem::playlistItem(main());
        p->setUrl(url);
        p->setFriendlyName("Road");
        return p;
    }
    // The shared flag is what the sharing toggle reads: true leads to a request for NO, false to
    // one for YES.
    std::shared_ptr<VLMediaCategoryItem> slideshow(bool shared) {
        auto s = VLMediaCategoryItem::mediaCategoryItem(main());
        s->setUrl("/static/Data/Slideshows/Sea_1.pls");
        s->setIsShared(shared);
        return s;
    }
    // Built as a video item, so it is no playlist either: several tests pass it where a playlist
    // is required to provoke a refusal. The url follows from the title, "a" giving "/s/a".
    VLBaseItemPtr song(const std::string& title) {
        return VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", title}, {"url", "/s/" + title}}, main());
    }
    /// The alert on top of the queue, shown, answered with the button.
    bool answer(const std::string& button) {
        // Time has to move on first so that the queued alert is on screen when the button is
        // pressed. Callers assert the result, as the steps after it mean nothing if no alert was
        // answered.
        pf::UITestDriver::advance(1);
        return pf::UITestDriver::answerAlert(button);
    }
    /// The one naming prompt queued.
    std::shared_ptr<VLTextfieldAlertView> textAlert() {
        std::shared_ptr<VLTextfieldAlertView> found;
        int count = 0;
        for (const auto& alert : VLAlertManager::sharedManager()->alertQueue()) {
            if (auto t = std::dynamic_pointer_cast<VLTextfieldAlertView>(alert)) {
                found = t;
                ++count;
            }
        }
        // Two prompts give null just as none do, so a caller's check for a prompt also catches one
        // that was queued twice.
        return count == 1 ? found : nullptr;
    }
    // Posts without a sender. Observers run before this returns, which is why the tests can
    // compare outcomes on the next line.
    static void post(const char* name, const pf::Dictionary& info = {}) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(name, nullptr, info);
    }
};

TEST_F(PlaylistOperationsTest, ARefusedNewNameReopensThePromptHoldingIt) {
    auto screen = shownScreen(2);
    screen->select({song("a")});
    screen->performer->createPlaylistWithName(".mix");
    ASSERT_EQ(alerttest::queuedTags(), (std::vector<long>{1023}));
    EXPECT_EQ(alerttest::queued().front().title, "Invalid Characters");
    // The name is checked before a request goes out, so a refusal leaves the services' log empty.
    EXPECT_TRUE(services->snapshot().empty());
    ASSERT_TRUE(answer("Ok"));
    auto prompt = textAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->tag(), 1010);
    // The refused text comes back unchanged, leading dot included.
    EXPECT_EQ(prompt->enteredText(), ".mix");

    // Corrected in the prompt: sent with the selection.
    VLAlertManager::sharedManager()->discardAllAlerts();
    // The corrected name goes straight to the performer, because the open prompt has just been
    // discarded.
    screen->performer->createPlaylistWithName("Road trip");
    // The trailing 1 is the size of the selection, the one song selected at the start.
    EXPECT_EQ(services->snapshot(), (std::vector<std::string>{"createMusic Road trip 1"}));
    // Creating leaves this flag set for a music playlist as well, whatever its name suggests.
    EXPECT_TRUE(screen->performer->isNewSlideshow());
}

TEST_F(PlaylistOperationsTest, NameChecksOfTheDialogue) {
    const struct {
        std::string name;
        bool refused;
    } names[] = {{"a/b", true},
                 {"a\\b", true},
                 {"x:y", true},
                 {"*", true},
                 {"why?", true},
                 {"say \"hi\"", true},
                 {"<b>", true},
                 {"a|b", true},
                 {".mix", true},
                 {"", true},
                 {"mix.", false},
                 {"Road trip", false},
                 {std::string(256, 'a'), false}};
    for (const auto& n : names) EXPECT_EQ(VLOperationPerformer::isRefusedPlaylistName(n.name), n.refused) << n.name;
}

TEST_F(PlaylistOperationsTest, AnInvalidRenameOpensNoPromptAndAnEmptyOneReopensTheRenamePrompt) {
    auto screen = shownScreen(15);
    // The reference is the playlist to rename: its url goes into the request, and its friendly
    // name "Road" fills the reopened prompt.
    screen->reference = playlist();
    screen->performer->renamePlaylistWithName("a/b");
    ASSERT_EQ(alerttest::queuedTags(), (std::vector<long>{1023}));
    ASSERT_TRUE(answer("Ok"));
    // A second step of time gives a late prompt the chance to appear before the queue is checked.
    pf::UITestDriver::advance(1);
    EXPECT_TRUE(alerttest::queuedTags().empty()) << "no prompt follows";
    EXPECT_TRUE(services->snapshot().empty());

    // The empty-name alert 1052 serves both dialogues. With this flag cleared its answer leads to
    // the rename prompt 1011; after createPlaylistWithName below, the same alert leads to 1010.
    screen->performer->setIsNewSlideshow(false);
    screen->performer->renamePlaylistWithName("");
    ASSERT_EQ(alerttest::queuedTags(), (std::vector<long>{1052}));
    ASSERT_TRUE(answer("Ok"));
    auto prompt = textAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->tag(), 1011);
    // The prompt starts from the playlist's present name, not from the empty entry that was
    // refused.
    EXPECT_EQ(prompt->enteredText(), "Road");

    // The open prompt has to go first: the next check expects 1052 as the sole tag in the queue.
    VLAlertManager::sharedManager()->discardAllAlerts();
    screen->performer->createPlaylistWithName("");
    ASSERT_EQ(alerttest::queuedTags(), (std::vector<long>{1052}));
    ASSERT_TRUE(answer("Ok"));
    ASSERT_TRUE(textAlert());
    EXPECT_EQ(textAlert()->tag(), 1010) << "a new name reopens the new-playlist prompt";

    VLAlertManager::sharedManager()->discardAllAlerts();
    screen->performer->renamePlaylistWithName("Coast");
    // The refused attempts before this left no request behind, so the log holds just the valid
    // rename, made of the old url and the new name.
    EXPECT_EQ(services->snapshot(), (std::vector<std::string>{"renameMusic /static/Data/Playlists/Road.m3u Coast"}));
}

TEST_F(PlaylistOperationsTest, TheDevicesExistingNameErrorReopensThePromptWithTheName) {
    auto screen = shownScreen(3);
    screen->select({song("p")});
    screen->performer->createPlaylistWithName("Sea");
    ASSERT_EQ(services->snapshot(), (std::vector<std::string>{"createPhoto Sea 1"}));
    // This alert is handed straight to the dismissal callback and is not queued, so the prompt
    // found afterwards must come from the performer. Tag 1072 is what tells the performer which
    // refusal was dismissed.
    auto refusal = VLTextfieldAlertView::create("", "", nullptr, "", "");
    refusal->setTag(1072);
    screen->performer->didDismissWithButtonIndex(refusal, 0);
    auto prompt = textAlert();
    ASSERT_TRUE(prompt);
    // Screen type 3 creates through createPhoto and gets prompt 1013, where the music screen of
    // type 2 gets 1010.
    EXPECT_EQ(prompt->tag(), 1013);
    EXPECT_EQ(prompt->enteredText(), "Sea");
}

TEST_F(PlaylistOperationsTest, CancelFlushesAndAddingOnAnArtistsListDoesNothing) {
    auto screen = shownScreen(2);
    for (long tag : {1010L, 1011L, 1013L, 1014L}) {
        // Clearing in each round makes the comparison mean one flush per tag, not a growing list.
        screen->calls.clear();
        screen->performer->alertControllerClickedCancelForTag(tag);
        EXPECT_EQ(screen->calls, (std::vector<std::string>{"flush"})) << tag;
    }
    // The addition goes by the display's filtering type: on this same screen 16 yields neither an
    // alert nor a presented controller, while 2 queues alert 1009.
    screen->display->setFilteringContentType(16);
    screen->performer->handlePlaylistAddition();
    EXPECT_TRUE(alerttest::queuedTags().empty());
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    screen->display->setFilteringContentType(2);
    screen->performer->handlePlaylistAddition();
    EXPECT_EQ(alerttest::queuedTags(), (std::vector<long>{1009}));
}

TEST_F(PlaylistOperationsTest, DeletingWithoutReferenceTakesTheFirstSelectedPlaylistOnly) {
    auto screen = Screen::create(15);
    // A playlist is selected too, but in second place. The deletion looks at the first object and
    // does not search on for a playlist.
    screen->select({song("s"), playlist()});
    screen->performer->proceedWithPlaylistDeletion();
    EXPECT_TRUE(services->snapshot().empty()) << "the first selected object is no playlist";

    VLDataManager::sharedInstance()->flushPlaylistLocal();
    services->fileControl = false;
    screen->select({playlist("/p/First.m3u"), playlist("/p/Second.m3u")});
    // Editing is switched on so that the check at the end shows the deletion switching it off.
    screen->editing = true;
    screen->performer->proceedWithPlaylistDeletion();
    EXPECT_EQ(services->snapshot(), (std::vector<std::string>{"deleteMusic /p/First.m3u"}));
    EXPECT_FALSE(screen->editing);
}

TEST_F(PlaylistOperationsTest, SharingToggles) {
    // The request asks for the opposite of the present state: a shared slideshow sends NO, an
    // unshared one YES.
    for (bool shared : {true, false}) {
        services->clear();
        auto screen = Screen::create(42);
        screen->reference = slideshow(shared);
        screen->performer->onEditByOthers();
        EXPECT_EQ(services->snapshot(), (std::vector<std::string>{std::string("sharePhoto ") + (shared ? "NO" : "YES") +
                                                                  " /static/Data/Slideshows/Sea_1.pls"}));
    }
    services->clear();
    auto wrong = Screen::create(15);
    // The slideshow that type 42 accepted is refused for type 15: the content type decides which
    // class of reference counts.
    wrong->reference = slideshow(true);
    wrong->performer->onEditByOthers();
    EXPECT_TRUE(services->snapshot().empty()) << "a songs list needs a music playlist";
}

// ---- The handler

class PlaylistHandlerTest : public PlaylistOperationsTest {
protected:
    // The fixture is built anew for each test, so no pending block or observed kind carries over.
    std::shared_ptr<VLPlaylistOperationHandler> handler = VLPlaylistOperationHandler::create();
    std::vector<std::string> outcomes;
    // Writes an outcome as one line: the caller's mark, the operation type, YES or NO, then the
    // error code or "none". Type 4 failing with code 95 reads "4 NO 95". The block holds a plain
    // pointer to the fixture, so it must not run after the test has ended.
    VLPlaylistOperationCompletionBlock block(const std::string& who = "") {
        return [this, who](long type, bool success, const pf::ErrorPtr& error) {
            outcomes.push_back(who + std::to_string(type) + (success ? " YES " : " NO ") +
                               (error ? std::to_string(error->code()) : "none"));
        };
    }
};

TEST_F(PlaylistHandlerTest, InvalidRequestsFailAtOnceAndSendNothing) {
    handler->setContentType(14);
    handler->renamePlaylist(playlist(), "", block());
    handler->renamePlaylist(song("x"), "New", block());
    handler->createPlaylistWithName("", {song("a")}, block());
    handler->deletePlaylist(nullptr, block());
    handler->editPlaylist(nullptr, {}, block());
    handler->grantAccessToPlaylist(song("x"), true, block());
    handler->addItemsToExistingPlaylists({}, false, block());
    // The leading digits are the operation types in call order: 6 rename, 1 create, 5 delete, 4
    // edit, 3 access, 2 adding to existing playlists.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"6 NO none", "6 NO none", "1 NO none", "5 NO none", "4 NO none",
                                                  "3 NO none", "2 NO none"}));
    EXPECT_TRUE(services->snapshot().empty());
    // Failing at once also leaves no block pending, so a later notification has nothing to report
    // to.
    EXPECT_FALSE(handler->completionBlock());
}

TEST_F(PlaylistHandlerTest, OutcomesComeFromTheFinishedNotificationsOfTheObservedKind) {
    // The type comes before the request because it decides which notifications, music or photo,
    // are observed.
    handler->setContentType(14);
    handler->renamePlaylist(playlist(), "Coast", block());
    EXPECT_EQ(services->snapshot(), (std::vector<std::string>{"renameMusic /static/Data/Playlists/Road.m3u Coast"}));
    post(kVLPhotoPlaylistRenameFinishedNotification);
    EXPECT_TRUE(outcomes.empty()) << "photo outcomes are not observed for music";
    post(kVLMusicPlaylistRenameFinishedNotification);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"6 YES none"}));
    post(kVLMusicPlaylistRenameFinishedNotification);
    EXPECT_EQ(outcomes.size(), 1u) << "called once";

    // 15 after 14 keeps the music observers; 30 switches to photo.
    handler->setContentType(15);
    // The getter still says 14: a type of the same kind does not replace the stored one.
    EXPECT_EQ(handler->contentType(), 14u);
    handler->setContentType(30);
    EXPECT_EQ(handler->contentType(), 30u);
    handler->editPlaylist(slideshow(false), {song("a"), song("b")}, block());
    // The music observers ended with the switch to 30, so this post leaves the pending photo edit
    // untouched.
    post(kVLMusicPlaylistEditFinishedNotification);
    EXPECT_EQ(outcomes.size(), 1u);
    // The error travels in the notification's info under the fetch error key. Its presence turns a
    // finished notification into a NO, and its code 95 reaches the block.
    auto error = pf::Error::withDescription("VLDeviceErrorDomain", 95, "PhotoPlaylist exists");
    post(kVLPhotoPlaylistEditFromiPhoneFinishedNotification,
         pf::Dictionary{{kVLFetchContentErrorKey, pf::Value(error)}});
    EXPECT_EQ(outcomes.back(), "4 NO 95");

    // A delete outcome also comes through the device's general file-operation notifications.
    handler->deletePlaylist(slideshow(false), block());
    EXPECT_EQ(services->count("deletePhotoPlaylists 10"), 1u);
    post(kVLFileOperationsFinishedNotification, pf::Dictionary{{"any", 1}});
    EXPECT_EQ(outcomes.back(), "5 YES none");
    handler->grantAccessToPlaylist(slideshow(true), false, block());
    // The general notifications do not tell which operation they belong to. This failure carries
    // no error object either, so the block gets NO with none.
    post(kVLFileOperationsFailedNotification, pf::Dictionary{{"any", 1}});
    EXPECT_EQ(outcomes.back(), "5 NO none") << "a pending share gets the delete type";
}

TEST_F(PlaylistHandlerTest, ASecondRequestReplacesTheFirstBlock) {
    handler->setContentType(2);
    handler->createPlaylistWithName("One", {song("a")}, block("first "));
    handler->createPlaylistWithName("Two", {song("a")}, block("second "));
    post(kVLMusicPlaylistCreateFinishedNotification);
    // The first block is dropped without being called, so whoever passed it hears nothing.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"second 1 YES none"}));
}

// Records what the handler asks of the picker screens and answers with an empty controller.
class Pickers : public VLPlaylistPickerScreens {
public:
    std::shared_ptr<pf::ViewController> pickerForRequest(const VLPlaylistPickerRequest& r) override {
        requests.push_back(r);
        return pf::ViewController::create();
    }
    std::vector<VLPlaylistPickerRequest> requests;
};

class Presenter : public VLPlaylistOperationHandlerDelegate {
public:
    void presentViewController(const std::shared_ptr<pf::ViewController>& c, bool, std::function<void()>) override {
        presented.push_back(c);
    }
    VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() override { return {}; }
    std::optional<pf::ObjectPtr> defaultPresentationController() override { return presenter; }
    // Unset at first, in which case the handler presents through the delegate. Set to a plain
    // object that is no view controller, it makes the request fail.
    std::optional<pf::ObjectPtr> presenter;
    std::vector<std::shared_ptr<pf::ViewController>> presented;
};

TEST_F(PlaylistHandlerTest, AddingToAnExistingPlaylistPresentsThePickerOrFailsWhenNobodyCanPresent) {
    auto pickers = std::make_shared<Pickers>();
    VLPlaylistPickerScreensProvider::setCurrent(pickers);
    auto presenter = std::make_shared<Presenter>();
    handler->setPlaylistOperationHandlerDelegate(presenter);
    handler->setContentType(3);
    handler->setDisplayEnvironment(1);
    handler->addItemsToExistingPlaylists({song("p")}, true, block());
    ASSERT_EQ(presenter->presented.size(), 1u);
    auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(presenter->presented.front());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->modalTransitionStyle(), pf::ModalTransitionStyle::CrossDissolve);
    ASSERT_EQ(pickers->requests.size(), 1u);
    // Handler type 3 reaches the picker as 30, the type of the playlists to choose from.
    EXPECT_EQ(pickers->requests[0].contentType, 30u);
    EXPECT_TRUE(pickers->requests[0].forcePersistenceClearWhenModal);
    EXPECT_EQ(pickers->requests[0].displayEnvironment, 1);
    // Cancelling the picker only ends the observation: the block stays.
    post(kVLPhotoPlaylistAddToExistingCanceledNotification);
    EXPECT_TRUE(handler->completionBlock());
    EXPECT_TRUE(outcomes.empty());

    // A presenter that cannot present.
    presenter->presenter = std::make_shared<pf::Object>();
    handler->addItemsToExistingPlaylists({song("p")}, false, block());
    // There is one line although two requests were made: the second block replaced the pending
    // first one, which had not reported.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"2 NO none"}));
    // The provider is shared by the whole process, so the recording pickers are taken out again.
    VLPlaylistPickerScreensProvider::setCurrent(nullptr);
}

}  // namespace
}  // namespace performertest
