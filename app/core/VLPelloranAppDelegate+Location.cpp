// The location-triggered automatic upload: significant location changes wake
// the application in the background, which then starts the upload in a
// background task of its own.
#include "app/core/VLLogSink.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"

namespace {
constexpr char kLocationTaskName[] = "Auto Upload based on location";
}

// The manager is created on first use and kept, so starting and stopping act on one object whose
// callbacks come to this delegate. shared_from_this() needs the delegate to be owned by a
// shared_ptr already.
void VLPelloranAppDelegate::startSignificantChangeUpdates() {
    if (!locationManager_) {
        locationManager_ = pf::LocationManager::create();
        locationManager_->setDelegate(shared_from_this());
    }
    // With location services switched off the manager stays in place but is not started; a later
    // call tries again.
    if (!pf::LocationManager::locationServicesEnabled()) return;
    // The request is made only while the user has not decided. Its answer is not waited for:
    // monitoring is started in the same call.
    if (pf::LocationManager::authorizationStatus() == pf::AuthorizationStatus::NotDetermined)
        locationManager_->requestAlwaysAuthorization();
    locationManager_->startMonitoringSignificantLocationChanges();
}

void VLPelloranAppDelegate::stopSignificantLocationChangeUpdates() {
    if (!locationManager_) {
        locationManager_ = pf::LocationManager::create();
        locationManager_->setDelegate(shared_from_this());
    }
    locationManager_->stopMonitoringSignificantLocationChanges();
}

// The positions themselves are ignored; the event serves only as a wake-up for the upload.
void VLPelloranAppDelegate::didUpdateLocations(pf::LocationManager&, const std::vector<pf::Location>&) {
    VLLogLine(1, 0, "Did receive location updates!");
    backgroundTaskIdentifer_ = pf::kBackgroundTaskInvalid;
    // In the foreground the screens drive the uploads.
    if (pf::Application::sharedApplication()->applicationState() != pf::ApplicationState::Background) return;
    std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::High).async([weak] {
        auto self = weak.lock();
        if (!self) return;
        // Both the expiry of the background task and the end of the uploads run this. The exchange
        // hands the identifier to whichever comes first; the other finds the invalid value and
        // does nothing, so one task is not ended twice.
        auto endTask = [weak] {
            auto delegate = weak.lock();
            if (!delegate) return;
            const pf::BackgroundTaskIdentifier task =
                delegate->backgroundTaskIdentifer_.exchange(pf::kBackgroundTaskInvalid);
            if (task != pf::kBackgroundTaskInvalid) pf::Application::sharedApplication()->endBackgroundTask(task);
        };
        // Filled in by the block below, which runs synchronously because the identifier is needed
        // right after it. That wait would deadlock on the main thread, hence the global queue
        // around it.
        pf::BackgroundTaskIdentifier task = pf::kBackgroundTaskInvalid;
        // The application object belongs to the main thread.
        pf::DispatchQueue::main().sync([&] {
            task = pf::Application::sharedApplication()->beginBackgroundTaskWithName(kLocationTaskName, endTask);
        });
        // Stored before the uploads start, so that a completion arriving at once finds a task to
        // end.
        self->backgroundTaskIdentifer_ = task;
        self->neighbours_->startUploadsFromBackground([endTask] { pf::DispatchQueue::main().async(endTask); });
    });
}

// A missing error is logged with an empty description.
void VLPelloranAppDelegate::didFailWithError(pf::LocationManager&, const pf::ErrorPtr& error) {
    VLLogLine(1, 4, pf::format("Did failed with error %@", error ? error->localizedDescription() : std::string()));
}
