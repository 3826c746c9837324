/*
 * Locates the source tree through PELLORAN_SOURCE_DIR; an unset or empty variable falls back to
 * the compiled-in default.
 */
#include "support/Fixtures.h"

#include <cstdlib>

namespace pftest {

std::string sourceDir() {
    if (const char* dir = std::getenv("PELLORAN_SOURCE_DIR"); dir && *dir) return dir;
    return PELLORAN_SOURCE_DIR_DEFAULT;
}

std::string fixturePath(const std::string& relative) {
    return sourceDir() + "/tests/fixtures/" + relative;
}

}  // namespace pftest
