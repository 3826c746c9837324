#pragma once

// The offer of the personal-cloud NAS's web file manager: whether it is
// shown at all, the alert that tells the user what the NAS lacks, and, once
// the user confirms, the signed-in link fetched behind a waiting overlay and
// opened in the app's web page screen. One attempt runs from a confirmation
// to the page, an error alert or the user's closing of the overlay. Main
// thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/toolkit/VLCountdownActivityOverlayView.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/ViewController.h"

class VLFerrowynNotificationsManager : public VLCountdownActivityOverlayViewDelegate,
                                       public VLLinkToFerrowynDelegate,
                                       public pf::URLConnectionDelegate,
                                       public std::enable_shared_from_this<VLFerrowynNotificationsManager> {
public:
    /// The link answer is read to its end, but no further than this.
    static constexpr std::size_t kMaximumLinkAnswerSize = 64 * 1024;
    static constexpr long kLinkAnswerStatusOK = 200;
    static constexpr char kWaitingText[] = "Directing you to Fenwold. Thanks for your patience.";
    static constexpr char kErrorTitle[] = "Ferrowyn";
    static constexpr char kErrorMessage[] = "There was an error obtaining the ferrowyn link.";

    /// What the firmware and the installed web file manager allow.
    enum class FirmwareClass { oldFirmware, newWithoutFerrowyn, newWithOldFerrowyn, ready };

    /// Made once; it then takes the API versions manager's link callbacks.
    static std::shared_ptr<VLFerrowynNotificationsManager> sharedInstance();
    /// Tests: the next call makes a new one (a running attempt is dropped).
    static void resetSharedInstance();
    ~VLFerrowynNotificationsManager() override;

    bool isAuthenticated() const { return isAuthenticated_; }
    const std::shared_ptr<pf::ViewController>& presenter() const { return presenter_; }
    const std::shared_ptr<VLCountdownActivityOverlayView>& ferrowynActivityOverlay() const { return overlay_; }
    /// The link request of the running attempt, while it runs.
    const std::shared_ptr<pf::URLConnection>& linkConnection() const { return linkConnection_; }

    bool shouldDisplayFerrowynOption() const;
    static FirmwareClass firmwareClass();
    /// The alert that fits the firmware class, presented by the sender (or
    /// the root screen when there is none).
    void displayCorrespondingBrisolaFerrowynAlert(const std::shared_ptr<pf::ViewController>& sender);
    /// The confirmation's "Go": a new attempt.
    void handleFerrowynConfirmationAction(const std::shared_ptr<pf::ViewController>& presenter);

    void ferrowynLinkChanged(const std::string& link) override;
    void didReceiveResponse(pf::URLConnection& connection, const pf::HTTPURLResponsePtr& response) override;
    void didReceiveData(pf::URLConnection& connection, const pf::Data& data) override;
    void didFinishLoading(pf::URLConnection& connection) override;
    void didFailWithError(pf::URLConnection& connection, const pf::ErrorPtr& error) override;
    void countdownActivityOverlayWillClose(VLCountdownActivityOverlayView& overlay) override;

    void showFerrowynActivityIndicator();
    void hideFerrowynActivityIndicator();

    /// The final link of an answer body: the "data" member of a JSON object
    /// when it is an absolute http(s) address with a host; none otherwise.
    static std::optional<std::string> finalLinkFromAnswer(const pf::Data& body);

    VLFerrowynNotificationsManager() = default;

private:
    std::shared_ptr<pf::ViewController> presenterOrRoot() const;
    void cancelLinkRequest();
    void linkAnswerFailed();
    void presentErrorAlert();

    bool isAuthenticated_ = false;
    std::shared_ptr<pf::ViewController> presenter_;
    std::shared_ptr<VLCountdownActivityOverlayView> overlay_;
    std::shared_ptr<pf::URLConnection> linkConnection_;
    pf::Data linkAnswer_;
    long linkStatus_ = 0;
};
