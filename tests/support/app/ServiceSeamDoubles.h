/*
 * Gives fixed answers for the interfaces that screens and alerts consult, so code under test can
 * run with no application around it. None of these classes has a field: setters discard their
 * argument, and a later query still gives the same answer. A few methods do reach past the class,
 * to the default analytics tracker, the notification centre, the filters factory and the cloud
 * name function. ServiceSeamDefaults installs each one at the start of a test, only where the
 * provider's current() is null, so a fake installed earlier stays in place. It builds them with
 * std::make_shared and no arguments, so each must stay default constructible.
 */
#pragma once

// Doubles of the seams the services' floor declares for the screens (the
// router, the controller queries, the alert catalogue's facts, background
// playback): each answers as nothing is known (no root screen, the service
// down, nothing supported, nothing playing), so a test's fake overrides only
// what its case is about. Where the application's own answer needs nothing
// around it, the double gives that answer.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/VLNotificationCentreServices.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/toolkit/VLBackgroundPlaybackServices.h"
#include "app/toolkit/VLBaseScreenRouting.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "platform/system/Analytics.h"

// Puts the application in the foreground, with no login, popover or getting-started flow on
// display, so an alert's conditions start from a quiet state.
class NullAlertApplicationFacts : public VLAlertApplicationFacts {
public:
    std::shared_ptr<pf::AlertViewDelegate> alertDelegate() const override { return nullptr; }
    bool isInBackground() const override { return false; }
    bool isReestablishingConnection() const override { return false; }
    bool isServerManuallySelected() const override { return false; }
    // The cast to void marks the argument as deliberately unused. Nothing is stored, so a test
    // that checks this call needs a fake that records it.
    void setCanCloseReestablishingConnectionAlert(bool on) override { (void)on; }
    void setLostConnectionTemporaryWithDevice(bool on) override { (void)on; }
    bool allowsCommunicationOverDataPlan() const override { return false; }
    bool isRemoteAccessLoginDisplayed() const override { return false; }
    bool isAnyPopoverVisible() const override { return false; }
    bool isDuringGettingStartedFlow() const override { return false; }
    void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) override { (void)autoNavigate; }
    void popCurrentNavigationControllerToRoot(bool animated) override { (void)animated; }
};

// Describes a connection with no device, agent or network. The answers agree with one another, so
// a fake that turns one on, such as hasCurrentDevice, may also need to override those that go with
// it, such as currentDeviceSSID.
class NullAlertConnectionFacts : public VLAlertConnectionFacts {
public:
    // A fixed 1, unlike the 0 that serviceOK returns; calling setTelemetry does not change it.
    long telemetryState() const override { return 1; }
    void setTelemetry(bool allowed) override { (void)allowed; }
    bool isGetTelemetrySupported() const override { return false; }
    std::shared_ptr<VLAlertViewDelegate> consentDelegate() const override { return nullptr; }
    // NullScreenRouterServices answers 0 as well, but nothing links the two: a test that wants the
    // service up must override it in each seam its code reads.
    long serviceOK() const override { return 0; }
    std::string connectedZRVModelName() const override { return {}; }
    // An absent value, not an empty string; connectedZRVModelName above has no such distinction
    // and returns an empty string.
    std::optional<std::string> UID() const override { return std::nullopt; }
    bool isAPMode() const override { return false; }
    bool wifiUP() const override { return false; }
    bool dataPlanUP() const override { return false; }
    bool hasCurrentDevice() const override { return false; }
    std::optional<std::string> currentDeviceSSID() const override { return std::nullopt; }
    bool currentDeviceIsHardwired() const override { return false; }
    bool isMonitoringJoinNetwork() const override { return false; }
    bool firmwareIsEqualOrGreaterThanQiullon() const override { return false; }
    std::optional<std::string> failedToConnectNetwork() const override { return std::nullopt; }
    bool hasSelectedAgent() const override { return false; }
    bool hasSelectedRelayDevice() const override { return false; }
    bool hasFilteredWANDevices() const override { return false; }
};

class NullAlertNetManagerFacts : public VLAlertNetManagerFacts {
public:
    // The path has no components at all, so a caller must check for empty before taking the first
    // or last one.
    std::vector<std::string> pathForCurrentFolderOnZRV() const override { return {}; }
};

class NullAlertNotifications : public VLAlertNotifications {
public:
    // The notification is dropped here and never reaches the notification centre, unlike the
    // completion calls in NullControllerQueryServices.
    void addNotification(const std::string& title, const std::string& message,
                         const std::vector<std::string>& titleParameters,
                         const std::vector<std::string>& messageParameters, long type, long identifierType) override {
        (void)title, (void)message, (void)titleParameters, (void)messageParameters, (void)type, (void)identifierType;
    }
};

