// The notifications panel over the store: which stored rows it lists, the
// empty state, what each action does, "Clear" and "Close", the automatic-
// upload progress rule, refetching on observed events, that only the
// latest running-transfer fetch is applied, and that a refetch tells the
// table of the changed rows only, leaving it as a whole reload would.

#include "NotificationTestSupport.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLActivitiesViewController.h"
#include "app/notifications/VLDummyImportItem.h"
#include "app/notifications/VLFlowDetailViewController.h"
#include "app/notifications/VLNotificationRowFunctions.h"
#include "app/notifications/VLRedirectionHandler.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/UITestDriver.h"

using pf::UITestDriver;

namespace panel_test {

/// Answers every action with `answer` and records them.
class RecordingRedirection : public VLRedirectionHandler {
public:
    // Reset by the cases that need a refusal. It stays at whatever was set last, so a later call
    // in the same case gets that answer too.
    bool answer = true;
    std::vector<long> actions;
    // The action is recorded before the answer is given, so a refused action shows up in the list
    // as well. The object that comes with the action is ignored here.
    bool redirectForNotificationAction(long action, const pf::ObjectPtr&) override {
        actions.push_back(action);
        return answer;
    }
};

/// The panel's neighbours with the remote web-access offer switchable.
class OfferNeighbours : public notiftest::FakeNeighbours {
public:
    bool offer = false;
    long fileOperationCancels = 0;
    bool shouldDisplayFerrowynOption() const override { return offer; }
    // Counted here and not written to the transfers' calls, because file operations are cancelled
    // through the neighbours. A case on cancelling therefore has to look in both places.
    void cancelAllFileOperationsAndCancelOtherRunningOperations(bool) override { ++fileOperationCancels; }
};

/// Transfers that also record the cancels and retries.
class CancellingTransfers : public notiftest::FakeTransfers {
public:
    // The flag becomes part of the recorded text. A case that expects exactly "cancel downloads"
    // thereby also checks that suspend was false, since true would give "cancel downloads
    // suspend".
    void cancelAllItemsAndSuspend(bool suspend) override {
        calls.push_back(std::string("cancel downloads") + (suspend ? " suspend" : ""));
    }
    void cancelAllUploads() override { calls.push_back("cancel uploads"); }
    void cancelAllImportOperations() override { calls.push_back("cancel imports"); }
    // A null operation is recorded under its own text, so a retry that lost its operation on the
    // way cannot pass for a real one.
    void retryImportOperation(const std::shared_ptr<VLImportOperationFields>& operation) override {
        calls.push_back(operation ? "retry" : "retry none");
    }
};

/// A failed import as its row reads it.
class FailedImport : public VLImportOperationFields {
public:
    long uploadState() const override { return 5; }
    std::optional<std::string> destinationFileName() const override { return std::string("beach.jpg"); }
    std::optional<std::string> sourceFileTitle() const override { return std::nullopt; }
    std::shared_ptr<pf::Image> sourceFileThumbImage() const override { return nullptr; }
    double operationProgress() const override { return 0.5; }
    // Finished, not executing and not cancelled, with the progress stopped at 0.5: together these
    // answers describe an import that ended before it was complete.
    bool isFinished() const override { return true; }
    bool isExecuting() const override { return false; }
    bool isCancelled() const override { return false; }
};

// Puts a panel on screen over an emptied store. The neighbours and transfers are fakes that the
// cases steer through the typed pointers below, and screens are reached through root, nav and
// panel, which show() and presentModally() fill.
class PanelFixture : public notiftest::NotificationStoreFixture {
protected:
    void SetUp() override {
        // These two are members of the base fixture. They are replaced before its SetUp runs, so
        // that whatever it does with them already uses the fakes of this file.
        neighbours = offerNeighbours;
        transfers = cancellingTransfers;
        notiftest::NotificationStoreFixture::SetUp();
        UITestDriver::reset();
        redirection = std::make_shared<RecordingRedirection>();
        // The lambda holds its own reference and hands out the same recorder at every request, so
        // the case can read from redirection what the panel's handler was asked. TearDown sets the
        // factory to nullptr, which lets go of that reference.
        VLPelloranAppDelegate::setRedirectionHandlerFactory([r = redirection] { return r; });
        // The standard defaults outlive a case, and this list decides whether row 39 is shown. It
        // is removed here and again in TearDown, so that no case inherits or leaves a value.
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(userDefaultsAutoUploadLargeFilesURLArrayKey());
        // The shared manager seeds its own rows; the cases start from an empty store.
        VLNotificationsManager::sharedInstance();
        // Work still queued by the manager is run first, so that rows it adds are already in the
        // store when the store is emptied. Otherwise they could turn up in the middle of a case.
        pf::test::runUntilIdle();
        // A fatal failure in SetUp makes the test framework skip the case body, so no case runs
        // against a store that could not be emptied. TearDown still runs, which is one reason why
        // it must cope with a null root.
        ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
    }
    void TearDown() override {
        // root is null when a case never put a screen up, as the one on titles does. A modal left
        // open is closed first, without animation, so that the screens are not dropped while one
        // still presents another.
        if (root && root->presentedViewController()) root->dismissViewControllerAnimated(false);
        // Advancing a second lets short timers and transitions that the case started run out while
        // their screens still exist.
        UITestDriver::advance(1);
        nav.reset();
        panel.reset();
        root.reset();
        UITestDriver::reset();
        VLPelloranAppDelegate::setRedirectionHandlerFactory(nullptr);
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(userDefaultsAutoUploadLargeFilesURLArrayKey());
        // The base goes last, in reverse of SetUp, so that its fakes and store are still in place
        // while the screens are released.
        notiftest::NotificationStoreFixture::TearDown();
    }

    // Returns the inserted object itself, which lets a case change it later, hand it to the panel
    // or compare it by identity. The default device is UID-A; a case passes another one to get a
    // row of a foreign device.
    std::shared_ptr<VLGenericNotification> store(long identifierType, long type = kVLNotificationTypeAlert,
                                                 const std::string& device = "UID-A") {
        auto n =
            handler.insertMessageNotification(notiftest::messageData(identifierType, type, device), context(), true);
        return n;
    }

