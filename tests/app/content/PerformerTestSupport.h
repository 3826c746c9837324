/*
 * Sets an operation performer between a headless screen, which is its delegate, and recording
 * neighbours, so that a test can read the effect of a command as lines of text. Chosen items go
 * into the shared data manager's selection list. Service calls are kept in
 * RecordingOperationServices, screen callbacks in Screen::calls and playlist results in
 * Screen::outcomes. Only the services' records are locked, as those calls may come from other
 * threads. The fixture empties the shared lists around each test and drains queued work before it
 * removes the services.
 */
#pragma once

// A headless content screen that owns an operation performer, a display
// proxy and a file-operation proxy as the item lists do, with a recording
// hint bar; recording neighbours of the performer; and a fixture with the
// object store, the alert queue and a window for the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/content/ContentTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLOperationPerformer.h"
#include "app/content/VLOperationServices.h"
#include "app/foundation/VLAlertManager.h"
#include "app/toolkit/AlertCatalogueSupport.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/webservice/VLWebServiceOperationItems.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace performertest {

/// What the performer handed its neighbours, as lines, and the batches.
class RecordingOperationServices : public VLOperationServices {
public:
    bool fileControl = true;
    std::set<std::string> revisions;  // "call minimum" pairs the device has

    bool isFileControlOperationSupported() const override { return fileControl; }
    // An exact match of the pair, with no comparison of versions: an entry "list 2.1" doesn't
    // answer yes for "list 2.0". Every pair the code asks about needs its own entry.
    bool isRevisionOfAPI(const std::string& call, const std::string& minimum) const override {
        return revisions.count(call + " " + minimum) != 0;
    }
    void startFileOpeartionOfType(const VLBatchOperationPtr& b) override { batch("start", b); }
    void deleteAlbums(const VLBatchOperationPtr& b) override { batch("deleteAlbums", b); }
    void deleteCustomPlaylistBatch(const VLBatchOperationPtr& b) override { batch("deleteMusicPlaylists", b); }
    void deletePhotoPlaylistsBatch(const VLBatchOperationPtr& b) override { batch("deletePhotoPlaylists", b); }
    void cancelFileOperation(const VLBatchOperationPtr& b) override { batch("cancel", b); }
    void onCancelAllFileOperation() override { log("cancelAll"); }
    void onCancelAllSimilarFileOperation(const VLBatchOperationPtr& b) override { batch("cancelSimilar", b); }

    // Only the number of songs is kept: three songs for "Road" give "createMusic Road 3".
    void createCustomPlaylistWithName(const std::string& name, const pf::Array& songs) override {
        log("createMusic " + name + " " + std::to_string(songs.size()));
    }
    void photoPlaylistCreateWithName(const std::string& name, const pf::Array& photos) override {
        log("createPhoto " + name + " " + std::to_string(photos.size()));
    }
    void renameCustomPlaylist(const Playlist& p, const std::string& name) override {
        log("renameMusic " + url(p) + " " + name);
    }
    void renamePhotoPlaylist(const Playlist& p, const std::string& name) override {
        log("renamePhoto " + url(p) + " " + name);
    }
    void deleteCustomPlaylist(const Playlist& p) override { log("deleteMusic " + url(p)); }
    void deletePhotoPlaylist(const Playlist& p) override { log("deletePhoto " + url(p)); }
    void editCustomPlaylist(const Playlist& p, const pf::Array& s) override {
        log("editMusic " + url(p) + " " + std::to_string(s.size()));
    }
    void editPhotoPlaylist(const Playlist& p, const pf::Array& s) override {
        log("editPhoto " + url(p) + " " + std::to_string(s.size()));
    }
    // The line reads "shareMusic YES " or "shareMusic NO " followed by the playlist's URL, or by
    // "none" for a null playlist.
    void grantShareAccessForPlaylist(bool share, const Playlist& p) override {
        log(std::string("shareMusic ") + (share ? "YES " : "NO ") + url(p));
    }
    void grantShareAccessForPhotoPlaylist(bool share, const Playlist& p) override {
        log(std::string("sharePhoto ") + (share ? "YES " : "NO ") + url(p));
    }

