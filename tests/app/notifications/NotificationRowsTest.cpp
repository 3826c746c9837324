// The notification rows: icon, title, message and button kind of every row
// object, the running-activity and import row items with their notices, the
// two row views' fields, layout and heights (the fonts' fixed metric), and
// the detaching of running rows from their transfers.

#include <gtest/gtest.h>

#include <cmath>

#include "NotificationTestSupport.h"
#include "app/core/VLBatchOperation.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/notifications/VLDummyImportItem.h"
#include "app/notifications/VLImportNotificationCell.h"
#include "app/notifications/VLNotificationCell.h"
#include "app/notifications/VLNotificationRowFunctions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIRuntime.h"

namespace {

using namespace notiftest;

/// An import as its row reads it.
class FakeImport : public VLImportOperationFields {
public:
    // Tests write these fields directly. The row reads them through the overrides, so a new value
    // shows at its next read without a notice.
    long state = 0;
    std::optional<std::string> destination;
    // With destination unset, this is the title the row falls back on.
    std::optional<std::string> sourceTitle = std::string("IMG_0001.JPG");
    std::shared_ptr<pf::Image> thumbnail;
    double fraction = 0;
    bool finished = false, executing = false, cancelled = false;

    long uploadState() const override { return state; }
    std::optional<std::string> destinationFileName() const override { return destination; }
    std::optional<std::string> sourceFileTitle() const override { return sourceTitle; }
    std::shared_ptr<pf::Image> sourceFileThumbImage() const override { return thumbnail; }
    double operationProgress() const override { return fraction; }
    bool isFinished() const override { return finished; }
    bool isExecuting() const override { return executing; }
    bool isCancelled() const override { return cancelled; }
};

// One recorder serves both row views: the two delegate interfaces declare the same method, so the
// single override answers for both.
class RecordingCellDelegate : public VLNotificationCellDelegate, public VLImportNotificationCellDelegate {
public:
    // Holds the row itself, which keeps it alive and lets a test compare it by identity with the
    // row it set up.
    std::vector<std::pair<long, pf::ObjectPtr>> actions;
    void didPerformNotificationAction(long action, const pf::ObjectPtr& notification) override {
        actions.emplace_back(action, notification);
    }
};

// An image looked up by name has to be registered to be found, so a name that a table below
// expects must be in this list or be registered by the test itself.
const char* const kNotifRowImages[] = {"icon-upload",      "icon-download",
                                       "icon-move",        "icon-copy",
                                       "icon-delete",      "icon-edit",
                                       "new_folder_notif", "icon-import-file",
                                       "icon-indexing",    "icon-alert-red",
                                       "icon-alert",       "icon-settings",
                                       "icon-info",        "kVLNotificationTypeActivity",
                                       "icon-dismiss",     "icon-disclosure",
                                       "icon-retry"};

class NotificationRowsTest : public NotificationStoreFixture {
protected:
    void SetUp() override {
        NotificationStoreFixture::SetUp();
        for (const char* name : kNotifRowImages) pf::Image::registerNamed(name, {30, 30});
    }
    // Images are registered through static calls and the file list lies in the standard defaults.
    // Both outlast the fixture, so they are undone here, before the base tears down.
    void TearDown() override {
        for (const char* name : kNotifRowImages) pf::Image::unregisterNamed(name);
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(userDefaultsAutoUploadLargeFilesURLArrayKey());
        NotificationStoreFixture::TearDown();
    }
    // Makes the notification directly in the context, without the handler and its insert rules, so
    // a test can combine any identifier, kind, action and compulsory flag.
    std::shared_ptr<VLMessageNotification> message(long identifier, long type, long action = 0,
                                                   bool compulsory = false) {
        auto n = VLMessageNotification::notification(context());
        n->setNotificationIdentifierType(identifier);
        n->setNotificationType(type);
        n->setActionType(action);
        n->setCompulsory(compulsory);
        n->setTitle("Title");
        n->setMessage("Body");
        return n;
    }
    // Gives a missing image the name "none", so the tables compare plain strings and no null image
    // is read.
    static std::string iconName(const pf::ObjectPtr& row) {
        auto image = iconForNotification(row);
        return image ? image->name() : "none";
    }
};

// MARK: - Row functions

TEST_F(NotificationRowsTest, IconsOfStoredNotificationsAndRowItems) {
    // The activity type picks the icon for most cases below. Type 7 has none of its own and falls
    // back on the notification's kind: complete it gives no image, running it gives the one named
    // kVLNotificationTypeActivity.
    auto activity = [&](long type, long identifier, bool complete) {
        auto a = VLActivityNotification::notification(context());
        a->setActivityType(type);
        a->setNotificationIdentifierType(identifier);
        a->setComplete(complete);
        return pf::ObjectPtr(a);
    };
    // The import row shows this thumbnail, while the group of imports shows the fixed import icon.
    auto import = std::make_shared<FakeImport>();
    import->thumbnail = pf::Image::registerNamed("thumb-of-import", {60, 60});
    const struct {
        const char* name;
        pf::ObjectPtr row;
        const char* icon;
    } cases[] = {
        {"upload activity", activity(1, 38, true), "icon-upload"},
        {"auto upload activity", activity(2, 38, true), "icon-upload"},
        {"download", activity(3, 38, true), "icon-download"},
        {"move", activity(4, 38, true), "icon-move"},
        {"copy", activity(5, 38, true), "icon-copy"},
        {"delete", activity(6, 38, true), "icon-delete"},
        {"rename", activity(8, 38, true), "icon-edit"},
        {"create folder", activity(10, 38, true), "new_folder_notif"},
        {"import", activity(11, 38, true), "icon-import-file"},
        {"pin: by kind, complete", activity(7, 38, true), "none"},
        {"pin: by kind, running", activity(7, 37, false), "kVLNotificationTypeActivity"},
        {"indexing", message(20, 2), "icon-indexing"},
        {"alert", message(24, 1), "icon-alert-red"},
        {"warning", message(22, 2), "icon-alert"},
        {"task", message(12, 3), "icon-settings"},
        {"lesson", message(33, 4), "icon-info"},
        {"unknown kind", message(0, 0), "none"},
        {"running download row", VLDummyActivityItem::dummyActivityItemWithType(3, 2, 0, {}), "icon-download"},
        {"uploads group", VLDummyNotificationItem::dummyItemWithType(2), "icon-upload"},
        {"auto uploads group", VLDummyNotificationItem::dummyItemWithType(3), "icon-upload"},
        {"downloads group", VLDummyNotificationItem::dummyItemWithType(4), "icon-download"},
        {"imports group", VLDummyNotificationItem::dummyItemWithType(7), "icon-import-file"},
        {"file operations group", VLDummyNotificationItem::dummyItemWithType(5), "none"},
        {"complete activities group", VLDummyNotificationItem::dummyItemWithType(1), "none"},
        {"import row: its thumbnail", VLDummyImportItem::dummyImportItemWithOperation(import), "thumb-of-import"},
        {"another object", std::make_shared<pf::Object>(), "none"},
        {"nothing", nullptr, "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(iconName(c.row), c.icon) << c.name;
    // This name is not in the fixture's list, so TearDown would leave it registered.
    pf::Image::unregisterNamed("thumb-of-import");
}

TEST_F(NotificationRowsTest, TitlesAndMessagesOfEveryRowObject) {
    auto copy = VLActivityNotification::notification(context());
    // Type 5 with status 6 gives the title "Copy complete", and the two item numbers give the
    // message "4 of 4 files copied".
    copy->setActivityType(5);
    copy->setActivityStatus(6);
    copy->setNrOfSourceItems(4);
    copy->setNrOfCompleteItems(4);
    auto lowBattery = message(19, 2);
    // A format string: %@ takes the parameter "12" and %% becomes a single percent sign, which
    // gives "At 12%".
    lowBattery->setMessage("At %@%%");
    lowBattery->setMessageParameters("12");
    // The title depends on the number: 1 gives "Importing 1 file", 3 gives "Importing 3 files".
    auto imports = [](long long count) {
        auto row = VLDummyNotificationItem::dummyItemWithType(7);
        row->setImportsCount(count);
        return row;
    };
    // An automatic upload's own row has no message; an upload row of the automatic upload has its prefix.
    auto autoUpload = VLDummyActivityItem::dummyActivityItemWithType(2, 2, 0, pf::Dictionary{{"title", "IMG_7.MOV"}});
    // For type 2 the message is the prefix alone, trailing space included, although the row's info
    // holds a title. For type 1 below, the same flag puts the prefix in front of "IMG_7.MOV".
    autoUpload->setIsAutoUpload(true);
    auto autoUploaded = VLDummyActivityItem::dummyActivityItemWithType(1, 2, 0, pf::Dictionary{{"title", "IMG_7.MOV"}});
    autoUploaded->setIsAutoUpload(true);
    auto flow = VLFlowNotification::notification(context());
    flow->setTitle("Tour");
    const struct {
        const char* name;
        pf::ObjectPtr row;
        std::string title, message;
    } cases[] = {
        {"stored activity", copy, "Copy complete", "4 of 4 files copied"},
        {"message with parameters", lowBattery, "Title", "At 12%"},
        {"flow: a title, no message", flow, "Tour", ""},
        {"imports group of one", imports(1), "Importing 1 file", ""},
        {"imports group of three", imports(3), "Importing 3 files", ""},
        {"downloads group", VLDummyNotificationItem::dummyItemWithType(4), "Downloads", ""},
        {"uploads group", VLDummyNotificationItem::dummyItemWithType(2), "Uploads", ""},
        {"auto uploads group", VLDummyNotificationItem::dummyItemWithType(3), "Auto Uploads", ""},
        {"file operations group", VLDummyNotificationItem::dummyItemWithType(5), "File Operations", ""},
        {"complete activities group", VLDummyNotificationItem::dummyItemWithType(1), "Complete Activities", ""},
        {"a kind without a title", VLDummyNotificationItem::dummyItemWithType(9), "", ""},
        {"running automatic upload", autoUpload, "Auto Upload in Progress", "(Auto Upload) "},
        {"upload of the automatic upload", autoUploaded, "Upload in progress", "(Auto Upload) IMG_7.MOV"},
        {"another object", std::make_shared<pf::Object>(), "", ""},
        {"nothing", nullptr, "", ""},
    };
    // Unknown objects and null are in the table too: both functions must answer an empty string
    // for them.
    for (const auto& c : cases) {
        EXPECT_EQ(titleForNotification(c.row), c.title) << c.name;
        EXPECT_EQ(messageForNotification(c.row), c.message) << c.name;
    }
}

TEST_F(NotificationRowsTest, ButtonKindsFollowTheDismissalRules) {
    // An import row gets kind 4 even though this operation is still in state 0, so the kind does
    // not wait for a failure.
    auto import = VLDummyImportItem::dummyImportItemWithOperation(std::make_shared<FakeImport>());
    // The compulsory flag matters by action: with action 17 the row has no button, while action 2,
    // which opens a detail, keeps kind 2 with or without the flag. Identifiers 19 and 20 get no
    // button although they are not compulsory here. Identifier 39 with action 33 has a kind of its
    // own, 3.
    const struct {
        const char* name;
        pf::ObjectPtr row;
        long kind;
    } cases[] = {
        {"dismissable alert", message(24, 1, 1), 1},
        {"large-file failures", message(39, 4, 33), 3},
        {"compulsory lesson", message(33, 4, 17, true), 0},
        {"compulsory detail display", message(16, 4, 2, true), 2},
        {"detail display", message(16, 4, 2), 2},
        {"low battery is never dismissed", message(19, 2, 1), 0},
        {"indexing with its modal display", message(20, 2, 32), 0},
        {"reboot", message(27, 4, 0), 0},
        {"groups", VLDummyNotificationItem::dummyItemWithType(1), 2},
        {"uploads", VLDummyNotificationItem::dummyItemWithType(2), 2},
        {"auto uploads", VLDummyNotificationItem::dummyItemWithType(3), 2},
        {"downloads", VLDummyNotificationItem::dummyItemWithType(4), 2},
        {"file operations", VLDummyNotificationItem::dummyItemWithType(5), 2},
        {"imports", VLDummyNotificationItem::dummyItemWithType(7), 2},
        {"a running row", VLDummyActivityItem::dummyActivityItemWithType(3, 2, 0, {}), 0},
        {"an import row", import, 4},
        {"another object", std::make_shared<pf::Object>(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(detailIconTypeForNotification(c.row), c.kind) << c.name;
    // Kind 3 is a real button kind but has no image, so a missing image does not mean that there
    // is no button.
    const struct {
        long kind;
        const char* image;
    } images[] = {{0, "none"}, {1, "icon-dismiss"}, {2, "icon-disclosure"}, {3, "none"}, {4, "icon-retry"}};
    for (const auto& i : images) {
        // The selected flag must not change which image is chosen.
        for (bool selected : {false, true}) {
            auto image = imageForDetailIconType(i.kind, selected);
            EXPECT_EQ(image ? image->name() : "none", i.image) << i.kind;
        }
    }
}

// MARK: - Running rows

TEST(NotificationRowItemsTest, ProgressSetsTheStatus) {
    // Zero and below give status 1, values strictly between 0 and 1 give 2, and 1 or more gives 6.
    // The table holds values at and just beside both borders.
    const struct {
        double progress;
        long long status;
    } cases[] = {{0, 1}, {-0.2, 1}, {0.01, 2}, {0.5, 2}, {0.999, 2}, {1, 6}, {1.5, 6}};
    // Only the making raises a negative start to 0. A later setProgress(-0.2) keeps -0.2, as the
    // loop checks.
    auto row = VLDummyActivityItem::dummyActivityItemWithType(3, 1, -1, {});
    EXPECT_EQ(row->progress(), 0) << "made with at least 0";
    EXPECT_TRUE(row->shouldRemoveTransferDelegates());
    EXPECT_EQ(row->dummyNotificationType(), kVLDummyNotificationItemTypeActivity);
    for (const auto& c : cases) {
        row->setProgress(c.progress);
        EXPECT_EQ(row->activityStatus(), c.status) << c.progress;
        EXPECT_DOUBLE_EQ(row->progress(), c.progress);
    }
}

TEST(NotificationRowItemsTest, FileOperationNoticesMoveOnlyTheRowOfTheirBatchRecord) {
    // Without a batch the notice is posted with empty info, which is how the "no record" case
    // reaches the row.
    auto post = [](const std::string& name, const VLBatchOperationPtr& batch) {
        pf::Dictionary info;
        if (batch) info.set(kVLFileOperationBatchOperationKey, pf::Value(batch));
        pf::NotificationCenter::defaultCenter()->postNotificationName(name, nullptr, info);
    };
    // The operation type 2 serves as a marker: it is found in the row's info only after the row
    // has taken over the record. The progress id may be an empty value.
    auto batchWith = [](pf::Value progressID, long total, long done, long failed) {
        auto b = VLBatchOperation::create();
        b->setOperationType(2);
        b->setProgressID(std::move(progressID));
        b->setTotalOperations(total);
        b->setCompletedOperations(done);
        b->setFailedOperations(failed);
        return b;
    };
    // Progress is completed plus failed over the total: 1 of 4 gives 0.25, and 3 done with 1
    // failed gives 1.0 with status 6. When nothing succeeded, as with 0 done and 2 failed, the
    // status is 5. Ids are compared only if both sides have one: 7 against 8 is ignored, while a
    // missing id on either side lets the notice through. A total of 0 must leave the row alone, as
    // there is nothing to divide by.
    const struct {
        const char* name;
        long activityType;
        pf::Value ownID;
        const char* notice;
        bool withRecord;
        pf::Value recordID;
        long total, done, failed;
        double progress;
        long long status;
    } cases[] = {
        {"own batch, running", 5, 7, kVLFileOperationGetProgressNotification, true, 7, 4, 1, 0, 0.25, 2},
        {"own batch, done", 5, 7, kVLFileOperationsFinishedNotification, true, 7, 4, 3, 1, 1.0, 6},
        {"own batch, all failed", 5, 7, kVLFileOperationsFailedNotification, true, 7, 2, 0, 2, 1.0, 5},
        {"a foreign batch", 5, 7, kVLFileOperationGetProgressNotification, true, 8, 4, 4, 0, 0.0, 1},
        {"no record", 5, 7, kVLFileOperationsFinishedNotification, false, 7, 0, 0, 0, 0.0, 1},
        {"a total of 0 leaves it", 5, 7, kVLFileOperationStartedNotification, true, 7, 0, 0, 0, 0.0, 1},
        {"a row without its own id", 4, pf::Value(), kVLFileOperationGetProgressNotification, true, 9, 2, 1, 0, 0.5, 2},
        {"a record without an id", 6, 7, kVLFileOperationGetProgressNotification, true, pf::Value(), 2, 1, 0, 0.5, 2},
        {"a download row hears nothing", 3, 7, kVLFileOperationGetProgressNotification, true, 7, 2, 1, 0, 0.0, 1},
        {"a rename hears folder creation", 8, pf::Value(), kVLCreateNewFolderFinishedNotification, true, 3, 1, 1, 0,
         1.0, 6},
        {"a folder creation hears its own", 10, pf::Value(), kVLCreateNewFolderFinishedNotification, true, 3, 1, 0, 1,
         1.0, 5},
        {"a rename hears its rename", 8, pf::Value(), kVLRenameFileOrFolderFinishedNotification, true, 3, 1, 1, 0, 1.0,
         6},
    };
    for (const auto& c : cases) {
        pf::Dictionary info{{"title", "x"}};
        // The key is left out entirely for a row without its own id, instead of being set to an
        // empty value.
        if (c.ownID.hasValue()) info.set("progressID", c.ownID);
        auto row = VLDummyActivityItem::dummyActivityItemWithType(c.activityType, 1, 0, info);
        auto batch = batchWith(c.recordID, c.total, c.done, c.failed);
        post(c.notice, c.withRecord ? batch : nullptr);
        EXPECT_NEAR(row->progress(), c.progress, 1e-6) << c.name;
        EXPECT_EQ(row->activityStatus(), c.status) << c.name;
        // Progress above 0 is the sign that the row accepted the record, and then its info must
        // carry the marker.
        const bool adopted = c.withRecord && c.progress > 0;
        if (adopted) {
            EXPECT_EQ(row->activityUserInfo()["operationType"].integerValue(), 2) << c.name;
        }
        // A notice that is not for this row must not touch its info. The cases with a total of 0
        // and with the download row are checked by progress and status alone.
        if (!c.withRecord || std::string(c.name) == "a foreign batch") {
            EXPECT_EQ(row->activityUserInfo()["title"].stringValue(), "x") << c.name << ": unchanged";
        }
    }
}

TEST_F(NotificationRowsTest, ImportRowsFollowTheirOperationsStateAndNotices) {
    // States 1 to 3 are running and share status 2, and 5 and 7 are both failed with status 5. The
    // neighbours of the known range, -1 and 8, give 0.
    const struct {
        long state;
        long long status;
    } states[] = {{0, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 6}, {5, 5}, {6, 4}, {7, 5}, {8, 0}, {-1, 0}};
    auto op = std::make_shared<FakeImport>();
    auto row = VLDummyImportItem::dummyImportItemWithOperation(op);
    EXPECT_EQ(row->activityType(), kVLActivityTypeImport);
    EXPECT_TRUE(row->activityUserInfo().empty());
    for (const auto& s : states) {
        // No notice is posted after the change: the status is worked out from the operation at
        // each read, and must agree with the free function.
        op->state = s.state;
        EXPECT_EQ(row->activityStatus(), s.status) << s.state;
        EXPECT_EQ(activityStatusForUploadState(s.state), s.status) << s.state;
    }
    EXPECT_EQ(row->title(), "IMG_0001.JPG");
    // The destination name wins over the source title once it is set. With both unset, the title
    // is an empty string and not a missing value.
    op->destination = "Photo 1.jpg";
    EXPECT_EQ(row->title(), "Photo 1.jpg");
    op->destination.reset();
    op->sourceTitle.reset();
    EXPECT_EQ(row->title(), "");
    op->fraction = 0.4;
    EXPECT_DOUBLE_EQ(row->progress(), 0.4);

    // Its own operation's notices reach it; another operation's do not.
    int statusChanges = 0;
    // Counts the change callbacks through a pointer to the local counter, so the watcher is
    // removed from the row before the function ends.
    struct Watcher : pf::KeyValueObserver {
        int* changes;
        void observeValueForKeyPath(const std::string&, pf::Observable*, const pf::Dictionary&, void*) override {
            ++*changes;
        }
    };
    auto watcher = std::make_shared<Watcher>();
    watcher->changes = &statusChanges;
    row->addObserver(watcher, "activityStatus", 0, nullptr);
    auto other = std::make_shared<FakeImport>();
    auto center = pf::NotificationCenter::defaultCenter();
    // The sender is the only difference from the next post, so this proves that the row listens to
    // its own operation alone.
    center->postNotificationName(kVLImportOperationFinishedNotification, other, {});
    EXPECT_EQ(statusChanges, 0);
    center->postNotificationName(kVLImportOperationFinishedNotification, op, {});
    EXPECT_EQ(statusChanges, 1);
    center->postNotificationName(kVLImportOperationFailedNotification, op,
                                 pf::Dictionary{{kVLImportOperationErrorKey, "disk full"}});
    EXPECT_EQ(statusChanges, 2);
    center->postNotificationName(kVLImportOperationProgressNotification, op,
                                 pf::Dictionary{{kVLImportOperationProgressKey, 0.75}});
    // A lower bound, because the test does not fix how many status changes one progress notice
    // causes.
    EXPECT_GE(statusChanges, 3);
    row->removeObserver(watcher.get(), "activityStatus");
    // The starting status of a new row.
    const struct {
        bool finished, executing, cancelled;
        long long status;
    } starts[] = {{true, false, false, 6}, {false, true, false, 2}, {false, false, true, 4}, {false, false, false, 1}};
    // The three flags decide the status given when the row is made: finished 6, executing 2,
    // cancelled 4, and 1 if none is set.
    for (const auto& s : starts) {
        auto fresh = std::make_shared<FakeImport>();
        fresh->state = 99;  // not a known state: only the starting status tells
        fresh->finished = s.finished;
        fresh->executing = s.executing;
        fresh->cancelled = s.cancelled;
        auto item = VLDummyImportItem::dummyImportItemWithOperation(fresh);
        // The qualified call skips the import row's override, which would work the status out from
        // state 99, and reads the status kept by the base class.
        EXPECT_EQ(item->VLDummyActivityItem::activityStatus(), s.status);
    }
}

TEST_F(NotificationRowsTest, ARunningRowIsDetachedFromItsTransfersOnlyWhileItsFlagIsSet) {
    for (bool flag : {true, false}) {
        // Cleared in each pass, so that the sizes below count only the row of that pass.
        transfers->detachedDownloads.clear();
        transfers->detachedUploads.clear();
        auto row = VLDummyActivityItem::dummyActivityItemWithType(3, 2, 0.1, pf::Dictionary{{"url", "/a"}});
        row->setShouldRemoveTransferDelegates(flag);
        // Kept only to compare pointers after the row is gone; it is never dereferenced.
        const VLDummyActivityItem* address = row.get();
        // Drops the last reference, and the row's destruction does the detaching. With the flag
        // set, both downloads and uploads are told, although this is a download row.
        row.reset();
        EXPECT_EQ(transfers->detachedDownloads.size(), flag ? 1u : 0u) << flag;
        EXPECT_EQ(transfers->detachedUploads.size(), flag ? 1u : 0u) << flag;
        if (flag) {
            EXPECT_EQ(transfers->detachedDownloads.front(), address);
        }
    }
}

// MARK: - Row views

TEST_F(NotificationRowsTest, RowHeightsAreAtLeastSixtyAndMeasureTitleAndMessageAtSevenTenthsOfTheWidth) {
    // The fonts' fixed metric: a line is ascent, descent and leading high, and
    // a box holds the whole lines that fit in it.
    const auto& metric = pf::TextMetricsBackend::fixed();
    auto lineHeight = [&](const pf::Font& font) {
        return metric.ascent(font) + metric.descent(font) + metric.leading(font);
    };
    const double titleLine = lineHeight(*VLNotificationCell::titleFont());
    const double messageLine = lineHeight(*VLNotificationCell::messageFont());
    // The expected height of the long message divides by the message line height, so a zero metric
    // has to stop the test here.
    ASSERT_GT(titleLine, 0);
    ASSERT_GT(messageLine, 0);
    auto withTexts = [&](const std::string& title, const std::string& body) {
        auto n = message(24, 1);
        n->setTitle(title);
        n->setMessage(body);
        return n;
    };
    // Long enough to need more lines than the message box can hold, so the box and not the text
    // sets the height.
    const std::string longText(400, 'w');
    // 60 is the lower bound, also for a null row. The long message gets only the whole lines that
    // fit into 200 points: with a line of 15 points that would be 13 lines and 195 points, and the
    // title line is added to it.
    const struct {
        const char* name;
        pf::ObjectPtr row;
        double width;
        double expected;
    } cases[] = {
        {"nothing", nullptr, 320, 60},
        {"no texts", withTexts("", ""), 320, 60},
        {"one line each", withTexts("Low", "Body"), 320, std::max(60.0, titleLine + messageLine)},
        {"title only", withTexts("Low", ""), 320, 60},
        {"a long message is bounded by its 200-point box", withTexts("T", longText), 320,
         titleLine + std::floor(200 / messageLine) * messageLine},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(VLNotificationCell::requiredCellHeightForNotificationDisplay(c.row, c.width), c.expected, 1e-9)
            << c.name;
    // Measured at 0.7 of the width: a text that fits 224 points on one line.
    const pf::Size title = VLNotificationCell::titleHeightForNotification(withTexts("Short", ""), 224);
    // 224 is 0.7 of the 320 points used above. A short title needs exactly one line there.
    EXPECT_NEAR(title.height, titleLine, 1e-9);
    // An empty text measures 0 and not one blank line, so a row with one text is not made taller
    // by the other.
    EXPECT_EQ(VLNotificationCell::messageHeightForNotification(withTexts("T", ""), 224).height, 0);
    EXPECT_EQ(VLNotificationCell::titleHeightForNotification(withTexts("", "m"), 224).height, 0);
}

TEST_F(NotificationRowsTest, TheRowLaysOutItsColumnForTitleAndMessageOrEitherAlone) {
    auto cell = VLNotificationCell::loadFromNib();
    ASSERT_TRUE(cell);
    // Checks the views that the nib should have connected before the layout reads them through
    // these pointers.
    ASSERT_TRUE(cell->notificationTitleLabel() && cell->notificationMessageLabel() && cell->notificationsIcon() &&
                cell->notificationActionButton() && cell->notificationProgressView());
    // The frame is set before the layout because the column and the remaining height are taken
    // from the content view's bounds.
    cell->setFrame({0, 0, 320, 80});
    const struct {
        const char* name;
        std::string title, body;
    } cases[] = {{"both", "Title", "Message"}, {"no title", "", "Message"}, {"no message", "Title", ""}};
    for (const auto& c : cases) {
        auto n = message(24, 1, 1);
        n->setTitle(c.title);
        n->setMessage(c.body);
        // The same cell takes the three rows in turn, so the frames of one case must not survive
        // into the next.
        cell->setupWithNotification(n);
        cell->layoutSubviews();
        const pf::Rect content = cell->contentView()->bounds();
        const pf::Rect title = cell->notificationTitleLabel()->frame();
        const pf::Rect body = cell->notificationMessageLabel()->frame();
        // The column starts at 45 and leaves 30 points free on the right, 45 + 30 = 75. At a
        // content width of 320 it is 245 points wide.
        const double column = content.size.width - 75;
        // The title is measured at the real column width here, not at the 0.7 of the width that
        // the row height calculation uses.
        const double titleHeight = VLNotificationCell::titleHeightForNotification(n, column).height;
        if (c.title.empty()) {
            // Only the area is checked: a label without text may keep a position or one dimension,
            // but must cover nothing.
            EXPECT_EQ(title.size.width * title.size.height, 0) << c.name;
            // A text that stands alone takes the full height less 5 points above and below. A
            // content height of 80 leaves it 70.
            EXPECT_EQ(body, (pf::Rect{45, 5, column, content.size.height - 10})) << c.name;
        } else if (c.body.empty()) {
            EXPECT_EQ(title, (pf::Rect{45, 5, column, content.size.height - 10})) << c.name;
        } else {
            EXPECT_EQ(title, (pf::Rect{45, 5, column, titleHeight})) << c.name;
            EXPECT_DOUBLE_EQ(body.origin.x, 45) << c.name;
            // With both texts the message starts where the title ends, 5 points of top margin plus
            // the title's height, and runs to the bottom edge without a margin there.
            EXPECT_NEAR(body.origin.y, titleHeight + 5, 1e-9) << c.name;
            EXPECT_DOUBLE_EQ(body.size.width, column) << c.name;
            EXPECT_NEAR(body.origin.y + body.size.height, content.size.height, 1e-9) << c.name;
        }
    }
}

TEST_F(NotificationRowsTest, TheRowFillsItsFieldsAndSendsItsButtonsAction) {
    auto cell = VLNotificationCell::loadFromNib();
    // The local pointer keeps the delegate alive for the whole test, whether or not the cell holds
    // it strongly.
    auto delegate = std::make_shared<RecordingCellDelegate>();
    cell->setNotificationCellDelegate(delegate);
    const std::string largeFilesKey = userDefaultsAutoUploadLargeFilesURLArrayKey();
    // The tag carries the button kind and the action comes from the notification. The large-file
    // row keeps tag 3 and action 33 in both cases; only the recorded list decides whether its
    // button is shown. Kind 0 sends no action at all, even though its notification has action type
    // 1.
    const struct {
        const char* name;
        pf::ObjectPtr row;
        bool largeFiles;
        bool buttonShown;
        long tag;
        const char* image;
        std::optional<long> action;
    } cases[] = {
        {"dismiss", message(24, 1, 1), false, true, 1, "icon-dismiss", 1},
        {"disclosure", message(16, 4, 2), false, true, 2, "icon-disclosure", 2},
        {"large files without a list", message(39, 4, 33), false, false, 3, "none", 33},
        {"large files with a list", message(39, 4, 33), true, true, 3, "none", 33},
        {"no button", message(19, 2, 1), false, false, 0, "none", std::nullopt},
        {"group", VLDummyNotificationItem::dummyItemWithType(4), false, true, 2, "icon-disclosure", 2},
    };
    // One cell is reused for the whole table, so each setup has to overwrite the button, image and
    // texts left by the row before.
    for (const auto& c : cases) {
        if (c.largeFiles)
            pf::UserDefaults::standardUserDefaults()->setObject(pf::Array{pf::Value("/x.mov")}, largeFilesKey);
        else
            pf::UserDefaults::standardUserDefaults()->removeObjectForKey(largeFilesKey);
        cell->setupWithNotification(c.row);
        auto button = cell->notificationActionButton();
        EXPECT_EQ(!button->isHidden(), c.buttonShown) << c.name;
        EXPECT_EQ(button->tag(), c.tag) << c.name;
        auto image = button->imageForState(pf::kControlStateNormal);
        EXPECT_EQ(image ? image->name() : "none", c.image) << c.name;
        EXPECT_EQ(cell->notificationTitleLabel()->text(), titleForNotification(c.row)) << c.name;
        EXPECT_EQ(cell->notificationMessageLabel()->text(), messageForNotification(c.row)) << c.name;
        delegate->actions.clear();
        // Called directly and not through a tap, so the action of a hidden button is tested as
        // well.
        cell->didPerformAction(button);
        if (c.action) {
            ASSERT_EQ(delegate->actions.size(), 1u) << c.name;
            EXPECT_EQ(delegate->actions[0].first, *c.action) << c.name;
            // Compares the pointers: the delegate must get the very row the cell was set up with,
            // not a copy.
            EXPECT_EQ(delegate->actions[0].second, c.row) << c.name;
        } else {
            EXPECT_TRUE(delegate->actions.empty()) << c.name;
        }
    }
}

TEST_F(NotificationRowsTest, ARunningRowShowsItsProgressAndFollowsItOnTheMainThread) {
    auto cell = VLNotificationCell::loadFromNib();
    // The bar needs both a transfer type (1, 2, 3 or 11) and progress above 0. The copy row of
    // type 5 shows none at 0.5, and neither does the download at 0.
    const struct {
        long type;
        double progress;
        bool shown;
    } cases[] = {{3, 0, false}, {3, 0.5, true}, {1, 0.2, true}, {2, 0.2, true}, {11, 0.2, true}, {5, 0.5, false}};
    for (const auto& c : cases) {
        auto row = VLDummyActivityItem::dummyActivityItemWithType(c.type, 2, c.progress, {});
        cell->setupWithNotification(row);
        EXPECT_EQ(cell->shouldDisplayProgress(), c.shown) << c.type << " " << c.progress;
        EXPECT_EQ(!cell->notificationProgressView()->isHidden(), c.shown) << c.type << " " << c.progress;
        if (c.shown) {
            // The view keeps its progress as a float, so the double is narrowed before comparing;
            // 0.2 is not the same number in both types.
            EXPECT_FLOAT_EQ(cell->notificationProgressView()->progress(), static_cast<float>(c.progress));
        }
    }
    // Progress from another thread is applied on the main thread, later.
    auto row = VLDummyActivityItem::dummyActivityItemWithType(3, 2, 0, {});
    cell->setupWithNotification(row);
    // At progress 0 the bar is hidden, which gives the checks below a visible change to wait for.
    EXPECT_TRUE(cell->notificationProgressView()->isHidden());
    // The join means setProgress has returned before the next check. What is still missing is only
    // the work queued for the main thread.
    std::thread([row] { row->setProgress(0.5); }).join();
    EXPECT_TRUE(cell->notificationProgressView()->isHidden()) << "not yet";
    pf::test::runUntilIdle();
    EXPECT_FALSE(cell->notificationProgressView()->isHidden());
    EXPECT_EQ(cell->notificationTitleLabel()->text(), "Download in progress");
    // Reaching 1 sets status 6, and the title must follow the status and not only the bar.
    row->setProgress(1);
    pf::test::runUntilIdle();
    EXPECT_EQ(cell->notificationTitleLabel()->text(), "Download complete");
    // A row the cell no longer shows changes nothing in it.
    auto other = VLDummyActivityItem::dummyActivityItemWithType(1, 2, 0, {});
    // Setting up another row has to end the watching of the first. If it did not, the progress of
    // 0.3 below would bring back the download title.
    cell->setupWithNotification(other);
    row->setProgress(0.3);
    pf::test::runUntilIdle();
    EXPECT_EQ(cell->notificationTitleLabel()->text(), "Upload in progress");
    // The row outlives its cell here, so the later change must find no observer left behind.
    cell.reset();
    other->setProgress(0.7);  // the cell is gone: nothing reaches it
    pf::test::runUntilIdle();
}

TEST_F(NotificationRowsTest, AnImportRowShowsItsStateAndRetries) {
    auto cell = VLImportNotificationCell::loadFromNib();
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->titleLabel() && cell->retryButton() && cell->importProgressView() && cell->thumbnailImage());
    auto delegate = std::make_shared<RecordingCellDelegate>();
    cell->setNotificationCellDelegate(delegate);
    auto op = std::make_shared<FakeImport>();
    // State 7 maps to the failed status 5, the one in which the retry button is offered.
    op->state = 7;
    auto row = VLDummyImportItem::dummyImportItemWithOperation(op);
    cell->setupWithNotification(row);
    EXPECT_FALSE(cell->retryButton()->isHidden()) << "state 7 is failed";
    EXPECT_EQ(cell->titleLabel()->text(), "IMG_0001.JPG");
    // Kept from the failed state, so that the colour after the retry can be compared with it.
    const auto failedColor = cell->titleLabel()->textColor();
    // The operation stays in state 7, so the button hides and the colour changes by the retry
    // itself, not because a new state was read.
    cell->retryImport(cell->retryButton());
    EXPECT_TRUE(cell->retryButton()->isHidden());
    ASSERT_EQ(delegate->actions.size(), 1u);
    EXPECT_EQ(delegate->actions[0].first, kVLNotificationActionRetryImport);
    EXPECT_EQ(delegate->actions[0].second, row);
    EXPECT_FALSE(cell->titleLabel()->textColor()->isEqual(*failedColor)) << "dark grey again";
    // The fields change without a notice, so the cell is set up again to read them. State 2 is
    // running, which hides the retry button, and a fraction above 0 shows the bar.
    op->state = 2;
    op->fraction = 0.5;
    cell->setupWithNotification(row);
    EXPECT_TRUE(cell->retryButton()->isHidden());
    EXPECT_FALSE(cell->importProgressView()->isHidden());
    // Still running, but with nothing done yet: as in the other row view, progress 0 hides the
    // bar.
    op->fraction = 0;
    cell->setupWithNotification(row);
    EXPECT_TRUE(cell->importProgressView()->isHidden());
}

}  // namespace