    /// The panel of this content type as the only screen of a navigation stack on screen.
    void show(std::int64_t type = kVLNotificationsContentTypeMain, bool activities = false) {
        panel = activities ? VLActivitiesViewController::create() : VLNotificationsViewController::create();
        panel->setContentType(type);
        nav = std::make_shared<pf::NavigationController>(panel);
        // The stack itself is the root here, so nothing is presented and closing a pushed list has
        // to pop it. In presentModally() the root is a separate screen and the stack is presented
        // by it.
        root = nav;
        UITestDriver::showRoot(root);
        UITestDriver::runUntilIdle();
    }
    /// The same, presented modally over a plain root.
    void presentModally() {
        // The fixture keeps the plain root, because whether the panel is still up can only be read
        // from the root's presentedViewController().
        root = pf::ViewController::create();
        UITestDriver::showRoot(root);
        panel = VLNotificationsViewController::create();
        nav = std::make_shared<pf::NavigationController>(panel);
        root->presentViewController(nav, false, {});
        UITestDriver::runUntilIdle();
    }

    // Flattens the list to numbers in display order. A stored notification gives its identifier
    // type and a group row the negative of its item type, so the two kinds cannot be mistaken for
    // each other. Rows of other classes are left out, so the result can be shorter than the list.
    std::vector<long> listedIdentifiers() const {
        std::vector<long> out;
        for (const auto& row : panel->dataSourceArray())
            if (auto n = std::dynamic_pointer_cast<VLGenericNotification>(row))
                out.push_back(n->notificationIdentifierType());
            else if (auto item = std::dynamic_pointer_cast<VLDummyNotificationItem>(row))
                out.push_back(-item->dummyNotificationType());
        return out;
    }
    // Gives the panel's own object for the first row with this identifier, as a tap on that row
    // would pass it on. The result is null when the panel does not list it, even if the store has
    // it.
    std::shared_ptr<VLGenericNotification> listed(long identifierType) const {
        for (const auto& row : panel->dataSourceArray())
            if (auto n = std::dynamic_pointer_cast<VLGenericNotification>(row))
                if (n->notificationIdentifierType() == identifierType) return n;
        return nullptr;
    }
    // Needs a stack from show() or presentModally(), since nav is null before that.
    std::shared_ptr<pf::ViewController> top() const { return nav->viewControllers().back(); }

    // Made by the member initialisers, so both exist before SetUp copies them into the base's
    // fields. Each pair of pointers then refers to one object: a flag set here is seen by the code
    // that asks the base's fake.
    std::shared_ptr<OfferNeighbours> offerNeighbours = std::make_shared<OfferNeighbours>();
    std::shared_ptr<CancellingTransfers> cancellingTransfers = std::make_shared<CancellingTransfers>();
    std::shared_ptr<RecordingRedirection> redirection;
    std::shared_ptr<pf::ViewController> root;
    std::shared_ptr<pf::NavigationController> nav;
    std::shared_ptr<VLNotificationsViewController> panel;
};

class NotificationsPanelTest : public PanelFixture {};

TEST_F(NotificationsPanelTest, TheMainListFiltersUploadCardsLargeFileFailuresDuplicatesAndTheOffer) {
    struct Case {
        const char* name;
        bool uploads;
        bool largeFiles;
        bool offer;
        std::vector<long> listed;
        bool pelloarnHidden;
    };
    // Each flag moves one row. With uploads, 3 is listed; with large files, 39; with the offer,
    // 18. The doubled 20 and 18 give one row each, and 25 of UID-B is in neither list. The order
    // is not that of storing: the task 3 is stored first and listed last.
    const std::vector<Case> cases = {
        {"uploads, no large files, no offer", true, false, false, {20, 24, 3}, false},
        {"no uploads, large files, offer", false, true, true, {18, 20, 24, 39}, true},
    };
    store(3, kVLNotificationTypeTask);
    store(39);
    store(20);
    store(20);
    store(18);
    store(18);
    store(24);
    store(25, kVLNotificationTypeAlert, "UID-B");
    for (const auto& c : cases) {
        offerNeighbours->uploadSupported = c.uploads;
        offerNeighbours->offer = c.offer;
        // Both branches write the key, so a pass does not depend on what the pass before it left
        // there. An empty array counts as no large files, which is why 39 is missing from the
        // first list.
        auto defaults = pf::UserDefaults::standardUserDefaults();
        if (c.largeFiles)
            defaults->setObject(pf::Value(pf::Array{pf::Value("asset://1")}),
                                userDefaultsAutoUploadLargeFilesURLArrayKey());
        else
            defaults->setObject(pf::Value(pf::Array{}), userDefaultsAutoUploadLargeFilesURLArrayKey());
        // The flags and the defaults have to be set by now, since the list is compared straight
        // after this call with no further event to refetch it.
        show();
        EXPECT_EQ(listedIdentifiers(), c.listed) << c.name;
        EXPECT_EQ(VLNotificationsManager::sharedInstance()->decreasesCounterForPelloarn(), c.pelloarnHidden) << c.name;
        EXPECT_FALSE(panel->tableView()->isHidden()) << c.name;
        EXPECT_TRUE(panel->statusTitleLabel()->isHidden()) << c.name;
    }
}

TEST_F(NotificationsPanelTest, TheMainTitleIsShortenedInGermanRussianAndSpanish) {
    // The language is shared by the whole process. The value is optional, so that having no
    // selection can be put back as well. The loop uses EXPECT and not ASSERT, so a wrong title
    // does not return early and skip the restoring line at the end.
    const std::optional<std::string> saved = selectedLanguageTable();
    struct Case {
        long language;
        std::int64_t type;
        const char* title;
    };
    // The last two rows mark the limits of the rule. Language 3 shortens the main title but leaves
    // "File Operations" whole, and the unknown type 17 falls back to the full "Notifications" even
    // in that language.
    const std::vector<Case> cases = {
        {0, kVLNotificationsContentTypeMain, "Notifications"},
        {3, kVLNotificationsContentTypeMain, "Notifica..."},
        {9, kVLNotificationsContentTypeMain, "Notifica..."},
        {2, kVLNotificationsContentTypeMain, "Notifica..."},
        {3, kVLNotificationsContentTypeFileOperations, "File Operations"},
        {3, 17, "Notifications"},
    };
    for (const auto& c : cases) {
        setVLLanguage(c.language);
        // The screen is never shown: the title depends on the language and the content type alone.
        // It is made after the language is set.
        auto screen = VLNotificationsViewController::create();
        screen->setContentType(c.type);
        EXPECT_EQ(screen->listTitle(), c.title) << c.language << " " << c.type;
    }
    setSelectedLanguageTable(saved);
}

TEST_F(NotificationsPanelTest, AnEmptyListShowsTheReadStateAndNoTable) {
    show();
    EXPECT_TRUE(panel->dataSourceArray().empty());
    EXPECT_TRUE(panel->tableView()->isHidden());
    EXPECT_FALSE(panel->statusTitleLabel()->isHidden());
    EXPECT_EQ(panel->statusTitleLabel()->text(), "All Notifications Read!");
    EXPECT_EQ(panel->statusMessageLabel()->text(),
              "Return to this page to review app notifications, file transfers, active downloads, new features, and "
              "more.");
    EXPECT_EQ(panel->title(), "Notifications");
    // A stored row arriving with the count notice brings the table back.
    store(24);
    // Storing the row and announcing it are separate steps. The notice only queues a refetch,
    // which runs in runUntilIdle(), so without that call the list would still be empty at the next
    // check.
    VLNotificationsManager::sharedInstance()->updateNotificationsUI();
    pf::test::runUntilIdle();
    EXPECT_EQ(listedIdentifiers(), (std::vector<long>{24}));
    EXPECT_FALSE(panel->tableView()->isHidden());
    EXPECT_TRUE(panel->statusMessageLabel()->isHidden());
}

TEST_F(NotificationsPanelTest, DismissRemovesAnAlertAndCompletesATask) {
    store(24);
    auto task = store(30, kVLNotificationTypeTask);
    show();
    // What a dismissal does depends on the type. The task stays in the store with complete set, so
    // storedCount(30) is still 1, while the alert below is deleted and storedCount(24) becomes 0.
    panel->didPerformNotificationAction(kVLNotificationActionTypeDismiss, listed(30));
    pf::test::runUntilIdle();
    EXPECT_EQ(storedCount(30), 1u);
    EXPECT_TRUE(storedOne(30)->complete());
    // The row is looked up again here and has to be listed still. A null would make the dismissal
    // do nothing and leave the stored count at 1.
    panel->didPerformNotificationAction(kVLNotificationActionTypeDismiss, listed(24));
    pf::test::runUntilIdle();
    EXPECT_EQ(storedCount(24), 0u);
    // The removal's count notice refetched the list: the completed task is gone too.
    EXPECT_TRUE(panel->dataSourceArray().empty());
    // Nothing for a row item or a nil row.
    panel->didPerformNotificationAction(kVLNotificationActionTypeDismiss, nullptr);
    // The false result tells the caller that a row item was not dismissed: there is no stored
    // notification behind it to remove or complete.
    EXPECT_FALSE(panel->handleNotificationDismissal(
        VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeDownloadsGroup)));
}

