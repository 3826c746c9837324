// The badge state: what is counted and which kind leads, the rows the panel
// hides, the running work, how requests collapse into one count and how one
// that lands while a count runs makes exactly one more; the landed
// notifications button showing the posted count; and requests from many
// threads while the main thread changes the store.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "NotificationTestSupport.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/toolkit/VLBadge.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

namespace {

using namespace notiftest;

/// Transfers that run a step of the test while a count reads them.
class HookedTransfers : public FakeTransfers {
public:
    // Runs at most once: the count that reaches it takes it out first, so a later count reads the
    // plain number.
    std::function<void()> duringCount;
    long totalNumberOfAutouploads() const override {
        // The hook is moved to a local and the field nulled before the call, because the hook asks
        // for further counts that come through here again. A moved-from std::function has no
        // specified content, so it is cleared explicitly. The casts are needed because the
        // overridden method is const.
        if (duringCount) {
            auto hook = std::move(const_cast<HookedTransfers*>(this)->duringCount);
            const_cast<HookedTransfers*>(this)->duringCount = nullptr;
            hook();
        }
        return FakeTransfers::totalNumberOfAutouploads();
    }
};

class NotificationBadgeTest : public NotificationStoreFixture {
protected:
    void SetUp() override {
        NotificationStoreFixture::SetUp();
        // The fixture's pointer and the provider's current transfers must be the same object, so
        // that numbers a test sets through hooked are the ones a count reads.
        transfers = hooked;
        VLNotificationTransfersProvider::setCurrent(hooked);
        token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLNotificationsUpdateCountNotification, nullptr, [this](const pf::Notification& n) {
                posts.push_back(n.userInfo());
                onMain.push_back(pf::Thread::isMainThread());
            });
    }
    void TearDown() override {
        // The token goes before the base fixture tears down, since the observer's block writes
        // into posts and onMain of this object.
        token.reset();
        NotificationStoreFixture::TearDown();
    }
    /// Counts once and answers the posted state as (type string, count).
    std::pair<std::string, long long> count() {
        // Clearing first makes posts.size() afterwards the number of posts this one request made.
        // onMain is not cleared, so it covers the whole test.
        posts.clear();
        freshManager().updateNotificationsUI();
        pf::test::runUntilIdle();
        // A missing post comes back as a value no case expects, instead of reading back() of an
        // empty vector.
        if (posts.empty()) return {"no post", -1};
        return {posts.back()[kVLNotificationsUpdateTypeKey].stringValue(),
                posts.back()[kVLNotificationsUpdateCountKey].integerValue()};
    }
    // An empty device stores a notification bound to no device. The assertion sits in a void
    // helper, so a failed insert leaves only this helper and the calling test goes on.
    void add(long identifier, long type, const std::string& device = "UID-A", bool complete = false) {
        auto data = messageData(identifier, type, device);
        data.set("complete", complete);
        ASSERT_TRUE(handler.insertMessageNotification(data, context(), true));
    }

    std::shared_ptr<HookedTransfers> hooked = std::make_shared<HookedTransfers>();
    std::shared_ptr<pf::NotificationToken> token;
    std::vector<pf::Dictionary> posts;
    std::vector<bool> onMain;
};

