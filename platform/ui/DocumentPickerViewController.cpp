#include "platform/ui/DocumentPickerViewController.h"

#include "platform/foundation/TypeDatabase.h"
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

void DocumentPickerViewController::finish(URLPtr url) {
    finished_ = true;
    std::weak_ptr<DocumentPickerViewController> weak = self<DocumentPickerViewController>();
    dismissViewControllerAnimated(true, [weak, url] {
        auto me = weak.lock();
        auto d = me ? me->delegate() : nullptr;
        if (!d) return;
        if (url)
            d->didPickDocumentAtURL(me, url);
        else
            d->documentPickerWasCancelled(me);
    });
}

bool DocumentPickerViewController::userPickDocumentAtURL(const URLPtr& url) {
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