TEST_F(NotificationsPanelTest, GroupRowsPushTheirListAndTheOthersDoNothing) {
    struct Case {
        long item;
        bool pushes;
        std::int64_t contentType;
        bool activities;
    };
    // The content types are written as plain numbers, which pins them: downloads is 2 and uploads
    // 3, whatever order the item types have. For rows that push nothing, the last two fields are
    // not read.
    const std::vector<Case> cases = {
        {kVLDummyNotificationItemTypeCompleteActivities, true, 1, false},
        {kVLDummyNotificationItemTypeUploadsGroup, true, 3, true},
        {kVLDummyNotificationItemTypeDownloadsGroup, true, 2, true},
        {kVLDummyNotificationItemTypeFileOperationsGroup, true, 4, true},
        {kVLDummyNotificationItemTypeImportsGroup, true, 5, true},
        {kVLDummyNotificationItemTypeAutoUploadsGroup, false, 0, false},
        {kVLDummyNotificationItemTypeActivity, false, 0, false},
    };
    show();
    for (const auto& c : cases) {
        // An item made from nothing but its type is enough, since the type alone selects the list
        // to push. The item need not be a row of the panel.
        auto item = VLDummyNotificationItem::dummyItemWithType(c.item);
        panel->didPerformNotificationAction(kVLNotificationActionTypeDetailDisplay, item);
        UITestDriver::runUntilIdle();
        if (!c.pushes) {
            EXPECT_EQ(nav->viewControllers().size(), 1u) << c.item;
            continue;
        }
        ASSERT_EQ(nav->viewControllers().size(), 2u) << c.item;
        auto pushed = std::dynamic_pointer_cast<VLNotificationsViewController>(top());
        ASSERT_TRUE(pushed) << c.item;
        EXPECT_EQ(pushed->contentType(), c.contentType) << c.item;
        EXPECT_EQ(std::dynamic_pointer_cast<VLActivitiesViewController>(pushed) != nullptr, c.activities) << c.item;
        EXPECT_EQ(pushed->nibName(), c.activities ? kVLActivitiesVCXib : kVLNotificationsVCXib) << c.item;
        // All passes share one panel, so the pushed list is popped before the next one. Without
        // this the stack would grow to 3 and the check for 2 would fail on the next pushing row.
        nav->popViewControllerAnimated(false);
        UITestDriver::runUntilIdle();
    }
    // A stored notification is never pushed.
    EXPECT_FALSE(panel->handleViewControllerPushForNotification(store(24)));
}

TEST_F(NotificationsPanelTest, AFlowRowOpensTheFlowSheetFromTheModalPanelsNavigation) {
    auto flow = VLFlowNotification::notification(context());
    flow->setNotificationIdentifierType(40);
    flow->setDetailDisplayType(kVLDetailDisplayTypeModal);
    ASSERT_TRUE(context()->save());
    presentModally();
    // Despite its name, leftBarButton() sits on the right side of the bar when the panel is
    // presented modally.
    EXPECT_EQ(panel->navigationItem()->rightBarButtonItem(), panel->leftBarButton());
    panel->didPerformNotificationAction(kVLNotificationActionTypeDetailDisplay, flow);
    UITestDriver::runUntilIdle();
    // The navigation stack presents the sheet, so it is looked up on nav and not on the panel. The
    // cast also fails for a null result, which the assertion below then reports.
    auto sheet = std::dynamic_pointer_cast<VLFlowDetailViewController>(nav->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->flowNotification(), flow);
    // A flow action for a message does nothing.
    EXPECT_FALSE(panel->handleModalPresentationForNotification(store(24)));
}

