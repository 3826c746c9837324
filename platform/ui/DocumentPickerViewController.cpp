/*
 * Lets the user pick a document or cancel, either through the picker's own sheet or through a
 * provider registered under the picker's provider name. Once the view has appeared,
 * presentInProvider shows the provider's screen and waits for its reply on a background thread,
 * which posts the outcome to the main run loop. That reply, a pick and a cancel all end in finish,
 * which dismisses the picker and then tells the delegate. finished_ lets only the first of them
 * count per appearance.
 */
#include "platform/ui/DocumentPickerViewController.h"

#include <map>
#include <mutex>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TypeDatabase.h"
#include "platform/system/ExtensionHost.h"
#include "platform/ui/ExtensionScreenView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/SheetView.h"

namespace pf {

DocumentPickerViewController::DocumentPickerViewController(std::vector<std::string> documentTypes,
                                                           DocumentPickerMode mode)
    : types_(std::move(documentTypes)), mode_(mode) {}

DocumentPickerViewController::DocumentPickerViewController(URLPtr url, DocumentPickerMode mode)
    : mode_(mode), url_(std::move(url)) {}

DocumentPickerViewController::~DocumentPickerViewController() = default;

namespace {

// Guards the provider map below; each access to the map takes it first.
std::mutex& documentProvidersMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, DocumentPickerViewController::DocumentProvider>& documentProviders() {
    static std::map<std::string, DocumentPickerViewController::DocumentProvider> providers;
    return providers;
}

}  // namespace

void DocumentPickerViewController::registerDocumentProvider(const std::string& name, DocumentProvider provider) {
    std::lock_guard lock(documentProvidersMutex());
    documentProviders()[name] = std::move(provider);
}

void DocumentPickerViewController::unregisterDocumentProvider(const std::string& name) {
    std::lock_guard lock(documentProvidersMutex());
    documentProviders().erase(name);
}

bool DocumentPickerViewController::presentInProvider() {
    // Copied under the lock and used after it is released. The copy shares ownership of the host,
    // so unregistering the provider meanwhile does not destroy it.
    DocumentProvider provider;
    {
        std::lock_guard lock(documentProvidersMutex());
        const auto it = documentProviders().find(provider_);
        if (it == documentProviders().end() || !it->second.host) return false;
        provider = it->second;
    }
    Array types;
    for (const auto& type : types_) types.push_back(type);
    Dictionary arguments{{kDocumentProviderModeKey, static_cast<long long>(mode_)},
                         {kDocumentProviderTypesKey, types},
                         {kDocumentProviderStorageKey, provider.storagePath},
                         {kDocumentProviderIdentifierKey, provider.identifier}};
    if (url_) arguments.set(kDocumentProviderOriginalURLKey, url_->path());
    std::weak_ptr<DocumentPickerViewController> weak = self<DocumentPickerViewController>();
    // The picker shows the provider's screen while the user chooses.
    extensionScreen_ = ExtensionScreenView::showOver(view(), provider.host, provider_);
    // The call lasts as long as the user's choice: it waits on a thread of its own.
    std::thread([weak, host = provider.host, arguments] {
        const ExtensionHost::Reply reply = host->call(kDocumentProviderPresentCall, arguments, 24 * 3600);
        // One presentation a process, as the phone runs a provider: the next picker starts a fresh one.
        (void)host->stop();
        // Stays null on an error, a missing result, or a path that is empty or not a string;
        // finish reports null as a cancel.
        URLPtr granted;
        if (!reply.error && reply.result) {
            const Value& path = (*reply.result)[kDocumentProviderGrantedURLKey];
            if (path.isString() && !path.string()->empty()) granted = URL::fileURLWithPath(*path.string());
        }
        // The picker's state is touched only back on the main run loop. By then the picker may be
        // gone, or the user may have cancelled it, and the late reply is dropped.
        RunLoop::main().perform([weak, granted, ended = extensionEndedUnexpectedly(reply.error)] {
            auto me = weak.lock();
            if (me && !me->finished_) me->finish(granted, ended);
        });
    }).detach();
    return true;
}

// For import and open, the file's type must equal or conform to one of types_, so an empty list
// accepts nothing. An extension the database does not know counts as public.data.
bool DocumentPickerViewController::canPickDocumentAtURL(const URLPtr& url) const {
    if (!url) return false;
    // Exports go anywhere.
    if (mode_ == DocumentPickerMode::ExportToService || mode_ == DocumentPickerMode::MoveToService) return true;
    auto& db = TypeDatabase::shared();
    auto id = db.identifierForExtension(url->pathExtension());
    std::string uti = id ? *id : "public.data";
    for (auto& t : types_)
        if (t == uti || t == "public.data" || t == "public.item" || db.conformsTo(uti, t)) return true;
    return false;
}

void DocumentPickerViewController::loadView() {
    std::weak_ptr<DocumentPickerViewController> weak = self<DocumentPickerViewController>();
    std::string what;
    // Types "a" and "b" give "a, b"; with provider "P" the sheet's title becomes "P: a, b". A
    // file's name replaces the type list.
    for (auto& t : types_) what += (what.empty() ? "" : ", ") + t;
    if (url_) what = url_->lastPathComponent();
    Size s = Screen::mainScreen()->bounds().size;
    setView(internal::makeSheetView(Rect(0, 0, s.width, s.height), {provider_.empty() ? what : provider_ + ": " + what},
                                    {{kCancelTitle, [weak] {
                                          if (auto me = weak.lock()) me->userCancel();
                                      }}}));
}

void DocumentPickerViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    finished_ = false;
}

void DocumentPickerViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Stays true after a successful hand-over, so appearing again does not start a second call.
    // When no provider process is found it stays false and the picker's own sheet remains in use.
    if (!handedToProvider_ && !provider_.empty()) handedToProvider_ = presentInProvider();
}

// A null url means cancelled. Callers check finished_ first, since this method does not.
void DocumentPickerViewController::finish(URLPtr url, bool extensionEnded) {
    finished_ = true;
    std::weak_ptr<DocumentPickerViewController> weak = self<DocumentPickerViewController>();
    // Takes the provider's screen down before the picker itself is dismissed.
    if (extensionScreen_) {
        extensionScreen_->stop();
        extensionScreen_.reset();
    }
    // Read before the dismissal and held apart from the picker, because the completion may still
    // need it when the picker no longer exists.
    std::weak_ptr<ViewController> presenter = presentingViewController();
    // Empty unless the provider's process ended unexpectedly; the completion uses that to decide
    // whether to show the notice.
    const std::string ended = extensionEnded ? provider_ : std::string();
    dismissViewControllerAnimated(true, [weak, url, presenter, ended] {
        auto me = weak.lock();
        auto d = me ? me->delegate() : nullptr;
        // The delegate hears of the pick or cancel first, and the notice about the ended provider
        // follows. A vanished delegate does not suppress the notice.
        if (d) {
            if (url)
                d->didPickDocumentAtURL(me, url);
            else
                d->documentPickerWasCancelled(me);
        }
        if (!ended.empty()) tellExtensionEnded(presenter.lock(), ended);
    });
}

bool DocumentPickerViewController::userPickDocumentAtURL(const URLPtr& url) {
    // Refused once an answer was given, when the picker is not presented, or when the file's type
    // does not fit; the picker then stays up.
    if (finished_ || !presentingViewController() || !canPickDocumentAtURL(url)) return false;
    finish(url);
    return true;
}

bool DocumentPickerViewController::userCancel() {
    if (finished_ || !presentingViewController()) return false;
    finish(nullptr);
    return true;
}

}  // namespace pf
