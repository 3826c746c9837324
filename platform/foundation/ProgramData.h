#pragma once

#include <optional>
#include <string>

namespace pf {

/// The folder of the system's data for the running program: "share/pelloran"
/// in the nearest folder above the program that holds one. An installed
/// program (PREFIX/bin, PREFIX/libexec/pelloran) finds PREFIX/share/pelloran;
/// a program in a build tree finds the tree's own, which links to the
/// sources' resources and the drawn images. Nothing when none is found.
std::optional<std::string> programDataFolder();

}  // namespace pf