TEST_F(NotificationsPanelTest, RedirectionActionsCompleteTasksAndLessonsOnlyWhenTheScreenOpened) {
    struct Case {
        const char* name;
        long type;
        bool answer;
        bool completed;
    };
    // Completion needs both a task or lesson and a true answer. The third row takes away the
    // answer and the fourth the type, and either is enough to leave the notification uncompleted.
    const std::vector<Case> cases = {
        {"task opened", kVLNotificationTypeTask, true, true},
        {"lesson opened", kVLNotificationTypeLesson, true, true},
        {"task not opened", kVLNotificationTypeTask, false, false},
        {"alert opened", kVLNotificationTypeAlert, true, false},
    };
    show();
    // Each case gets an identifier of its own, 24 to 27, because the rows of earlier cases stay in
    // the store. storedOne() then finds the row of this case and not one completed before.
    long identifier = 24;
    for (const auto& c : cases) {
        auto n = store(identifier, c.type);
        n->setActionType(kVLNotificationActionTypeLinkHelpDropbox);
        ASSERT_TRUE(context()->save());
        redirection->answer = c.answer;
        redirection->actions.clear();
        // The notification's own action is handed on, not the one passed in.
        panel->didPerformNotificationAction(kVLNotificationActionTypeLinkSettingsRemoteAccess, n);
        pf::test::runUntilIdle();
        EXPECT_EQ(redirection->actions, (std::vector<long>{kVLNotificationActionTypeLinkHelpDropbox})) << c.name;
        ASSERT_TRUE(storedOne(identifier)) << c.name;
        EXPECT_EQ(storedOne(identifier)->complete(), c.completed) << c.name;
        ++identifier;
    }
    // Large-item failures are handed on without completing; row items never.
    auto failed = store(39, kVLNotificationTypeTask);
    failed->setActionType(kVLNotificationActionTypeAutoUploadFailedForLargeItems);
    redirection->actions.clear();
    panel->didPerformNotificationAction(kVLNotificationActionTypeAutoUploadFailedForLargeItems, failed);
    panel->didPerformNotificationAction(
        kVLNotificationActionTypeLinkHelpDropbox,
        VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeUploadsGroup));
    panel->didPerformNotificationAction(37, failed);
    // Of the three calls above just the first reached the handler. The row item was stopped
    // because of its class, and action 37 was not handed on although it came with a stored
    // notification.
    EXPECT_EQ(redirection->actions, (std::vector<long>{kVLNotificationActionTypeAutoUploadFailedForLargeItems}));
    EXPECT_FALSE(failed->complete());
}

TEST_F(NotificationsPanelTest, RetryingAnImportRefetchesAfterOneSecond) {
    show(kVLNotificationsContentTypeImports, true);
    auto import = VLDummyImportItem::dummyImportItemWithOperation(std::make_shared<FailedImport>());
    // The row is supplied after the panel has made its first fetch, so the list can only get it
    // from the refetch after the retry. Clearing the calls removes the entries of that first
    // fetch.
    cancellingTransfers->importRows = pf::Array{pf::Value(import)};
    cancellingTransfers->calls.clear();
    panel->didPerformNotificationAction(kVLNotificationActionTypeRetryImport, import);
    // A retry for anything else does nothing.
    panel->didPerformNotificationAction(kVLNotificationActionTypeRetryImport,
                                        VLDummyActivityItem::dummyActivityItemWithType(3, 2, 0.1, {}));
    // One entry for two requests. Had the activity item been passed on without an operation, the
    // fake would have added "retry none".
    EXPECT_EQ(cancellingTransfers->calls, (std::vector<std::string>{"retry"}));
    // The two advances bracket the delay: after 0.9 seconds nothing has been fetched, and after
    // 1.1 in total the import fetch has run once.
    UITestDriver::advance(0.9);
    EXPECT_EQ(cancellingTransfers->calls, (std::vector<std::string>{"retry"}));
    UITestDriver::advance(0.2);
    EXPECT_EQ(cancellingTransfers->calls, (std::vector<std::string>{"retry", "imports convert"}));
    ASSERT_EQ(panel->dataSourceArray().size(), 1u);
    EXPECT_EQ(panel->dataSourceArray().front(), import);
}