    void addToDatabaseItem(const VLBaseItemPtr& item, bool isLast) override {
        // A download record: the stored item marked, on the context's queue.
        item->setDownloading(true);
        // " main" is added only on the main thread, so its absence shows that the item was
        // recorded from another one. The last item of a run, recorded off the main thread, reads
        // "record Song last".
        log("record " + item->title().value_or("") + (isLast ? " last" : "") +
            (pf::Thread::isMainThread() ? " main" : ""));
    }
    void restoreDownload() override { log("restoreDownload"); }
    void cancelItem(const VLBaseItemPtr& item, bool suspend, bool refresh) override {
        log("cancelItem " + item->title().value_or("") + (suspend ? " suspend" : "") + (refresh ? " refresh" : ""));
    }
    void cancelUploadForItems(const std::vector<VLBaseItemPtr>& items) override {
        log("cancelUploads " + std::to_string(items.size()));
    }
    void uploadItems(const pf::Array& items) override {
        {
            // The inner braces release the mutex before log() takes it again. std::mutex isn't
            // recursive, so holding it across that call would be undefined and would typically
            // hang the test.
            std::lock_guard lock(mutex);
            uploadedLists.push_back(items);
        }
        std::string line = "upload";
        // Each item adds its title and folder: A and B from Trip, sent on the main thread, give
        // "upload A@Trip B@Trip main".
        for (const auto& i : items)
            line += " " + i["title"].stringValue() + "@" + i["containingFolderName"].stringValue();
        log(line + (pf::Thread::isMainThread() ? " main" : ""));
    }
    void uploadAllPHItemsFromGroup(const pf::ObjectPtr& group) override {
        {
            // Scoped for the same reason as in uploadItems().
            std::lock_guard lock(mutex);
            groups.push_back(group);
        }
        log("uploadGroup");
    }
    void setIsUploading(bool on) override { log(std::string("isUploading ") + (on ? "YES" : "NO")); }
    void setCurrentURLForSharing(const std::string& url, unsigned long type) override {
        log("sharing " + url + " " + std::to_string(type));
    }
    void removeFromDatabaseItem(const VLBaseItemPtr& item) override { log("unrecord " + item->title().value_or("")); }
    void savePictures(const pf::Array& pictures) override { log("save " + std::to_string(pictures.size())); }
    void presentDocumentViewForItem(const VLBaseItemPtr& item) override {
        log("present " + item->title().value_or(""));
    }
    void setCurrentItemForSharing(const VLBaseItemPtr& item) override {
        log("sharingItem " + item->title().value_or(""));
    }
    void addActivityNotification(long type, long status, const pf::Dictionary& info) override {
        // Pushes to `calls` directly because log() would lock the same mutex a second time. Both
        // lists grow under one lock, so a reader that takes the mutex can't see one without the
        // other.
        std::lock_guard lock(mutex);
        activities.push_back(info);
        calls.push_back("activity " + std::to_string(type) + " " + std::to_string(status));
    }
    void updateNotificationsUI() override { log("updateNotificationsUI"); }

