/*
 * Forwards the application delegate's questions and commands to the tablet category screen,
 * converting enumerations to long and URL text to a URL object. It keeps no state beyond the
 * reference to the screen, so answers reflect the screen at the moment of the call. The commands
 * that return bool report true once forwarded, whatever the screen then did.
 */
#include "app/tablet/VLCategoryContentScreen.h"

#include "app/content/VLDisplayProxy.h"
#include "app/tablet/VLCategoryViewController.h"
#include "platform/foundation/URL.h"

bool VLCategoryContentScreen::isLocalContent() const {
    return screen_.isLocalContent();
}

long VLCategoryContentScreen::displayContentType() const {
    return static_cast<long>(screen_.displayProxy()->contentType());
}

bool VLCategoryContentScreen::hasDataSource() const {
    // A source that is not an array counts as no data, just as an empty array does.
    const pf::Array* entries = screen_.dataHelper().dataSource().array();
    return entries && !entries->empty();
}

bool VLCategoryContentScreen::refreshView() {
    screen_.refreshView();
    return true;
}

bool VLCategoryContentScreen::reloadData() {
    screen_.reloadData();
    return true;
}

bool VLCategoryContentScreen::clearPersistentDataShowingActivity(bool showing) {
    screen_.clearPersistentDataShowingActivity(showing);
    return true;
}

bool VLCategoryContentScreen::showDocumentViewerWithURL(const std::string& url) {
    // An empty text is no URL: the screen then only lets its pending document go.
    screen_.showDocumentViewerWithURL(url.empty() ? nullptr : pf::URL::URLWithString(url));
    return true;
}

long VLCategoryContentScreen::listStyle() const {
    return static_cast<long>(screen_.displayProxy()->listStyle());
}

std::shared_ptr<pf::View> VLCategoryContentScreen::tableView() const {
    return screen_.tableView();
}

void VLCategoryContentScreen::setLastContentRect(const pf::Rect& rect) {
    screen_.setLastContentRect(rect);
}

long VLCategoryContentScreen::actionBarState() const {
    const auto bar = screen_.sharedActionBarProxy();
    // Without a bar the answer is 0, which a bar can also report; hasActionBarProxy tells the two
    // apart.
    return bar ? static_cast<long>(bar->actionBarState()) : 0;
}

bool VLCategoryContentScreen::hasActionBarProxy() const {
    return screen_.sharedActionBarProxy() != nullptr;
}
