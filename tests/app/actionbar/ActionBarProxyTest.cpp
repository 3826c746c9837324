// The action bar proxy, driven by a demo screen that holds it: what each
// tap or menu choice turns into (with the exact arguments), the confirm
// button's titles, the list-style toggle, the file-action switch, the
// moments screens' content types, the performer reaching the real hint bar
// through the bar, taps injected into the screen, and a proxy whose screen
// has gone.

#include "app/actionbar/VLActionBarProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarButton.h"
#include "app/actionbar/VLActionBarUtilities.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/actionbar/VLMenuCatalogue.h"
#include "app/content/VLDisplayProxy.h"
#include "app/core/VLPhotoItem.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLOperationServices.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/app/actionbar/ActionBarTestSupport.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

using actionbartest::ActionBarTest;

/// What a command was given: nothing, the tapped button, the proxy, something else.
std::string argumentOf(const pf::ObjectPtr& sender, const pf::ObjectPtr& tapped, const pf::ObjectPtr& proxy) {
    // Null is tested first, so a missing sender reads as "nil" even when no tapped button has been
    // recorded.
    if (!sender) return "nil";
    if (sender == tapped) return "sender";
    if (sender == proxy) return "proxy";
    return "other";
}

/// Records the bar's commands; `passThrough` lets the confirmation steps run for real.
class RecordingPerformer : public VLOperationPerformer {
public:
    std::vector<std::string> calls;
    // Two methods heed this, handleSelectedFileOperation and handleStateConfirmation. The rest
    // stop at the record.
    bool passThrough = false;

    bool prepareScreenForActionSelectionState(const pf::ObjectPtr& s) override {
        note("selectionState", s);
        return true;
    }
    void prepareScreenForSelectAllState(const pf::ObjectPtr& s) override { note("selectAll", s); }
    void prepareScreenForDeselectAllState(const pf::ObjectPtr& s) override { note("deselectAll", s); }
    void handleSelectedFileOperation(long type) override {
        // Recorded before the real step runs, so any command that step sets off appears after its
        // cause.
        calls.push_back("fileOperation " + std::to_string(type));
        if (passThrough) VLOperationPerformer::handleSelectedFileOperation(type);
    }
    void handleStateConfirmation(const pf::ObjectPtr& s) override {
        note("confirm", s);
        if (passThrough) VLOperationPerformer::handleStateConfirmation(s);
    }
    void handleStateCancelling(const pf::ObjectPtr& s) override { note("cancel", s); }
    void cancelSelectedOperation(const pf::ObjectPtr& s) override { note("cancelOperation", s); }
    void cancelAllOngoingOperation(const pf::ObjectPtr& s) override { note("cancelAll", s); }
    void cancelAllSimilarOperationToSelectedOperation(const pf::ObjectPtr& s) override { note("cancelSimilar", s); }
    void renameSelectedItem(const pf::ObjectPtr& s) override { note("rename", s); }
    void createFolder(const pf::ObjectPtr& s) override { note("createFolder", s); }
    void downloadSelectedItems(const pf::ObjectPtr& s) override { note("download", s); }
    void downloadItemForSharing(const pf::ObjectPtr& s) override { note("share", s); }
    void uploadSelectedItems(const pf::ObjectPtr& s) override { note("upload", s); }
    void saveToCameraRollSelectedItems(const pf::ObjectPtr& s) override { note("cameraRoll", s); }
    void playSelectedItems(const pf::ObjectPtr& s) override { note("play", s); }
    void updateForListStyle(long style, const pf::ObjectPtr&) override {
        // The sender is left out of the record here and in the filter command, so the tests check
        // the value alone.
        calls.push_back("listStyle " + std::to_string(style));
    }
    void updateFilteringForContent(unsigned long type, const pf::ObjectPtr&) override {
        calls.push_back("filter " + std::to_string(type));
    }
    void beginEdittingDataSource(const pf::ObjectPtr& s) override { note("edit", s); }
    void clearDataSelections() override { calls.push_back("clearSelections"); }
    void handlePlaylistAddition(const pf::ObjectPtr& s) override { note("playlistAddition", s); }
    void onEditByOthers(const pf::ObjectPtr& s) override { note("editByOthers", s); }

