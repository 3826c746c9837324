#pragma once

// The screen's page and script (platform/ui/screen), built into the
// program from the files. Not part of the platform's interface.

#include <string_view>

namespace pf::internal {

std::string_view screenPageHTML();
std::string_view screenPageScript();
std::string_view screenMediaScript();
std::string_view screenInputScript();
std::string_view screenSoundWorklet();

}  // namespace pf::internal
