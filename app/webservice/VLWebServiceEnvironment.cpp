/*
 * Keeps one process-wide set of services behind a mutex, handing out copies and filling gaps with
 * do-nothing defaults before a set is stored.
 */
#include "app/webservice/VLWebServiceEnvironment.h"

#include <mutex>

#include "app/webservice/VLWebServiceLink.h"

namespace {

std::mutex& environmentMutex() {
    static std::mutex m;
    return m;
}

VLWebServiceEnvironment withDefaults(VLWebServiceEnvironment e) {
    if (!e.connection) e.connection = std::make_shared<VLWebServiceConnection>();
    if (!e.gates) e.gates = std::make_shared<VLWebServiceFeatureGates>();
    if (!e.filters) e.filters = std::make_shared<VLWebServiceFilters>();
    if (!e.analytics) e.analytics = std::make_shared<VLWebServiceAnalytics>();
    if (!e.log) e.log = [](long, long, const std::string&) {};
    // The default factory itself is callable but yields a null link.
    if (!e.makeLink)
        e.makeLink = [](std::weak_ptr<VLBaseWebServiceAPI>) { return std::unique_ptr<VLWebServiceLink>(); };
    return e;
}

// Call with the mutex held, since the reference leads into the shared set.
VLWebServiceEnvironment& installed() {
    static VLWebServiceEnvironment e = withDefaults({});
    return e;
}

}  // namespace

VLWebServiceEnvironment VLWebServiceEnvironment::current() {
    std::lock_guard lock(environmentMutex());
    return installed();
}

void VLWebServiceEnvironment::install(VLWebServiceEnvironment environment) {
    // Gaps are filled from defaults, not from the earlier set: installing only a log resets the
    // connection.
    VLWebServiceEnvironment complete = withDefaults(std::move(environment));
    std::lock_guard lock(environmentMutex());
    installed() = std::move(complete);
}
