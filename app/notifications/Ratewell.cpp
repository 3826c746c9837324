/*
 * Calls from the application delegate and the players enter through RatewellSeam and end in the
 * one shared Ratewell. Launches and events are handed to a serial queue, where the count is stored
 * and the conditions for asking are checked straight after; the alert itself is put up on the main
 * thread. The user's answer comes back through buttonTouchUpInside or ratedWithNumberOfStars,
 * which store a flag or a date that the next check reads. These entries are keyed by the bundle
 * version, so a new version starts with none of them. Bundle, connection and notification services
 * are reached through ratewellNeighbours(), which a test can replace.
 */
#include "app/notifications/Ratewell.h"

#include <atomic>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/core/VLLogSink.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLConnection.h"
#include "platform/system/Analytics.h"
#include "platform/system/NetworkReachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/UIConstants.h"

namespace {

// Seconds. This bounds the background request alone; connectedToNetwork starts the probe and
// returns without waiting for it.
constexpr double kRatewellProbeTimeout = 20;
constexpr char kRatewellAppIDPlaceholder[] = "APP_ID";

std::mutex gRatewellMutex;
std::shared_ptr<Ratewell> gRatewellShared;

VLRatewellNeighbours& ratewellNeighbours() {
    // The installed one outlives the call: providers keep theirs until replaced.
    return *VLRatewellNeighboursProvider::requiredOr<VLRatewellAppNeighbours>();
}

std::string ratewellVersion() {
    return ratewellNeighbours().bundleVersion();
}

std::shared_ptr<pf::UserDefaults> ratewellDefaults() {
    return pf::UserDefaults::standardUserDefaults();
}

double ratewellNow() {
    return pf::Date::now().timeIntervalSince1970();
}

/// One serial queue for every counter operation (read, add, write).
pf::DispatchQueue& ratewellCounterQueue() {
    // Created on first use and kept for the life of the process. Being serial is what makes
    // read-add-write work: two events arriving together on a parallel queue could both read 4 and
    // both store 5.
    static const std::shared_ptr<pf::DispatchQueue> queue =
        pf::DispatchQueue::create("com.halvorn.pelloran.ratewell.counters");
    return *queue;
}

/// The probe's answer is not used; it only has to be asked for.
class RatewellProbeDelegate : public pf::URLConnectionDelegate {
public:
    void didFinishLoading(pf::URLConnection&) override {}
    void didFailWithError(pf::URLConnection&, const pf::ErrorPtr&) override {}
};

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty: an empty one is found at every position and the
// loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/// The shared prompt as the application delegate and the players see it.
class RatewellSeam final : public VLRatingPromptServices, public VLRatingServices {
public:
    // The two counting calls (this one and userDidSignificantEvent) return before anything is
    // counted. The other three wait until the counter queue has stored their change.
    void appLaunched(bool canPromptForRating) override { Ratewell::appLaunched(canPromptForRating); }
    void resetSignificantEventCount() override { Ratewell::sharedInstance()->resetSignificantEventCount(); }
    void postponeRateApp() override { Ratewell::sharedInstance()->postponeRateApp(); }
    void shouldRemindUserToRate() override { Ratewell::shouldRemindUserToRate(); }
    void userDidSignificantEvent(long weight, bool showRating) override {
        Ratewell::userDidSignificantEvent(weight, showRating);
    }
};

}  // namespace

// ---- Neighbours

std::string VLRatewellAppNeighbours::bundleVersion() const {
    return pf::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion").stringValue();
}

std::string VLRatewellAppNeighbours::bundleName() const {
    return pf::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleName").stringValue();
}

long VLRatewellAppNeighbours::applicationFlavour() const {
    // The leading :: picks the free function; without it the method would call itself without end.
    // The same holds for showCantSendEmailError below.
    return ::applicationFlavour();
}

std::optional<std::string> VLRatewellAppNeighbours::connectedNetwork() const {
    return VLPelloranConnectionManager::sharedInstance()->connectedNetwork();
}

bool VLRatewellAppNeighbours::isCommunicatingWithRemoteNAS() const {
    return VLRemoteAccessConnectionManager::sharedInstance()->isCommunicatingWithRemoteNAS();
}

bool VLRatewellAppNeighbours::isConnectedToNASDevice() const {
    return VLPelloranConnectionManager::sharedInstance()->isConnectedToNASDevice();
}