    // Both are what argumentOf compares with: create sets the proxy once, and dispatch sets the
    // tapped button before each action.
    pf::ObjectPtr tapped, proxy;

private:
    void note(const std::string& name, const pf::ObjectPtr& sender) {
        calls.push_back(name + " " + argumentOf(sender, tapped, proxy));
    }
};

class RecordingPresenter : public VLPresentationProxy {
public:
    std::vector<std::pair<std::string, pf::ObjectPtr>> calls;
    void presentBrowseMenu(const pf::ObjectPtr& s) override { calls.emplace_back("browse", s); }
    void presentNotifications(const pf::ObjectPtr& s) override { calls.emplace_back("notifications", s); }
    void presentSearch(const pf::ObjectPtr& s) override { calls.emplace_back("search", s); }
    void presentOpenFile(const pf::ObjectPtr& s) override { calls.emplace_back("openFile", s); }
    void presentSortOptions(const pf::ObjectPtr& s) override { calls.emplace_back("sort", s); }
    void presentMetadataFiltersOptions(const pf::ObjectPtr& s) override { calls.emplace_back("metadata", s); }
    void presentSettings(const pf::ObjectPtr& s) override { calls.emplace_back("settings", s); }
    void presentBatteryStatus(const pf::ObjectPtr& s) override { calls.emplace_back("battery", s); }
    void presentStreamingDeviceList(const pf::ObjectPtr& s) override { calls.emplace_back("streaming", s); }
    void presentWiFiConnections(const pf::ObjectPtr& s) override { calls.emplace_back("wifi", s); }
    // This command takes no sender, so a null is stored and it reads as "nil" in the table.
    void showAddRootViewsToFavoritesViewController() override { calls.emplace_back("favorites", nullptr); }
};

/// A content screen with its bar at the top of its view.
class DemoScreen : public pf::ViewController, public VLActionBarProxyDelegate {
public:
    // The links are made here and not in a constructor because the proxy and the performer need a
    // shared pointer to the screen, and none exists until make_shared has returned.
    static std::shared_ptr<DemoScreen> create() {
        auto screen = std::make_shared<DemoScreen>();
        screen->proxy = VLActionBarProxy::create();
        screen->proxy->setProxyDelegate(screen);
        screen->performer->setOperatorPerformerDelegate(screen);
        screen->performer->proxy = screen->proxy;
        // Both content types start at 1, which the expected filter and menu values rely on until a
        // test changes them.
        screen->display->setContentType(1);
        screen->display->setFilteringContentType(1);
        return screen;
    }
    void viewDidLoad() override {
        pf::ViewController::viewDidLoad();
        // Runs when the window first loads the view, so the bar is laid out with the delegate and
        // the display already in place.
        view()->addSubview(proxy->actionBarController()->actionBarWithFrame(pf::Rect(0, 20, 320, 50)));
    }

    std::shared_ptr<VLActionBarProxy> proxy;
    std::shared_ptr<RecordingPerformer> performer = std::make_shared<RecordingPerformer>();
    std::shared_ptr<VLDisplayProxy> display = VLDisplayProxy::create();
    std::shared_ptr<VLFileOperationProxy> fileProxy = VLFileOperationProxy::create();
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::vector<std::string> calls;
    // What the screen lists. Selected items do not come from here but from the shared data
    // manager.
    pf::Array shown;
    bool editing = false, available = true, answersPlay = true, barReachable = true;

