// The extensions' storage: identifiers back to devices and folders, the
// places of files, copies into place (with their cancel points), deletion
// and the cleaning pass over the shared lists.
#include "extensions/shared/VLEFileOperationUtils.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLECopyItemOperationInfo.h"
#include "platform/foundation/FileCoordinator.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

// Gives a test its own utils_ with a fresh storage folder inside the app group's container.
// storage_ holds the same root as plain text, so tests can spell out the paths they expect.
class StorageTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        storage_ = pf::Home::appGroupContainer("group.com.halvorn.pelloran") + "/File Provider Storage";
        utils_ = VLEFileOperationUtils::create("com.halvorn.pelloran.fileprovider");
        // The storage URL has to be set before createStorageFolder() and before a test asks for a
        // place, because the DEVICES place keeps the root it had on first use.
        utils_->setStorageURL(pf::URL::fileURLWithPath(storage_, true));
        utils_->createStorageFolder();
    }
    // Joins the expected path as text instead of asking utils_, so a wrong place from the code
    // under test can't also slip into the expectation.
    std::string devices(const std::string& rest) const { return storage_ + "/DEVICES/" + rest; }

    // Builds a copy record without checking the values, so tests can pass in paths and devices
    // that must be refused. Passing std::nullopt as the device gives a record that has none.
    std::shared_ptr<VLECopyItemOperationInfo> copyInfo(const std::string& source, const std::string& devicePath,
                                                       const std::optional<std::string>& device = "NA7X") {
        auto info = std::make_shared<VLECopyItemOperationInfo>();
        info->setDeviceID(device);
        info->setZrvFolderPath(devicePath);
        info->setSourceFileURL(pf::URL::fileURLWithPath(source));
        return info;
    }
    // Stands in for a finished download. The counter makes the names download-1, download-2 and so
    // on, so two copies in one test have separate source files.
    std::string download(const std::string& bytes) {
        const std::string path = pf::Home::temporaryDirectory() + "download-" + std::to_string(++downloads_);
        pftest::writeFile(path, bytes);
        return path;
    }

    std::string storage_;
    std::shared_ptr<VLEFileOperationUtils> utils_;
    int downloads_ = 0;
};

// A folder that is missing or can't be read gives an empty list. Tests compare the whole result,
// so a temporary file left behind shows up as an extra name.
std::vector<std::string> storageFolderNames(const std::string& folder) {
    return pf::FileManager::defaultManager()->contentsOfDirectoryAtPath(folder).value_or(std::vector<std::string>{});
}

// Treats a list that was never written as an empty one. A test that must tell the two apart asks
// persistedZRVFilesList() directly.
bool zrvListHolds(const std::string& path) {
    const auto list = persistedZRVFilesList().value_or(std::vector<std::string>{});
    return std::find(list.begin(), list.end(), path) != list.end();
}