void VLRatewellAppNeighbours::reportAProblemAfterNegativeRate() {
    if (auto delegate = VLAppDelegateProvider::current()) delegate->reportAProblemAfterNegativeRate();
}

std::shared_ptr<pf::AnalyticsTracker> VLRatewellAppNeighbours::analyticsTracker() const {
    auto delegate = VLAppDelegateProvider::current();
    // Without an application delegate there is no tracker, and ratedWithNumberOfStars then sends
    // no event.
    return delegate ? delegate->googleDataFormatTracker() : nullptr;
}

void VLRatewellAppNeighbours::showCantSendEmailError() {
    ::showCantSendEmailError();
}

void VLRatewellAppNeighbours::addRateAppNotifications() {
    VLNotificationsManager::sharedInstance()->addRateAppNotifications();
}

void VLRatewellAppNeighbours::completeRatingNotification() {
    auto manager = VLNotificationsManager::sharedInstance();
    // Marked before saveAndUpdate, so that the save includes the completion.
    manager->markNotificationAsCompleteForIdentifier(kVLNotificationIdentifierTypeApplicationRating);
    manager->saveAndUpdate();
}

// ---- The shared instance

std::shared_ptr<Ratewell> Ratewell::sharedInstance() {
    std::shared_ptr<Ratewell> made;
    {
        std::lock_guard lock(gRatewellMutex);
        if (gRatewellShared) return gRatewellShared;
        // The constructor is private, so std::make_shared could not reach it.
        gRatewellShared = std::shared_ptr<Ratewell>(new Ratewell());
        made = gRatewellShared;
    }
    // Done after the lock is released, since gRatewellMutex is not recursive and
    // appWillResignActive comes back through sharedInstance(). The constructor could not do it
    // either: shared_from_this() needs an owning pointer, which exists only once construction is
    // over.
    made->observeResignActive();
    return made;
}

void Ratewell::resetSharedInstanceForTesting() {
    std::shared_ptr<Ratewell> old;
    {
        std::lock_guard lock(gRatewellMutex);
        // The instance is taken out under the lock and taken down outside it, so a
        // sharedInstance() call made meanwhile gets a fresh object rather than the one being
        // closed.
        old.swap(gRatewellShared);
    }
    if (!old) return;
    pf::NotificationCenter::defaultCenter()->removeObserver(old.get());
    old->cancelProbe();
    if (old->ratingAlert_ && old->ratingAlert_->isVisible()) old->ratingAlert_->close();
}

Ratewell::~Ratewell() = default;

void Ratewell::observeResignActive() {
    pf::NotificationCenter::defaultCenter()->addObserver(shared_from_this(), &Ratewell::onWillResignActive,
                                                         pf::kApplicationWillResignActiveNotification);
}

void Ratewell::onWillResignActive(const pf::Notification&) {
    appWillResignActive();
}

// ---- Class operations

void Ratewell::appLaunched(bool canPromptForRating) {
    // The whole of incrementAndRate runs on the counter queue, so the caller is not held up and
    // the conditions are read after this launch is stored.
    ratewellCounterQueue().async([canPromptForRating] { sharedInstance()->incrementAndRate(canPromptForRating); });
}

void Ratewell::userDidSignificantEvent(long weight, bool showRating) {
    ratewellCounterQueue().async(
        [weight, showRating] { sharedInstance()->incrementSignificantEventWihtValueAndRate(weight, showRating); });
}

void Ratewell::shouldRemindUserToRate() {
    onCounterQueue([] {
        const std::string version = ratewellVersion();
        auto defaults = ratewellDefaults();
        // Date and count work together: after "Remind me later" the interval must pass and a full
        // threshold of new events must gather before ratingConditionsHaveBeenMet is true again.
        defaults->setDouble(ratewellNow(), reminderRequestDateDefaultsKey(version));
        defaults->setInteger(0, significantEventCountDefaultsKey(version));
        defaults->synchronize();
    });
}

std::string Ratewell::appStoreApplicationID() {
    auto defaults = ratewellDefaults();
    const bool second = ratewellNeighbours().applicationFlavour() != 0;
    const char* key = second ? kVLRatewellSecondFlavourStoreIdentifierKey : kVLRatewellStoreIdentifierKey;
    const long fallback = second ? kVLRatewellDefaultSecondFlavourStoreIdentifier : kVLRatewellDefaultStoreIdentifier;
    // Looks for a stored object first because integerForKey alone could not tell a stored 0 from a
    // missing setting. With flavour 0 and nothing stored the result is "1180000201".
    const long identifier = !defaults->objectForKey(key).hasValue() ? fallback : defaults->integerForKey(key);
    return std::to_string(identifier);
}

