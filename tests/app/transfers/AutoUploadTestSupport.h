/*
 * Provides a fixture on top of TransfersTest: a test writes dated photos into a temporary folder,
 * turns that folder into the camera roll, and then looks at what the simulated device received and
 * which notifications were posted. SetUp resets the upload and media library state before it
 * configures the switch, partition and free space, because a reset afterwards could undo that
 * set-up. TearDown first lets stalled and suspended work run out and only then clears the same
 * state. The observers write into members of the fixture, so tests wait through waitFor or
 * waitForEnd and read the counters afterwards.
 */
#pragma once

// Automatic upload under test: the camera roll seeded from real files the
// test makes (imagemagick photos, ffmpeg movies), the switch on for the
// connected device, the simulated device holding the phone's folder, the
// free space the test chooses, and the automatic upload's notifications
// counted.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/transfers/TransfersTestSupport.h"
#include "app/transfers/VLNetManager+AutoUploadPrivate.h"
#include "app/transfers/VLNetManager+UploadPrivate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Device.h"
#include "platform/foundation/Bundle.h"
#include "support/ImageFixtures.h"

namespace autouploadtest {

using namespace transferstest;

inline constexpr char kAutoPartition[] = "/static/Data/Videos";
inline constexpr double kDay = 86400;
/// 2020-01-01 00:00:00 GMT.
inline constexpr double kFirstDate = 1577836800;

class AutoUploadTest : public TransfersTest {
protected:
    void SetUp() override {
        TransfersTest::SetUp();
        settle();
        vlupload::resetState();
        vlautoupload::resetState();
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        pf::ImageManager::reset();
        // The library's reset forgot the manager's registration.
        pf::PhotoLibrary::registerChangeObserver(net);
        pf::Device::currentDevice()->setName("Ann's phone");
        pf::Device::currentDevice()->setIdentifierForVendor(std::string("0A1B2C3D-0000-4000-8000-00000000A1B2"));
        auto defaults = pf::UserDefaults::standardUserDefaults();
        defaults->setObject(pf::Value(std::string(kAutoPartition)), kUserDefaultAutoUploadDefaultPartitionKey);
        setSwitch(true);
        // Ten GiB, 10 x 1,073,741,824 = 10,737,418,240 bytes; the ULL suffix matters because the
        // shift would overflow a 32-bit int.
        freeSpace(10ULL << 30);
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name : {kVLAutoUploadFinishedNotification, kVLAutoUploadFailedNotification,
                                 kVLAutoUploadCanceledNotification, kVLFinishedUploadingNotification}) {
            // The observer captures its own string copy, and told is keyed by the text of the name
            // rather than by its pointer.
            const std::string key = name;
            tokens.push_back(
                center->addObserverForName(name, nullptr, [this, key](const pf::Notification&) { ++told[key]; }));
        }
        tokens.push_back(
            center->addObserverForName(kVLAutoUploadProgressNotification, nullptr, [this](const pf::Notification& n) {
                // Numeric progress is kept in posting order; a notification without a number under
                // kProgressKey is still counted, in bareProgress.
                const pf::Value& v = n.userInfo()[kProgressKey];
                if (v.isNumber())
                    fractions.push_back(v.doubleValue());
                else
                    ++bareProgress;
            }));
    }
    void TearDown() override {
        // Held bodies must be let go first, otherwise the background transfers could not end and
        // the wait below would use up its whole bound. The check covers a set-up that stopped
        // before there was a device.
        if (device) releaseUploads();
        net->cancelAllAutoUploads();
        if (net->autouploadFileCreationOperationQueue) {
            // A suspended queue starts no further operations, so waiting on one that still holds
            // some would never return.
            net->autouploadFileCreationOperationQueue->setSuspended(false);
            net->autouploadFileCreationOperationQueue->waitUntilAllOperationsAreFinished();
        }
        const std::string identifier = pf::Bundle::mainBundle()->bundleIdentifier().value_or("");
        pf::URLSession::waitForBackgroundTransfersForTesting(identifier, 30);
        settle();
        tokens.clear();
        vlautoupload::setFreeDiskSpaceReader(nullptr);
        vlautoupload::resetState();
        vlupload::resetState();
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        pf::ImageManager::reset();
        TransfersTest::TearDown();
    }