// Each case starts from an emptied store and reset neighbours, arranges its rows, counts once and
// compares the leading kind and the total.
TEST_F(NotificationBadgeTest, TheStateCountsOpenNotificationsOfThisDeviceAndTheRunningWork) {
    const std::string largeFilesKey = userDefaultsAutoUploadLargeFilesURLArrayKey(std::string("UID-A"));
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* type;
        long long count;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, "VLNotificationTypeUnknown", 0},
        {"a warning and a lesson",
         [&] {
             // Two open rows of kinds 2 and 4: the lower kind leads, and the lesson without a
             // device counts too, which gives 2.
             add(22, 2);
             add(33, 4, "");
         },
         "kVLNotificationTypeWarning", 2},
        {"and a completed upload",
         [&] {
             // Two messages plus one for the finished activity make 3. The activity does not take
             // the lead from the warning.
             add(22, 2);
             add(33, 4, "");
             freshManager().addActivityNotification(kVLActivityTypeUpload, 6, {});
         },
         "kVLNotificationTypeWarning", 3},
        {"an activity of another device still counts once",
         [&] {
             // Unlike a message of UID-B, which the next case leaves out, this activity adds one.
             // With no message row there is no kind to lead.
             freshManager().addActivityNotification(kVLActivityTypeUpload, 6, pf::Dictionary{{"deviceID", "UID-B"}});
         },
         "VLNotificationTypeUnknown", 1},
        {"other devices and complete ones are left out",
         [&] {
             add(24, 1, "UID-B");
             add(12, 3, "UID-A", true);
             add(13, 3);
         },
         "kVLNotificationTypeTask", 1},
        {"a running download and upload add one each",
         [&] {
             // One message, one for the two downloads and one for the single upload make 3: a
             // group adds one however much runs in it.
             add(24, 1);
             hooked->downloads = 2;
             hooked->uploads = 1;
         },
         "kVLNotificationTypeAlert", 3},
        {"file operations and automatic uploads add one each, imports nothing",
         [&] {
             // Three file operations add 1, four automatic uploads add 1 and five imports add 0,
             // so the total is 2.
             neighbours->fileOperations = 3;
             hooked->autoUploads = 4;
             hooked->imports = 5;
         },
         "VLNotificationTypeUnknown", 2},
        {"the automatic-upload card without upload support is hidden",
         [&] {
             // Identifier 3 is the card. Two rows are stored and one is taken off, which leaves 1.
             neighbours->uploadSupported = false;
             add(3, 4, "");
             add(24, 1);
         },
         "kVLNotificationTypeAlert", 1},
        {"the card with upload support counts",
         [&] {
             add(3, 4, "");
             add(24, 1);
         },
         "kVLNotificationTypeAlert", 2},
        {"large-file failures without files, first row: the second row leads",
         [&] {
             // The row with identifier 39 is taken off, 2 - 1 = 1. It stands first with kind 1, so
             // the lead passes to the lesson behind it.
             add(39, 1, "");
             add(33, 4, "");
         },
         "kVLNotificationTypeLesson", 1},
        {"large-file failures without files, not first: the first row leads",
         [&] {
             // Here 39 has kind 4 and stands behind the task of kind 3, so the lead stays while
             // the total still drops by one.
             add(13, 3);
             add(39, 4, "");
         },
         "kVLNotificationTypeTask", 1},
        {"large-file failures alone", [&] { add(39, 1, ""); }, "kVLNotificationTypeAlert", 0},
        {"large-file failures beside a summary row: a row counts as kind 0",
         [&] {
             add(39, 1, "");
             hooked->downloads = 1;
         },
         "VLNotificationTypeUnknown", 1},
        {"large-file failures beside an import row only: a row counts as kind 0",
         [&] {
             // The import row adds nothing to the total, yet it stands behind the hidden row and
             // so changes the kind from Alert, as in the case of 39 alone, to Unknown.
             add(39, 1, "");
             hooked->imports = 2;
         },
         "VLNotificationTypeUnknown", 0},
        {"large-file failures beside finished activities: their row counts as kind 0",
         [&] {
             add(39, 1, "");
             freshManager().addActivityNotification(kVLActivityTypeUpload, 6, pf::Dictionary{{"deviceID", "UID-B"}});
         },
         "VLNotificationTypeUnknown", 1},
        {"two large-file failures first: the first row leads",
         [&] {
             // Three rows give 2: one is taken off although two carry identifier 39. The second
             // row is also a 39, and the lead stays with the first.
             add(39, 1, "");
             add(39, 2, "");
             add(33, 4, "");
         },
         "kVLNotificationTypeAlert", 2},
        {"large-file failures with files recorded count",
         [&] {
             // One recorded file is enough to keep the row: nothing is taken off and kind 1 leads.
             add(39, 1, "");
             add(33, 4, "");
             pf::UserDefaults::standardUserDefaults()->setObject(pf::Array{pf::Value("/a.mov")}, largeFilesKey);
         },
         "kVLNotificationTypeAlert", 2},
    };
    for (const Case& c : cases) {
        // The reset below assigns into the shared transfers object instead of replacing the
        // pointer, since the provider holds the same object.
        ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
        *hooked = HookedTransfers();
        neighbours->uploadSupported = true;
        neighbours->fileOperations = 0;
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(largeFilesKey);
        c.setUp();
        const auto [type, total] = count();
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(total, c.count) << c.name;
        EXPECT_EQ(posts.size(), 1u) << c.name;
        // The count asks the transfers only for numbers: no row becomes a progress receiver.
        EXPECT_TRUE(hooked->calls.empty()) << c.name;
    }
    // The standard defaults outlive this fixture, so the file list of the last case is removed
    // here.
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(largeFilesKey);
    EXPECT_EQ(onMain, std::vector<bool>(onMain.size(), true));
}

