// The engine side of bench/import_upload.sh: one file into a device folder
// through VLUploadOperation (the multipart body read from the file as it is
// sent to "upload.psp", no body file), with PELLORAN_HOME as the phone's
// home. Prints {"state": N} and exits 0 when the device took the file.
//
//   bench_import_upload_bench http://HOST:PORT FILE NAME

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "app/transfers/VLUploadOperation.h"
#include "extensions/shared/VLEFileItem.h"
#include "platform/foundation/OperationQueue.h"

namespace {

class BenchUploadOutcome final : public VLUploadOperationDelegate {
public:
    void uploadOperationDidFinish(VLUploadOperation&) override { told(); }
    void uploadOperationDidFailWithError(VLUploadOperation&, const pf::ErrorPtr&) override { told(); }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_; });
    }

private:
    void told() {
        std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s http://HOST:PORT FILE NAME\n", argv[0]);
        return 2;
    }
    auto outcome = std::make_shared<BenchUploadOutcome>();
    auto operation = VLUploadOperation::create();
    operation->sourceFile =
        VLEFileItem::create(pf::Dictionary{{"url", std::string(argv[2])}, {"name", std::string(argv[3])}});
    operation->destinationFileName = std::string(argv[3]);
    operation->destinationDeviceIP = std::string(argv[1]);
    operation->destinationPath = "/static/Data/Videos/";
    operation->delegate = outcome;
    auto queue = std::make_shared<pf::OperationQueue>();
    queue->addOperation(operation);
    operation->waitUntilFinished();
    // Not enough space ends without telling the delegate.
    if (operation->uploadState() != VLUploadStateNotEnoughSpace) outcome->wait();
    std::printf("{\"state\": %ld}\n", operation->uploadState());
    return operation->uploadState() == VLUploadStateFinished ? 0 : 1;
}