    // VLDataDisplayHandler
    std::shared_ptr<VLDisplayProxy> displayProxy() const override { return display; }
    std::shared_ptr<VLFileOperationProxy> fileOperationProxy() const override { return fileProxy; }
    std::shared_ptr<VLOperationPerformer> operationPerformer() const override { return performer; }
    std::shared_ptr<VLActionBarProxyInterface> actionBarProxy() const override {
        return barReachable ? proxy : nullptr;
    }
    bool itemsAvailable() const override { return available; }
    bool isEditing() const override { return editing; }
    bool deviceConnectionOK() const override { return true; }
    bool deviceScanningComplete() const override { return true; }
    void removeOverlay(bool) override { calls.push_back("removeOverlay"); }
    void returnToPreviousScreen() override { calls.push_back("back"); }
    void updateTitle() override { calls.push_back("title"); }
    void reloadData() override { calls.push_back("reload"); }

    // VLPlaylistOperationHandlerDelegate
    void presentViewController(const std::shared_ptr<pf::ViewController>& c, bool animated,
                               std::function<void()> completion) override {
        // Has to name the base class: a plain call would come back to this same override and never
        // end.
        pf::ViewController::presentViewController(c, animated, std::move(completion));
    }
    VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() override {
        // A real block that does nothing, so a caller can invoke it without a check.
        return [](long, bool, const pf::ErrorPtr&) {};
    }

    // VLActionBarProxyDelegate
    void showNowPlaying(const pf::ObjectPtr& sender) override {
        calls.push_back("nowPlaying " + argumentOf(sender, performer->tapped, proxy));
    }
    pf::Array dataItems() const override { return shown; }
    // Reads the data manager at each call, so a selection made halfway through a test shows up at
    // the next question.
    pf::Array selectedDataItems() const override {
        pf::Array selected;
        for (const auto& item : VLDataManager::sharedInstance()->localPlaylists()) selected.push_back(pf::Value(item));
        return selected;
    }
    std::optional<VLItemKindCounts> selectedDataItemsKinds() const override {
        return VLDataManager::sharedInstance()->localPlaylistsKinds();
    }
    std::shared_ptr<VLPresentationProxy> presentationProxy() const override { return presenter; }
    bool playSelectedFilesToStreamingDevice() override {
        calls.push_back("castPlay");
        // Decides whether the performer is then told to clear the selection, for playing and for
        // queueing alike.
        return answersPlay;
    }
    bool enqueueSelectedFilesToStreamingDevice() override {
        calls.push_back("castQueue");
        return answersPlay;
    }
    void editButtonAction() override { calls.push_back("momentsEdit"); }
    long validSelectedItemsCount() const override {
        // Counts the questions, since the number of them is itself under test. The counter is
        // mutable because the method is const.
        ++validAsked;
        return valid;
    }
    long valid = 0;
    mutable int validAsked = 0;
};

/// Names the demo screen a moments screen when asked to.
class MomentsClasses : public NullControllerQueryServices {
public:
    // Compared by address, and a null matches no controller, so with both unset no screen counts
    // as a moments screen.
    const pf::ViewController* player = nullptr;
    const pf::ViewController* details = nullptr;
    bool isMomentsViewController(const pf::ViewController& vc) const override { return &vc == player; }
    bool isMomentDetailsController(const pf::ViewController& vc) const override { return &vc == details; }
};

/// File operations allowed; what the performer starts is recorded.
class FileControlServices : public VLOperationServices {
public:
    // Lets the performer's real file operation steps run when passThrough is on.
    bool isFileControlOperationSupported() const override { return true; }
    void startFileOpeartionOfType(const VLBatchOperationPtr&) override { ++started; }
    int started = 0;
};