TEST_F(NotificationBadgeTest, TheHiddenRowMarksAreWorkedOutAtEveryCountAndTheTotalNeverGoesBelowZero) {
    auto& m = freshManager();
    neighbours->uploadSupported = false;
    add(3, 4, "");
    add(24, 1);
    // Two rows less the hidden card make 1.
    EXPECT_EQ(count().second, 1);
    EXPECT_TRUE(m.decreasesCounterForPelloarn());
    // The card gone, nothing is taken off any more.
    ASSERT_TRUE(handler.deleteNotificationsForIdentifierType(3, context(), true));
    // The total is again 1, now from a single row with nothing taken off, so only the mark tells
    // the two counts apart. A mark left set would give 0.
    EXPECT_EQ(count().second, 1);
    EXPECT_FALSE(m.decreasesCounterForPelloarn());
    // Upload support back: the card counts.
    add(3, 4, "");
    neighbours->uploadSupported = true;
    EXPECT_EQ(count().second, 2);
    EXPECT_FALSE(m.decreasesCounterForPelloarn());
    // Rows the list shows that the grouped count (saved notifications only) does not have: never below 0.
    ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
    neighbours->uploadSupported = false;
    // The last argument false leaves these rows unsaved. The grouped count is then 0 while both
    // marks are set, and two deductions would end at -2 without the lower bound.
    handler.insertMessageNotification(messageData(3, 4, ""), context(), false);
    handler.insertMessageNotification(messageData(39, 4, ""), context(), false);
    const auto [type, total] = count();
    EXPECT_EQ(total, 0);
    EXPECT_TRUE(m.decreasesCounterForPelloarn());
    EXPECT_TRUE(m.decreasesCounterForLargeFileAutoUploadFail());
    (void)type;
}

TEST_F(NotificationBadgeTest, RequestsBeforeACountStartsCollapseIntoOnePost) {
    auto& m = freshManager();
    add(24, 1);
    posts.clear();
    // The run loop has not run between these requests, so no count has started when the second and
    // third arrive.
    m.updateNotificationsUI();
    m.updateNotificationsUI();
    m.updateNotificationsUI();
    pf::test::runUntilIdle();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0][kVLNotificationsUpdateCountKey].integerValue(), 1);
    ASSERT_TRUE(m.lastNotificationsState());
    EXPECT_EQ((*m.lastNotificationsState())[kVLNotificationsUpdateCountKey].integerValue(), 1);
}