    /// The device holds upload bodies after `bytes` until released.
    void stallUploads(long long bytes) { device->familyControl("uploads", {{"stallAfter", bytes}}); }
    // The stall is switched off before the held bodies are released; in the other order an upload
    // arriving in between would be held again.
    void releaseUploads() {
        device->familyControl("uploads", {{"stallAfter", false}});
        device->releaseStalled();
    }
    void setSwitch(bool on) {
        auto defaults = pf::UserDefaults::standardUserDefaults();
        defaults->setBool(on, userDefaultsAutoUploadEnabledKey());
        defaults->synchronize();
    }
    // The key is built from env->uid at the time of the call, so a test that changes the uid has
    // to call this again for the new one.
    void allowDeletion(bool on) {
        pf::UserDefaults::standardUserDefaults()->setBool(on,
                                                          userDefaultsAutoUploadDeleteLocalMediaKeyForUID(env->uid));
    }
    // The figure is captured by value and stays the same however much is written to disk, until
    // the next call replaces the reader.
    void freeSpace(std::uint64_t bytes) {
        vlautoupload::setFreeDiskSpaceReader([bytes] { return bytes; });
    }
    /// A JPEG of the camera roll, `days` after the first date, at least `size` bytes (padded).
    std::string photoFile(const std::string& name, double days, std::uintmax_t size = 0,
                          const std::string& colour = "orange") {
        const std::string path = roll.file(name);
        pftest::makeSolidImage("64x48", colour, path);
        if (size) pftest::padJPEGToSize(path, size);
        // Dating comes last, because creating and padding the file both set its modification time
        // to now.
        dateFile(path, days);
        return path;
    }
    static void dateFile(const std::string& path, double days) {
        using namespace std::chrono;
        // Fractions of a day work: days = 1.5 gives 1577836800 + 129600 = 1577966400, noon GMT on
        // 2 January 2020. The cast drops parts of a second.
        const auto when = system_clock::time_point(seconds(static_cast<long long>(kFirstDate + days * kDay)));
        std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(when));
    }
    /// The camera roll becomes the files of the folder, in name order.
    std::vector<pf::AssetPtr> seed() { return pf::AssetsLibrary::seedFromFolder(roll.path()); }
    /// The phone's folder on the device, made there as a first upload leaves it.
    std::string deviceFolder() {
        const std::optional<std::string> destination = net->uploadDestinationPathForFolder(std::string("Camera Roll"));
        EXPECT_TRUE(destination);
        const std::string decoded = decodedURLString(destination.value_or(""));
        // Swaps the 12-character URL prefix for the simulated device's own folder, so
        // /static/Data/Videos/x becomes Data/Videos/x under files.folder. The decoded path has to
        // be at least as long as the prefix, as substr throws on a shorter one.
        const std::string local = files.folder.path() + "/Data" + decoded.substr(std::string("/static/Data").size());
        std::filesystem::create_directories(local);
        return local;
    }
    // An empty endpoint matches every request of the method.
    std::vector<pftest::SimDeviceRequest> requestsNamed(const std::string& method, const std::string& endpoint = "") {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device->requests())
            if (r.method == method && (endpoint.empty() || r.endpoint == endpoint)) out.push_back(r);
        return out;
    }
    /// The file names of the uploads the device got, in order.
    std::vector<std::string> postedNames() {
        std::vector<std::string> out;
        for (const auto& r : requestsNamed("POST", "upload.psp"))
            if (const auto* p = r.param("file")) out.push_back(p->value);
        return out;
    }
    /// Waits (real time, bounded) for the condition, running the main queue.
    bool waitFor(const std::function<bool()>& done, double bound = 60) {
        // The result is taken before settling, so it says whether the condition held within the
        // bound, not whether the later work went well.
        const bool ok = wstest::runMainUntil(done, bound);
        settle();
        return ok;
    }
    // The count runs from SetUp, not from this call: to wait for a second finish in the same test,
    // pass 2.
    bool waitForEnd(const char* name = kVLAutoUploadFinishedNotification, long count = 1) {
        return waitFor([&] { return told[name] >= count; });
    }
    static std::size_t bodyFilesLeft() {
        const std::string folder = VLCacheManager::sharedInstance()->pathForAutoUploadTemporaryDirectory();
        std::size_t n = 0;
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty range and so a count
        // of 0. Subfolders are neither counted nor entered.
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) n += e.is_regular_file();
        return n;
    }
    static long long reserved() {
        std::lock_guard lock(vlautoupload::autoUploadState().lock);
        return vlautoupload::autoUploadState().waitingToBeSavedOnDisk;
    }
    static std::size_t waitingDictionaries() {
        std::lock_guard lock(vlautoupload::autoUploadState().lock);
        return vlautoupload::autoUploadState().waitingArray.size();
    }
    static std::size_t runningTasks() {
        // The tasks have their own lock, apart from the one guarding the waiting array and the
        // reserved bytes, so figures read one after another are not a single snapshot.
        std::lock_guard lock(vlautoupload::autoUploadState().tasksLock);
        return vlautoupload::autoUploadState().autouploadTasks.size();
    }

    pftest::TempDir roll;
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens;
    std::map<std::string, long> told;
    std::vector<double> fractions;
    long bareProgress = 0;
};

}  // namespace autouploadtest
