// The image downloader over a list of URLs (one a line in a file): every URL
// queued at once on one downloader (2 transfers at a time), each body
// decoded and force-decoded as the downloader does, until all have answered.
// Prints "seconds=<wall time> failures=<count> decode_cpu=<seconds>" for
// bench/image_loader.sh, which runs it against djpeg and curl on the same
// files. decode_cpu is the thread CPU time spent in the decoding calls the
// downloader makes (making the image, force-decoding it), so that the script
// can tell the loader's own CPU time from the decoder's.
//   bench_image_loader_bench URL_LIST

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "app/http/IMXWebImageDownloader.h"
#include "app/http/UIImage+ForceDecode.h"
#include "app/http/UIImage+GIF.h"
#include "platform/foundation/URL.h"

// The decoding calls, timed where they run. The linker points every call of
// the two functions at the wrappers (-Wl,--wrap, see bench/CMakeLists.txt),
// which time the real ones with the calling thread's CPU clock.
#define IMAGE_WITH_DATA "_Z17imx_imageWithDataRKSt6vectorIhSaIhEEl"
#define DECODED_IMAGE "_Z21decodedImageWithImageRKSt10shared_ptrIN2pf5ImageEE"
pf::ImagePtr realImageWithData(const pf::Data& data, long minLongSide) __asm__("__real_" IMAGE_WITH_DATA);
pf::ImagePtr timedImageWithData(const pf::Data& data, long minLongSide) __asm__("__wrap_" IMAGE_WITH_DATA);
pf::ImagePtr realDecodedImage(const pf::ImagePtr& image) __asm__("__real_" DECODED_IMAGE);
pf::ImagePtr timedDecodedImage(const pf::ImagePtr& image) __asm__("__wrap_" DECODED_IMAGE);

namespace {

std::atomic<long long> decodeNanoseconds{0};

long long threadCPUNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

template <class F>
pf::ImagePtr timed(F&& decode) {
    const long long before = threadCPUNanoseconds();
    pf::ImagePtr image = decode();
    decodeNanoseconds += threadCPUNanoseconds() - before;
    return image;
}

}  // namespace

pf::ImagePtr timedImageWithData(const pf::Data& data, long minLongSide) {
    return timed([&] { return realImageWithData(data, minLongSide); });
}

pf::ImagePtr timedDecodedImage(const pf::ImagePtr& image) {
    return timed([&] { return realDecodedImage(image); });
}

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
    std::printf("seconds=%.6f failures=%zu decode_cpu=%.6f\n", seconds, failures, decodeNanoseconds.load() / 1e9);
    return failures == 0 ? 0 : 1;
}
