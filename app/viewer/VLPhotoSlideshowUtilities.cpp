/*
 * Reads and writes the slideshow settings through two small helpers over the standard user
 * defaults, and works out a rotation from two orientations. Setters write through
 * storeSlideshowSetting, which also posts a notification. The loop, shuffle and timing getters
 * store their default when nothing is stored yet, so a first read can notify observers;
 * selectedTransition just falls back.
 */
#include "app/viewer/VLPhotoSlideshowUtilities.h"

#include <cmath>
#include <numbers>

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

namespace {

// Indexed by transition kind, so the order must match VLSlideshowTransition. The entries are also
// the keys handed to VLLocalizedString.
constexpr const char* kVLTransitionNames[kVLSlideshowTransitionsCount] = {"Wipe", "Cube", "Curl", "Dissolve",
                                                                          "Origami"};

// Writes before it posts, so an observer that reads the setting on the notification gets the new
// value.
void storeSlideshowSetting(const pf::Value& value, const char* key, const char* notification) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setObject(value, key);
    defaults->synchronize();
    pf::NotificationCenter::defaultCenter()->postNotificationName(notification);
}

pf::Value storedSlideshowSetting(const char* key) {
    return pf::UserDefaults::standardUserDefaults()->objectForKey(key);
}

}  // namespace

long selectedTransition() {
    const pf::Value stored = storedSlideshowSetting(kUserDefaultsUserTransitionKey);
    if (!stored.isNumber()) return VLSlideshowTransitionWipe;
    const long long kind = stored.integerValue();
    // The range is checked on the wide integer, before the cast to long: a stored 3 is returned as
    // Dissolve, a stored 7 becomes Wipe.
    return kind >= 0 && kind < kVLSlideshowTransitionsCount ? static_cast<long>(kind) : VLSlideshowTransitionWipe;
}

void setTransition(long transition) {
    if (transition < 0 || transition >= kVLSlideshowTransitionsCount) return;
    storeSlideshowSetting(pf::Value(static_cast<long long>(transition)), kUserDefaultsUserTransitionKey,
                          kVLLanguageChangedNotification);
}

std::string nameOfTransition(long transition) {
    if (transition < 0 || transition >= kVLSlideshowTransitionsCount) return "";
    return VLLocalizedString(kVLTransitionNames[transition]);
}

bool photoShouldLoop() {
    const pf::Value stored = storedSlideshowSetting(kUserDefaultsUserPhotoLoopKey);
    if (stored.hasValue()) return stored.boolValue();
    // The value is stored before the notification goes out, so an observer calling photoShouldLoop
    // from it finds a value and does not come back here.
    setPhotoShouldLoop(true);
    return true;
}

void setPhotoShouldLoop(bool loop) {
    storeSlideshowSetting(pf::Value(loop), kUserDefaultsUserPhotoLoopKey, kVLPhotoLoopChangedNotification);
}

bool photoShouldShuffle() {
    const pf::Value stored = storedSlideshowSetting(kUserDefaultsUserPhotoShuffleKey);
    if (stored.hasValue()) return stored.boolValue();
    setPhotoShouldShuffle(false);
    return false;
}

void setPhotoShouldShuffle(bool shuffle) {
    storeSlideshowSetting(pf::Value(shuffle), kUserDefaultsUserPhotoShuffleKey, kVLPhotoShuffleChangedNotification);
}

long selectedTimingValueIndex() {
    const pf::Value stored = storedSlideshowSetting(kUserDefaultsUserPhotoTimerKey);
    // Returned as stored, with no range check; selectedSlideTime does its own before indexing.
    if (stored.hasValue()) return static_cast<long>(stored.integerValue());
    setTimingValueIndex(0);
    return 0;
}

void setTimingValueIndex(long index) {
    if (index < 0 || index >= kVLSlideshowTimerValuesCount) return;
    storeSlideshowSetting(pf::Value(static_cast<long long>(index)), kUserDefaultsUserPhotoTimerKey,
                          kVLPhotoShuffleChangedNotification);
}

double selectedSlideTime(bool streaming) {
    long index = selectedTimingValueIndex();
    // A stored index from elsewhere that is outside the tables reads as the first.
    if (index < 0 || index >= kVLSlideshowTimerValuesCount) index = 0;
    // One index serves both tables, so each needs at least kVLSlideshowTimerValuesCount entries.
    return streaming ? kVLSlideshowTimerValuesForStreaming[index] : kVLSlideshowTimerValuesForNonStreaming[index];
}

double angleForDeviceOrientation() {
    const long device = static_cast<long>(pf::Device::currentDevice()->orientation());
    const long bar = static_cast<long>(pf::Application::sharedApplication()->statusBarOrientation());
    constexpr double half = std::numbers::pi / 2;
    // One set of numbers serves both enums: the portrait names are compared with the device, the
    // landscape names with the status bar.
    constexpr long portrait = 1, upsideDown = 2, landscapeRight = 3, landscapeLeft = 4;
    // A turn is needed only when the bar is landscape while the device is upright or upside down:
    // bar 3 with device 1 gives minus a quarter turn, bar 4 with device 1 plus a quarter turn.
    // Other pairs give 0.
    if (bar == landscapeRight) return device == portrait ? -half : device == upsideDown ? half : 0;
    if (bar == landscapeLeft) return device == portrait ? half : device == upsideDown ? -half : 0;
    return 0;
}