bool Ratewell::rateAppIfInternetConnection() {
    auto prompt = sharedInstance();
    if (!prompt->connectedToNetwork()) return false;
    auto defaults = ratewellDefaults();
    // Capturing by reference works here because onCounterQueue returns after the body has run,
    // whether it ran inline or through sync.
    onCounterQueue([&] {
        defaults->setBool(true, ratedCurrentVersionDefaultsKey(ratewellVersion()));
        defaults->synchronize();
    });
    const std::string pattern =
        defaults->stringForKey(kVLRatewellReviewURLTemplateKey).value_or(kVLRatewellDefaultReviewURLTemplate);
    // With the built-in template and the first flavour, "id=APP_ID" becomes "id=1180000201". A
    // stored template without the placeholder is used unchanged.
    const std::string address = replaceAll(pattern, kRatewellAppIDPlaceholder, appStoreApplicationID());
    if (auto url = pf::URL::URLWithString(address)) {
        pf::Application::sharedApplication()->openURL(url);
    } else {
        VLLogLine(1, 8, "The review address setting is not a URL");
    }
    ratewellNeighbours().completeRatingNotification();
    return true;
}

void Ratewell::appWillResignActive() {
    sharedInstance()->hideRatingAlert();
}

// ---- Counters

void Ratewell::onCounterQueue(const std::function<void()>& body) {
    auto& queue = ratewellCounterQueue();
    // A sync onto the serial queue from a task already running on it would deadlock. That case is
    // common: appLaunched and userDidSignificantEvent put their work on this queue, and the
    // increments inside come through here again.
    if (queue.isCurrent())
        body();
    else
        queue.sync(body);
}

void Ratewell::prepareCounters() {
    const std::string version = ratewellVersion();
    auto defaults = ratewellDefaults();
    const std::string tracking = trackingVersionDefaultsKey(version);
    // Expects to run on the counter queue and leaves synchronize to the caller. A second call for
    // the same version changes nothing.
    if (!defaults->objectForKey(tracking).hasValue()) defaults->setObject(pf::Value(version), tracking);
    const std::string firstUse = firstUseDateUserDefaultsKey(version);
    // A date of 0 counts as not yet written, so the first call's time stays as the first use.
    if (defaults->doubleForKey(firstUse) == 0) defaults->setDouble(ratewellNow(), firstUse);
}

void Ratewell::incrementUseCount() {
    onCounterQueue([] {
        prepareCounters();
        auto defaults = ratewellDefaults();
        const std::string key = useCountDefaultsKey(ratewellVersion());
        defaults->setInteger(defaults->integerForKey(key) + 1, key);
        defaults->synchronize();
    });
}

void Ratewell::incrementSignificantEventCountWithValue(long weight) {
    onCounterQueue([weight] {
        prepareCounters();
        auto defaults = ratewellDefaults();
        const std::string key = significantEventCountDefaultsKey(ratewellVersion());
        // The weight is added as it comes: a stored 7 and a weight of 5 give 12, which passes the
        // threshold of 10 in one step.
        defaults->setInteger(defaults->integerForKey(key) + weight, key);
        defaults->synchronize();
    });
}

void Ratewell::resetSignificantEventCount() {
    onCounterQueue([] {
        prepareCounters();
        auto defaults = ratewellDefaults();
        defaults->setInteger(0, significantEventCountDefaultsKey(ratewellVersion()));
        defaults->synchronize();
    });
}

void Ratewell::postponeRateApp() {
    resetSignificantEventCount();
    onCounterQueue([] {
        auto defaults = ratewellDefaults();
        // The rated flag makes ratingConditionsHaveBeenMet false for this bundle version, whatever
        // events follow. An explicit userInitiatedRateApp still gets past it.
        defaults->setBool(true, ratedCurrentVersionDefaultsKey(ratewellVersion()));
        defaults->synchronize();
    });
    ratewellNeighbours().completeRatingNotification();
}

// ---- Deciding

void Ratewell::incrementAndRate(bool canPromptForRating) {
    incrementUseCount();
    // connectedToNetwork stands last because it starts a request; the cheap checks before it keep
    // an ordinary launch from causing any traffic. Unlike the event path below, a launch does not
    // ask for networkPathAllowsRating.
    if (canPromptForRating && ratingConditionsHaveBeenMet() && connectedToNetwork()) showRatingAlertOnMain();
}

