/*
 * Loads images into image views and buttons from URLs, local photos and local videos, and adds the
 * hosted service's credentials to matching requests. A table keyed by view address holds the
 * running work and a generation number. Starting a single-image load cancels the previous one and
 * raises the number; a result that arrives later is shown only if its number is still the current
 * one. Loads of animation frames are kept beside this and do not use the number. The table and the
 * credentials provider have separate mutexes, neither held while outside work is cancelled or the
 * provider runs.
 */
#include "app/http/UIImageView+WebCache.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "app/core/VLImageProcessQueue.h"
#include "app/core/VLResizeImageOperation.h"
#include "app/foundation/NSString_Additions+Digests.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AssetImageGenerator.h"

namespace {

// What a view keeps of its loads; views are only touched on the main thread.
struct ViewLoads {
    std::shared_ptr<IMXWebImageOperation> load;
    std::shared_ptr<pf::Operation> resize;
    // Cancelled by cancelCurrentArrayLoad alone; beginLoad leaves these running.
    std::vector<std::shared_ptr<IMXWebImageOperation>> frames;
    // Raised by beginLoad and compared by isCurrent and keepLoad. Cancelling may not stop a
    // callback already on its way, so this number is what keeps an old result off the view.
    unsigned long generation = 0;
};

std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

// The address serves only as a key and is not followed, so a record may outlive its view. Callers
// hold tableMutex while they use the returned reference.
std::map<const pf::View*, ViewLoads>& table() {
    static std::map<const pf::View*, ViewLoads> t;
    return t;
}

// A synchronous dispatch from the main thread to its own queue would deadlock, hence the direct
// call. Either way the block has ended on return, which lets callers capture their locals by
// reference.
void webCacheOnMain(const std::function<void()>& block) {
    if (pf::RunLoop::isMainThread())
        block();
    else
        pf::DispatchQueue::main().sync(block);
}

// Cancels the view's current load and starts a new generation; returns it.
unsigned long beginLoad(const pf::View& view) {
    std::shared_ptr<IMXWebImageOperation> load;
    std::shared_ptr<pf::Operation> resize;
    unsigned long generation;
    {
        std::lock_guard lock(tableMutex());
        auto& loads = table()[&view];
        load = std::move(loads.load);
        resize = std::move(loads.resize);
        loads.load.reset();
        loads.resize.reset();
        generation = ++loads.generation;
    }
    // Cancelling waits until the lock is released: a cancel that ran a completion block would
    // reach isCurrent, which locks the same non-recursive mutex.
    if (load) load->cancel();
    if (resize) resize->cancel();
    return generation;
}

// A view without a record is not current, whatever the number.
bool isCurrent(const pf::View& view, unsigned long generation) {
    std::lock_guard lock(tableMutex());
    auto it = table().find(&view);
    return it != table().end() && it->second.generation == generation;
}

void keepLoad(const pf::View& view, unsigned long generation, std::shared_ptr<IMXWebImageOperation> load,
              std::shared_ptr<pf::Operation> resize) {
    std::lock_guard lock(tableMutex());
    auto& loads = table()[&view];
    // If the load's callback has already started a newer load on this view, the handle is dropped
    // here, so it cannot overwrite the newer one.
    if (loads.generation != generation) return;
    loads.load = std::move(load);
    loads.resize = std::move(resize);
}

std::mutex& credentialsMutex() {
    static std::mutex m;
    return m;
}

std::function<std::optional<std::pair<std::string, std::string>>()>& credentialsProvider() {
    static std::function<std::optional<std::pair<std::string, std::string>>()> p;
    return p;
}

// The filter is set on the shared manager's downloader once per process, before this function
// first returns the manager. Loads here get their manager from this function, so their requests
// start with the filter in place.
std::shared_ptr<IMXWebImageManager> sharedManagerWithFilter() {
    static std::once_flag once;
    auto manager = IMXWebImageManager::sharedManager();
    std::call_once(once, [&] { manager->imageDownloader()->setHeadersFilter(hostedAuthorizationHeadersFilter); });
    return manager;
}

// scheme, host and port (the default one filled in) of a URL.
std::optional<std::tuple<std::string, std::string, long>> origin(const pf::URLPtr& url) {
    if (!url || !url->scheme() || !url->host()) return std::nullopt;
    std::string scheme = asciiLowercase(*url->scheme());
    // Filling in the default port makes an https URL without a port equal to one that names 443.
    // Other schemes without a port get -1, so they still compare equal among themselves.
    long port = url->port().value_or(scheme == "https" ? 443 : scheme == "http" ? 80 : -1);
    return std::make_tuple(scheme, asciiLowercase(*url->host()), port);
}

void clearView(const pf::View* view) {
    std::lock_guard lock(tableMutex());
    table().erase(view);
}

}  // namespace

