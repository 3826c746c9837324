#pragma once

// Every alert controller of the application follows the screens'
// orientation rule and does not rotate by itself: portrait on a phone (and
// when the idiom cannot be asked), landscape left and right elsewhere.

/// Portrait.
inline constexpr unsigned long kVLAlertOrientationsPhone = 2;
/// Landscape left and right.
inline constexpr unsigned long kVLAlertOrientationsTablet = 24;

bool alertControllerShouldAutorotate();
unsigned long alertControllerSupportedInterfaceOrientations();
/// Makes the rule the one of every alert controller of the process; launch does it once.
void installAlertControllerOrientations();