class ActionBarProxyTest : public ActionBarTest {
protected:
    void SetUp() override {
        ActionBarTest::SetUp();
        pf::Screen::mainScreen()->setPortraitSize(pf::Size{320, 568});
        screen = DemoScreen::create();
        // Showing the screen loads its view, and that is what puts the bar into the window.
        window = pf::UITestDriver::showRoot(screen);
        pf::UITestDriver::advance(0.5);
    }
    void TearDown() override {
        // The bars still up answer the language's return as the base tears down: nothing known, not nothing.
        VLControllerQueryServicesProvider::setCurrent(std::make_shared<NullControllerQueryServices>());
        VLOperationServicesProvider::setCurrent(nullptr);
        // The list-style test writes under these three content types, and the standard defaults
        // outlast a single test.
        for (unsigned long c : {1UL, 4UL, 5UL})
            pf::UserDefaults::standardUserDefaults()->removeObjectForKey(listStyleKeyForContentType(c));
        // The window's root refers to the screen as well, so both have to be dropped for the
        // screen to go.
        screen.reset();
        window.reset();
        ActionBarTest::TearDown();
    }
    /// A tap of the type carried out by the proxy, with a button of its own as the sender.
    void dispatch(unsigned long type) {
        // A new button for each call, not the one in the bar, so any type can be tried whatever
        // the current state shows.
        auto sender = VLActionBarButton::actionBarButtonWithType(static_cast<long>(type));
        screen->performer->tapped = sender;
        // Each dispatch starts with empty records, so the checks after it see that one action
        // alone. The proxy keeps its state from one dispatch to the next.
        screen->performer->calls.clear();
        screen->presenter->calls.clear();
        screen->calls.clear();
        screen->proxy->handlePerformActionForType(type, sender);
    }
    std::string presented() const {
        // Empty when nothing was presented; otherwise the last presentation, with its sender put
        // into words.
        if (screen->presenter->calls.empty()) return "";
        const auto& [name, sender] = screen->presenter->calls.back();
        return name + " " + argumentOf(sender, screen->performer->tapped, screen->proxy);
    }

    std::shared_ptr<DemoScreen> screen;
    std::shared_ptr<pf::Window> window;
};

TEST_F(ActionBarProxyTest, PresentationsGetTheSenderTheProxyOrNothing) {
    // The sender is not passed on alike: sorting gets the proxy itself, while the battery and
    // favorites entries get nothing.
    const std::pair<unsigned long, std::string> cases[] = {
        {7, "browse sender"},     {14, "notifications sender"}, {17, "search sender"},   {18, "openFile sender"},
        {20, "sort proxy"},       {21, "metadata sender"},      {23, "settings sender"}, {24, "battery nil"},
        {25, "streaming sender"}, {26, "wifi sender"},          {44, "favorites nil"},
    };
    for (const auto& [type, expected] : cases) {
        dispatch(type);
        EXPECT_EQ(presented(), expected) << "type " << type;
        // The overlay goes before anything is presented, so a menu is not left lying over the new
        // screen.
        EXPECT_EQ(screen->calls.front(), "removeOverlay") << "type " << type;
    }
    dispatch(16);
    // Type 16 is answered by the screen and not by the presenter, hence the check on the screen's
    // own record.
    EXPECT_EQ((std::vector<std::string>{"removeOverlay", "nowPlaying sender"}), screen->calls);
    dispatch(6);
    EXPECT_EQ((std::vector<std::string>{"removeOverlay", "back"}), screen->calls);
    // The proxy remembers the last type it was given, here 6.
    EXPECT_EQ(screen->proxy->selectedActionButtonType(), 6);
}

