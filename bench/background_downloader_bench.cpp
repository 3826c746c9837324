// Downloads the given files of a server through VLDownloaderProxy and prints
// the time from the first item handed over to the last file reported, as
// one JSON line. Each finished file is moved to OUTDIR (as curl -o would
// leave it), so both sides write every byte once.
// Usage: bench_background_downloader_bench SERVER OUTDIR PATH:SIZE...

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "app/netmanager/VLDownloaderProxy.h"
#include "platform/foundation/FileManager.h"

namespace {

class Finished : public VLDownloadProgressDelegate {
public:
    explicit Finished(std::string out) : out_(std::move(out)) {}
    bool respondsToDownloadComplete() const override { return true; }
    bool respondsToDownloadFailed() const override { return true; }
    void downloadCompleteForItem(const pf::Dictionary& item, const pf::URLPtr& location) override {
        std::string name = item["url"].stringValue();
        name = name.substr(name.rfind('/') + 1);
        const std::string target = out_ + "/" + name;
        std::remove(target.c_str());
        const bool moved = std::rename(location->path().c_str(), target.c_str()) == 0;
        std::lock_guard lock(mutex_);
        ++done_;
        bytes_ += item["size"].integerValue();
        failed_ = failed_ || !moved;
        changed_.notify_all();
    }
    void downloadFailedForItem(const pf::Dictionary&, const pf::ErrorPtr& error) override {
        std::fprintf(stderr, "failed: %s\n", error ? error->localizedDescription().c_str() : "?");
        std::lock_guard lock(mutex_);
        ++done_;
        failed_ = true;
        changed_.notify_all();
    }
    bool wait(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_ >= count; });
        return !failed_;
    }
    long long bytes() const { return bytes_; }

private:
    std::string out_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int done_ = 0;
    long long bytes_ = 0;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SERVER OUTDIR PATH:SIZE...\n", argv[0]);
        return 2;
    }
    auto finished = std::make_shared<Finished>(argv[2]);
    auto downloader = VLDownloaderProxy::initWithServer(std::string(argv[1]), false, finished);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto colon = arg.rfind(':');
        downloader->downloadItem(
            pf::Dictionary{{"url", arg.substr(0, colon)}, {"size", std::stoll(arg.substr(colon + 1))}});
    }
    const bool ok = finished->wait(argc - 3);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"seconds\": %.6f, \"bytes\": %lld}\n", seconds, finished->bytes());
    return ok ? 0 : 1;
}
