#include "app/settings/VLLinkToFerrowynWebViewViewController.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URLRequest.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr char kFerrowynPageClass[] = "VLLinkToFerrowynWebViewViewController";
constexpr char kFerrowynPageTitle[] = "Ferrowyn";
constexpr char kFerrowynDoneTitle[] = "Done";

void ferrowynPageLog(std::string_view method, const std::string& message) {
    VLFileLogFrom(kFerrowynPageClass, method, 1, 1, "%@", message);
}

bool isWebScheme(const std::optional<std::string>& scheme) {
    if (!scheme) return false;
    const std::string lower = pf::lowercaseString(*scheme);
    return lower == "http" || lower == "https";
}

}  // namespace

VLLinkToFerrowynWebViewViewController::~VLLinkToFerrowynWebViewViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (auto web = webView_.lock()) {
        web->setDelegate(nullptr);
        web->stopLoading();
    }
}

void VLLinkToFerrowynWebViewViewController::registerStoryboardIfNeeded() {
    // Registered once per process; a test that clears the registry gets it back on the next use.
    if (pf::Storyboard::storyboardWithName(kStoryboardName)) return;
    pf::Storyboard::Definition definition;
    definition.initialScene = kSceneIdentifier;
    definition.scenes.emplace_back(kSceneIdentifier,
                                   [] { return std::make_shared<VLLinkToFerrowynWebViewViewController>(); });
    pf::Storyboard::registerStoryboard(kStoryboardName, std::move(definition));
}

std::shared_ptr<VLLinkToFerrowynWebViewViewController>
VLLinkToFerrowynWebViewViewController::instantiateFromStoryboard() {
    registerStoryboardIfNeeded();
    auto storyboard = pf::Storyboard::storyboardWithName(kStoryboardName);
    if (!storyboard) return nullptr;
    return std::dynamic_pointer_cast<VLLinkToFerrowynWebViewViewController>(
        storyboard->instantiateViewControllerWithIdentifier(kSceneIdentifier));
}

void VLLinkToFerrowynWebViewViewController::setUrl(const std::optional<std::string>& url) {
    url_ = url;
    baseHost_.clear();
    if (!url) return;
    if (const pf::URLPtr address = addressForLink(*url))
        baseHost_ = pf::format("%@://%@", address->scheme().value_or(""), address->host().value_or(""));
}

pf::URLPtr VLLinkToFerrowynWebViewViewController::addressForLink(const std::string& link) {
    const std::string trimmed =
        pf::stringByTrimmingCharactersInSet(link, pf::CharacterSet::whitespaceAndNewlineCharacterSet());
    if (trimmed.empty()) return nullptr;
    return pf::URL::URLWithString(trimmed);
}

bool VLLinkToFerrowynWebViewViewController::isAllowedNavigation(const pf::URL& url) {
    const std::optional<std::string> host = url.host();
    return isWebScheme(url.scheme()) && host && !host->empty();
}

void VLLinkToFerrowynWebViewViewController::loadView() {
    // The storyboard's layout: the web view over the whole screen, the spinner at its centre.
    const pf::Rect frame = pf::Screen::mainScreen()->bounds();
    auto root = std::make_shared<pf::View>(frame);
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    auto web = pf::WebView::create(frame);
    web->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    root->addSubview(web);
    auto spinner = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    spinner->setCenter({frame.size.width / 2, frame.size.height / 2});
    spinner->setHidden(true);
    root->addSubview(spinner);
    webView_ = web;
    spinner_ = spinner;
    setView(root);
}

void VLLinkToFerrowynWebViewViewController::viewDidLoad() {
    VLViewControlleriPhone::viewDidLoad();
    std::weak_ptr<VLLinkToFerrowynWebViewViewController> weak =
        std::static_pointer_cast<VLLinkToFerrowynWebViewViewController>(shared_from_this());
    navigationItem()->setRightBarButtonItem(std::make_shared<pf::BarButtonItem>(VLLocalizedString(kFerrowynDoneTitle),
                                                                                pf::BarButtonItemStyle::Plain, [weak] {
                                                                                    if (auto self = weak.lock())
                                                                                        self->onDone(nullptr);
                                                                                }));
    if (auto navigation = navigationController())
        if (auto top = navigation->topViewController()) top->setTitle(VLLocalizedString(kFerrowynPageTitle));
    auto web = webView();
    if (!web) return;
    web->setDelegate(std::dynamic_pointer_cast<pf::WebViewDelegate>(shared_from_this()));
    if (!url_) return;
    if (const pf::URLPtr address = addressForLink(*url_)) web->loadRequest(pf::URLRequest::requestWithURL(address));
}