TEST_F(NotificationsPanelTest, ClearRemovesTheStoredActivitiesAndGoesBack) {
    // The two activities belong to different devices. The finished list has to show both, unlike
    // the main list, which leaves out alerts of another device.
    handler.insertActivityNotification(
        pf::Dictionary{{kVLNotificationTypeKey, stringFromNotificationType(kVLNotificationTypeActivity)},
                       {kVLNotificationDeviceIDKey, "UID-A"}},
        context(), true);
    handler.insertActivityNotification(
        pf::Dictionary{{kVLNotificationTypeKey, stringFromNotificationType(kVLNotificationTypeActivity)},
                       {kVLNotificationDeviceIDKey, "UID-B"}},
        context(), true);
    store(24);
    show();
    panel->didPerformNotificationAction(
        kVLNotificationActionTypeDetailDisplay,
        VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeCompleteActivities));
    UITestDriver::runUntilIdle();
    auto finished = std::dynamic_pointer_cast<VLNotificationsViewController>(top());
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->dataSourceArray().size(), 2u) << "every device's activities";
    EXPECT_EQ(finished->title(), "Complete Activities");
    ASSERT_TRUE(finished->clearAllButton());
    EXPECT_FALSE(finished->clearAllButton()->isHidden());
    EXPECT_EQ(finished->clearAllButton()->titleForState(pf::kControlStateNormal), "Clear");
    // Tapped through the driver and not called as a method, so the button's link to its action is
    // part of what is checked.
    EXPECT_TRUE(UITestDriver::tap(finished->clearAllButton()));
    UITestDriver::runUntilIdle();
    // The alert survives: clearing is limited to activity notifications, for all devices. The
    // stack being back at one screen shows that the list also closed itself.
    EXPECT_EQ(storedIdentifiers(), (std::vector<long>{24}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NotificationsPanelTest, CloseDismissesAModalPanelAndPopsAPushedList) {
    presentModally();
    ASSERT_EQ(root->presentedViewController(), nav);
    // The same method serves both halves of this case. Here the stack is presented, so it is
    // dismissed from the root; further down the list was pushed, so one screen is popped and the
    // panel stays.
    panel->dismiss();
    UITestDriver::runUntilIdle();
    // The driver's clock has to move for the dismissal to finish; until then the root could still
    // report the stack as presented.
    UITestDriver::advance(1);
    EXPECT_FALSE(root->presentedViewController());

    show();
    panel->didPerformNotificationAction(
        kVLNotificationActionTypeDetailDisplay,
        VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeCompleteActivities));
    UITestDriver::runUntilIdle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    std::static_pointer_cast<VLNotificationsViewController>(top())->dismiss();
    UITestDriver::runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The only screen of a stack that is not presented keeps its bar hidden.
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

TEST_F(NotificationsPanelTest, AutoUploadProgressMovesOnlyForwardAndByMoreThanAThousandth) {
    // Set before the panel is shown, so that an automatic upload is running when the list is built
    // and the manager has an item for it.
    cancellingTransfers->autoUploads = 1;
    show();
    auto item = VLNotificationsManager::sharedInstance()->autoUploadDummyActivityItem();
    ASSERT_TRUE(item);
    // The value is posted under the progress key and the loop is run, so each check sees the
    // finished effect. Passing a pf::Value and not a double allows the empty value at the end.
    auto post = [](const pf::Value& value) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLAutoUploadProgressNotification, nullptr,
                                                                      pf::Dictionary{{kProgressKey, value}});
        pf::test::runUntilIdle();
    };
    post(pf::Value(0.3));
    EXPECT_DOUBLE_EQ(item->progress(), 0.3);
    // The step is 0.0004, below a thousandth, so neither the row nor the panel's own record moves.
    post(pf::Value(0.3004));
    EXPECT_DOUBLE_EQ(item->progress(), 0.3);
    EXPECT_FLOAT_EQ(panel->lastUiProgressUpdated(), 0.3f);
    // A step back of 0.05 is large enough to be recorded, yet the row does not follow it. The two
    // values part here: the row stays at 0.3 while lastUiProgressUpdated() becomes 0.25.
    post(pf::Value(0.25));
    EXPECT_DOUBLE_EQ(item->progress(), 0.3);
    EXPECT_FLOAT_EQ(panel->lastUiProgressUpdated(), 0.25f);
    // A value that is no number puts the row back to 0.
    post(pf::Value());
    // The one way back in this rule: the row falls from 0.3 to 0 although a smaller number was
    // refused just before.
    EXPECT_DOUBLE_EQ(item->progress(), 0);
}

TEST_F(NotificationsPanelTest, ObservedEventsRefetchPerContentType) {
    struct Case {
        std::int64_t type;
        const char* event;
        bool refetches;
    };
    const std::vector<Case> cases = {
        {kVLNotificationsContentTypeMain, kVLFileOperationGetProgressNotification, true},
        {kVLNotificationsContentTypeMain, kVLImportOperationFinishedNotification, true},
        {kVLNotificationsContentTypeCompleteActivities, kVLUploadFinishedNotification, true},
        {kVLNotificationsContentTypeImports, kVLImportOperationFailedNotification, true},
        {kVLNotificationsContentTypeImports, kVLUploadFinishedNotification, false},
        {kVLNotificationsContentTypeDownloads, kVLWANDownloadFinishedNotification, false},
        {kVLNotificationsContentTypeDownloads, kVLNotificationsUpdateCountNotification, true},
    };
    for (const auto& c : cases) {
        // Content types from downloads (2) upwards belong to the activities screen; the main list
        // and the complete activities (1) use the plain panel.
        show(c.type, c.type >= kVLNotificationsContentTypeDownloads);
        pf::test::runUntilIdle();
        // The row is stored after the panel's first fetch, so it can only appear through a
        // refetch. The finished list shows activities, so it needs one of those, while an alert
        // does for the main list.
        if (c.type == kVLNotificationsContentTypeCompleteActivities)
            handler.insertActivityNotification(
                pf::Dictionary{{kVLNotificationTypeKey, stringFromNotificationType(kVLNotificationTypeActivity)},
                               {kVLNotificationDeviceIDKey, "UID-A"}},
                context(), true);
        else
            store(24);
        cancellingTransfers->calls.clear();
        pf::NotificationCenter::defaultCenter()->postNotificationName(c.event, nullptr, {});
        pf::test::runUntilIdle();
        // Two signs of a refetch. The activity lists ask the transfers, which records a call even
        // when there are no rows. The other two read the store, where the new row turning up is
        // the sign.
        const bool refetched = c.type >= kVLNotificationsContentTypeDownloads ? !cancellingTransfers->calls.empty()
                                                                              : !panel->dataSourceArray().empty();
        EXPECT_EQ(refetched, c.refetches) << c.type << " " << c.event;
        // The store must be empty for the next pass. A row left over would be listed by that
        // panel's first fetch and would look like a refetch.
        ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
        // Once gone, the panel hears nothing.
        nav.reset();
        root.reset();
        UITestDriver::reset();
        panel.reset();
    }
}

TEST_F(NotificationsPanelTest, TheEventsOfOneRunLoopTurnShareOneRefetch) {
    show(kVLNotificationsContentTypeDownloads, true);
    pf::test::runUntilIdle();
    cancellingTransfers->calls.clear();
    // Three posts under two names, all before the loop gets to run. They must add up to one fetch,
    // so what is shared is the pending refetch and not just repeats of one name.
    for (const char* event : {kVLNotificationsUpdateCountNotification, kVLNotificationsUpdateCountNotification,
                              kVLImportOperationFinishedNotification})
        pf::NotificationCenter::defaultCenter()->postNotificationName(event, nullptr, {});
    EXPECT_TRUE(cancellingTransfers->calls.empty()) << "the refetch waits for the turn to end";
    pf::test::runUntilIdle();
    EXPECT_EQ(cancellingTransfers->calls, (std::vector<std::string>{"downloads convert attach"}));
    // The next turn's event is heard again.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNotificationsUpdateCountNotification, nullptr, {});
    pf::test::runUntilIdle();
    EXPECT_EQ(cancellingTransfers->calls.size(), 2u);
    // An event whose refetch comes after the list left the screen fetches nothing.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNotificationsUpdateCountNotification, nullptr, {});
    // The list was still on screen when the event was posted and leaves before the turn ends. The
    // refetch therefore has to check for this when it runs, as a check at posting time would let
    // it through.
    panel->beginAppearanceTransition(false, false);
    panel->endAppearanceTransition();
    pf::test::runUntilIdle();
    EXPECT_EQ(cancellingTransfers->calls.size(), 2u);
}

