/*
 * Builds a share sheet from the offered activities, and closes it with one result for the
 * completion handler. A plain activity or Cancel goes straight to finish(); a share extension
 * first gets the items from a background thread, and its reply comes back to finish() on the main
 * run loop. The finished_ flag is raised at the start of either path, so a second choice is
 * refused until the sheet appears again. The registered extensions are shared by all sheets and
 * guarded by a mutex.
 */
#include "platform/ui/ActivityViewController.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TypeDatabase.h"
#include "platform/foundation/URL.h"
#include "platform/system/ExtensionContext.h"
#include "platform/system/ExtensionHost.h"
#include "platform/ui/ExtensionScreenView.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/SheetView.h"

namespace pf {

namespace {

std::vector<std::string> defaultActivities() {
    return {kActivityTypeCopyToPasteboard, kActivityTypeMail, kActivityTypeMessage, kActivityTypePrint};
}

// One list for the whole process, filled with the defaults on first use. The setter, the getter
// and the test reset work on this same object, so a reference from the getter sees later changes.
std::vector<std::string>& available() {
    static std::vector<std::string> types = defaultActivities();
    return types;
}

// Guards the map below and is not recursive: code holding it must not call shareExtensionFor() or
// titleForActivityType(), which lock it again.
std::mutex& shareExtensionsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, ActivityViewController::ShareExtension>& shareExtensions() {
    static std::map<std::string, ActivityViewController::ShareExtension> registered;
    return registered;
}

// Returns a copy, so the caller can go on using the host after the lock is released, even if the
// extension is unregistered meanwhile. An entry with a null host counts as not registered.
std::optional<ActivityViewController::ShareExtension> shareExtensionFor(const std::string& type) {
    std::lock_guard lock(shareExtensionsMutex());
    const auto it = shareExtensions().find(type);
    if (it == shareExtensions().end() || !it->second.host) return std::nullopt;
    return it->second;
}

constexpr char kShareFileURLType[] = "public.file-url";
constexpr char kSharePNGType[] = "public.png";
constexpr char kShareDataType[] = "public.data";
constexpr char kSharePlainTextType[] = "public.plain-text";
/// How long the sheet waits for one item provider of the host to load.
constexpr double kShareProviderLoadBound = 60;

// Carries the path alone; the file's contents are not read here.
Dictionary shareFileEntry(const URL& url) {
    return Dictionary{{kShareExtensionTypesKey, Array{Value(std::string(kShareFileURLType))}},
                      {kShareExtensionPathKey, url.path()}};
}

Dictionary shareDataEntry(Array types, Data bytes) {
    return Dictionary{{kShareExtensionTypesKey, std::move(types)}, {kShareExtensionDataKey, std::move(bytes)}};
}

// None when the image cannot be encoded as PNG, which makes the caller drop the item.
std::optional<Dictionary> shareImageEntry(const Image& image) {
    auto png = ImagePNGRepresentation(image);
    if (!png) return std::nullopt;
    return shareDataEntry(Array{Value(std::string(kSharePNGType))}, Data(png->begin(), png->end()));
}

/// What a host's provider loads, waited for (bounded); none when it gave nothing or failed.
std::optional<Dictionary> shareProviderEntry(ItemProvider& provider) {
    const auto& types = provider.registeredTypeIdentifiers();
    if (types.empty()) return std::nullopt;
    struct Wait {
        std::mutex mutex;
        std::condition_variable done;
        bool answered = false;
        ProvidedItem item;
        ErrorPtr error;
    };
    // Shared with the callback because an answer may come after the wait below has timed out and
    // this function has returned; the callback then still has a live object to write to.
    auto wait = std::make_shared<Wait>();
    // Asks for the first registered type alone. The wait's mutex must not be held during this
    // call, since a provider that answers at once on this thread would lock it inside the
    // callback.
    provider.loadItemForTypeIdentifier(types.front(), [wait](const ProvidedItem& item, const ErrorPtr& error) {
        std::lock_guard lock(wait->mutex);
        wait->item = item;
        wait->error = error;
        wait->answered = true;
        wait->done.notify_all();
    });
    // The predicate covers an answer that arrived before the wait began as well as spurious
    // wakeups.
    std::unique_lock lock(wait->mutex);
    if (!wait->done.wait_for(lock, std::chrono::duration<double>(kShareProviderLoadBound),
                             [&] { return wait->answered; }))
        return std::nullopt;
    if (wait->error) return std::nullopt;
    // A file URL wins over an image, and an image over bytes. A URL that is not a file falls
    // through to the later checks.
    if (wait->item.url && wait->item.url->isFileURL()) return shareFileEntry(*wait->item.url);
    if (wait->item.image) return shareImageEntry(*wait->item.image);
    Array registered;
    for (const auto& type : types) registered.push_back(type);
    if (wait->item.data) return shareDataEntry(std::move(registered), *wait->item.data);
    // Nothing loaded: the extension still sees the provider, and skips it.
    return Dictionary{{kShareExtensionTypesKey, std::move(registered)}};
}

}  // namespace

ActivityViewController::ActivityViewController(Array activityItems) : items_(std::move(activityItems)) {}

ActivityViewController::~ActivityViewController() = default;

void ActivityViewController::setAvailableActivityTypes(std::vector<std::string> types) {
    available() = std::move(types);
}

const std::vector<std::string>& ActivityViewController::availableActivityTypes() {
    return available();
}

void ActivityViewController::resetForTesting() {
    available() = defaultActivities();
}

// Registering a type again replaces its earlier host and title.
void ActivityViewController::registerShareExtension(const std::string& activityType, ShareExtension extension) {
    std::lock_guard lock(shareExtensionsMutex());
    shareExtensions()[activityType] = std::move(extension);
}

void ActivityViewController::unregisterShareExtension(const std::string& activityType) {
    std::lock_guard lock(shareExtensionsMutex());
    shareExtensions().erase(activityType);
}

// Can block for up to the provider bound for each provider in the list, which is why
// handToShareExtension() runs it off the main thread. The order is kept, but items with no usable
// form are dropped: text, a web URL and a file URL give two entries, so positions need not match
// the input.
Array ActivityViewController::shareRequestItems(const Array& activityItems) {
    Array out;
    for (const Value& item : activityItems) {
        std::optional<Dictionary> entry;
        if (const Data* bytes = item.data()) {
            entry = shareDataEntry(Array{Value(std::string(kShareDataType))}, *bytes);
        } else if (item.isString()) {
            const std::string& text = *item.string();
            entry = shareDataEntry(Array{Value(std::string(kSharePlainTextType))}, Data(text.begin(), text.end()));
        } else if (const ObjectPtr object = item.object()) {
            if (auto url = std::dynamic_pointer_cast<URL>(object); url && url->isFileURL())
                entry = shareFileEntry(*url);
            else if (auto image = std::dynamic_pointer_cast<Image>(object))
                entry = shareImageEntry(*image);
            else if (auto provider = std::dynamic_pointer_cast<ItemProvider>(object))
                entry = shareProviderEntry(*provider);
        }
        if (entry) out.push_back(std::move(*entry));
    }
    return out;
}

// A registered extension's title comes before the built-in names, and an unknown type is shown as
// its own identifier.
std::string ActivityViewController::titleForActivityType(const std::string& type) {
    if (auto extension = shareExtensionFor(type)) return extension->title;
    if (type == kActivityTypeMail) return "Mail";
    if (type == kActivityTypeMessage) return "Message";
    if (type == kActivityTypeCopyToPasteboard) return "Copy";
    if (type == kActivityTypePrint) return "Print";
    if (type == kActivityTypeSaveToCameraRoll) return "Save Image";
    if (type == kActivityTypeAssignToContact) return "Assign to Contact";
    return type;
}

// With the default list, mail excluded and one extension registered, this gives copy, message,
// print, then the extension. Extensions follow in the map's key order, not in the order of
// registration.
std::vector<std::string> ActivityViewController::offeredActivityTypes() const {
    std::vector<std::string> out;
    for (auto& t : available())
        if (std::find(excluded_.begin(), excluded_.end(), t) == excluded_.end()) out.push_back(t);
    std::lock_guard lock(shareExtensionsMutex());
    for (const auto& [type, extension] : shareExtensions())
        if (extension.host && std::find(excluded_.begin(), excluded_.end(), type) == excluded_.end())
            out.push_back(type);
    return out;
}

void ActivityViewController::loadView() {
    // The controller owns the view, which holds these button blocks; a strong reference in them
    // would form a cycle and keep the controller alive.
    std::weak_ptr<ActivityViewController> weak = self<ActivityViewController>();
    std::vector<internal::SheetButton> buttons;
    for (auto& t : offeredActivityTypes())
        buttons.push_back({titleForActivityType(t), [weak, t] {
                               if (auto me = weak.lock()) me->userPerformActivity(t);
                           }});
    buttons.push_back({kCancelTitle, [weak] {
                           if (auto me = weak.lock()) me->userCancel();
                       }});
    Size s = Screen::mainScreen()->bounds().size;
    setView(internal::makeSheetView(Rect(0, 0, s.width, s.height), {}, buttons));
}

void ActivityViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Lets the same controller be presented again after an earlier choice.
    finished_ = false;
}

