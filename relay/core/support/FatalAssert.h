#pragma once

// Stand-in for the runtime's fatal assertion until it lands: a broken invariant
// that only a programming error can reach prints the fixed line and ends the
// process with the source line as exit status.
namespace Kesp {
[[noreturn]] void localFatal(const char* condition, const char* file, int line);
}

#define KESP_FATAL_ASSERT(condition)                                          \
    do {                                                                      \
        if (!(condition)) ::Kesp::localFatal(#condition, __FILE__, __LINE__); \
    } while (0)
