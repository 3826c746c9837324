/*
 * Prints the message and flushes stderr before abort(), which runs no normal exit cleanup.
 */
#include "platform/foundation/ProgrammingError.h"

#include <cstdio>
#include <cstdlib>

namespace pf {

void programmingError(const std::string& message) {
    std::fprintf(stderr, "pf: programming error: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace pf
