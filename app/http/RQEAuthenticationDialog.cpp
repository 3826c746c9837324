#include "app/http/RQEAuthenticationDialog.h"

#include <algorithm>

#include "app/foundation/NSString_Additions.h"
#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/Window.h"

namespace {

struct DialogState {
    std::shared_ptr<RQEAuthenticationDialog> shared;
    std::vector<std::shared_ptr<RQEHTTPRequest>> waiting;
};

DialogState& state() {
    static DialogState* s = new DialogState;
    return *s;
}

bool isPhone() {
    return !pf::Device::currentDevice()->isPad();
}

std::string schemeOf(const RQEHTTPRequest& r, RQEAuthenticationDialog::Type type) {
    auto s = type == RQEAuthenticationDialog::ProxyChallenge ? r.proxyAuthenticationScheme() : r.authenticationScheme();
    return s.value_or("");
}

}  // namespace

unsigned long RQEAutorotatingViewController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskAll;
}

std::shared_ptr<RQEAuthenticationDialog> RQEAuthenticationDialog::sharedDialog() {
    return state().shared;
}

std::vector<std::shared_ptr<RQEHTTPRequest>> RQEAuthenticationDialog::requestsNeedingAuthentication() {
    return state().waiting;
}

void RQEAuthenticationDialog::presentAuthenticationDialogForRequest(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    auto& s = state();
    if (s.shared) {
        s.waiting.push_back(request);
        return;
    }
    auto dialog = std::make_shared<RQEAuthenticationDialog>();
    s.shared = dialog;
    dialog->request_ = request;
    dialog->type_ = request->authenticationNeeded() == 2 ? ProxyChallenge : ServerChallenge;
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserver(dialog, &RQEAuthenticationDialog::keyboardWillShow, pf::kKeyboardWillShowNotification);
    if (isPhone()) {
        auto device = pf::Device::currentDevice();
        if (!device->isGeneratingDeviceOrientationNotifications()) {
            device->beginGeneratingDeviceOrientationNotifications();
            dialog->didEnableRotationNotifications_ = true;
        }
        center->addObserver(dialog, &RQEAuthenticationDialog::orientationChanged,
                            pf::kDeviceOrientationDidChangeNotification);
    }
    dialog->show();
}

RQEAuthenticationDialog::~RQEAuthenticationDialog() = default;

bool RQEAuthenticationDialog::isNTLM() const {
    return request_ && schemeOf(*request_, type_) == pf::kHTTPAuthenticationSchemeNTLM;
}

void RQEAuthenticationDialog::show() {
    auto v = view();
    for (auto sub : std::vector<std::shared_ptr<pf::View>>(v->subviews())) sub->removeFromSuperview();

    bar_ = pf::NavigationBar::create();
    bar_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    item_ = std::make_shared<pf::NavigationItem>();
    bar_->setItems({item_});
    v->addSubview(bar_);
    if (type_ == ProxyChallenge) {
        item_->setTitle(request_->proxyHost().value_or(""));
    } else {
        auto u = request_->url();
        item_->setTitle(u ? u->host().value_or("") : "");
    }
    std::weak_ptr<RQEAuthenticationDialog> weak = std::static_pointer_cast<RQEAuthenticationDialog>(shared_from_this());
    item_->setLeftBarButtonItem(pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::Cancel, [weak] {
        if (auto me = weak.lock()) me->cancelAuthenticationFromDialog();
    }));
    item_->setRightBarButtonItem(pf::BarButtonItem::withTitle("Login", pf::BarButtonItemStyle::Done, [weak] {
        if (auto me = weak.lock()) me->loginWithCredentialsFromDialog();
    }));

    // The cells' fields, made once: section 0 user and password, section 1 the domain.
    fields_.clear();
    auto makeField = [](const char* placeholder, bool secure) {
        auto f = std::make_shared<pf::TextField>();
        f->setPlaceholder(placeholder);
        f->setSecureTextEntry(secure);
        f->setAutocapitalizationType(pf::TextAutocapitalizationType::None);
        f->setAutocorrectionType(pf::TextAutocorrectionType::No);
        f->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
        return f;
    };
    fields_.push_back({makeField("User", false), makeField("Password", true)});
    fields_.push_back({makeField("Domain", false)});

    tableView_ = pf::TableView::create(pf::Rect{}, pf::TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    auto me = std::static_pointer_cast<RQEAuthenticationDialog>(shared_from_this());
    tableView_->setDelegate(me);
    tableView_->setDataSource(me);
    v->addSubview(tableView_);
    showTitle();
    tableView_->reloadData();
    fields_[0][0]->becomeFirstResponder();

    if (!isPhone()) setModalPresentationStyle(pf::ModalPresentationStyle::FormSheet);

    // An invisible presenter in the application's first window.
    auto windows = pf::Application::sharedApplication()->windows();
    if (windows.empty()) {
        // Nobody can answer: the requests must not wait for ever.
        cancelAuthenticationFromDialog();
        return;
    }
    presentingController_ = std::make_shared<RQEAutorotatingViewController>();
    auto presenterView = presentingController_->view();
    presenterView->setFrame(pf::Rect{});
    presenterView->setUserInteractionEnabled(false);
    windows.front()->addSubview(presenterView);
    presentingController_->presentViewController(me, true);
}

