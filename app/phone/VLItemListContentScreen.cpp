/*
 * Passes the application delegate's questions and commands straight to the list screen held by
 * reference, turning enum values into plain longs and URL text into URL objects on the way, and
 * keeps no state of its own.
 */
#include "app/phone/VLItemListContentScreen.h"

#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "platform/foundation/URL.h"

namespace {

/// The delegate hands on a URL's text; an empty one is no URL.
pf::URLPtr contentScreenURL(const std::string& text) {
    // Empty text becomes a null URL, so the screen is still called and receives null.
    return text.empty() ? nullptr : pf::URL::URLWithString(text);
}

}  // namespace

bool VLItemListContentScreen::isLocalContent() const {
    return screen_.isLocalContent();
}

long VLItemListContentScreen::displayContentType() const {
    return static_cast<long>(screen_.displayProxy()->contentType());
}

bool VLItemListContentScreen::hasDataSource() const {
    const pf::Array* entries = screen_.dataHelper().dataSource().array();
    // A missing array and an empty one both count as no data; a single entry is enough for true.
    return entries && !entries->empty();
}

bool VLItemListContentScreen::refreshView() {
    screen_.refreshView();
    // True says only that the call was handed on, not that the list has changed.
    return true;
}

bool VLItemListContentScreen::reloadData() {
    screen_.reloadData();
    return true;
}

bool VLItemListContentScreen::clearPersistentDataShowingActivity(bool showing) {
    screen_.clearPersistentDataShowingActivity(showing);
    return true;
}

bool VLItemListContentScreen::showDocumentViewerWithURL(const std::string& url) {
    screen_.showDocumentViewerWithURL(contentScreenURL(url));
    return true;
}

bool VLItemListContentScreen::showDocumentViewerWithURLforLongPress(const std::string& url) {
    screen_.showDocumentViewerWithURLforLongPress(contentScreenURL(url));
    return true;
}

long VLItemListContentScreen::listStyle() const {
    return static_cast<long>(screen_.displayProxy()->listStyle());
}

std::shared_ptr<pf::View> VLItemListContentScreen::tableView() const {
    return screen_.tableView();
}

long VLItemListContentScreen::actionBarState() const {
    const auto& bar = screen_.sharedOrOwnActionBarProxy();
    // A screen without a bar also reads as state 0, so ask hasActionBarProxy() where the
    // difference matters.
    return bar ? static_cast<long>(bar->actionBarState()) : 0;
}

bool VLItemListContentScreen::hasActionBarProxy() const {
    return screen_.sharedOrOwnActionBarProxy() != nullptr;
}