TEST_F(ActionBarProxyTest, CommandsGoToThePerformerWithTheirArguments) {
    // Where two commands are listed their order counts: the operation type is handed over first,
    // 14 for a new folder and 11 for renaming, and then the command runs. Sharing alone gets the
    // tapped button; the other commands that record a sender get none.
    const std::pair<unsigned long, std::vector<std::string>> cases[] = {
        {11, {"cancel nil"}},
        {52, {"cancel nil"}},
        {19, {"fileOperation 14", "createFolder nil"}},
        {30, {"selectAll nil"}},
        {31, {"deselectAll nil"}},
        {33, {"play nil"}},
        {34, {"play nil"}},
        {35, {"download nil"}},
        {36, {"upload nil"}},
        {37, {"cameraRoll nil"}},
        {38, {"playlistAddition nil"}},
        {39, {"playlistAddition nil"}},
        {40, {"fileOperation 11", "rename nil"}},
        {41, {"fileOperation 3"}},
        {42, {"fileOperation 4"}},
        {43, {"fileOperation 3"}},
        {45, {"fileOperation 2"}},
        {46, {"fileOperation 1"}},
        {47, {"edit nil"}},
        {48, {"share sender"}},
        {50, {"editByOthers nil"}},
        {53, {"confirm nil"}},
        {54, {"cancelOperation nil"}},
        {55, {"cancelAll nil"}},
        {56, {"cancelSimilar nil"}},
        {66, {"filter " + std::to_string(filterContentTypeForTuple(66, 1))}},
        {80, {"filter " + std::to_string(filterContentTypeForTuple(80, 1))}},
        {81, {}},
    };
    for (const auto& [type, expected] : cases) {
        dispatch(type);
        // The whole list is compared, so an extra command fails as surely as a missing one. Type
        // 81 has to cause none at all.
        EXPECT_EQ(screen->performer->calls, expected) << "type " << type;
    }
    dispatch(15);
    EXPECT_EQ((std::vector<std::string>{"selectionState nil"}), screen->performer->calls);
    // Besides telling the performer, type 15 moves the bar to state 1.
    EXPECT_EQ(screen->proxy->actionBarState(), 1);
    dispatch(47);
    EXPECT_EQ(screen->proxy->actionBarState(), 2) << "editing waits for its confirmation";
}

TEST_F(ActionBarProxyTest, CastEntriesClearTheSelectionOnlyWhenTheScreenAnswers) {
    dispatch(1);
    EXPECT_EQ((std::vector<std::string>{"clearSelections"}), screen->performer->calls);
    // Entry 0 is the removal of the overlay that goes before the request, so the cast call is
    // entry 1.
    EXPECT_EQ(screen->calls[1], "castPlay");
    // With a refusal from the screen the request is still made, but the selection stays as it was.
    screen->answersPlay = false;
    dispatch(2);
    EXPECT_TRUE(screen->performer->calls.empty());
    EXPECT_EQ(screen->calls[1], "castQueue");
}

TEST_F(ActionBarProxyTest, TheConfirmTitleFollowsTheOperation) {
    // Operations 3, 5 and 10 share the delete title. Operation 4, which type 42 starts, has no
    // title of its own and gives an empty string, as 12 and 0 do.
    const std::pair<long, std::string> cases[] = {
        {1, kVLActionBarConfirmMoveMessage},
        {2, kVLActionBarConfirmCopyMessage},
        {3, kVLActionBarConfirmDeleteMessage},
        {5, kVLActionBarConfirmDeleteMessage},
        {10, kVLActionBarConfirmDeleteMessage},
        {11, kVLActionBarConfirmRenameMessage},
        {14, kVLActionBarConfirmCreateFolderMessage},
        {4, ""},
        {12, ""},
        {0, ""},
    };
    for (const auto& [operation, title] : cases) {
        screen->fileProxy->setFileOperationType(operation);
        // The "?" would show up if no title came back at all, which keeps that case apart from an
        // empty one.
        EXPECT_EQ(screen->proxy->titleForButtonType(53, 2).value_or("?"), title) << "operation " << operation;
    }
    // The operation is still 0 from the last case and would give an empty title, so the edit title
    // comes from the editing flag.
    screen->editing = true;
    EXPECT_EQ(screen->proxy->titleForButtonType(53, 2).value_or("?"), kVLActionBarConfirmEditMessage);
    EXPECT_EQ(screen->proxy->titleForButtonType(51, 0).value_or("?"), "") << "no select title while editing";

    // The title is translated when asked for, so the same call gives the new language without the
    // proxy being rebuilt.
    useLanguageTable("de", {{kVLActionBarConfirmEditMessage, "Speichern"}});
    EXPECT_EQ(screen->proxy->titleForButtonType(53, 2).value_or("?"), "Speichern");
}

