#pragma once

// The storyboard "MainInterface": the import's navigation controller
// "DocumentPickerNavigationController" with the import screen at its root,
// and the device list the screen pushes ("VLPushDevicesControllerSegue").

#include <memory>

namespace pf {
class Storyboard;
}

/// Registers the storyboard (again: tests may have emptied the registry) and answers it.
std::shared_ptr<pf::Storyboard> VLMainInterfaceStoryboard();