void Ratewell::incrementSignificantEventWihtValueAndRate(long weight, bool canPromptForRating) {
    incrementSignificantEventCountWithValue(weight);
    // The event is stored even when prompting is not allowed, so it still counts towards a later
    // call that may prompt.
    if (canPromptForRating && ratingConditionsHaveBeenMet() && connectedToNetwork() && networkPathAllowsRating())
        showRatingAlertOnMain();
}

void Ratewell::rateApp() {
    rateAppFromUserInitiative(false);
}

void Ratewell::userInitiatedRateApp() {
    rateAppFromUserInitiative(true);
}

void Ratewell::rateAppFromUserInitiative(bool userInitiative) {
    // A user's own request skips the stored flags and counts, but both network checks still apply;
    // if one fails, nothing is shown.
    if (ratingConditionsHaveBeenMetAndUserInitiatedRateAction(userInitiative) && connectedToNetwork() &&
        networkPathAllowsRating())
        showRatingAlertOnMain();
}

bool Ratewell::ratingConditionsHaveBeenMet() {
    return ratingConditionsHaveBeenMetAndUserInitiatedRateAction(false);
}

bool Ratewell::ratingConditionsHaveBeenMetAndUserInitiatedRateAction(bool userInitiated) {
    if (userInitiated) return true;
    const std::string version = ratewellVersion();
    auto defaults = ratewellDefaults();
    // Declined and rated are final for this bundle version, so they are checked before count and
    // date.
    if (defaults->boolForKey(declinedToRateDefaultsKey(version))) return false;
    if (defaults->boolForKey(ratedCurrentVersionDefaultsKey(version))) return false;
    const long count = defaults->integerForKey(significantEventCountDefaultsKey(version));
    const double reminder = defaults->doubleForKey(reminderRequestDateDefaultsKey(version));
    // Reaching the threshold is enough: 9 is refused and 10 goes on to the reminder check.
    if (count < kVLRatewellSignificantEventsThreshold) return false;
    // Zero means that no reminder was asked for. Otherwise three days (259200 seconds) must have
    // gone by: with a reminder at 1000 the answer turns true once the clock is past 260200.
    return reminder == 0 || ratewellNow() > reminder + kVLRatewellReminderInterval;
}

bool Ratewell::connectedToNetwork() {
    auto reachability = pf::NetworkReachability::createWithAddress(pf::SocketAddress::ipv6Any());
    const std::optional<std::uint32_t> flags = reachability ? reachability->flags() : std::nullopt;
    // Unreadable flags count as no network, and no probe is started.
    if (!flags) return false;
    const std::string address =
        ratewellDefaults()->stringForKey(kVLRatewellProbeURLKey).value_or(kVLRatewellDefaultProbeURL);
    auto url = pf::URL::URLWithString(address);
    std::shared_ptr<pf::URLConnection> probe;
    if (url) {
        auto request = pf::URLRequest::requestWithURL(url, pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                                                      kRatewellProbeTimeout);
        // An address that does not parse leaves probe null, and the last line then returns false
        // whatever the flags say.
        probe = pf::URLConnection::create(request, std::make_shared<RatewellProbeDelegate>(), false);
    }
    if (probe) {
        // Its answers go to the main thread; the counting threads run no loop of their own.
        probe->scheduleWithTarget([](std::function<void()> task) { pf::DispatchQueue::main().async(std::move(task)); });
        probe->start();
        std::shared_ptr<pf::URLConnection> earlier;
        {
            std::lock_guard lock(probeMutex_);
            // The exchange happens under the lock, the cancel after it, so probeMutex_ is not held
            // while connection code runs. One probe is remembered at a time; a newer one replaces
            // and cancels the older.
            earlier = std::exchange(probe_, probe);
        }
        if (earlier) earlier->cancel();
    }
    const bool reachable = (*flags & pf::kNetworkReachabilityFlagsReachable) != 0;
    const bool needsConnection = (*flags & pf::kNetworkReachabilityFlagsConnectionRequired) != 0;
    const bool transient = (*flags & pf::kNetworkReachabilityFlagsTransientConnection) != 0;
    // The flags decide, not the probe's answer. Reachable together with connection-required gives
    // false, unless the transient flag is set as well, which is enough by itself.
    return probe && ((reachable && !needsConnection) || transient);
}

