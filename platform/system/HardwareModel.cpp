/*
 * Caches the `uname` machine name on first request, under the mutex that also guards the test
 * override.
 */
#include "platform/system/HardwareModel.h"

#include <sys/utsname.h>

#include <mutex>

namespace pf {

namespace {

std::mutex& modelMutex() {
    static std::mutex m;
    return m;
}

std::optional<std::string>& settledModel() {
    static std::optional<std::string> model;
    return model;
}

std::string unameMachine() {
    struct utsname names {};
    // A failed call gives an empty string, which machine() caches like a name.
    if (uname(&names) != 0) return {};
    return names.machine;
}

}  // namespace

std::string HardwareModel::machine() {
    std::lock_guard lock(modelMutex());
    if (!settledModel()) settledModel() = unameMachine();
    return *settledModel();
}

void HardwareModel::setMachine(std::optional<std::string> machine) {
    std::lock_guard lock(modelMutex());
    // Storing none empties the cache, so the next machine() asks again.
    settledModel() = std::move(machine);
}

}  // namespace pf
