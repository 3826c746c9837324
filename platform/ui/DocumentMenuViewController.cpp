/*
 * Shows a sheet with the app's leading options, the document providers, the app's trailing options
 * and a cancel button. Taps on the sheet and calls from tests meet in userPickEntry and
 * userCancel. Both mark the menu finished, dismiss it, and only in the dismissal's completion run
 * the option's handler or tell the delegate. The provider names live in one static list shared by
 * every menu.
 */
#include "platform/ui/DocumentMenuViewController.h"

#include <algorithm>

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/SheetView.h"

namespace pf {

namespace {

std::vector<std::string>& providers() {
    static std::vector<std::string> names{DocumentMenuViewController::kDefaultProvider};
    return names;
}

}  // namespace

DocumentMenuViewController::DocumentMenuViewController(std::vector<std::string> documentTypes, DocumentPickerMode mode)
    : types_(std::move(documentTypes)), mode_(mode) {}

DocumentMenuViewController::DocumentMenuViewController(URLPtr url, DocumentPickerMode mode)
    : mode_(mode), url_(std::move(url)) {}

DocumentMenuViewController::~DocumentMenuViewController() = default;

void DocumentMenuViewController::setDocumentProviders(std::vector<std::string> names) {
    providers() = std::move(names);
}

const std::vector<std::string>& DocumentMenuViewController::documentProviders() {
    return providers();
}

void DocumentMenuViewController::resetForTesting() {
    providers() = {kDefaultProvider};
}

void DocumentMenuViewController::addOptionWithTitle(std::string title, ImagePtr image, DocumentMenuOrder order,
                                                    std::function<void()> handler) {
    auto& list = order == DocumentMenuOrder::First ? first_ : last_;
    list.push_back(Option{std::move(title), std::move(image), std::move(handler)});
}

// Options added with order First come before the providers, the others after; within each group
// the order of adding is kept.
std::vector<std::string> DocumentMenuViewController::entryTitles() const {
    std::vector<std::string> out;
    for (auto& o : first_) out.push_back(o.title);
    for (auto& p : providers()) out.push_back(p);
    for (auto& o : last_) out.push_back(o.title);
    return out;
}

void DocumentMenuViewController::loadView() {
    // The buttons end up in this controller's own view, so they hold it weakly; a strong capture
    // would form a cycle.
    std::weak_ptr<DocumentMenuViewController> weak = self<DocumentMenuViewController>();
    std::vector<internal::SheetButton> buttons;
    // Titles are copied when the view loads: an option added later gets no button in this sheet,
    // though userPickEntry would find it.
    for (auto& title : entryTitles())
        buttons.push_back({title, [weak, title] {
                               if (auto me = weak.lock()) me->userPickEntry(title);
                           }});
    buttons.push_back({kCancelTitle, [weak] {
                           if (auto me = weak.lock()) me->userCancel();
                       }});
    Size s = Screen::mainScreen()->bounds().size;
    setView(internal::makeSheetView(Rect(0, 0, s.width, s.height), {}, buttons));
}

void DocumentMenuViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Lets a menu that was already used be presented and answered again.
    finished_ = false;
}

bool DocumentMenuViewController::presentationKeepsPresenterVisible(ModalPresentationStyle) const {
    return true;
}

bool DocumentMenuViewController::userPickEntry(const std::string& title) {
    if (finished_ || !presentingViewController()) return false;
    std::function<void()> handler;
    bool isProvider = false;
    // An option wins over a provider of the same title, and first_ is searched before last_. A
    // matched option without a handler gets an empty one, so a non-null handler means that an
    // option was found.
    for (auto* list : {&first_, &last_})
        for (auto& o : *list)
            if (o.title == title && !handler) handler = o.handler ? o.handler : [] {};
    if (!handler) {
        auto& names = providers();
        isProvider = std::find(names.begin(), names.end(), title) != names.end();
        if (!isProvider) return false;
    }
    // Set before the dismissal starts, so a second tap while it runs is refused.
    finished_ = true;
    std::weak_ptr<DocumentMenuViewController> weak = self<DocumentMenuViewController>();
    // The handler is captured by value and runs even if the menu is gone by then; the provider
    // branch needs the menu alive.
    dismissViewControllerAnimated(true, [weak, handler, isProvider, title] {
        if (handler) return handler();
        auto me = weak.lock();
        if (!me || !isProvider) return;
        // A menu made with a file passes the file on, otherwise the types. The picker is only
        // handed to the delegate, not presented here.
        std::shared_ptr<DocumentPickerViewController> picker =
            me->url_ ? std::make_shared<DocumentPickerViewController>(me->url_, me->mode_)
                     : std::make_shared<DocumentPickerViewController>(me->types_, me->mode_);
        picker->setProviderName(title);
        if (auto d = me->delegate()) d->didPickDocumentPicker(me, picker);
    });
    return true;
}

bool DocumentMenuViewController::userCancel() {
    if (finished_ || !presentingViewController()) return false;
    finished_ = true;
    std::weak_ptr<DocumentMenuViewController> weak = self<DocumentMenuViewController>();
    dismissViewControllerAnimated(true, [weak] {
        auto me = weak.lock();
        if (!me) return;
        if (auto d = me->delegate()) d->documentMenuWasCancelled(me);
    });
    return true;
}

}  // namespace pf