TEST_F(ActionBarProxyTest, TheListStyleToggleReadsTheStoredStyle) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // The toggle sends the other style: a stored 2 gives 1 and a stored 1 gives 2. With nothing
    // stored for content 1 the default counts as 1 and gives 2. For content 4 a stored 0 counts as
    // unset, the default there is the list, 2, and so 1 is sent. A stored 7 sends nothing.
    const struct {
        unsigned long content;
        std::optional<long> stored;
        std::string expected;
    } cases[] = {
        {1, 2, "listStyle 1"},
        {1, 1, "listStyle 2"},
        {1, std::nullopt, "listStyle 2"},  // thumbnails by default
        {4, 0, "listStyle 1"},             // documents list by default
        {5, 7, ""},                        // another value: nothing
    };
    for (const auto& c : cases) {
        // The key is made from the content type, so the display and the defaults have to agree
        // before the tap.
        screen->display->setContentType(c.content);
        if (c.stored)
            defaults->setInteger(*c.stored, listStyleKeyForContentType(c.content));
        else
            defaults->removeObjectForKey(listStyleKeyForContentType(c.content));
        dispatch(22);
        const std::string got = screen->performer->calls.empty() ? "" : screen->performer->calls.back();
        EXPECT_EQ(got, c.expected) << "content " << c.content;
    }
    // The two defaults the table depends on, checked by themselves so that a failure shows which
    // side is wrong.
    EXPECT_TRUE(isListStyleDefaultForContentType(4));
    EXPECT_FALSE(isListStyleDefaultForContentType(1));
}

TEST_F(ActionBarProxyTest, DisablingFileActionsTurnsThemOffOnTheBarAndInTheMenus) {
    // A selected photo, content type 4 and the open gates are there so that the ordinary rules
    // allow some file action; without one the last check could not pass.
    select({VLPhotoItem::photoItem(main())});
    screen->display->setContentType(4);
    screen->display->setFilteringContentType(4);
    env->gates = {"fileControl", "rename", "upload", "createFolder"};
    unsigned long fileAction = 0;
    for (unsigned long type = 1; type <= 80 && !fileAction; ++type)
        if (actionBarButtonIsLinkedToFileActions(type)) fileAction = type;
    // Makes sure at least one type counts as a file action; otherwise the loop below would skip
    // all 80 and pass without checking anything.
    ASSERT_NE(fileAction, 0u);
    screen->proxy->setDisableFileActions(true);
    for (unsigned long type = 1; type <= 80; ++type) {
        if (!actionBarButtonIsLinkedToFileActions(type)) continue;
        // Three routes to the same rule, the common check, the menu's and the bar's, and the
        // switch has to close all of them.
        EXPECT_FALSE(screen->proxy->enableItemForType(type)) << type;
        EXPECT_FALSE(screen->proxy->enableMenuItemForType(type, 11)) << type;
        EXPECT_FALSE(screen->proxy->enabledButtonType(type, 1)) << type;
    }
    screen->proxy->setDisableFileActions(false);
    // One enabled type is enough here, because which ones return depends on the selection and the
    // gates.
    bool someEnabled = false;
    for (unsigned long type = 1; type <= 80; ++type)
        if (actionBarButtonIsLinkedToFileActions(type) && screen->proxy->enableItemForType(type)) someEnabled = true;
    EXPECT_TRUE(someEnabled) << "the rules decide again";
}