    // Returns a copy made under the lock, so a test can walk the lines while other threads go on
    // recording.
    std::vector<std::string> snapshot() const {
        std::lock_guard lock(mutex);
        return calls;
    }
    // Matches by prefix, so count("cancel") also counts "cancelAll", "cancelSimilar", "cancelItem"
    // and "cancelUploads" lines. Add the following space, as in "cancel ", to count single cancels
    // alone.
    std::size_t count(const std::string& prefix) const {
        std::lock_guard lock(mutex);
        // rfind() with position 0 can match only at the start of the line, which makes it a
        // starts-with test.
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    // Forgets the records but keeps `fileControl` and `revisions`, so a test can clear between two
    // commands without describing the device again.
    void clear() {
        std::lock_guard lock(mutex);
        calls.clear();
        batches.clear();
        activities.clear();
        groups.clear();
        uploadedLists.clear();
    }

    // Guards the lists below, but not `fileControl` and `revisions`, which should be set before a
    // command starts. Reading a list directly is sound only once no other thread can still record;
    // until then use snapshot() or count(). Mutable because those two are const.
    mutable std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, VLBatchOperationPtr>> batches;
    std::vector<pf::Dictionary> activities;
    std::vector<pf::ObjectPtr> groups;  // whole albums handed to the upload
    std::vector<pf::Array> uploadedLists;

private:
    static std::string url(const Playlist& p) { return p ? p->url() : "none"; }
    void log(std::string line) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(line));
    }
    // A null batch is recorded with type -1, as in "start -1". The line keeps the type the batch
    // had at the time of the call, while `batches` keeps the pointer, through which later changes
    // to the batch show.
    void batch(const std::string& name, const VLBatchOperationPtr& b) {
        std::lock_guard lock(mutex);
        calls.push_back(name + " " + std::to_string(b ? b->operationType() : -1));
        batches.emplace_back(name, b);
    }
};

// Has no lock, unlike the services, so its calls are expected on the thread that reads them.
class RecordingHintBar : public VLHintBarDisplayHandlerInterface {
public:
    void showPreparationForFileMoveAnimated(bool) override { calls.push_back("prepareMove"); }
    void showPreparationForFileCopyAnimated(bool) override { calls.push_back("prepareCopy"); }
    void showPreparationForFileDeleteAnimated(bool) override { calls.push_back("prepareDelete"); }
    // Total, finalized and failed in that order: five files of which one failed can read "outcome
    // 5/4/1".
    void showDeleteOperationOutcomeTotalFileNumber(long total, long finalized, long failed, bool) override {
        calls.push_back("outcome " + std::to_string(total) + "/" + std::to_string(finalized) + "/" +
                        std::to_string(failed));
    }
    std::vector<std::string> calls;
};

class Screen;

class RecordingActionBar : public pf::Object, public VLActionBarProxyInterface {
public:
    // Null until Screen::create() has set the owner, and null again once the screen is gone.
    std::shared_ptr<VLDataDisplayHandler> proxyDelegate() const override { return owner.lock(); }
    std::shared_ptr<VLHintBarDisplayHandlerInterface> hintBarDisplayHandler() const override { return hintBar; }
    void hideHintBarAnimated(bool) override { hidden = true; }
    // Weak because the screen owns this bar; a strong pointer back would form a cycle, and neither
    // would be freed.
    std::weak_ptr<VLDataDisplayHandler> owner;
    std::shared_ptr<RecordingHintBar> hintBar = std::make_shared<RecordingHintBar>();
    // Set by the first hide and not reset here, so a test that looks for a second hide must clear
    // it first.
    bool hidden = false;
};

/// A list screen: its items, a display and a file-operation proxy, its performer.
class Screen : public pf::ViewController, public VLOperationPerformerDelegate {
public:
    // The links back to the screen need a shared pointer to it, which doesn't exist yet inside a
    // constructor. Make screens through this method: a bare make_shared<Screen>() would have a
    // performer without this delegate and a bar without an owner.
    static std::shared_ptr<Screen> create(unsigned long filtering = 1) {
        auto s = std::make_shared<Screen>();
        s->display->setFilteringContentType(filtering);
        s->performer->setOperatorPerformerDelegate(s);
        s->bar->owner = s;
        return s;
    }

    std::vector<VLBaseItemPtr> items;
    std::shared_ptr<VLDisplayProxy> display = VLDisplayProxy::create();
    std::shared_ptr<VLFileOperationProxy> fileProxy = VLFileOperationProxy::create();
    std::shared_ptr<VLOperationPerformer> performer = VLOperationPerformer::create();
    std::shared_ptr<RecordingActionBar> bar = std::make_shared<RecordingActionBar>();
    VLBaseItemPtr reference;
    std::shared_ptr<VLBatchOperation> represented;
    // `editing` follows setEditing(), while the other two change only when a test sets them.
    bool editing = false, local = false, available = true;
    std::vector<std::string> calls;
    std::vector<std::string> outcomes;  // "type success code"