bool ActivityViewController::presentationKeepsPresenterVisible(ModalPresentationStyle) const {
    return true;
}

// Ends the sheet for every outcome. Cancel arrives as an empty type with completed false.
void ActivityViewController::finish(std::string type, bool completed, Array returnedItems, ErrorPtr error) {
    finished_ = true;
    std::weak_ptr<ActivityViewController> weak = self<ActivityViewController>();
    std::string ended;
    if (extensionScreen_) {
        // The title is looked up before the extension screen is torn down; an empty string later
        // means there is no unexpected end to report.
        if (extensionEndedUnexpectedly(error)) ended = titleForActivityType(type);
        extensionScreen_->stop();
        extensionScreen_.reset();
    }
    // Taken while the sheet is still presented, for use once the dismissal is over.
    std::weak_ptr<ViewController> presenter = presentingViewController();
    dismissViewControllerAnimated(
        true, [weak, presenter, ended, type, completed, returnedItems = std::move(returnedItems), error] {
            auto me = weak.lock();
            // The handler runs after the dismissal, and just if the controller still exists. The
            // notice about an ended extension follows it and depends on the presenter instead.
            if (me && me->completion_) me->completion_(type, completed, returnedItems, error);
            if (!ended.empty()) tellExtensionEnded(presenter.lock(), ended);
        });
}

