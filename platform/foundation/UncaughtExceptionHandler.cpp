#include "platform/foundation/UncaughtExceptionHandler.h"

namespace pf {

UncaughtExceptionHandler getUncaughtExceptionHandler() {
    return std::get_terminate();
}

void setUncaughtExceptionHandler(UncaughtExceptionHandler handler) {
    std::set_terminate(handler);
}

}  // namespace pf
