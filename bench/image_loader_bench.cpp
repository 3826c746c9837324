// The image downloader over a list of URLs (one a line in a file): every URL
// queued at once on one downloader (2 transfers at a time), each body
// decoded and force-decoded as the downloader does, until all have answered.
// Prints "seconds=<wall time> failures=<count>" for bench/image_loader.sh,
// which runs it against djpeg and curl on the same files.
//   bench_image_loader_bench URL_LIST

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "app/http/IMXWebImageDownloader.h"
#include "platform/foundation/URL.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s URL_LIST\n", argv[0]);
        return 2;
    }
    std::vector<std::string> urls;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) urls.push_back(line);

    auto downloader = IMXWebImageDownloader::create();
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t answered = 0, failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& url : urls) {
        downloader->downloadImageWithURL(
            pf::URL::URLWithString(url), 0, nullptr,
            [&](const pf::ImagePtr& image, const std::optional<pf::Data>&, const pf::ErrorPtr&, bool finished) {
                if (!finished) return;
                std::lock_guard lock(mutex);
                ++answered;
                if (!image) ++failures;
                if (answered == urls.size()) allDone.notify_one();
            });
    }
    {
        std::unique_lock lock(mutex);
        allDone.wait(lock, [&] { return answered == urls.size(); });
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seconds=%.6f failures=%zu\n", seconds, failures);
    return failures == 0 ? 0 : 1;
}