// Swallows the dismissal, so the receiver is not told which button was pressed. Neither shared
// pointer is kept, so the double does not prolong the life of the alert or the controller.
class NullBaseScreenRouting : public VLBaseScreenRouting {
public:
    void alertViewDidDismissWithButtonIndex(const std::shared_ptr<pf::ViewController>& receiver,
                                            const std::shared_ptr<pf::AlertView>& alertView,
                                            long buttonIndex) override {
        (void)receiver, (void)alertView, (void)buttonIndex;
    }
};

/// Nothing plays, nothing is cast, every call does nothing.
class NullBackgroundPlaybackServices : public VLBackgroundPlaybackServices {
public:
    // Neither playing nor paused, and play() or pause() does not alter that.
    bool isPlaying() const override { return false; }
    bool isPaused() const override { return false; }
    void play() override {}
    void pause() override {}
    void playNext() override {}
    void playPrev() override {}
    void seekToTime(double) override {}
    double mediaPlaytime() const override { return 0; }
    // Playtime and duration are both 0, so a progress computed as one divided by the other would
    // be 0.0 / 0.0, which is not a number; callers have to test the duration first.
    double mediaDuration() const override { return 0; }
    bool shouldResumeMusic() const override { return false; }
    bool isStreamingContent() const override { return false; }
    void pauseCastMedia(bool) override {}
};

// Reports no current controller and makes none, so callers meet null from each method that returns
// a Controller.
class NullControllerQueryServices : public VLControllerQueryServices {
public:
    Controller currentViewController() const override { return nullptr; }
    long activeControllerType() const override { return 0; }
    void setFirstRunDoneForGettingStartedView(bool) override {}
    // Echoes the name, so "Settings" comes back as "Settings" and a test can still tell screens
    // apart in what is reported.
    std::string googleAnalyticsDescriptionForScreen(const std::string& screenName) const override { return screenName; }
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override {
        return pf::Analytics::defaultTracker();
    }
    std::string connectedZRVModelName() const override { return ""; }
    std::string revisionVersionWithPicVersion() const override { return ""; }
    Controller makePlayAVideoLessonViewController(const pf::Rect&) override { return nullptr; }
    Controller makeOpenNotificationsLessonViewController(const pf::Rect&) override { return nullptr; }
    void setPlayAVideoLessonViewController(const Controller&) override {}
    void setNotificationsLessonViewController(const Controller&) override {}
    // The notification centre's, as the application's.
    void markNotificationAsCompleted(long identifierType, bool completed) override {
        // This call has an effect outside the double: it changes the centre that
        // VLNotificationCentre() returns.
        VLNotificationCentre()->markNotificationAsCompleted(identifierType, completed);
    }
    void markNotificationAsCompleteForIdentifier(long identifierType) override {
        // Identifier 3 has the same effect as markNotificationAsCompleted(3, true), but the call
        // goes straight to the centre. A fake that overrides only the method above will not see
        // it.
        VLNotificationCentre()->markNotificationAsCompleted(identifierType, true);
    }
    // This and the four queries below answer false whatever controller is passed, so code that
    // branches on the kind of controller takes its ordinary path.
    bool isMomentsNavigationController(const pf::ViewController&) const override { return false; }
    bool isNotRotatingNavigationController(const pf::ViewController&) const override { return false; }
    bool isMomentSlideshowController(const pf::ViewController&) const override { return false; }
    bool isMomentsViewController(const pf::ViewController&) const override { return false; }
    bool isMomentDetailsController(const pf::ViewController&) const override { return false; }
};

/// The service down, nothing supported, no internet, no getting-started screen.
class NullScreenRouterServices : public VLScreenRouterServices {
public:
    long serviceOK() const override { return 0; }
    bool isAPMode() const override { return false; }
    bool wifiMode() const override { return false; }
    bool internetReachable() const override { return false; }
    bool isConnectedThroughRouter() const override { return false; }
    bool isBrisolaDevice() const override { return false; }
    bool isEconoModeStatusSupported() const override { return false; }
    bool isScannerStatusSupported() const override { return false; }
    // False for any pair of strings, even equal ones, so code that depends on a newer API takes
    // its older path.
    bool isRevisionOfAPI(const std::string&, const std::string&) const override { return false; }
    bool shouldPostponeDisplayingModals() const override { return false; }
    std::shared_ptr<pf::ViewController> gettingStartedViewController() const override { return nullptr; }
    bool isDuringGettingStartedFlow() const override { return false; }
    std::shared_ptr<pf::ViewController> filtersModuleRootViewController() const override {
        // The factory is looked up on each call, so one installed midway through a test is picked
        // up. With none installed the result is null.
        auto factory = VLFiltersModuleFactoryProvider::current();
        return factory ? factory->filtersModuleRootViewController() : nullptr;
    }
    std::string cloudNameFromType(long cloudType) const override { return VLCloudNameFromType(cloudType); }
};