    /// Ticks items as the screens do: flag and selection list.
    void select(const std::vector<VLBaseItemPtr>& chosen) {
        // The item's flag and the shared selection list are separate state, so both are set.
        // Earlier choices stay: a second select() adds to the first.
        for (const auto& i : chosen) {
            i->setSelected(true);
            VLDataManager::sharedInstance()->addLocalPlaylistItem(i);
        }
    }

    // ---- VLDataDisplayHandler
    void reloadData() override { calls.push_back("reloadData"); }
    void refreshView() override { calls.push_back("refreshView"); }
    void reloadDisplayData() override { calls.push_back("reloadDisplayData"); }
    void updateLayoutSpecificLook() override { calls.push_back("layout"); }
    std::shared_ptr<VLDisplayProxy> displayProxy() const override { return display; }
    std::shared_ptr<VLFileOperationProxy> fileOperationProxy() const override { return fileProxy; }
    std::shared_ptr<VLOperationPerformer> operationPerformer() const override { return performer; }
    std::shared_ptr<VLActionBarProxyInterface> actionBarProxy() const override { return bar; }
    VLBaseItemPtr referenceItem() const override { return reference; }
    std::shared_ptr<VLBatchOperation> representedBatchOperation() const override { return represented; }
    bool itemsAvailable() const override { return available; }
    bool isLocalContent() const override { return local; }
    bool isEditing() const override { return editing; }
    void prepareScreenForFileOperation(long type) override { calls.push_back("prepare " + std::to_string(type)); }
    void confirmFileOperation() override { calls.push_back("confirm"); }
    // Empties the shared selection list but doesn't itself reset the flags of `items`.
    void flushSelectionsAndReturnToDefault() override {
        calls.push_back("flush");
        VLDataManager::sharedInstance()->flushPlaylistLocal();
    }
    // Turning it on sets the flags and fills the selection list. Turning it off clears the flags
    // only; nothing here takes the items out of the list, which is left to
    // flushSelectionsAndReturnToDefault().
    void markDataAsSelected(bool on) override {
        calls.push_back(std::string("markData ") + (on ? "YES" : "NO"));
        for (const auto& i : items) {
            i->setSelected(on);
            if (on) VLDataManager::sharedInstance()->addLocalPlaylistItem(i);
        }
    }
    void markAllCellsSelected(bool on) override { calls.push_back(std::string("markCells ") + (on ? "YES" : "NO")); }
    // The flag changes at once, so isEditing() gives the new mode to code that asks right after.
    // Each call is recorded, even one that repeats the current mode.
    void setEditing(bool on, bool) override {
        editing = on;
        calls.push_back(std::string("editing ") + (on ? "YES" : "NO"));
    }
    // Recorded only: `editing` keeps its value, so a test should look for this line rather than
    // for a changed flag.
    void dropEditingMode() override { calls.push_back("dropEditing"); }
    void showSpinner() override { calls.push_back("spinner"); }
    void onPlay(const pf::ObjectPtr&) override { calls.push_back("play"); }
    bool showUploadProgress() override {
        calls.push_back("uploadProgress");
        return true;
    }