TEST_F(NotificationBadgeTest, AChangeWhileACountRunsMakesExactlyOneMoreCount) {
    auto& m = freshManager();
    add(24, 1);
    // While the count reads the transfers (after it has read the store), a
    // new notification is stored and asked for twice.
    hooked->duringCount = [&] {
        // The hook has already been taken out here, so the second count does not add a third
        // notification. The two requests must collapse into one further count.
        add(22, 2);
        m.updateNotificationsUI();
        m.updateNotificationsUI();
    };
    posts.clear();
    m.updateNotificationsUI();
    pf::test::runUntilIdle();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0][kVLNotificationsUpdateCountKey].integerValue(), 1) << "the first count had read the store";
    EXPECT_EQ(posts[1][kVLNotificationsUpdateCountKey].integerValue(), 2) << "the change is not lost";
    // Nothing more is pending.
    pf::test::runUntilIdle();
    EXPECT_EQ(posts.size(), 2u);
}

TEST_F(NotificationBadgeTest, TheLandedNotificationsButtonShowsThePostedCount) {
    VLInstallNotificationCentre();
    VLNotificationCentre()->createNotificationsManager();
    pf::test::runUntilIdle();
    auto m = VLNotificationsManager::existingInstance();
    ASSERT_TRUE(m);
    // Empties the store so that only the three rows added below are counted.
    ASSERT_TRUE(handler.deleteAllNotificationsUsingContext(context(), true));
    auto button = VLNotificationsButton::notificationsButton();
    add(24, 1);
    add(22, 2);
    add(21, 1);
    m->updateNotificationsUI();
    pf::test::runUntilIdle();
    EXPECT_FALSE(button->badge()->isHidden());
    EXPECT_EQ(button->badge()->badgeText(), "3");
    // A button made afterwards shows the last state at once.
    auto later = VLNotificationsButton::notificationsButton();
    // The run loop is not run between making this button and reading it, so the text must come
    // from the state kept by the earlier count.
    EXPECT_EQ(later->badge()->badgeText(), "3");
    // All gone: the badge hides.
    m->removeAllNotifications();
    pf::test::runUntilIdle();
    EXPECT_TRUE(button->badge()->isHidden());
    button.reset();
    later.reset();
    VLUninstallNotificationCentre();
    // The model entities are registered again after the uninstall, so that they are there for the
    // tests that follow.
    VLAddObjectModelEntityAdder(VLAddNotificationModelEntities);
}

TEST_F(NotificationBadgeTest, ManyThreadsAskingForCountsWhileTheMainThreadChangesTheStore) {
    auto& m = freshManager();
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < 8; ++t) {
        askers.emplace_back([&] {
            // The askers only request counts and read state; the store is changed from the main
            // thread alone.
            while (!stop.load()) {
                m.updateNotificationsUI();
                (void)m.lastNotificationsState();
                (void)m.decreasesCounterForPelloarn();
                asked.fetch_add(1);
                std::this_thread::yield();
            }
        });
    }
    for (int i = 0; i < 60; ++i) {
        add(32, 1);
        // True in 20 of the 60 rounds (0, 3, up to 57), so 60 - 20 = 40 notices remain. The 60
        // copy activities together add one, which gives 41.
        if (i % 3 == 0) m.removeNotification(stored().front());
        m.addActivityNotification(kVLActivityTypeCopy, 6, {});
        pf::RunLoop::main().runReadyWork();
    }
    while (asked.load() < 200) pf::RunLoop::main().runReadyWork();
    // The threads are joined before the last count, so the final post reflects a store and a
    // manager nobody else is using.
    stop = true;
    for (auto& t : askers) t.join();
    posts.clear();
    m.updateNotificationsUI();
    pf::test::runUntilIdle();
    ASSERT_FALSE(posts.empty());
    // 40 debug notices are left open, and the completed activities add one.
    EXPECT_EQ(posts.back()[kVLNotificationsUpdateCountKey].integerValue(), 41);
    EXPECT_EQ(onMain, std::vector<bool>(onMain.size(), true));
}

}  // namespace