TEST_F(NotificationsPanelTest, OnlyTheLatestRunningTransferFetchIsApplied) {
    show(kVLNotificationsContentTypeDownloads, true);
    auto first = VLDummyActivityItem::dummyActivityItemWithType(3, 2, 0.1, {});
    auto second = VLDummyActivityItem::dummyActivityItemWithType(3, 2, 0.2, {});
    cancellingTransfers->calls.clear();
    cancellingTransfers->downloadRows = pf::Array{pf::Value(first)};
    // Both fetches are started in the same turn, so the second overtakes the first before either
    // has run.
    panel->retrieveData();
    cancellingTransfers->downloadRows = pf::Array{pf::Value(second)};
    panel->retrieveData();
    // The flag is already false while the fetch is still waiting for the loop, so it cannot be
    // used to tell whether rows are yet to come.
    EXPECT_FALSE(panel->retrieveDataInProgress());
    pf::test::runUntilIdle();
    // The earlier fetch neither ran nor replaced the rows.
    EXPECT_EQ(cancellingTransfers->calls, (std::vector<std::string>{"downloads convert attach"}));
    ASSERT_EQ(panel->dataSourceArray().size(), 1u);
    EXPECT_EQ(panel->dataSourceArray().front(), second);
}

TEST_F(NotificationsPanelTest, RowsAreBuiltPerRowClassAndOutOfRangeRowsAreEmpty) {
    auto import = VLDummyImportItem::dummyImportItemWithOperation(std::make_shared<FailedImport>());
    show();
    // The rows are placed directly, without a fetch: a stored notification, an import, and a plain
    // object that matches none of the row classes.
    panel->setDataSourceArray({store(24), import, std::make_shared<pf::Object>()});
    auto table = panel->tableView();
    auto cell = panel->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(std::dynamic_pointer_cast<VLNotificationCell>(cell));
    EXPECT_TRUE(std::static_pointer_cast<VLNotificationCell>(cell)->notification());
    auto importCell = panel->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(std::dynamic_pointer_cast<VLImportNotificationCell>(importCell));
    // Two ways to have nothing to show: row 2 exists but is of an unknown class, row 7 lies beyond
    // the three rows. Both must give a usable cell without a notification, since a table needs a
    // cell for every row it asks about.
    for (long row : {2L, 7L}) {
        auto empty = std::dynamic_pointer_cast<VLNotificationCell>(
            panel->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(row, 0)));
        ASSERT_TRUE(empty) << row;
        EXPECT_FALSE(empty->notification()) << row;
    }
    // For row 7 the result is compared whole, so a missing height would fail too. Row 0 depends on
    // its text, so for it 60 is only the lower bound.
    EXPECT_EQ(panel->heightForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(7, 0)), 60.0);
    EXPECT_GE(*panel->heightForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, 0)), 60.0);
    // A tap on a row of an unknown class does nothing.
    panel->didSelectRowAtIndexPath(table, pf::IndexPath::indexPathForRow(2, 0));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

/// A list long enough to scroll, with rows of two heights and the group rows of running work.
class PanelRowUpdatesTest : public PanelFixture {
protected:
    /// What the table holds and draws: every row's text and rectangle, the texts of the rows on screen.
    struct Drawn {
        std::vector<std::string> rows;
        // Two entries for each row, its y and then its height, so this is twice as long as rows. A
        // wrong height is caught along with the shift it causes in the rows below.
        std::vector<double> tops;
        std::vector<std::string> onScreen;
        // Compares all three members, the positions without tolerance. Two tables with the same
        // rows must come to exactly the same layout.
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawn() const {
        Drawn d;
        auto table = panel->tableView();
        // Layout is forced first, so that row updates still waiting for it are included in the
        // rectangles and visible cells read below.
        table->layoutIfNeeded();
        const long count = table->numberOfRowsInSection(0);
        // The table keeps its own row count between updates, and insertions and removals must keep
        // it equal to the length of the panel's list.
        EXPECT_EQ(count, static_cast<long>(panel->dataSourceArray().size()));
        for (long r = 0; r < count; ++r) {
            const auto& row = panel->dataSourceArray()[static_cast<std::size_t>(r)];
            // This text comes from the list, while onScreen below is read from the labels of the
            // cells. A cell that kept an old text therefore differs from a fresh panel although
            // the list itself is right.
            d.rows.push_back(titleForNotification(row) + "|" + messageForNotification(row));
            const pf::Rect rect = table->rectForRowAtIndexPath(pf::IndexPath::indexPathForRow(r, 0));
            d.tops.push_back(rect.origin.y);
            d.tops.push_back(rect.size.height);
        }
        for (const auto& cell : table->visibleCells())
            if (auto row = std::dynamic_pointer_cast<VLNotificationCell>(cell))
                d.onScreen.push_back(row->notificationTitleLabel()->text() + "|" +
                                     row->notificationMessageLabel()->text());
        return d;
    }
    /// The same list drawn by a panel made now, whose table was loaded once.
    Drawn drawnByAFreshPanel() {
        // Replaces panel, nav and root, so the updated table is gone afterwards. Callers have to
        // store its drawn() result in a variable before they call this.
        show();
        return drawn();
    }
    std::vector<std::shared_ptr<VLGenericNotification>> storeList(int count) {
        std::vector<std::shared_ptr<VLGenericNotification>> out;
        for (int i = 0; i < count; ++i) {
            pf::Dictionary data = notiftest::messageData(32);
            data.set(kVLNotificationTitleKey, "Notice " + std::to_string(i));
            // Messages 0, 3, 6 and so on are long and the rest short. With two heights in the
            // list, a row drawn with its neighbour's height changes the positions after it.
            data.set(kVLNotificationMessageKey,
                     i % 3 ? std::string("Short")
                           : std::string("A message long enough to take several lines of the row, so that this row "
                                         "is taller than its neighbours are."));
            out.push_back(handler.insertMessageNotification(data, context(), true));
        }
        return out;
    }
    void post(const char* event) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(event, nullptr, {});
        pf::test::runUntilIdle();
    }
    // Finds the row by object identity, and gives -1 when the object is not listed. Cases need
    // this because the index in storeList()'s result says nothing about the place in the list, and
    // places shift when rows come and go.
    long rowOf(const pf::ObjectPtr& object) const {
        const auto& rows = panel->dataSourceArray();
        auto it = std::find(rows.begin(), rows.end(), object);
        return it == rows.end() ? -1 : static_cast<long>(it - rows.begin());
    }
    // Asks the table for the view it has for the row, not the panel's method that supplies a cell.
    // Comparing the pointers before and after an update then shows whether the row was drawn anew.
    // Callers allow for null.
    std::shared_ptr<pf::TableViewCell> cellAt(long row) const {
        return panel->tableView()->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(row, 0));
    }
};

