#pragma once

// The NAS's web file manager in a web view: it loads the signed-in link the
// offer obtained, shows a spinner while pages load, follows the site's own
// http(s) pages and refuses every other kind of address, and forgets the
// link when the user is done. Made from the storyboard "VLFerrowynView"
// (scene "VLFerrowynViewSB").

#include <memory>
#include <optional>
#include <string>

#include "app/phone/VLViewControlleriPhone.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/WebView.h"

/// A root screen whose action bar can redraw its items.
class VLActionBarItemsRefreshing {
public:
    virtual ~VLActionBarItemsRefreshing() = default;
    virtual void refreshActionItems() = 0;
};

class VLLinkToFerrowynWebViewViewController : public VLViewControlleriPhone, public pf::WebViewDelegate {
public:
    static constexpr char kStoryboardName[] = "VLFerrowynView";
    static constexpr char kSceneIdentifier[] = "VLFerrowynViewSB";
    static constexpr long kTabletNavigationBarTheme = 0;
    static constexpr long kPhoneNavigationBarTheme = 11;

    VLLinkToFerrowynWebViewViewController() = default;
    ~VLLinkToFerrowynWebViewViewController() override;
    /// The storyboard's scene (the storyboard is registered on first use).
    static std::shared_ptr<VLLinkToFerrowynWebViewViewController> instantiateFromStoryboard();
    static void registerStoryboardIfNeeded();

    const std::optional<std::string>& url() const { return url_; }
    /// Also keeps "scheme://host" as `baseHost`.
    void setUrl(const std::optional<std::string>& url);
    const std::string& baseHost() const { return baseHost_; }
    bool isModal() const { return isModal_; }
    void setIsModal(bool modal) { isModal_ = modal; }
    std::shared_ptr<pf::WebView> webView() const { return webView_.lock(); }
    std::shared_ptr<pf::ActivityIndicatorView> spinner() const { return spinner_.lock(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onDone(const pf::ObjectPtr& sender);
    void cancelBarButtonItemClicked(const pf::ObjectPtr& sender);
    void refreshIcons();
    /// The link trimmed of white space and line ends, as a URL; none when it is no URL.
    static pf::URLPtr addressForLink(const std::string& link);
    /// Only absolute http and https addresses with a host are followed.
    static bool isAllowedNavigation(const pf::URL& url);

    bool shouldStartLoadWithRequest(const std::shared_ptr<pf::WebView>& webView,
                                    const std::shared_ptr<pf::URLRequest>& request,
                                    pf::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(const std::shared_ptr<pf::WebView>& webView) override;
    void webViewDidFinishLoad(const std::shared_ptr<pf::WebView>& webView) override;
    void didFailLoadWithError(const std::shared_ptr<pf::WebView>& webView, const pf::ErrorPtr& error) override;

private:
    std::optional<std::string> url_;
    std::string baseHost_;
    bool isModal_ = false;
    std::weak_ptr<pf::WebView> webView_;
    std::weak_ptr<pf::ActivityIndicatorView> spinner_;
};
