#include "app/core/internal/VLItemSupport.h"

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLLogSink.h"
#include "platform/foundation/Thread.h"

namespace vlitem {

namespace {
// The application core's log context ("Sys").
constexpr int kSystemLogContext = 8;
}  // namespace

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
    VLLogLine(static_cast<int>(level), kSystemLogContext,
              std::string(className) + "(" + std::string(method) + ") - " + message);
}

}  // namespace vlitem
