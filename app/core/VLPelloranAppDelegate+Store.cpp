// The object-store stack of the application delegate.
#include "app/core/VLLogSink.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLAlertView.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/store/StoreErrors.h"

namespace {

// The logger's level "D" and context "Sys".
constexpr int kStoreLogLevel = 1;
constexpr int kStoreLogContext = 8;

// SQLite keeps a write-ahead log and a shared-memory file beside the store, under this name plus
// "-wal" and "-shm", so the three belong together.
constexpr const char* kStoreFileName = "Model.sqlite";

void logLine(const std::string& message) {
    VLLogLine(kStoreLogLevel, kStoreLogContext, message);
}

/// Renames the store file and its -wal and -shm to "<name>.unopenable[-N]<suffix>";
/// true when nothing of the store is left under its own name.
bool setStoreAside(const std::string& path) {
    auto files = pf::FileManager::defaultManager();
    std::string base = path + ".unopenable";
    // The first free name is sought by the main file alone: with "Model.sqlite.unopenable" taken
    // it tries "Model.sqlite.unopenable-1", then "-2". The suffix follows the number, as in
    // "Model.sqlite.unopenable-1-wal".
    for (int n = 1; files->fileExistsAtPath(base); ++n) base = path + ".unopenable-" + std::to_string(n);
    bool cleared = true;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string from = path + suffix;
        if (!files->fileExistsAtPath(from)) continue;
        if (!files->moveItemAtPath(from, base + suffix, nullptr)) cleared = false;
    }
    VLLogLine(4, kStoreLogContext,
              pf::format("The store could not be opened; it was kept as %@ and a new one is made", base));
    return cleared;
}

/// A store that failed because of its disk (full, read-only, not reachable)
/// is no broken store: nothing is set aside, and a later try may make it.
bool failedForTheDisk(const pf::ErrorPtr& error) {
    if (!error) return false;
    // The raw SQLite code sits in the user info under the SQLite error domain. With no error, or
    // no number there, the answer is false, and the caller then treats the store itself as broken.
    const pf::Value code = error->userInfo()[pf::kSQLiteErrorDomain];
    if (!code.isNumber()) return false;
    // SQLite's primary codes: PERM, BUSY, LOCKED, NOMEM, READONLY, IOERR, FULL, CANTOPEN.
    switch (code.integerValue() & 0xff) {
        // The mask folds SQLite's extended codes into primary ones: a read error, 266, is 256 +
        // 10, and 266 & 0xff gives 10, a disk failure. A corrupt file, 11, takes the default
        // branch and may be set aside.
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 10:
        case 13:
        case 14:
            return true;
        default:
            return false;
    }
}

/// Seconds between two tries to make a store that could not be made.
constexpr double kStoreRetryInterval = 2.0;

void showStoreUnavailableAlert() {
    // The caller holds storeMutex_, so the alert work is passed to the main run loop. The tag
    // check keeps a second alert from joining one still queued.
    pf::RunLoop::main().perform([] {
        auto alerts = VLAlertManager::sharedManager();
        if (alerts->isQueuingAlertWithTag(kVLAlertTagStoreUnavailable)) return;
        auto alert =
            VLAlertView::create(VLLocalizedString(kVLDeviceIsFull), VLLocalizedString(kVLStoreUnavailableMessage),
                                nullptr, VLLocalizedString("OK"));
        alert->setTag(kVLAlertTagStoreUnavailable);
        alerts->addAlertToQueue(alert, true);
    });
}

}  // namespace

std::shared_ptr<pf::URL> VLPelloranAppDelegate::applicationDocumentsDirectory() const {
    auto urls = pf::FileManager::defaultManager()->URLsForDirectory(pf::SearchPathDirectory::Document,
                                                                    pf::SearchPathDomainMask::User);
    return urls.empty() ? nullptr : urls.back();
}

std::shared_ptr<pf::ManagedObjectModel> VLPelloranAppDelegate::managedObjectModel() {
    std::lock_guard lock(storeMutex_);
    if (!managedObjectModel_) managedObjectModel_ = modelFactory_();
    return managedObjectModel_;
}