TEST_F(PanelRowUpdatesTest, AProgressEventLeavesTheRowsAsTheyAreAndANewGroupRowComesInAlone) {
    storeList(30);
    cancellingTransfers->downloads = 2;
    show();
    const Drawn before = drawn();
    // Guards against an empty comparison: without several rows on screen, the checks on unchanged
    // views would prove little.
    ASSERT_GE(before.onScreen.size(), 3u);
    const auto first = cellAt(0);
    const auto second = cellAt(1);
    post(kVLFileOperationGetProgressNotification);
    // Nothing changed: the rows on screen keep their views, the table what it had.
    EXPECT_EQ(cellAt(0), first);
    EXPECT_EQ(cellAt(1), second);
    EXPECT_EQ(drawn(), before);
    // Uploads start: their group row joins; the rows before it stay.
    cancellingTransfers->uploads = 1;
    post(kVLFileOperationGetProgressNotification);
    EXPECT_EQ(cellAt(0), first);
    // Taken before the fresh panel is made, since that replaces the one being examined.
    const Drawn after = drawn();
    EXPECT_EQ(after.rows.size(), before.rows.size() + 1);
    EXPECT_EQ(after, drawnByAFreshPanel());
}

TEST_F(PanelRowUpdatesTest, RemovedChangedAndNewRowsLeaveTheTableAsAWholeReloadWould) {
    struct Step {
        const char* what;
        std::function<void(std::vector<std::shared_ptr<VLGenericNotification>>&)> change;
        // Indices into the stored list, not row numbers. An empty list is the strictest case:
        // every stored row that was on screen and still is must keep its view, even if it moved up
        // or down.
        std::vector<int> touched;  // the stored rows it changes or removes
    };
    const std::vector<Step> steps = {
        {"a removal",
         [](auto& stored) { VLNotificationsManager::sharedInstance()->removeNotification(stored[1]); },
         {1}},
        {"a longer message",
         [](auto& stored) {
             stored[3]->setValueForKey(pf::Value(std::string("Now a message long enough to take several lines of "
                                                             "the row where it took one before this change came.")),
                                       kVLNotificationMessageKey);
             VLNotificationsManager::sharedInstance()->saveAndUpdate();
         },
         {3}},
        {"a new title and a removal in one turn",
         [](auto& stored) {
             // The rename is not announced by itself; the removal follows in the same turn. The
             // table thus has to take a changed row and a missing one in a single update, where
             // the removal shifts row numbers.
             stored[0]->setTitle(std::string("Renamed"));
             VLNotificationsManager::sharedInstance()->removeNotification(stored[2]);
         },
         {0, 2}},
        {"a new row",
         [this](auto&) {
             pf::Dictionary data = notiftest::messageData(32);
             data.set(kVLNotificationTitleKey, "Newest");
             handler.insertMessageNotification(data, context(), true);
             VLNotificationsManager::sharedInstance()->updateNotificationsUI();
         },
         {}},
        {"the last group row gone",
         [this](auto&) {
             // The count was 1 when the panel was shown, so going to 0 takes away the downloads
             // group row. The store is untouched, and the notice alone brings the change to the
             // list.
             cancellingTransfers->downloads = 0;
             VLNotificationsManager::sharedInstance()->updateNotificationsUI();
         },
         {}},
    };
    for (const Step& step : steps) {
        // Each step starts from an emptied store and a new panel, so the indices in touched and
        // the views noted below refer to this step alone.
        ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
        auto stored = storeList(12);
        cancellingTransfers->downloads = 1;
        show();
        pf::test::runUntilIdle();
        // The views of the stored rows on screen that the step leaves alone.
        std::vector<std::pair<pf::ObjectPtr, std::shared_ptr<pf::TableViewCell>>> views;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (std::find(step.touched.begin(), step.touched.end(), static_cast<int>(i)) != step.touched.end())
                continue;
            const long row = rowOf(stored[i]);
            // Rows outside the screen have no view to keep and are passed over. The object is
            // noted with its cell, because its row number may be different after the step.
            if (auto cell = row >= 0 ? cellAt(row) : nullptr) views.emplace_back(stored[i], cell);
        }
        ASSERT_GE(views.size(), 3u) << step.what;
        step.change(stored);
        pf::test::runUntilIdle();
        for (const auto& [object, cell] : views) {
            const long row = rowOf(object);
            ASSERT_GE(row, 0) << step.what;
            // A row may have left the screen through the change, and then there is no view to
            // compare. One that is still visible must have the very same cell as before.
            if (auto now = cellAt(row)) {
                EXPECT_EQ(now, cell) << step.what << ": row " << row << " was drawn again";
            }
        }
        const Drawn incremental = drawn();
        EXPECT_EQ(incremental, drawnByAFreshPanel()) << step.what;
    }
}

}  // namespace panel_test

