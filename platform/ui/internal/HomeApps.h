#pragma once

// The stand-in phone's Photos and Files apps, opened from its home screen
// (HomeScreen.h). Not part of the platform's interface.

#include <memory>

namespace pf {
class ViewController;
}

namespace pf::internal {

/// The saved photos as a list; a photo opens with a Share button whose sheet offers the share extensions.
std::shared_ptr<ViewController> makePhotosApp();
/// The installed file provider's storage, folder by folder; "Browse" picks a
/// device file through the document provider; a file opens through the file
/// provider, and can be edited (saved back through it) or its download removed.
std::shared_ptr<ViewController> makeFilesApp();

}  // namespace pf::internal