// Splits on slashes: DEVICES first, then the device, then the folder, and the file's name last.
// "DEVICES/NA7X/static/a b/x.txt" thus gives device NA7X and folder "static/a b". With only three
// components, as in "DEVICES/NA7X/beach.jpg", nothing is left for the folder and the identifier is
// refused.
TEST_F(StorageTest, IdentifiersGiveTheirDeviceAndFolder) {
    struct Case {
        const char* identifier;
        bool success;
        const char* device;
        const char* folder;
    } cases[] = {
        {"DEVICES/NA7X/static/Data/Photos/beach.jpg", true, "NA7X", "static/Data/Photos"},
        {"DEVICES/NA7X/static/a b/x.txt", true, "NA7X", "static/a b"},
        // No folder in front of the name.
        {"DEVICES/NA7X/beach.jpg", false, "", ""},
        {"DEVICES/NA7X", false, "", ""},
        // Doubled and leading slashes are no components.
        {"DEVICES//NA7X//static/Data//beach.jpg", true, "NA7X", "static/Data"},
        {"/DEVICES/NA7X/a/b.txt", true, "NA7X", "a"},
        // An identifier that would be a pattern of its own is taken as it is.
        {"DEVICES/N+A(7)X[1]$/static/a.txt", true, "N+A(7)X[1]$", "static"},
        {"DEVICES/NA.7X/static/a.txt", true, "NA.7X", "static"},
        // Nothing that leaves the folder it names.
        {"DEVICES/NA7X/../../etc/passwd", false, "", ""},
        {"DEVICES/../NA7X/a/b.txt", false, "", ""},
        {"DEVICES/NA7X/./a/b.txt", false, "", ""},
        {"DEVICES/../a/b.txt", false, "", ""},
        {"TEMP/NA7X/a/b.txt", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        const pf::Dictionary info = utils_->zrvContentInfoForPersistentIdentifier(c.identifier);
        EXPECT_EQ(info[kVLEContentInfoSuccessKey].boolValue(), c.success);
        if (c.success) {
            EXPECT_EQ(info[kVLEContentInfoDeviceKey].stringValue(), c.device);
            EXPECT_EQ(info[kVLEContentInfoFolderPathKey].stringValue(), c.folder);
        } else {
            // A refused identifier gives a dictionary with a single entry, so a caller can't pick
            // up a device and folder from a half-read one.
            EXPECT_EQ(info.size(), 1u);
        }
    }
}

// Checks the mapping both ways: from device and path to a place below DEVICES or TEMP, and from a
// TEMP place back to its DEVICES twin. Input that names no such place gives a null URL, which
// callers have to check before use.
TEST_F(StorageTest, PlacesLieBelowTheirDevicesFolder) {
    EXPECT_EQ(utils_->devicesContentURL()->path(), storage_ + "/DEVICES");
    EXPECT_EQ(utils_->tempContentURL()->path(), storage_ + "/TEMP");
    EXPECT_EQ(utils_->fileURLForUUID("NA7X", "/static/Data/Photos/beach.jpg")->path(),
              devices("NA7X/static/Data/Photos/beach.jpg"));
    // Doubled and trailing slashes drop out, and the leading slash is optional, so different
    // spellings of one device path lead to one file.
    EXPECT_EQ(utils_->fileURLForUUID("NA7X", "static//Data/beach.jpg/")->path(), devices("NA7X/static/Data/beach.jpg"));
    // The path is taken literally: "%20" stays three characters in the folder's name and isn't
    // decoded to a space.
    EXPECT_EQ(utils_->tempFolderForUUID("NA7X", "/Photos/My%20Files/")->path(),
              storage_ + "/TEMP/NA7X/Photos/My%20Files");
    // A bare slash is a valid temp folder, the device's own, while fileURLForUUID refuses it below
    // because it names no file.
    EXPECT_EQ(utils_->tempFolderForUUID("NA7X", "/")->path(), storage_ + "/TEMP/NA7X");

    // Only the TEMP component changes to DEVICES; the device and the rest of the path carry over.
    EXPECT_EQ(utils_->originalURLForTempFileURL(*pf::URL::fileURLWithPath(storage_ + "/TEMP/NA7X/a/b.txt"))->path(),
              devices("NA7X/a/b.txt"));
    EXPECT_EQ(utils_->originalURLForTempFileURL(*pf::URL::fileURLWithPath(storage_ + "/DEVICES/NA7X/a/b.txt")),
              nullptr);
    // TEMPX begins with the same letters as TEMP, so this fails if the folder is compared as a
    // text prefix and not as a whole component.
    EXPECT_EQ(utils_->originalURLForTempFileURL(*pf::URL::fileURLWithPath(storage_ + "/TEMPX/NA7X/a")), nullptr);

    // Ids and paths from devices and hosts that would name a place elsewhere.
    for (const char* id : {"", ".", "..", "NA/7X", "../NA7X"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(utils_->fileURLForUUID(id, "/a.txt"), nullptr);
        EXPECT_EQ(utils_->tempFolderForUUID(id, "/Photos/"), nullptr);
    }
    // Dot components are refused, not resolved. "./a.txt" would stay inside the device's folder
    // and still gives null, as does "/static/..".
    for (const char* path : {"../a.txt", "/static/../../a.txt", "./a.txt", "/static/..", "/", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(utils_->fileURLForUUID("NA7X", path), nullptr);
    }
    EXPECT_EQ(utils_->tempFolderForUUID("NA7X", "/Photos/../../"), nullptr);

    // Fixed on first use.
    utils_->setStorageURL(pf::URL::fileURLWithPath(pf::Home::root() + "/elsewhere", true));
    // A later setStorageURL() doesn't move places already handed out, so the path still begins
    // with the first root.
    EXPECT_EQ(utils_->devicesContentURL()->path(), storage_ + "/DEVICES");
}

TEST_F(StorageTest, ACopyMakesItsFoldersAndReplacesTheOldFileWhole) {
    pf::URLPtr placed;
    bool success = false;
    // The completion runs before this call returns, which is why the lambda may capture locals by
    // reference and the checks can follow without running the main loop.
    utils_->synchronousCopyItemWithCopyInfo(copyInfo(download("first"), "/static/Data/Photos/beach.jpg"),
                                            [&](const pf::URLPtr& url, bool ok, const pf::ErrorPtr&) {
                                                placed = url;
                                                success = ok;
                                            });
    const std::string target = devices("NA7X/static/Data/Photos/beach.jpg");
    ASSERT_TRUE(success);
    EXPECT_EQ(placed->path(), target);
    EXPECT_EQ(pftest::readFile(target), "first");
    // The list records the absolute path of the placed file, not the device path from the record.
    EXPECT_TRUE(zrvListHolds(target));

    // Cleared so that the first copy's result can't pass for the second's. The second record
    // leaves out the leading slash and must still reach the same file.
    success = false;
    utils_->synchronousCopyItemWithCopyInfo(copyInfo(download("second, longer"), "static/Data/Photos/beach.jpg"),
                                            [&](const pf::URLPtr&, bool ok, const pf::ErrorPtr&) { success = ok; });
    EXPECT_TRUE(success);
    EXPECT_EQ(pftest::readFile(target), "second, longer");
    // Nothing of the copy's own is left beside the file.
    EXPECT_EQ(storageFolderNames(devices("NA7X/static/Data/Photos")), std::vector<std::string>{"beach.jpg"});
}

// What a copy that fails leaves: the previous file, and the path recorded.
TEST_F(StorageTest, AFailedCopyKeepsThePreviousFile) {
    const std::string target = devices("NA7X/static/doc.txt");
    const std::string previous = "unsent edits of the host app";
    utils_->synchronousCopyItemWithCopyInfo(copyInfo(download(previous), "/static/doc.txt"),
                                            [](const pf::URLPtr&, bool ok, const pf::ErrorPtr&) { ASSERT_TRUE(ok); });
    // Empties the list that the successful copy just filled. Otherwise the later
    // zrvListHolds(target) would pass without the failed copy having recorded anything.
    savePersistedZRVFilesList({});

    // The download's file vanished before the copy.
    bool called = false;
    // The flag proves that the completion ran; without it, the expectations inside the lambda
    // would pass unnoticed if it were never called.
    utils_->synchronousCopyItemWithCopyInfo(
        copyInfo(pf::Home::temporaryDirectory() + "no-such-download", "/static/doc.txt"),
        [&](const pf::URLPtr& url, bool ok, const pf::ErrorPtr& error) {
            called = true;
            EXPECT_FALSE(ok);
            EXPECT_NE(error, nullptr);
            ASSERT_NE(url, nullptr);
            // A failed copy still reports the place the file was meant for, which here holds the
            // earlier contents.
            EXPECT_EQ(url->path(), target);
        });
    EXPECT_TRUE(called);
    EXPECT_EQ(pftest::readFile(target), previous);
    EXPECT_TRUE(zrvListHolds(target));

    // The folder cannot be written: read-only, or immutable for a privileged user.
    const std::string folder = devices("NA7X/static");
    // Only the folder is locked, not doc.txt itself. A copy that wrote over the old file in place
    // would still succeed here and change its contents, so the test tells that apart from putting
    // a new file in its stead.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    bool immutable = false;
    // Mode 0555 doesn't stop a privileged user. If access() still grants writing, the folder gets
    // the immutable flag instead, which binds such a user too.
    if (::access(folder.c_str(), W_OK) == 0) {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The present flags are read first and the new bit is added to them, because
        // FS_IOC_SETFLAGS replaces the whole set.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) ::close(fd);
    }
    // Tries a real creation, since neither the mode nor the flag is certain to work on every file
    // system. If the probe file can be made, the failure can't be staged, so the test tidies up
    // and skips.
    const std::string probe = folder + "/.probe";
    const int probeFd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
    if (probeFd >= 0) {
        ::close(probeFd);
        ::unlink(probe.c_str());
        ::chmod(folder.c_str(), 0755);
        GTEST_SKIP() << "no way to make a folder unwritable here";
    }
    called = false;
    utils_->synchronousCopyItemWithCopyInfo(copyInfo(download("replacement"), "/static/doc.txt"),
                                            [&](const pf::URLPtr&, bool ok, const pf::ErrorPtr& error) {
                                                called = true;
                                                EXPECT_FALSE(ok);
                                                EXPECT_NE(error, nullptr);
                                            });
    // The flag has to go before the chmod below, because an immutable folder refuses a change of
    // mode as well. Both are undone ahead of the checks, so the folder is writable again whatever
    // they find.
    if (immutable) {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
    }
    ::chmod(folder.c_str(), 0755);
    EXPECT_TRUE(called);
    EXPECT_EQ(pftest::readFile(target), previous);
    // Exactly one name may remain: no half-written replacement and no probe file.
    EXPECT_EQ(storageFolderNames(folder), std::vector<std::string>{"doc.txt"});
}

// Separates two kinds of refusal. A record lacking its device, path or source reports failure
// without an error, while a complete record whose path or device leads out of its folder reports
// failure with one. Neither kind gives a URL.
TEST_F(StorageTest, RecordsThatAreNotValidOrNameNoPlaceFailAtOnce) {
    struct Case {
        const char* name;
        std::shared_ptr<VLECopyItemOperationInfo> info;
        bool withError;
    };
    const std::string source = download("x");
    auto noSource = copyInfo(source, "/a.txt");
    noSource->setSourceFileURL(nullptr);
    const Case cases[] = {
        {"no device", copyInfo(source, "/a.txt", std::nullopt), false},
        {"no path", copyInfo(source, ""), false},
        {"no source", noSource, false},
        {"a path out of the device", copyInfo(source, "/../../outside.txt"), true},
        {"a device out of the storage", copyInfo(source, "/a.txt", ".."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool called = false;
        utils_->synchronousCopyItemWithCopyInfo(c.info, [&](const pf::URLPtr& url, bool ok, const pf::ErrorPtr& error) {
            called = true;
            EXPECT_EQ(url, nullptr);
            EXPECT_FALSE(ok);
            EXPECT_EQ(error != nullptr, c.withError);
        });
        EXPECT_TRUE(called);
    }
    // These are the files the last two cases would have made. From DEVICES/NA7X,
    // "/../../outside.txt" climbs two levels to the storage folder, and device ".." with "/a.txt"
    // leads from DEVICES to the same folder.
    EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(storage_ + "/outside.txt"));
    EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(storage_ + "/a.txt"));
    // Stricter than an empty list: std::nullopt means no list was ever written, so a refused
    // record leaves no trace in the defaults.
    EXPECT_EQ(persistedZRVFilesList(), std::nullopt);
}

// Holds a coordinated write of a file on a thread of its own until released.
class CoordinatedWriteHold {
public:
    // Returns only once the write is really held, so a copy to the same file started afterwards
    // has to wait. The path is captured by value because the thread goes on using it after the
    // constructor's argument may be gone.
    explicit CoordinatedWriteHold(const std::string& path) {
        thread_ = std::thread([this, path] {
            pf::FileCoordinator::create()->coordinateWritingItemAtURL(
                *pf::URL::fileURLWithPath(path), 0, nullptr, [this](const pf::URLPtr&) {
                    std::unique_lock lock(mutex_);
                    held_ = true;
                    changed_.notify_all();
                    // The coordinated write lasts as long as this block doesn't return. Waiting
                    // gives up the mutex meanwhile, which lets the constructor see held_ and
                    // release() set released_.
                    changed_.wait(lock, [this] { return released_; });
                });
        });
        std::unique_lock lock(mutex_);
        // The flag is tested under the lock, so a notification sent before this wait begins isn't
        // lost.
        changed_.wait(lock, [this] { return held_; });
    }
    void release() {
        {
            // The lock must end before the join: the held thread needs the mutex to wake up, and
            // joining while owning it would hang both.
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        // The joinable() test lets release() be called by hand and then again by the destructor.
        if (thread_.joinable()) thread_.join();
    }
    // The thread uses this object's mutex and flags, so it must be joined before they are
    // destroyed. Leaving the scope therefore ends the hold.
    ~CoordinatedWriteHold() { release(); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
    std::thread thread_;
};

// Waits until an operation has started.
void waitUntilExecuting(const std::shared_ptr<pf::Operation>& operation) {
    // Shared with the observer: a change told on the queue's thread can still be running after this returns.
    struct Started {
        std::mutex mutex;
        std::condition_variable condition;
        bool executing = false;
    };
    auto started = std::make_shared<Started>();
    // The initial option reports the current value at once, so an operation that started before
    // the observer was added is noticed too. One that has already finished would leave the wait
    // below without an end; callers pass an operation that something still holds up.
    auto observation = operation->observe(pf::kOperationIsExecutingKey,
                                          pf::KeyValueObservingOptionInitial | pf::KeyValueObservingOptionNew,
                                          [started](pf::Observable*, const pf::Dictionary& change) {
                                              // Ignores reports that the operation isn't
                                              // executing: the initial one for an operation still
                                              // queued, and the one when it ends.
                                              if (!change[pf::kKeyValueChangeNewKey].boolValue()) return;
                                              std::lock_guard lock(started->mutex);
                                              started->executing = true;
                                              started->condition.notify_all();
                                          });
    std::unique_lock lock(started->mutex);
    started->condition.wait(lock, [&] { return started->executing; });
}

TEST_F(StorageTest, AQueuedCopyCompletesOnTheMainQueue) {
    bool called = false;
    bool onMain = false;
    utils_->copyItemWithCopyInfo(copyInfo(download("queued"), "/a/b.txt"),
                                 [&](const pf::URLPtr& url, bool ok, const pf::ErrorPtr&) {
                                     called = true;
                                     onMain = pf::RunLoop::isMainThread();
                                     EXPECT_TRUE(ok);
                                     EXPECT_EQ(url->path(), devices("NA7X/a/b.txt"));
                                 });
    // The completion is delivered on the main queue, so this thread has to run its loop; simply
    // blocking until called is set would keep the report from arriving.
    ASSERT_TRUE(pf::test::runUntil([&] { return called; }, 30));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(pftest::readFile(devices("NA7X/a/b.txt")), "queued");
}

// A cancelled copy reports nothing, whenever the cancel comes.
TEST_F(StorageTest, ACancelledQueuedCopyNeverCompletes) {
    const std::string target = devices("NA7X/a/b.txt");
    bool called = false;
    // Shared by the three phases below and never reset, so a late report from an earlier phase
    // also fails the later checks.
    const auto completion = [&called](const pf::URLPtr&, bool, const pf::ErrorPtr&) { called = true; };
    // The order matters: the queue is drained first, then the main loop runs, so that a completion
    // wrongly posted by the last operation has been delivered before called is checked.
    const auto settle = [this] {
        utils_->fileOperationsQueue()->waitUntilAllOperationsAreFinished();
        pf::test::runUntilIdle();
    };

    // Before it starts: it never runs.
    utils_->fileOperationsQueue()->setSuspended(true);
    // With the queue suspended, the copy can't start before the cancel reaches it.
    utils_->copyItemWithCopyInfo(copyInfo(download("before"), "/a/b.txt"), completion);
    utils_->cancelFileOperations();
    utils_->fileOperationsQueue()->setSuspended(false);
    settle();
    EXPECT_FALSE(called);
    EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(target));

    // Before the copy, while it waits for the file: nothing is copied or recorded.
    {
        CoordinatedWriteHold hold(target);
        utils_->copyItemWithCopyInfo(copyInfo(download("between"), "/a/b.txt"), completion);
        // The earlier phase has settled, so the copy just added is the first in the queue. Waiting
        // until it executes keeps this from repeating the case before it.
        waitUntilExecuting(utils_->fileOperationsQueue()->operations().at(0));
        // The hold ends with this block, and settle() comes after it. Inside the block, settle()
        // would wait for a copy that is itself waiting for the hold.
        utils_->cancelFileOperations();
    }
    settle();
    EXPECT_FALSE(called);
    EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(target));
    EXPECT_FALSE(zrvListHolds(target));

    // After the copy, when the path is being recorded: the file is in place
    // and recorded, and still nothing is reported.
    const long token = pf::UserDefaults::addChangeObserver(
        [utils = utils_](const std::shared_ptr<pf::UserDefaults>&) { utils->cancelFileOperations(); });
    // Here the cancel comes from the observer above, which fires when the copy changes the
    // defaults to record its path. By then the file is already in place.
    utils_->copyItemWithCopyInfo(copyInfo(download("after"), "/a/b.txt"), completion);
    settle();
    pf::UserDefaults::removeChangeObserver(token);
    EXPECT_FALSE(called);
    EXPECT_EQ(pftest::readFile(target), "after");
    EXPECT_TRUE(zrvListHolds(target));
}

TEST_F(StorageTest, DeletingRemovesTheFileAndIgnoresAMissingOne) {
    const std::string file = devices("NA7X/gone.txt");
    pf::FileManager::defaultManager()->createDirectoryAtPath(devices("NA7X"), true);
    pftest::writeFile(file, "x");
    utils_->deleteFileAtURL(*pf::URL::fileURLWithPath(file));
    EXPECT_FALSE(pf::FileManager::defaultManager()->fileExistsAtPath(file));
    // A second delete of the same path has nothing to remove and must simply return.
    utils_->deleteFileAtURL(*pf::URL::fileURLWithPath(file));
}

class CleaningTest : public StorageTest {
protected:
    // Creates a file and enters its path in the list that matches its folder, TEMP or DEVICES, as
    // the cleaning pass expects to find it. The contents are just the name.
    std::string recordedFile(const std::string& name, bool temp) {
        const std::string folder = storage_ + (temp ? "/TEMP/NA7X" : "/DEVICES/NA7X");
        pf::FileManager::defaultManager()->createDirectoryAtPath(folder, true);
        const std::string path = folder + "/" + name;
        pftest::writeFile(path, name);
        temp ? addPersistedTempFilePath(path) : addPersistedZRVFilePath(path);
        return path;
    }
    // Dereferences without checking, so the file must exist and its file system must report a
    // creation date.
    static pf::Date createdAt(const std::string& path) {
        return *(*pf::FileManager::defaultManager()->attributesOfItemAtPath(path))[pf::kFileCreationDate].date();
    }
    static std::vector<std::string> listOf(bool temp) {
        return (temp ? persistedTempFilesList() : persistedZRVFilesList()).value_or(std::vector<std::string>{});
    }
};

// Runs the table once for each list. An entry whose file is present goes when it is over a day old
// or when everything is cleaned; an unknown creation date counts as not old enough.
TEST_F(CleaningTest, RecordedFilesLeaveByAgeAndPresence) {
    struct Case {
        const char* name;
        double ageHours;
        bool cleanAll;
        bool withCreationDate;
        bool removed;
    } cases[] = {
        {"a day less an hour stays", 23, false, true, false},
        {"a day and an hour goes", 25, false, true, true},
        {"a new one goes when all are cleaned", 0, true, true, true},
        {"without a creation date it stays", 25, false, false, false},
        {"without a creation date it goes when all are cleaned", 0, true, false, true},
    };
    for (bool temp : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (temp ? " (TEMP)" : " (DEVICES)"));
            const std::string file = recordedFile("file.bin", temp);
            // Recorded and then removed, so its entry is stale. It must leave the list in every
            // case, even where file.bin stays.
            const std::string gone = recordedFile("gone.bin", temp);
            ASSERT_TRUE(pf::FileManager::defaultManager()->removeItemAtPath(gone));
            // The clock is set relative to the file's real creation date, so no waiting is needed:
            // 23 hours is 82800 seconds, below a day's 86400, and 25 hours is 90000, above it.
            pf::test::ManualClockScope clock(createdAt(file).dateByAddingTimeInterval(c.ageHours * 3600));
            if (!c.withCreationDate) utils_->setCreationDateSource([](const std::string&) { return std::nullopt; });
            utils_->cleanPersistenceFiles(c.cleanAll);
            // Puts the normal source back, so the next case reads real dates again.
            utils_->setCreationDateSource(nullptr);

            EXPECT_EQ(pf::FileManager::defaultManager()->fileExistsAtPath(file), !c.removed);
            EXPECT_EQ(listOf(temp), c.removed ? std::vector<std::string>{} : std::vector<std::string>{file});
            // The next case reuses the same names, so the file and both lists are cleared first.
            pf::FileManager::defaultManager()->removeItemAtPath(file);
            savePersistedTempFilesList({});
            savePersistedZRVFilesList({});
        }
    }
}

// The lists come from every extension's process: an entry that is no file
// of ours is dropped, and what it names is left alone.
TEST_F(CleaningTest, AnEntryNamingAFolderIsDroppedWithoutRemovingIt) {
    const std::string folder = storage_ + "/DEVICES/NA7X";
    recordedFile("kept.bin", false);
    // Replaces the list, so kept.bin is no longer recorded itself. Even with cleanAll it may
    // vanish only if the pass wrongly removes one of the two folders, which both contain it.
    savePersistedZRVFilesList({folder, storage_});
    utils_->cleanPersistenceFiles(true);
    EXPECT_TRUE(pf::FileManager::defaultManager()->fileExistsAtPath(folder + "/kept.bin"));
    EXPECT_EQ(listOf(false), std::vector<std::string>{});
}

}  // namespace