namespace panel_test {

class ActivitiesListTest : public PanelFixture {
protected:
    // Valid only after show() was called with activities set to true. The cast is not checked, and
    // after a plain show() the panel is of the base class.
    std::shared_ptr<VLActivitiesViewController> list() const {
        return std::static_pointer_cast<VLActivitiesViewController>(panel);
    }
};

TEST_F(ActivitiesListTest, CancelAllCancelsTheFamilyAndRefetchesAfterOneAndAHalfSeconds) {
    struct Case {
        std::int64_t type;
        const char* call;
    };
    const std::vector<Case> cases = {
        {kVLNotificationsContentTypeDownloads, "cancel downloads"},
        {kVLNotificationsContentTypeUploads, "cancel uploads"},
        {kVLNotificationsContentTypeFileOperations, "file operations"},
        {kVLNotificationsContentTypeImports, "cancel imports"},
    };
    for (const auto& c : cases) {
        show(c.type, true);
        cancellingTransfers->calls.clear();
        offerNeighbours->fileOperationCancels = 0;
        // Every fetch raises this number, so the difference tells how many started. It is read
        // after show(), whose own fetch is thereby left out.
        const std::uint64_t before = panel->fetchGeneration();
        list()->didPerformCancelAll(list()->cancelAllButton());
        // File operations go to the neighbours and the other three families to the transfers. In
        // each branch the whole list of calls is compared, so cancelling a second family by
        // mistake would fail.
        if (std::string(c.call) == "file operations") {
            EXPECT_EQ(offerNeighbours->fileOperationCancels, 1) << c.call;
            EXPECT_TRUE(cancellingTransfers->calls.empty()) << c.call;
        } else {
            EXPECT_EQ(cancellingTransfers->calls, (std::vector<std::string>{c.call})) << c.call;
        }
        EXPECT_FALSE(panel->activityOverlay()->isHidden()) << c.call;
        // The delay is bracketed: at 1.4 seconds no fetch has started, at 1.6 exactly one has. The
        // overlay covers the list from the tap until then, so the rows being cancelled are not
        // shown as live.
        UITestDriver::advance(1.4);
        EXPECT_EQ(panel->fetchGeneration(), before) << c.call;
        UITestDriver::advance(0.2);
        EXPECT_EQ(panel->fetchGeneration(), before + 1) << c.call;
        EXPECT_TRUE(panel->activityOverlay()->isHidden()) << c.call;
        EXPECT_FALSE(panel->statusTitleLabel()->isHidden()) << c.call << ": the family is empty";
    }
}

TEST_F(ActivitiesListTest, CancelAllShowsOnlyWhileThereAreRows) {
    show(kVLNotificationsContentTypeDownloads, true);
    ASSERT_TRUE(list()->cancelAllButton());
    EXPECT_TRUE(list()->cancelAllButton()->isHidden());
    EXPECT_EQ(list()->cancelAllButton()->titleForState(pf::kControlStateNormal), "Cancel All");
    // Supplied after the first fetch, which found nothing and left the button hidden. The notice
    // below makes the panel fetch again, and the button has to follow the new row count.
    cancellingTransfers->downloadRows =
        pf::Array{pf::Value(VLDummyActivityItem::dummyActivityItemWithType(3, 2, 0.1, {}))};
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNotificationsUpdateCountNotification);
    pf::test::runUntilIdle();
    EXPECT_FALSE(list()->cancelAllButton()->isHidden());
    EXPECT_EQ(panel->title(), "Downloads");
}

TEST_F(ActivitiesListTest, ADismissedRowLeavesAtOnceOnlyForDownloadsAndFileOperations) {
    for (std::int64_t type : {kVLNotificationsContentTypeDownloads, kVLNotificationsContentTypeUploads,
                              kVLNotificationsContentTypeFileOperations, kVLNotificationsContentTypeImports}) {
        show(type, true);
        auto a = VLDummyActivityItem::dummyActivityItemWithType(3, 2, 0.1, {});
        auto b = VLDummyActivityItem::dummyActivityItemWithType(3, 2, 0.2, {});
        // Placed directly, as the fake has no rows to fetch. No loop is run between the dismissal
        // and the checks, so the count shows what the panel did itself and at once.
        panel->setDataSourceArray({a, b});
        panel->didPerformNotificationAction(kVLNotificationActionTypeDismiss, a);
        const bool removes =
            type == kVLNotificationsContentTypeDownloads || type == kVLNotificationsContentTypeFileOperations;
        EXPECT_EQ(panel->dataSourceArray().size(), removes ? 1u : 2u) << type;
        // Row b is last in both outcomes, so this check makes sure that, where one row went, it
        // was the dismissed one.
        EXPECT_EQ(panel->dataSourceArray().back(), b) << type;
    }
}

TEST_F(ActivitiesListTest, LeavingTheListDetachesItsRowsAndTheTransfersGoOn) {
    auto download = VLDummyActivityItem::dummyActivityItemWithType(kVLActivityTypeDownload, 2, 0.4, {});
    auto upload = VLDummyActivityItem::dummyActivityItemWithType(kVLActivityTypeUpload, 2, 0.4, {});
    // An upload is put among the downloads on purpose. Each item has to be detached according to
    // its own activity type, not according to the list that showed it.
    cancellingTransfers->downloadRows = pf::Array{pf::Value(download), pf::Value(upload)};
    show();
    panel->didPerformNotificationAction(
        kVLNotificationActionTypeDetailDisplay,
        VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeDownloadsGroup));
    UITestDriver::runUntilIdle();
    auto downloads = std::dynamic_pointer_cast<VLActivitiesViewController>(top());
    ASSERT_TRUE(downloads);
    ASSERT_EQ(downloads->dataSourceArray().size(), 2u);
    cancellingTransfers->calls.clear();
    nav->popViewControllerAnimated(false);
    // The case gives up its own reference before the loop runs, so that it does not keep the
    // popped list alive and hold back what happens when the list goes away.
    downloads.reset();
    UITestDriver::runUntilIdle();
    // The fake notes plain pointers, used here just for identity. The two items are still owned by
    // this case, so the addresses remain valid after the list is gone.
    EXPECT_EQ(cancellingTransfers->detachedDownloads, (std::vector<const VLDummyActivityItem*>{download.get()}));
    EXPECT_EQ(cancellingTransfers->detachedUploads, (std::vector<const VLDummyActivityItem*>{upload.get()}));
    EXPECT_TRUE(cancellingTransfers->calls.empty()) << "nothing was cancelled";
    // Detaching cuts the tie between the transfer and its row and leaves the item's state alone,
    // so the progress is still the 0.4 it was made with.
    EXPECT_DOUBLE_EQ(download->progress(), 0.4);
}

}  // namespace panel_test