std::shared_ptr<pf::PersistentStoreCoordinator> VLPelloranAppDelegate::persistentStoreCoordinator() {
    // This lock is taken again while held: managedObjectContext() locks storeMutex_ and calls in
    // here, and openStoreAt() reaches managedObjectModel(), which locks it once more. The mutex
    // therefore has to be a recursive one.
    std::lock_guard lock(storeMutex_);
    if (persistentStoreCoordinator_) return persistentStoreCoordinator_;
    const double now = pf::Clock::current().now();
    // A failed attempt is not repeated at once. After a failure at 100.0, a call at 101.5 returns
    // null without a new attempt, while one at 102.0 tries again.
    if (storeFailedAt_ && now - *storeFailedAt_ < kStoreRetryInterval) return nullptr;
    auto documents = applicationDocumentsDirectory();
    auto storeURL = documents ? documents->URLByAppendingPathComponent(kStoreFileName) : nullptr;
    pf::ErrorPtr error;
    if (openStoreAt(storeURL, &error)) return storeMade();
    pf::Value userInfo = error ? pf::Value(error->userInfo()) : pf::Value();
    logLine(pf::format("Core Data Error adding the store to the persistance coordinator %@, %@", error, userInfo));
    // A store that cannot be opened would fail every save of every run: it is
    // kept beside under a new name, with its log files, and a fresh one is made.
    if (storeURL && !failedForTheDisk(error) && setStoreAside(storeURL->path())) {
        pf::ErrorPtr retryError;
        // The retry is made just when setStoreAside() left nothing under the old names, so the new
        // store does not meet an old log file.
        if (openStoreAt(storeURL, &retryError)) return storeMade();
        pf::Value retryInfo = retryError ? pf::Value(retryError->userInfo()) : pf::Value();
        logLine(pf::format("Core Data Error adding a fresh store %@, %@", retryError, retryInfo));
    }
    // No store, no context: nothing is taken as kept. The user is told once,
    // and a later call (once space returns) tries again.
    persistentStoreCoordinator_.reset();
    // storeFailedAt_ must be tested before it is set below; in the other order the alert would
    // never show. Later failures in the same row find it set and stay silent.
    if (!storeFailedAt_) showStoreUnavailableAlert();
    storeFailedAt_ = now;
    return nullptr;
}

// Called with storeMutex_ held. Clearing storeFailedAt_ ends the row of failures, and the alert is
// taken back on the main run loop, where it was queued.
std::shared_ptr<pf::PersistentStoreCoordinator> VLPelloranAppDelegate::storeMade() {
    if (storeFailedAt_) {
        logLine("The store was made after all");
        storeFailedAt_.reset();
        pf::RunLoop::main().perform(
            [] { VLAlertManager::sharedManager()->discardAlertWithTag(kVLAlertTagStoreUnavailable); });
    }
    return persistentStoreCoordinator_;
}

// The member is replaced before the store is added, so after a false result it holds a coordinator
// without a store. The caller has to open again or reset it before releasing storeMutex_, or later
// calls would return that one.
bool VLPelloranAppDelegate::openStoreAt(const std::shared_ptr<pf::URL>& storeURL, pf::ErrorPtr* error) {
    persistentStoreCoordinator_ = pf::PersistentStoreCoordinator::create(managedObjectModel());
    pf::Dictionary options{{pf::kMigratePersistentStoresAutomaticallyOption, true},
                           {pf::kInferMappingModelAutomaticallyOption, true}};
    return persistentStoreCoordinator_->addPersistentStoreWithType(pf::kSQLiteStoreType, "", storeURL, options,
                                                                   error) != nullptr;
}

std::shared_ptr<pf::ManagedObjectContext> VLPelloranAppDelegate::managedObjectContext() {
    std::lock_guard lock(storeMutex_);
    if (managedObjectContext_) return managedObjectContext_;
    auto coordinator = persistentStoreCoordinator();
    // Nothing is cached on failure, so a later call asks for the coordinator again.
    if (!coordinator) return nullptr;
    managedObjectContext_ = pf::ManagedObjectContext::create(pf::ConcurrencyType::MainQueue);
    managedObjectContext_->setPersistentStoreCoordinator(coordinator);
    return managedObjectContext_;
}

