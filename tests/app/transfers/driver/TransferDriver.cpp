// Runs the download path in a process of its own, so a test can kill it
// (SIGKILL) in the middle of a download and start it again: the stores live
// under PELLORAN_HOME, the device is the one at the given address.
//
//   pelloran_transfer_driver HOST:PORT download URL SIZE   asks for the item's download
//   pelloran_transfer_driver HOST:PORT restore             restores the stored downloads
//   pelloran_transfer_driver HOST:PORT where               prints "movies PATH" (where videos go)
//   pelloran_transfer_driver HOST:PORT upload FILE...      uploads the files (folder "Camera")
//   pelloran_transfer_driver HOST:PORT restartupload       sends the stored uploads again, as a
//                                                          returning connection does
//   pelloran_transfer_driver HOST:PORT uploadfolder        prints "uploads PATH" (the device path
//                                                          uploads of "Camera" go to)
//   pelloran_transfer_driver HOST:PORT itemrows PATH       prints "rows N": the stored items of that URL
//   pelloran_transfer_driver HOST:PORT records ENTITY      prints "rows N": the stored rows of the entity
//
//   pelloran_transfer_driver HOST:PORT autowalk FOLDER     the camera roll is the folder's files: the
//                                                          automatic upload walks it
//   pelloran_transfer_driver HOST:PORT autorelaunch FOLDER as the system starts the app again once the
//                                                          transfers a killed process left have ended:
//                                                          their events, then a walk
//
// PELLORAN_DRIVER_KILL_AT=complete kills the driver (SIGKILL) where a
// download's file is in place and its completion is being booked;
// PELLORAN_DRIVER_KILL_AT=uploaded where the device took an upload whole
// and its record is not yet cleared.
//
// The automatic uploads print "activity 6 NAME" for each booked upload,
// "handler" when the session's completion handler is called, and "idle"
// (exit 0) once the walk ended and nothing of it is pending.
//
// The uploads print "progress F" each time another hundredth of the batch
// went, "activity S NAME[: REASON]" for each upload's end, then "finished"
// (exit 0), "failed" (exit 1), "idle" (the checks found everything on the
// device) or "nothing to upload".
// It prints "temporary PATH" and "destination PATH" once the request is
// queued, "progress F" (the fraction of the file on the phone) each time
// another hundredth came, then "finished" (exit 0) or "failed" (exit 1).

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLContentConstants.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/RQEProgressDelegate.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/transfers/VLNetManager+AutoUploadPrivate.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLTransfersInstall.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/Predicate.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/net/URLSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

