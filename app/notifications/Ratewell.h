#pragma once

// The rating prompt: counts launches and weighted significant events per
// application version in the user defaults, decides when to ask, asks with
// the star-rating alert, and acts on the answer (the store's review page from
// 4 stars, a feedback mail with the device's logs below).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/foundation/VLRatingPromptServices.h"
#include "app/foundation/VLServiceProvider.h"
#include "app/notifications/VLRatingAlertView.h"
#include "app/playback/VLRatingServices.h"

namespace pf {
class AnalyticsTracker;
class DispatchQueue;
class URLConnection;
class Notification;
}  // namespace pf

// Settings in the standard user defaults; the built-in values stand while none is stored.
/// The store identifier of the first flavour (integer).
inline constexpr char kVLRatewellStoreIdentifierKey[] = "VLRatewellStoreIdentifier";
/// The store identifier of the other flavour (integer).
inline constexpr char kVLRatewellSecondFlavourStoreIdentifierKey[] = "VLRatewellSecondFlavourStoreIdentifier";
/// The review page, with "APP_ID" where the identifier goes.
inline constexpr char kVLRatewellReviewURLTemplateKey[] = "VLRatewellReviewURLTemplate";
/// What the network check asks for.
inline constexpr char kVLRatewellProbeURLKey[] = "VLRatewellProbeURL";

inline constexpr long kVLRatewellDefaultStoreIdentifier = 1180000201;
inline constexpr long kVLRatewellDefaultSecondFlavourStoreIdentifier = 1180000202;
inline constexpr char kVLRatewellDefaultReviewURLTemplate[] = "store-review://reviews?id=APP_ID&action=write-review";
inline constexpr char kVLRatewellDefaultProbeURL[] = "https://www.halvorn.com/";

/// Events that count at least this much together may bring the prompt.
inline constexpr long kVLRatewellSignificantEventsThreshold = 10;
/// How long "Remind me later" keeps the prompt away.
inline constexpr double kVLRatewellReminderInterval = 259200;

/// What the prompt asks of the services around it. The defaults read the
/// landed ones; tests install fakes.
class VLRatewellNeighbours {
public:
    virtual ~VLRatewellNeighbours() = default;
    /// CFBundleVersion of the main bundle.
    virtual std::string bundleVersion() const = 0;
    /// CFBundleName of the main bundle.
    virtual std::string bundleName() const = 0;
    virtual long applicationFlavour() const = 0;
    /// The name of the network the device is on; empty without one.
    virtual std::optional<std::string> connectedNetwork() const = 0;
    virtual bool isCommunicatingWithRemoteNAS() const = 0;
    virtual bool isConnectedToNASDevice() const = 0;
    /// The application delegate's negative-rating report (waiting overlay, logs, mail).
    virtual void reportAProblemAfterNegativeRate() = 0;
    virtual std::shared_ptr<pf::AnalyticsTracker> analyticsTracker() const = 0;
    virtual void showCantSendEmailError() = 0;
    /// The notifications manager adds the rating notification when allowed.
    virtual void addRateAppNotifications() = 0;
    /// Completes the rating notification and saves.
    virtual void completeRatingNotification() = 0;
};

/// The application's own RatewellNeighbours, installed by the composition.
class VLRatewellAppNeighbours : public VLRatewellNeighbours {
public:
    std::string bundleVersion() const override;
    std::string bundleName() const override;
    long applicationFlavour() const override;
    std::optional<std::string> connectedNetwork() const override;
    bool isCommunicatingWithRemoteNAS() const override;
    bool isConnectedToNASDevice() const override;
    void reportAProblemAfterNegativeRate() override;
    std::shared_ptr<pf::AnalyticsTracker> analyticsTracker() const override;
    void showCantSendEmailError() override;
    void addRateAppNotifications() override;
    void completeRatingNotification() override;
};

using VLRatewellNeighboursProvider = VLServiceProvider<VLRatewellNeighbours>;

class Ratewell : public VLRatingAlertViewDelegate, public std::enable_shared_from_this<Ratewell> {
public:
    static std::shared_ptr<Ratewell> sharedInstance();
    /// Drops the shared instance (closing its alert), so that a test starts from none.
    static void resetSharedInstanceForTesting();

    // Class operations.
    /// Counts a launch (on the counter queue).
    static void appLaunched(bool canPromptForRating);
    /// Counts an event of that weight (on the counter queue).
    static void userDidSignificantEvent(long weight, bool showRating);
    static void shouldRemindUserToRate();
    /// YES after opening the review page; NO without a network, changing nothing.
    static bool rateAppIfInternetConnection();
    static std::string appStoreApplicationID();
    static void appWillResignActive();

    // Instance operations.
    void incrementAndRate(bool canPromptForRating);
    void incrementSignificantEventWihtValueAndRate(long weight, bool canPromptForRating);
    void rateApp();
    void userInitiatedRateApp();
    void rateAppFromUserInitiative(bool userInitiative);
    bool ratingConditionsHaveBeenMet();
    bool ratingConditionsHaveBeenMetAndUserInitiatedRateAction(bool userInitiated);
    void incrementUseCount();
    void incrementSignificantEventCountWithValue(long weight);
    void resetSignificantEventCount();
    void postponeRateApp();
    /// Main thread.
    void showRatingAlert();
    void hideRatingAlert();
    bool connectedToNetwork();
    /// The network path the prompt needs: a named network, remote access or a NAS.
    bool networkPathAllowsRating() const;
    void sendFeedback();

    const std::shared_ptr<VLRatingAlertView>& ratingAlert() const { return ratingAlert_; }

    // The star alert's answers.
    void buttonTouchUpInside(VLContentAlertView& alert, long index) override;
    void ratedWithNumberOfStars(long stars) override;

    /// Cancels a probe still under way.
    void cancelProbe();
    /// The last probe started.
    std::shared_ptr<pf::URLConnection> probe();
    ~Ratewell() override;

private:
    Ratewell() = default;
    void observeResignActive();
    void onWillResignActive(const pf::Notification& notification);
    /// Runs `body` on the one counter queue, so that no increment is lost.
    static void onCounterQueue(const std::function<void()>& body);
    /// The tracking version and first-use date, written once per version.
    static void prepareCounters();
    void showRatingAlertOnMain();

    std::shared_ptr<VLRatingAlertView> ratingAlert_;
    std::mutex probeMutex_;
    std::shared_ptr<pf::URLConnection> probe_;
};

/// Installs the shared prompt behind the application delegate's and the
/// players' seams (and resign-active observation); the uninstall undoes it.
void VLInstallRatingPrompt();
void VLUninstallRatingPrompt();
