// The extension side of bench/share_upload.sh: one file as a host's share
// sheet hands it to PNXShareExtension (a file-URL provider of the request's
// item), read by the extension's content manager and uploaded by its upload
// operation on the upload screen's queue (width 1): the HEAD probe, the
// multipart body built in the temporary folder of PELLORAN_HOME, then sent
// to "upload.psp". Prints {"state": N, "reports": R, "build": B, "send": S}
// (R: the progress changes the rows would show; B: seconds from the start to
// the first byte sent, the probe and the body's build; S: seconds from there
// to the end) and exits 0 when the device took the file.
//
//   bench_share_upload_bench http://HOST:PORT FILE DEVICE_FOLDER

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "app/connection/VLPelloranNetworkItem.h"
#include "extensions/share/VLEContentManager.h"
#include "extensions/share/VLEUploadOperation.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFolderItem.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/ExtensionContext.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s http://HOST:PORT FILE DEVICE_FOLDER\n", argv[0]);
        return 2;
    }
    const auto manager = VLEDeviceManager::sharedManager();
    // The device and folder the user chose on the share screen.
    manager->setCurrentDeviceReaction([](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
    auto device = VLPelloranNetworkItem::create();
    device->ipAddress = std::string(argv[1]);
    device->serial = "BENCH-SERIAL";
    manager->setCurrentDevice(device);
    manager->setUploadDestination(VLEFolderItem::create({{"url", std::string(argv[3])}, {"name", "Bench"}}));

    // The request as PNXShareExtension's principal rebuilds it from the host's file entry.
    auto item = std::make_shared<pf::ExtensionItem>();
    item->attachments.push_back(pf::ItemProvider::scripted(
        {"public.file-url"}, pf::ProvidedItem{pf::URL::fileURLWithPath(argv[2]), std::nullopt, nullptr}));
    const pf::ExtensionContext context(std::vector<pf::ExtensionItemPtr>{item}, nullptr);

    auto queue = pf::OperationQueue::create();
    queue->setName(VLShareExtensionErrorDomain);
    queue->setMaxConcurrentOperationCount(1);
    const auto reader = VLEContentManager::create();
    std::shared_ptr<VLEUploadOperation> operation;
    std::vector<std::shared_ptr<pf::KeyValueObservation>> observations;
    std::atomic<long> reports{0};
    bool read = false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    Clock::time_point sending = started;
    bool sent = false;
    pf::RunLoop::main().perform([&] {
        reader->parseFileItemsForExtensionContext(context, [&](const VLEContentManager::Items& items) {
            read = true;
            if (items.size() != 1) {
                pf::RunLoop::main().stop();
                return;
            }
            operation = VLEUploadOperation::create();
            operation->setFileItem(items.front());
            // What an upload row observes.
            observations.push_back(
                operation->observe(kVLEUploadOperationProgressKey, 0, [&](pf::Observable*, const pf::Dictionary&) {
                    ++reports;
                    // The sending phase starts at 30.
                    if (!sent && operation->progress() > 30) {
                        sent = true;
                        sending = Clock::now();
                    }
                }));
            observations.push_back(
                operation->observe(kVLEUploadOperationStateKey, 0, [&](pf::Observable*, const pf::Dictionary&) {}));
            observations.push_back(
                operation->observe(pf::kOperationIsFinishedKey, 0, [&](pf::Observable*, const pf::Dictionary&) {
                    pf::RunLoop::main().perform([] { pf::RunLoop::main().stop(); });
                }));
            queue->addOperation(operation);
        });
    });
    pf::RunLoop::main().run();
    const Clock::time_point ended = Clock::now();
    const long state = operation ? static_cast<long>(operation->uploadState()) : -1;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    std::printf("{\"state\": %ld, \"reports\": %ld, \"build\": %.3f, \"send\": %.3f}\n", state, reports.load(),
                seconds(sending - started), seconds(ended - sending));
    std::fflush(stdout);
    return read && state == VLEUploadStateUploaded ? 0 : 1;
}