void setHostedServiceCredentialsProvider(std::function<std::optional<std::pair<std::string, std::string>>()> provider) {
    std::lock_guard lock(credentialsMutex());
    credentialsProvider() = std::move(provider);
}

// Builds an HTTP Basic value from the provider's pair, joined by a colon. There is no value
// without a selected agent; with an agent but no pair, a lone colon is encoded.
std::optional<std::string> authorizationHeader() {
    auto services = VLConnectionServicesProvider::current();
    if (!services || !services->selectedAgent()) return std::nullopt;
    std::function<std::optional<std::pair<std::string, std::string>>()> provider;
    {
        std::lock_guard lock(credentialsMutex());
        // The provider is copied under the lock and called after it, so a provider that takes long
        // or sets a new one does not block on this mutex.
        provider = credentialsProvider();
    }
    auto credentials = provider ? provider() : std::nullopt;
    std::string joined = credentials ? credentials->first + ":" + credentials->second : ":";
    return "Basic " + base64StringforData(pf::Data(joined.begin(), joined.end()));
}

// Removes any Authorization header the caller passed, in whatever letter case, then adds the
// hosted one only when the target is https and shares scheme, host and port with the selected
// agent's server. Loosening that comparison would send the credentials to other servers.
IMXWebImageDownloader::Headers hostedAuthorizationHeadersFilter(const pf::URLPtr& url,
                                                                const IMXWebImageDownloader::Headers& headers) {
    IMXWebImageDownloader::Headers out;
    for (const auto& h : headers)
        if (asciiLowercase(h.first) != "authorization") out.push_back(h);
    auto services = VLConnectionServicesProvider::current();
    auto agent = services ? services->selectedAgent() : std::nullopt;
    if (!agent) return out;
    auto target = origin(url);
    auto hosted = origin(pf::URL::URLWithString(agent->cloudServerBaseUrl));
    if (!target || !hosted || std::get<0>(*target) != "https" || target != hosted) return out;
    if (auto value = authorizationHeader()) out.emplace_back("Authorization", *value);
    return out;
}

void cancelCurrentImageLoad(const pf::View& view) {
    // Raising the generation matters as much as the cancel: a callback that still arrives then
    // fails isCurrent. The returned number is not needed, as no load follows.
    beginLoad(view);
}

void cancelCurrentArrayLoad(const pf::View& view) {
    std::vector<std::shared_ptr<IMXWebImageOperation>> frames;
    {
        std::lock_guard lock(tableMutex());
        auto it = table().find(&view);
        if (it == table().end()) return;
        // The handles are taken out under the lock and cancelled after it, as in beginLoad. The
        // generation stays, so a single-image load on the same view goes on.
        frames.swap(it->second.frames);
    }
    for (const auto& f : frames) f->cancel();
}

