#pragma once

// The application delegate: the application's service locator. This part
// holds the object-store stack (managed-object model, store coordinator,
// main-queue context and the private-queue child context) with the save and
// delete-all operations the rest of the application uses.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"

class VLPelloranAppDelegate : public pf::Object {
public:
    using ModelFactory = std::function<std::shared_ptr<pf::ManagedObjectModel>()>;

    /// `modelFactory` builds the object model on first use (the
    /// application's own by default).
    explicit VLPelloranAppDelegate(ModelFactory modelFactory = {});
    ~VLPelloranAppDelegate() override;

    // Object store. The getters create on first use (main context ->
    // coordinator -> model; threaded context -> main context); creation is
    // guarded, so two threads asking at once get the same objects.
    std::shared_ptr<pf::ManagedObjectModel> managedObjectModel();
    std::shared_ptr<pf::PersistentStoreCoordinator> persistentStoreCoordinator();
    /// Main-queue context over the coordinator, the platform's default merge policy.
    std::shared_ptr<pf::ManagedObjectContext> managedObjectContext();
    void setManagedObjectContext(std::shared_ptr<pf::ManagedObjectContext> context);
    /// Private-queue child of the main context, the error merge policy.
    std::shared_ptr<pf::ManagedObjectContext> threadedContext();
    void setThreadedContext(std::shared_ptr<pf::ManagedObjectContext> context);

    /// The last document directory of the user domain.
    std::shared_ptr<pf::URL> applicationDocumentsDirectory() const;

    /// Saves the main context when it has changes (on the main queue); a
    /// failure is logged.
    void saveContext();
    /// Saves the context inside its own queue and waits; true when no error
    /// came (also when there was nothing to save). Failures are logged with
    /// each detailed error.
    bool saveThreadedContext(const std::shared_ptr<pf::ManagedObjectContext>& context);
    /// The main context on the main thread is saved directly (a failure is
    /// not reported); any other through saveThreadedContext.
    void saveGivenContext(const std::shared_ptr<pf::ManagedObjectContext>& context);
    /// Deletes every object of the entity (not of its sub-entities) from the
    /// context, inside its queue, without saving. A failed fetch deletes nothing.
    void deleteAllObjectsWithEntityName(const std::string& entityName,
                                        const std::shared_ptr<pf::ManagedObjectContext>& context);

private:
    ModelFactory modelFactory_;
    std::recursive_mutex storeMutex_;
    std::shared_ptr<pf::ManagedObjectModel> managedObjectModel_;
    std::shared_ptr<pf::PersistentStoreCoordinator> persistentStoreCoordinator_;
    std::shared_ptr<pf::ManagedObjectContext> managedObjectContext_;
    std::shared_ptr<pf::ManagedObjectContext> threadedContext_;
};