namespace {

int driverExit = 1;

/// PELLORAN_DRIVER_KILL_AT names the point where the driver kills itself (SIGKILL), for a test.
bool killAt(const char* point) {
    const char* at = std::getenv("PELLORAN_DRIVER_KILL_AT");
    return at && std::string(at) == point;
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

/// The device's service answers and its UID is known: the driver does not ping.
class DriverEnvironment final : public VLTransferAppEnvironment {
public:
    bool serviceOK() const override { return true; }
    std::optional<std::string> currentDeviceUID() const override { return std::string("UID-1"); }
    bool isCommunicatingWithRemoteNAS() const override { return false; }
    bool isConnectedToNASDevice() const override { return false; }
    std::optional<std::string> selectedAgentID() const override { return std::nullopt; }
};

/// The end of the download, as its activity tells it; an upload's activities only tell.
class DriverActivities final : public VLActivityNotifications {
public:
    bool uploads = false;
    void addActivityNotification(long, long status, const pf::Dictionary& info) override {
        if (uploads) {
            // The kill where the device has the whole file and its record is not yet cleared.
            if (status == 6 && killAt("uploaded")) ::raise(SIGKILL);
            std::string line =
                "activity " + std::to_string(status) + " " + info[kVLNotificationActivitySourceFilesKey].stringValue();
            if (auto error = std::dynamic_pointer_cast<pf::Error>(info[kVLErrorKey].object()))
                line += ": " + error->localizedDescription();
            say(line);
            return;
        }
        // A test's kill at the completion point: the file is in place, its record not yet gone.
        if (status == 6 && killAt("complete")) ::raise(SIGKILL);
        driverExit = status == 6 ? 0 : 1;
        say(status == 6 ? "finished" : "failed");
        pf::RunLoop::main().stop();
    }
};

/// Set once the driver said what it queued: from then on an upload queue that empties ends the run.
bool uploadsQueued = false;

/// The upload batch as its notifications tell it.
std::vector<std::shared_ptr<pf::NotificationToken>> followUploads() {
    auto center = pf::NotificationCenter::defaultCenter();
    auto told = std::make_shared<double>(-1);
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens;
    tokens.push_back(
        center->addObserverForName(kVLUploadProgressNotification, nullptr, [told](const pf::Notification& n) {
            const pf::Value& value = n.userInfo()[kProgressKey];
            if (!value.isNumber()) {
                // A batch whose checks found everything on the device ends with no finish of its own.
                pf::RunLoop::main().perform([] {
                    if (!uploadsQueued || VLNetManager::sharedInstance()->isUploading ||
                        RQEHTTPRequest::sharedUploadQueue()->operationCount() != 0)
                        return;
                    driverExit = 0;
                    say("idle");
                    pf::RunLoop::main().stop();
                });
                return;
            }
            const double progress = value.doubleValue();
            if (progress - *told < 0.01 && progress < 1.0) return;
            *told = progress;
            char line[64];
            std::snprintf(line, sizeof line, "progress %.6f", progress);
            say(line);
        }));
    tokens.push_back(center->addObserverForName(kVLUploadFinishedNotification, nullptr, [](const pf::Notification&) {
        driverExit = 0;
        say("finished");
        pf::RunLoop::main().stop();
    }));
    tokens.push_back(center->addObserverForName(kVLUploadFailedNotification, nullptr, [](const pf::Notification&) {
        driverExit = 1;
        say("failed");
        pf::RunLoop::main().stop();
    }));
    return tokens;
}

/// Follows one request's progress: a line each time it reached another hundredth
/// (and at the end). A report landing on a hundredth is always told: the
/// engine reports on a timer, so under load two reports can lie closer than a
/// hundredth, and a download the device stalls at its half must still say so.
std::shared_ptr<RQEProgressDelegate> progressFollower() {
    auto follower = std::make_shared<RQEProgressDelegate>();
    auto told = std::make_shared<double>(-1);
    follower->setHandler(kRQESetProgressSelector,
                         [told](const std::shared_ptr<RQEHTTPRequest>&, const pf::Value& value) {
                             const double progress = value.doubleValue();
                             if (std::floor(progress * 100) <= std::floor(*told * 100) && progress < 1.0 && *told >= 0)
                                 return;
                             if (progress == *told) return;
                             *told = progress;
                             char line[64];
                             std::snprintf(line, sizeof line, "progress %.6f", progress);
                             say(line);
                         });
    return follower;
}

/// Says "idle" and stops once the walk has ended and nothing of automatic upload is pending.
void watchAutoUploadUntilIdle(unsigned long before) {
    pf::DispatchQueue::main().after(0.05, [before] {
        bool walking;
        bool begun;
        {
            std::lock_guard lock(vlautoupload::autoUploadState().lock);
            walking = vlautoupload::autoUploadState().walking;
            begun = vlautoupload::autoUploadState().walkGeneration != before;
        }
        if (begun && !walking && VLNetManager::sharedInstance()->totalNumberOfAutouploads() == 0) {
            say("idle");
            driverExit = 0;
            pf::RunLoop::main().stop();
            return;
        }
        watchAutoUploadUntilIdle(before);
    });
}

int runAutoUpload(const std::string& mode, const std::shared_ptr<VLPelloranAppDelegate>& delegate) {
    pf::Application::sharedApplication()->setDelegate(delegate);
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(true, userDefaultsAutoUploadEnabledKey());
    defaults->synchronize();
    vlautoupload::setFreeDiskSpaceReader([] { return std::uint64_t(64) << 30; });
    const std::string identifier = pf::Bundle::mainBundle()->bundleIdentifier().value_or("");
    if (mode == "autorelaunch") {
        // The transfer service takes up what the killed process left and ends it, no app attached.
        auto service = pf::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier(identifier);
        service.HTTPMaximumConnectionsPerHost = 1;
        pf::URLSession::takeUpBackgroundTransfersForTesting(service);
        if (!pf::URLSession::waitForBackgroundTransfersForTesting(identifier, 300)) say("transfers still running");
        // Then it starts the app for their events.
        delegate->handleEventsForBackgroundURLSession(*pf::Application::sharedApplication(), identifier,
                                                      [] { say("handler"); });
        (void)VLNetManager::sharedInstance()->backgroundNSURLSession();
    }
    pf::RunLoop::main().perform([] {
        unsigned long before;
        {
            std::lock_guard lock(vlautoupload::autoUploadState().lock);
            before = vlautoupload::autoUploadState().walkGeneration;
        }
        VLNetManager::sharedInstance()->autoUploadAllAssetsFromCameraRoll();
        watchAutoUploadUntilIdle(before);
    });
    pf::RunLoop::main().run();
    // The delegate goes while the application it belongs to is still there, not among the statics at exit.
    pf::Application::sharedApplication()->setDelegate(nullptr);
    VLAppDelegateProvider::setCurrent(nullptr);
    return driverExit;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: %s HOST:PORT download URL SIZE | restore | where | upload FILE... | restartupload | uploadfolder\n",
            argv[0]);
        return 2;
    }
    const std::string address = argv[1], mode = argv[2];
    if (mode == "where") {
        say("movies " + VLLocalContentManager::moviePath());
        return 0;
    }
    if ((mode == "itemrows" || mode == "records") && argc >= 4) {
        VLInstallTransfers();
        auto delegate = std::make_shared<VLPelloranAppDelegate>();
        VLAppDelegateProvider::setCurrent(delegate);
        pf::FetchRequest request(mode == "records" ? argv[3] : "VLBaseItem");
        if (mode == "itemrows") request.setPredicate(pf::Key("url") == pf::Value(std::string(argv[3])));
        say("rows " + std::to_string(delegate->managedObjectContext()->countForFetchRequest(request).value_or(-1)));
        VLAppDelegateProvider::setCurrent(nullptr);
        return 0;
    }
    // The same phone in every run: its folder on the device stays the same.
    pf::Device::currentDevice()->setName("Driver phone");
    pf::Device::currentDevice()->setIdentifierForVendor(std::string("5D1C0A7E-0000-4000-8000-000000000073"));
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(std::string("/static/Data/Videos")),
                                                        kUserDefaultAutoUploadDefaultPartitionKey);
    // The camera roll is there before the app starts, as on a phone: its photos are no change the app sees.
    if ((mode == "autowalk" || mode == "autorelaunch") && argc >= 4) pf::AssetsLibrary::seedFromFolder(argv[3]);
    VLInstallTransfers();
    VLTransferEnvironmentProvider::setCurrent(std::make_shared<DriverEnvironment>());
    auto activities = std::make_shared<DriverActivities>();
    activities->uploads = mode == "upload" || mode == "restartupload" || mode == "autowalk" || mode == "autorelaunch";
    VLActivityNotificationsProvider::setCurrent(activities);
    auto connection = VLPelloranConnectionManager::sharedInstance();
    connection->installServices();
    connection->updateIP(address);
    auto delegate = std::make_shared<VLPelloranAppDelegate>();
    VLAppDelegateProvider::setCurrent(delegate);
    auto net = VLNetManager::sharedInstance();

    if ((mode == "autowalk" || mode == "autorelaunch") && argc >= 4) return runAutoUpload(mode, delegate);
    if (mode == "uploadfolder") {
        say("uploads " + decodedURLString(net->uploadDestinationPathForFolder(std::string("Camera")).value_or("")));
        return 0;
    }
    if (mode == "upload" || mode == "restartupload") {
        const auto tokens = followUploads();
        pf::RunLoop::main().perform([&] {
            if (mode == "upload") {
                std::vector<std::shared_ptr<VLBaseItem>> items;
                for (int i = 3; i < argc; ++i)
                    if (auto item = VLBaseItem::localItemWithURL(argv[i])) {
                        item->setContainingFolderName(std::string("Camera"));
                        items.push_back(item);
                    }
                net->isUploading = true;
                net->uploadItems(items);
            } else {
                // The service came back and the partitions were listed.
                net->uploadConnectionChanged("serviceOK", pf::Value(0LL), pf::Value(1LL));
                net->partitionFetched(pf::Notification(kVLNetManPartitionFetchedNotification));
            }
            if (RQEHTTPRequest::sharedUploadQueue()->operationCount() == 0) {
                say("nothing to upload");
                driverExit = 0;
                pf::RunLoop::main().stop();
                return;
            }
            say("queued " + std::to_string(RQEHTTPRequest::sharedUploadQueue()->operationCount()));
            uploadsQueued = true;
        });
        pf::RunLoop::main().run();
        return driverExit;
    }

    pf::RunLoop::main().perform([&] {
        if (mode == "download" && argc >= 5) {
            auto item = VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", std::string(argv[3])},
                                                                       {"title", std::string(argv[3])},
                                                                       {"size", std::strtoull(argv[4], nullptr, 10)}},
                                                        delegate->managedObjectContext());
            (void)delegate->managedObjectContext()->save();
            net->downloadItem(item);
        } else {
            net->restoreDownload();
        }
        const auto requests = vltransfer::itemRequests(*net);
        if (requests.empty()) {
            say("nothing to download");
            pf::RunLoop::main().stop();
            return;
        }
        for (const auto& request : requests) {
            request->setSecondDownloadProgressDelegate(progressFollower());
            say("temporary " + request->temporaryFileDownloadPath().value_or(""));
            say("destination " + request->downloadDestinationPath().value_or(""));
        }
    });
    pf::RunLoop::main().run();
    return driverExit;
}
