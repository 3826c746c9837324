#pragma once

// The login screen for a challenged request: user name, password and, for
// NTLM, a domain. One dialog is on screen at a time; other requests wait in
// a list, and one answer goes to every waiting request with the same
// challenge (kind, scheme, host, port and realm). Main thread only.

#include <memory>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

class RQEHTTPRequest;

namespace pf {
class NavigationBar;
class Notification;
}  // namespace pf

/// A view controller that agrees to every interface orientation.
class RQEAutorotatingViewController : public pf::ViewController {
public:
    unsigned long supportedInterfaceOrientations() const override;
};

class RQEAuthenticationDialog : public RQEAutorotatingViewController,
                                public pf::TableViewDataSource,
                                public pf::TableViewDelegate {
public:
    enum Type { ServerChallenge = 0, ProxyChallenge = 1 };

    /// Shows a dialog for the request, or puts it on the waiting list while one is on screen.
    static void presentAuthenticationDialogForRequest(const std::shared_ptr<RQEHTTPRequest>& request);
    /// Dismisses the dialog on screen.
    static void dismiss();
    static std::shared_ptr<RQEAuthenticationDialog> sharedDialog();
    static std::vector<std::shared_ptr<RQEHTTPRequest>> requestsNeedingAuthentication();

    ~RQEAuthenticationDialog() override;

    std::shared_ptr<RQEHTTPRequest> request() const { return request_; }
    Type type() const { return type_; }
    std::shared_ptr<pf::TableView> tableView() const { return tableView_; }
    std::shared_ptr<pf::NavigationBar> navigationBar() const { return bar_; }
    std::shared_ptr<pf::TextField> usernameField() const;
    std::shared_ptr<pf::TextField> passwordField() const;
    std::shared_ptr<pf::TextField> domainField() const;

    void show();
    void showTitle();
    void dismissDialog();
    /// The waiting requests that share this dialog's challenge, then the dialog's own request.
    std::vector<std::shared_ptr<RQEHTTPRequest>> requestsRequiringTheseCredentials() const;
    void loginWithCredentialsFromDialog();
    void cancelAuthenticationFromDialog();
    void keyboardWillShow(const pf::Notification& notification);
    void orientationChanged(const pf::Notification& notification);

    // Table.
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                       long section) override;
    std::optional<std::string> titleForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                       long section) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::optional<double> heightForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;

private:
    static void presentNextDialog();
    bool isNTLM() const;
    std::shared_ptr<pf::TextField> fieldAt(long section, long row) const;

    std::shared_ptr<RQEHTTPRequest> request_;
    Type type_ = ServerChallenge;
    std::shared_ptr<pf::TableView> tableView_;
    std::shared_ptr<pf::NavigationBar> bar_;
    std::shared_ptr<pf::NavigationItem> item_;
    std::shared_ptr<RQEAutorotatingViewController> presentingController_;
    bool didEnableRotationNotifications_ = false;
    // The cells' fields, by section and row (cells are built once).
    std::vector<std::vector<std::shared_ptr<pf::TextField>>> fields_;
};