void setImageWithURL(const std::shared_ptr<pf::ImageView>& view, const pf::URLPtr& url, const pf::ImagePtr& placeholder,
                     IMXManagerOptions options, IMXWebImageDownloaderProgressBlock progress,
                     IMXWebImageCompletedBlock completed) {
    if (!view) return;
    // This comes before the null URL test, so passing no URL still stops the earlier load and
    // leaves the placeholder showing.
    unsigned long generation = beginLoad(*view);
    view->setImage(placeholder);
    if (!url) return;
    auto manager = sharedManagerWithFilter();
    // The callback holds the view weakly, so a running download does not keep it alive. The raw
    // address is captured too, because the record must still be found once the view is gone.
    std::weak_ptr<pf::ImageView> weak = view;
    const pf::View* key = view.get();
    auto op = manager->downloadWithURL(
        url, options, std::move(progress),
        [weak, key, generation, completed](const pf::ImagePtr& image, const pf::ErrorPtr& error, IMXCacheSource source,
                                           bool finished) {
            auto v = weak.lock();
            // With the view gone, its record is erased and the completion block is not called. A
            // superseded load skips the completion block as well.
            if (!v) {
                clearView(key);
                return;
            }
            if (!isCurrent(*v, generation)) return;  // a newer load owns the view
            // An image is shown even when finished is false, while the completion block waits for
            // the finished call. A failure without an image leaves the placeholder in place.
            if (image) {
                v->setImage(image);
                v->setNeedsLayout();
            }
            if (finished && completed) completed(image, error, source);
        });
    keepLoad(*view, generation, op, nullptr);
}

void setImageWithItemAtFilePath(const std::shared_ptr<pf::ImageView>& view, const std::string& path,
                                const pf::ImagePtr& placeholder, long contentType) {
    if (!view) return;
    unsigned long generation = beginLoad(*view);
    view->setImage(placeholder);
    auto cache = IMXImageCache::sharedImageCache();
    if (!path.empty()) {
        // The path is the cache key, the same one the thumbnails below are stored under, so a
        // later call for this file can end here without generating anything.
        auto cached = cache->imageFromMemoryCacheForKey(path);
        if (!cached) cached = cache->imageFromDiskCacheForKey(path);
        if (cached) {
            view->setImage(cached);
            return;
        }
    }
    if (path.empty()) return;
    // Video frames are generated asynchronously and photos are resized on a queue; for another
    // content type the placeholder stays.
    if (contentType == kIMXLocalContentVideo) {
        auto asset = pf::URLAsset::create(pf::URL::fileURLWithPath(path));
        pf::MediaTime duration = asset->duration();
        // An indefinite duration has no usable value to take percentages of, so it becomes zero
        // and the requested times all fall at the start.
        if (duration.isIndefinite()) duration = pf::MediaTime::make(0, 0);
        auto generator = pf::AssetImageGenerator::create(asset);
        generator->setAppliesPreferredTrackTransform(true);
        generator->setMaximumSize({140, 200});
        std::weak_ptr<pf::ImageView> weakView = view;
        generator->generateCGImagesAsynchronouslyForTimes(
            IMXVideoThumbnailTimes(duration),
            [weakView, path, generation, generator](pf::MediaTime, const pf::ImagePtr& image, pf::MediaTime,
                                                    pf::AssetImageGeneratorResult result, const pf::ErrorPtr& error) {
                if (result != pf::AssetImageGeneratorResult::Succeeded || error || !image) {
                    VLFileLog(1, 1, "Couldn't generate thumbnail, error:%@",
                              error ? error->description() : std::string("(null)"));
                    return;
                }
                // The thumbnail is stored before the view is checked, so the work is kept for
                // later calls even when the view is gone or shows something else.
                IMXImageCache::sharedImageCache()->storeImage(image, path, true);
                webCacheOnMain([&] {
                    auto v = weakView.lock();
                    if (v && isCurrent(*v, generation)) {
                        v->setImage(image);
                        v->setNeedsDisplay();
                    }
                });
            });
        return;
    }
    if (contentType == kIMXLocalContentPhoto && pf::FileManager::defaultManager()->fileExistsAtPath(path)) {
        auto operation = VLResizeImageOperation::create(path, 200, true);
        std::weak_ptr<pf::ImageView> weakView = view;
        // The operation owns its completion block, so a strong reference here would form a cycle
        // and neither would be freed.
        std::weak_ptr<VLResizeImageOperation> weakOp = operation;
        operation->setCompletionBlock([weakView, weakOp, path, generation] {
            webCacheOnMain([&] {
                auto v = weakView.lock();
                auto op = weakOp.lock();
                if (!op) return;
                auto image = op->resizedImage();
                if (!image) return;
                IMXImageCache::sharedImageCache()->storeImage(image, path, true);
                // Only the view's newest load may show its result.
                if (v && isCurrent(*v, generation)) {
                    v->setImage(image);
                    v->setNeedsLayout();
                }
            });
        });
        VLImageProcessQueue::sharedInstance()->addOperation(operation);
        // Keeping the operation lets the next beginLoad cancel it. The completion block does not
        // depend on this call, since beginLoad has already set the generation it compares with.
        keepLoad(*view, generation, nullptr, operation);
    }
}

