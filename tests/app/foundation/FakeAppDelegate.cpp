/*
 * Sets the delegate out of line, which spares the header the Application include.
 */
#include "FakeAppDelegate.h"

#include "platform/ui/Application.h"

namespace apptest {

void installAppDelegate(const std::shared_ptr<FakeAppDelegate>& delegate) {
    pf::Application::sharedApplication()->setDelegate(delegate);
}

}  // namespace apptest
