/*
 * Names a service interface readably and reports a missing one to the log, then to a replaceable
 * handler shared by the process and guarded by one mutex.
 */
#include "app/foundation/VLServiceProvider.h"

#include <cxxabi.h>

#include <cstdlib>

#include "app/foundation/VLFileLog.h"

namespace {

std::mutex& missingServiceMutex() {
    static std::mutex m;
    return m;
}

VLMissingServiceHandler& missingServiceHandler() {
    static VLMissingServiceHandler handler;
    return handler;
}

}  // namespace

std::string VLServiceName(const std::type_info& interface) {
    int status = 0;
    char* readable = abi::__cxa_demangle(interface.name(), nullptr, nullptr, &status);
    // Falls back to the raw type name when demangling fails. The demangled buffer comes from
    // malloc, hence the free.
    std::string name = status == 0 && readable ? readable : interface.name();
    std::free(readable);
    return name;
}

void VLReportMissingService(const std::string& name) {
    VLFileLog(VLLogLevelError, VLLogContextSys, "Required service %@ is not installed", name);
    VLMissingServiceHandler handler;
    {
        std::lock_guard lock(missingServiceMutex());
        // Called from a copy after unlocking, so the handler may itself call
        // VLSetMissingServiceHandler without deadlock.
        handler = missingServiceHandler();
    }
    if (handler) handler(name);
}

VLMissingServiceHandler VLSetMissingServiceHandler(VLMissingServiceHandler handler) {
    std::lock_guard lock(missingServiceMutex());
    // After the swap the parameter holds the previous handler, which the caller can restore later.
    std::swap(missingServiceHandler(), handler);
    return handler;
}
