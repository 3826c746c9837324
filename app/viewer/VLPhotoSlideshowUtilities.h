#pragma once

// The slideshow's four settings (transition, loop, shuffle, slide time),
// kept in the standard user defaults and read afresh on every call, the
// transitions' names, and the angle the pinch-to-open turns its photo by.
// The slide-time tables are in VLConstants.h. UI thread.

#include <string>

/// Transition kinds.
enum VLSlideshowTransition : long {
    VLSlideshowTransitionWipe = 0,
    VLSlideshowTransitionCube = 1,
    VLSlideshowTransitionCurl = 2,
    VLSlideshowTransitionDissolve = 3,
    VLSlideshowTransitionOrigami = 4,
};
inline constexpr long kVLSlideshowTransitionsCount = 5;

/// The stored kind; 0 (Wipe) when none or one that is no kind is stored, so a
/// bad value cannot stall the slideshow. Writes nothing.
long selectedTransition();
/// Stores a kind and posts the language notification; a value outside 0-4 is ignored.
void setTransition(long transition);
/// The localised name of a kind; "" for any other value.
std::string nameOfTransition(long transition);

/// Stored, or YES written (and announced) on the first read.
bool photoShouldLoop();
void setPhotoShouldLoop(bool loop);
/// Stored, or NO written (and announced) on the first read.
bool photoShouldShuffle();
void setPhotoShouldShuffle(bool shuffle);
/// Stored, or 0 written (and announced) on the first read.
long selectedTimingValueIndex();
/// Ignored outside 0 ..< kVLSlideshowTimerValuesCount; posts the shuffle notification.
void setTimingValueIndex(long index);
/// The slide time of the stored index: the streaming table while casting.
double selectedSlideTime(bool streaming);

/// Radians, from the status bar's orientation and the device's.
double angleForDeviceOrientation();