// The screen walks its whole listing for the count of what may be selected,
// and a pass over the bar runs on every page: only the select-all rule asks
// it, once a pass, and its answer still decides that button.
TEST_F(ActionBarProxyTest, APassAsksTheSelectableCountOnlyForSelectAllAndOnce) {
    screen->shown = pf::Array{pf::Value(VLPhotoItem::photoItem(main())), pf::Value(VLPhotoItem::photoItem(main()))};
    // Two rounds with different counts. The second would see the first round's answer if the
    // stored count outlived its pass.
    for (const auto& [valid, enabled] : {std::pair{2L, true}, std::pair{0L, false}}) {
        SCOPED_TRACE(valid);
        screen->valid = valid;
        screen->validAsked = 0;
        // Opens the pass. Until didEnableButtonsForState closes it, the count is read once at most
        // and then reused.
        screen->proxy->willEnableButtonsForState(1);
        for (unsigned long type = 1; type <= 80; ++type)
            if (type != 30) (void)screen->proxy->enableItemForType(type);
        // All types but 30 have been asked by now without the screen having to count.
        EXPECT_EQ(screen->validAsked, 0);
        EXPECT_EQ(screen->proxy->enableItemForType(30), enabled);
        // Asked twice on purpose: the same answer has to come back from the stored count, which
        // the next check confirms.
        EXPECT_EQ(screen->proxy->enableItemForType(30), enabled);
        EXPECT_EQ(screen->validAsked, 1);
        // Closes the pass and drops the stored count; leaving this out would let an old number
        // decide later questions.
        screen->proxy->didEnableButtonsForState(1);
    }
    // Outside a pass every ask reads it afresh.
    screen->valid = 2;
    screen->validAsked = 0;
    EXPECT_TRUE(screen->proxy->enableItemForType(30));
    EXPECT_EQ(screen->validAsked, 1);
}

TEST_F(ActionBarProxyTest, MomentsScreensAnswerForTheirOwnContentTypes) {
    auto classes = std::make_shared<MomentsClasses>();
    VLControllerQueryServicesProvider::setCurrent(classes);
    auto answer = [&](long menu, unsigned long c) {
        // The expected menu is built for a given content type, used both as content and as filter,
        // with the flags off, so each comparison shows which type the proxy chose.
        return menuItems(menu, c, c, false, false, false, false, nullptr);
    };
    EXPECT_EQ(screen->proxy->retrieveMenuItemsForMenuType(11), answer(11, 1));
    classes->player = screen.get();
    // The display still says 1. The kind of screen overrides it, giving 5 for the player and 6 for
    // the details screen.
    EXPECT_EQ(screen->proxy->retrieveMenuItemsForMenuType(11), answer(11, 5));
    EXPECT_EQ(screen->proxy->retrieveMenuItemsForMenuType(8), answer(8, 5));
    dispatch(15);
    EXPECT_EQ((std::vector<std::string>{"removeOverlay", "momentsEdit"}), screen->calls);
    EXPECT_TRUE(screen->performer->calls.empty()) << "the moments player selects on its own";
    // Cleared first, so that only the details question is answered with yes.
    classes->player = nullptr;
    classes->details = screen.get();
    EXPECT_EQ(screen->proxy->retrieveMenuItemsForMenuType(11), answer(11, 6));
}

TEST_F(ActionBarProxyTest, ThePerformerReachesTheRealHintBarThroughTheBar) {
    auto services = std::make_shared<FileControlServices>();
    VLOperationServicesProvider::setCurrent(services);
    // From here the recorder also runs the real steps, since the hint bar is written by them and
    // not by the proxy.
    screen->performer->passThrough = true;
    std::shared_ptr<VLActionBarProxyInterface> bar = screen->actionBarProxy();
    // The performer reaches the hint bar through this handler, so it has to be the proxy's own
    // writer and not a second one.
    ASSERT_EQ(bar->hintBarDisplayHandler(), screen->proxy->hintBarWriter());
    EXPECT_EQ(bar->proxyDelegate(), std::static_pointer_cast<VLDataDisplayHandler>(screen));

    const auto& hint = screen->proxy->actionBarController()->hintBarView();
    // Joins the label's text pieces and leaves out the image elements, so the result can be
    // searched as one string.
    auto shown = [&] {
        std::string text;
        for (const auto& element : hint->hintBarlabel()->elements())
            if (!element->image) text += element->text();
        return text;
    };
    screen->display->setFilteringContentType(1);
    select({VLPhotoItem::photoItem(main())});
    // The real step stores operation 3 and brings up the hint, which the two checks below read
    // from the file proxy and from the view.
    dispatch(41);
    EXPECT_EQ(screen->fileProxy->fileOperationType(), 3);
    EXPECT_FALSE(hint->hintBarHidden());
    dispatch(53);
    // The operation's key is put into the template first and the finished string is then looked
    // up. A search is used because the hint may hold more than this sentence.
    EXPECT_NE(shown().find(VLLocalizedString(pf::format(kVLHintBarFileOperationPreparationTemplate,
                                                        std::string(kVLHintBarCDeleteOperationPreparationKey)))),
              std::string::npos)
        << shown();

    // The performer's own hint-bar hiding goes to the bar too.
    bar->hideHintBarAnimated(false);
    EXPECT_TRUE(hint->hintBarHidden());
}

