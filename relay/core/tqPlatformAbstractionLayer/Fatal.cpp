#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"

#include <unistd.h>

#include <cstdio>

namespace Kesp {

int fatalExitStatus(int line) {
    return (line & 0xFF) == 0 ? 255 : line;
}

// _exit rather than exit: other library threads may still run, and static
// destructors must not pull their objects away under them.
void fatalAssertion(const char* condition, const char* file, int line) {
    std::printf("FATAL ERROR %s File: %s line %d\n", condition, file, line);
    std::fflush(stdout);
    _exit(fatalExitStatus(line));
}

void fatalResult(int got, int expected, const char* file, int line) {
    std::printf("FATAL ERROR (got %d, expected %d) File: %s line %d\n", got, expected, file, line);
    std::fflush(stdout);
    _exit(fatalExitStatus(line));
}

}  // namespace Kesp
