#pragma once

// The application's one web page screen: help topics (bundle pages or the
// online manual), pages the router opens modally, and the device's cloud
// authorisation page, which the cloud-service screen embeds. The page is
// revealed once it has loaded; which loads stay in the view is decided by
// VLWebPageRules, and the provider's return to the device is handed to the
// cloud sync through VLCloudAuthorizationHandOff. Main thread only.

#include <memory>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "app/phone/VLViewControlleriPhone.h"
#include "app/settings/VLWebPageRules.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/WebView.h"

/// The cloud sync's side of an authorisation: the address with which the provider returned.
class VLCloudAuthorizationHandOff {
public:
    virtual ~VLCloudAuthorizationHandOff() = default;
    virtual void getCloudAuthorizedWithURL(const std::string& url, long cloudType) = 0;
};

/// The application's own CloudAuthorizationHandOff, installed by the composition.
class VLCloudAuthorizationAppHandOff : public VLCloudAuthorizationHandOff {
public:
    void getCloudAuthorizedWithURL(const std::string& url, long cloudType) override;
};
using VLCloudAuthorizationHandOffProvider = VLServiceProvider<VLCloudAuthorizationHandOff>;
/// The installed hand-off, else the cloud sync's own.
std::shared_ptr<VLCloudAuthorizationHandOff> VLCloudAuthorization();

class VLWebStaticContentViewControlleriPhone : public VLViewControlleriPhone,
                                               public pf::WebViewDelegate,
                                               public VLAnalyticsScreenNaming {
public:
    static constexpr double kRevealDelay = 0.2;
    static constexpr double kCoverAlpha = 0.7;
    static constexpr char kUserAgentKey[] = "UserAgent";
    static constexpr char kPhoneUserAgent[] =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 6_1_2 like Mac OS X) AppleWebKit/536.26 (KHTML, like Gecko) "
        "Mobile/10B146";
    /// The maker's product site, a setting of the Info dictionary.
    static constexpr char kProductSiteKey[] = "VLProductSiteAddress";
    /// The error of an authorisation the user ended, closed without a message.
    static constexpr long kSilentAuthorisationError = 605;

    VLWebStaticContentViewControlleriPhone() = default;
    ~VLWebStaticContentViewControlleriPhone() override;

    std::string titleString;
    /// An absolute address, or a path relative to the application bundle.
    std::string urlString;
    bool isModal = false;

    std::shared_ptr<pf::WebView> webView() const { return webView_; }
    const std::shared_ptr<pf::View>& coverView() const { return cover_; }
    bool firstWebViewLoad() const { return firstWebViewLoad_; }

    std::string title() const override { return titleString; }
    std::string googleAnalyticsScreenName() const override;
    /// The addresses the rules are decided against now.
    VLWebPageRuleInputs ruleInputsForURL(const std::string& url) const;

    /// The base screen's back button, 110 by 30 points, its title shadowed in white.
    std::shared_ptr<pf::Button> backButton() override;
    void loadURLForHelpType(long helpIndex);
    void refreshIcons();
    void cancelBarButtonItemClicked();
    void GetDropboxAuthorizedFinishedNotification(const pf::Notification& notification);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    bool shouldStartLoadWithRequest(const std::shared_ptr<pf::WebView>& webView,
                                    const std::shared_ptr<pf::URLRequest>& request,
                                    pf::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(const std::shared_ptr<pf::WebView>& webView) override;

private:
    void applyUserAgent();
    void closeModal();
    void setTopTitle(const std::string& title);

    std::shared_ptr<pf::WebView> webView_;
    std::shared_ptr<pf::View> cover_;
    std::shared_ptr<pf::ActivityIndicatorView> spinner_;
    bool firstWebViewLoad_ = true;
    bool observing_ = false;
    std::weak_ptr<pf::Observable> observed_;
};
