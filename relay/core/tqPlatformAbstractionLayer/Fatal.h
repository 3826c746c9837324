#pragma once

// Broken internal invariants end the process with a fixed line on standard
// output and the source line as exit status. Only programming errors may reach
// these; conditions that outside input or resource exhaustion can cause are
// reported as failures instead.

namespace Kesp {

/// Writes "FATAL ERROR <condition> File: <file> line <line>" and ends the process.
[[noreturn]] void fatalAssertion(const char* condition, const char* file, int line);

/// Writes "FATAL ERROR (got <got>, expected <expected>) File: <file> line <line>" and ends the process.
[[noreturn]] void fatalResult(int got, int expected, const char* file, int line);

/// The exit status used for a fatal error at a source line. The status is the
/// line number, except that a line whose low byte is 0 would read as success
/// to the parent, so those end with 255.
int fatalExitStatus(int line);

}  // namespace Kesp

#define KESP_ASSERT(cond)                                               \
    do {                                                                \
        if (!(cond)) ::Kesp::fatalAssertion(#cond, __FILE__, __LINE__); \
    } while (0)

// For platform calls that must return 0.
#define KESP_CHECK_ZERO(expr)                                                                        \
    do {                                                                                             \
        const int kesp_check_result_ = (expr);                                                       \
        if (kesp_check_result_ != 0) ::Kesp::fatalResult(kesp_check_result_, 0, __FILE__, __LINE__); \
    } while (0)