// After a null is set, the next managedObjectContext() builds a new context. A threadedContext_
// made earlier keeps the parent it was given.
void VLPelloranAppDelegate::setManagedObjectContext(std::shared_ptr<pf::ManagedObjectContext> context) {
    std::lock_guard lock(storeMutex_);
    managedObjectContext_ = std::move(context);
}

std::shared_ptr<pf::ManagedObjectContext> VLPelloranAppDelegate::threadedContext() {
    std::lock_guard lock(storeMutex_);
    if (threadedContext_) return threadedContext_;
    auto parent = managedObjectContext();
    if (!parent) return nullptr;
    // By Core Data's rules the save of a child context hands its changes to the parent, and they
    // reach the store when the parent is saved too. With the Error policy a conflict fails the
    // save instead of picking a winner.
    threadedContext_ = pf::ManagedObjectContext::create(pf::ConcurrencyType::PrivateQueue);
    threadedContext_->setParentContext(parent);
    threadedContext_->setMergePolicy(pf::MergePolicy::Error);
    return threadedContext_;
}

void VLPelloranAppDelegate::setThreadedContext(std::shared_ptr<pf::ManagedObjectContext> context) {
    std::lock_guard lock(storeMutex_);
    threadedContext_ = std::move(context);
}

void VLPelloranAppDelegate::saveContext() {
    auto context = managedObjectContext();
    if (!context) return;
    // The main context belongs to the main queue: inline there, waited for elsewhere.
    context->performBlockAndWait([&] {
        if (!context->hasChanges()) return;
        pf::ErrorPtr error;
        if (!context->save(&error)) {
            pf::Value userInfo = error ? pf::Value(error->userInfo()) : pf::Value();
            logLine(pf::format("Core Data Error while saving the context %@, %@", error, userInfo));
        }
    });
}

bool VLPelloranAppDelegate::saveThreadedContext(const std::shared_ptr<pf::ManagedObjectContext>& context) {
    if (!context) return true;
    pf::ErrorPtr error;
    // The block is waited for, so the error it captures by reference is settled before the return
    // reads it. A null context or one without changes counts as saved.
    context->performBlockAndWait([&] {
        if (!context->hasChanges()) return;
        if (context->save(&error)) return;
        // The result is simply whether error is null, so a failed save that gave no error object
        // would read as success without this one.
        if (!error)
            error = pf::Error::withDescription(pf::kCocoaErrorDomain, pf::kPersistentStoreSaveError,
                                               "The context could not be saved.");
        logLine(pf::format("Failed to save to data store: %@", error->localizedDescription()));
        // When several objects fail at once, Core Data lists the single errors under this key.
        const pf::Array* detailed = error->userInfo()[pf::kDetailedErrorsKey].array();
        if (detailed && !detailed->empty()) {
            for (const pf::Value& entry : *detailed) {
                auto detailedError = entry.objectAs<pf::Error>();
                pf::Value userInfo = detailedError ? pf::Value(detailedError->userInfo()) : pf::Value();
                logLine(pf::format("   DetailedError: %@", userInfo));
            }
        } else {
            logLine(pf::format("   %@", pf::Value(error->userInfo())));
        }
    });
    return !error;
}

void VLPelloranAppDelegate::saveGivenContext(const std::shared_ptr<pf::ManagedObjectContext>& context) {
    if (!context) return;
    // The main context is saved in place on the main thread and its error is dropped; other cases
    // go through saveThreadedContext(), which waits and logs.
    if (pf::Thread::isMainThread() && context == managedObjectContext()) {
        context->save(nullptr);
        return;
    }
    saveThreadedContext(context);
}

void VLPelloranAppDelegate::deleteAllObjectsWithEntityName(const std::string& entityName,
                                                           const std::shared_ptr<pf::ManagedObjectContext>& context) {
    if (!context) return;
    context->performBlockAndWait([&] {
        auto request = pf::FetchRequest::fetchRequestWithEntityName(entityName);
        // Deleting needs no property values, so they are not fetched. With subentities off,
        // objects of derived entities stay. The deletions are pending until the caller saves the
        // context.
        request->setIncludesPropertyValues(false);
        request->setIncludesSubentities(false);
        pf::ErrorPtr error;
        auto objects = context->executeFetchRequest(*request, &error);
        if (!objects || error) return;
        for (auto& object : *objects) context->deleteObject(object);
    });
}
