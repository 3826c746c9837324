#pragma once

namespace pf::internal {

/// Turns the interface to the device's orientation where the screen now on
/// top takes it (a turn refused before) and, after a dismissal, out of an
/// orientation the screen back on top does not take at all: what the phone
/// does after a presentation or a dismissal.
void attemptRotationToDeviceOrientation(bool afterDismissal);
/// Whether the device's last turn was refused by the screen then on top.
void noteDeviceTurn(bool refused);

}  // namespace pf::internal
