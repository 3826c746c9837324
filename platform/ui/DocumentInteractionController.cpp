/*
 * Models handing a document to another application or previewing it, with the user's choices made
 * by method calls. A menu is presented only if a registered application accepts the document's
 * type; then the user methods choose an application, choose a preview or dismiss. The delegate is
 * told at each stage. Registered applications, the controller showing a menu and the list of sent
 * documents are shared by all controllers, so at most one menu is on record at a time.
 */
#include "platform/ui/DocumentInteractionController.h"

#include <algorithm>

#include "platform/foundation/TypeDatabase.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/PreviewController.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace pf {

namespace {

struct InstalledHandlers {
    std::string bundleIdentifier;
    std::vector<std::string> types;
};

struct TestState {
    std::vector<InstalledHandlers> applications;
    // Weak, so being on record as the one showing a menu does not keep a controller alive.
    std::weak_ptr<DocumentInteractionController> showingMenu;
    // Pairs of document address and receiving application's identifier, in sending order.
    std::vector<std::pair<std::string, std::string>> sent;
};

TestState& interactionState() {
    static TestState s;
    return s;
}

}  // namespace

DocumentInteractionController::DocumentInteractionController(URLPtr url) : url_(std::move(url)) {}

DocumentInteractionController::~DocumentInteractionController() = default;

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::interactionControllerWithURL(URLPtr url) {
    return std::make_shared<DocumentInteractionController>(std::move(url));
}

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::create() {
    return std::make_shared<DocumentInteractionController>();
}

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::me() {
    // Null when no shared pointer owns the controller; the presenting methods then refuse, since
    // the delegate must be handed a shared pointer.
    return weak_from_this().lock();
}

void DocumentInteractionController::setURL(URLPtr url) {
    url_ = std::move(url);
}

std::string DocumentInteractionController::name() const {
    // An explicit name wins; without a name or a document the result is empty.
    if (!name_.empty() || !url_) return name_;
    return url_->lastPathComponent();
}

std::string DocumentInteractionController::UTI() const {
    // Resolved in order: the type set explicitly, the one known for the file extension, then the
    // catch-all type.
    if (!uti_.empty()) return uti_;
    if (url_)
        if (auto id = TypeDatabase::shared().identifierForExtension(url_->pathExtension())) return *id;
    return kAnyDataType;
}

std::vector<std::string> DocumentInteractionController::availableApplications() const {
    std::vector<std::string> out;
    if (!url_) return out;
    std::string uti = UTI();
    auto& types = TypeDatabase::shared();
    for (auto& app : interactionState().applications)
        for (auto& t : app.types)
            if (t == kAnyDataType || t == uti || types.conformsTo(uti, t)) {
                out.push_back(app.bundleIdentifier);
                // One match is enough; without this an application with two matching types would
                // be listed twice.
                break;
            }
    return out;
}

// Shared by the four public entry points. All the checks come before any change, so a refused
// request leaves an open menu as it was.
bool DocumentInteractionController::presentMenu(Menu menu, const Rect& rect, const std::shared_ptr<View>& view) {
    auto self = me();
    if (!self) return false;
    // A null view passes this check. The rectangle entry points reject null themselves, so it can
    // only come from a bar button item.
    if (view && !view->window()) {
        UIRuntime::warn("a document menu was asked for a view that is not in a window");
        return false;
    }
    if (availableApplications().empty()) return false;
    // Closes another controller's menu first, so its delegate hears of the dismissal before this
    // one hears of the new menu.
    if (auto other = interactionState().showingMenu.lock(); other && other != self) other->dismissMenuAnimated(false);
    // Showing again on the same controller also closes the old menu, which keeps the will-present
    // and did-dismiss calls paired.
    if (menu_ != Menu::None) dismissMenuAnimated(false);
    auto d = delegate();
    if (d) {
        if (menu == Menu::OpenIn)
            d->documentInteractionControllerWillPresentOpenInMenu(self);
        else
            d->documentInteractionControllerWillPresentOptionsMenu(self);
    }
    // Recorded after the delegate's will-present call, during which this controller still reports
    // no menu.
    menu_ = menu;
    menuRect_ = rect;
    menuView_ = view;
    interactionState().showingMenu = self;
    return true;
}

bool DocumentInteractionController::presentOpenInMenuFromRect(const Rect& rect, const std::shared_ptr<View>& view,
                                                              bool) {
    if (!view) return false;
    return presentMenu(Menu::OpenIn, rect, view);
}

bool DocumentInteractionController::presentOpenInMenuFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item,
                                                                       bool) {
    if (!item) return false;
    // A bar button item supplies no rectangle, so an empty one goes with its custom view.
    return presentMenu(Menu::OpenIn, Rect(), item->customView());
}

bool DocumentInteractionController::presentOptionsMenuFromRect(const Rect& rect, const std::shared_ptr<View>& view,
                                                               bool) {
    if (!view) return false;
    return presentMenu(Menu::Options, rect, view);
}

bool DocumentInteractionController::presentOptionsMenuFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item,
                                                                        bool) {
    if (!item) return false;
    return presentMenu(Menu::Options, Rect(), item->customView());
}

