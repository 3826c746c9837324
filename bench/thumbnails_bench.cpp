// Square thumbnails of every JPEG in a folder, as the list cells make them:
// a VLResizeImageOperation (200, crop) per file on the image process queue,
// each result written as JPEG at quality 0.8 into the output folder. Prints
// "seconds=<wall time>" for bench/thumbnails.sh, which runs it against
// vipsthumbnail doing the same.
//   bench_thumbnails_bench INPUT_DIR OUTPUT_DIR

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "app/core/VLImageProcessQueue.h"
#include "app/core/VLResizeImageOperation.h"
#include "platform/ui/ImageSource.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT_DIR OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(argv[1]))
        if (entry.path().extension() == ".jpg") inputs.push_back(entry.path());
    const fs::path output = argv[2];
    fs::create_directories(output);

    auto queue = VLImageProcessQueue::sharedInstance();
    const auto start = std::chrono::steady_clock::now();
    int failures = 0;
    std::vector<VLResizeImageOperationPtr> operations;
    for (const fs::path& input : inputs) {
        auto operation = VLResizeImageOperation::create(input.string(), 200, true);
        std::weak_ptr<VLResizeImageOperation> weak = operation;
        const fs::path target = output / input.filename();
        operation->setCompletionBlock([weak, target, &failures] {
            auto self = weak.lock();
            auto image = self ? self->resizedImage() : nullptr;
            auto jpeg = image ? pf::ImageJPEGRepresentation(*image, 0.8) : std::nullopt;
            if (!jpeg) {
                ++failures;  // completion blocks run one at a time: the queue is serial
                return;
            }
            std::ofstream(target, std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
        });
        operations.push_back(operation);
        queue->addOperation(operation);
    }
    queue->waitUntilAllOperationsAreFinished();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("files=%zu failures=%d seconds=%.4f\n", inputs.size(), failures, seconds);
    return failures == 0 ? 0 : 1;
}
