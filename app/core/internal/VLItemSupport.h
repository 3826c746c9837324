#pragma once

// What the item model takes from the application: the store stack of the
// installed application delegate (main and threaded contexts and their
// saves), the thread test and the file log. Reached through here only, so each
// has one place to change.

#include <string>
#include <string_view>

#include "platform/store/ManagedObjectContext.h"

namespace vlitem {

/// The main-queue context and the threaded (private-queue child) context;
/// none while no application delegate is installed.
pf::ManagedObjectContextPtr mainContext();
pf::ManagedObjectContextPtr threadedContext();
bool isMainThread();
/// Saves a private-queue context on its queue and waits; false (logged) on failure.
bool saveThreadedContext(const pf::ManagedObjectContextPtr& context);

/// A log line of the application core (level 1 debug, 2 info, 4 error).
void log(long level, std::string_view className, std::string_view method, const std::string& message);

}  // namespace vlitem
