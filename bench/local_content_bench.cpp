// The local content store's two costly paths, each against a same-work
// anchor written with the standard library and stdio:
// - naming N downloads of one file name (every name taken so far is a
//   collision to step over, each looked up in the index, the reserved names
//   and on disk), against a loop doing the same look-ups in a std::set and
//   with stat();
// - unregistering one path from an index of N entries (the five indexes
//   written back as XML property lists, each to a temporary file renamed into
//   place), against the same files written by fprintf and rename().
// A B pairs of the CPU time, median of the pair ratios with min and max.
// No target is set for these; 2x is printed as a guide.
//
//   build/plain/bench/bench_local_content_bench   (build it first; PELLORAN_BENCH_PAIRS=5)

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "Pairs.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLLocalContentManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/PropertyList.h"

namespace {

/// A home of its own for the benchmark, removed at the end.
class BenchHome {
public:
    BenchHome() {
        char pattern[] = "/tmp/pelloran-bench-XXXXXX";
        path_ = ::mkdtemp(pattern);
        pf::Home::setRoot(path_);
    }
    ~BenchHome() { (void)pf::FileManager::defaultManager()->removeItemAtPath(path_); }

private:
    std::string path_;
};

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

double nameDownloads(long count) {
    auto store = VLLocalContentManager::create();
    return bench::cpuOf([&] {
        for (long i = 0; i < count; ++i) {
            auto path = store->downloadPathForUrl(pf::format("http://dev/folder%ld/clip.mp4", i), VLContentMovie);
            if (!path) std::abort();
        }
    });
}

// The same: the name from the URL, then numbered names until one is in
// neither the index nor the reserved names nor on disk.
double nameDownloadsPlainly(long count) {
    const std::string folder = VLLocalContentManager::moviePath();
    std::map<std::string, std::string> index;
    std::set<std::string> reserved;
    std::mutex mutex;
    return bench::cpuOf([&] {
        for (long i = 0; i < count; ++i) {
            char url[128];
            std::snprintf(url, sizeof url, "http://dev/folder%ld/clip.mp4", i);
            std::lock_guard lock(mutex);
            if (index.count(url)) std::abort();
            std::string candidate = folder + "/clip.mp4";
            auto taken = [&](const std::string& path) {
                for (const auto& entry : index)
                    if (entry.second == path) return true;
                return reserved.count(path) > 0 || exists(path);
            };
            for (long n = 1; taken(candidate); ++n) candidate = folder + "/clip_" + std::to_string(n) + ".mp4";
            reserved.insert(candidate);
        }
    });
}

std::string movieURL(long i) {
    return pf::format("http://dev/videos/%ld/clip.mp4", i);
}
std::string moviePath(long i) {
    return pf::stringByAppendingPathComponent(VLLocalContentManager::moviePath(), pf::format("clip_%ld.mp4", i));
}

void seedIndex(long count) {
    auto seed = VLLocalContentManager::create();
    pf::Dictionary entries;
    for (long i = 0; i < count; ++i) entries.set(movieURL(i), moviePath(i));
    (void)pf::PropertyList::writePropertyList(entries, VLLocalContentManager::movieIndexPath(),
                                              pf::PropertyList::Format::XML, true);
}

double unregisterPaths(long count, int times) {
    seedIndex(count);
    auto store = VLLocalContentManager::create();
    const std::string url = movieURL(count / 2), path = moviePath(count / 2);
    (void)pf::FileManager::defaultManager()->createFileAtPath(path, pf::Data{});
    double cpu = 0;
    for (int t = 0; t < times; ++t) {
        cpu += bench::cpuOf([&] { store->unregisterPath(path); });
        store->indexDownloadedUrl(url, VLContentMovie, path);
    }
    return cpu;
}

void escapeInto(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
}

// The same: the entry taken out of an in-memory map, then each of the five
// indexes written whole as an XML property list and renamed into place.
double unregisterPathsPlainly(long count, int times) {
    std::map<std::string, std::string> index;
    for (long i = 0; i < count; ++i) index[movieURL(i)] = moviePath(i);
    const std::string folder = pf::Home::caches() + "/plain-indexes";
    pf::FileManager::defaultManager()->createDirectoryAtPath(folder, true);
    const std::string url = movieURL(count / 2), path = moviePath(count / 2);
    const std::map<std::string, std::string> empty;
    double cpu = 0;
    for (int t = 0; t < times; ++t) {
        cpu += bench::cpuOf([&] {
            for (auto it = index.begin(); it != index.end();) it = it->second == path ? index.erase(it) : std::next(it);
            for (int k = 0; k < 5; ++k) {
                const auto& entries = k == 0 ? index : empty;
                std::string file = folder + "/index" + std::to_string(k) + ".plist";
                std::FILE* out = std::fopen((file + ".tmp").c_str(), "w");
                std::fputs(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
                    "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n",
                    out);
                std::string text;
                for (const auto& [key, value] : entries) {
                    text = "\t<key>";
                    escapeInto(text, key);
                    text += "</key>\n\t<string>";
                    escapeInto(text, value);
                    text += "</string>\n";
                    std::fputs(text.c_str(), out);
                }
                std::fputs("</dict>\n</plist>\n", out);
                std::fclose(out);
                std::rename((file + ".tmp").c_str(), file.c_str());
            }
        });
        index[url] = path;
    }
    return cpu;
}

}  // namespace

int main() {
    BenchHome home;
    const int pairs = bench::pairs();
    bool met = true;
    for (long count : {250L, 1000L}) {
        auto r = bench::alternate(
            pairs,
            [&] {
                BenchHome fresh;
                return nameDownloads(count);
            },
            [&] {
                BenchHome fresh;
                return nameDownloadsPlainly(count);
            });
        met &= bench::report("name " + std::to_string(count) + " downloads of one name vs std::set+stat", r, 2.0, true);
    }
    for (long count : {1250L, 10000L}) {
        auto r = bench::alternate(
            pairs,
            [&] {
                BenchHome fresh;
                return unregisterPaths(count, 5);
            },
            [&] {
                BenchHome fresh;
                return unregisterPathsPlainly(count, 5);
            });
        met &=
            bench::report("unregister a path, index of " + std::to_string(count) + " vs fprintf plists", r, 2.0, true);
    }
    return met ? 0 : 1;
}