void DocumentInteractionController::dismissMenuAnimated(bool) {
    // Makes a repeated dismissal harmless: the delegate is told once per menu.
    if (menu_ == Menu::None) return;
    // Remembered because the field is cleared before the delegate is called, and the kind decides
    // which callback it gets.
    Menu was = menu_;
    menu_ = Menu::None;
    menuView_.reset();
    auto self = me();
    // Leaves the shared record alone if it names another controller.
    if (interactionState().showingMenu.lock() == self) interactionState().showingMenu.reset();
    if (auto d = delegate(); d && self) {
        if (was == Menu::OpenIn)
            d->documentInteractionControllerDidDismissOpenInMenu(self);
        else
            d->documentInteractionControllerDidDismissOptionsMenu(self);
    }
}

bool DocumentInteractionController::presentPreviewAnimated(bool animated) {
    auto self = me();
    auto d = delegate();
    // A preview needs a delegate, since only the delegate can name the view controller to present
    // from.
    if (!self || !d || !url_) return false;
    auto from = d->documentInteractionControllerViewControllerForPreview(self);
    // Uses the view only if it is already loaded; a controller that is not on screen cannot
    // present.
    auto fromView = from ? from->viewIfLoaded() : nullptr;
    if (!fromView || !fromView->window()) return false;
    // Where the preview zooms from.
    d->documentInteractionControllerViewForPreview(self);
    // The answers to this and the previous query are discarded; the delegate is still asked,
    // before it hears that the preview begins.
    d->documentInteractionControllerRectForPreview(self);
    d->documentInteractionControllerWillBeginPreview(self);
    preview_ = std::make_shared<PreviewController>(url_, name());
    // The controller owns the preview and the preview holds this handler, so a strong capture
    // would form a cycle and neither would be freed.
    std::weak_ptr<DocumentInteractionController> weak = self;
    preview_->setDismissHandler([weak] {
        // The strong pointer keeps the controller alive through the delegate call, even if the
        // delegate drops its own reference.
        auto s = weak.lock();
        if (!s) return;
        s->preview_.reset();
        if (auto del = s->delegate()) del->documentInteractionControllerDidEndPreview(s);
    });
    from->presentViewController(preview_, animated);
    return true;
}

void DocumentInteractionController::dismissPreviewAnimated(bool animated) {
    // Only starts the dismissal; releasing the preview and telling the delegate are left to the
    // handler set when it was presented.
    if (preview_ && preview_->presentingViewController()) preview_->dismissViewControllerAnimated(animated);
}

bool DocumentInteractionController::userChooseApplication(const std::string& bundleIdentifier) {
    auto self = me();
    if (!self || menu_ == Menu::None) return false;
    // Looked up again at the moment of choice, so an application unregistered since the menu
    // opened is refused.
    auto apps = availableApplications();
    if (std::find(apps.begin(), apps.end(), bundleIdentifier) == apps.end()) return false;
    // Fetched once, so the begin and end calls go to the same delegate even if it is replaced
    // during the dismissal.
    auto d = delegate();
    if (d) d->willBeginSendingToApplication(self, bundleIdentifier);
    // The delegate's order is will-begin, menu dismissed, did-end; the document is recorded as
    // sent just before the last.
    dismissMenuAnimated(true);
    interactionState().sent.emplace_back(url_ ? url_->absoluteString() : std::string(), bundleIdentifier);
    if (d) d->didEndSendingToApplication(self, bundleIdentifier);
    return true;
}

bool DocumentInteractionController::userChoosePreview() {
    // An open-in menu offers no preview, so only the options menu qualifies.
    if (menu_ != Menu::Options) return false;
    dismissMenuAnimated(true);
    // The menu is already gone at this point, so a false result here means that the preview was
    // refused, not that the menu stayed open.
    return presentPreviewAnimated(true);
}

bool DocumentInteractionController::userDismissMenu() {
    if (menu_ == Menu::None) return false;
    dismissMenuAnimated(true);
    return true;
}

void DocumentInteractionController::registerApplication(const std::string& bundleIdentifier,
                                                        std::vector<std::string> types) {
    auto& apps = interactionState().applications;
    // Registering an identifier again replaces its types and moves it to the end, which is also
    // its place in availableApplications.
    apps.erase(std::remove_if(apps.begin(), apps.end(),
                              [&](const InstalledHandlers& a) { return a.bundleIdentifier == bundleIdentifier; }),
               apps.end());
    apps.push_back(InstalledHandlers{bundleIdentifier, std::move(types)});
}

void DocumentInteractionController::removeAllApplications() {
    interactionState().applications.clear();
}

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::controllerShowingMenu() {
    return interactionState().showingMenu.lock();
}

const std::vector<std::pair<std::string, std::string>>& DocumentInteractionController::sentDocuments() {
    return interactionState().sent;
}

void DocumentInteractionController::resetForTesting() {
    // Replaces the shared state in one go without dismissing: no delegate is called, and a
    // controller's own menu and preview fields are left as they are.
    interactionState() = TestState();
}

std::string DocumentInteractionController::description() const {
    return "<DocumentInteractionController " + (url_ ? url_->absoluteString() : std::string("(no file)")) + ">";
}

}  // namespace pf