void Ratewell::cancelProbe() {
    std::shared_ptr<pf::URLConnection> probe;
    {
        std::lock_guard lock(probeMutex_);
        // The swap leaves probe_ empty, so a second call finds nothing to cancel.
        probe.swap(probe_);
    }
    if (probe) probe->cancel();
}

std::shared_ptr<pf::URLConnection> Ratewell::probe() {
    std::lock_guard lock(probeMutex_);
    return probe_;
}

bool Ratewell::networkPathAllowsRating() const {
    auto& n = ratewellNeighbours();
    const std::optional<std::string> network = n.connectedNetwork();
    // One of the three is enough. An empty network name counts as no network.
    return (network && !network->empty()) || n.isCommunicatingWithRemoteNAS() || n.isConnectedToNASDevice();
}

// ---- The alert

void Ratewell::showRatingAlertOnMain() {
    // A weak pointer, so that a block still waiting on the main queue does not keep a dropped
    // instance alive or show its alert.
    std::weak_ptr<Ratewell> weakSelf = shared_from_this();
    pf::DispatchQueue::main().async([weakSelf] {
        if (auto self = weakSelf.lock()) self->showRatingAlert();
    });
}

void Ratewell::showRatingAlert() {
    // Several events may each queue an alert before the main thread gets to them; the first shows
    // it and the rest stop here, before adding another notification.
    if (ratingAlert_ && ratingAlert_->isVisible()) return;
    auto& n = ratewellNeighbours();
    n.addRateAppNotifications();
    const std::string name = n.bundleName();
    // The button order matters: buttonTouchUpInside reads index 0 as "No, thanks" and index 1 as
    // "Remind me later".
    ratingAlert_ = VLRatingAlertView::create(
        pf::format(pf::FormatString(VLLocalizedString("Rate %@")), name),
        pf::format(pf::FormatString(VLLocalizedString("How would you rate your %@ experience?")), name),
        shared_from_this(), VLLocalizedString("No, thanks"), {VLLocalizedString("Remind me later")});
    ratingAlert_->show();
}

void Ratewell::hideRatingAlert() {
    if (ratingAlert_ && ratingAlert_->isVisible()) ratingAlert_->close();
}

void Ratewell::buttonTouchUpInside(VLContentAlertView&, long index) {
    // Index 0 ends the asking for this bundle version, index 1 puts it off. Any other index just
    // closes the alert.
    if (index == 0) {
        onCounterQueue([] {
            auto defaults = ratewellDefaults();
            defaults->setBool(true, declinedToRateDefaultsKey(ratewellVersion()));
            defaults->synchronize();
        });
    } else if (index == 1) {
        shouldRemindUserToRate();
    }
    hideRatingAlert();
}

void Ratewell::ratedWithNumberOfStars(long stars) {
    // 3 stars lead to the feedback mail, 4 to the store's review page.
    const bool low = stars < 4;
    if (low)
        sendFeedback();
    else
        rateAppIfInternetConnection();
    // The event reports which side of the limit the stars fell on. It is sent whether or not a
    // mail or a review page could be opened.
    if (auto tracker = ratewellNeighbours().analyticsTracker())
        tracker->sendEvent("Activity",
                           low ? "Operation Type: Rate App below 4 stars" : "Operation Type: Rate App 4 stars or above",
                           "RateApp", std::nullopt);
    hideRatingAlert();
}

void Ratewell::sendFeedback() {
    if (pf::MailComposeViewController::canSendMail()) {
        ratewellNeighbours().reportAProblemAfterNegativeRate();
        return;
    }
    // Without a mail account the feedback can't be sent now, so the answer is treated like "Remind
    // me later" and the prompt can return.
    ratewellNeighbours().showCantSendEmailError();
    shouldRemindUserToRate();
}

// ---- Launch wiring

void VLInstallRatingPrompt() {
    // One object serves both interfaces, so the delegate and the players reach the same prompt and
    // the same counts.
    auto seam = std::make_shared<RatewellSeam>();
    VLRatingPromptServicesProvider::setCurrent(seam);
    VLRatingServicesProvider::setCurrent(seam);
    // Called for its side effect: creating the instance now starts the resign-active observation
    // before the first launch or event is counted.
    Ratewell::sharedInstance();
}

void VLUninstallRatingPrompt() {
    VLRatingPromptServicesProvider::setCurrent(nullptr);
    VLRatingServicesProvider::setCurrent(nullptr);
}