void VLLinkToFerrowynWebViewViewController::viewWillAppear(bool animated) {
    VLViewControlleriPhone::viewWillAppear(animated);
    ferrowynPageLog("viewWillAppear:", "");
    auto navigation = navigationController();
    auto bar = navigation ? navigation->navigationBar() : nullptr;
    if (VLSettingsOnTablet()) {
        if (bar) {
            switchToNavigationBarThemeForBar(kTabletNavigationBarTheme, *bar);
            bar->setNeedsDisplay();
        }
    } else {
        if (bar) {
            switchToNavigationBarThemeForBar(kPhoneNavigationBarTheme, *bar);
            bar->setNeedsDisplay();
        }
        if (navigation) navigationItem()->setTitleView(navigation->navigationItem()->titleView());
    }
    refreshIcons();
}

void VLLinkToFerrowynWebViewViewController::viewWillDisappear(bool animated) {
    VLViewControlleriPhone::viewWillDisappear(animated);
    if (auto web = webView(); web && web->isLoading()) web->stopLoading();
}

void VLLinkToFerrowynWebViewViewController::onDone(const pf::ObjectPtr&) {
    VLAPIVersionsManager::sharedInstance()->resetFerrowynInfo();
    dismissViewControllerAnimated(true);
}

void VLLinkToFerrowynWebViewViewController::cancelBarButtonItemClicked(const pf::ObjectPtr&) {
    if (auto presenting = presentingViewController()) presenting->dismissViewControllerAnimated(true);
    refreshIcons();
}

void VLLinkToFerrowynWebViewViewController::refreshIcons() {
    auto delegate = VLAppDelegateProvider::current();
    if (auto root = std::dynamic_pointer_cast<VLActionBarItemsRefreshing>(delegate ? delegate->currentViewController()
                                                                                   : nullptr))
        root->refreshActionItems();
}

bool VLLinkToFerrowynWebViewViewController::shouldStartLoadWithRequest(const std::shared_ptr<pf::WebView>&,
                                                                       const std::shared_ptr<pf::URLRequest>& request,
                                                                       pf::WebViewNavigationType) {
    if (!url_) {
        if (auto parent = parentViewController())
            if (auto navigation = parent->navigationController()) navigation->popViewControllerAnimated(true);
        return false;
    }
    const pf::URLPtr target = request ? request->URL() : nullptr;
    if (!target || !isAllowedNavigation(*target)) {
        // Only the scheme: a refused address may carry anything.
        ferrowynPageLog("webView:shouldStartLoadWithRequest:navigationType:",
                        pf::format("Refused a %@ address", target ? target->scheme().value_or("") : std::string()));
        return false;
    }
    // The link and the pages after it carry the session: the log names the host only.
    ferrowynPageLog("webView:shouldStartLoadWithRequest:navigationType:",
                    pf::format("Redirecting to URL: %@", target->host().value_or("")));
    return true;
}

void VLLinkToFerrowynWebViewViewController::webViewDidStartLoad(const std::shared_ptr<pf::WebView>&) {
    if (auto s = spinner()) {
        s->setHidden(false);
        s->startAnimating();
    }
}

void VLLinkToFerrowynWebViewViewController::webViewDidFinishLoad(const std::shared_ptr<pf::WebView>&) {
    if (auto s = spinner()) {
        s->stopAnimating();
        s->setHidden(true);
    }
}

void VLLinkToFerrowynWebViewViewController::didFailLoadWithError(const std::shared_ptr<pf::WebView>&,
                                                                 const pf::ErrorPtr& error) {
    ferrowynPageLog(
        "webView:didFailLoadWithError:",
        pf::format("Load failed: %@ %ld", error ? error->domain() : std::string(), error ? error->code() : 0L));
}
