#pragma once

// Where the tests find the source tree and its fixtures. Needs nothing of the
// project's libraries, so the tests of every layer can link it.

#include <string>

namespace pftest {

/// The source tree's root (tests read fixtures from it).
std::string sourceDir();
/// A file under tests/fixtures.
std::string fixturePath(const std::string& relative);

}  // namespace pftest