void ActivityViewController::handToShareExtension(const std::string& type, const ShareExtension& extension) {
    finished_ = true;
    std::weak_ptr<ActivityViewController> weak = self<ActivityViewController>();
    // The sheet shows the extension's screen while it works.
    extensionScreen_ = ExtensionScreenView::showOver(view(), extension.host, extension.title);
    // The request lasts as long as the user works in the extension, and the
    // host's providers may take their time: it waits on a thread of its own.
    std::thread([weak, type, host = extension.host, items = items_] {
        const Dictionary arguments{{kShareExtensionItemsKey, shareRequestItems(items)}};
        const ExtensionHost::Reply reply = host->call(kShareExtensionRequestCall, arguments, 24 * 3600);
        // An error or an absent result leaves completed false and the returned items empty, which
        // is how a failed request becomes a cancel.
        bool completed = false;
        Array returned;
        if (!reply.error && reply.result) {
            completed = (*reply.result)[kShareExtensionCompletedKey].boolValue();
            if (const Array* list = (*reply.result)[kShareExtensionReturnedItemsKey].array()) returned = *list;
        }
        // finish() touches views and controller state, so it is posted to the main run loop. If
        // the controller is gone by then, the reply is discarded.
        RunLoop::main().perform([weak, type, completed, returned, error = reply.error] {
            if (auto me = weak.lock()) me->finish(type, completed, returned, error);
        });
    }).detach();
}

bool ActivityViewController::userPerformActivity(const std::string& type) {
    if (finished_ || !presentingViewController()) return false;
    // The offer is worked out again here, so a button made in loadView() does nothing if its type
    // has since been excluded or withdrawn.
    auto offered = offeredActivityTypes();
    if (std::find(offered.begin(), offered.end(), type) == offered.end()) return false;
    if (auto extension = shareExtensionFor(type)) {
        handToShareExtension(type, *extension);
        return true;
    }
    // A type without an extension is reported as completed at once; no other work is done for it
    // here.
    finish(type, true);
    return true;
}

bool ActivityViewController::userCancel() {
    if (finished_ || !presentingViewController()) return false;
    finish("", false);
    return true;
}

}  // namespace pf
