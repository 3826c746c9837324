/*
 * Gives the casting tests a controller and one receiver that talk through a model which holds back
 * its callbacks. A test acts on the controller, calls settleCast to let the answers through, and
 * then reads the receiver's log, the delegate or the notification lists. The model and the UI
 * driver are shared by the whole process, so the fixture resets both before and after a test.
 */
#pragma once

// The Chromecast controller against a receiver of the in-memory Cast model,
// with a key window for its toasts and alerts, a recording delegate and
// counters of the casting notifications.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/casting/ChromecastDeviceController.h"
#include "app/foundation/VLConstants.h"
#include "app/toolkit/VLToastNotificationView.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/cast/CastReceiverModel.h"
#include "platform/media/cast/CastSimulatedReceiver.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"

namespace casttest {

// Records calls and does nothing else, so a test can compare counts before and after a step or set
// them back to zero.
class RecordingCastDelegate : public ChromecastControllerDelegate {
public:
    void didDiscoverDeviceOnNetwork() override { ++discoveries; }
    void didConnectToDevice(const pf::CastDevicePtr& device) override { connected.push_back(device); }
    void didDisconnect() override { ++disconnects; }
    void didReceiveMediaStateChange() override { ++stateChanges; }

    int discoveries = 0;
    int disconnects = 0;
    int stateChanges = 0;
    std::vector<pf::CastDevicePtr> connected;
};

inline pf::CastReceiverModel& castModel() {
    return pf::CastReceiverModel::shared();
}

/// Releases the model's callbacks and runs the main loop until nothing more
/// waits (fetches of receivers included).
inline void settleCast() {
    // The limit turns a model that keeps producing callbacks into a test failure instead of an
    // endless loop.
    for (int round = 0; round < 1000; ++round) {
        (void)pf::test::runUntil([] { return !castModel().hasFetchesInFlight(); }, 15);
        if (castModel().pendingCount() == 0 && !castModel().hasFetchesInFlight()) {
            // Running the main loop can queue new callbacks, so the count is looked at once more
            // before the model is taken as settled.
            pf::UITestDriver::runUntilIdle();
            if (castModel().pendingCount() == 0) return;
        }
        // A released callback may send the next request, as connecting leads to launching, so
        // another round follows.
        castModel().release();
        pf::UITestDriver::runUntilIdle();
    }
    ADD_FAILURE() << "the cast model never settled";
}

class CastingTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        castModel().reset();
        root = std::make_shared<pf::ViewController>();
        window = pf::UITestDriver::showRoot(root);
        receiver = castModel().addReceiver("Living Room", "Chromecast Ultra");
        // The receiver doesn't fetch what it is told to load, so tests can name media addresses
        // that nobody serves.
        receiver->setFetchesMedia(false);
        controller = ChromecastDeviceController::create();
        delegate = std::make_shared<RecordingCastDelegate>();
        controller->setDelegate(delegate);
        auto center = pf::NotificationCenter::defaultCenter();
        // The null object means that notifications from any sender are counted, including those
        // posted without one.
        connectionToken = center->addObserverForName(kVLStreamingDeviceConnectionChangedNotification, nullptr,
                                                     [this](const pf::Notification&) { ++connectionNotifications; });
        volumeToken =
            center->addObserverForName(kVLStreamingDeviceVolumeChangedNotification, nullptr,
                                       [this](const pf::Notification& n) { volumeNotifications.push_back(n); });
        playStateToken = center->addObserverForName(kVLStreamingDevicePlayStateChanged, nullptr,
                                                    [this](const pf::Notification& n) { playStates.push_back(n); });
    }

    void TearDown() override {
        // The observers' blocks use this fixture's members, so they are dropped first. Nothing
        // posted while the controller goes away can then reach them.
        connectionToken.reset();
        volumeToken.reset();
        playStateToken.reset();
        controller.reset();
        receiver.reset();
        castModel().reset();
        pf::UITestDriver::reset();
    }

    /// Connected, launched and with both channels open.
    void connectToReceiver() {
        // Connecting posts one connection notification, so tests that disconnect afterwards expect
        // a total of 2. A failed ASSERT in this helper ends the helper and not the test that
        // called it.
        controller->connectToDevice(receiver->device());
        settleCast();
        ASSERT_TRUE(controller->isConnected());
        ASSERT_TRUE(controller->mediaControlChannel());
        ASSERT_TRUE(controller->mediaControlChannel()->isConnected());
    }

    /// The messages of the toasts on the key window, oldest first.
    std::vector<std::string> toastMessages() const {
        std::vector<std::string> out;
        if (auto key = pf::UITestDriver::keyWindow())
            for (const auto& view : key->subviews())
                if (auto toast = std::dynamic_pointer_cast<VLToastNotificationView>(view))
                    out.push_back(toast->toastMessage());
        return out;
    }

    std::vector<std::string> alertMessages() const {
        std::vector<std::string> out;
        // Visible alerts of a class other than AlertView are left out of the list.
        for (const auto& alert : pf::internal::AlertBase::visibleAlerts())
            if (auto view = std::dynamic_pointer_cast<pf::AlertView>(alert)) out.push_back(view->message());
        return out;
    }

    // Declared first and so destroyed last, after the controller and the other members that may
    // still use the settings.
    pftest::TempHome home;  // the settings a test writes go here
    std::shared_ptr<pf::ViewController> root;
    std::shared_ptr<pf::Window> window;
    std::shared_ptr<pf::CastSimulatedReceiver> receiver;
    ChromecastDeviceControllerPtr controller;
    std::shared_ptr<RecordingCastDelegate> delegate;
    std::shared_ptr<pf::NotificationToken> connectionToken;
    std::shared_ptr<pf::NotificationToken> volumeToken;
    std::shared_ptr<pf::NotificationToken> playStateToken;
    int connectionNotifications = 0;
    std::vector<pf::Notification> volumeNotifications;
    std::vector<pf::Notification> playStates;
};

}  // namespace casttest