void RQEAuthenticationDialog::showTitle() {
    if (!item_) return;
    auto orientation = pf::Device::currentDevice()->orientation();
    bool portrait =
        orientation == pf::DeviceOrientation::Portrait || orientation == pf::DeviceOrientation::PortraitUpsideDown;
    if (portrait) {
        item_->setPrompt(type_ == ProxyChallenge ? "Login to this secure proxy server."
                                                 : "Login to this secure server.");
    } else {
        item_->setPrompt("");
    }
    auto v = view();
    auto bounds = v->bounds();
    auto barSize = bar_->sizeThatFits(bounds.size);
    bar_->setFrame(pf::Rect(0, 0, bounds.size.width, barSize.height));
    if (tableView_) {
        tableView_->setFrame(
            pf::Rect(0, barSize.height, bounds.size.width, std::max(0.0, bounds.size.height - barSize.height)));
    }
}

long RQEAuthenticationDialog::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return isNTLM() ? 2 : 1;
}

long RQEAuthenticationDialog::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    return section == 0 ? 2 : 1;
}

std::shared_ptr<pf::TextField> RQEAuthenticationDialog::fieldAt(long section, long row) const {
    if (section < 0 || static_cast<std::size_t>(section) >= fields_.size()) return nullptr;
    const auto& s = fields_[static_cast<std::size_t>(section)];
    if (row < 0 || static_cast<std::size_t>(row) >= s.size()) return nullptr;
    return s[static_cast<std::size_t>(row)];
}

std::shared_ptr<pf::TableViewCell> RQEAuthenticationDialog::cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                                  const pf::IndexPath& indexPath) {
    auto cell = pf::TableViewCell::create();
    cell->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    if (auto field = fieldAt(indexPath.section, indexPath.row)) {
        auto b = cell->contentView()->bounds();
        field->removeFromSuperview();
        field->setFrame(pf::Rect(10, 10, std::max(0.0, b.size.width - 20), std::max(0.0, b.size.height - 20)));
        cell->contentView()->addSubview(field);
    }
    return cell;
}

std::optional<std::string> RQEAuthenticationDialog::titleForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                            long section) {
    if (section != 0 || !request_) return std::nullopt;
    return request_->authenticationRealm();
}

std::optional<std::string> RQEAuthenticationDialog::titleForFooterInSection(const std::shared_ptr<pf::TableView>& t,
                                                                            long section) {
    if (section != numberOfSectionsInTableView(t) - 1 || !request_) return std::nullopt;
    // The server scheme and URL decide, for both kinds of challenge.
    auto u = request_->url();
    bool https = u && asciiLowercase(u->scheme().value_or("")) == "https";
    if (request_->authenticationScheme() == std::string(pf::kHTTPAuthenticationSchemeBasic) && !https) {
        return std::string("Password will be sent in the clear.");
    }
    return std::string("Password will be sent securely.");
}

std::optional<double> RQEAuthenticationDialog::heightForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                        long section) {
    if (section != 0) return 0.0;
    return isPhone() ? 30.0 : 54.0;
}

std::optional<double> RQEAuthenticationDialog::heightForFooterInSection(const std::shared_ptr<pf::TableView>& t,
                                                                        long section) {
    return section == numberOfSectionsInTableView(t) - 1 ? 30.0 : 0.0;
}