    // ---- VLPlaylistOperationHandlerDelegate
    void presentViewController(const std::shared_ptr<pf::ViewController>& c, bool animated,
                               std::function<void()> completion) override {
        // The class name is needed: an unqualified call would pick this override again and recurse
        // without end.
        pf::ViewController::presentViewController(c, animated, std::move(completion));
    }
    VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() override {
        // The block may outlive the screen, so it holds it weakly, and a result that comes after
        // the screen has gone is dropped. shared_from_this() also requires that the screen is
        // already owned by a shared pointer, as create() ensures.
        std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(shared_from_this());
        return [weak](long type, bool success, const pf::ErrorPtr& error) {
            // Type 3 that fails with error code 404 is stored as "3 NO 404"; a success without an
            // error is "3 YES none".
            if (auto s = weak.lock())
                s->outcomes.push_back(std::to_string(type) + (success ? " YES " : " NO ") +
                                      (error ? std::to_string(error->code()) : "none"));
        };
    }
};

class PerformerTest : public contenttest::ContentTest {
protected:
    // The base fixture runs first because the calls at the end use the shared data manager, and
    // the alert state is reset before the alert fakes are installed.
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        pf::UITestDriver::reset();
        resetAlertCatalogueState();
        pf::Application::sharedApplication()->setDelegate(appDelegate);
        VLAlertConnectionFactsProvider::setCurrent(alertConnection);
        VLAlertApplicationFactsProvider::setCurrent(alertApplication);
        VLAlertNotificationsProvider::setCurrent(alertNotifications);
        VLAlertNetManagerFactsProvider::setCurrent(alertNetManager);
        VLOperationServicesProvider::setCurrent(services);
        // Both lists live in the shared data manager, so items left by an earlier test would
        // otherwise count as chosen in this one.
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLDataManager::sharedInstance()->removeAllFromMoveOrCopyList();
    }
    void TearDown() override {
        // Work a command left on the threaded context, and what it sends back, ends with the test.
        threaded()->performBlockAndWait([] {});
        // Comes after the wait on the threaded context, because work there may send blocks to the
        // main loop; the other way round they would be left over. Both steps run while the
        // recording services are still installed, so late calls reach them.
        pf::test::runUntilIdle();
        // The alert manager is shared too, so an alert still waiting here could otherwise turn up
        // in the next test.
        VLAlertManager::sharedManager()->discardAllAlerts();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLDataManager::sharedInstance()->removeAllFromMoveOrCopyList();
        VLOperationServicesProvider::setCurrent(nullptr);
        VLAlertConnectionFactsProvider::setCurrent(nullptr);
        VLAlertApplicationFactsProvider::setCurrent(nullptr);
        VLAlertNotificationsProvider::setCurrent(nullptr);
        VLAlertNetManagerFactsProvider::setCurrent(nullptr);
        resetAlertCatalogueState();
        pf::UITestDriver::reset();
        contenttest::ContentTest::TearDown();
    }
    /// The screen shown in a window, so its alerts can be presented.
    std::shared_ptr<Screen> shownScreen(unsigned long filtering) {
        auto s = Screen::create(filtering);
        // The window is kept in the fixture so that it lives as long as the test. A second call
        // replaces it.
        window = pf::UITestDriver::showRoot(s);
        return s;
    }

    // Hides the member of the same name in ContentTest, which holds the content services; use
    // ContentTest::services to reach that one. The test framework makes a new fixture object for
    // each test, so the records start empty.
    std::shared_ptr<RecordingOperationServices> services = std::make_shared<RecordingOperationServices>();
    // Separate from the `connection` fake of ContentTest: this one feeds the alerts, so a change
    // to one doesn't show in the other.
    std::shared_ptr<alerttest::FakeConnection> alertConnection = std::make_shared<alerttest::FakeConnection>();
    std::shared_ptr<alerttest::FakeApplication> alertApplication = std::make_shared<alerttest::FakeApplication>();
    std::shared_ptr<alerttest::FakeNotifications> alertNotifications = std::make_shared<alerttest::FakeNotifications>();
    std::shared_ptr<alerttest::FakeNetManager> alertNetManager = std::make_shared<alerttest::FakeNetManager>();
    std::shared_ptr<alerttest::FakeAppDelegate> appDelegate = std::make_shared<alerttest::FakeAppDelegate>();
    std::shared_ptr<pf::Window> window;
};

}  // namespace performertest
