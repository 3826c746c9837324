#include "relay/core/support/FatalAssert.h"

#include <cstdio>
#include <cstdlib>

namespace Kesp {

void localFatal(const char* condition, const char* file, int line) {
    printf("FATAL ERROR %s File: %s line %d\n", condition, file, line);
    fflush(stdout);
    std::_Exit(line);
}

}  // namespace Kesp
