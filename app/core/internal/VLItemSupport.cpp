/*
 * Looks up the current application delegate on each call and forwards to it, so a delegate
 * installed later is picked up at once; without one the contexts are none and saveThreadedContext
 * returns false.
 */
#include "app/core/internal/VLItemSupport.h"

#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/Thread.h"

namespace vlitem {

pf::ManagedObjectContextPtr mainContext() {
    auto delegate = VLAppDelegateProvider::current();
    return delegate ? delegate->managedObjectContext() : nullptr;
}

pf::ManagedObjectContextPtr threadedContext() {
    auto delegate = VLAppDelegateProvider::current();
    return delegate ? delegate->threadedContext() : nullptr;
}

bool isMainThread() {
    return pf::Thread::isMainThread();
}

bool saveThreadedContext(const pf::ManagedObjectContextPtr& context) {
    auto delegate = VLAppDelegateProvider::current();
    return delegate && delegate->saveThreadedContext(context);
}

void log(long level, std::string_view className, std::string_view method, const std::string& message) {
    // The message goes in as an argument, so a percent sign inside it is not read as a format.
    VLFileLogFrom(className, method, level, VLLogContextSys, "%@", message);
}

}  // namespace vlitem