std::shared_ptr<pf::TextField> RQEAuthenticationDialog::usernameField() const {
    return fieldAt(0, 0);
}
std::shared_ptr<pf::TextField> RQEAuthenticationDialog::passwordField() const {
    return fieldAt(0, 1);
}
std::shared_ptr<pf::TextField> RQEAuthenticationDialog::domainField() const {
    return isNTLM() ? fieldAt(1, 0) : nullptr;
}

std::vector<std::shared_ptr<RQEHTTPRequest>> RQEAuthenticationDialog::requestsRequiringTheseCredentials() const {
    std::vector<std::shared_ptr<RQEHTTPRequest>> out;
    auto mine = request_->url();
    for (const auto& r : state().waiting) {
        if (r->authenticationNeeded() != request_->authenticationNeeded()) continue;
        auto u = r->url();
        if (!u || !mine || u->host() != mine->host() || u->port() != mine->port() || u->scheme() != mine->scheme()) {
            continue;
        }
        if (r->authenticationRealm() != request_->authenticationRealm()) continue;
        out.push_back(r);
    }
    out.push_back(request_);
    return out;
}

void RQEAuthenticationDialog::loginWithCredentialsFromDialog() {
    std::string user = fieldAt(0, 0)->text();
    std::string password = fieldAt(0, 1)->text();
    std::string domain = fieldAt(1, 0)->text();
    bool ntlm = isNTLM();
    auto& waiting = state().waiting;
    for (const auto& r : requestsRequiringTheseCredentials()) {
        if (type_ == ProxyChallenge) {
            r->setProxyUsername(user);
            r->setProxyPassword(password);
            if (ntlm) r->setProxyDomain(domain);
        } else {
            r->setUsername(user);
            r->setPassword(password);
            if (ntlm) r->setDomain(domain);
        }
        r->retryUsingSuppliedCredentials();
        waiting.erase(std::remove(waiting.begin(), waiting.end(), r), waiting.end());
    }
    dismissDialog();
}

void RQEAuthenticationDialog::cancelAuthenticationFromDialog() {
    auto& waiting = state().waiting;
    for (const auto& r : requestsRequiringTheseCredentials()) {
        r->cancelAuthentication();
        waiting.erase(std::remove(waiting.begin(), waiting.end(), r), waiting.end());
    }
    dismissDialog();
}

void RQEAuthenticationDialog::dismiss() {
    if (auto d = state().shared) d->dismissDialog();
}

void RQEAuthenticationDialog::dismissDialog() {
    auto me = std::static_pointer_cast<RQEAuthenticationDialog>(shared_from_this());
    auto finish = [me] {
        pf::NotificationCenter::defaultCenter()->removeObserver(me);
        if (me->didEnableRotationNotifications_) {
            pf::Device::currentDevice()->endGeneratingDeviceOrientationNotifications();
            me->didEnableRotationNotifications_ = false;
        }
        if (me->presentingController_) me->presentingController_->view()->removeFromSuperview();
        me->presentingController_.reset();
        me->tableView_.reset();
        me->request_.reset();
        if (state().shared == me) state().shared.reset();
        pf::UIRuntime::after(0, &state(), [] { presentNextDialog(); });
    };
    auto presenter = presentingViewController();
    if (!presenter) presenter = parentViewController();
    if (presenter) {
        presenter->dismissViewControllerAnimated(true, finish);
    } else {
        finish();
    }
}

void RQEAuthenticationDialog::presentNextDialog() {
    auto& waiting = state().waiting;
    if (waiting.empty() || state().shared) return;
    auto next = waiting.front();
    waiting.erase(waiting.begin());
    presentAuthenticationDialogForRequest(next);
}

void RQEAuthenticationDialog::keyboardWillShow(const pf::Notification& notification) {
    if (!isPhone() || !tableView_) return;
    auto frame = notification.userInfo()[pf::kKeyboardFrameEndUserInfoKey].objectAs<pf::GeometryValue>();
    if (!frame) return;
    double height = frame->rectValue().size.height;
    auto inset = tableView_->contentInset();
    inset.bottom = height;
    tableView_->setContentInset(inset);
    auto indicators = tableView_->scrollIndicatorInsets();
    indicators.bottom = height;
    tableView_->setScrollIndicatorInsets(indicators);
}

void RQEAuthenticationDialog::orientationChanged(const pf::Notification&) {
    // The view rotates by itself here; only the prompt follows the orientation.
    showTitle();
}