std::vector<pf::MediaTime> IMXVideoThumbnailTimes(const pf::MediaTime& duration) {
    std::vector<pf::MediaTime> times;
    for (std::int64_t percent : {35, 55, 65, 50, 40})
        times.push_back(pf::MediaTime::make(duration.value * percent / 100, duration.timescale));
    return times;
}

// Replaces the view's earlier frame loads with one load per URL and adds each image to the
// animation as it arrives. Frames therefore stand in order of arrival, which may differ from the
// order of the URLs, and follow any images the view already has.
void setAnimationImagesWithURLs(const std::shared_ptr<pf::ImageView>& view, const std::vector<pf::URLPtr>& urls) {
    if (!view) return;
    cancelCurrentArrayLoad(*view);
    auto manager = sharedManagerWithFilter();
    std::weak_ptr<pf::ImageView> weak = view;
    std::vector<std::shared_ptr<IMXWebImageOperation>> loads;
    for (const auto& url : urls) {
        loads.push_back(manager->downloadWithURL(
            url, 0, nullptr, [weak](const pf::ImagePtr& image, const pf::ErrorPtr&, IMXCacheSource, bool) {
                auto v = weak.lock();
                if (!v) return;
                // The animation is stopped while its list changes and started again afterwards,
                // also when this URL brought no image, so one failure does not leave the view
                // still.
                v->stopAnimating();
                if (image) {
                    auto frames = v->animationImages();
                    frames.push_back(image);
                    v->setAnimationImages(std::move(frames));
                    v->setNeedsLayout();
                }
                v->startAnimating();
            }));
    }
    // The lock is taken only after the loop, so the mutex is free while the manager starts the
    // loads.
    std::lock_guard lock(tableMutex());
    table()[view.get()].frames = std::move(loads);
}

namespace {

// Shared by the foreground and background setters; the flag picks which of the button's images is
// set. A button has one record for both kinds and for its different states, so starting any of
// these loads cancels the one before it.
void setButtonImage(const std::shared_ptr<pf::Button>& button, const pf::URLPtr& url, unsigned long state,
                    const pf::ImagePtr& placeholder, IMXManagerOptions options, IMXWebImageCompletedBlock completed,
                    bool background) {
    if (!button) return;
    unsigned long generation = beginLoad(*button);
    if (background)
        button->setBackgroundImage(placeholder, state);
    else
        button->setImage(placeholder, state);
    if (!url) return;
    std::weak_ptr<pf::Button> weak = button;
    auto op = sharedManagerWithFilter()->downloadWithURL(
        url, options, nullptr,
        [weak, generation, state, background, completed](const pf::ImagePtr& image, const pf::ErrorPtr& error,
                                                         IMXCacheSource source, bool finished) {
            auto b = weak.lock();
            // A button that is gone or has a newer load gets neither the image nor the completion
            // call.
            if (!b || !isCurrent(*b, generation)) return;
            if (image) {
                if (background)
                    b->setBackgroundImage(image, state);
                else
                    b->setImage(image, state);
            }
            if (finished && completed) completed(image, error, source);
        });
    keepLoad(*button, generation, op, nullptr);
}

}  // namespace

void setImageWithURL(const std::shared_ptr<pf::Button>& button, const pf::URLPtr& url, unsigned long state,
                     const pf::ImagePtr& placeholder, IMXManagerOptions options, IMXWebImageCompletedBlock completed) {
    setButtonImage(button, url, state, placeholder, options, std::move(completed), false);
}

void setBackgroundImageWithURL(const std::shared_ptr<pf::Button>& button, const pf::URLPtr& url, unsigned long state,
                               const pf::ImagePtr& placeholder, IMXManagerOptions options,
                               IMXWebImageCompletedBlock completed) {
    setButtonImage(button, url, state, placeholder, options, std::move(completed), true);
}
