// Image downscaling: what bench/downscale.sh measures.
//   bench_downscale_bench noop                  the process alone (its resident size is the baseline)
//   bench_downscale_bench slow FILE [BUDGET]    the band-by-band path; prints the band and output bytes
//   bench_downscale_bench thumb FILE            a 200 x 200 thumbnail through the file function
//   bench_downscale_bench full FILE             the whole image decoded
//   bench_downscale_bench pairs FILE            in-process A B A B pairs: thumbnail against full decode,
//                                               and 8 callers on 8 threads against 8 calls in a row

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Pairs.h"
#include "app/toolkit/UIImage+Downscaling.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"

namespace {

int slow(const std::string& file, double budget) {
    auto header = pf::ImageSource::headerOfFile(file);
    if (!header) return 1;
    const double w = static_cast<double>(header->properties.pixelWidth);
    const double h = static_cast<double>(header->properties.pixelHeight);
    auto image = vlDownsizedImageFromImageAtPath(file, budget);
    if (!image) return 1;
    // One band as the slow path cuts it: its rows plus the overlap, 4 bytes a pixel.
    const double bandRows = std::max(1.0, std::floor(kVLDownsizeBandSourcePixels / w));
    const double overlap = std::floor(h * (kVLDownsizeSeamOverlap / static_cast<double>(image->pixelHeight())));
    std::printf("source=%.0fx%.0f output=%ldx%ld band_bytes=%.0f output_bytes=%.0f\n", w, h, image->pixelWidth(),
                image->pixelHeight(), w * (bandRows + overlap) * 4,
                static_cast<double>(image->pixelWidth() * image->pixelHeight()) * 4);
    return 0;
}

int thumb(const std::string& file) {
    auto image = vlScaledImageFromImageAtPath(file, {200, 200});
    if (!image || !image->bitmap()) return 1;
    std::printf("thumbnail=%ldx%ld\n", image->bitmap()->width(), image->bitmap()->height());
    return 0;
}

int full(const std::string& file) {
    auto source = pf::ImageSource::createWithPath(file);
    auto image = source ? source->createImageAtIndex(0) : nullptr;
    if (!image || !image->bitmap()) return 1;
    std::printf("full=%ldx%ld\n", image->bitmap()->width(), image->bitmap()->height());
    return 0;
}

int pairs(const std::string& file) {
    const int n = bench::pairs();
    bool ok = true;

    // A: a 200 x 200 thumbnail; B: the whole image decoded.
    auto thumbnails = bench::alternate(
        n, [&] { return bench::wallOf([&] {
                     vlScaledImageFromImageAtPath(file, {200, 200});
                 }); },
        [&] { return bench::wallOf([&] { pf::ImageSource::createWithPath(file)->createImageAtIndex(0); }); });
    ok &= bench::report("200x200 thumbnail / full decode (time)", thumbnails, 0.25, true);

    // A: 8 callers on 8 threads at once; B: the same 8 calls one after another.
    // Each call is the photo cache's: a 12 MP photo to the pixel budget.
    std::mutex mutex;
    int inFlight = 0, most = 0;
    pf::ImageSource::setDecodeObserver([&](bool began) {
        std::lock_guard lock(mutex);
        inFlight += began ? 1 : -1;
        most = std::max(most, inFlight);
    });
    auto call = [&] { vlScaledImageFromImageAtPathToMaxTotalSize(file, static_cast<double>(kVLDownscalingBudget)); };
    auto together = bench::alternate(
        n,
        [&] {
            return bench::wallOf([&] {
                std::vector<std::thread> callers;
                for (int i = 0; i < 8; ++i) callers.emplace_back(call);
                for (auto& t : callers) t.join();
            });
        },
        [&] {
            return bench::wallOf([&] {
                for (int i = 0; i < 8; ++i) call();
            });
        });
    pf::ImageSource::setDecodeObserver(nullptr);
    ok &= bench::report("8 callers on 8 threads / 8 calls in a row (time)", together, 1.2, true);
    std::printf("one call: %.1f ms in a row, %.1f ms among 8 threads\n", together.b / n / 8 * 1000,
                together.a / n / 8 * 1000);
    std::printf("most decodes in flight at once: %d (target 1): %s\n", most, bench::verdict(most == 1));
    ok &= most == 1;
    return ok ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "noop") return 0;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s noop | slow FILE [BUDGET] | thumb FILE | full FILE | pairs FILE\n", argv[0]);
        return 2;
    }
    const std::string file = argv[2];
    if (mode == "slow") return slow(file, argc > 3 ? std::atof(argv[3]) : static_cast<double>(kVLDownscalingBudget));
    if (mode == "thumb") return thumb(file);
    if (mode == "full") return full(file);
    if (mode == "pairs") return pairs(file);
    return 2;
}