TEST_F(ActionBarProxyTest, InjectedTapsDriveTheScreen) {
    env->gates = {"fileControl"};
    screen->display->setContentType(4);
    screen->display->setFilteringContentType(4);
    screen->shown = arrayOf({VLPhotoItem::photoItem(main())});
    // The bar was laid out for content type 1, so it has to be laid out again before its buttons
    // match the new type and items.
    screen->proxy->returnToDefault();
    auto& bar = *screen->proxy->actionBarController();
    auto edit = bar.actionBarButtonForType(15);
    // Takes 15 when the bar has it and 11 otherwise, as either can start a selection from the
    // default state.
    auto select = edit ? edit : bar.actionBarButtonForType(11);
    ASSERT_TRUE(select) << "a selection button in the default state";
    // Laying out the bar may have recorded something, so the list is emptied just before the tap.
    screen->performer->calls.clear();
    ASSERT_TRUE(pf::UITestDriver::tap(select));
    EXPECT_EQ(screen->proxy->actionBarState(), 1);
    // Lets the change of state finish, so that the next tap lands on a button at its final place.
    pf::UITestDriver::advance(0.5);

    auto cancel = bar.actionBarButtonForType(11) ? bar.actionBarButtonForType(11) : bar.actionBarButtonForType(52);
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(pf::UITestDriver::tap(cancel));
    EXPECT_EQ(screen->proxy->actionBarState(), 0);
    // Looks for the entry anywhere in the list, as other commands may have been recorded around
    // it.
    EXPECT_NE(std::find(screen->performer->calls.begin(), screen->performer->calls.end(), "cancel nil"),
              screen->performer->calls.end());
}

TEST_F(ActionBarProxyTest, AProxyWhoseScreenHasGoneAnswersNothing) {
    // This copy keeps the proxy alive past its screen, and the bar referred to below lives as long
    // as the proxy does.
    auto proxy = screen->proxy;
    auto& bar = *proxy->actionBarController();
    // The window holds the screen as its root, so it has to be given another one before the reset
    // below can really end the screen.
    window->setRootViewController(pf::ViewController::create());
    screen.reset();
    // Shows that the proxy does not keep its screen alive; the checks that follow depend on that.
    EXPECT_FALSE(proxy->actionBarProxyDelegate());
    proxy->handlePerformActionForType(33, nullptr);
    proxy->handlePerformActionForType(20, proxy);
    EXPECT_TRUE(proxy->retrieveActionButtonsForState(0).empty());
    // No title at all, as opposed to the empty string a living screen gives for an operation
    // without one.
    EXPECT_FALSE(proxy->titleForButtonType(8, 0));
    EXPECT_FALSE(proxy->enableItemForType(33));
    EXPECT_FALSE(proxy->selectMenuItemForType(59, 4));
    EXPECT_FALSE(proxy->retrieveMenuItemsForMenuType(8));
    EXPECT_FALSE(proxy->itemsAvailable());
    EXPECT_EQ(proxy->currentContentType(), 0u);
    EXPECT_EQ(proxy->displayWindow(), nullptr);
    // Updating and returning to the default have to run through with nobody to ask, and leave the
    // bar with no buttons.
    proxy->updateActionBarState();
    proxy->returnToDefault();
    EXPECT_TRUE(bar.buttonsForState(0).empty());
    // Takes the bar out of its superview even though the screen that placed it no longer exists.
    proxy->prepareForRemoval();
    EXPECT_EQ(bar.actionBar()->superview(), nullptr);
}

}  // namespace
